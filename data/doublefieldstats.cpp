// DoubleField operations that read values: masks from value ranges and
// from invalid values, extremes, sums and counts, rows and columns as 1D
// data, and the derivatives.
#include "data/doublefield.h"

#include "data/arrays.h"
#include "data/doublearray.h"
#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <cfloat>
#include <cmath>

namespace {

// The count is taken in size_t, so that w times h, or a flat bit index built from it, does not
// overflow int.
size_t ValueCount(int w, int h)
{
    return size_t(w) * size_t(h);
}

// The first smallest (or largest) valid value of the rectangle in row
// order among the pixels that take(x, y) accepts.
template <class Take>
double Extreme(const DoubleField& f, int x0, int y0, int x1, int y1, bool lowest, Take take,
               int* px, int* py)
{
    // When nothing is accepted, this starting value is returned, theIndefiniteValue for a minimum
    // and theInvalidValue for a maximum, and both positions are -1.
    double best = lowest ? theIndefiniteValue : theInvalidValue;
    int bx = -1, by = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double v = f.rows[y][x];
            if (!IsValid(v) || !take(x, y))
                continue;
            // bx < 0 takes the first accepted pixel whatever its value; the strict comparisons
            // then keep the earliest pixel in row order on a tie.
            if (bx < 0 || (lowest ? v < best : v > best)) {
                best = v;
                bx = x;
                by = y;
            }
        }
    if (px)
        *px = bx;
    if (py)
        *py = by;
    return best;
}

// A zeroed mask of the field's size, or an empty one when it cannot be had.
ByteArray NewMask(const DoubleField& f)
{
    ByteArray mask;
    // One bit per pixel, rounded up to whole bytes: a 10 x 3 field needs 30 bits and so 4 bytes.
    mask.Create(int((ValueCount(f.width, f.height) + 7) / 8), true);
    return mask;
}

// Bit (x, y) of a field w wide.
unsigned BitOf(int w, int x, int y)
{
    // Bits run in row order: pixel (2, 1) of a field 10 wide is bit 12.
    return unsigned(ValueCount(w, y) + size_t(x));
}

} // namespace

// ---- Masks ---------------------------------------------------------------------

ByteArray& DoubleField::MakeMaskRect(int x0, int y0, int x1, int y1, double lo, double hi,
                                     bool inside) const
{
    ByteArray mask;
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        // Infinite bounds become plus or minus pi for a phase field and plus or minus DBL_MAX
        // otherwise, while sentinel bounds become the extremes of the rectangle's valid values.
        double range = kind == KIND_PHASE_MOD_2PI ? M_PI : DBL_MAX;
        if (SentinelSign(lo))
            lo = MinRect(x0, y0, x1, y1);
        else if (std::isinf(lo))
            lo = -range;
        if (SentinelSign(hi))
            hi = MaxRect(x0, y0, x1, y1);
        else if (std::isinf(hi))
            hi = range;
        // A bound that is NaN, given or resolved, leaves the mask empty.
        if (!std::isnan(lo) && !std::isnan(hi)) {
            // Reversed bounds are swapped, so (5, 1) marks the same pixels as (1, 5).
            if (hi < lo) {
                double t = lo;
                lo = hi;
                hi = t;
            }
            mask = NewMask(*this);
            // Only pixels inside the rectangle can be marked and invalid values never are; with
            // inside false the valid values outside lo..hi are marked.
            for (int y = y0; mask.data && y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    double v = rows[y][x];
                    // With lo = hi the range is that one value.
                    if (IsValid(v) && (lo <= v && v <= hi) == inside)
                        SetMaskBit(mask.data, BitOf(width, x, y));
                }
        }
    }
    ByteArray::Result() = mask;
    return ByteArray::Result();
}

ByteArray& DoubleField::MakeMask(double lo, double hi, bool inside) const
{
    return MakeMaskRect(0, 0, width - 1, height - 1, lo, hi, inside);
}

ByteArray& DoubleField::MaskNonFiniteRect(int x0, int y0, int x1, int y1, bool plusInf,
                                          bool minusInf, bool nan) const
{
    ByteArray mask;
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        mask = NewMask(*this);
        for (int y = y0; mask.data && y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double v = rows[y][x];
                // IsInfinite gives the sign of an infinity, positive or negative, and zero
                // otherwise.
                int inf = IsInfinite(v);
                if ((plusInf && inf > 0) || (minusInf && inf < 0) || (nan && std::isnan(v)))
                    SetMaskBit(mask.data, BitOf(width, x, y));
            }
    }
    ByteArray::Result() = mask;
    return ByteArray::Result();
}

ByteArray& DoubleField::MaskNonFinite(bool plusInf, bool minusInf, bool nan) const
{
    return MaskNonFiniteRect(0, 0, width - 1, height - 1, plusInf, minusInf, nan);
}

// ---- Extremes ----------------------------------------------------------------------

double DoubleField::MinRect(int x0, int y0, int x1, int y1, int* x, int* y) const
{
    // An empty field or a bad rectangle becomes the empty range 0..-1, so nothing is read and the
    // not-found value comes back with positions -1.
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        x0 = y0 = 0, x1 = y1 = -1;
    return Extreme(*this, x0, y0, x1, y1, true, [](int, int) { return true; }, x, y);
}

double DoubleField::MaxRect(int x0, int y0, int x1, int y1, int* x, int* y) const
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        x0 = y0 = 0, x1 = y1 = -1;
    return Extreme(*this, x0, y0, x1, y1, false, [](int, int) { return true; }, x, y);
}

double DoubleField::Min(int* x, int* y) const
{
    return MinRect(0, 0, width - 1, height - 1, x, y);
}

double DoubleField::Max(int* x, int* y) const
{
    return MaxRect(0, 0, width - 1, height - 1, x, y);
}

double DoubleField::MinMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x,
                              int* y) const
{
    if (IsEmpty() || !MaskCovers(mask) || !OrderCorners(x0, y0, x1, y1))
        x0 = y0 = 0, x1 = y1 = -1;
    int w = width;
    // Only pixels whose mask bit is clear take part, the reverse of the set bits used by SetMasked
    // and the planar regression.
    auto clear = [&mask, w](int px, int py) { return !GetMaskBit(mask.data, BitOf(w, px, py)); };
    return Extreme(*this, x0, y0, x1, y1, true, clear, x, y);
}

double DoubleField::MaxMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x,
                              int* y) const
{
    if (IsEmpty() || !MaskCovers(mask) || !OrderCorners(x0, y0, x1, y1))
        x0 = y0 = 0, x1 = y1 = -1;
    int w = width;
    auto clear = [&mask, w](int px, int py) { return !GetMaskBit(mask.data, BitOf(w, px, py)); };
    return Extreme(*this, x0, y0, x1, y1, false, clear, x, y);
}

// ---- Sums and counts ---------------------------------------------------------------

double DoubleField::SumRect(int x0, int y0, int x1, int y1) const
{
    // The first valid value replaces the invalid start, so a rectangle without valid values sums
    // to theInvalidValue rather than to zero.
    double sum = theInvalidValue;
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        bool any = false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double v = rows[y][x];
                if (IsValid(v)) {
                    sum = any ? sum + v : v;
                    any = true;
                }
            }
    }
    return sum;
}

double DoubleField::Sum() const
{
    return SumRect(0, 0, width - 1, height - 1);
}

double DoubleField::SumMasked(const ByteArray& mask, int x0, int y0, int x1, int y1) const
{
    double sum = theInvalidValue;
    if (IsOk() && MaskCovers(mask) && OrderCorners(x0, y0, x1, y1)) {
        bool any = false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double v = rows[y][x];
                if (IsValid(v) && !GetMaskBit(mask.data, BitOf(width, x, y))) {
                    sum = any ? sum + v : v;
                    any = true;
                }
            }
    }
    return sum;
}

bool DoubleField::HasInvalid() const
{
    // An empty field counts -1 and so reports false.
    return CountInvalid() > 0;
}

long long DoubleField::CountValid() const
{
    if (IsEmpty())
        return -1;
    long long n = 0;
    const double* v = rows[0];
    for (size_t k = 0, count = ValueCount(width, height); k < count; ++k)
        n += std::isfinite(v[k]);
    return n;
}

long long DoubleField::CountInvalid() const
{
    if (IsEmpty())
        return -1;
    return (long long)ValueCount(width, height) - CountValid();
}

int DoubleField::RegionStatistics(int x0, int y0, int x1, int y1, int* count, double* min,
                                  double* max, double* mean, double* deviation) const
{
    // Returns 1 on an empty field or a bad rectangle, leaving every output untouched, and 0
    // otherwise.
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return 1;
    int n = 0;
    double sum = 0.0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (IsValid(rows[y][x])) {
                sum += rows[y][x];
                ++n;
            }
    // Without values there is no mean, and one value has no scatter.
    double average = n > 0 ? sum / n : theInvalidValue;
    double squares = 0.0;
    // A second pass around the mean gives the sample deviation with n - 1: the values 1, 2 and 3
    // give mean 2, squares 2 and deviation 1.
    for (int y = y0; n > 1 && y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (IsValid(rows[y][x]))
                squares += (average - rows[y][x]) * (average - rows[y][x]);
    if (count)
        *count = n;
    // The extremes come from separate scans through MinRect and MaxRect.
    if (min)
        *min = MinRect(x0, y0, x1, y1);
    if (max)
        *max = MaxRect(x0, y0, x1, y1);
    if (mean)
        *mean = average;
    if (deviation)
        *deviation = n > 1 ? std::sqrt(squares / (n - 1)) : theInvalidValue;
    return 0;
}

// ---- 1D data -------------------------------------------------------------------------

DoubleArray& DoubleField::GetRow(int y) const
{
    DoubleArray row;
    if (IsOk() && y >= 0 && y < height) {
        row.Create(width, false);
        for (int x = 0; row.items && x < width; ++x)
            row.items[x] = rows[y][x];
    }
    // The format is carried over even when the row is left empty.
    row.SetFormat(format.data);
    DoubleArray::Result() = row;
    return DoubleArray::Result();
}

DoubleArray& DoubleField::GetColumn(int x) const
{
    DoubleArray column;
    if (IsOk() && x >= 0 && x < width) {
        column.Create(height, false);
        for (int y = 0; column.items && y < height; ++y)
            column.items[y] = rows[y][x];
    }
    column.SetFormat(format.data);
    DoubleArray::Result() = column;
    return DoubleArray::Result();
}

DoubleArray& DoubleField::MultiplyVector(const DoubleArray& v) const
{
    DoubleArray product;
    // v must have one entry per column; the product has one entry per row, the sum over x of
    // rows[y][x] times v[x].
    if (IsOk() && v.IsOk() && v.length == width) {
        product.Create(height, false);
        for (int y = 0; product.items && y < height; ++y) {
            double sum = 0.0;
            for (int x = 0; x < width; ++x)
                sum += rows[y][x] * v.items[x];
            product.items[y] = sum;
        }
    }
    product.SetFormat(format.data);
    DoubleArray::Result() = product;
    return DoubleArray::Result();
}

// ---- Derivatives -----------------------------------------------------------------------

namespace {

// One line of the derivative, in units of the data per pixel, from the
// lines before (b) and after (a) it: the central difference inside.
void Central(const double* b, const double* a, double* d, int n)
{
    // For f = x squared sampled at 0, 1 and 2 the middle gives 0.5 (4 - 0) = 2, the exact slope.
    for (int i = 0; i < n; ++i)
        d[i] = 0.5 * (a[i] - b[i]);
}

// The end lines: second-order one-sided differences from the end line f0
// and the two next to it (f1, f2), of either sign by the direction.
void OneSided(const double* f0, const double* f1, const double* f2, double sign, double* d, int n)
{
    // The second-order formula is exact for quadratics: for f = 0, 1, 4 at x = 0, 1, 2 it gives 0
    // at the start, and from the far end with sign -1, -0.5 (-12 + 4 - 0) = 4.
    for (int i = 0; i < n; ++i)
        d[i] = sign * 0.5 * (-3.0 * f0[i] + 4.0 * f1[i] - f2[i]);
}

// Along the rows: each row on its own, with the samples as lines of one.
void DifferentiateRow(const double* f, double* d, int n)
{
    // A single sample has no derivative; two samples share their forward difference.
    if (n == 1) {
        d[0] = theInvalidValue;
        return;
    }
    if (n == 2) {
        d[0] = d[1] = f[1] - f[0];
        return;
    }
    for (int i = 1; i < n - 1; ++i)
        d[i] = 0.5 * (f[i + 1] - f[i - 1]);
    // The two ends take the one-sided form, with the sign flipped at the far end because its
    // neighbours lie before it.
    OneSided(f, f + 1, f + 2, 1.0, d, 1);
    OneSided(f + n - 1, f + n - 2, f + n - 3, -1.0, d + n - 1, 1);
}

} // namespace

DoubleField& DoubleField::Derivative(bool alongX) const
{
    DoubleField d;
    if (IsOk() && kind != KIND_FREQUENCY) {
        d.Create(width, height, false);
        // A failed creation leaves the result empty.
        if (d.rows) {
            d.SetFormat(format.data);
            int w = width, h = height;
            if (alongX) {
                for (int y = 0; y < h; ++y)
                    DifferentiateRow(rows[y], d.rows[y], w);
            } else if (h == 1) {
                // One or two rows are handled like the short rows of DifferentiateRow.
                for (int x = 0; x < w; ++x)
                    d.rows[0][x] = theInvalidValue;
            } else if (h == 2) {
                for (int x = 0; x < w; ++x)
                    d.rows[0][x] = d.rows[1][x] = rows[1][x] - rows[0][x];
            } else {
                // Whole rows at a time, so that the matrix is read along
                // its rows.
                for (int y = 1; y < h - 1; ++y)
                    Central(rows[y - 1], rows[y + 1], d.rows[y], w);
                // The first and last rows take the one-sided form, which needs at least three
                // rows.
                OneSided(rows[0], rows[1], rows[2], 1.0, d.rows[0], w);
                OneSided(rows[h - 1], rows[h - 2], rows[h - 3], -1.0, d.rows[h - 1], w);
            }
        }
    }
    Result() = d;
    return Result();
}

DoubleField& DoubleField::DerivativeX() const
{
    return Derivative(true);
}

DoubleField& DoubleField::DerivativeY() const
{
    return Derivative(false);
}
