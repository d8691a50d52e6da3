// The operations on the values of a DoubleArray.  Results are built aside
// and moved into the static result last, so that an operation of the
// static result itself reads its samples before they are replaced.
#include "data/doublearray.h"

#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "base/numberlocale.h"
#include "data/valueformat.h"
#include "processing/oned/onedkernels.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Returns the static result by reference; the next Store overwrites it, so callers copy what they
// keep.
DoubleArray& Store(DoubleArray& built)
{
    DoubleArray::Result() = built;
    return DoubleArray::Result();
}

// Every refusal leaves an empty array as the static result.
DoubleArray& Refused()
{
    DoubleArray none;
    return Store(none);
}

// A kernel's vector of n samples as the static result with the given kind
// and the source's format; a null vector (refused or out of memory) gives
// the empty result.
DoubleArray& StoreValues(double* values, int n, const DoubleArray& source, int kind)
{
    DoubleArray built;
    if (values) {
        // The kernel's vector becomes the array's own samples; a null vector leaves built empty.
        built.Adopt(values, n);
        built.kind = kind;
        built.SetFormat(source.format.data);
    }
    return Store(built);
}

// A result length computed in a wider type, checked before any memory is
// asked for.
bool FitsArray(long long n)
{
    // Accepts lengths from 1 to kMaxArrayLength; zero and negative lengths are refused as well.
    return n > 0 && n <= kMaxArrayLength;
}

// The data's minimum or maximum in place of a sentinel bound.
double ResolveSentinel(const DoubleArray& a, double v)
{
    // A sentinel is resolved against the data as it is before any change.
    if (IsMinSentinel(v))
        return a.Min();
    if (IsMaxSentinel(v))
        return a.Max();
    return v;
}

} // namespace

// ---- Copies and ranges ------------------------------------------------------

DoubleArray& DoubleArray::Copy() const
{
    DoubleArray built;
    // An array that is not ok, or a Create that fails, gives the empty result.
    if (IsOk()) {
        built.Create(length, false);
        if (built.items) {
            memcpy(built.items, items, size_t(length) * sizeof(double));
            built.kind = kind;
            built.SetFormat(format.data);
        }
    }
    return Store(built);
}

DoubleArray& DoubleArray::Detach(bool copy)
{
    // With copy the samples are duplicated; otherwise the array itself is assigned to the static
    // result.
    if (copy)
        return Copy();
    if (IsEmpty())
        return Refused();
    return Store(*this);
}

DoubleArray& DoubleArray::CopyRange(int a, int b) const
{
    // The range is inclusive: a = 2, b = 4 gives 3 samples.
    if (IsEmpty() || a < 0 || a > b || b >= length)
        return Refused();
    DoubleArray built(b - a + 1, false);
    if (built.items) {
        memcpy(built.items, items + a, size_t(b - a + 1) * sizeof(double));
        built.kind = kind;
        built.SetFormat(format.data);
    }
    return Store(built);
}

// first may be negative, and positions outside the array keep the invalid value: first = -2, last
// = 3 on 3 samples gives 6 values, two invalid, the three data, then one invalid.
DoubleArray& DoubleArray::CopyRangePadded(int first, int last) const
{
    long long n = (long long)last - first + 1;
    if (IsEmpty() || first > 0 || last < first || !FitsArray(n))
        return Refused();
    DoubleArray built(theInvalidValue, int(n));
    if (built.items) {
        int end = last < length - 1 ? last : length - 1;
        for (int p = 0; p <= end; ++p)
            built.items[p - first] = items[p];
        built.kind = kind;
        built.SetFormat(format.data);
    }
    return Store(built);
}

bool DoubleArray::CopyFrom(const DoubleArray& src, int to, int from, int count)
{
    // to must lie inside this array and from..from+count inside the source; count is clipped to
    // the room left after to, and a count of zero or less copies nothing yet returns true.
    if (IsEmpty() || src.IsEmpty() || to < 0 || to >= length || from < 0 ||
        (long long)from + count > src.length)
        return false;
    int n = count < length - to ? count : length - to;
    // memmove allows src to be this array with overlapping ranges.
    if (n > 0)
        memmove(items + to, src.items + from, size_t(n) * sizeof(double));
    return true;
}

bool DoubleArray::Reverse()
{
    if (IsEmpty())
        return false;
    ReverseDoubles(items, length);
    return true;
}

// ---- Statistics --------------------------------------------------------------

double DoubleArray::Min() const
{
    double value;
    MinAt(&value);
    return value;
}

double DoubleArray::Max() const
{
    double value;
    MaxAt(&value);
    return value;
}

// Invalid samples are skipped and ties keep the first index. With no valid sample the value is
// theIndefiniteValue and the index 0; MaxAt gives theInvalidValue instead.
int DoubleArray::MinAt(double* value) const
{
    int at = -1;
    // IsOk sits in the loop condition, so an array that is not ok gives no index.
    for (int i = 0; IsOk() && i < length; ++i)
        if (IsValid(items[i]) && (at < 0 || items[i] < items[at]))
            at = i;
    *value = at < 0 ? theIndefiniteValue : items[at];
    return at < 0 ? 0 : at;
}

int DoubleArray::MaxAt(double* value) const
{
    int at = -1;
    for (int i = 0; IsOk() && i < length; ++i)
        if (IsValid(items[i]) && (at < 0 || items[i] > items[at]))
            at = i;
    *value = at < 0 ? theInvalidValue : items[at];
    return at < 0 ? 0 : at;
}

double DoubleArray::Sum() const
{
    if (IsEmpty())
        return theInvalidValue;
    // Sums valid samples in long double. An empty array gives theInvalidValue; an array with no
    // valid sample gives theIndefiniteValue.
    long double sum = 0.0L;
    bool any = false;
    for (int i = 0; i < length; ++i) {
        if (IsValid(items[i])) {
            sum += items[i];
            any = true;
        }
    }
    return any ? double(sum) : theIndefiniteValue;
}

// Unlike Sum, no sample is skipped; only equal lengths are accepted.
double DoubleArray::Dot(const DoubleArray& other) const
{
    if (IsEmpty() || other.IsEmpty() || other.length != length)
        return theInvalidValue;
    long double sum = 0.0L;
    for (int i = 0; i < length; ++i)
        sum += (long double)items[i] * other.items[i];
    return double(sum);
}

double DoubleArray::WeightedCentre(int a, int b) const
{
    // Needs a < b inside the array; anything else returns -DBL_MAX.
    if (IsEmpty() || a < 0 || a >= b || b >= length)
        return -DBL_MAX;
    return ::WeightedCentre(items, a, b);
}

// n bins span Min to Max, and counts are divided by the full length, invalid samples included.
// Values 0..4 with n = 2 have width 2, fall as 2 and 3, and give 0.4 and 0.6.
DoubleArray& DoubleArray::Histogram(int n) const
{
    if (IsEmpty() || n <= 0)
        return Refused();
    double lo = Min();
    double width = (Max() - lo) / n;
    // The negated test refuses a zero width (all valid samples equal) and a NaN width alike.
    if (!(width > 0.0))
        return Refused();
    DoubleArray built(n, true);
    if (built.items) {
        for (int i = 0; i < length; ++i) {
            if (!IsValid(items[i]))
                continue;
            // The maximum itself, and a quotient that overflows, fall into
            // the last bin.
            double t = (items[i] - lo) / width;
            built.items[t < n - 1 ? int(t) : n - 1] += 1.0;
        }
        for (int k = 0; k < n; ++k)
            built.items[k] /= length;
    }
    return Store(built);
}

// ---- In-place value operations ----------------------------------------------

bool DoubleArray::Apply(double (*fn)(double))
{
    if (IsEmpty() || !fn)
        return false;
    for (int i = 0; i < length; ++i)
        items[i] = fn(items[i]);
    return true;
}

bool DoubleArray::Fill(double v)
{
    if (IsEmpty())
        return false;
    // A sentinel becomes the data's minimum or maximum before any sample is overwritten.
    v = ResolveSentinel(*this, v);
    for (int i = 0; i < length; ++i)
        items[i] = v;
    return true;
}

bool DoubleArray::ReplaceInvalid(double plusInf, double minusInf, double nan)
{
    if (IsEmpty())
        return false;
    // All three bounds are resolved before the loop, so they come from the data as it was before
    // replacement.
    plusInf = ResolveSentinel(*this, plusInf);
    minusInf = ResolveSentinel(*this, minusInf);
    nan = ResolveSentinel(*this, nan);
    for (int i = 0; i < length; ++i) {
        if (IsNaN(items[i]))
            items[i] = nan;
        else if (IsInfinite(items[i]) > 0)
            items[i] = plusInf;
        else if (IsInfinite(items[i]) < 0)
            items[i] = minusInf;
    }
    return true;
}

bool DoubleArray::AddConstant(double c)
{
    if (IsEmpty())
        return false;
    c = ResolveSentinel(*this, c);
    // An invalid constant refuses, and the array stays unchanged.
    if (!IsValid(c))
        return false;
    for (int i = 0; i < length; ++i)
        items[i] += c;
    return true;
}

bool DoubleArray::MultiplyConstant(double c)
{
    if (IsEmpty())
        return false;
    c = ResolveSentinel(*this, c);
    if (!IsValid(c))
        return false;
    for (int i = 0; i < length; ++i)
        items[i] *= c;
    return true;
}

bool DoubleArray::Add(const DoubleArray& other)
{
    if (IsEmpty() || other.IsEmpty() || other.length != length)
        return false;
    for (int i = 0; i < length; ++i)
        items[i] += other.items[i];
    return true;
}

bool DoubleArray::Subtract(const DoubleArray& other)
{
    if (IsEmpty() || other.IsEmpty() || other.length != length)
        return false;
    for (int i = 0; i < length; ++i)
        items[i] -= other.items[i];
    return true;
}

// n > 0 repeats each sample n times; n < 0 averages blocks of |n| and drops the remainder. Seven
// samples with n = -3 give 2 averages, over 0..2 and 3..5, while sample 6 is dropped.
bool DoubleArray::Zoom(int n)
{
    if (IsEmpty() || n == 0)
        return false;
    // Negated in long long so that the lowest int has a positive magnitude.
    long long factor = n > 0 ? n : -(long long)n;
    long long total = n > 0 ? (long long)length * factor : length / factor;
    // A zoom-out by more than the length gives 0 samples and is refused here.
    if (!FitsArray(total))
        return false;
    double* zoomed = new (std::nothrow) double[size_t(total)];
    if (!zoomed)
        return false;
    if (n > 0) {
        for (long long k = 0; k < total; ++k)
            zoomed[k] = items[k / factor];
    } else {
        for (long long k = 0; k < total; ++k) {
            double sum = 0.0;
            for (long long j = 0; j < factor; ++j)
                sum += items[k * factor + j];
            zoomed[k] = sum / double(factor);
        }
    }
    // The old samples are freed only after the new ones are filled; kind and format stay as they
    // are.
    delete[] items;
    items = zoomed;
    length = int(total);
    return true;
}

// ---- Derived arrays -----------------------------------------------------------

DoubleArray& DoubleArray::Derivative() const
{
    // The one-sided ends need three samples.
    if (IsEmpty() || length < 3)
        return Refused();
    DoubleArray built(length, false);
    if (built.items) {
        const double* x = items;
        double* d = built.items;
        int n = length;
        // Central differences are linear in the data, so the derivative of
        // a sum is the sum of the derivatives; the ends take the one-sided
        // forms of the same (second) order.
        for (int i = 1; i < n - 1; ++i)
            d[i] = 0.5 * (x[i + 1] - x[i - 1]);
        // For x = i²: 0, 1, 4, this gives (4 - 4 - 0) / 2 = 0, the exact slope at 0.
        d[0] = (4.0 * x[1] - x[2] - 3.0 * x[0]) * 0.5;
        // For x = 0, 1, 4 at the end this gives (12 - 4 + 0) / 2 = 4, the exact slope of i² at 2.
        d[n - 1] = (3.0 * x[n - 1] - 4.0 * x[n - 2] + x[n - 3]) * 0.5;
        built.SetFormat(format.data);
    }
    return Store(built);
}

DoubleArray& DoubleArray::Resample(int m) const
{
    if (IsEmpty() || m <= 0)
        return Refused();
    return StoreValues(ResampleDoubles(items, length, m), m, *this, kind);
}

DoubleArray& DoubleArray::SplineResample(int m, bool keepInvalid) const
{
    if (IsEmpty() || m <= 0)
        return Refused();
    return StoreValues(InterpolateInvalid(items, length, m, keepInvalid ? 1 : 0), m, *this, kind);
}

DoubleArray& DoubleArray::RemoveLinearTilt(int a, int b) const
{
    if (IsEmpty() || a < 0 || a >= b || b >= length)
        return Refused();
    // The result holds b - a + 1 samples, the range only.
    return StoreValues(SubtractEndLine(items, a, b), b - a + 1, *this, kind);
}

DoubleArray& DoubleArray::RemoveFittedTilt(int a, int b, double* intercept, double* sigmaIntercept,
                                           double* slope, double* sigmaSlope) const
{
    // Here b may equal length, which the other range methods refuse.
    if (IsEmpty() || a < 0 || a >= b || b > length)
        return Refused();
    double fit[4];
    double* values = ::RemoveFittedTilt(items, length, a, b, &fit[0], &fit[1], &fit[2], &fit[3]);
    if (values) {
        // The kernel fills intercept, slope and their sigmas in that order; null pointers are
        // skipped, and no output is written when the kernel fails.
        double* out[4] = {intercept, slope, sigmaIntercept, sigmaSlope};
        for (int k = 0; k < 4; ++k)
            if (out[k])
                *out[k] = fit[k];
    }
    return StoreValues(values, length, *this, kind);
}

DoubleArray& DoubleArray::MirrorLeft(int a, int b) const
{
    // The result holds 2 * (b - a) + 1 samples: a = 2, b = 5 gives 7.
    if (IsEmpty() || a < 0 || a >= b || b >= length || !FitsArray(2LL * (b - a) + 1))
        return Refused();
    return StoreValues(MirrorLeftSide(items, a, b), 2 * (b - a) + 1, *this, kind);
}

DoubleArray& DoubleArray::MirrorRight(int a, int b) const
{
    if (IsEmpty() || a < 0 || a >= b || b >= length || !FitsArray(2LL * (b - a) + 1))
        return Refused();
    return StoreValues(MirrorRightSide(items, a, b), 2 * (b - a) + 1, *this, kind);
}

DoubleArray& DoubleArray::AverageSides(int a, int c, int b) const
{
    if (IsEmpty() || a < 0 || a >= c || c >= b || b >= length || !FitsArray(2LL * (c - a) + 1))
        return Refused();
    return StoreValues(::AverageSides(items, a, c, b), 2 * (c - a) + 1, *this, kind);
}

// Maps samples to classes 0..n. Invalid or sentinel bounds, and bounds with hi below lo, become
// the data's Min and Max.
IntArray& DoubleArray::Quantize(int n, double lo, double hi) const
{
    IntArray built;
    if (IsOk() && n > 0) {
        if (!IsValid(lo) || SentinelSign(lo))
            lo = Min();
        if (!IsValid(hi) || SentinelSign(hi))
            hi = Max();
        if (!(hi >= lo)) {
            lo = Min();
            hi = Max();
        }
        built.Create(length, false);
        for (int i = 0; built.data && i < length; ++i) {
            double v = items[i];
            int cls;
            // A flat range puts every sample in the middle class: n = 4 gives 2, n = 5 gives 3.
            if (hi == lo)
                cls = n / 2 + n % 2;  // (n + 1) / 2 without overflow
            else if (IsNaN(v))
                cls = n;
            else if (v <= lo || IsInfinite(v) < 0)
                cls = 0;
            else if (v < hi) {
                // Rounding can carry a value just below hi up to n + 1.
                double t = (v - lo) * ((double(n) + 1.0) / (hi - lo));
                // The range is cut into n + 1 steps and the top one is clamped into n: lo = 0, hi
                // = 10 and n = 4 send 5 to class 2 and 9 to class 4.
                cls = t < n ? int(t) : n;
            } else
                cls = n;
            built.data[i] = cls;
        }
    }
    IntArray::Result() = built;
    return IntArray::Result();
}

DoubleField& DoubleArray::ToRadialField(int a, int b) const
{
    DoubleField built;
    if (IsOk() && a >= 0 && a <= b && b < length) {
        const int c = b - a;
        built.Create(2 * c + 1, 2 * c + 1, true);
        built.kind = KIND_2D_DATA;
        // Rings by the midpoint circle, from the centre outwards.  Every
        // pixel of an inner ring also sets its neighbours one step further
        // out along the row and the column, so that no gap stays between
        // two rings; the next ring overwrites them where they meet it.
        for (int r = 0; built.rows && r <= c; ++r) {
            // b is the centre sample: ring r takes items[b - r], so a lands on the outer ring c.
            const double v = items[b - r];
            // d is the midpoint decision value of the circle of radius r, started at 3 - 2r.
            int x = 0, y = r, d = 3 - 2 * r;
            while (x <= y) {
                for (int sx : {1, -1}) {
                    for (int sy : {1, -1}) {
                        // Swapping x and y and flipping both signs gives the eight symmetric
                        // points of each step.
                        const int offsets[2][2] = {{x, y}, {y, x}};
                        for (const auto& o : offsets) {
                            built.rows[c + sy * o[1]][c + sx * o[0]] = v;
                            // Only inner rings spread, and since x <= y <= r < c, o + 1 stays
                            // inside the field.
                            if (r < c) {
                                built.rows[c + sy * o[1]][c + sx * (o[0] + 1)] = v;
                                built.rows[c + sy * (o[1] + 1)][c + sx * o[0]] = v;
                            }
                        }
                    }
                }
                if (d < 0) {
                    d += 4 * x + 6;
                } else {
                    d += 4 * (x - y) + 10;
                    --y;
                }
                ++x;
            }
        }
    }
    DoubleField::Result() = built;
    return DoubleField::Result();
}

// ---- Text -----------------------------------------------------------------------

char* DoubleArray::ToText(const char* valueFormat) const
{
    // A sample's line, line end included, must fit this many characters.
    const int kLineRoom = 49;
    const char* checked = CheckedValueFormat(valueFormat, VALUE_DOUBLE);
    char line[kLineRoom + 16];
    CNumbers decimalPoint;
    // First the size of the text, then the text itself.
    size_t size = 0;
    int lines = 0;
    for (; IsOk() && lines < length; ++lines) {
        int n = snprintf(line, sizeof line, checked, items[lines]);
        // A line that fails or is too long ends the text at the sample before it; the two extra
        // characters are the CR LF.
        if (n < 0 || n + 2 > kLineRoom)
            break;
        size += size_t(n) + 2;
    }
    // One more byte for the terminator; with no lines the text is empty. The caller frees it with
    // delete[].
    char* text = new (std::nothrow) char[size + 1];
    if (!text)
        return nullptr;
    char* p = text;
    for (int i = 0; i < lines; ++i) {
        // Formats the same sample again, so n matches the length counted in the first pass.
        int n = snprintf(line, sizeof line, checked, items[i]);
        memcpy(p, line, size_t(n));
        p += n;
        *p++ = '\r';
        *p++ = '\n';
    }
    *p = '\0';
    return text;
}

// ---- Several arrays -------------------------------------------------------------

DoubleArray& CombineAndAverage(const txVector<DoubleArray>& arrays, const tVector<int>& offsets)
{
    int count = arrays.count;
    // There must be at least one offset per array.
    if (count <= 0 || offsets.count < count)
        return Refused();
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        if (arrays[i].IsEmpty() || offsets[i] < 0)
            return Refused();
        // The result reaches the furthest end of any array at its offset.
        long long end = (long long)offsets[i] + arrays[i].length;
        if (end > total)
            total = end;
    }
    if (!FitsArray(total))
        return Refused();
    DoubleArray built(int(total), true);
    // Value-initialised, so every count starts at zero.
    int* valid = new (std::nothrow) int[size_t(total)]();
    if (!built.items || !valid) {
        delete[] valid;
        return Refused();
    }
    for (int i = 0; i < count; ++i) {
        const DoubleArray& a = arrays[i];
        for (int j = 0; j < a.length; ++j) {
            if (IsValid(a.items[j])) {
                built.items[offsets[i] + j] += a.items[j];
                ++valid[offsets[i] + j];
            }
        }
    }
    for (long long p = 0; p < total; ++p)
        built.items[p] = valid[p] ? built.items[p] / valid[p] : theInvalidValue;
    delete[] valid;
    built.kind = KIND_ABEL_INTEGRAL;
    return Store(built);
}
