// DoubleField operations that change values or make new fields: copies,
// planes, zoom, fills, enlarging, windows, pasting, constants, pixel-wise
// arithmetic and the spectral derivatives.
#include "data/doublefield.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "data/doublearray.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/shell.h"
#include "processing/fitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The count is taken in size_t, so that w times h, or a flat pixel index built from it, does not
// overflow int on a large field.
size_t ValueCount(int w, int h)
{
    return size_t(w) * size_t(h);
}

// A complex value (re, im) multiplied by -i c.
inline void TimesMinusI(double* pair, double c)
{
    // (re + i im)(-i c) equals c im - i c re, so the real part becomes c im and the imaginary part
    // -c re; for c = 2 the pair (1, 3) becomes (6, -2).
    double re = pair[0], im = pair[1];
    pair[0] = c * im;
    pair[1] = -c * re;
}

} // namespace

// ---- Helpers shared by the operations ------------------------------------------

double DoubleField::Resolved(double value, int x0, int y0, int x1, int y1) const
{
    // A min or max sentinel stands for the smallest or largest valid value of the inclusive
    // rectangle (x0, y0)..(x1, y1); any other value passes through unchanged.
    if (IsMinSentinel(value))
        return MinRect(x0, y0, x1, y1);
    if (IsMaxSentinel(value))
        return MaxRect(x0, y0, x1, y1);
    return value;
}

bool DoubleField::MaskCovers(const ByteArray& mask) const
{
    return mask.CoversSize(width, height);
}

// ---- Copies --------------------------------------------------------------------

DoubleField& DoubleField::Copy() const
{
    return CopyRect(0, 0, width, height);
}

// Takes w by h pixels from the corner (x, y); a field that is not ok, or a rectangle not wholly
// inside, leaves the result empty; the returned reference is the shared Result(), replaced by the
// next call that writes it.
DoubleField& DoubleField::CopyRect(int x, int y, int w, int h) const
{
    // Built aside and moved in last, so that the static result may itself
    // be copied.
    DoubleField copy;
    if (IsOk() && IsRectInside(x, y, w, h)) {
        // A null matrix leaves the copy empty; otherwise the copy keeps the kind and the format of
        // this field.
        double** m = tCopyMatrix(rows, x, y, w, h);
        if (m) {
            copy.Adopt(m, w, h);
            copy.kind = kind;
            copy.SetFormat(format.data);
        }
    }
    Result() = copy;
    return Result();
}

DoubleField& DoubleField::Detach(bool copy)
{
    return DetachField(copy);
}

// ---- Planes --------------------------------------------------------------------

DoubleField& DoubleField::SubtractPlane3Rect(int x1, int y1, int x2, int y2, int x3, int y3,
                                             int x0, int y0, int xe, int ye) const
{
    // Subtracts the plane z = z1 + a (x - x1) + b (y - y1) through the three pixels over the
    // inclusive rectangle (x0, y0)..(xe, ye), the rest of the copy keeping its values; a frequency
    // field, a pixel outside or an invalid corner value leaves the result empty.
    DoubleField result;
    if (IsOk() && kind != KIND_FREQUENCY && IsInside(x1, y1) && IsInside(x2, y2) &&
        IsInside(x3, y3) && OrderCorners(x0, y0, xe, ye)) {
        // d is the cross product of the two edges from pixel 1, twice the signed area of the
        // triangle; it is zero when the three pixels lie on a line, and then no plane is solved.
        double d = double(x2 - x1) * (y3 - y1) - double(x3 - x1) * (y2 - y1);
        double z1 = rows[y1][x1], z2 = rows[y2][x2], z3 = rows[y3][x3];
        if (d != 0 && IsValid(z1) && IsValid(z2) && IsValid(z3)) {
            // Cramer's rule for the two slopes: with (x, y, z) = (0, 0, 1), (1, 0, 3) and (0, 1,
            // 4), d = 1, a = 2 and b = 3.
            double a = ((z2 - z1) * (y3 - y1) - (z3 - z1) * (y2 - y1)) / d;
            double b = ((x2 - x1) * (z3 - z1) - (x3 - x1) * (z2 - z1)) / d;
            result = Copy();
            // result.rows guards both loops against a failed copy.
            for (int y = y0; result.rows && y <= ye; ++y)
                for (int x = x0; x <= xe; ++x)
                    result.rows[y][x] -= z1 + a * (x - x1) + b * (y - y1);
            // The plane passes through the three pixels exactly.
            const int px[] = {x1, x2, x3}, py[] = {y1, y2, y3};
            // Only pixels inside the rectangle were changed above, so only those of the three are
            // set to exactly zero, removing any rounding residue.
            for (int i = 0; result.rows && i < 3; ++i)
                if (px[i] >= x0 && px[i] <= xe && py[i] >= y0 && py[i] <= ye)
                    result.rows[py[i]][px[i]] = 0.0;
        }
    }
    Result() = result;
    return Result();
}

DoubleField& DoubleField::SubtractPlane3(int x1, int y1, int x2, int y2, int x3, int y3) const
{
    return SubtractPlane3Rect(x1, y1, x2, y2, x3, y3, 0, 0, width - 1, height - 1);
}

// Codes left in *error: 0 success, 1 fewer than three mask bits set, 2 fewer than three of them
// valid, 3 exactly three points on a line, 4 no memory or an invalid plane, 5 an empty or
// frequency field or a mask that does not cover the field.
DoubleField& DoubleField::SubtractPlanarRegressionRect(const ByteArray& mask, int x0, int y0,
                                                       int x1, int y1, int* error) const
{
    int code = 0;
    DoubleField result;
    if (IsEmpty() || kind == KIND_FREQUENCY || !MaskCovers(mask)) {
        code = 5;
    } else if (OrderCorners(x0, y0, x1, y1)) {
        // Set bits select the points, the reverse of the masked extremes, which take clear bits;
        // they are counted over the whole field, not the rectangle, and size the point arrays.
        int masked = mask.CountBitsRect(0, 0, width - 1, height - 1, width, height);
        std::unique_ptr<double[]> px, py, pz;
        if (masked >= 3) {
            // With nothrow a failed allocation leaves a null pointer, and a null pz both skips the
            // gathering loop and yields code 4.
            px.reset(new (std::nothrow) double[size_t(masked)]);
            py.reset(new (std::nothrow) double[size_t(masked)]);
            pz.reset(new (std::nothrow) double[size_t(masked)]);
        }
        int n = 0;
        // Points are gathered from the whole field in row order; invalid values are skipped, so n
        // can be smaller than masked.
        for (int y = 0; pz && y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetMaskBit(mask.data, unsigned(ValueCount(width, y) + x)) &&
                    IsValid(rows[y][x])) {
                    px[n] = x;
                    py[n] = y;
                    pz[n] = rows[y][x];
                    ++n;
                }
        double a = 0, b = 0, c = 0;
        if (masked < 3) {
            code = 1;
            ProtocolPrintf("\nPlanar Regression failed: Less than 3 pixels masked");
        } else if (!pz) {
            code = 4;  // no room for the points
        } else if (n < 3) {
            code = 2;
            ProtocolPrintf("\nPlanar Regression failed: Less than 3 valid pixels masked");
        } else if (n == 3 &&
                   (py[2] - py[0]) * (px[1] - px[0]) == (py[1] - py[0]) * (px[2] - px[0])) {
            // Collinearity is tested only for exactly three points; with more, a degenerate set is
            // caught only through the validity check after PlaneRegression.
            code = 3;
            ProtocolPrintf("\nPlanar Regression failed: The 3 masked pixels are on a line");
        } else {
            // The fitted plane is Z = a + b X + c Y, as the log line below prints it.
            PlaneRegression(n, px.get(), py.get(), pz.get(), &a, &b, &c);
            if (!IsValid(a) || !IsValid(b) || !IsValid(c)) {
                code = 4;
                ProtocolPrintf("\n Invalid pixel selection - plane could not be calculated.");
            }
        }
        if (code == 0) {
            ProtocolPrintf("\nPlanar Regression from %d Points: Z =  %g + %g X + %g Y", n, a, b,
                           c);
            result = Copy();
            // Only the rectangle is corrected, although the fit drew on points from the whole
            // field.
            for (int y = y0; result.rows && y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    result.rows[y][x] = result.rows[y][x] - c * y - (b * x + a);
        }
    }
    // The error pointer is optional; the code is computed either way.
    if (error)
        *error = code;
    Result() = result;
    return Result();
}

DoubleField& DoubleField::SubtractPlanarRegression(const ByteArray& mask, int* error) const
{
    return SubtractPlanarRegressionRect(mask, 0, 0, width - 1, height - 1, error);
}

// ---- Zoom, fills and functions ---------------------------------------------------

bool DoubleField::Zoom(int fx, int fy)
{
    // A positive factor enlarges by pixel repetition and a negative one shrinks by block means;
    // zero, factors of mixed sign and frequency fields are refused.
    if (IsEmpty() || kind == KIND_FREQUENCY || fx == 0 || fy == 0 || (fx > 0) != (fy > 0))
        return false;
    // The new size is taken in 64 bits, so a huge factor is refused and
    // never wraps round to a small size.
    long long nw = fx > 0 ? (long long)fx * width : width / -(long long)fx;
    long long nh = fy > 0 ? (long long)fy * height : height / -(long long)fy;
    // Shrinking truncates: a width of 7 with fx = -2 gives nw = 3, and column 6 is never read.
    if (!AcceptsSize(nw, nh))
        return false;
    DoubleField zoomed(int(nw), int(nh), false);
    if (zoomed.IsEmpty())
        return false;
    zoomed.kind = kind;
    zoomed.SetFormat(format.data);
    if (fx > 0) {
        for (int y = 0; y < height; ++y) {
            // Each source row goes once into the first of its fy output rows, each pixel repeated
            // fx times, and that row is then copied fy - 1 times; a 3 x 2 field with fx = 2 and fy
            // = 3 becomes 6 x 6.
            double* first = zoomed.rows[size_t(y) * fy];
            for (int x = 0; x < width; ++x)
                std::fill(first + size_t(x) * fx, first + size_t(x + 1) * fx, rows[y][x]);
            for (int k = 1; k < fy; ++k)
                memcpy(zoomed.rows[size_t(y) * fy + k], first, size_t(nw) * sizeof(double));
        }
    } else {
        // Each block becomes the plain mean of its values: an invalid value
        // spreads over its block.
        int bx = -fx, by = -fy;
        // One reciprocal for all blocks: with fx = fy = -2 each output value is a quarter of the
        // sum of its four pixels.
        double scale = 1.0 / (double(bx) * by);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                double sum = 0.0;
                for (int j = 0; j < by; ++j) {
                    const double* row = rows[size_t(y) * by + j] + size_t(x) * bx;
                    for (int i = 0; i < bx; ++i)
                        sum += row[i];
                }
                zoomed.rows[y][x] = sum * scale;
            }
    }
    // The field is replaced only once the new one is complete, so every false return leaves it
    // unchanged.
    MoveFrom(zoomed);
    return true;
}

bool DoubleField::FillRect(double value, int x, int y, int w, int h)
{
    if (IsEmpty() || !IsRectInside(x, y, w, h))
        return false;
    // FillRect takes a width and height, so the sentinel resolves over the inclusive corners (x +
    // w - 1, y + h - 1), and before any pixel is written, so from the old values.
    value = Resolved(value, x, y, x + w - 1, y + h - 1);
    for (int j = y; j < y + h; ++j)
        std::fill(rows[j] + x, rows[j] + x + w, value);
    return true;
}

bool DoubleField::Fill(double value)
{
    return FillRect(value, 0, 0, width, height);
}

bool DoubleField::ApplyRect(double (*function)(double), int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !function || !OrderCorners(x0, y0, x1, y1))
        return false;
    // The rectangle includes its far corner (x1, y1).
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            rows[y][x] = function(rows[y][x]);
    return true;
}

bool DoubleField::Apply(double (*function)(double))
{
    return ApplyRect(function, 0, 0, width - 1, height - 1);
}

bool DoubleField::AbsRect(int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            rows[y][x] = std::fabs(rows[y][x]);
    return true;
}

bool DoubleField::Abs()
{
    return AbsRect(0, 0, width - 1, height - 1);
}

// ---- Enlarging and windows -----------------------------------------------------

bool DoubleField::PadTo(int w, int h)
{
    if (IsEmpty())
        return false;
    // The new size is at least the old one and at least w by h, then rounded up to powers of two:
    // a 5 x 3 field padded to 0 x 0 becomes 8 x 4.
    long long W = std::max(w, width), H = std::max(h, height);
    // A field already of powers of two that need not grow is left as it is.
    if (W == width && H == height && ArePowersOf2(width, height))
        return true;
    // Sizes above kMaxFieldSize are not rounded, and AcceptsSize then judges them as they are.
    long long nw = W <= kMaxFieldSize ? NextPowerOf2(unsigned(W)) : W;
    long long nh = H <= kMaxFieldSize ? NextPowerOf2(unsigned(H)) : H;
    if (!AcceptsSize(nw, nh))
        return false;
    DoubleField padded(int(nw), int(nh), true);
    if (padded.IsEmpty())
        return false;
    padded.kind = kind;
    padded.SetFormat(format.data);
    // The old values are centred, any odd extra pixel going right or down: width 5 in 8 gives dx =
    // 1, leaving two columns on the right.
    size_t dx = size_t(nw - width) / 2, dy = size_t(nh - height) / 2;
    for (int y = 0; y < height; ++y)
        memcpy(padded.rows[dy + y] + dx, rows[y], size_t(width) * sizeof(double));
    MoveFrom(padded);
    return true;
}

bool DoubleField::PadToPowerOfTwo()
{
    // Asks for no growth, only the rounding to powers of two.
    return PadTo(width, height);
}

bool DoubleField::Window(int type)
{
    if (IsEmpty() || kind == KIND_FREQUENCY || type < 1 || type > 3)
        return false;
    std::unique_ptr<double[]> wx(new (std::nothrow) double[size_t(width)]);
    std::unique_ptr<double[]> wy(new (std::nothrow) double[size_t(height)]);
    if (!wx || !wy)
        return false;
    // The window is separable: one weight per column and one per row are computed once and each
    // pixel is scaled by their product.
    for (int x = 0; x < width; ++x)
        wx[x] = WindowWeight(type, x, width);
    for (int y = 0; y < height; ++y)
        wy[y] = WindowWeight(type, y, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y][x] *= wy[y] * wx[x];
    return true;
}

// ---- Masks, pasting and rows ----------------------------------------------------

bool DoubleField::SetMasked(const ByteArray& mask, double value)
{
    if (IsEmpty() || !MaskCovers(mask))
        return false;
    value = Resolved(value, 0, 0, width - 1, height - 1);
    // Values are walked as one flat run from rows[0], bit k belonging to pixel k in row order; the
    // sentinel was resolved over the whole field before any write.
    double* v = rows[0];
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        if (GetMaskBit(mask.data, unsigned(k)))
            v[k] = value;
    return true;
}

bool DoubleField::InvalidateBorder(ByteArray& mask, int m, int n)
{
    // The outer m columns on the left and right and n rows at top and bottom become invalid and
    // get their mask bits set; other bits stay as they were. With width 10 and m = 2, columns 0,
    // 1, 8 and 9 are hit.
    if (IsEmpty() || m < 0 || n < 0 || !MaskCovers(mask))
        return false;
    // Borders wider than the field cover all of it.
    const int rowsAbove = std::min(n, height), columns = std::min(m, width);
    for (int y = 0; y < height; ++y) {
        const bool wholeRow = y < rowsAbove || y >= height - rowsAbove;
        for (int x = 0; x < width; ++x)
            if (wholeRow || x < columns || x >= width - columns) {
                rows[y][x] = theInvalidValue;
                SetMaskBit(mask.data, unsigned(ValueCount(width, y) + size_t(x)));
            }
    }
    return true;
}

bool DoubleField::Paste(const DoubleField& source, int x, int y, int sx, int sy, int w, int h)
{
    return PasteRect(source, x, y, sx, sy, w, h);
}

bool DoubleField::PasteMasked(const DoubleField& source, int x, int y, int sx, int sy, int w,
                              int h, const ByteArray& mask, int flag)
{
    // The destination need only contain the corner (x, y), while the source rectangle must lie
    // wholly in the source and the mask must cover the source.
    if (IsEmpty() || source.IsEmpty() || !IsInside(x, y) ||
        !source.IsRectInside(sx, sy, w, h) || !source.MaskCovers(mask))
        return false;
    // The block is cut to what fits: width 10, x = 8 and w = 5 give cw = 2.
    int cw = std::min(w, width - x), ch = std::min(h, height - y);
    // Within one field the copy runs against the direction of the shift, so that no source pixel
    // is overwritten before it is read: bottom-up when the block moves down, and right to left
    // only when it moves right within the same rows.
    bool same = &source == this;
    bool upwards = same && y > sy, leftwards = same && y == sy && x > sx;
    // A nonzero flag copies the pixels whose mask bit is clear, a zero flag those whose bit is
    // set.
    int wanted = flag ? 0 : 1;
    for (int j = 0; j < ch; ++j) {
        int r = upwards ? ch - 1 - j : j;
        // The mask is indexed by source pixel, in rows of the source width.
        size_t base = ValueCount(source.width, sy + r) + size_t(sx);
        for (int i = 0; i < cw; ++i) {
            int c = leftwards ? cw - 1 - i : i;
            if (GetMaskBit(mask.data, unsigned(base + c)) == wanted)
                rows[y + r][x + c] = source.rows[sy + r][sx + c];
        }
    }
    return true;
}

bool DoubleField::SetRow(const DoubleArray& values, int y)
{
    if (IsEmpty() || values.IsEmpty() || y < 0 || y >= height)
        return false;
    // As many values are copied as both hold: a shorter array leaves the rest of the row as it
    // was, a longer one is cut at width.
    memcpy(rows[y], values.items, size_t(std::min(width, values.length)) * sizeof(double));
    return true;
}

// ---- Invalid values and constants -------------------------------------------------

bool DoubleField::ReplaceInvalidRect(double plusInf, double minusInf, double nan, int x0, int y0,
                                     int x1, int y1)
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    // Each extreme is looked for once, however many values ask for it.
    double values[] = {plusInf, minusInf, nan};
    bool wantMin = false, wantMax = false;
    for (double v : values) {
        // Sentinels among the three values decide whether MinRect and MaxRect run at all.
        wantMin |= IsMinSentinel(v) != 0;
        wantMax |= IsMaxSentinel(v) != 0;
    }
    // The extremes come from the valid values of the rectangle before any replacement, so replaced
    // pixels do not feed into them.
    double lowest = wantMin ? MinRect(x0, y0, x1, y1) : 0.0;
    double highest = wantMax ? MaxRect(x0, y0, x1, y1) : 0.0;
    for (double& v : values)
        v = IsMinSentinel(v) ? lowest : IsMaxSentinel(v) ? highest : v;
    // NaN takes values[2], plus infinity values[0] and minus infinity values[1]; finite pixels are
    // left as they are.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double& v = rows[y][x];
            if (std::isnan(v))
                v = values[2];
            else if (std::isinf(v))
                v = v > 0 ? values[0] : values[1];
        }
    return true;
}

bool DoubleField::ReplaceInvalid(double plusInf, double minusInf, double nan)
{
    return ReplaceInvalidRect(plusInf, minusInf, nan, 0, 0, width - 1, height - 1);
}

bool DoubleField::AddConstantRect(double value, int x0, int y0, int x1, int y1)
{
    // A NaN constant is refused before any pixel changes.
    if (IsEmpty() || std::isnan(value) || !OrderCorners(x0, y0, x1, y1))
        return false;
    // A sentinel over a rectangle without a valid value would turn every
    // pixel invalid.
    value = Resolved(value, x0, y0, x1, y1);
    if (std::isnan(value))
        return false;
    // For a phase field the wrapped difference of v and -value is taken, so the sum goes through
    // the same wrapping as the difference in Subtract.
    bool wrap = kind == KIND_PHASE_MOD_2PI;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double& v = rows[y][x];
            v = wrap ? WrapPhaseDifference(v, -value) : v + value;
        }
    return true;
}

bool DoubleField::AddConstant(double value)
{
    return AddConstantRect(value, 0, 0, width - 1, height - 1);
}

bool DoubleField::MultiplyConstantRect(double value, int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || std::isnan(value) || !OrderCorners(x0, y0, x1, y1))
        return false;
    // As in AddConstantRect, a sentinel that resolves to NaN is refused.
    value = Resolved(value, x0, y0, x1, y1);
    if (std::isnan(value))
        return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            rows[y][x] *= value;
    return true;
}

bool DoubleField::MultiplyConstant(double value)
{
    return MultiplyConstantRect(value, 0, 0, width - 1, height - 1);
}

// ---- Pixel-wise arithmetic ---------------------------------------------------------

bool DoubleField::Add(const DoubleField& other)
{
    if (IsEmpty() || other.IsEmpty() || !HasSameSize(other))
        return false;
    // Both fields are walked as flat runs from rows[0], so pixel k of one meets pixel k of the
    // other; the same holds for the other pixel-wise operations.
    double* v = rows[0];
    const double* o = other.rows[0];
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        v[k] += o[k];
    return true;
}

bool DoubleField::Add(const IntField& other)
{
    if (IsEmpty() || other.IsEmpty() || !HasSameSize(other))
        return false;
    // The int values are converted to double before they are added.
    double* v = rows[0];
    const int* o = other.rows[0];
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        v[k] += o[k];
    return true;
}

bool DoubleField::Subtract(const DoubleField& other)
{
    if (IsEmpty() || other.IsEmpty() || !HasSameSize(other))
        return false;
    // Wrapping applies only when both fields are phase mod 2 pi; if just one is, the plain
    // difference is taken.
    bool wrap = kind == KIND_PHASE_MOD_2PI && other.kind == KIND_PHASE_MOD_2PI;
    double* v = rows[0];
    const double* o = other.rows[0];
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        v[k] = wrap ? WrapPhaseDifference(v[k], o[k]) : v[k] - o[k];
    return true;
}

bool DoubleField::Multiply(const DoubleField& other)
{
    if (IsEmpty() || other.IsEmpty() || !HasSameSize(other))
        return false;
    double* v = rows[0];
    const double* o = other.rows[0];
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        v[k] *= o[k];
    return true;
}

bool DoubleField::Divide(const DoubleField& other)
{
    if (IsEmpty() || other.IsEmpty() || !HasSameSize(other))
        return false;
    double* v = rows[0];
    const double* o = other.rows[0];
    for (size_t k = 0, n = ValueCount(width, height); k < n; ++k)
        v[k] /= o[k];
    return true;
}

// ---- Spectral derivatives ------------------------------------------------------------
// The packed spectrum of a W x H field has W columns and R rows: rows
// 0..H-1 hold F(k, j) for k = 0..W/2-1 as (re, im) pairs, row j standing
// for the vertical frequency j, or j - H above H/2; the 2H doubles after
// them hold the Nyquist column F(W/2, j).  The inverse transform runs with
// exp(-2 pi i ...), so d/dx multiplies F by -i 2 pi k / W.

namespace {

// H of the packed spectrum held in a field of W x R, or 0 when the field
// cannot hold one.
unsigned SpectrumHeight(const DoubleField& f)
{
    // Only a frequency field at least two wide can hold a packed spectrum.
    if (f.IsEmpty() || f.kind != KIND_FREQUENCY || f.width < 2)
        return 0;
    unsigned W = unsigned(f.width);
    // H solves R W = H W + 2 H for R rows of W: W = 8 and R = 10 give 80 doubles and H = 8, 64 for
    // the rows and 16 for the Nyquist column.
    unsigned H = unsigned((unsigned long long)f.height * W / (W + 2));
    // Both W and H must be powers of two, and the field must hold at least H W + 2 H doubles.
    if (!ArePowersOf2(int(W), int(H)) ||
        (unsigned long long)f.height * W < (unsigned long long)H * W + 2ull * H)
        return 0;
    return H;
}

} // namespace

bool DoubleField::SpectrumDerivativeX()
{
    unsigned H = SpectrumHeight(*this);
    if (!H)
        return false;
    unsigned W = unsigned(width);
    // Pair k of each row is multiplied by -i 2 pi k / W, the same factor in every row.
    for (unsigned j = 0; j < H; ++j)
        for (unsigned k = 0; k < W / 2; ++k)
            TimesMinusI(rows[j] + 2 * k, 2.0 * M_PI * k / W);
    // The Nyquist column follows the H rows of W doubles; its frequency W/2 gives the factor 2 pi
    // (W/2) / W = pi.
    double* nyquist = rows[0] + size_t(H) * W;
    for (unsigned j = 0; j < H; ++j)
        TimesMinusI(nyquist + 2 * j, M_PI);
    return true;
}

bool DoubleField::SpectrumDerivativeY()
{
    unsigned H = SpectrumHeight(*this);
    if (!H)
        return false;
    unsigned W = unsigned(width);
    double* nyquist = rows[0] + size_t(H) * W;
    for (unsigned j = 0; j < H; ++j) {
        // Rows up to H/2 count as positive frequencies and the rest as j - H: for H = 8, row 4
        // stays 4 and row 5 becomes -3, so c = -3 pi / 4.
        double f = j <= H / 2 ? double(j) : double(j) - H;
        double c = 2.0 * M_PI * f / H;
        for (unsigned k = 0; k < W / 2; ++k)
            TimesMinusI(rows[j] + 2 * k, c);
        // The Nyquist pair of row j has the same vertical frequency, so it takes the same factor.
        TimesMinusI(nyquist + 2 * j, c);
    }
    return true;
}
