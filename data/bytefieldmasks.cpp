// ByteField operations on marks, bit masks and statistics.  A mask bit set
// marks a pixel: the mark operations draw GREY_MARK (255) into an image,
// and the masked statistics work on the pixels whose bit is clear.
#include "data/bytefield.h"

#include "data/arrays.h"
#include "data/doublearray.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "data/lines.h"
#include "base/numerics.h"
#include "data/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

const int kLevels = 256;

// Bit index of pixel (x, y) of a w-wide field: at most 30000 x 30000, so
// an unsigned holds it.
inline unsigned BitIndex(int x, int y, int w)
{
    // Row-major: pixel (x, y) is bit y * w + x, so (3, 2) of a 10-wide field is bit 23. The same
    // number also indexes that pixel's byte in the image block and in the fill's work buffer.
    return unsigned(y) * unsigned(w) + unsigned(x);
}

// Work values of the polygon fill.
const unsigned char kEdge = 127;
// The fill stops at kEdge and sets each pixel it reaches to kFilled; the work buffer starts at 0,
// so any other value means not yet reached.
const unsigned char kFilled = 255;

} // namespace

// ---- Marks -------------------------------------------------------------------

bool ByteField::MarkRect(int x, int y, int w, int h)
{
    // Clips the rectangle to the image and fills what is left with GREY_MARK; false when nothing
    // of it lies inside. Example: x = -5, w = 10 on a 100-wide image marks columns 0..4.
    if (IsEmpty())
        return false;
    long long xa = std::max(x, 0), ya = std::max(y, 0);
    // The far edges are summed in long long, so x + w cannot overflow even for a very large w.
    long long xb = std::min((long long)x + w, (long long)width);
    long long yb = std::min((long long)y + h, (long long)height);
    if (xa >= xb || ya >= yb)
        return false;
    for (long long r = ya; r < yb; ++r)
        memset(rows[r] + xa, GREY_MARK, size_t(xb - xa));
    return true;
}

// The whole disc must lie inside the image, so the spans below need no clipping; r = 0 marks only
// the centre pixel.
bool ByteField::MarkDisc(int x, int y, int r)
{
    if (IsEmpty() || r < 0 || x < r || x > width - 1 - r || y < r || y > height - 1 - r)
        return false;
    auto span = [this](int row, int from, int to) {
        memset(rows[row] + from, GREY_MARK, size_t(to - from + 1));
    };
    // Midpoint circle walk over one octant: each step paints four horizontal spans mirrored into
    // the other octants, so every row of the disc gets covered. Rows painted twice do no harm, as
    // they only ever receive GREY_MARK.
    int dx = 0, dy = r, d = 3 - 2 * r;
    while (dy >= dx) {
        span(y - dy, x - dx, x + dx);
        span(y + dy, x - dx, x + dx);
        span(y - dx, x - dy, x + dy);
        span(y + dx, x - dy, x + dy);
        // d is the decision value: below 0 the walk stays at this dy, otherwise it also steps dy
        // one row inward.
        if (d < 0) {
            d += 4 * dx + 6;
        } else {
            d += 4 * (dx - dy) + 10;
            --dy;
        }
        ++dx;
    }
    return true;
}

bool ByteField::MarkPoint(int x, int y)
{
    if (IsEmpty() || !IsInside(x, y))
        return false;
    rows[y][x] = GREY_MARK;
    return true;
}

// Each row of points holds (x, y) in its first two columns; the rows before the last are the
// vertices in order and the last row is the fill seed. Any point outside the image, or a failed
// allocation, returns false with the image unchanged.
bool ByteField::MarkPolygon(const IntField& points)
{
    if (IsEmpty() || points.IsEmpty() || points.width < 2)
        return false;
    int n = points.height;
    for (int i = 0; i < n; ++i)
        if (!IsInside(points.rows[i][0], points.rows[i][1]))
            return false;
    size_t pixels = size_t(width) * size_t(height);
    // Zeroed scratch of one byte per pixel, so the image itself is written only once outline and
    // fill have both succeeded.
    std::unique_ptr<unsigned char[]> work(new (std::nothrow) unsigned char[pixels]());
    if (!work)
        return false;
    auto at = [&](int x, int y) -> unsigned char& { return work[size_t(y) * size_t(width) + x]; };

    // The edges from each vertex to the next, the last back to the first
    // (the seed row stands for the first vertex).
    for (int i = 0; i + 1 < n; ++i) {
        const int* p = points.rows[i];
        // Row n-1 is the seed and never an edge end: the edge leaving vertex n-2 closes the
        // outline back to vertex 0.
        const int* q = points.rows[i + 1 == n - 1 ? 0 : i + 1];
        int count = 0;
        std::unique_ptr<IntPoint[]> line(LinePoints(p[0], p[1], q[0], q[1], &count));
        if (!line)
            return false;
        for (int k = 0; k < count; ++k)
            at(line[k].x, line[k].y) = kEdge;
    }

    // A seed on the outline would stop the fill at once, so it moves to the first neighbour, tried
    // right, below, left, above, that is not an edge pixel; if all four are edges or outside, the
    // call fails.
    int sx = points.rows[n - 1][0], sy = points.rows[n - 1][1];
    if (at(sx, sy) == kEdge) {
        const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // right, below, left, above
        bool found = false;
        for (const auto& s : steps) {
            int nx = sx + s[0], ny = sy + s[1];
            if (IsInside(nx, ny) && at(nx, ny) != kEdge) {
                sx = nx;
                sy = ny;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }

    // Breadth-first fill: every pixel is queued at most once, as it is
    // filled before it enters the queue.
    std::unique_ptr<unsigned[]> queue(new (std::nothrow) unsigned[pixels]);
    if (!queue)
        return false;
    size_t head = 0, tail = 0;
    at(sx, sy) = kFilled;
    queue[tail++] = BitIndex(sx, sy, width);
    while (head < tail) {
        unsigned k = queue[head++];
        // Decodes the queued bit index back into (x, y).
        int x = int(k % unsigned(width)), y = int(k / unsigned(width));
        const int next[4][2] = {{x + 1, y}, {x, y + 1}, {x - 1, y}, {x, y - 1}};
        for (const auto& p : next) {
            // Only 4-neighbours are followed, so the fill cannot slip through an outline whose
            // pixels touch only at corners.
            if (!IsInside(p[0], p[1]))
                continue;
            unsigned char& v = at(p[0], p[1]);
            if (v != kEdge && v != kFilled) {
                v = kFilled;
                queue[tail++] = BitIndex(p[0], p[1], width);
            }
        }
    }

    // Outline pixels stay kEdge in the work buffer and so are not marked; the filled pixels are
    // copied into the image as one block from rows[0].
    unsigned char* image = rows[0];
    for (size_t k = 0; k < pixels; ++k)
        if (work[k] == kFilled)
            image[k] = GREY_MARK;
    return true;
}

// ---- Masks -------------------------------------------------------------------

bool ByteField::SetMasked(const ByteArray& mask, int value)
{
    // Writes value into every pixel whose mask bit is set; BitIndex(0, height, width) is the pixel
    // count width * height. The cast keeps only the low eight bits, so 300 writes 44.
    if (IsEmpty() || !mask.CoversSize(width, height))
        return false;
    unsigned char* image = rows[0];
    for (unsigned k = 0, n = BitIndex(0, height, width); k < n; ++k)
        if (GetMaskBit(mask.data, k))
            image[k] = (unsigned char)value;
    return true;
}

bool ByteField::SetMaskedValue(const ByteArray& mask, double value)
{
    if (IsEmpty())
        return false;
    int v;
    // The min and max sentinels stand for the image's own darkest and brightest value; invalid or
    // negative values write 0, values above 255 write 255, and the rest are truncated, so 12.9
    // writes 12.
    if (IsMinSentinel(value))
        v = Min();
    else if (IsMaxSentinel(value))
        v = Max();
    else if (!IsValid(value) || value < 0.0)
        v = 0;
    else if (value > 255.0)
        v = 255;
    else
        v = int(value);
    return SetMasked(mask, v);
}

bool ByteField::Paste(const ByteField& source, int x, int y, int sx, int sy, int w, int h)
{
    // The block is first clipped to the destination, and the call fails unless the clipped block
    // lies wholly inside the source; source and destination may be the same image.
    if (IsEmpty() || source.IsEmpty() || !IsInside(x, y))
        return false;
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    if (!source.IsRectInside(sx, sy, w, h))
        return false;
    // Rows are moved in the order that keeps an overlapping source of this
    // same image intact.
    bool upwards = &source == this && y > sy;
    for (int j = 0; j < h; ++j) {
        // Example: y = sy + 1 on the same image copies the last row first, so each source row is
        // read before a copy lands on it; memmove covers the overlap within one row.
        int r = upwards ? h - 1 - j : j;
        memmove(rows[y + r] + x, source.rows[sy + r] + sx, size_t(w));
    }
    return true;
}

bool ByteField::PasteMasked(const ByteField& source, int x, int y, int sx, int sy, int w, int h,
                            const ByteArray& mask, int type)
{
    // type selects both the pixels and what they get: 0 takes those whose mask bit is set and
    // copies the source value, 1 those whose bit is clear; 2 and 3 select the same way but write
    // GREY_MARK. The mask is indexed in source coordinates.
    if (IsEmpty() || source.IsEmpty() || type < 0 || type > 3 || !IsInside(x, y) ||
        !mask.CoversSize(source.width, source.height))
        return false;
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    if (!source.IsRectInside(sx, sy, w, h))
        return false;
    bool wanted = type == 0 || type == 2;  // the bit value of the pixels taken
    bool mark = type >= 2;
    // An overlapping source of this same image is read before it is
    // overwritten: rows from below when moving down, columns from the
    // right when moving right within a row.
    bool same = &source == this;
    bool upwards = same && y > sy, leftwards = same && y == sy && x > sx;
    for (int j = 0; j < h; ++j) {
        int r = upwards ? h - 1 - j : j;
        for (int i = 0; i < w; ++i) {
            int c = leftwards ? w - 1 - i : i;
            bool bit = GetMaskBit(mask.data, BitIndex(sx + c, sy + r, source.width));
            if (bit != wanted)
                continue;
            rows[y + r][x + c] = mark ? (unsigned char)GREY_MARK : source.rows[sy + r][sx + c];
        }
    }
    return true;
}

ByteArray& ByteField::MakeMaskRect(int x0, int y0, int x1, int y1, int lo, int hi,
                                   bool inside) const
{
    ByteArray mask;
    // The mask has the whole image's size, but only the rectangle is tested: with inside true,
    // bits are set for pixels in lo..hi, with inside false for those outside it. The range is
    // inclusive and swapped when given backwards, so (200, 100) tests 100..200.
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        if (hi < lo)
            std::swap(lo, hi);
        // One bit per pixel, rounded up to whole bytes: a 10 x 3 image needs 30 bits, so 4 bytes.
        size_t bytes = (size_t(width) * size_t(height) + 7) / 8;
        if (mask.Create(int(bytes), true).IsOk()) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    int v = rows[y][x];
                    if ((v >= lo && v <= hi) == inside)
                        SetMaskBit(mask.data, BitIndex(x, y, width));
                }
        }
    }
    // The mask goes out through the shared ByteArray::Result(), so the returned reference changes
    // with the next call that uses it; on failure it holds the empty mask.
    ByteArray::Result() = mask;
    return ByteArray::Result();
}

ByteArray& ByteField::MakeMask(int lo, int hi, bool inside) const
{
    return MakeMaskRect(0, 0, width - 1, height - 1, lo, hi, inside);
}

// ---- Statistics ---------------------------------------------------------------

int ByteField::Extreme(bool largest, const ByteArray* mask, int x0, int y0, int x1, int y1,
                       int* x, int* y) const
{
    // Scans the rectangle row by row, skipping pixels whose mask bit is set; the strict comparison
    // keeps the first hit in row order. best stays -1, and the position -1, -1, when any check
    // fails or every pixel is masked.
    int best = -1, bx = -1, by = -1;
    if (IsOk() && OrderCorners(x0, y0, x1, y1) && (!mask || mask->CoversSize(width, height))) {
        for (int r = y0; r <= y1; ++r)
            for (int c = x0; c <= x1; ++c) {
                if (mask && GetMaskBit(mask->data, BitIndex(c, r, width)))
                    continue;
                int v = rows[r][c];
                if (best < 0 || (largest ? v > best : v < best)) {
                    best = v;
                    bx = c;
                    by = r;
                }
            }
    }
    if (x)
        *x = bx;
    if (y)
        *y = by;
    return best;
}

int ByteField::Min(int* x, int* y) const
{
    return Extreme(false, nullptr, 0, 0, width - 1, height - 1, x, y);
}

int ByteField::Max(int* x, int* y) const
{
    return Extreme(true, nullptr, 0, 0, width - 1, height - 1, x, y);
}

int ByteField::MinRect(int x0, int y0, int x1, int y1, int* x, int* y) const
{
    return Extreme(false, nullptr, x0, y0, x1, y1, x, y);
}

int ByteField::MaxRect(int x0, int y0, int x1, int y1, int* x, int* y) const
{
    return Extreme(true, nullptr, x0, y0, x1, y1, x, y);
}

int ByteField::MinMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x,
                         int* y) const
{
    return Extreme(false, &mask, x0, y0, x1, y1, x, y);
}

int ByteField::MaxMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x,
                         int* y) const
{
    return Extreme(true, &mask, x0, y0, x1, y1, x, y);
}

long long ByteField::Sum() const
{
    return SumRect(0, 0, width - 1, height - 1);
}

long long ByteField::SumRect(int x0, int y0, int x1, int y1) const
{
    // -1 marks failure, since a real sum is never negative; 30000 x 30000 pixels of 255 sum to
    // about 2.3e11, well within long long.
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return -1;
    long long sum = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            sum += rows[y][x];
    return sum;
}

long long ByteField::SumMasked(const ByteArray& mask, int x0, int y0, int x1, int y1) const
{
    if (IsEmpty() || !mask.CoversSize(width, height) || !OrderCorners(x0, y0, x1, y1))
        return -1;
    long long sum = 0;
    bool any = false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!GetMaskBit(mask.data, BitIndex(x, y, width))) {
                sum += rows[y][x];
                any = true;
            }
    // Also -1 when every pixel of the rectangle is masked, so an empty selection is told apart
    // from pixels that are all 0.
    return any ? sum : -1;
}

DoubleArray& ByteField::ColumnSums() const
{
    DoubleArray sums;
    // Each column is summed exactly in long long before conversion to double.
    if (IsOk() && sums.Create(width, true).IsOk())
        for (int x = 0; x < width; ++x) {
            long long s = 0;
            for (int y = 0; y < height; ++y)
                s += rows[y][x];
            sums.items[x] = double(s);
        }
    // The kind is set even when creation failed, so the empty result carries it too.
    sums.kind = KIND_ABEL_INTEGRAL;
    DoubleArray::Result() = sums;
    return DoubleArray::Result();
}

DoubleArray& ByteField::RowSums() const
{
    DoubleArray sums;
    if (IsOk() && sums.Create(height, true).IsOk())
        for (int y = 0; y < height; ++y) {
            long long s = 0;
            for (int x = 0; x < width; ++x)
                s += rows[y][x];
            sums.items[y] = double(s);
        }
    sums.kind = KIND_ABEL_INTEGRAL;
    DoubleArray::Result() = sums;
    return DoubleArray::Result();
}

int ByteField::RegionStatistics(int x0, int y0, int x1, int y1, int* count, double* min,
                                double* max, double* mean, double* deviation) const
{
    // Returns 1 on failure and 0 on success; the outputs are written only on success, and any null
    // pointer among them is skipped.
    if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
        return 1;
    long long counts[kLevels], total;
    CountLevels(x0, y0, x1, y1, counts, &total);
    int lo = 0, hi = kLevels - 1;
    // The rectangle holds at least one pixel, so some count is nonzero and both scans stop inside
    // the table; lo and hi become the smallest and largest grey value present.
    while (counts[lo] == 0)
        ++lo;
    while (counts[hi] == 0)
        --hi;
    long long sum = 0;
    for (int v = lo; v <= hi; ++v)
        sum += counts[v] * v;
    double m = double(sum) / double(total);
    // The deviations summed per grey level: exact counts, one product each.
    double squares = 0.0;
    for (int v = lo; v <= hi; ++v)
        squares += double(counts[v]) * (v - m) * (v - m);
    if (count)
        *count = int(total);
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    if (mean)
        *mean = m;
    // Sample deviation over total - 1: pixels 10 and 20 give mean 15, squares 50 and deviation
    // sqrt(50), about 7.07; a single pixel has no deviation and gets theInvalidValue.
    if (deviation)
        *deviation = total > 1 ? std::sqrt(squares / double(total - 1)) : theInvalidValue;
    return 0;
}
