// Display images of 2D data and the views of a packed spectrum.
#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"

#include "processing/fft.h"
#include "processing/spectrummask.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

class DisplayImages : public ::testing::Test {
protected:
    // Sets up the floating-point values the cases below use, such as theInvalidValue and the
    // infinities, before each test.
    void SetUp() override { InitFloatingPoint(); }
    // Resets thePi to M_PI after each test, so a value left by one test cannot shift the phases of
    // the next.
    void TearDown() override { thePi = M_PI; }
};

// The phase jumps of the scan methods a phase display must not follow: the
// one at start and one the user set.
const double kPhaseJumps[] = {M_PI, 2.5};

// Builds a one-row field from the values, with 2D data as the default kind; phase tests pass their
// own kind so that the phase rules apply.
DoubleField Row(const std::vector<double>& values, int kind = KIND_2D_DATA)
{
    DoubleField f(int(values.size()), 1, true);
    for (size_t i = 0; i < values.size(); ++i)
        f.rows[0][i] = values[i];
    f.kind = kind;
    return f;
}

// Flattens the image row by row (y outer, x inner), which is the order the expected vectors list
// their pixels in.
std::vector<int> Pixels(ByteField& image)
{
    std::vector<int> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.rows[y][x]);
    return out;
}

// The packed spectrum of a W x H real field f(x, y).
template <class F>
DoubleField Spectrum(int W, int H, F f)
{
    // The field gets PackedSpectrumRows rows rather than H, because the transform below uses the
    // rows after the H rows of samples.
    int R = int(PackedSpectrumRows(unsigned(W), unsigned(H)));
    DoubleField s(W, R, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            s.rows[y][x] = f(x, y);
    // Transforms the first H rows in place and is given row H, the first row past the samples, for
    // the rest of the packed spectrum.
    RealFFT2D(s.rows, s.rows[H], unsigned(H), unsigned(W), 1);
    // Marks the field as a spectrum; the spectrum views give an empty result for 2D data, as the
    // last check of SpectrumPartsAreSymmetricOrAntisymmetric shows.
    s.kind = KIND_FREQUENCY;
    return s;
}

} // namespace

TEST_F(DisplayImages, LinearMappingWithSentinelAndExplicitBounds)
{
    struct Case {
        std::vector<double> values;
        double lo, hi;
        std::vector<int> expected;
    };
    const double nan = theInvalidValue;
    // The scale runs over 0..251, with 252 for values below the bounds, 253 for values above and
    // 254 for invalid ones; bounds of -DBL_MAX..DBL_MAX select the data's own range. With bounds
    // 0.5..1.5, the value 0 gives 252, 1 gives 126 and 2 gives 253.
    const Case cases[] = {
        {{0, 1, 2}, -DBL_MAX, DBL_MAX, {0, 126, 251}},
        {{0, 1, 2}, 0.5, 1.5, {252, 126, 253}},
        {{0, 1, 2}, thePlusInfinity, theMinusInfinity, {0, 126, 251}},  // reversed: data range
        {{0, nan, 2}, -DBL_MAX, DBL_MAX, {0, 254, 251}},
        {{3, 3}, -DBL_MAX, DBL_MAX, {3, 3}},
        {{300, 300}, -DBL_MAX, DBL_MAX, {44, 44}},
        {{253, 253, nan}, -DBL_MAX, DBL_MAX, {126, 126, 254}},
        {{nan, thePlusInfinity}, -DBL_MAX, DBL_MAX, {254, 254}},
    };
    for (const Case& c : cases) {
        DoubleField f = Row(c.values);
        ByteField image = f.ToByteField(c.lo, c.hi);
        // The message prints the first value and the bounds, to show which case failed.
        EXPECT_EQ(c.expected, Pixels(image)) << c.values[0] << " " << c.lo << " " << c.hi;
    }
}

TEST_F(DisplayImages, RangesBeyondTheLargestDoubleMapLikeAnyOther)
{
    // hi - lo of the first bounds is infinite; (v - lo) * 252 of the last
    // overflows although hi - lo does not.  The indices are those of the
    // scale taken in exact arithmetic.
    struct Case {
        std::vector<double> values;
        double lo, hi;
        std::vector<int> linear;   // ToByteField
        std::vector<int> clipped;  // ToByteFieldClipped
    };
    const double nan = theInvalidValue, inf = thePlusInfinity;
    // The expected indices are floor of the range fraction times 252 for the linear image (capped
    // at 251) and times 256 for the clipped one (capped at 255). For example, -9e307 in
    // -1e308..1e308 lies at 0.05: 0.05 * 252 = 12.6 gives 12 and 0.05 * 256 = 12.8 gives 12, while
    // 9e306 in 0..1e307 gives 226.8 → 226 and 230.4 → 230. The clipped image shows values below
    // the bounds, NaN and infinity as 0, and values above as 255.
    const Case cases[] = {
        {{-1e308, -9e307, 0.0, 9e307, 1e308}, -1e308, 1e308,
         {0, 12, 126, 239, 251}, {0, 12, 128, 243, 255}},
        {{-DBL_MAX, 1.5e308, nan, inf}, -1e308, 1e308, {252, 253, 254, 254}, {0, 255, 0, 0}},
        {{-1e308, 0.0, 9e307, 1e308}, -DBL_MAX, DBL_MAX,  // the data's own range
         {0, 126, 239, 251}, {0, 128, 243, 255}},
        {{0.0, 5e306, 9e306, 1e307}, 0.0, 1e307, {0, 126, 226, 251}, {0, 128, 230, 255}},
    };
    for (const Case& c : cases) {
        DoubleField f = Row(c.values);
        ByteField linear = f.ToByteField(c.lo, c.hi);
        EXPECT_EQ(c.linear, Pixels(linear)) << c.values[0] << " " << c.lo << " " << c.hi;
        ByteField clipped = f.ToByteFieldClipped(c.lo, c.hi);
        EXPECT_EQ(c.clipped, Pixels(clipped)) << c.values[0] << " " << c.lo << " " << c.hi;
    }
}

TEST_F(DisplayImages, PhaseModuloTwoPiShowsMinusPiToPiWhateverThePhaseJump)
{
    DoubleField f = Row({-M_PI, 0.0, M_PI}, KIND_PHASE_MOD_2PI);
    for (double jump : kPhaseJumps) {
        ASSERT_TRUE(SetPhaseJump(jump));
        // Infinite bounds on a phase modulo 2 pi field give the scale -pi..pi for each jump, so 0
        // lands on the middle index 126.
        ByteField image = f.ToByteField(theMinusInfinity, thePlusInfinity);
        EXPECT_EQ((std::vector<int>{0, 126, 251}), Pixels(image)) << jump;
    }
}

TEST_F(DisplayImages, ClippedImageUsesTheFullRange)
{
    DoubleField f = Row({0.0, 0.5, 1.0, 2.0, theInvalidValue});
    // The clipped image has no marker indices: 2.0 above the bounds shows 255 and the invalid
    // pixel shows 0.
    ByteField image = f.ToByteFieldClipped(0.0, 1.0);
    EXPECT_EQ((std::vector<int>{0, 128, 255, 255, 0}), Pixels(image));
    ByteField constant = Row({7.0, 7.0}).ToByteFieldClipped(-DBL_MAX, DBL_MAX);
    EXPECT_EQ((std::vector<int>{7, 7}), Pixels(constant));
}

TEST_F(DisplayImages, ScaledImagesLeaveTheCentreOutOfTheRange)
{
    DoubleField f(3, 3, true);
    double v[3][3] = {{0, 1, 2}, {3, 1000, 5}, {6, 7, 8}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            f.rows[y][x] = v[y][x];
    double m, M;
    // The range leaves out the centre pixel, 1000, so the largest value is 8 and M = log(1 + 8) =
    // log 9, with m = log(1 + 0) = 0.
    f.ScaledRange(1, &m, &M);
    EXPECT_DOUBLE_EQ(0.0, m);
    EXPECT_DOUBLE_EQ(std::log(9.0), M);
    ByteField image = f.ToByteFieldScaled(1);
    EXPECT_EQ(0, image.rows[0][0]);
    EXPECT_EQ(251, image.rows[2][2]);
    // log 1001 lies above M, so the centre shows the above-range index.
    EXPECT_EQ(253, image.rows[1][1]);  // the centre lies above the range
    // A flat field shows the middle index 126 at each pixel.
    ByteField flat = Row({2, 2, 2}).ToByteFieldScaled(2);
    EXPECT_EQ((std::vector<int>{126, 126, 126}), Pixels(flat));
}

TEST_F(DisplayImages, SpectrumOfAConstantFieldIsDarkWithAnInvalidCentre)
{
    DoubleField s = Spectrum(8, 4, [](int, int) { return 3.0; });
    // The 8 x 4 spectrum gives an odd 9 x 5 image with the zero frequency at (4, 2); a constant
    // field leaves only that pixel nonzero, and it shows 254.
    ByteField image = s.SpectrumImage(2, 1);
    ASSERT_EQ(9, image.width);
    ASSERT_EQ(5, image.height);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(x == 4 && y == 2 ? 254 : 0, image.rows[y][x]) << x << "," << y;
    // The argument -1 gives a 7 x 3 image.
    ByteField small = s.SpectrumImage(2, -1);
    EXPECT_EQ(7, small.width);
    EXPECT_EQ(3, small.height);
    // ToImage returns a reference to the shared static ByteField::Result.
    EXPECT_EQ(&s.ToImage(2, 0, 0, 1), &ByteField::Result());
}

TEST_F(DisplayImages, SpectrumImageShowsAFrequencyAtBothMirroredPixels)
{
    const int W = 16, H = 8, k = 3, j = 2;
    DoubleField s = Spectrum(W, H, [](int x, int y) {
        return 5.0 + std::cos(2 * M_PI * (double(k) * x / W + double(j) * y / H));
    });
    // A single cosine at frequency (k, j) shows at (cx + k, cy + j) and at the mirrored (cx - k,
    // cy - j).
    ByteField image = s.SpectrumImage(2, 1);
    int cx = image.width / 2, cy = image.height / 2;
    EXPECT_EQ(251, image.rows[cy + j][cx + k]);
    EXPECT_EQ(251, image.rows[cy - j][cx - k]);
    // The offset 5.0 makes the zero frequency the largest value, above the scale.
    EXPECT_EQ(253, image.rows[cy][cx]);  // the zero frequency lies above the range
    // The other diagonal, (cx - k, cy + j), holds no frequency and stays dark.
    EXPECT_LT(image.rows[cy + j][cx - k], 126);
}

TEST_F(DisplayImages, SpectrumPartsAreSymmetricOrAntisymmetric)
{
    const int W = 8, H = 8, k = 1, j = 1;
    DoubleField s = Spectrum(W, H, [](int x, int y) {
        return std::sin(2 * M_PI * (double(k) * x / W + double(j) * y / H));
    });
    DoubleField amplitude = s.SpectrumPart(1, 1);
    DoubleField imag = s.SpectrumPart(3, 1);
    int cx = amplitude.width / 2, cy = amplitude.height / 2;
    // A unit sine over W * H = 64 samples has an amplitude of W * H / 2 = 32 at (k, j).
    EXPECT_NEAR(W * H / 2.0, amplitude.rows[cy + j][cx + k], 1e-9);
    EXPECT_NEAR(amplitude.rows[cy + j][cx + k], amplitude.rows[cy - j][cx - k], 1e-9);
    EXPECT_NEAR(-imag.rows[cy + j][cx + k], imag.rows[cy - j][cx - k], 1e-9);
    EXPECT_GT(std::fabs(imag.rows[cy + j][cx + k]), 1.0);
    DoubleField phase = s.SpectrumPart(4, 1);
    EXPECT_EQ(KIND_PHASE_MOD_2PI, phase.kind);
    // Part 4 is a phase modulo 2 pi; part 7 comes back as plain 2D data.
    EXPECT_EQ(KIND_2D_DATA, s.SpectrumPart(7, 1).kind);
    EXPECT_TRUE(Row({1, 2}).SpectrumPart(1, 1).IsEmpty());
}

TEST_F(DisplayImages, PhaseFringesAndTheirMask)
{
    DoubleField f = Row({0.0, thePi, thePi / 2, theInvalidValue}, KIND_PHASE);
    ByteArray mask;
    // Pixel 0 maps to 255, pi to 0 and pi / 2 to 128; the invalid pixel takes the given fill value
    // 9.
    ByteField image = f.PhaseToByteFieldMasked(9, mask);
    EXPECT_EQ((std::vector<int>{255, 0, 128, 9}), Pixels(image));
    ASSERT_EQ(1, mask.length);
    // One mask byte covers the four pixels, and only bit 3 is set, for the invalid fourth pixel.
    EXPECT_EQ(0x08, mask.data[0]);
    EXPECT_TRUE(Row({0.0}).PhaseToByteFieldMasked(0, mask).IsEmpty());  // not a phase
}

TEST_F(DisplayImages, PhaseRelativeToAReferencePixelWrapsIntoMinusPiToPi)
{
    DoubleField f = Row({1.0, 1.0 + 1.5 * M_PI, 1.0 - 0.25 * M_PI, theInvalidValue}, KIND_PHASE);
    f.SetFormat("%.4f");
    for (double jump : kPhaseJumps) {
        SCOPED_TRACE(jump);
        ASSERT_TRUE(SetPhaseJump(jump));
        // Subtracts the reference phase 1.0 and wraps the result: 1.5 pi becomes -0.5 pi, and
        // -0.25 pi stays as it is.
        DoubleField w = f.WrapRelativeTo(0, 0);
        ASSERT_FALSE(w.IsEmpty());
        EXPECT_EQ(KIND_PHASE_MOD_2PI, w.kind);
        EXPECT_NEAR(0.0, w.rows[0][0], 1e-12);
        EXPECT_NEAR(-0.5 * M_PI, w.rows[0][1], 1e-12);
        EXPECT_NEAR(-0.25 * M_PI, w.rows[0][2], 1e-12);
        EXPECT_TRUE(std::isnan(w.rows[0][3]));
        EXPECT_STREQ("%.4f", w.GetFormat());
    }
    EXPECT_TRUE(f.WrapRelativeTo(3, 0).IsEmpty());  // the reference holds NaN
    // x = 4 lies past the end of the four-pixel row, so there is no result.
    EXPECT_TRUE(f.WrapRelativeTo(4, 0).IsEmpty());
}
