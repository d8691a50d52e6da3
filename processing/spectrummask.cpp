#include "processing/spectrummask.h"

#include "base/numerics.h"
#include "processing/fft.h"

namespace {

// The centred frequency grid of a mask layout.
struct Grid {
    size_t width, height;  // gw, gh
    long cx, cy;           // grid point of the zero frequency

    Grid(unsigned W, unsigned H, int sign)
    {
        width = size_t(long(W) + sign);
        height = size_t(long(H) + sign);
        cx = long(width / 2);
        cy = long(height / 2);
    }
    bool Open(const unsigned char* mask, size_t u, size_t v) const
    {
        return !GetMaskBit(mask, unsigned(v * width + u));
    }
};

size_t MaskBytes(size_t points)
{
    return (points + 7) / 8;
}

unsigned RowsToHeight(unsigned W, unsigned R)
{
    return unsigned(size_t(W) * R / (size_t(W) + 2));
}

// The layout sign of byteCount, or 0 when it fits neither layout.
int LayoutOf(size_t byteCount, unsigned H, unsigned W)
{
    if (byteCount == MaskBytes(size_t(W + 1) * (H + 1)))
        return 1;
    if (W >= 1 && H >= 1 && byteCount == MaskBytes(size_t(W - 1) * (H - 1)))
        return -1;
    return 0;
}

// The row of vertical frequency j in a spectrum of H rows: j modulo H,
// taken non-negative, since C's remainder of a negative j is negative.
size_t PackedRow(long j, unsigned H)
{
    long h = long(H);
    return size_t(((j % h) + h) % h);
}

template <class T>
double** ForwardFFT(T** rows, unsigned W, unsigned H)
{
    if (!IsRealFFT2DSize(W, H))
        return nullptr;
    unsigned R = PackedSpectrumRows(W, H);
    double** m = NewDoubleMatrix(int(R), int(W));
    if (!m)
        return nullptr;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            m[y][x] = double(rows[y][x]);
    RealFFT2D(m, m[H], H, W, 1);
    return m;
}

// The stored coefficient F(k, j), 0 <= k <= W/2, of a packed spectrum.
void Coefficient(double** rows, unsigned W, unsigned H, size_t k, size_t p, double* re, double* im)
{
    const double* at = k == W / 2 ? rows[H] + 2 * p : rows[p] + 2 * k;
    *re = at[0];
    *im = at[1];
}

} // namespace

unsigned PackedSpectrumRows(unsigned W, unsigned H)
{
    if (!IsRealFFT2DSize(W, H))
        return 1;
    return H + 2 * H / W + (2 * size_t(H) < W ? 1 : 0);
}

double** ForwardFFTByte(unsigned char** rows, unsigned W, unsigned H)
{
    return ForwardFFT(rows, W, H);
}

double** ForwardFFTDouble(double** rows, unsigned W, unsigned H)
{
    return ForwardFFT(rows, W, H);
}

int SpectrumMaskSign(size_t byteCount, unsigned H, unsigned W)
{
    return byteCount == MaskBytes(size_t(W + 1) * (H + 1)) ? 1 : -1;
}

int CheckSpectrumMask(unsigned W, unsigned R, const unsigned char* mask, size_t byteCount, int mode)
{
    unsigned H = RowsToHeight(W, R);
    if (!IsRealFFT2DSize(W, H))
        return MASK_NOT_POWER_OF_TWO;
    int sign = LayoutOf(byteCount, H, W);
    if (!sign)
        return MASK_WRONG_SIZE;
    Grid g(W, H, sign);
    const size_t cx = size_t(g.cx), cy = size_t(g.cy);
    bool centreOpen = g.Open(mask, cx, cy);

    if (mode == 1) {
        for (size_t v = 0; v < g.height; ++v)
            for (size_t u = cx; u < g.width; ++u)
                if (g.Open(mask, u, v) != g.Open(mask, g.width - 1 - u, g.height - 1 - v))
                    return MASK_FILTER_NOT_SYMMETRIC;
        return centreOpen ? MASK_OK : MASK_FILTER_REMOVES_ZERO;
    }

    if (centreOpen)
        return MASK_SIDEBAND_CENTRE_OPEN;
    // Each quadrant adds its weight once it holds an open point; only the
    // sums of two diagonally opposite quadrants (9) or of three or four
    // (above 11) leave no half-plane.  The centre row belongs to the lower
    // left and the upper right, the centre column to the right.
    auto anyOpen = [&](size_t v0, size_t v1, size_t u0, size_t u1) {
        for (size_t v = v0; v < v1; ++v)
            for (size_t u = u0; u < u1; ++u)
                if (g.Open(mask, u, v))
                    return true;
        return false;
    };
    int sum = 0;
    if (anyOpen(0, cy, 0, cx))
        sum += 3;
    if (anyOpen(cy, g.height, 0, cx))
        sum += 5;
    if (anyOpen(0, cy + 1, cx, g.width))
        sum += 4;
    if (anyOpen(cy + 1, g.height, cx, g.width))
        sum += 6;
    return (sum == 9 || sum > 11) ? MASK_SIDEBAND_NOT_HALF_PLANE : MASK_OK;
}

double** MaskSpectrumCoefficients(double** rows, unsigned W, unsigned R, const unsigned char* mask,
                                  int layoutSign, int nyquist)
{
    unsigned H = RowsToHeight(W, R);
    if (!IsRealFFT2DSize(W, H))
        return nullptr;
    double** m = NewDoubleMatrix(int(R), int(W));
    if (!m)
        return nullptr;
    Grid g(W, H, layoutSign);
    const bool keepNyquist = nyquist == 1;
    // Only the right half of the grid (k >= 0) is read: a filter mask is
    // point-symmetric, so it decides for the conjugate half as well.
    for (size_t v = g.height; v-- > 0;) {
        size_t p = PackedRow(long(v) - g.cy, H);
        for (size_t u = size_t(g.cx); u < g.width; ++u) {
            if (!g.Open(mask, u, v))
                continue;
            size_t k = u - size_t(g.cx);
            if (k == W / 2) {
                if (keepNyquist) {
                    m[H][2 * p] = rows[H][2 * p];
                    m[H][2 * p + 1] = rows[H][2 * p + 1];
                }
            } else if (p != H / 2 || keepNyquist) {
                m[p][2 * k] = rows[p][2 * k];
                m[p][2 * k + 1] = rows[p][2 * k + 1];
            }
        }
    }
    if (keepNyquist && layoutSign == -1) {
        // This layout has no Nyquist points to decide for them: keep them all.
        for (size_t r = H; r < R; ++r)
            for (size_t x = 0; x < W; ++x)
                m[r][x] = rows[r][x];
        for (size_t x = 0; x < W; ++x)
            m[H / 2][x] = rows[H / 2][x];
    }
    return m;
}

double** InverseFFTMasked(double** rows, unsigned W, unsigned R, const unsigned char* mask,
                          size_t byteCount, int nyquist)
{
    unsigned H = RowsToHeight(W, R);
    // A mask of another size would be read beyond its end.
    if (!IsRealFFT2DSize(W, H) || !LayoutOf(byteCount, H, W))
        return nullptr;
    double** m = MaskSpectrumCoefficients(rows, W, R, mask, SpectrumMaskSign(byteCount, H, W), nyquist);
    if (!m)
        return nullptr;
    RealFFT2D(m, m[H], H, W, -1);
    return m;
}

double** ExtractSideband(double** rows, unsigned W, unsigned H, const unsigned char* mask,
                         int layoutSign)
{
    if (!IsRealFFT2DSize(W, H))
        return nullptr;
    double** G = NewDoubleMatrix(int(H), int(2 * W));
    if (!G)
        return nullptr;
    Grid g(W, H, layoutSign);
    const size_t cx = size_t(g.cx);
    for (size_t v = 0; v < g.height; ++v) {
        long j = long(v) - g.cy;
        size_t p = PackedRow(j, H);
        for (size_t u = cx; u < g.width; ++u) {
            if (!g.Open(mask, u, v))
                continue;
            size_t k = u - cx;
            Coefficient(rows, W, H, k, p, &G[p][2 * k], &G[p][2 * k + 1]);
        }
    }
    // Negative horizontal frequencies, written last: at k = -W/2 (the same
    // stored coefficient as k = W/2) their value stands.
    for (size_t v = 0; v < g.height; ++v) {
        long j = long(v) - g.cy;
        size_t row = PackedRow(j, H);
        size_t mirrorRow = PackedRow(-j, H);
        for (size_t u = 0; u < cx; ++u) {
            if (!g.Open(mask, u, v))
                continue;
            size_t minusK = cx - u;  // -k > 0
            size_t column = W - minusK;
            double re, im;
            Coefficient(rows, W, H, minusK, mirrorRow, &re, &im);
            G[row][2 * column] = re;
            G[row][2 * column + 1] = -im;
        }
    }
    return G;
}

double** SidebandPhase(double** rows, unsigned W, unsigned R, const unsigned char* mask, size_t byteCount,
                       unsigned char* validity)
{
    unsigned H = RowsToHeight(W, R);
    if (!IsRealFFT2DSize(W, H) || !LayoutOf(byteCount, H, W))
        return nullptr;
    double** G = ExtractSideband(rows, W, H, mask, SpectrumMaskSign(byteCount, H, W));
    if (!G)
        return nullptr;
    const unsigned dims[3] = {0, H, W};
    ComplexFFTND(G[0] - 1, dims, 2, -1);
    double** phase = NewDoubleMatrix(int(H), int(W));
    if (!phase) {
        DeleteDoubleMatrix(G);
        return nullptr;
    }
    for (size_t y = 0; y < H; ++y)
        for (size_t x = 0; x < W; ++x) {
            double re = G[y][2 * x], im = G[y][2 * x + 1];
            if (re == 0.0 && im == 0.0) {
                phase[y][x] = 0.0;
                if (validity)
                    SetMaskBit(validity, unsigned(y * W + x));
            } else {
                phase[y][x] = Atan2(im, re);
            }
        }
    DeleteDoubleMatrix(G);
    return phase;
}
