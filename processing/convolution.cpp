// Convolution of bytes, ints and doubles with a filter kernel, the border
// rule shared by every window filter, and the byte and int resamplers.
#include "processing/filterframe.h"
#include "processing/filters.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// acc[i] += the kernel row k (kw taps) over src[i ..], for n pixels.  Each
// pixel's sum runs over the taps in order, so the result is the plain
// sum in kernel order; a tap count known at compile time lets the loop
// over the pixels run in vector registers.
template <int KW>
void AccumulateTaps(double* acc, const double* src, const double* k, int n)
{
    for (int i = 0; i < n; ++i) {
        double s = acc[i];
        for (int c = 0; c < KW; ++c)
            s += k[c] * src[i + c];
        acc[i] = s;
    }
}

void AccumulateAnyTaps(double* acc, const double* src, const double* k, int kw, int n)
{
    for (int c = 0; c < kw; ++c) {
        const double kc = k[c];
        const double* s = src + c;
        for (int i = 0; i < n; ++i)
            acc[i] += kc * s[i];
    }
}

void AccumulateRow(double* acc, const double* src, const double* k, int kw, int n)
{
    switch (kw) {
    case 1: AccumulateTaps<1>(acc, src, k, n); break;
    case 3: AccumulateTaps<3>(acc, src, k, n); break;
    case 5: AccumulateTaps<5>(acc, src, k, n); break;
    case 7: AccumulateTaps<7>(acc, src, k, n); break;
    case 9: AccumulateTaps<9>(acc, src, k, n); break;
    case 11: AccumulateTaps<11>(acc, src, k, n); break;
    case 13: AccumulateTaps<13>(acc, src, k, n); break;
    case 15: AccumulateTaps<15>(acc, src, k, n); break;
    default: AccumulateAnyTaps(acc, src, k, kw, n); break;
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
    // The output row itself accumulates the sums: no work buffer.
    return Run(a, part, a.repeat, [&](int sy, double* out) {
        for (int i = 0; i < part.w; ++i)
            out[i] = 0.0;
        for (int r = 0; r < a.kh; ++r)
            AccumulateRow(out, a.rows[sy - hy + r] + part.x - hx, a.kernel + size_t(r) * a.kw,
                          a.kw, part.w);
        for (int i = 0; i < part.w; ++i)
            out[i] = (a.absolute ? fabs(out[i]) : out[i]) * a.factor + a.offset;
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
    return Run(a, part, a.repeat, [&](int sy, double* out) {
        for (int i = 0; i < part.w; ++i) {
            const int cx = part.x + i;
            if (a.keepInvalid && !IsValid(a.rows[sy][cx])) {
                out[i] = theInvalidValue;
                continue;
            }
            double sum = 0.0, weight = 0.0;
            int count = 0;
            for (int r = 0; r < a.kh; ++r) {
                const double* s = a.rows[sy - hy + r] + cx - hx;
                const double* k = a.kernel + size_t(r) * size_t(a.kw);
                for (int c = 0; c < a.kw; ++c) {
                    if (IsValid(s[c])) {
                        sum += k[c] * s[c];
                        weight += k[c];
                        ++count;
                    }
                }
            }
            if (count < a.minValid || weight == 0.0)
                out[i] = theInvalidValue;
            else
                out[i] = scale * (a.absolute ? fabs(sum) : sum) / weight + a.offset;
        }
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
