// ByteField operations that make new images or change grey values: copies,
// histograms, padding, the display stretch, the intensity operations and
// the differences of two images.
#include "data/bytefield.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "data/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// One count slot for each byte value 0..255.
const int kLevels = 256;

} // namespace

// ---- Copies and histograms -----------------------------------------------------

ByteField& ByteField::Copy() const
{
    // The whole image goes through CopyRect, so an image that is not ok yields the empty result.
    return CopyRect(0, 0, width, height);
}

ByteField& ByteField::CopyRect(int x, int y, int w, int h) const
{
    // Built aside and moved in last, so that the static result may itself
    // be copied.
    ByteField copy;
    // The block must lie wholly inside the image; otherwise, or if the copy fails, the result is
    // the empty field. A successful copy keeps this image's format.
    if (IsOk() && IsRectInside(x, y, w, h)) {
        unsigned char** m = tCopyMatrix(rows, x, y, w, h);
        if (m) {
            copy.Adopt(m, w, h);
            copy.SetFormat(format.data);
        }
    }
    Result() = copy;
    return Result();
}

ByteField& ByteField::Detach(bool copy)
{
    return DetachField(copy);
}

void ByteField::CountLevels(int x0, int y0, int x1, int y1, long long* counts,
                            long long* total) const
{
    // The caller passes ordered corners inside the image; counts then holds the pixels per grey
    // value and total the rectangle's pixel count, e.g. 6 for (0, 0)-(2, 1).
    std::fill(counts, counts + kLevels, 0LL);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            ++counts[rows[y][x]];
    *total = (long long)(x1 - x0 + 1) * (y1 - y0 + 1);
}

DoubleArray& ByteField::HistogramRect(int x0, int y0, int x1, int y1) const
{
    DoubleArray histogram;
    // Each level gets its share of the rectangle's pixels, so the 256 entries sum to 1 up to
    // rounding; any failed check leaves the empty result.
    if (IsOk() && OrderCorners(x0, y0, x1, y1) && histogram.Create(kLevels, false).IsOk()) {
        long long counts[kLevels], total;
        CountLevels(x0, y0, x1, y1, counts, &total);
        for (int v = 0; v < kLevels; ++v)
            histogram.items[v] = double(counts[v]) / double(total);
    }
    histogram.kind = KIND_1D_DATA;
    DoubleArray::Result() = histogram;
    return DoubleArray::Result();
}

DoubleArray& ByteField::Histogram() const
{
    return HistogramRect(0, 0, width - 1, height - 1);
}

IntArray& ByteField::ToIntArray() const
{
    // The pixels are read as one run from rows[0], relying on the rows lying end to end as the
    // other whole-image loops here do.
    IntArray values;
    // 30000 x 30000 pixels still fit the length of an array.
    if (IsOk() && values.Create(width * height, false).IsOk())
        std::copy(rows[0], rows[0] + size_t(width) * size_t(height), values.data);
    IntArray::Result() = values;
    return IntArray::Result();
}

bool ByteField::Pad(int w, int h, unsigned char fill)
{
    if (IsEmpty())
        return false;
    // The target is at least w x h and at least the current size, each side rounded up to a power
    // of two; an image already of the right size returns true unchanged.
    int W = std::max(w, width), H = std::max(h, height);
    if (W == width && H == height && ArePowersOf2(W, H))
        return true;
    W = NextPowerOf2(unsigned(W));
    H = NextPowerOf2(unsigned(H));
    ByteField padded(W, H, false);
    if (padded.IsEmpty())
        return false;
    memset(padded.rows[0], fill, size_t(W) * size_t(H));
    // The surplus is split evenly, with an odd pixel going right or below: 100 x 60 padded to 128
    // x 64 sits at (14, 2).
    int dx = (W - width) / 2, dy = (H - height) / 2;
    for (int y = 0; y < height; ++y)
        memcpy(padded.rows[dy + y] + dx, rows[y], size_t(width));
    // The image is replaced only after the padded copy is complete, so a failed allocation leaves
    // it untouched.
    padded.format = format;
    *this = padded;
    return true;
}

bool ByteField::PadTo(int w, int h)
{
    return Pad(w, h, 0);
}

bool ByteField::PadToWhite(int w, int h)
{
    return Pad(w, h, 255);
}

bool ByteField::PadToPowerOfTwo()
{
    return Pad(width, height, 0);
}

bool ByteField::PadToPowerOfTwoWhite()
{
    return Pad(width, height, 255);
}

// ---- Intensity -------------------------------------------------------------------

ByteField& ByteField::Stretch(int lo, int hi) const
{
    ByteField display;
    if (IsOk()) {
        // hi below lo asks for the image's own range, taken from Min and Max.
        if (hi < lo) {
            lo = Min();
            hi = Max();
        }
        unsigned char table[kLevels];
        // Lookup table for all 256 inputs: values below lo get GREY_BELOW, above hi GREY_ABOVE, hi
        // itself GREY_LEVELS - 1, and lo..hi-1 a linear share of GREY_LEVELS; with lo = 0 and hi =
        // 100, the value 50 maps to 50 * GREY_LEVELS / 100. A flat range maps every value to lo.
        for (int v = 0; v < kLevels; ++v) {
            if (lo == hi)
                table[v] = (unsigned char)lo;
            else if (v < lo)
                table[v] = GREY_BELOW;
            else if (v > hi)
                table[v] = GREY_ABOVE;
            else if (v == hi)
                table[v] = GREY_LEVELS - 1;
            else
                table[v] = (unsigned char)((long long)(v - lo) * GREY_LEVELS /
                                           ((long long)hi - lo));
        }
        // The result is a new image; this image is left unchanged.
        display.Create(width, height, false);
        if (display.IsOk()) {
            const unsigned char* in = rows[0];
            unsigned char* out = display.rows[0];
            for (size_t k = 0, n = size_t(width) * size_t(height); k < n; ++k)
                out[k] = table[in[k]];
        }
    }
    Result() = display;
    return Result();
}

ByteField& ByteField::NormalizeRect(unsigned char lo, unsigned char hi, int x0, int y0, int x1,
                                    int y1) const
{
    ByteField copy;
    // The result starts as a full copy, so pixels outside the rectangle keep their values.
    if (IsOk() && OrderCorners(x0, y0, x1, y1))
        copy = Copy();
    if (copy.IsOk()) {
        if (lo > hi)
            std::swap(lo, hi);
        // The image's own range, not the rectangle's, is mapped onto lo..hi.
        int mn = Min(), mx = Max();
        if (lo == hi || mn == mx) {
            // A flat target or a flat image sets the whole copy, not only the rectangle, to lo.
            memset(copy.rows[0], lo, size_t(width) * size_t(height));
        } else {
            int range = mx - mn;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    int v = rows[y][x];
                    // lo + (v - mn)(hi - lo) / range in one integer division: with lo 0, hi 255
                    // and an image range of 50..150, v = 100 gives 12750 / 100 = 127.
                    copy.rows[y][x] = (unsigned char)((lo * range + (v - mn) * (hi - lo)) / range);
                }
        }
    }
    Result() = copy;
    return Result();
}

ByteField& ByteField::Normalize(unsigned char lo, unsigned char hi) const
{
    return NormalizeRect(lo, hi, 0, 0, width - 1, height - 1);
}

DoubleField& ByteField::ToDoubleField() const
{
    DoubleField values;
    if (IsOk() && values.Create(width, height, false).IsOk())
        std::copy(rows[0], rows[0] + size_t(width) * size_t(height), values.rows[0]);
    values.kind = KIND_2D_DATA;
    DoubleField::Result() = values;
    return DoubleField::Result();
}

DoubleField& ByteField::ApplyFunctionRect(double (*function)(double), int x0, int y0, int x1,
                                          int y1) const
{
    DoubleField values;
    if (function && IsOk() && OrderCorners(x0, y0, x1, y1)) {
        // Starts from the whole image as doubles, so pixels outside the rectangle keep their plain
        // value; the rows check ends the loop if that conversion failed.
        values = ToDoubleField();
        for (int y = y0; values.rows && y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                values.rows[y][x] = function(rows[y][x]);
    }
    values.kind = KIND_2D_DATA;
    DoubleField::Result() = values;
    return DoubleField::Result();
}

DoubleField& ByteField::ApplyFunction(double (*function)(double)) const
{
    return ApplyFunctionRect(function, 0, 0, width - 1, height - 1);
}

DoubleField& ByteField::SquareRect(int x0, int y0, int x1, int y1) const
{
    // A lambda without captures converts to the plain function pointer that ApplyFunctionRect
    // takes.
    return ApplyFunctionRect([](double v) { return v * v; }, x0, y0, x1, y1);
}

DoubleField& ByteField::Square() const
{
    return SquareRect(0, 0, width - 1, height - 1);
}

IntField& ByteField::SquareIntRect(int x0, int y0, int x1, int y1) const
{
    IntField squares;
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        // 255 squared is 65025, well inside int; the loop is skipped if creation failed.
        squares.Create(width, height, true);
        for (int y = y0; squares.rows && y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                squares.rows[y][x] = rows[y][x] * rows[y][x];
    }
    IntField::Result() = squares;
    return IntField::Result();
}

IntField& ByteField::SquareInt() const
{
    return SquareIntRect(0, 0, width - 1, height - 1);
}

bool ByteField::Window(int type)
{
    // type 1..3 selects the weight shape of WindowWeight; weights are computed once per column and
    // once per row, and each pixel is scaled by the product of its two.
    if (IsEmpty() || type < 1 || type > 3)
        return false;
    std::unique_ptr<double[]> wx(new (std::nothrow) double[size_t(width)]);
    std::unique_ptr<double[]> wy(new (std::nothrow) double[size_t(height)]);
    if (!wx || !wy)
        return false;
    for (int x = 0; x < width; ++x)
        wx[x] = WindowWeight(type, x, width);
    for (int y = 0; y < height; ++y)
        wy[y] = WindowWeight(type, y, height);
    // Truncated, not rounded: a weight just below 1 never lifts a value.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y][x] = (unsigned char)(wy[y] * (wx[x] * rows[y][x]));
    return true;
}

bool ByteField::AddOffsetRect(int offset, int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    // Beyond +-255 every value ends at a limit anyway; the clamp keeps the
    // sum inside an int.
    offset = std::clamp(offset, -255, 255);
    // Each result is clamped to 0..255: 250 + 10 ends at 255 and 5 - 20 at 0.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            rows[y][x] = (unsigned char)std::clamp(rows[y][x] + offset, 0, 255);
    return true;
}

bool ByteField::AddOffset(int offset)
{
    return AddOffsetRect(offset, 0, 0, width - 1, height - 1);
}

bool ByteField::ContrastStretchRect(int lo, int hi, int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    unsigned char ramp[PALETTE_SIZE];
    // The plain grey palette, ramped between lo and hi, serves as the lookup table, read from its
    // second byte on; each pixel of the rectangle is replaced by its entry.
    Palette::Copy(ramp, theBuiltinPalettes(PALETTE_PLAIN_GREY));
    Palette::Ramp(ramp, lo, hi);
    const unsigned char* red = ramp + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            rows[y][x] = red[rows[y][x]];
    return true;
}

bool ByteField::ContrastStretch(int lo, int hi)
{
    return ContrastStretchRect(lo, hi, 0, 0, width - 1, height - 1);
}

bool ByteField::EqualizeRect(int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return false;
    long long counts[kLevels], total;
    CountLevels(x0, y0, x1, y1, counts, &total);
    // The cumulative share counted in whole pixels: summed as fractions it
    // falls short of 1 by rounding, and the top levels would lose a grey
    // step (ten equally frequent levels would end at 254).
    unsigned char table[kLevels];
    long long below = 0;
    for (int v = 0; v < kLevels; ++v) {
        below += counts[v];
        // From the highest level present on, below equals total, so that level always maps to 255;
        // two equally frequent levels give 127 and 255. 255 times 9e8 pixels still fits long long.
        table[v] = (unsigned char)(255 * below / total);
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            rows[y][x] = table[rows[y][x]];
    return true;
}

bool ByteField::Equalize()
{
    return EqualizeRect(0, 0, width - 1, height - 1);
}

bool ByteField::StretchByHistogramRect(double level, int x0, int y0, int x1, int y1)
{
    if (IsEmpty() || !(level >= 0.0 && level <= 1.0) || !OrderCorners(x0, y0, x1, y1))
        return false;
    long long counts[kLevels], total;
    CountLevels(x0, y0, x1, y1, counts, &total);
    // A level qualifies when its own share of the rectangle's pixels is at least level; the first
    // and last qualifying levels become the stretch limits. level 0 takes 0 and 255, and the call
    // fails when no level qualifies.
    auto reaches = [&](int v) { return double(counts[v]) / double(total) >= level; };
    int first = 0;
    while (first < kLevels && !reaches(first))
        ++first;
    if (first == kLevels)
        return false;
    int last = kLevels - 1;
    while (last > first && !reaches(last))
        --last;
    return ContrastStretchRect(first, last, x0, y0, x1, y1);
}

bool ByteField::StretchByHistogram(double level)
{
    return StretchByHistogramRect(level, 0, 0, width - 1, height - 1);
}

ByteField& ByteField::QuantizeRect(int n, int x0, int y0, int x1, int y1) const
{
    ByteField copy;
    if (IsOk() && n >= 1 && OrderCorners(x0, y0, x1, y1)) {
        long long counts[kLevels], total;
        CountLevels(x0, y0, x1, y1, counts, &total);
        // An interval closes when its share of the pixels reaches 1/n,
        // tested exactly in whole pixels: taken x n >= total.
        unsigned char table[kLevels];
        for (int a = 0; a < kLevels;) {
            long long taken = 0;
            int b = a;
            // The do-while takes at least one level per interval, so a always advances and the
            // loop ends even when a single level holds more than 1/n of the pixels.
            do
                taken += counts[b++];
            while (b < kLevels && taken * n < total);
            // Each level of the interval maps to its midpoint, b being exclusive: with n = 2 and a
            // flat histogram the intervals are 0..127 and 128..255, mapped to 64 and 192.
            for (int v = a; v < b; ++v)
                table[v] = (unsigned char)((a + b) / 2);
            a = b;
        }
        // The copy keeps the values of pixels outside the rectangle; the rows check skips the loop
        // if the copy failed.
        copy = Copy();
        for (int y = y0; copy.rows && y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                copy.rows[y][x] = table[rows[y][x]];
    }
    Result() = copy;
    return Result();
}

ByteField& ByteField::Quantize(int n) const
{
    return QuantizeRect(n, 0, 0, width - 1, height - 1);
}

// ---- Differences -------------------------------------------------------------------

bool ByteField::AbsDifference(const ByteField& other)
{
    if (IsEmpty() || other.IsEmpty() || !HasSameSize(other))
        return false;
    unsigned char* a = rows[0];
    const unsigned char* b = other.rows[0];
    // a[k] - b[k] is computed in int, so after abs the difference lies in 0..255.
    for (size_t k = 0, n = size_t(width) * size_t(height); k < n; ++k)
        a[k] = (unsigned char)std::abs(a[k] - b[k]);
    return true;
}

ByteField& AbsDifferenceImage(const ByteField& a, const ByteField& b)
{
    ByteField difference;
    if (a.IsOk() && b.IsOk() && a.HasSameSize(b)) {
        // The copy is taken first, so neither input changes.
        difference = a.Copy();
        difference.AbsDifference(b);
    }
    ByteField::Result() = difference;
    return ByteField::Result();
}

IntField& ByteField::Difference(const ByteField& other) const
{
    IntField difference;
    if (IsOk() && other.IsOk() && HasSameSize(other)) {
        difference.Create(width, height, false);
        if (difference.IsOk()) {
            const unsigned char* a = rows[0];
            const unsigned char* b = other.rows[0];
            int* d = difference.rows[0];
            // The difference is signed, -255..255, which is why it goes into an IntField; this
            // image's format is carried over.
            for (size_t k = 0, n = size_t(width) * size_t(height); k < n; ++k)
                d[k] = a[k] - b[k];
            difference.SetFormat(format.data);
        }
    }
    IntField::Result() = difference;
    return IntField::Result();
}
