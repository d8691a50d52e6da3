#include "base/floatingpoint.h"

#include "base/numberlocale.h"
#include "base/shell.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <strings.h>

double thePlusInfinity = 0.0;
double theMinusInfinity = 0.0;
double theInvalidValue = 0.0;
double theIndefiniteValue = 0.0;
double thePi = 3.141592653589793;

namespace {

// The special values are what this processor's arithmetic makes of
// 1/0 with every exception masked, whatever environment the caller set.
void ComputeSpecialValues()
{
    fenv_t caller;
    feholdexcept(&caller);
    // volatile keeps the compiler from folding these at build time: the
    // values must be what this processor's masked arithmetic produces.
    volatile double zero = 0.0;
    volatile double one = 1.0;
    volatile double minusOne = -1.0;
    double a = one / zero;
    thePlusInfinity = one * a;
    theMinusInfinity = minusOne * a;
    theInvalidValue = fabs(zero * a);
    volatile double minusInf = minusOne * a;
    volatile double plusInf = one * a;
    theIndefiniteValue = minusInf / plusInf;
    fesetenv(&caller);
}

// Set while the library is loaded, before main: a program that uses the
// libraries without InitFloatingPoint() would otherwise take zeros for
// the invalid values and compute with them without a word.  No static
// initialiser reads them.
const bool theSpecialValuesSet = (ComputeSpecialValues(), true);

}  // namespace

// The constant pi of the typed notation; thePi is only the scans' jump.
static const double kPi = 3.141592653589793;

bool SetPhaseJump(double value)
{
    // A jump of 0 or less finds a jump between every pair of pixels, one
    // of +DBL_MAX none; both make the scans' orders meaningless.
    if (!IsValid(value) || SentinelSign(value) || !(value > 0))
        return false;
    thePi = value;
    return true;
}

void InitFloatingPoint()
{
    signal(SIGFPE, SIG_IGN);
    feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

static bool SignBit(double v)
{
    return std::signbit(v);
}

int IsValid(double v)
{
    if (!std::isfinite(v))
        return 0;
    return SignBit(v) ? -1 : 1;
}

int IsNaN(double v)
{
    if (!std::isnan(v))
        return 0;
    return SignBit(v) ? -1 : 1;
}

int IsInfinite(double v)
{
    if (!std::isinf(v))
        return 0;
    return v > 0 ? 1 : -1;
}

int SentinelSign(double v)
{
    if (v == DBL_MAX)
        return 1;
    if (v == -DBL_MAX)
        return -1;
    return 0;
}

int IsMinSentinel(double v) { return v == -DBL_MAX; }
int IsMaxSentinel(double v) { return v == DBL_MAX; }

double MinValid(double a, double b)
{
    bool va = IsValid(a) != 0, vb = IsValid(b) != 0;
    if (va && vb)
        return a < b ? a : b;
    if (va)
        return a;
    if (vb)
        return b;
    return theIndefiniteValue;
}

double MaxValid(double a, double b)
{
    bool va = IsValid(a) != 0, vb = IsValid(b) != 0;
    if (va && vb)
        return a > b ? a : b;
    if (va)
        return a;
    if (vb)
        return b;
    return theInvalidValue;
}

// Both notations work on a copy of at most this many characters; a longer
// typed text is converted from its first characters.
static const size_t kNumberCopy = kMaxNumberTokenLength;

static void UpperCopy(const char* text, char* copy)
{
    size_t i = 0;
    for (; text[i] && i < kNumberCopy; ++i)
        copy[i] = char(toupper((unsigned char)text[i]));
    copy[i] = '\0';
}

static double LeadingNumber(const char* s, bool* hasDigits)
{
    char* end = nullptr;
    double v = CStrtod(s, &end);
    if (hasDigits) {
        *hasDigits = false;
        for (const char* p = s; p < end; ++p)
            if (isdigit((unsigned char)*p))
                *hasDigits = true;
    }
    return end == s ? 0.0 : v;
}

static double ParseCopy(char* copy, const char* original)
{
    if (strstr(copy, "MAX"))
        return DBL_MAX;
    if (strstr(copy, "MIN"))
        return -DBL_MAX;

    char* op = nullptr;
    for (char* p = copy; *p; ++p) {
        if (*p == ',')
            *p = '.';
        else if (*p == '*' || *p == '/')
            op = p;
    }
    if (op) {
        char kind = *op;
        *op = '\0';
        double left = ParseCopy(copy, copy);
        double right = op[1] ? ParseCopy(op + 1, op + 1) : 1.0;
        return kind == '*' ? left * right : left / right;
    }

    if (strstr(copy, "INVALID") || strstr(copy, "NAN"))
        return theInvalidValue;
    if (strstr(copy, "-INF"))
        return theMinusInfinity;
    if (strstr(copy, "INF"))
        return thePlusInfinity;

    if (strstr(copy, "PI")) {
        bool digits = false;
        double factor = LeadingNumber(copy, &digits);
        // A written number multiplies pi, zero included (0PI, -0PI, .0PI
        // are 0); only a bare PI takes the sign written before it.
        if (digits)
            return factor * kPi;
        const char* p = original;
        while (isspace((unsigned char)*p))
            ++p;
        return *p == '-' ? -kPi : kPi;
    }
    return LeadingNumber(copy, nullptr);
}

double ParseNumber(const char* text)
{
    if (!text)
        return theInvalidValue;
    char copy[kNumberCopy + 1];
    UpperCopy(text, copy);
    return ParseCopy(copy, copy);
}

double Atod(const char* text)
{
    return ParseNumber(text);
}

double vAtod(const char* text)
{
    double v = ParseNumber(text);
    if (!IsValid(v) || SentinelSign(v))
        ReportInvalidDouble(v, "vAtod");
    return v;
}

void FormatValue(char* out, size_t size, const char* format, double v)
{
    if (IsValid(v))
        snprintf(out, size, format, v);
    else if (IsInfinite(v) > 0)
        snprintf(out, size, "+Infinity");
    else if (IsInfinite(v) < 0)
        snprintf(out, size, "-Infinity");
    else
        snprintf(out, size, "Invalid");
}

double vmAtod(const char* text)
{
    double v = ParseNumber(text);
    if (!IsValid(v))
        ReportInvalidDouble(v, "vmAtod");
    return v;
}

double ParseDataValue(const char* token)
{
    if (!token)
        return theInvalidValue;
    double v;
    ParseDataToken(token, &v);
    return v;
}

// A token of nothing but digits, points, signs and exponent letters, short
// enough to be converted whole, is read in one pass; it gives what the
// general road would (both round correctly).  Anything else, a leading '+'
// included, takes the general road.
static bool PlainDecimal(const char* token, double* value)
{
    size_t n = 0;
    for (; token[n]; ++n) {
        char c = token[n];
        if (n >= kNumberCopy ||
            !((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E'))
            return false;
    }
    std::from_chars_result r = std::from_chars(token, token + n, *value);
    return r.ec == std::errc() && r.ptr == token + n;
}

bool ParseDataToken(const char* token, double* value)
{
    if (!token) {
        *value = theInvalidValue;
        return false;
    }
    if (strnlen(token, kMaxNumberTokenLength + 1) > kMaxNumberTokenLength) {
        *value = 0.0;
        return false;
    }
    if (PlainDecimal(token, value))
        return true;
    char copy[kNumberCopy + 1];
    UpperCopy(token, copy);
    if (strstr(copy, "NAN")) {
        *value = theInvalidValue;
        return true;
    }
    if (strstr(copy, "-INF")) {
        *value = theMinusInfinity;
        return true;
    }
    if (strstr(copy, "INF")) {
        *value = thePlusInfinity;
        return true;
    }
    if (char* comma = strchr(copy, ','))
        *comma = '.';
    bool digits = false;
    *value = LeadingNumber(copy, &digits);
    return digits;
}

int ParseByte(const char* text)
{
    if (!text)
        return -1;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!isdigit((unsigned char)*p) && *p != '+' && *p != '-')
        return -1;
    char* end = nullptr;
    errno = 0;
    long v = strtol(p, &end, 10);
    if (end == p || errno == ERANGE)
        return -1;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || v < 0 || v > 255)
        return -1;
    return int(v);
}

int ParseTypedInt(const char* text)
{
    if (!text)
        return 0;
    // strtoll saturates at the long long range; the int range is the
    // narrower clamp.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

bool IsTypedNumber(const char* text)
{
    if (!text)
        return false;
    const char* p = text;
    while (isspace((unsigned char)*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (isdigit((unsigned char)*p))
        return true;
    if ((*p == '.' || *p == ',') && isdigit((unsigned char)p[1]))
        return true;
    // Atod finds its words anywhere in a text; a typed number has to begin
    // with one, so that "abc" or "x max" is no number.
    static const char* const kWords[] = {"MAX", "MIN", "PI", "INF", "NAN", "INVALID"};
    for (const char* word : kWords)
        if (strncasecmp(p, word, strlen(word)) == 0)
            return true;
    return false;
}

bool ReadTypedInt(const char* text, int* value)
{
    if (!IsTypedNumber(text))
        return false;
    *value = ParseTypedInt(text);
    return true;
}

bool ReadTypedDouble(const char* text, double* value)
{
    if (!IsTypedNumber(text))
        return false;
    *value = Atod(text);
    return true;
}

bool IsBigEndian()
{
    static int order = -1;
    if (order < 0) {
        const unsigned char bytes[2] = {0x12, 0x34};
        uint16_t v;
        memcpy(&v, bytes, 2);
        order = v == 0x1234 ? 1 : 0;
    }
    return order == 1;
}

int NextPowerOf2(unsigned n)
{
    int p = 1;
    while ((unsigned)p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

int PrevPowerOf2(unsigned n)
{
    if (n == 0)
        return 0;
    unsigned p = 1;
    while (p <= n / 2)
        p <<= 1;
    return int(p);
}

bool ArePowersOf2(int w, int h)
{
    return w > 0 && h > 0 && NextPowerOf2(unsigned(w)) == w && NextPowerOf2(unsigned(h)) == h;
}
