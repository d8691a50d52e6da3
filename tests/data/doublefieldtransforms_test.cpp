// DoubleField transforms: FFT, cosine transform, least-squares unwrapping,
// step functions, spectrum-mask evaluations and fringe images.

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "processing/spectrummask.h"
#include "tests/data/doublefields.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Half a turn; the step-function tests pass it as the jump threshold, and the fringe tests build
// phases from it.
const double kPi = 3.141592653589793;

// Folds any angle into the range of atan2, -pi to pi. For example, Wrap(4.0) gives 4 - 2*pi, about
// -2.283.
double Wrap(double v)
{
    return std::atan2(std::sin(v), std::cos(v));
}

// A smooth phase of several fringes over the field.
double SmoothPhase(int x, int y, int w, int h)
{
    // The coordinates are scaled by the field size, so every size gets the same shape: u runs from
    // -0.4 to just under 0.6 and v from -0.55 to just under 0.45, and the linear terms add a tilt
    // to the quadratic.
    double u = double(x) / w - 0.4, v = double(y) / h - 0.55;
    return 14 * (u * u + 0.7 * v * v) + 3 * u - 2 * v;
}

DoubleField WrappedSmooth(int w, int h)
{
    // Tagged KIND_PHASE_MOD_2PI because UnwrapDCT and the step-function scans refuse fields of
    // other kinds, as the refusal cases below show.
    return FieldFrom(w, h, [&](int x, int y) { return Wrap(SmoothPhase(x, y, w, h)); },
                     KIND_PHASE_MOD_2PI);
}

// The largest deviation of f from phase(x, y) over w x h pixels after
// removing the mean difference.
template <class Phase>
double DeviationUpToConstant(const DoubleField& f, int w, int h, Phase phase)
{
    // Unwrapping can only recover a phase up to an added constant. So the mean difference is taken
    // out first, and the largest remaining residual measures the error. f is indexed directly, so
    // it must hold at least w x h values.
    double mean = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mean += f.rows[y][x] - phase(x, y);
    mean /= double(w) * h;
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::fabs(f.rows[y][x] - phase(x, y) - mean));
    return worst;
}

double DeviationFromSmooth(const DoubleField& f, int w, int h)
{
    // w and h must be the ones the field was built with, since SmoothPhase scales its coordinates
    // by them.
    return DeviationUpToConstant(f, w, h, [&](int x, int y) { return SmoothPhase(x, y, w, h); });
}

ByteArray NoMask(const DoubleField& f)
{
    // One bit per pixel, rounded up to whole bytes: 40 x 30 pixels give (1200 + 7) / 8 = 150
    // bytes. Used as the mask that excludes no pixel; setting a bit with SetMaskBit masks that
    // pixel.
    return ByteArray(int((size_t(f.width) * f.height + 7) / 8), true);
}

TEST(DoubleFieldFFT, SizesAndConstantField)
{
    // Six columns are refused, while the eight columns below are accepted.
    DoubleField odd(6, 8, true);
    EXPECT_TRUE(odd.FFT().IsEmpty());

    DoubleField f(2.5, 8, 8);
    f.SetFormat("%.4f");
    // The spectrum of an 8 x 8 field has 8 columns and two more rows than the field, 10. It keeps
    // the input's number format.
    DoubleField s(f.FFT());
    ASSERT_FALSE(s.IsEmpty());
    EXPECT_EQ(8, s.width);
    EXPECT_EQ(10, s.height);
    EXPECT_EQ(KIND_FREQUENCY, s.kind);
    EXPECT_STREQ("%.4f", s.GetFormat());
    // The zero-frequency term is the unnormalised sum, 2.5 * 64 = 160, and a constant field has
    // nothing at any other frequency.
    EXPECT_DOUBLE_EQ(2.5 * 64, s.rows[0][0]);
    double rest = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (x || y)
                rest += std::fabs(s.rows[y][x]);
    EXPECT_NEAR(0.0, rest, 1e-12);
    EXPECT_TRUE(s.FFT().IsEmpty());  // a spectrum is not transformed again
}

TEST(DoubleFieldDCT, InverseUndoesTheTransform)
{
    DoubleField f = FieldFrom(16, 8, [](int x, int y) { return std::sin(x * 0.3) + y * y - 0.1 * x * y; });
    std::vector<double> original = ValuesOf(f);
    ASSERT_TRUE(f.DCT());
    // The zero frequency is the plain sum.
    double sum = 0;
    for (double v : original)
        sum += v;
    EXPECT_NEAR(sum, f.rows[0][0], 1e-9);
    // The inverse undoes the scaling of the forward transform, so the round trip matches to 1e-12
    // rather than only up to a factor.
    ASSERT_TRUE(f.InverseDCT());
    std::vector<double> back = ValuesOf(f);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(original[i], back[i], 1e-12);

    DoubleField odd = FieldFrom(6, 8, [](int x, int y) { return x + 10.0 * y; });
    std::vector<double> before = ValuesOf(odd);
    // An odd width is refused in both directions, and the values stay untouched, as the comparison
    // with before confirms.
    EXPECT_FALSE(odd.DCT());
    EXPECT_FALSE(odd.InverseDCT());
    EXPECT_EQ(before, ValuesOf(odd));
}

TEST(DoubleFieldUnwrapDCT, WrappedSmoothPhaseComesBackUpToAConstant)
{
    const int W = 64, H = 32;
    DoubleField wrapped = WrappedSmooth(W, H);
    wrapped.SetFormat("%.3f");
    DoubleField u(wrapped.UnwrapDCT());
    ASSERT_FALSE(u.IsEmpty());
    EXPECT_EQ(W, u.width);
    EXPECT_EQ(H, u.height);
    EXPECT_EQ(KIND_PHASE, u.kind);
    // Unlike the FFT spectrum, the unwrapped result does not take over the input's format.
    EXPECT_EQ(nullptr, u.format.data);
    EXPECT_LT(DeviationFromSmooth(u, W, H), 1e-9);
    // The input stays as it was.
    EXPECT_EQ(KIND_PHASE_MOD_2PI, wrapped.kind);
    EXPECT_DOUBLE_EQ(Wrap(SmoothPhase(3, 5, W, H)), wrapped.rows[5][3]);
}

TEST(DoubleFieldUnwrapDCT, LinearRampAndPaddedSizes)
{
    // A ramp of 0.9 rad per column: exact up to a constant.
    DoubleField ramp = FieldFrom(32, 16, [](int x, int) { return Wrap(0.9 * x); }, KIND_PHASE_MOD_2PI);
    DoubleField u(ramp.UnwrapDCT());
    ASSERT_FALSE(u.IsEmpty());
    // Each neighbouring wrapped difference is 0.9 or 0.9 - 2*pi; both re-wrap to 0.9, so every
    // column step of the result must be 0.9 up to rounding.
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 32; ++x)
            ASSERT_NEAR(0.9, u.rows[y][x] - u.rows[y][x - 1], 1e-9);

    DoubleField wide = FieldFrom(100, 64, [](int x, int) { return Wrap(0.5 * x); }, KIND_PHASE_MOD_2PI);
    DoubleField padded(wide.UnwrapDCT());
    // 100 columns are not a power of two, so the result is padded to the next one, 128; the 64
    // rows are kept as they are.
    EXPECT_EQ(128, padded.width);
    EXPECT_EQ(64, padded.height);

    // With neither 100 nor 60 a power of two, the field is refused, whereas a single such side is
    // padded above.
    DoubleField neither(100, 60, true);
    neither.kind = KIND_PHASE_MOD_2PI;
    EXPECT_TRUE(neither.UnwrapDCT().IsEmpty());
    DoubleField unwrapped(32, 32, true);
    // A field already of kind KIND_PHASE is refused as well.
    unwrapped.kind = KIND_PHASE;
    EXPECT_TRUE(unwrapped.UnwrapDCT().IsEmpty());
}

TEST(DoubleFieldUnwrapDCT, RampOfTwoHundredTurnsKeepsItsPrecision)
{
    // About 198 turns over 1024 x 64 without noise: the lowest frequencies
    // carry the ramp, and their eigenvalues must not lose digits.
    const int W = 1024, H = 64;
    // 1.2 rad per column and 0.3 per row give 1023 * 1.2 + 63 * 0.3 = 1246.5 rad across the field,
    // about 198 turns.
    auto ramp = [](int x, int y) { return 1.2 * x + 0.3 * y; };
    DoubleField wrapped = FieldFrom(W, H, [&](int x, int y) { return Wrap(ramp(x, y)); },
                                    KIND_PHASE_MOD_2PI);
    DoubleField u(wrapped.UnwrapDCT());
    ASSERT_EQ(W, u.width);
    ASSERT_EQ(H, u.height);
    EXPECT_LT(DeviationUpToConstant(u, W, H, ramp), 1e-10);
}

TEST(DoubleFieldStepFunction, ScanAndUnwrapByImage)
{
    const int W = 40, H = 30;
    DoubleField wrapped = WrappedSmooth(W, H);
    ByteArray mask = NoMask(wrapped);
    ByteField steps(W, H, true);
    // Scans from the start pixel (20, 15) with a jump threshold of pi and writes the steps into
    // steps; UnwrapByImage then builds the unwrapped phase from those steps.
    ASSERT_TRUE(wrapped.StepFunctionScan(steps, mask, 20, 15, kPi));
    DoubleField u(wrapped.UnwrapByImage(steps));
    ASSERT_FALSE(u.IsEmpty());
    EXPECT_EQ(KIND_PHASE, u.kind);
    EXPECT_LT(DeviationFromSmooth(u, W, H), 1e-9);

    ByteField spiralSteps(W, H, true);
    // The spiral scan accepts the same start, mask and threshold.
    ASSERT_TRUE(wrapped.StepFunctionSpiral(spiralSteps, mask, 20, 15, kPi));

    // The refusals that follow are a steps field one column narrower, a start x of W past the last
    // column, a NaN threshold, and a mask one byte short of 150. A field of kind KIND_2D_DATA
    // rather than a wrapped phase is refused too.
    ByteField small(W - 1, H, true);
    EXPECT_FALSE(wrapped.StepFunctionScan(small, mask, 20, 15, kPi));
    EXPECT_FALSE(wrapped.StepFunctionScan(steps, mask, W, 15, kPi));
    EXPECT_FALSE(wrapped.StepFunctionScan(steps, mask, 20, 15, NAN));
    ByteArray shortMask(int((W * H + 7) / 8 - 1), true);
    EXPECT_FALSE(wrapped.StepFunctionScan(steps, shortMask, 20, 15, kPi));
    DoubleField plain = FieldFrom(W, H, [](int, int) { return 0.0; });
    EXPECT_FALSE(plain.StepFunctionScan(steps, mask, 20, 15, kPi));
}

TEST(DoubleFieldStepFunction, RectangleStartsOnTheBorder)
{
    DoubleField wrapped = WrappedSmooth(40, 30);
    ByteArray mask = NoMask(wrapped);
    ByteField steps(40, 30, true);
    // The scan accepts a start on the rectangle's corner at (5, 5), while the spiral refuses it
    // there and accepts (10, 10) inside. 127 is also the value the seeds receive in the next test.
    EXPECT_TRUE(wrapped.StepFunctionScanRect(steps, mask, 5, 5, 5, 5, 30, 20, 127, kPi));
    EXPECT_FALSE(wrapped.StepFunctionSpiralRect(steps, mask, 5, 5, 5, 5, 30, 20, 127, kPi));
    EXPECT_TRUE(wrapped.StepFunctionSpiralRect(steps, mask, 10, 10, 5, 5, 30, 20, 127, kPi));
    // The start must lie in the rectangle and the rectangle in the field.
    EXPECT_FALSE(wrapped.StepFunctionScanRect(steps, mask, 4, 5, 5, 5, 30, 20, 127, kPi));
    // Giving 40 in place of 30 pushes the rectangle past the field's 40 columns, since it starts
    // at x = 5.
    EXPECT_FALSE(wrapped.StepFunctionScanRect(steps, mask, 5, 5, 5, 5, 40, 20, 127, kPi));
}

TEST(DoubleFieldStepFunction, SeedsGrowOneStepFunctionAndMarkTheMask)
{
    const int W = 40, H = 30;
    DoubleField wrapped = WrappedSmooth(W, H);
    ByteArray mask = NoMask(wrapped);
    // The left half of the field is cut off from the right by a masked
    // column, so the second seed has a region of its own.
    for (int y = 0; y < H; ++y)
        SetMaskBit(mask.data, unsigned(y * W + 20));
    IntField seeds(2, 2, true, 0);
    // Each seed row holds x then y: (5, 5) and (30, 10), one on each side of the masked column, as
    // the checks of steps.rows[y][x] below confirm.
    seeds.rows[0][0] = 5;
    seeds.rows[0][1] = 5;
    seeds.rows[1][0] = 30;
    seeds.rows[1][1] = 10;
    ByteField steps(wrapped.StepFunctionFromSeeds(seeds, mask, kPi, false));
    ASSERT_FALSE(steps.IsEmpty());
    EXPECT_EQ(127, steps.rows[5][5]);
    EXPECT_EQ(127, steps.rows[10][30]);
    EXPECT_EQ(0, steps.rows[0][20]);  // masked: never written
    // Growing from a seed sets that seed's own bit in the mask passed in. That is why a fresh mask
    // is made for the calls below.
    EXPECT_EQ(1, GetMaskBit(mask.data, unsigned(5 * W + 5)));
    EXPECT_EQ(1, GetMaskBit(mask.data, unsigned(10 * W + 30)));

    seeds.rows[1][0] = W;  // a seed outside
    ByteArray fresh = NoMask(wrapped);
    // A seed whose x equals W lies outside the field, and a seed table three columns wide is
    // refused too.
    EXPECT_TRUE(wrapped.StepFunctionFromSeeds(seeds, fresh, kPi, true).IsEmpty());
    IntField wide(3, 1, true, 0);
    EXPECT_TRUE(wrapped.StepFunctionFromSeeds(wide, fresh, kPi, true).IsEmpty());
}

// A spectrum-mask grid of the layout with the Nyquist frequencies: point
// (u, v) stands for the frequency (u - cx, v - cy).
struct SpectrumMask {
    // The grid is one larger than the field in each direction. For 16 x 8, gw = 17 and gh = 9, so
    // the centre is cx = 8, cy = 4.
    long gw, gh, cx, cy;
    ByteArray bits;
    SpectrumMask(int W, int H) : gw(W + 1), gh(H + 1), cx(gw / 2), cy(gh / 2)
    {
        // For the 16 x 8 grid this is (17 * 9 + 7) / 8 = 20 bytes.
        bits.Create(int((gw * gh + 7) / 8), true);
    }
    // Frequency (k, j) is bit (j + cy) * gw + k + cx; on the 16 x 8 grid, Remove(2, 1) sets bit 5
    // * 17 + 10 = 95. A set bit removes the frequency, and a clear one keeps it.
    void Remove(long k, long j) { SetMaskBit(bits.data, unsigned((j + cy) * gw + k + cx)); }
    void RemoveAll()
    {
        // Sets every bit, including the padding bits past gw * gh in the last byte, so only the
        // frequencies later passed to Keep survive.
        for (int i = 0; i < bits.length; ++i)
            bits.data[i] = 0xFF;
    }
    void Keep(long k, long j) { ClearMaskBit(bits.data, unsigned((j + cy) * gw + k + cx)); }
};

TEST(DoubleFieldSpectrumMask, AllOpenFilterGivesTheFieldBack)
{
    const int W = 16, H = 8;
    DoubleField f = FieldFrom(W, H, [](int x, int y) { return std::cos(0.4 * x) + 0.3 * y; });
    DoubleField s(f.FFT());
    SpectrumMask open(W, H);
    double lo = -1, hi = -1;
    // lo and hi start at -1 so the checks can see that the call wrote them.
    DoubleField back(s.InverseFFTMasked(open.bits, &lo, &hi, 1, true));
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(W, back.width);
    EXPECT_EQ(H, back.height);
    EXPECT_EQ(KIND_2D_DATA, back.kind);
    EXPECT_EQ(0.0, lo);
    EXPECT_EQ(0.0, hi);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_NEAR(f.rows[y][x], back.rows[y][x], 1e-12);

    // The image of the filtered field spans the grey values over its range.
    double minimum = 0, maximum = 0;
    ByteField image(s.FilteredImage(open.bits, &minimum, &maximum, 1, true));
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_NEAR(f.Min(), minimum, 1e-12);
    EXPECT_NEAR(f.Max(), maximum, 1e-12);
    int xMin, yMin, xMax, yMax;
    f.Min(&xMin, &yMin);
    f.Max(&xMax, &yMax);
    // The pixel holding the field's minimum gets grey 0, and the one holding its maximum gets 255.
    EXPECT_EQ(0, image.rows[yMin][xMin]);
    EXPECT_EQ(255, image.rows[yMax][xMax]);

    // A filter that is not point-symmetric is refused only when checked.
    SpectrumMask lopsided(W, H);
    // Removing (2, 1) without its mirror (-2, -1) breaks point symmetry.
    lopsided.Remove(2, 1);
    EXPECT_TRUE(s.InverseFFTMasked(lopsided.bits, nullptr, nullptr, 1, true).IsEmpty());
    EXPECT_FALSE(s.InverseFFTMasked(lopsided.bits, nullptr, nullptr, 1, false).IsEmpty());
    EXPECT_TRUE(s.FilteredImage(lopsided.bits, nullptr, nullptr, 1, true).IsEmpty());
    // A field that is not a spectrum is refused even without the check.
    EXPECT_TRUE(f.InverseFFTMasked(open.bits, nullptr, nullptr, 1, false).IsEmpty());
}

TEST(DoubleFieldSpectrumMask, FourierPhaseOfACarrierFringePattern)
{
    const int W = 64, H = 64;
    const double f0 = 12;
    auto phase = [&](int x, int y) {
        double u = x - 32.0, v = y - 32.0;
        // A carrier of f0 = 12 fringes across the 64 columns plus a Gaussian bump of 1.2 rad at
        // the centre.
        return 2 * kPi * f0 * x / W + 1.2 * std::exp(-(u * u + v * v) / 400.0);
    };
    DoubleField image = FieldFrom(W, H, [&](int x, int y) { return 120 + 80 * std::cos(phase(x, y)); });
    DoubleField s(image.FFT());
    SpectrumMask sideband(W, H);
    sideband.RemoveAll();
    // Keeps a 13 x 13 box around (-12, 0), with k from -18 to -6 and j from -6 to 6. The box holds
    // one sideband of the carrier and not the zero frequency.
    for (long j = -6; j <= 6; ++j)
        for (long k = -f0 - 6; k <= -f0 + 6; ++k)
            sideband.Keep(k, j);
    ByteArray validity;
    DoubleField p(s.FourierPhase(sideband.bits, validity, true));
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, p.kind);
    EXPECT_EQ(W, p.width);
    EXPECT_EQ(H, p.height);
    // One validity bit per pixel: 64 * 64 / 8 = 512 bytes.
    EXPECT_EQ(H * W / 8, validity.length);
    // Away from the edges, where the cut-off sideband rings, the phase is
    // that of the pattern.
    for (int y = 8; y < H - 8; ++y)
        for (int x = 8; x < W - 8; ++x)
            ASSERT_NEAR(0.0, Wrap(p.rows[y][x] - phase(x, y)), 0.02) << x << " " << y;

    // A mask of another size is refused, checked or not.
    ByteArray other(sideband.bits.length - 1, true);
    EXPECT_TRUE(s.FourierPhase(other, validity, true).IsEmpty());
    EXPECT_TRUE(s.FourierPhase(other, validity, false).IsEmpty());
    // The image itself is not a spectrum and is refused.
    EXPECT_TRUE(image.FourierPhase(sideband.bits, validity, false).IsEmpty());
}

TEST(DoubleFieldFringeImage, GreyValuesAndRefusals)
{
    DoubleField p = FieldOf(3, 1, {0.0, -kPi / 2, kPi / 2}, KIND_PHASE_MOD_2PI);
    ByteField img(p.FringeImage(100, 200, 1.0, 0.0));
    ASSERT_FALSE(img.IsEmpty());
    // The three grey values match 150 + 50 * sin(phase) between the bounds 100 and 200: phase 0
    // gives 150, -pi/2 gives 100 and pi/2 gives 200.
    EXPECT_EQ(150, img.rows[0][0]);
    EXPECT_EQ(100, img.rows[0][1]);
    EXPECT_EQ(200, img.rows[0][2]);
    // Refused: equal bounds, an upper bound of 256 outside the byte range, a NaN third argument,
    // and a phase of kind KIND_PHASE rather than a wrapped one.
    EXPECT_TRUE(p.FringeImage(0, 0, 1.0, 0.0).IsEmpty());
    EXPECT_TRUE(p.FringeImage(10, 256, 1.0, 0.0).IsEmpty());
    EXPECT_TRUE(p.FringeImage(10, 20, NAN, 0.0).IsEmpty());
    p.kind = KIND_PHASE;
    EXPECT_TRUE(p.FringeImage(100, 200, 1.0, 0.0).IsEmpty());
}

}  // namespace

namespace {

// A wrapped phase of many fringes with a little noise, so that the
// gradients take every branch of the wrapping.
DoubleField NoisyWrapped(int w, int h)
{
    return FieldFrom(w, h,
                     [&](int x, int y) {
                         // A bounded term of amplitude 0.4 that changes from pixel to pixel.
                         double noise = 0.4 * std::sin(12.9898 * x + 78.233 * y);
                         // Tripling the smooth phase and adding 0.7 rad per column steepens it
                         // before it is wrapped.
                         return Wrap(3 * SmoothPhase(x, y, w, h) + 0.7 * x + noise);
                     },
                     KIND_PHASE_MOD_2PI);
}

} // namespace

TEST(DoubleFieldTransformsOnThreads, EveryThreadCountGivesTheSameBits)
{
    struct Case {
        const char* what;
        // Each case builds its input inside run, so every call starts from the same fresh field.
        std::function<DoubleField()> run;
    } cases[] = {
        {"unwrapping 100 x 64, padded to 128 columns",
         [] { return DoubleField(NoisyWrapped(100, 64).UnwrapDCT()); }},
        {"unwrapping 64 x 37, padded to 64 rows",
         [] { return DoubleField(NoisyWrapped(64, 37).UnwrapDCT()); }},
        {"unwrapping 256 x 32", [] { return DoubleField(NoisyWrapped(256, 32).UnwrapDCT()); }},
        {"cosine transform 32 x 256",
         [] {
             DoubleField f = NoisyWrapped(32, 256);
             EXPECT_TRUE(f.DCT());
             return f;
         }},
        {"inverse cosine transform 512 x 16",
         [] {
             DoubleField f = NoisyWrapped(512, 16);
             EXPECT_TRUE(f.InverseDCT());
             return f;
         }},
        {"FFT 64 x 128", [] { return DoubleField(NoisyWrapped(64, 128).FFT()); }},
    };
    for (const Case& c : cases) {
        // ExpectOnMoreThreads gets the run and a checker whose arguments, going by their names,
        // are the result on one thread, the result on more threads and that thread count.
        ExpectOnMoreThreads(c.run, [&](const DoubleField& one, const DoubleField& many, int threads) {
            ASSERT_FALSE(one.IsEmpty()) << c.what;
            ASSERT_EQ(one.width, many.width) << c.what;
            ASSERT_EQ(one.height, many.height) << c.what;
            const size_t bytes = size_t(one.width) * size_t(one.height) * sizeof(double);
            // memcmp compares the bits of all width * height doubles from rows[0], so the rows
            // must be one contiguous block. Any difference in the last bit of rounding, or 0.0
            // against -0.0, fails.
            EXPECT_EQ(0, memcmp(one.rows[0], many.rows[0], bytes)) << c.what << " on " << threads << " threads";
        });
    }
}
