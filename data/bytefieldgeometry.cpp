// ByteField geometry: rotations, mirrors, the two inversions, integer zoom
// and real resampling, the half-images of interlaced frames, and the FFT
// of an image.
#include "data/bytefield.h"

#include "base/containers.h"
#include "data/doublefield.h"
#include "data/palette.h"
#include "processing/fft.h"
#include "processing/filters.h"
#include "processing/spectrummask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// A new image of the given size, without format, whose pixel (x, y) is
// f's pixel at from(x, y); it replaces f.
template <class From>
bool Rearranged(ByteField& f, int w, int h, From from)
{
    ByteField moved(w, h, false);
    if (moved.IsEmpty())
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            IntPoint p = from(x, y);
            moved.rows[y][x] = f.rows[p.y][p.x];
        }
    f = moved;
    return true;
}

// A square image turned in place: the four pixels of each cycle move one
// place along it, where next(p) is the place that p's pixel moves to.
template <class Next>
void RotateSquare(ByteField& f, Next next)
{
    const int n = f.width;
    for (int y = 0; y < n / 2; ++y)
        for (int x = y; x < n - 1 - y; ++x) {
            IntPoint p{x, y};
            unsigned char carried = f.rows[p.y][p.x];
            for (int k = 0; k < 4; ++k) {
                p = next(p);
                std::swap(carried, f.rows[p.y][p.x]);
            }
        }
}

unsigned char InvertedScaleValue(unsigned char v)
{
    if (v < GREY_LEVELS)
        return (unsigned char)(GREY_LEVELS - 1 - v);
    if (v == GREY_BELOW)
        return GREY_ABOVE;
    if (v == GREY_ABOVE)
        return GREY_BELOW;
    return v;
}

// Every second row from row first on, as the static result.
ByteField& Lines(const ByteField& f, int first)
{
    ByteField lines;
    if (f.IsOk() && f.height > first) {
        int h = (f.height - first + 1) / 2;
        lines.Create(f.width, h, false);
        for (int y = 0; lines.rows && y < h; ++y)
            std::copy(f.rows[first + 2 * y], f.rows[first + 2 * y] + f.width, lines.rows[y]);
        if (lines.IsOk())
            lines.SetFormat(f.format.data);
    }
    ByteField::Result() = lines;
    return ByteField::Result();
}

} // namespace

// ---- Rotations and mirrors ------------------------------------------------------

bool ByteField::Rotate90()
{
    if (IsEmpty())
        return false;
    const int w = width, n = width - 1;
    if (width == height) {
        RotateSquare(*this, [n](IntPoint p) { return IntPoint{p.y, n - p.x}; });
        return true;
    }
    // New pixel (x, y) comes from (width - 1 - y, x).
    return Rearranged(*this, height, width, [w](int x, int y) { return IntPoint{w - 1 - y, x}; });
}

bool ByteField::Rotate270()
{
    if (IsEmpty())
        return false;
    const int h = height, n = height - 1;
    if (width == height) {
        RotateSquare(*this, [n](IntPoint p) { return IntPoint{n - p.y, p.x}; });
        return true;
    }
    // New pixel (x, y) comes from (y, height - 1 - x).
    return Rearranged(*this, height, width, [h](int x, int y) { return IntPoint{y, h - 1 - x}; });
}

// ---- Inversions ---------------------------------------------------------------------

bool ByteField::InvertRect(int x0, int y0, int x1, int y1)
{
    return ChangeRect(x0, y0, x1, y1,
                      [](unsigned char v) { return (unsigned char)(255 - v); });
}

bool ByteField::Invert()
{
    return InvertRect(0, 0, width - 1, height - 1);
}

bool ByteField::InvertScaleRect(int x0, int y0, int x1, int y1)
{
    return ChangeRect(x0, y0, x1, y1, InvertedScaleValue);
}

bool ByteField::InvertScale()
{
    return InvertScaleRect(0, 0, width - 1, height - 1);
}

// ---- Zoom and resampling ---------------------------------------------------------------

bool ByteField::Zoom(int fx, int fy, bool mark)
{
    if (IsEmpty() || fx == 0 || fy == 0 || (fx > 0) != (fy > 0))
        return false;
    // The new size is worked out in 64 bits and checked before anything is
    // allocated: 30000 pixels times a factor of 100000 overflows an int.
    long long nw = fx > 0 ? (long long)fx * width : width / -(long long)fx;
    long long nh = fy > 0 ? (long long)fy * height : height / -(long long)fy;
    if (nw < 1 || nh < 1 || nw > kMaxFieldSize || nh > kMaxFieldSize)
        return false;
    if (fx > 0) {
        ByteField zoomed(int(nw), int(nh), false);
        if (zoomed.IsEmpty() || !ZoomInto(fx, fy, zoomed))
            return false;
        *this = zoomed;
        return true;
    }
    const int bx = -fx, by = -fy;
    ByteField zoomed(int(nw), int(nh), false);
    if (zoomed.IsEmpty())
        return false;
    const long long count = (long long)bx * by;
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            long long sum = 0;
            int marked = -1;
            for (int j = 0; j < by && marked < 0; ++j) {
                const unsigned char* row = rows[size_t(y) * by + j] + size_t(x) * bx;
                for (int i = 0; i < bx; ++i) {
                    if (mark && row[i] >= GREY_BELOW) {
                        marked = row[i];
                        break;
                    }
                    sum += row[i];
                }
            }
            zoomed.rows[y][x] = (unsigned char)(marked >= 0 ? marked : sum / count);
        }
    MoveFrom(zoomed);
    return true;
}

bool ByteField::ZoomInto(int fx, int fy, ByteField& to) const
{
    if (IsEmpty() || to.IsEmpty() || fx < 1 || fy < 1 || (long long)fx * width != to.width ||
        (long long)fy * height != to.height)
        return false;
    // Row by row: each source row is spread into the first row of its
    // block, which the other fy - 1 rows copy whole.
    const size_t w = size_t(to.width);
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = rows[y];
        unsigned char* first = to.rows[size_t(y) * fy];
        if (fx == 1) {
            memcpy(first, from, w);
        } else {
            for (int x = 0; x < width; ++x)
                memset(first + size_t(x) * fx, from[x], size_t(fx));
        }
        for (int j = 1; j < fy; ++j)
            memcpy(to.rows[size_t(y) * fy + j], first, w);
    }
    return true;
}

ByteField& ByteField::Resample(double fx, double fy, bool bilinear) const
{
    ByteField resampled;
    // The new size is checked before the resampler computes it as an int.
    if (IsOk() && std::isfinite(fx) && std::isfinite(fy) && fx > 0 && fy > 0 &&
        width * fx + 0.5 < kMaxFieldSize + 1 && height * fy + 0.5 < kMaxFieldSize + 1) {
        int w = width, h = height;
        unsigned char** m = ResampleByte(rows, &w, &h, fx, fy, bilinear ? 1 : 0);
        if (m) {
            resampled.Adopt(m, w, h);
            if (resampled.IsOk())
                resampled.SetFormat(format.data);
        }
    }
    Result() = resampled;
    return Result();
}

ByteField& ByteField::ResampleTo(int w, int h, bool bilinear) const
{
    if (IsEmpty() || w < 1 || h < 1)
        return Result().Clear();
    return Resample(double(w) / width, double(h) / height, bilinear);
}

// ---- Interlaced fields -------------------------------------------------------------------

ByteField& ByteField::EvenLines() const
{
    return Lines(*this, 0);
}

ByteField& ByteField::OddLines() const
{
    return Lines(*this, 1);
}

// ---- Transforms ---------------------------------------------------------------------------

DoubleField& ByteField::FFT() const
{
    DoubleField spectrum;
    if (IsOk() && IsRealFFT2DSize(unsigned(width), unsigned(height))) {
        double** m = ForwardFFTByte(rows, unsigned(width), unsigned(height));
        spectrum.Adopt(m, width, int(PackedSpectrumRows(unsigned(width), unsigned(height))));
        spectrum.kind = KIND_FREQUENCY;
    }
    DoubleField::Result() = spectrum;
    return DoubleField::Result();
}
