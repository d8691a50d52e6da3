/*
 * Checks the transforms in processing/fft.h and fftkernels.h against direct O(n²) sums computed in
 * long double: complex 1D, strided and batched, n-dimensional, packed real 1D and 2D, and the
 * unnormalized DCT-II in 1D and 2D. ComplexFFT, RealFFT, CosineTransform and ComplexFFTND are
 * handed a pointer one element before the data, so they index from one. The 2D routines instead
 * take an array of row pointers, with the height before the width. Direction 1 is taken as the
 * positive exponent exp(+2πi jk/n), and tolerances scale with the largest reference magnitude.
 * Round trips are checked against fixed factors, refused sizes must leave a whole buffer
 * untouched, and results on several thread counts must agree bit for bit.
 */
#include "base/numerics.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "processing/fft.h"
#include "processing/fftkernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<long double>;
// Pi to long double precision, so the reference sums carry more accuracy than the double results
// they judge.
const long double kPiL = 3.141592653589793238462643383279502884L;

// Deterministic uniform values in [-1, 1); each test passes its own seed, so the inputs repeat
// from run to run.
std::vector<double> RandomValues(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

// exp(sign 2 pi i m / n), the angle reduced exactly first.
Complex Root(long long m, long long n, int sign)
{
    // Maps m into [0, n) even when m is negative. For example m = -3, n = 8 gives ((-3 % 8) + 8) %
    // 8 = 5, so the angle stays below 2π.
    long long r = ((m % n) + n) % n;
    long double angle = 2 * kPiL * r / n;
    // Only the sine takes the sign, so sign -1 yields the complex conjugate of the sign 1 root.
    return Complex(cosl(angle), sign * sinl(angle));
}

// The direct DFT of n interleaved complex values.
std::vector<Complex> DirectDFT(const double* z, size_t n, int sign)
{
    std::vector<Complex> roots(n), out(n);
    for (size_t r = 0; r < n; ++r)
        roots[r] = Root((long long)r, (long long)n, sign);
    for (size_t k = 0; k < n; ++k) {
        Complex sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += Complex(z[2 * j], z[2 * j + 1]) * roots[j * k % n];
        out[k] = sum;
    }
    return out;
}

// Direct 2D transform of a real W x H field: F(k, j), k = 0..W/2, summed
// along x first and then along y.
std::vector<std::vector<Complex>> DirectRealDFT2D(const std::vector<double>& f, size_t W, size_t H)
{
    // First pass: the real DFT along x of every row, for k = 0..W/2 only; the other columns follow
    // by Hermitian symmetry and are not kept.
    std::vector<std::vector<Complex>> rowSums(H, std::vector<Complex>(W / 2 + 1));
    for (size_t y = 0; y < H; ++y)
        for (size_t k = 0; k <= W / 2; ++k)
            for (size_t x = 0; x < W; ++x)
                rowSums[y][k] += (long double)f[y * W + x] * Root((long long)(k * x), (long long)W, 1);
    // Second pass: the full complex DFT along y of each column of row sums, giving H rows of W/2 +
    // 1 columns, the shape the packed spectrum holds.
    std::vector<std::vector<Complex>> F(H, std::vector<Complex>(W / 2 + 1));
    for (size_t j = 0; j < H; ++j)
        for (size_t k = 0; k <= W / 2; ++k)
            for (size_t y = 0; y < H; ++y)
                F[j][k] += rowSums[y][k] * Root((long long)(j * y), (long long)H, 1);
    return F;
}

// The largest modulus in v, used as the scale for relative tolerances; 0 for an empty vector.
long double MaxMagnitude(const std::vector<Complex>& v)
{
    long double m = 0;
    for (const Complex& c : v)
        m = std::max(m, std::abs(c));
    return m;
}

// A packed spectrum matrix: R rows of W doubles in one block.
struct Packed {
    // Row pointers from NewDoubleMatrix; the tests read from row H onward as one run of doubles,
    // relying on the rows sharing one block.
    double** rows;
    size_t W, H, R;
    Packed(size_t w, size_t h) : W(w), H(h)
    {
        // H rows for the field plus room for the Nyquist column's 2H doubles: 2H/W rows when 2H >=
        // W, else one. For example 8 x 4 gives 4 + 1 + 0 = 5, and 16 x 4 gives 4 + 0 + 1 = 5.
        R = h + 2 * h / w + (2 * h < w ? 1 : 0);
        rows = NewDoubleMatrix(int(R), int(w));
    }
    ~Packed() { DeleteDoubleMatrix(rows); }
    // The Nyquist column k = W/2 of all H rows, stored as H interleaved complex values starting at
    // row H.
    double* Nyquist() { return rows[H]; }
    void Fill(const std::vector<double>& f)
    {
        for (size_t y = 0; y < H; ++y)
            for (size_t x = 0; x < W; ++x)
                rows[y][x] = f[y * W + x];
    }
    // For k < W/2, row j holds F(k, j) as the pair at doubles 2k and 2k + 1, so W doubles cover
    // columns 0..W/2-1. Column W/2 comes from entry j of the Nyquist rows instead.
    Complex At(size_t k, size_t j)
    {
        if (k == W / 2)
            return Complex(Nyquist()[2 * j], Nyquist()[2 * j + 1]);
        return Complex(rows[j][2 * k], rows[j][2 * k + 1]);
    }
};

} // namespace

// ---- Complex transforms ------------------------------------------------------

TEST(ComplexFFT, AgreesWithTheDirectTransform)
{
    // Powers of two from 1 up; the seed is n, so each size gets its own data.
    for (unsigned n : {1u, 2u, 4u, 8u, 16u, 128u, 1024u}) {
        for (int sign : {1, -1}) {
            std::vector<double> z = RandomValues(2 * n, n);
            std::vector<Complex> expected = DirectDFT(z.data(), n, sign);
            // In place, through a one-based pointer: z afterwards holds the n interleaved outputs.
            ComplexFFT(z.data() - 1, n, sign);
            // Errors are judged relative to the largest output, since magnitudes grow roughly like
            // the square root of n.
            long double scale = MaxMagnitude(expected);
            for (unsigned k = 0; k < n; ++k) {
                ASSERT_NEAR(double(expected[k].real()), z[2 * k], 1e-12 * scale) << n << " " << sign << " " << k;
                ASSERT_NEAR(double(expected[k].imag()), z[2 * k + 1], 1e-12 * scale) << n << " " << sign << " " << k;
            }
        }
    }
}

TEST(ComplexFFT, ImpulseAndSingleFrequency)
{
    const unsigned n = 32;
    // An impulse at j0 gives exp(+2 pi i j0 k / n): the positive exponent.
    std::vector<double> z(2 * n, 0.0);
    // z[6] is the real part of element 3, the impulse at j0 = 3.
    z[2 * 3] = 1.0;
    ComplexFFT(z.data() - 1, n, 1);
    for (unsigned k = 0; k < n; ++k) {
        EXPECT_NEAR(cos(2 * M_PI * 3 * k / n), z[2 * k], 1e-14);
        EXPECT_NEAR(sin(2 * M_PI * 3 * k / n), z[2 * k + 1], 1e-14);
    }
    // exp(-2 pi i 5 j / n) puts all of its weight n into X(5).
    for (unsigned j = 0; j < n; ++j) {
        z[2 * j] = cos(2 * M_PI * 5 * j / n);
        z[2 * j + 1] = -sin(2 * M_PI * 5 * j / n);
    }
    ComplexFFT(z.data() - 1, n, 1);
    for (unsigned k = 0; k < n; ++k) {
        // The sum over j of exp(2πi (k - 5) j / n) is n for k = 5 and 0 otherwise, here 32 in the
        // real part of X(5).
        EXPECT_NEAR(k == 5 ? double(n) : 0.0, z[2 * k], 1e-12) << k;
        EXPECT_NEAR(0.0, z[2 * k + 1], 1e-12) << k;
    }
}

TEST(ComplexFFT, RoundTripMultipliesByNAndKeepsParseval)
{
    const unsigned n = 256;
    std::vector<double> z = RandomValues(2 * n, 7);
    std::vector<double> original = z;
    ComplexFFT(z.data() - 1, n, 1);
    double timeEnergy = 0, frequencyEnergy = 0;
    for (unsigned i = 0; i < 2 * n; ++i) {
        timeEnergy += original[i] * original[i];
        frequencyEnergy += z[i] * z[i];
    }
    // Parseval with an unnormalized transform: the sum of |X|² equals n times the sum of |x|²,
    // hence the division by n.
    EXPECT_NEAR(timeEnergy, frequencyEnergy / n, 1e-12 * timeEnergy);
    // The unnormalized inverse after the forward transform scales every value by n, here 256.
    ComplexFFT(z.data() - 1, n, -1);
    for (unsigned i = 0; i < 2 * n; ++i)
        ASSERT_NEAR(n * original[i], z[i], 1e-12 * n);
}

TEST(ComplexFFTEngines, StridedAndBatchedAgreeWithTheDirectTransform)
{
    // 11 transforms of 64 values: a full batch and a partial one, laid out
    // as the columns of an 11-column matrix and as consecutive rows.
    const size_t n = 64, count = 11;
    std::vector<double> data = RandomValues(2 * n * count, 3);
    for (int sign : {1, -1}) {
        for (bool columns : {true, false}) {
            // Strides count complex values: element i of transform t sits at t ts + i es. With
            // columns, transform t is column t of a 64 x 11 matrix (at t + 11 i); with rows, it is
            // the t-th run of 64.
            size_t es = columns ? count : 1;
            size_t ts = columns ? 1 : n;
            std::vector<std::vector<Complex>> expected;
            // Each reference gathers one transform into a contiguous vector before the direct sum.
            for (size_t t = 0; t < count; ++t) {
                std::vector<double> one(2 * n);
                for (size_t i = 0; i < n; ++i) {
                    one[2 * i] = data[2 * (t * ts + i * es)];
                    one[2 * i + 1] = data[2 * (t * ts + i * es) + 1];
                }
                expected.push_back(DirectDFT(one.data(), n, sign));
            }
            std::vector<double> plain = data, batched = data;
            // PlainComplexFFT takes a zero-based pointer to the transform's first value and the
            // element stride; it runs once per transform.
            for (size_t t = 0; t < count; ++t)
                PlainComplexFFT(plain.data() + 2 * t * ts, n, es, sign);
            BatchedFFT batch(n);
            ASSERT_TRUE(batch.IsOk());
            // One call covers all 11 transforms, so the batch sizes and any remainder are the
            // engine's own.
            batch.Transform(batched.data(), es, ts, count, sign);
            for (size_t t = 0; t < count; ++t) {
                long double scale = MaxMagnitude(expected[t]);
                for (size_t i = 0; i < n; ++i) {
                    size_t at = 2 * (t * ts + i * es);
                    ASSERT_NEAR(double(expected[t][i].real()), plain[at], 1e-12 * scale);
                    ASSERT_NEAR(double(expected[t][i].imag()), plain[at + 1], 1e-12 * scale);
                    ASSERT_NEAR(double(expected[t][i].real()), batched[at], 1e-12 * scale);
                    ASSERT_NEAR(double(expected[t][i].imag()), batched[at + 1], 1e-12 * scale);
                }
            }
        }
    }
}

TEST(ComplexFFTND, AgreesWithTheDirectTransformInThreeDimensions)
{
    // dims 4 x 8 x 2 (last fastest): the 3D DFT is the 1D DFT along each axis.
    const unsigned dims[4] = {0, 4, 8, 2};
    const size_t total = 64;
    std::vector<double> z = RandomValues(2 * total, 11);
    std::vector<Complex> expected(total);
    for (size_t k0 = 0; k0 < 4; ++k0)
        for (size_t k1 = 0; k1 < 8; ++k1)
            for (size_t k2 = 0; k2 < 2; ++k2) {
                Complex sum = 0;
                for (size_t a = 0; a < 4; ++a)
                    for (size_t b = 0; b < 8; ++b)
                        for (size_t c = 0; c < 2; ++c) {
                            // Linear index with the last axis fastest, matching the layout
                            // ComplexFFTND reads.
                            size_t m = (a * 8 + b) * 2 + c;
                            sum += Complex(z[2 * m], z[2 * m + 1]) * Root((long long)(a * k0), 4, 1) *
                                   Root((long long)(b * k1), 8, 1) * Root((long long)(c * k2), 2, 1);
                        }
                expected[(k0 * 8 + k1) * 2 + k2] = sum;
            }
    std::vector<double> original = z;
    ComplexFFTND(z.data() - 1, dims, 3, 1);
    for (size_t m = 0; m < total; ++m) {
        EXPECT_NEAR(double(expected[m].real()), z[2 * m], 1e-12) << m;
        EXPECT_NEAR(double(expected[m].imag()), z[2 * m + 1], 1e-12) << m;
    }
    ComplexFFTND(z.data() - 1, dims, 3, -1);
    // Forward then inverse scales by the total count, 4 · 8 · 2 = 64.
    for (size_t i = 0; i < 2 * total; ++i)
        EXPECT_NEAR(64 * original[i], z[i], 1e-12);
}

TEST(ComplexFFTND, TwoDimensionsWithBatchedAxesAgreeWithTheDirectTransform)
{
    // 16 rows of 32: both axes long enough for the batched engine.
    const unsigned H = 16, W = 32;
    const unsigned dims[3] = {0, H, W};
    std::vector<double> z = RandomValues(2 * H * W, 5);
    std::vector<double> original = z;
    // The negative exponent here, so the reference below uses sign -1 roots along both axes.
    ComplexFFTND(z.data() - 1, dims, 2, -1);
    long double worst = 0, scale = 0;
    for (size_t j = 0; j < H; ++j)
        for (size_t k = 0; k < W; ++k) {
            Complex sum = 0;
            for (size_t y = 0; y < H; ++y)
                for (size_t x = 0; x < W; ++x)
                    sum += Complex(original[2 * (y * W + x)], original[2 * (y * W + x) + 1]) *
                           Root((long long)(k * x), W, -1) * Root((long long)(j * y), H, -1);
            // Keeps the worst absolute error over all outputs, judged against the largest
            // reference magnitude at the end.
            worst = std::max(worst, std::abs(sum - Complex(z[2 * (j * W + k)], z[2 * (j * W + k) + 1])));
            scale = std::max(scale, std::abs(sum));
        }
    EXPECT_LT(double(worst), 1e-12 * double(scale));
}

// ---- Real transforms -----------------------------------------------------------

TEST(RealFFT, PackedLayoutAgreesWithTheDirectTransform)
{
    for (unsigned n : {2u, 4u, 8u, 64u, 512u}) {
        std::vector<double> x = RandomValues(n, n + 1);
        // A complex copy with zero imaginary parts feeds the complex reference.
        std::vector<double> z(2 * n, 0.0);
        for (unsigned j = 0; j < n; ++j)
            z[2 * j] = x[j];
        std::vector<Complex> X = DirectDFT(z.data(), n, 1);
        long double scale = MaxMagnitude(X);
        // RealFFT transforms n doubles in place, returning the packed half spectrum.
        RealFFT(x.data() - 1, n, 1);
        // Packed layout: x[0] holds X(0) and x[1] holds X(n/2), both real for real input.
        EXPECT_NEAR(double(X[0].real()), x[0], 1e-12 * scale) << n;
        EXPECT_NEAR(double(X[n / 2].real()), x[1], 1e-12 * scale) << n;
        // The pairs x[2k], x[2k+1] hold X(k) for 0 < k < n/2; for n = 2 this loop is empty.
        for (unsigned k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(double(X[k].real()), x[2 * k], 1e-12 * scale) << n << " " << k;
            EXPECT_NEAR(double(X[k].imag()), x[2 * k + 1], 1e-12 * scale) << n << " " << k;
        }
    }
}

TEST(RealFFT, CosineAndSineCycleFollowThePositiveExponent)
{
    const unsigned n = 16;
    std::vector<double> c(n), s(n);
    for (unsigned j = 0; j < n; ++j) {
        c[j] = cos(2 * M_PI * j / n);
        s[j] = sin(2 * M_PI * j / n);
    }
    RealFFT(c.data() - 1, n, 1);
    RealFFT(s.data() - 1, n, 1);
    // With the positive exponent, one cosine cycle gives X(1) = n/2 (x[2]), and one sine cycle
    // gives X(1) = i n/2 (x[3]); for n = 16 both are 8.
    EXPECT_NEAR(n / 2.0, c[2], 1e-13);
    EXPECT_NEAR(0.0, c[3], 1e-13);
    EXPECT_NEAR(0.0, s[2], 1e-13);
    EXPECT_NEAR(n / 2.0, s[3], 1e-13);
    // Indices 0 and 1 are X(0) and X(8), 4 to 6 are parts of X(2) and X(3), and 15 is the
    // imaginary part of X(7).
    for (unsigned i : {0u, 1u, 4u, 5u, 6u, 15u}) {
        EXPECT_NEAR(0.0, c[i], 1e-13) << i;
        EXPECT_NEAR(0.0, s[i], 1e-13) << i;
    }
}

TEST(RealFFT, RoundTripMultipliesByHalfN)
{
    for (unsigned n : {2u, 4u, 32u, 1024u}) {
        std::vector<double> x = RandomValues(n, 9);
        std::vector<double> original = x;
        RealFFT(x.data() - 1, n, 1);
        // The unnormalized real pair scales by n/2, for example 16 for n = 32.
        RealFFT(x.data() - 1, n, -1);
        for (unsigned j = 0; j < n; ++j)
            ASSERT_NEAR(n / 2.0 * original[j], x[j], 1e-12 * n) << n << " " << j;
    }
}

// ---- Cosine transform ----------------------------------------------------------

TEST(CosineTransform, AgreesWithTheDirectSum)
{
    for (int n : {2, 4, 8, 64, 256}) {
        std::vector<double> y = RandomValues(size_t(n), unsigned(n) + 3);
        std::vector<long double> expected((size_t(n)));
        long double scale = 0;
        for (int k = 0; k < n; ++k) {
            long double sum = 0;
            for (int j = 0; j < n; ++j) {
                // cos(pi k (2j + 1) / (2n)), the argument reduced modulo 4n.
                long long m = (long long)k * (2 * j + 1) % (4LL * n);
                // The period of cos is 4n in these units, so the reduced argument m gives the same
                // value with a smaller angle.
                sum += y[size_t(j)] * cosl(kPiL * m / (2.0L * n));
            }
            expected[size_t(k)] = sum;
            scale = std::max(scale, fabsl(sum));
        }
        // Direction 1 is the unnormalized DCT-II, done in place.
        CosineTransform(y.data() - 1, n, 1);
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(double(expected[size_t(k)]), y[size_t(k)], 1e-12 * double(scale)) << n << " " << k;
    }
}

// The 2D transform against the direct double sum on fields of every
// shape, and back by the inverse to W H / 4 times the field.
TEST(CosineTransform2D, AgreesWithTheDirectSumAndTheInverseUndoesIt)
{
    struct Size {
        unsigned W, H;
    } sizes[] = {{2, 2}, {8, 2}, {2, 16}, {16, 4}, {32, 32}, {64, 8}};
    for (const Size& s : sizes) {
        const unsigned W = s.W, H = s.H;
        std::vector<double> f = RandomValues(size_t(W) * H, W * 100 + H);
        std::vector<double> block = f;
        // CosineTransform2D takes row pointers into the contiguous block, height before width, and
        // reports acceptance as a bool.
        std::vector<double*> rows(H);
        for (unsigned y = 0; y < H; ++y)
            rows[y] = block.data() + size_t(y) * W;
        // cos(pi k (2j + 1) / (2n)), the argument reduced modulo 4n.
        auto table = [](unsigned n) {
            std::vector<long double> t(size_t(n) * n);
            for (unsigned k = 0; k < n; ++k)
                for (unsigned j = 0; j < n; ++j)
                    t[k * n + j] = cosl(kPiL * ((long long)k * (2 * j + 1) % (4LL * n)) / (2.0L * n));
            return t;
        };
        // Tables indexed t[k n + j], one for each axis length.
        const std::vector<long double> cx = table(W), cy = table(H);
        ASSERT_TRUE(CosineTransform2D(rows.data(), H, W, 1));
        long double scale = 0;
        std::vector<long double> expected(size_t(W) * H);
        for (unsigned l = 0; l < H; ++l)
            for (unsigned k = 0; k < W; ++k) {
                long double sum = 0;
                for (unsigned y = 0; y < H; ++y)
                    for (unsigned x = 0; x < W; ++x)
                        sum += f[y * W + x] * cx[k * W + x] * cy[l * H + y];
                expected[l * W + k] = sum;
                scale = std::max(scale, fabsl(sum));
            }
        for (unsigned l = 0; l < H; ++l)
            for (unsigned k = 0; k < W; ++k)
                ASSERT_NEAR(double(expected[l * W + k]), rows[l][k], 1e-13 * double(scale))
                    << W << " x " << H << " at " << k << ", " << l;
        ASSERT_TRUE(CosineTransform2D(rows.data(), H, W, -1));
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                ASSERT_NEAR(W * H / 4.0 * f[y * W + x], rows[y][x], 1e-13 * W * H)
                    << W << " x " << H << " at " << x << ", " << y;
    }
}

TEST(CosineTransform, RoundTripAndOtherDirections)
{
    for (int n : {2, 16, 1024}) {
        std::vector<double> y = RandomValues(size_t(n), 21);
        std::vector<double> original = y;
        CosineTransform(y.data() - 1, n, 1);
        CosineTransform(y.data() - 1, n, -1);
        for (int j = 0; j < n; ++j)
            ASSERT_NEAR(n / 2.0 * original[size_t(j)], y[size_t(j)], 1e-12 * n) << n << " " << j;
        // The check after these calls expects the directions 0 and 2 to leave y as it was.
        CosineTransform(y.data() - 1, n, 0);
        CosineTransform(y.data() - 1, n, 2);
        for (int j = 0; j < n; ++j)
            ASSERT_NEAR(n / 2.0 * original[size_t(j)], y[size_t(j)], 1e-12 * n);
    }
}

// ---- The real 2D transform and its packed spectrum ------------------------------

TEST(RealFFT2D, PackedSpectrumAgreesElementByElementWithTheDirectTransform)
{
    struct Size {
        size_t W, H;
    } sizes[] = {{2, 2}, {4, 2}, {4, 4}, {8, 4}, {16, 4}, {4, 16}, {2, 8},
                 {8, 8}, {16, 16}, {32, 8}, {8, 32}, {64, 32}, {2, 64}};
    for (const Size& s : sizes) {
        std::vector<double> f = RandomValues(s.W * s.H, unsigned(s.W * 100 + s.H));
        // Fill copies the field into the first H rows; the Nyquist rows follow them in the block.
        Packed p(s.W, s.H);
        ASSERT_NE(nullptr, p.rows);
        p.Fill(f);
        // RealFFT2D gets the row pointers and the Nyquist column, height before width.
        RealFFT2D(p.rows, p.Nyquist(), unsigned(s.H), unsigned(s.W), 1);
        std::vector<std::vector<Complex>> F = DirectRealDFT2D(f, s.W, s.H);
        long double scale = 0;
        for (auto& row : F)
            scale = std::max(scale, MaxMagnitude(row));
        for (size_t j = 0; j < s.H; ++j)
            for (size_t k = 0; k <= s.W / 2; ++k) {
                Complex got = p.At(k, j);
                ASSERT_NEAR(double(F[j][k].real()), double(got.real()), 1e-12 * double(scale))
                    << s.W << "x" << s.H << " k=" << k << " j=" << j;
                ASSERT_NEAR(double(F[j][k].imag()), double(got.imag()), 1e-12 * double(scale))
                    << s.W << "x" << s.H << " k=" << k << " j=" << j;
            }
        // The rest of a single extra row stays zero (2H < W).
        for (size_t i = 2 * s.H; i < (p.R - s.H) * s.W; ++i)
            EXPECT_EQ(0.0, p.Nyquist()[i]) << s.W << "x" << s.H;
    }
}

TEST(RealFFT2D, ExtraRowsHoldTheNyquistColumn)
{
    struct Case {
        size_t W, H, R;
    } cases[] = {{8, 4, 5}, {16, 4, 5}, {4, 8, 12}, {8, 8, 10}};
    for (const Case& c : cases) {
        Packed p(c.W, c.H);
        EXPECT_EQ(c.R, p.R);
        // The field (-1)^x has all its weight in F(W/2, 0) = W H.
        for (size_t y = 0; y < c.H; ++y)
            for (size_t x = 0; x < c.W; ++x)
                p.rows[y][x] = x % 2 ? -1.0 : 1.0;
        RealFFT2D(p.rows, p.Nyquist(), unsigned(c.H), unsigned(c.W), 1);
        for (size_t r = 0; r < c.R; ++r)
            for (size_t x = 0; x < c.W; ++x) {
                // F(W/2, 0) is entry 0 of the Nyquist column, so its real part lands at rows[H][0]
                // and every other double is zero.
                double expected = (r == c.H && x == 0) ? double(c.W * c.H) : 0.0;
                EXPECT_NEAR(expected, p.rows[r][x], 1e-12) << c.W << "x" << c.H << " row " << r << " col " << x;
            }
    }
}

TEST(RealFFT2D, ConstantFieldGivesOnlyTheZeroFrequency)
{
    Packed p(16, 8);
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 16; ++x)
            p.rows[y][x] = 2.5;
    RealFFT2D(p.rows, p.Nyquist(), 8, 16, 1);
    for (size_t r = 0; r < p.R; ++r)
        for (size_t x = 0; x < 16; ++x)
            EXPECT_NEAR(r == 0 && x == 0 ? 2.5 * 16 * 8 : 0.0, p.rows[r][x], 1e-12) << r << " " << x;
}

TEST(RealFFT2D, RoundTripMultipliesByHalfTheSize)
{
    struct Size {
        size_t W, H;
    } sizes[] = {{2, 2}, {4, 16}, {16, 4}, {64, 64}, {256, 128}};
    for (const Size& s : sizes) {
        std::vector<double> f = RandomValues(s.W * s.H, 17);
        Packed p(s.W, s.H);
        p.Fill(f);
        RealFFT2D(p.rows, p.Nyquist(), unsigned(s.H), unsigned(s.W), 1);
        RealFFT2D(p.rows, p.Nyquist(), unsigned(s.H), unsigned(s.W), -1);
        // The forward and inverse pair scales by W H / 2, for example 32 for 4 x 16.
        double factor = s.W * s.H / 2.0;
        for (size_t y = 0; y < s.H; ++y)
            for (size_t x = 0; x < s.W; ++x)
                ASSERT_NEAR(factor * f[y * s.W + x], p.rows[y][x], 1e-12 * factor) << s.W << "x" << s.H;
    }
}

TEST(RealFFT2D, ParsevalOverTheHermitianSpectrum)
{
    const size_t W = 128, H = 64;
    std::vector<double> f = RandomValues(W * H, 23);
    Packed p(W, H);
    p.Fill(f);
    RealFFT2D(p.rows, p.Nyquist(), H, W, 1);
    long double energy = 0, spectral = 0;
    for (double v : f)
        energy += (long double)v * v;
    // Columns 1 .. W/2-1 stand for themselves and their mirror images.
    for (size_t j = 0; j < H; ++j)
        for (size_t k = 0; k <= W / 2; ++k)
            spectral += std::norm(p.At(k, j)) * ((k == 0 || k == W / 2) ? 1 : 2);
    // Parseval for the whole spectrum: the sum of |F|² equals W H times the sum of squares of the
    // field.
    EXPECT_NEAR(double(energy), double(spectral / (W * H)), 1e-12 * double(energy));
}

TEST(RealFFT2D, LinearAndShiftTheorem)
{
    const size_t W = 32, H = 16, dx = 5, dy = 3;
    std::vector<double> f = RandomValues(W * H, 31), g = RandomValues(W * H, 37);
    std::vector<double> sum(W * H), shifted(W * H);
    for (size_t y = 0; y < H; ++y)
        for (size_t x = 0; x < W; ++x) {
            sum[y * W + x] = 2.0 * f[y * W + x] - 3.0 * g[y * W + x];
            // shifted(x, y) = f(x - dx, y - dy), wrapping around both axes.
            shifted[((y + dy) % H) * W + (x + dx) % W] = f[y * W + x];
        }
    Packed pf(W, H), pg(W, H), ps(W, H), pt(W, H);
    pf.Fill(f);
    pg.Fill(g);
    ps.Fill(sum);
    pt.Fill(shifted);
    for (Packed* p : {&pf, &pg, &ps, &pt})
        RealFFT2D(p->rows, p->Nyquist(), H, W, 1);
    for (size_t j = 0; j < H; ++j)
        for (size_t k = 0; k <= W / 2; ++k) {
            // The transform of 2f - 3g must equal 2F - 3G at every packed entry.
            Complex linear = 2.0L * pf.At(k, j) - 3.0L * pg.At(k, j);
            EXPECT_LT(double(std::abs(linear - ps.At(k, j))), 1e-11) << k << " " << j;
            // f(x - dx, y - dy) gains the factor exp(+2 pi i (k dx / W + j dy / H)).
            Complex moved = pf.At(k, j) * Root((long long)(k * dx), W, 1) * Root((long long)(j * dy), H, 1);
            EXPECT_LT(double(std::abs(moved - pt.At(k, j))), 1e-11) << k << " " << j;
        }
}

// ---- Sizes the transforms refuse --------------------------------------------------

namespace {

// Transforms of the start of a buffer d, for tables of cases: a real 2D
// field of H rows of W values with its Nyquist column after it; a 2D
// cosine transform, expected to be accepted or refused; the n-dimensional
// complex transform of dims (last varying fastest).
std::function<void(double*)> PlanarTransform(unsigned H, unsigned W, int direction)
{
    // The Nyquist column sits right after the H W field values, so the buffer needs H W + 2H
    // doubles.
    return [=](double* d) {
        std::vector<double*> rows(H);
        for (unsigned y = 0; y < H; ++y)
            rows[y] = d + size_t(y) * W;
        RealFFT2D(rows.data(), d + size_t(H) * W, H, W, direction);
    };
}

std::function<void(double*)> CosineTransform2DOn(unsigned H, unsigned W, int direction, bool accepted)
{
    return [=](double* d) {
        std::vector<double*> rows(H);
        for (unsigned y = 0; y < H; ++y)
            rows[y] = d + size_t(y) * W;
        // Checks only whether the call was accepted; the data itself is compared by the caller.
        EXPECT_EQ(accepted, CosineTransform2D(rows.data(), H, W, direction));
    };
}

std::function<void(double*)> NDTransform(std::vector<unsigned> dims, int direction)
{
    return [=](double* d) {
        // A leading zero makes the dimensions one-based, as ComplexFFTND reads them.
        std::vector<unsigned> oneBased(1, 0);
        oneBased.insert(oneBased.end(), dims.begin(), dims.end());
        ComplexFFTND(d - 1, oneBased.data(), int(dims.size()), direction);
    };
}

} // namespace


TEST(TransformSizes, RefusedSizesLeaveTheDataAndWhatFollowsUntouched)
{
    // Every routine works on the start of a buffer that is larger than its
    // data: a refused size changes nothing, also past the end of the data.
    auto planar = PlanarTransform;
    auto cosine2D = [](unsigned H, unsigned W, int direction) {
        return CosineTransform2DOn(H, W, direction, false);
    };
    auto nd = NDTransform;
    struct Case {
        const char* what;
        std::function<void(double*)> transform;
    } cases[] = {
        {"complex 3", [](double* d) { ComplexFFT(d - 1, 3, 1); }},
        {"complex 12 inverse", [](double* d) { ComplexFFT(d - 1, 12, -1); }},
        {"real 1", [](double* d) { RealFFT(d - 1, 1, 1); }},
        {"real 6 inverse", [](double* d) { RealFFT(d - 1, 6, -1); }},
        {"real 24", [](double* d) { RealFFT(d - 1, 24, 1); }},
        {"cosine 1 inverse", [](double* d) { CosineTransform(d - 1, 1, -1); }},
        {"cosine 6", [](double* d) { CosineTransform(d - 1, 6, 1); }},
        {"cosine 12 inverse", [](double* d) { CosineTransform(d - 1, 12, -1); }},
        {"cosine -4", [](double* d) { CosineTransform(d - 1, -4, 1); }},
        {"2D cosine one row", cosine2D(1, 8, 1)},
        {"2D cosine 6 columns inverse", cosine2D(4, 6, -1)},
        {"2D cosine direction 0", cosine2D(4, 4, 0)},
        {"2D one row", planar(1, 8, 1)},
        {"2D one row inverse", planar(1, 4, -1)},
        {"2D one column", planar(8, 1, 1)},
        {"2D 6 columns", planar(4, 6, 1)},
        {"2D 3 rows inverse", planar(3, 8, -1)},
        {"n-dimensional 3 x 4", nd({3, 4}, 1)},
        {"n-dimensional 4 x 6 inverse", nd({4, 6}, -1)},
        {"n-dimensional 4 x 0", nd({4, 0}, 1)},
        {"n-dimensional product beyond the address range", nd({1u << 31, 1u << 31, 1u << 31}, 1)},
    };
    for (const Case& c : cases) {
        // 128 doubles exceed the data any of these sizes would cover, the product case aside, so
        // an untouched tail shows nothing was written past the data.
        std::vector<double> buffer = RandomValues(128, 41), original = buffer;
        c.transform(buffer.data());
        size_t same = 0;
        // Exact comparison finds the first changed double; untouched values must keep their bits.
        while (same < buffer.size() && buffer[same] == original[same])
            ++same;
        EXPECT_EQ(buffer.size(), same) << c.what << ": the first change";
    }
}

// ---- Thread counts -------------------------------------------------------------------

TEST(TransformsOnThreads, EveryThreadCountGivesTheSameBits)
{
    // Sides of different lengths, so that the rows pass, the columns pass
    // and the row pairs all split differently; the batches of 8 transforms
    // end in a partial one where the count allows.
    auto planar = PlanarTransform;
    auto cosine2D = [](unsigned H, unsigned W, int direction) {
        return CosineTransform2DOn(H, W, direction, true);
    };
    auto nd = NDTransform;
    struct Case {
        const char* what;
        // The count of doubles the transform reads and writes, sizing the buffer.
        size_t size;  // doubles, with the Nyquist column after a real field
        std::function<void(double*)> transform;
    } cases[] = {
        {"2D 128 x 64", 128 * 64 + 2 * 128, planar(128, 64, 1)},
        {"2D 16 x 1024 inverse", 16 * 1024 + 2 * 16, planar(16, 1024, -1)},
        {"2D 512 x 4", 512 * 4 + 2 * 512, planar(512, 4, 1)},
        {"2D 2 x 256", 2 * 256 + 2 * 2, planar(2, 256, 1)},
        // Rows of one complex value: no batches along the rows.
        {"2D 256 x 2", 256 * 2 + 2 * 256, planar(256, 2, 1)},
        {"2D 128 x 2 inverse", 128 * 2 + 2 * 128, planar(128, 2, -1)},
        {"2D cosine 256 x 32", 256 * 32, cosine2D(256, 32, 1)},
        {"2D cosine 8 x 512 inverse", 8 * 512, cosine2D(8, 512, -1)},
        {"2D cosine 2 x 128", 2 * 128, cosine2D(2, 128, 1)},
        {"2D cosine 64 x 2 inverse", 64 * 2, cosine2D(64, 2, -1)},
        {"n-dimensional 4 x 8 x 128", 2 * 4 * 8 * 128, nd({4, 8, 128}, 1)},
        {"n-dimensional 256 x 16 inverse", 2 * 256 * 16, nd({256, 16}, -1)},
    };
    for (const Case& c : cases) {
        // Each call builds a fresh buffer from the same seed, so every run starts from identical
        // input.
        auto transformed = [&] {
            std::vector<double> buffer = RandomValues(c.size, 53);
            c.transform(buffer.data());
            return buffer;
        };
        ExpectOnMoreThreads(transformed, [&](const std::vector<double>& one,
                                             const std::vector<double>& many, int threads) {
            // SameBits demands exact equality, not a tolerance, between the results compared.
            EXPECT_TRUE(SameBits(one, many)) << c.what << " on " << threads << " threads";
        });
    }
}
