// Holographic reconstruction: complex field helpers, reference waves, the
// impulse response and the Fresnel transforms against analytic fields.

#include "fieldkernels/holography.h"

#include "data/bytefield.h"
#include "data/doublefield.h"
#include "base/progress.h"
#include "base/seams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// Checks the holography kernels against fields worked out by hand. Complex fields hold interleaved
// real and imaginary doubles in each row; At and ComplexOf read and write that layout. HeNe
// supplies shared optical parameters that each test then adjusts. ExpectPointSourceWave checks a
// convolution result against the circularly shifted, sampled spherical wave of one bright pixel.
// Tests that script a progress abort reset the seams before and after, so no scripted abort leaks
// into later tests.
const double kPi = 3.141592653589793;
using Complex = std::complex<double>;

Complex At(const DoubleField& c, int i, int j)
{
    // Complex pixel i of row j takes doubles 2i and 2i + 1, so a row of width w doubles holds w /
    // 2 pixels.
    return Complex(c.rows[j][2 * i], c.rows[j][2 * i + 1]);
}

DoubleField ComplexOf(int n, int h, const std::vector<Complex>& values)
{
    // Only row 0 is written, so values.size() must not exceed n; any other rows stay as the
    // constructor leaves them.
    DoubleField c(2 * n, h, true);
    for (size_t k = 0; k < values.size(); ++k) {
        c.rows[0][2 * k] = values[k].real();
        c.rows[0][2 * k + 1] = values[k].imag();
    }
    return c;
}

// Lengths in metres: a HeNe laser, 10 µm pixels, 0.2 m distance.
FresnelParameters HeNe()
{
    FresnelParameters p;
    p.Lambda = 632.8e-9;
    p.DetectDX = 10e-6;
    // DY differs from DX, so a kernel that used the wrong pitch on one axis fails the
    // spherical-wave checks.
    p.DetectDY = 8e-6;
    p.DRec = 0.2;
    p.Amplitude = 1.0;
    return p;
}

TEST(ComplexFields, PhaseIntensityAmplitude)
{
    // Worked values: arg(i) = pi/2, arg(-1) = pi, |3 + 4i|^2 = 25 and |3 + 4i| = 5.
    DoubleField c = ComplexOf(3, 1, {{0, 1}, {3, 4}, {-1, 0}});
    DoubleField phase(ComplexToPhase(c));
    ASSERT_EQ(3, phase.width);
    EXPECT_EQ(KIND_PHASE_MOD_2PI, phase.kind);
    EXPECT_DOUBLE_EQ(kPi / 2, phase.rows[0][0]);
    EXPECT_DOUBLE_EQ(kPi, phase.rows[0][2]);
    DoubleField intensity(ComplexToIntensity(c));
    EXPECT_DOUBLE_EQ(25, intensity.rows[0][1]);
    DoubleField amplitude(ComplexToAmplitude(c));
    EXPECT_DOUBLE_EQ(5, amplitude.rows[0][1]);

    // A width of 5 doubles cannot hold whole complex pairs, and the helpers answer such a field,
    // or an empty one, with an empty field.
    DoubleField odd(5, 2, true);
    EXPECT_TRUE(ComplexToPhase(odd).IsEmpty());
    EXPECT_TRUE(ComplexToIntensity(DoubleField()).IsEmpty());
}

TEST(ComplexFields, ProductAndQuadrantSwap)
{
    DoubleField a = ComplexOf(2, 1, {{1, 2}, {0, 1}});
    DoubleField b = ComplexOf(2, 1, {{3, -1}, {0, 1}});
    DoubleField p(ComplexProduct(a, b));
    // (1 + 2i)(3 - i) = 3 - i + 6i + 2 = 5 + 5i, and i * i = -1.
    EXPECT_EQ(Complex(5, 5), At(p, 0, 0));
    EXPECT_EQ(Complex(-1, 0), At(p, 1, 0));
    EXPECT_EQ(Complex(1, 2), At(a, 0, 0));  // the factors stay
    DoubleField wider(6, 1, true);
    // A is 4 doubles wide and this field is 6, so the in-place product is refused.
    EXPECT_FALSE(a.ComplexMultiply(wider));

    // This is 8 doubles by 4 rows, i.e. 4 x 4 complex pixels, with value i at flat index i.
    DoubleField q(8, 4, false);
    for (int i = 0; i < 32; ++i)
        q.rows[0][i] = i;
    ASSERT_TRUE(q.SwapQuadrants());
    // 2 * 8 + 4 is row 2, complex column 2, the first pixel of the lower right quarter.
    EXPECT_EQ(2 * 8 + 4, q.rows[0][0]);  // the lower right quarter moved up left
    EXPECT_EQ(2 * 8 + 5, q.rows[0][1]);  // with its pairs whole
    ASSERT_TRUE(q.SwapQuadrants());
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(i, q.rows[0][i]);
}

TEST(ReferenceWaves, PlaneAndSphericalWaves)
{
    FresnelParameters p = HeNe();
    p.Amplitude = 2.5;
    p.Angle = 0.01;
    DoubleField plane(ReferenceWaveComplex(p, 8, 3));
    ASSERT_EQ(16, plane.width);
    // A tilted plane wave advances in phase by k * DX * sin(angle) from one pixel to the next
    // along x.
    double step = 2 * kPi / p.Lambda * p.DetectDX * std::sin(p.Angle);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(2.5, std::abs(At(plane, i, j)), 1e-12);
            if (i) {
                Complex ratio = At(plane, i, j) / At(plane, i - 1, j);
                // Rotating the neighbour ratio back by one step must leave no phase.
                EXPECT_NEAR(0.0, std::arg(ratio * std::polar(1.0, -step)), 1e-9);
            }
        }

    p.RefType = 1;
    p.SourceX = 1e-5;
    p.SourceY = -2e-5;
    p.SourceZ = 0.5;
    DoubleField phase(ReferenceWavePhase(p, 8, 4));
    // The source sits SourceX right of the detector centre along x and SourceY against the row
    // direction along y.
    double cx = 8 * p.DetectDX / 2 + p.SourceX, cy = 4 * p.DetectDY / 2 - p.SourceY;
    // 0.25 is SourceZ squared, 0.5^2. The pixel checked is column 3, row 2, at x = 3 DX and y = 2
    // DY.
    double r = std::sqrt(std::pow(3 * p.DetectDX - cx, 2) + 0.25 + std::pow(2 * p.DetectDY - cy, 2));
    EXPECT_NEAR(2 * kPi / p.Lambda * r, phase.rows[2][3], 1e-6);

    // For RefType 2 the phase form is a field of zeros, while the complex form is empty.
    p.RefType = 2;
    DoubleField zeros(ReferenceWavePhase(p, 4, 4));
    ASSERT_FALSE(zeros.IsEmpty());
    EXPECT_EQ(0.0, zeros.rows[3][3]);
    EXPECT_TRUE(ReferenceWaveComplex(p, 4, 4).IsEmpty());
}

TEST(ImpulseResponse, ModulusAtTheCentreIsOneOverLambdaD)
{
    FresnelParameters p = HeNe();
    // Shifts of -4 and -2 put x = y = 0 at pixel (4, 2), so rho there equals DRec, the modulus is
    // 1/(lambda d) and the phase is pi/4 - k d.
    p.XShift = -4;
    p.YShift = -2;
    DoubleField g(ImpulseResponse(p, 8, 4));
    ASSERT_FALSE(g.IsEmpty());
    EXPECT_NEAR(1 / (p.Lambda * p.DRec), std::abs(At(g, 4, 2)), 1e-6);
    double phase = kPi / 4 - 2 * kPi / p.Lambda * p.DRec;
    // std::remainder wraps the phase difference into [-pi, pi] before it is compared with zero.
    EXPECT_NEAR(0.0, std::remainder(std::arg(At(g, 4, 2)) - phase, 2 * kPi), 1e-6);
}

// The spherical wave of a point source at pixel (m, n), circularly
// shifted, as the convolution must give it: W H sqrt(I) G(i - m, j - n).
void ExpectPointSourceWave(const DoubleField& wave, const FresnelParameters& p, int m, int n,
                           double amplitude)
{
    int W = wave.width / 2, H = wave.height;
    double k = 2 * kPi / p.Lambda;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // Adding W and H before the modulo keeps the index non-negative for pixels left of or
            // above the source.
            int di = (i - m + W) % W, dj = (j - n + H) % H;
            double x = (di + p.XShift) * p.DetectDX, y = (dj + p.YShift) * p.DetectDY;
            double rho = std::sqrt(p.DRec * p.DRec + x * x + y * y);
            // Each pixel is scaled by W * H * amplitude, so a 16 x 8 field with amplitude 10 has a
            // peak of 1280 / (lambda rho).
            Complex expected = double(W) * H * amplitude * std::polar(1 / (p.Lambda * rho), kPi / 4 - k * rho);
            // The tolerance is relative to the expected modulus, which varies with rho.
            ASSERT_NEAR(0.0, std::abs(At(wave, i, j) - expected), 1e-9 * std::abs(expected))
                << i << " " << j;
        }
}

TEST(FresnelConvolution, PointSourceGivesTheSphericalWave)
{
    FresnelParameters p = HeNe();
    ByteField intensity(16, 8, true);
    // An intensity of 100 gives the amplitude 10 passed to the check below.
    intensity.rows[3][5] = 100;
    DoubleField phase(16, 8, true);
    DoubleField wave(ObjectFresnelConvolution(intensity, phase, p, nullptr));
    ASSERT_EQ(32, wave.width);
    ASSERT_EQ(8, wave.height);
    ExpectPointSourceWave(wave, p, 5, 3, 10.0);

    // In the paraxial region the phase differences follow the Fresnel
    // chirp -k (x^2 + y^2) / (2 d).
    double k = 2 * kPi / p.Lambda;
    // Pixel 9 lies four pixels right of the source at 5, so x = 40 micrometres.
    double dx = 4 * p.DetectDX;
    double fresnel = -k * dx * dx / (2 * p.DRec);
    EXPECT_NEAR(0.0, std::remainder(std::arg(At(wave, 9, 3) / At(wave, 5, 3)) - fresnel, 2 * kPi),
                1e-3);
}

TEST(FresnelConvolution, PaddingCentresTheObjectAndKeepsTheInputs)
{
    FresnelParameters p = HeNe();
    // The test expects 6 x 5 to come out as 8 x 8, with the object placed centrally.
    p.NewWidth = 8;
    p.NewHeigth = 6;
    ByteField intensity(6, 5, true);
    intensity.rows[2][2] = 49;
    DoubleField phase(6, 5, true);
    phase.rows[2][2] = 0.5;
    DoubleField wave(ObjectFresnelConvolution(intensity, phase, p, nullptr));
    // 6 x 5 becomes 8 x 8: the point moves by (1, 1), an odd number of
    // doubles, and still reaches the transform as one complex pixel.
    ASSERT_EQ(16, wave.width);
    ASSERT_EQ(8, wave.height);
    DoubleField rotated(wave.Copy());
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            // Removing the object's phase of 0.5 lets the zero-phase point-source check apply.
            Complex v = At(wave, i, j) * std::polar(1.0, -0.5);
            rotated.rows[j][2 * i] = v.real();
            rotated.rows[j][2 * i + 1] = v.imag();
        }
    // The point moved from (2, 2) to (3, 3), and sqrt(49) = 7 is its amplitude.
    ExpectPointSourceWave(rotated, p, 3, 3, 7.0);

    EXPECT_EQ(6, intensity.width);
    EXPECT_EQ(5, phase.height);
    EXPECT_EQ(49, intensity.rows[2][2]);
    EXPECT_EQ(0.5, phase.rows[2][2]);
}

TEST(FresnelSingleFFT, PaddedToPowersOfTwoInputsUnchanged)
{
    FresnelParameters p = HeNe();
    // A width of 20 comes out as 32 complex pixels (64 doubles) and a height of 3 as 4, as the
    // asserts below require.
    p.NewWidth = 20;
    p.NewHeigth = 3;
    ByteField intensity(5, 3, true);
    DoubleField phase(5, 3, true);
    intensity.rows[1][2] = 16;
    phase.rows[1][2] = 1.0;
    DoubleField wave(ObjectFresnelSingleFFT(intensity, phase, p));
    ASSERT_EQ(64, wave.width);
    ASSERT_EQ(4, wave.height);
    EXPECT_EQ(5, intensity.width);
    EXPECT_EQ(3, intensity.height);
    EXPECT_EQ(5, phase.width);
    EXPECT_EQ(1.0, phase.rows[1][2]);
    // A single point transforms into a wave of constant modulus.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 32; ++i)
            ASSERT_NEAR(4.0, std::abs(At(wave, i, j)), 1e-12);

    ByteField hologram(7, 7, true);
    hologram.rows[0][0] = 2;
    // With no size requested, 7 x 7 is padded to 8 x 8; the expected modulus 3 is the value 2
    // times the amplitude 1.5.
    p.NewWidth = p.NewHeigth = 0;
    p.Amplitude = 1.5;
    DoubleField h(HologramFresnelSingleFFT(hologram, p));
    ASSERT_EQ(16, h.width);
    ASSERT_EQ(8, h.height);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            ASSERT_NEAR(3.0, std::abs(At(h, i, j)), 1e-12);
    EXPECT_EQ(7, hologram.width);
}

TEST(FresnelSingleFFT, PlainReferenceKeepsTheHologramRealBeforeTheChirp)
{
    // With d so large that the chirp vanishes, a real hologram of 1 has
    // the transform of a constant: everything in the zero frequency, which
    // the quadrant swap brings to the centre.
    FresnelParameters p = HeNe();
    // With d at 1e30 the quadratic phase k (x^2 + y^2) / (2 d) is negligible.
    p.DRec = 1e30;
    ByteField hologram(8, 4, false);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 8; ++i)
            hologram.rows[j][i] = 1;
    DoubleField h(HologramFresnelSingleFFT(hologram, p));
    ASSERT_FALSE(h.IsEmpty());
    // The sum of 8 x 4 ones is 32, found at the centre (4, 2) after the quadrant swap.
    EXPECT_NEAR(32.0, std::abs(At(h, 4, 2)), 1e-9);
    EXPECT_NEAR(0.0, At(h, 4, 2).imag(), 1e-9);
    EXPECT_NEAR(0.0, std::abs(At(h, 0, 0)), 1e-9);

    // Mean subtraction leaves nothing of a constant hologram.
    p.SuppressZeroOrder = 1;
    DoubleField none(HologramFresnelSingleFFT(hologram, p));
    EXPECT_NEAR(0.0, std::abs(At(none, 4, 2)), 1e-9);
    // An empty hologram gives an empty result.
    EXPECT_TRUE(HologramFresnelSingleFFT(ByteField(), p).IsEmpty());
}

TEST(FresnelConvolution, HologramByConvolutionAndAbort)
{
    FresnelParameters p = HeNe();
    ByteField hologram(8, 8, true);
    hologram.rows[2][6] = 9;
    DoubleField wave(HologramFresnelConvolution(hologram, p, nullptr));
    ASSERT_EQ(16, wave.width);
    ExpectPointSourceWave(wave, p, 6, 2, 9.0);

    // The handle makes the convolution report progress; the scripted abort then empties the
    // result.
    ResetSeams();
    ProgressFrame* handle = nullptr;
    ScriptProgressAbort(1);
    EXPECT_TRUE(HologramFresnelConvolution(hologram, p, &handle).IsEmpty());
    ResetSeams();
}

}  // namespace
