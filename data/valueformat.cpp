#include "data/valueformat.h"

#include "base/floatingpoint.h"

#include <cfloat>
#include <cstring>

// Every number a safe format prints must read back whole: the longest is
// a sign, the integer digits of DBL_MAX, the point and the decimals.
static_assert(size_t(1 + DBL_MAX_10_EXP + 1 + 1 + kMaxFormatPrecision) <= kMaxNumberTokenLength &&
                  size_t(kMaxFormatWidth) <= kMaxNumberTokenLength,
              "the readers must take every number the writers print");

namespace {

// Reads the digits of a width or precision into v; false when the number
// exceeds the bound.
bool ReadBounded(const char*& p, int bound, int& v)
{
    v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > bound)
            return false;
        ++p;
    }
    return true;
}

// Checks one conversion after its '%'; p is left after the conversion
// character.
bool IsSafeConversion(const char*& p, ValueFormatType type)
{
    // '#' means nothing for an int (the language leaves it undefined).
    const char* flags = type == VALUE_INT ? "-+ 0" : "-+ #0";
    while (*p && strchr(flags, *p))
        ++p;
    int width, precision;
    if (!ReadBounded(p, kMaxFormatWidth, width))
        return false;
    if (*p == '.') {
        ++p;
        if (!ReadBounded(p, kMaxFormatPrecision, precision))
            return false;
        // An int printed with precision 0 leaves no digit for the value 0.
        if (type == VALUE_INT && precision == 0)
            return false;
    }
    if (type == VALUE_DOUBLE) {
        if (*p == 'l')  // "%lf" prints a double like "%f"
            ++p;
        return *p && strchr("eEfFgGaA", *p++);
    }
    return *p && strchr("di", *p++);
}

} // namespace

bool IsSafeValueFormat(const char* format, ValueFormatType type)
{
    if (!format || strlen(format) > size_t(kMaxFormatLength))
        return false;
    int conversions = 0;
    for (const char* p = format; *p;) {
        char c = *p++;
        if (c == ' ' || c == '\t')
            continue;
        if (c != '%' || !IsSafeConversion(p, type) || ++conversions > 1)
            return false;
    }
    return conversions == 1;
}

const char* CheckedValueFormat(const char* format, ValueFormatType type)
{
    if (IsSafeValueFormat(format, type))
        return format;
    return type == VALUE_DOUBLE ? "%.6g" : "%d";
}
