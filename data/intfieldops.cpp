// The operations of IntField: pasting, constants and arithmetic, extremes
// and sums, geometry, masks, conversions, the window filters and phase
// shifting of int frames.
#include "data/intfield.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "base/containers.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "data/fieldphase.h"
#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "data/palette.h"
#include "data/windowfilter.h"
#include "processing/filters.h"
#include "processing/phaseshift.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The int value that Resolved replaces by the minimum of the rectangle worked on; -INT_MAX, not
// INT_MIN.
const int kMinSentinel = -INT_MAX;
// The int value that Resolved replaces by the rectangle's maximum.
const int kMaxSentinel = INT_MAX;

// Taken in size_t so that width times height cannot overflow an int.
size_t ValueCount(int w, int h)
{
    return size_t(w) * size_t(h);
}

unsigned BitOf(int w, int x, int y)
{
    // The bit index of pixel (x, y) in row order: y * width + x.
    return unsigned(ValueCount(w, y) + size_t(x));
}

// A mask covers a field when it holds a bit for every pixel.
bool Covers(const ByteArray& mask, const BaseField& f)
{
    // A 10x3 field has 30 pixels and needs at least 4 bytes of mask; a longer mask also covers.
    return mask.IsOk() && size_t(mask.length) >= (ValueCount(f.width, f.height) + 7) / 8;
}

ByteArray NewMask(const BaseField& f)
{
    ByteArray mask;
    // Rounded up to whole bytes as in Covers, so the new mask covers f.
    mask.Create(int((ValueCount(f.width, f.height) + 7) / 8), true);
    return mask;
}

// A 64-bit result limited to the range of an int.
int Saturated(int64_t v)
{
    // For example INT_MAX + 1 gives INT_MAX and INT_MIN - 5 gives INT_MIN.
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v);
}

// A double truncated toward zero and limited to the range of an int; a
// NaN has no int (false).
bool ToInt(double v, int* result)
{
    if (std::isnan(v))
        return false;
    *result = v <= double(INT_MIN) ? INT_MIN : v >= double(INT_MAX) ? INT_MAX : int(v);
    return true;
}

// The first extreme of the pixels of the rectangle that take part, in row
// order; found false when none does.
template <class Takes>
int Extreme(const IntField& f, int x0, int y0, int x1, int y1, bool smallest, Takes takes,
            int* px, int* py, bool* found)
{
    // bx < 0 means no pixel taken yet, so the first pixel that takes part always becomes the best
    // whatever its value.
    int best = 0, bx = -1, by = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int v = f.rows[y][x];
            if (!takes(x, y))
                continue;
            // A strict comparison keeps the first position in row order among equal extremes.
            if (bx < 0 || (smallest ? v < best : v > best)) {
                best = v;
                bx = x;
                by = y;
            }
        }
    if (px)
        *px = bx;
    if (py)
        *py = by;
    *found = bx >= 0;
    // With no pixel taking part, 0 is returned and found is false; callers pick their own value
    // for that case.
    return best;
}

int Resolved(const IntField& f, int value, int x0, int y0, int x1, int y1)
{
    // Any value other than the two sentinels is used as given.
    if (value == kMinSentinel)
        return f.MinRect(x0, y0, x1, y1);
    if (value == kMaxSentinel)
        return f.MaxRect(x0, y0, x1, y1);
    return value;
}

template <class T, class Op>
bool Combine(IntField& f, const BaseField& other, T* const* otherRows, Op op)
{
    // Refused unless both fields match in size, and nothing is changed then.
    if (f.IsEmpty() || !other.IsOk() || other.width != f.width || other.height != f.height)
        return false;
    int* v = f.rows[0];
    const T* o = otherRows[0];
    // Both matrices are single blocks, so one index k walks every pixel. The operation runs in 64
    // bits and is then saturated: 70000 times 70000 gives INT_MAX.
    for (size_t k = 0, n = ValueCount(f.width, f.height); k < n; ++k)
        v[k] = Saturated(op(int64_t(v[k]), int64_t(o[k])));
    return true;
}

// A field of doubles of f's size, value(x, y, v) at each pixel.
template <class Value>
DoubleField& ToDoubles(const IntField& f, Value value)
{
    DoubleField result;
    if (f.IsOk()) {
        result.Create(f.width, f.height, false);
        for (int y = 0; result.rows && y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                result.rows[y][x] = value(x, y, f.rows[y][x]);
        // The kind is set only when there is data; an empty f gives an empty result.
        result.kind = KIND_2D_DATA;
    }
    // The result goes into DoubleField's static result, replacing whatever it held.
    DoubleField::Result() = result;
    return DoubleField::Result();
}

bool Inside(int x, int y, int x0, int y0, int x1, int y1)
{
    // Inclusive on all four edges.
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

} // namespace

// ---- Pasting and rows ------------------------------------------------------------

bool IntField::Paste(const IntField& source, int x, int y, int sx, int sy, int w, int h)
{
    return PasteRect(source, x, y, sx, sy, w, h);
}

bool IntField::PasteMasked(const IntField& source, int x, int y, int sx, int sy, int w, int h,
                           const ByteArray& mask, int flag)
{
    // Only the destination origin has to lie inside this field; the far edges are clipped below.
    // The mask is checked against the source, since the bits are indexed by source pixels.
    if (IsEmpty() || source.IsEmpty() || !IsInside(x, y) || !source.IsRectInside(sx, sy, w, h) ||
        !Covers(mask, source))
        return false;
    // Clipped at this field's right and bottom: pasting a 10x10 block at x = 95 into a field 100
    // wide copies 5 columns.
    int cw = std::min(w, width - x), ch = std::min(h, height - y);
    bool same = &source == this;
    // When source and destination are the same field and overlap, the copy runs bottom-up when
    // moving down, and right to left when moving right on the same rows, so no source pixel is
    // overwritten before it is read.
    bool upwards = same && y > sy, leftwards = same && y == sy && x > sx;
    // flag nonzero copies pixels whose bit is clear (0), flag 0 those whose bit is set (1).
    int wanted = flag ? 0 : 1;
    for (int j = 0; j < ch; ++j) {
        int r = upwards ? ch - 1 - j : j;
        for (int i = 0; i < cw; ++i) {
            int c = leftwards ? cw - 1 - i : i;
            if (GetMaskBit(mask.data, BitOf(source.width, sx + c, sy + r)) == wanted)
                rows[y + r][x + c] = source.rows[sy + r][sx + c];
        }
    }
    return true;
}

bool IntField::SetRow(const IntArray& values, int y)
{
    if (IsEmpty() || values.IsEmpty() || y < 0 || y >= height)
        return false;
    // Pixels past the array's length keep their values, and values past the width are ignored.
    memcpy(rows[y], values.data, size_t(std::min(width, values.length)) * sizeof(int));
    return true;
}

// ---- Constants and arithmetic ---------------------------------------------------

bool IntField::AddConstantRect(int value, int x0, int y0, int x1, int y1)
{
    // OrderCorners puts the corners in order and refuses a rectangle that does not lie inside the
    // field.
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    // The sentinel is resolved after the corners are in order, so it means the extreme of this
    // rectangle. The value is held in 64 bits so that v + add cannot overflow before Saturated
    // limits it.
    const int64_t add = Resolved(*this, value, x0, y0, x1, y1);
    return ChangeRect(x0, y0, x1, y1, [add](int v) { return Saturated(v + add); });
}

bool IntField::AddConstant(int value)
{
    return AddConstantRect(value, 0, 0, width - 1, height - 1);
}

bool IntField::MultiplyConstantRect(int value, int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    // A product of two ints fits in 64 bits, so v * factor is exact before Saturated limits it.
    const int64_t factor = Resolved(*this, value, x0, y0, x1, y1);
    return ChangeRect(x0, y0, x1, y1, [factor](int v) { return Saturated(v * factor); });
}

bool IntField::MultiplyConstant(int value)
{
    return MultiplyConstantRect(value, 0, 0, width - 1, height - 1);
}

bool IntField::Add(const IntField& other)
{
    return Combine(*this, other, other.rows, [](int64_t a, int64_t b) { return a + b; });
}

bool IntField::Add(const ByteField& other)
{
    return Combine(*this, other, other.rows, [](int64_t a, int64_t b) { return a + b; });
}

bool IntField::Multiply(const IntField& other)
{
    return Combine(*this, other, other.rows, [](int64_t a, int64_t b) { return a * b; });
}

bool IntField::Subtract(const IntField& other)
{
    return Combine(*this, other, other.rows, [](int64_t a, int64_t b) { return a - b; });
}

DoubleArray& IntField::MultiplyVector(const DoubleArray& v) const
{
    DoubleArray result;
    // v must hold exactly width values; otherwise the result is empty.
    if (IsOk() && v.IsOk() && v.length == width) {
        result.Create(height, false);
        for (int y = 0; result.items && y < height; ++y) {
            double sum = 0.0;
            for (int x = 0; x < width; ++x)
                sum += rows[y][x] * v.items[x];
            result.items[y] = sum;
        }
    }
    DoubleArray::Result() = result;
    return DoubleArray::Result();
}

bool IntField::PadTo(int w, int h)
{
    if (IsEmpty())
        return false;
    int W = std::max(w, width), H = std::max(h, height);
    // A field already at powers of two that would not grow is left as it is and counts as done.
    if (W == width && H == height && ArePowersOf2(width, height))
        return true;
    // The size is checked before rounding up, and the padded field's own creation can still fail
    // below.
    if (!IsValidSize(W, H))
        return false;
    int nw = NextPowerOf2(unsigned(W)), nh = NextPowerOf2(unsigned(H));
    IntField padded(nw, nh, true, 0);
    if (padded.IsEmpty())
        return false;
    padded.SetFormat(format.data);
    // The field is centred with the odd pixel on the right or bottom: 100x60 padded to 128x64
    // starts at x = 14, y = 2.
    size_t dx = size_t(nw - width) / 2, dy = size_t(nh - height) / 2;
    for (int y = 0; y < height; ++y)
        memcpy(padded.rows[dy + y] + dx, rows[y], size_t(width) * sizeof(int));
    MoveFrom(padded);
    return true;
}

bool IntField::PadToPowerOfTwo()
{
    return PadTo(width, height);
}

// ---- Conversions -------------------------------------------------------------------

ByteField& IntField::ToByteField(int lo, int hi) const
{
    ByteField result;
    if (IsOk()) {
        // Reversed bounds stand for the extremes of the whole field.
        if (lo > hi) {
            lo = Min();
            hi = Max();
        }
        result.Create(width, height, false);
        // Computed in double so that hi - lo cannot overflow an int; when lo equals hi the scale
        // is infinite but is never used, as the first branch below catches that case.
        const double scale = double(GREY_LEVELS) / (double(hi) - double(lo));
        for (int y = 0; result.rows && y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int v = rows[y][x];
                unsigned char g;
                // Each branch is tested in order: equal bounds first, then values out of range,
                // then hi exactly, then the scaled value.
                if (lo == hi)
                    g = (unsigned char)lo;
                else if (v < lo)
                    g = GREY_BELOW;
                else if (v > hi)
                    g = GREY_ABOVE;
                else if (v == hi)
                    g = GREY_LEVELS - 1;
                else
                    g = (unsigned char)std::min(scale * (double(v) - double(lo)),
                                                double(GREY_LEVELS - 1));
                result.rows[y][x] = g;
            }
    }
    ByteField::Result() = result;
    return ByteField::Result();
}

DoubleField& IntField::ToDoubleField() const
{
    return ToDoubles(*this, [](int, int, int v) { return double(v); });
}

DoubleField& IntField::ApplyToDoubleRect(double (*function)(double), int x0, int y0, int x1,
                                         int y1) const
{
    // A null function or a rectangle that does not lie inside clears the static result instead of
    // converting.
    if (!function || !OrderCorners(x0, y0, x1, y1)) {
        DoubleField::Result().Clear();
        return DoubleField::Result();
    }
    return ToDoubles(*this, [&](int x, int y, int v) {
        // Pixels outside the rectangle keep their plain value as a double.
        return Inside(x, y, x0, y0, x1, y1) ? function(double(v)) : double(v);
    });
}

DoubleField& IntField::ApplyToDouble(double (*function)(double)) const
{
    return ApplyToDoubleRect(function, 0, 0, width - 1, height - 1);
}

DoubleField& IntField::SquareRect(int x0, int y0, int x1, int y1) const
{
    if (!OrderCorners(x0, y0, x1, y1)) {
        DoubleField::Result().Clear();
        return DoubleField::Result();
    }
    return ToDoubles(*this, [&](int x, int y, int v) {
        return Inside(x, y, x0, y0, x1, y1) ? double(v) * double(v) : double(v);
    });
}

DoubleField& IntField::Square() const
{
    return SquareRect(0, 0, width - 1, height - 1);
}

// ---- Extremes and sums ------------------------------------------------------------------

int IntField::MinRect(int x0, int y0, int x1, int y1, int* x, int* y) const
{
    bool found = false;
    int v = 0;
    // A refused rectangle leaves found false, as an empty pass would, so both return -1 with
    // positions -1.
    if (IsOk() && OrderCorners(x0, y0, x1, y1))
        v = Extreme(*this, x0, y0, x1, y1, true, [](int, int) { return true; }, x, y, &found);
    if (!found) {
        if (x)
            *x = -1;
        if (y)
            *y = -1;
        return -1;
    }
    return v;
}

int IntField::MaxRect(int x0, int y0, int x1, int y1, int* x, int* y) const
{
    bool found = false;
    int v = 0;
    if (IsOk() && OrderCorners(x0, y0, x1, y1))
        v = Extreme(*this, x0, y0, x1, y1, false, [](int, int) { return true; }, x, y, &found);
    if (!found) {
        if (x)
            *x = -1;
        if (y)
            *y = -1;
        return -1;
    }
    return v;
}

int IntField::Min(int* x, int* y) const
{
    return MinRect(0, 0, width - 1, height - 1, x, y);
}

int IntField::Max(int* x, int* y) const
{
    return MaxRect(0, 0, width - 1, height - 1, x, y);
}

int IntField::MinMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x,
                        int* y) const
{
    // Positions are set to -1 first, so refused calls also report no position.
    if (x)
        *x = -1;
    if (y)
        *y = -1;
    if (IsEmpty() || !Covers(mask, *this) || !OrderCorners(x0, y0, x1, y1))
        return -1;
    bool found = false;
    // Only pixels whose bit is clear take part; bits are indexed over the whole field, not the
    // rectangle.
    auto clear = [&](int px, int py) { return !GetMaskBit(mask.data, BitOf(width, px, py)); };
    int v = Extreme(*this, x0, y0, x1, y1, true, clear, x, y, &found);
    return found ? v : -1;
}

int IntField::MaxMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x,
                        int* y) const
{
    if (x)
        *x = -1;
    if (y)
        *y = -1;
    if (IsEmpty() || !Covers(mask, *this) || !OrderCorners(x0, y0, x1, y1))
        return -1;
    bool found = false;
    auto clear = [&](int px, int py) { return !GetMaskBit(mask.data, BitOf(width, px, py)); };
    int v = Extreme(*this, x0, y0, x1, y1, false, clear, x, y, &found);
    // Without a clear bit the maximum is -2147483647, the minimum sentinel, not -1.
    return found ? v : kMinSentinel;
}

DoubleArray& IntField::ColumnSums() const
{
    DoubleArray result;
    if (IsOk()) {
        // Created with its fill flag set, and each column is accumulated into it; the kind below
        // is set even when the field is empty.
        result.Create(width, true);
        for (int y = 0; result.items && y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.items[x] += rows[y][x];
    }
    result.kind = KIND_ABEL_INTEGRAL;
    DoubleArray::Result() = result;
    return DoubleArray::Result();
}

DoubleArray& IntField::RowSums() const
{
    DoubleArray result;
    if (IsOk()) {
        result.Create(height, true);
        for (int y = 0; result.items && y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.items[y] += rows[y][x];
    }
    result.kind = KIND_ABEL_INTEGRAL;
    DoubleArray::Result() = result;
    return DoubleArray::Result();
}

long long IntField::SumRect(int x0, int y0, int x1, int y1) const
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return -1;
    // Summed in 64 bits, so the full range of an int times the largest field cannot overflow.
    long long sum = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            sum += rows[y][x];
    return sum;
}

long long IntField::Sum() const
{
    return SumRect(0, 0, width - 1, height - 1);
}

long long IntField::SumMasked(const ByteArray& mask, int x0, int y0, int x1, int y1) const
{
    if (IsEmpty() || !Covers(mask, *this) || !OrderCorners(x0, y0, x1, y1))
        return -1;
    long long sum = 0;
    // Tracks whether any bit was clear, so a sum of 0 can be told from no pixels (-1).
    bool any = false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!GetMaskBit(mask.data, BitOf(width, x, y))) {
                sum += rows[y][x];
                any = true;
            }
    return any ? sum : -1;
}

// ---- Geometry -------------------------------------------------------------------------

namespace {

// A new field of the given size whose pixel (x, y) is this field's pixel
// at from(x, y); it replaces the field.
template <class From>
bool Rearranged(IntField& f, int w, int h, From from)
{
    // Created without fill, as the loop below writes every pixel from the source.
    IntField moved(w, h, false, 0);
    if (moved.IsEmpty())
        return false;
    moved.SetFormat(f.format.data);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            IntPoint p = from(x, y);
            moved.rows[y][x] = f.rows[p.y][p.x];
        }
    // Assignment moves the new matrix into f, replacing the old one.
    f = moved;
    return true;
}

} // namespace

bool IntField::Rotate90()
{
    if (IsEmpty())
        return false;
    // New pixel (x, y) comes from (width - 1 - y, x).
    const int w = width;
    // The new field is height wide and width high. For a 3x2 field, new (0, 0) comes from (2, 0).
    return Rearranged(*this, height, width, [w](int x, int y) { return IntPoint{w - 1 - y, x}; });
}

bool IntField::Rotate270()
{
    if (IsEmpty())
        return false;
    // New pixel (x, y) comes from (y, height - 1 - x).
    const int h = height;
    // For a field 2 high, new (0, 0) comes from (0, 1).
    return Rearranged(*this, height, width, [h](int x, int y) { return IntPoint{y, h - 1 - x}; });
}

bool IntField::Zoom(int fx, int fy)
{
    // Both factors must be non-zero and of one sign; mixing enlargement and reduction is refused.
    if (IsEmpty() || fx == 0 || fy == 0 || (fx > 0) != (fy > 0))
        return false;
    // Computed in 64 bits so that a large factor cannot overflow before the size check. A
    // reduction drops the pixels that do not fill a whole block: 5 wide with fx = -2 gives 2.
    long long nw = fx > 0 ? (long long)fx * width : width / -(long long)fx;
    long long nh = fy > 0 ? (long long)fy * height : height / -(long long)fy;
    if (nw < 1 || nh < 1 || nw > kMaxFieldSize || nh > kMaxFieldSize)
        return false;
    if (fx > 0) {
        // Each new pixel reads the source pixel whose block holds it, so each source pixel repeats
        // fx by fy times.
        return Rearranged(*this, int(nw), int(nh),
                          [fx, fy](int x, int y) { return IntPoint{x / fx, y / fy}; });
    }
    // Each block becomes the mean of its values, truncated toward zero.
    const int bx = -fx, by = -fy;
    IntField zoomed(int(nw), int(nh), false, 0);
    if (zoomed.IsEmpty())
        return false;
    zoomed.SetFormat(format.data);
    const long long count = (long long)bx * by;
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            long long sum = 0;
            for (int j = 0; j < by; ++j) {
                const int* row = rows[size_t(y) * by + j] + size_t(x) * bx;
                for (int i = 0; i < bx; ++i)
                    sum += row[i];
            }
            // Integer division truncates toward zero: a block of 1, 2, 3, 5 has sum 11 and gives
            // 2; its negative gives -2.
            zoomed.rows[y][x] = int(sum / count);
        }
    MoveFrom(zoomed);
    return true;
}

// ---- Masks -------------------------------------------------------------------------------

bool IntField::SetMasked(const ByteArray& mask, double value)
{
    if (IsEmpty() || !Covers(mask, *this))
        return false;
    int v;
    // Sentinels take the extremes of the whole field, as SetMasked has no rectangle.
    if (IsMinSentinel(value))
        v = Min();
    else if (IsMaxSentinel(value))
        v = Max();
    else if (!ToInt(value, &v))
        return false;
    int* p = rows[0];
    // The bit index k is the pixel's row-order position, matching BitOf.
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        if (GetMaskBit(mask.data, unsigned(k)))
            p[k] = v;
    return true;
}

ByteArray& IntField::MakeMaskRect(int x0, int y0, int x1, int y1, double lo, double hi,
                                  bool inside) const
{
    ByteArray mask;
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        auto sentinel = [](double v) {
            // NaN, the int sentinels and the double sentinels all resolve to the rectangle's
            // extreme, so ToInt below never meets a NaN.
            return std::isnan(v) || v == double(kMinSentinel) || v == double(kMaxSentinel) ||
                   SentinelSign(v) != 0;
        };
        int low, high;
        if (sentinel(lo))
            low = MinRect(x0, y0, x1, y1);
        else
            ToInt(lo, &low);
        if (sentinel(hi))
            high = MaxRect(x0, y0, x1, y1);
        else
            ToInt(hi, &high);
        // Reversed bounds are swapped, so 20 and 10 select the same range as 10 and 20.
        if (high < low)
            std::swap(low, high);
        mask = NewMask(*this);
        for (int y = y0; mask.data && y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int v = rows[y][x];
                // With lo 10 and hi 20, a pixel of 15 sets its bit when inside is true and 25 sets
                // it when inside is false.
                if ((low <= v && v <= high) == inside)
                    SetMaskBit(mask.data, BitOf(width, x, y));
            }
    }
    ByteArray::Result() = mask;
    return ByteArray::Result();
}

ByteArray& IntField::MakeMask(double lo, double hi, bool inside) const
{
    return MakeMaskRect(0, 0, width - 1, height - 1, lo, hi, inside);
}

// ---- Filters -------------------------------------------------------------------------------

IntField& IntField::ConvolveRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                 int offset, bool absolute, int repeat,
                                 ProgressFrame** progress) const
{
    // KernelFiltered receives both the integer-kernel and the real-kernel routines for ints.
    return KernelFiltered(*this, kernel, x, y, w, h, offset, absolute, repeat, progress,
                          ConvolveIntegerKernelInt, ConvolveRealKernelInt);
}

IntField& IntField::Convolve(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                             ProgressFrame** progress) const
{
    // The whole field as the rectangle 0, 0, width, height, in the x, y, w, h form the filters
    // take.
    return ConvolveRect(kernel, 0, 0, width, height, offset, absolute, repeat, progress);
}

IntField& IntField::ConvolveMaskedRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                       int offset, bool absolute, int repeat,
                                       const ByteArray& mask, int minValid,
                                       ProgressFrame** progress) const
{
    // Only one routine is passed here, as the masked filter takes kernels of short integers.
    return MaskedKernelFiltered(*this, kernel, x, y, w, h, offset, absolute, repeat, mask,
                                minValid, progress, ConvolveMaskedInt);
}

IntField& IntField::ConvolveMasked(const FilterKernel& kernel, int offset, bool absolute,
                                   int repeat, const ByteArray& mask, int minValid,
                                   ProgressFrame** progress) const
{
    return ConvolveMaskedRect(kernel, 0, 0, width, height, offset, absolute, repeat, mask,
                              minValid, progress);
}

IntField& IntField::MedianFilterRect(int a, int b, int x, int y, int w, int h, int repeat,
                                     ProgressFrame** progress) const
{
    // The window check is passed to WindowFiltered together with the rectangle.
    bool accepted = IsOddWindow(a) && IsOddWindow(b);
    return WindowFiltered(*this, accepted, x, y, w, h, a, b, repeat, progress,
                          [&](FilterArgs<int>& args) {
        // The window size is written into the arguments before each call to MedianFilterInt.
        args.wx = a;
        args.wy = b;
        return MedianFilterInt(args);
    });
}

IntField& IntField::MedianFilter(int a, int b, int repeat, ProgressFrame** progress) const
{
    return MedianFilterRect(a, b, 0, 0, width, height, repeat, progress);
}

// ---- Phase -------------------------------------------------------------------------------

DoubleField& IntField::CarrierPhase(const ByteArray& inMask, double fill, double minVisibility,
                                    int minModulation, ByteArray& outMask) const
{
    // Neighbouring pixels pi/2 apart along x.
    return SpatialPhaseOf(*this, SpatialPhase90Int, inMask, fill, minVisibility, minModulation,
                        outMask);
}

DoubleField& IntField::CarrierPhase2(const ByteArray& inMask, double fill, double minVisibility,
                                     int minModulation, ByteArray& outMask) const
{
    // Neighbouring pixels 2 pi/3 apart along x.
    return SpatialPhaseOf(*this, SpatialPhase120Int, inMask, fill, minVisibility, minModulation,
                        outMask);
}

DoubleField& PhaseShiftFramesInt(int code, IntField frames[], ByteArray& mask, bool useMask,
                                 double fill, double minVisibility, int minModulation)
{
    // Every check and the choice of method by code happen in PhaseOfFrames.
    return PhaseOfFrames(code, frames, mask, useMask, fill, minVisibility, minModulation);
}
