#include "processing/fft.h"

#include "processing/fftkernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 2.0 * kPi;

int Sign(int direction)
{
    return direction < 0 ? -1 : 1;
}

// Transforms of length n along the middle index of outer blocks of
// n x inner complex values (elements inner apart): batched when there are
// enough of them and the work buffer can be had, else one by one.
void TransformAxis(double* z, size_t n, size_t inner, size_t outer, int sign)
{
    if (n < 2)
        return;
    size_t count = inner == 1 ? outer : inner;
    if (count >= BatchedFFT::kMinimumCount) {
        BatchedFFT batch(n);
        if (batch.IsOk()) {
            if (inner == 1) {
                batch.Transform(z, 1, n, outer, sign);
            } else {
                for (size_t o = 0; o < outer; ++o)
                    batch.Transform(z + 2 * o * n * inner, inner, 1, inner, sign);
            }
            return;
        }
    }
    for (size_t o = 0; o < outer; ++o)
        for (size_t c = 0; c < inner; ++c)
            PlainComplexFFT(z + 2 * (o * n * inner + c), n, inner, sign);
}

// The step that turns the complex transform of a real field read as
// H x W/2 complex values into the transform of the real field (forward),
// or prepares the inverse.  Row j pairs with row H - j (row 0 with
// itself), column 2k with column W - 2k; the k = 0 column pairs with the
// Nyquist array.  Row by row, so that each pair of rows is worked on while
// it is in the cache; the pairs of distinct columns are disjoint, and the
// middle column (W/2, paired with itself) is visited with j ascending
// whichever way the loops run.
void SplitRealSpectrum(double** rows, double* nyquist, size_t H, size_t W, int sign)
{
    const double c1 = 0.5;
    const double c2 = -0.5 * sign;
    // Twiddles exp(sign 2 pi i k / W) by the recurrence, anew for each row.
    const double theta = sign * kTwoPi / double(W);
    const double half = sin(0.5 * theta);
    const double wpr = -2.0 * half * half;
    const double wpi = sin(theta);
    for (size_t j = 0; j < H; ++j) {
        size_t partner = j ? H - j : 0;
        double* row = rows[j];
        double* mirror = rows[partner];

        double* nyq = nyquist + 2 * partner;
        double h1r = c1 * (row[0] + nyq[0]);
        double h1i = c1 * (row[1] - nyq[1]);
        double h2i = c2 * (row[0] - nyq[0]);
        double h2r = -c2 * (row[1] + nyq[1]);
        row[0] = h1r + h2r;
        row[1] = h1i + h2i;
        nyq[0] = h1r - h2r;
        nyq[1] = h2i - h1i;

        double wr = 1.0, wi = 0.0;
        for (size_t k = 1; k <= W / 4; ++k) {
            double wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
            size_t a = 2 * k;
            size_t b = W - 2 * k;
            h1r = c1 * (row[a] + mirror[b]);
            h1i = c1 * (row[a + 1] - mirror[b + 1]);
            h2i = c2 * (row[a] - mirror[b]);
            h2r = -c2 * (row[a + 1] + mirror[b + 1]);
            row[a] = h1r + wr * h2r - wi * h2i;
            row[a + 1] = h1i + wr * h2i + wi * h2r;
            mirror[b] = h1r - wr * h2r + wi * h2i;
            mirror[b + 1] = -h1i + wr * h2i + wi * h2r;
        }
    }
}

} // namespace

bool IsPowerOfTwo(unsigned n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

bool IsRealFFT2DSize(unsigned W, unsigned H)
{
    // One column leaves no complex column to pack the halves into; one row
    // has no vertical frequencies for the spectrum masks to work on.
    return W >= 2 && H >= 2 && IsPowerOfTwo(W) && IsPowerOfTwo(H);
}

void ComplexFFT(double* data, unsigned n, int direction)
{
    if (!IsPowerOfTwo(n))
        return;
    PlainComplexFFT(data + 1, n, 1, Sign(direction));
}

void RealFFT(double* data, unsigned n, int direction)
{
    if (n < 2 || !IsPowerOfTwo(n))
        return;
    double* d = data;
    const int sign = Sign(direction);
    const double c1 = 0.5;
    double c2;
    double theta = kPi / double(n >> 1);
    if (sign == 1) {
        c2 = -0.5;
        ComplexFFT(data, n >> 1, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    double wtemp = sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    const unsigned np3 = n + 3;
    for (unsigned i = 2; i <= (n >> 2); ++i) {
        unsigned i1 = i + i - 1, i2 = 1 + i1, i3 = np3 - i2, i4 = 1 + i3;
        double h1r = c1 * (d[i1] + d[i3]);
        double h1i = c1 * (d[i2] - d[i4]);
        double h2r = -c2 * (d[i2] + d[i4]);
        double h2i = c2 * (d[i1] - d[i3]);
        d[i1] = h1r + wr * h2r - wi * h2i;
        d[i2] = h1i + wr * h2i + wi * h2r;
        d[i3] = h1r - wr * h2r + wi * h2i;
        d[i4] = -h1i + wr * h2i + wi * h2r;
        wtemp = wr;
        wr = wtemp * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
    double first = d[1];
    if (sign == 1) {
        d[1] = first + d[2];
        d[2] = first - d[2];
    } else {
        d[1] = c1 * (first + d[2]);
        d[2] = c1 * (first - d[2]);
        ComplexFFT(data, n >> 1, -1);
    }
}

void CosineTransform(double* y, int n, int direction)
{
    if ((direction != 1 && direction != -1) || n < 2 || !IsPowerOfTwo(unsigned(n)))
        return;
    const double theta = 0.5 * kPi / n;
    double wr = 1.0, wi = 0.0;
    double wr1 = cos(theta), wi1 = sin(theta);
    const double wpr = -2.0 * wi1 * wi1;
    const double wpi = sin(2.0 * theta);
    double wtemp;
    if (direction == 1) {
        for (int i = 1; i <= n / 2; ++i) {
            double y1 = 0.5 * (y[i] + y[n - i + 1]);
            double y2 = wi1 * (y[i] - y[n - i + 1]);
            y[i] = y1 + y2;
            y[n - i + 1] = y1 - y2;
            wtemp = wr1;
            wr1 = wtemp * wpr - wi1 * wpi + wr1;
            wi1 = wi1 * wpr + wtemp * wpi + wi1;
        }
        RealFFT(y, unsigned(n), 1);
        for (int i = 3; i <= n; i += 2) {
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
            double y1 = y[i] * wr - y[i + 1] * wi;
            double y2 = y[i + 1] * wr + y[i] * wi;
            y[i] = y1;
            y[i + 1] = y2;
        }
        double sum = 0.5 * y[2];
        for (int i = n; i >= 2; i -= 2) {
            double previous = sum;
            sum += y[i];
            y[i] = previous;
        }
    } else {
        double last = y[n];
        for (int i = n; i >= 4; i -= 2)
            y[i] = y[i - 2] - y[i];
        y[2] = 2.0 * last;
        for (int i = 3; i <= n; i += 2) {
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
            double y1 = y[i] * wr + y[i + 1] * wi;
            double y2 = y[i + 1] * wr - y[i] * wi;
            y[i] = y1;
            y[i + 1] = y2;
        }
        RealFFT(y, unsigned(n), -1);
        for (int i = 1; i <= n / 2; ++i) {
            double y1 = y[i] + y[n - i + 1];
            double y2 = (0.5 / wi1) * (y[i] - y[n - i + 1]);
            y[i] = 0.5 * (y1 + y2);
            y[n - i + 1] = 0.5 * (y1 - y2);
            wtemp = wr1;
            wr1 = wtemp * wpr - wi1 * wpi + wr1;
            wi1 = wi1 * wpr + wtemp * wpi + wi1;
        }
    }
}

void RealFFT2D(double** rows, double* nyquist, unsigned H, unsigned W, int direction)
{
    if (!IsRealFFT2DSize(W, H))
        return;
    const int sign = Sign(direction);
    double* block = rows[0];
    const size_t h = H, w = W, columns = w / 2;
    if (sign == 1) {
        TransformAxis(block, columns, 1, h, 1);
        TransformAxis(block, h, columns, 1, 1);
        for (size_t j = 0; j < h; ++j) {
            nyquist[2 * j] = rows[j][0];
            nyquist[2 * j + 1] = rows[j][1];
        }
        SplitRealSpectrum(rows, nyquist, h, w, 1);
    } else {
        SplitRealSpectrum(rows, nyquist, h, w, -1);
        TransformAxis(block, h, columns, 1, -1);
        TransformAxis(block, columns, 1, h, -1);
    }
}

void ComplexFFTND(double* data, const unsigned* dims, int ndim, int direction)
{
    const int sign = Sign(direction);
    size_t total = 1;
    // The array holds twice the product in doubles: that count must be
    // addressable too.
    for (int d = 1; d <= ndim; ++d) {
        if (!IsPowerOfTwo(dims[d]) || dims[d] > SIZE_MAX / 2 / total)
            return;
        total *= dims[d];
    }
    size_t inner = 1;
    for (int d = ndim; d >= 1; --d) {
        size_t n = dims[d];
        TransformAxis(data + 1, n, inner, total / (n * inner), sign);
        inner *= n;
    }
}
