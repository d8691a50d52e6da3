// Convolution of bytes, ints and doubles with a filter kernel, the border
// rule shared by every window filter, and the byte and int resamplers.
#include "processing/doubles8.h"
#include "processing/filterframe.h"
#include "processing/filters.h"
#include "processing/vectorclones.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace filterframe;

void FitFilterRectByte(unsigned char** rows, int W, int H, int* x, int* y, int* w, int* h,
                       unsigned char** out, int hx, int hy)
{
    FitRect(rows, W, H, x, y, w, h, out, hx, hy);
}

void FitFilterRectInt(int** rows, int W, int H, int* x, int* y, int* w, int* h, int** out,
                      int hx, int hy)
{
    FitRect(rows, W, H, x, y, w, h, out, hx, hy);
}

void FitFilterRectDouble(double** rows, int W, int H, int* x, int* y, int* w, int* h,
                         double** out, int hx, int hy)
{
    FitRect(rows, W, H, x, y, w, h, out, hx, hy);
}

namespace {

// ---- Byte and int families -------------------------------------------------------

// The stored value of v = offset + trunc(S factor): bytes are limited to
// 0..255, ints to 0..INT_MAX.
template <class T>
T Store(int64_t sum, const FilterArgs<T>& a)
{
    if (a.absolute && sum < 0)
        sum = -sum;
    int64_t v = TruncToInt64(double(sum) * a.factor) + TruncToInt64(a.offset);
    const int64_t top = sizeof(T) == 1 ? 255 : INT_MAX;
    return T(v < 0 ? 0 : v > top ? top : v);
}

// A product truncated toward zero, as the real-kernel families sum it.
inline int64_t TruncatedProduct(double coefficient, double pixel)
{
    return TruncToInt64(coefficient * pixel);
}

template <class T>
int ConvolveIntegral(const FilterArgs<T>& a)
{
    Part part;
    if (!Prepare(a, a.kw, a.kh, part))
        return -9;
    const int hx = a.kw / 2, hy = a.kh / 2;
    return Run(a, part, a.repeat, [&](int sy, T* out) {
        for (int i = 0; i < part.w; ++i) {
            int64_t sum = 0;
            for (int r = 0; r < a.kh; ++r) {
                const T* s = a.rows[sy - hy + r] + part.x + i - hx;
                const short* k = a.shortKernel + size_t(r) * size_t(a.kw);
                for (int c = 0; c < a.kw; ++c)
                    sum += int64_t(k[c]) * int64_t(s[c]);
            }
            out[i] = Store(sum, a);
        }
    });
}

template <class T>
int ConvolveReal(const FilterArgs<T>& a)
{
    Part part;
    if (!Prepare(a, a.kw, a.kh, part))
        return -9;
    const int hx = a.kw / 2, hy = a.kh / 2;
    return Run(a, part, a.repeat, [&](int sy, T* out) {
        for (int i = 0; i < part.w; ++i) {
            int64_t sum = 0;
            for (int r = 0; r < a.kh; ++r) {
                const T* s = a.rows[sy - hy + r] + part.x + i - hx;
                const double* k = a.kernel + size_t(r) * size_t(a.kw);
                for (int c = 0; c < a.kw; ++c)
                    sum += TruncatedProduct(k[c], double(s[c]));
            }
            out[i] = Store(sum, a);
        }
    });
}

template <class T>
int ConvolveMasked(const FilterArgs<T>& a)
{
    Part part;
    if (!Prepare(a, a.kw, a.kh, part))
        return -9;
    const int hx = a.kw / 2, hy = a.kh / 2;
    const size_t W = size_t(a.width);
    auto masked = [&](int x, int y) { return GetMaskBit(a.mask, unsigned(size_t(y) * W + x)); };
    return Run(a, part, a.repeat, [&](int sy, T* out) {
        for (int i = 0; i < part.w; ++i) {
            const int cx = part.x + i;
            if (masked(cx, sy))
                continue;
            int64_t sum = 0;
            int count = 0;
            for (int r = 0; r < a.kh; ++r) {
                const int y = sy - hy + r;
                const T* s = a.rows[y];
                const short* k = a.shortKernel + size_t(r) * size_t(a.kw);
                for (int c = 0; c < a.kw; ++c) {
                    const int x = cx - hx + c;
                    if (!masked(x, y)) {
                        sum += int64_t(k[c]) * int64_t(s[x]);
                        ++count;
                    }
                }
            }
            if (count >= a.minValid)
                out[i] = Store(sum, a);
        }
    }, Rows::KeepUnwritten);
}

// ---- Doubles -------------------------------------------------------------------

// Eight neighbouring output pixels, summed at once.  Each pixel's sum runs
// over the taps in kernel order, row by row, from 0.0, so that every
// output is the plain sum in kernel order whatever the vector width.
// The helpers are FENK_INLINE (processing/doubles8.h).

// x in every element, bit for bit (also a NaN).
FENK_INLINE void Broadcast8(Doubles8& v, double x)
{
    for (int i = 0; i < 8; ++i)
        v[i] = x;
}

// The stored value (|S| when asked) * factor + offset; |S| as fabs forms
// it, by clearing the sign bit.
struct DoubleStore {
    bool absolute;
    double factor;
    double offset;

    double operator()(double s) const { return (absolute ? fabs(s) : s) * factor + offset; }
    FENK_INLINE void operator()(Doubles8& s, double* out) const
    {
        if (absolute)
            s = (Doubles8)((Int64s8)s & INT64_MAX);
        s = s * factor + offset;
        memcpy(out, &s, sizeof s);
    }
};

// B vectors of eight outputs from x on: the window's rows src[0 .. kh-1],
// column left + x the left edge of output x's window.
template <int B>
FENK_INLINE void ConvolveBlock(const double* const* src, int left, const double* kernel, int kw,
                               int kh, int x, const DoubleStore& store, double* out)
{
    Doubles8 sum[B];
    for (int b = 0; b < B; ++b)
        sum[b] = Doubles8{};
    for (int r = 0; r < kh; ++r) {
        const double* s = src[r] + left + x;
        const double* k = kernel + size_t(r) * size_t(kw);
        for (int c = 0; c < kw; ++c) {
            const double kc = k[c];
            for (int b = 0; b < B; ++b) {
                Doubles8 v;
                Load8(v, s + 8 * b + c);
                sum[b] += kc * v;
            }
        }
    }
    for (int b = 0; b < B; ++b)
        store(sum[b], out + x + 8 * b);
}

// One output row of n pixels: blocks of 32 and of 8 pixels in vector
// registers, the few left over one by one, all in the same order of
// additions.
FENK_VECTOR_CLONES
void ConvolveDoubleRow(const double* const* src, int left, const double* kernel, int kw, int kh,
                       int n, DoubleStore store, double* __restrict out)
{
    int x = 0;
    for (; x + 32 <= n; x += 32)
        ConvolveBlock<4>(src, left, kernel, kw, kh, x, store, out);
    for (; x + 8 <= n; x += 8)
        ConvolveBlock<1>(src, left, kernel, kw, kh, x, store, out);
    for (; x < n; ++x) {
        double s = 0.0;
        for (int r = 0; r < kh; ++r) {
            const double* p = src[r] + left + x;
            const double* k = kernel + size_t(r) * size_t(kw);
            for (int c = 0; c < kw; ++c)
                s += k[c] * p[c];
        }
        out[x] = store(s);
    }
}

// The renormalised sum over the valid pixels of the window: theInvalidValue
// where the centre is not valid and keepInvalid is set, where fewer than
// minValid pixels are valid or where their coefficients sum to 0.
struct FlexibleStore {
    bool absolute;
    bool keepInvalid;
    int64_t minValid;
    double scale;
    double offset;
    double invalid;

    double operator()(double centre, double sum, double weight, int64_t count) const
    {
        if ((keepInvalid && !IsValid(centre)) || count < minValid || weight == 0.0)
            return invalid;
        return scale * (absolute ? fabs(sum) : sum) / weight + offset;
    }
    FENK_INLINE void operator()(const double* centre, Doubles8& sum, const Doubles8& weight,
                                const Int64s8& count, double* out) const
    {
        if (absolute)
            sum = (Doubles8)((Int64s8)sum & INT64_MAX);
        Doubles8 v = scale * sum / weight + offset;
        Int64s8 refused = (count < minValid) | (weight == 0.0);
        if (keepInvalid) {
            Doubles8 c;
            Load8(c, centre);
            refused |= (c - c) != 0.0;  // NaN or infinite
        }
        Doubles8 substitute;
        Broadcast8(substitute, invalid);
        v = (Doubles8)(((Int64s8)v & ~refused) | ((Int64s8)substitute & refused));
        memcpy(out, &v, sizeof v);
    }
};

// B vectors of eight outputs of the flexible convolution from x on, as
// ConvolveBlock.  A pixel that is not valid (NaN or infinite: its
// difference with itself is not 0) adds +0.0 to the sum and the weight
// instead of being skipped, which leaves both exactly as they were (they
// start at +0.0 and so never hold -0.0).
template <int B>
FENK_INLINE void FlexibleBlock(const double* const* src, int left, const double* kernel, int kw,
                               int kh, int x, const double* centre, const FlexibleStore& store,
                               double* out)
{
    Doubles8 sum[B], weight[B];
    Int64s8 count[B];
    for (int b = 0; b < B; ++b) {
        sum[b] = Doubles8{};
        weight[b] = Doubles8{};
        count[b] = Int64s8{};
    }
    for (int r = 0; r < kh; ++r) {
        const double* s = src[r] + left + x;
        const double* k = kernel + size_t(r) * size_t(kw);
        for (int c = 0; c < kw; ++c) {
            const double kc = k[c];
            Doubles8 coefficient;
            Broadcast8(coefficient, kc);
            for (int b = 0; b < B; ++b) {
                Doubles8 v;
                Load8(v, s + 8 * b + c);
                const Int64s8 valid = (v - v) == 0.0;
                sum[b] += (Doubles8)((Int64s8)(kc * v) & valid);
                weight[b] += (Doubles8)((Int64s8)coefficient & valid);
                count[b] -= valid;
            }
        }
    }
    for (int b = 0; b < B; ++b)
        store(centre + x + 8 * b, sum[b], weight[b], count[b], out + x + 8 * b);
}

// One output row of the flexible convolution, as ConvolveDoubleRow;
// centre is the source row of the outputs, from the first output's pixel.
FENK_VECTOR_CLONES
void ConvolveFlexibleRow(const double* const* src, int left, const double* kernel, int kw, int kh,
                         int n, const double* centre, FlexibleStore store, double* __restrict out)
{
    int x = 0;
    for (; x + 16 <= n; x += 16)
        FlexibleBlock<2>(src, left, kernel, kw, kh, x, centre, store, out);
    for (; x + 8 <= n; x += 8)
        FlexibleBlock<1>(src, left, kernel, kw, kh, x, centre, store, out);
    for (; x < n; ++x) {
        double sum = 0.0, weight = 0.0;
        int64_t count = 0;
        for (int r = 0; r < kh; ++r) {
            const double* p = src[r] + left + x;
            const double* k = kernel + size_t(r) * size_t(kw);
            for (int c = 0; c < kw; ++c) {
                if (IsValid(p[c])) {
                    sum += k[c] * p[c];
                    weight += k[c];
                    ++count;
                }
            }
        }
        out[x] = store(centre[x], sum, weight, count);
    }
}

} // namespace

int ConvolveIntegerKernelByte(FilterArgs<unsigned char> a)
{
    return ConvolveIntegral(a);
}

int ConvolveIntegerKernelInt(FilterArgs<int> a)
{
    return ConvolveIntegral(a);
}

int ConvolveRealKernelByte(FilterArgs<unsigned char> a)
{
    return ConvolveReal(a);
}

int ConvolveRealKernelInt(FilterArgs<int> a)
{
    return ConvolveReal(a);
}

int ConvolveMaskedByte(FilterArgs<unsigned char> a)
{
    return ConvolveMasked(a);
}

int ConvolveMaskedInt(FilterArgs<int> a)
{
    return ConvolveMasked(a);
}

int ConvolveDouble(FilterArgs<double> a)
{
    Part part;
    if (!Prepare(a, a.kw, a.kh, part))
        return -9;
    const int hx = a.kw / 2, hy = a.kh / 2;
    const DoubleStore store{a.absolute != 0, a.factor, a.offset};
    return Run(a, part, a.repeat, [&](int sy, double* out) {
        ConvolveDoubleRow(a.rows + (sy - hy), part.x - hx, a.kernel, a.kw, a.kh, part.w, store,
                          out);
    });
}

int ConvolveFlexibleDouble(FilterArgs<double> a)
{
    Part part;
    if (!Prepare(a, a.kw, a.kh, part))
        return -9;
    const int hx = a.kw / 2, hy = a.kh / 2;
    double total = 0.0;
    for (size_t i = 0, n = size_t(a.kw) * size_t(a.kh); i < n; ++i)
        total += a.kernel[i];
    const double scale = total * a.factor;
    const FlexibleStore store{a.absolute != 0, a.keepInvalid != 0, a.minValid,
                              scale, a.offset, theInvalidValue};
    return Run(a, part, a.repeat, [&](int sy, double* out) {
        ConvolveFlexibleRow(a.rows + (sy - hy), part.x - hx, a.kernel, a.kw, a.kh, part.w,
                            a.rows[sy] + part.x, store, out);
    });
}

// ---- Resampling --------------------------------------------------------------------

namespace {

// trunc(n f + 0.5) when that is a usable size, else 0.
int ResampledSize(int n, double f)
{
    double v = double(n) * f + 0.5;
    return v >= 1.0 && v < double(INT_MAX) ? int(v) : 0;
}

template <class T>
T** Resample(T** rows, int* width, int* height, double fx, double fy, int bilinear,
             T** (*allocate)(int, int))
{
    if (!rows || !width || !height)
        return nullptr;
    const int W = *width, H = *height;
    const int nw = ResampledSize(W, fx), nh = ResampledSize(H, fy);
    if (nw <= 0 || nh <= 0)
        return nullptr;
    T** m = allocate(nh, nw);
    if (!m)
        return nullptr;
    for (int i = 0; i < nh; ++i) {
        const double yi = i / fy;
        // The new size keeps every sample inside; the limit guards it.
        const int i0 = std::min(int(yi), H - 1);
        for (int j = 0; j < nw; ++j) {
            const double xj = j / fx;
            const int j0 = std::min(int(xj), W - 1);
            const double f = rows[i0][j0];
            if (!bilinear) {
                m[i][j] = T(f);
                continue;
            }
            double b = f, c = f, d = f;
            if (j0 + 1 < W && i0 + 1 < H) {
                b = rows[i0][j0 + 1];
                c = rows[i0 + 1][j0];
                d = rows[i0 + 1][j0 + 1];
            }
            const double tx = xj - j0, ty = yi - i0;
            const double top = f + (b - f) * tx;
            const double bottom = c + (d - c) * tx;
            m[i][j] = T(top + (bottom - top) * ty + 0.5);
        }
    }
    *width = nw;
    *height = nh;
    return m;
}

} // namespace

unsigned char** ResampleByte(unsigned char** rows, int* width, int* height, double fx, double fy,
                             int bilinear)
{
    return Resample(rows, width, height, fx, fy, bilinear, NewByteMatrix);
}

int** ResampleInt(int** rows, int* width, int* height, double fx, double fy, int bilinear)
{
    return Resample(rows, width, height, fx, fy, bilinear, NewIntMatrix);
}
