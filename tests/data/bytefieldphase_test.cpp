/*
 * Tests the byte-image routines that turn fringe pictures into phase: phase shifting of frame
 * stacks, carrier phase of single frames, the iterative fill of a masked hole, synthetic fringe
 * images, noise, and flood unwrapping by an order image. Most inputs are built from a known
 * formula (TestPhase, Ramp or cosine fringes) through ImageFrom, so each result can be checked
 * pixel by pixel against that formula. Phases are compared modulo 2π by AngleDistance. SetUp runs
 * InitFloatingPoint before every test. The refusal tests check that each routine returns an empty
 * field, or false, when its sizes or parameters do not fit.
 */
#include "data/bytefield.h"

#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "processing/spectrummask.h"

#include "bytefields.h"
#include "tests/processing/filtermatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Distance of two angles on the circle, in 0..π: remainder against 2π folds the difference into
// -π..π first, so a = 6.2, b = 0 gives |6.2 - 6.283| = 0.083.
double AngleDistance(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// The phase of the test frames: a tilt with a bump, through every quadrant.
double TestPhase(int x, int y)
{
    // A tilt of 0.45 per column alone passes 2π within 14 columns, so the 24-pixel-wide test
    // frames wrap and meet all four quadrants.
    return 0.45 * x - 0.3 * y + 0.8 * std::sin(0.4 * y);
}

// Frame k of a stack stepped by step: 128 + 100 cos(phase + k step).
ByteField Frame(int w, int h, int k, double step)
{
    return ImageFrom(w, h, [k, step](int x, int y) {
        // The intensity stays within 28..228, so rounding to int never leaves the byte range.
        return int(std::lround(128 + 100 * std::cos(TestPhase(x, y) + k * step)));
    });
}

ByteArray ClearMask(int w, int h)
{
    // One bit per pixel rounded up to whole bytes, e.g. 24 x 16 = 384 bits = 48 bytes and 8 x 4 =
    // 32 bits = 4 bytes; the tests rely on it starting with no bit set.
    return ByteArray((w * h + 7) / 8, true);
}

class ByteFieldPhase : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

// ---- Phase shifting -------------------------------------------------------------------

TEST_F(ByteFieldPhase, PhaseShiftingOfSyntheticFramesReturnsThePhase)
{
    // Each method's step and the frame position its phase belongs to.
    struct Case {
        // code selects the method and frames is how many of the stack it reads.
        int code, frames;
        // step is the phase step between frames; offset is how far the returned phase lies from
        // the phase of frame 0, e.g. π for the five-frame method.
        double step, offset;
    } cases[] = {
        {8100, 3, kPi / 2, -kPi / 4},
        {8200, 3, 2 * kPi / 3, 0},
        {8300, 4, kPi / 2, 0},
        {8400, 5, kPi / 2, kPi},
        {8500, 7, kPi / 3, kPi},
        {8600, 4, 1.1, 1.5 * 1.1 + kPi},
        {8700, 6, kPi / 3, 2.5 * kPi / 3},
    };
    const int W = 24, H = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Seven slots, the most any case (8500) reads.
        ByteField frames[7];
        for (int k = 0; k < c.frames; ++k)
            frames[k] = Frame(W, H, k, c.step);
        ByteArray mask = ClearMask(W, H);
        // The argument 0.0 is the value written to masked pixels, as the masking test shows with
        // 7.5.
        DoubleField phase(PhaseShiftFrames(c.code, frames, mask, true, 0.0, 10.0, 20));
        ASSERT_FALSE(phase.IsEmpty());
        EXPECT_EQ(KIND_PHASE_MOD_2PI, phase.kind);
        double worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                worst = std::max(worst, AngleDistance(phase.rows[y][x], TestPhase(x, y) + c.offset));
        // Rounding the frames to whole grey values leaves an error of a few hundredths of a
        // radian.
        EXPECT_LT(worst, 0.03);
        // Every pixel is well modulated, so the call flags none in the mask.
        EXPECT_EQ(0, mask.CountBitsRect(0, 0, W - 1, H - 1, W, H));
    }
}

TEST_F(ByteFieldPhase, PhaseShiftingMasksFillsAndRejects)
{
    const int W = 8, H = 4;
    ByteField frames[4];
    for (int k = 0; k < 4; ++k)
        frames[k] = Frame(W, H, k, kPi / 2);
    // Pixel (1, 0) is masked; pixel (5, 2) has no modulation.
    for (int k = 0; k < 4; ++k)
        frames[k].rows[2][5] = 90;
    ByteArray mask = ClearMask(W, H);
    // Bit index is y * W + x, so 0x02 (bit 1) marks pixel (1, 0).
    mask.data[0] = 0x02;
    DoubleField phase(PhaseShiftFrames(8300, frames, mask, true, 7.5, 10.0, 20));
    ASSERT_FALSE(phase.IsEmpty());
    // A pixel masked on entry gets the fill value instead of a phase.
    EXPECT_EQ(7.5, phase.rows[0][1]);
    // All four frames read 90 at (5, 2); the call flags that unmodulated pixel in the mask itself.
    EXPECT_EQ(1, mask.CountBitsRect(5, 2, 5, 2, W, H));
    // Two bits in all: the one set beforehand and the one the call added.
    EXPECT_EQ(2, mask.CountBitsRect(0, 0, W - 1, H - 1, W, H));
}

TEST_F(ByteFieldPhase, PhaseShiftingChecksTheStackItself)
{
    const int W = 8, H = 4;
    ByteField frames[4];
    for (int k = 0; k < 4; ++k)
        frames[k] = Frame(W, H, k, kPi / 2);
    ByteArray mask = ClearMask(W, H);
    // 8800 is not a method code, so nothing is computed.
    EXPECT_TRUE(PhaseShiftFrames(8800, frames, mask, false, 0.0, 0.0, 0).IsEmpty());
    ByteArray shortMask = ClearMask(W, H - 1);
    // A mask for 8 x 3 has 3 bytes where 8 x 4 needs 4.
    EXPECT_TRUE(PhaseShiftFrames(8300, frames, shortMask, false, 0.0, 0.0, 0).IsEmpty());
    // A frame of another size would be read past its end.
    frames[2] = Frame(W, H - 1, 2, kPi / 2);
    EXPECT_TRUE(PhaseShiftFrames(8300, frames, mask, false, 0.0, 0.0, 0).IsEmpty());
    frames[2] = Frame(W - 1, H, 2, kPi / 2);
    // 7 x 4 still needs 4 mask bytes, so this is refused for the frame size alone.
    EXPECT_TRUE(PhaseShiftFrames(8300, frames, mask, false, 0.0, 0.0, 0).IsEmpty());
    // The three-frame methods read only three.
    frames[2] = Frame(W, H, 2, kPi / 2);
    frames[3].Clear();
    // Frame 3 is empty, yet the three-frame method ignores it.
    EXPECT_FALSE(PhaseShiftFrames(8100, frames, mask, false, 0.0, 0.0, 0).IsEmpty());
    EXPECT_TRUE(PhaseShiftFrames(8300, frames, mask, false, 0.0, 0.0, 0).IsEmpty());
}

TEST_F(ByteFieldPhase, CarrierPhaseOfASingleFrame)
{
    // A carrier of π/2 per column over 16 columns: the last three columns come back NaN, as no
    // full window starts there.
    const int W = 16, H = 3;
    // Carrier pi/2 per pixel: the phase of the window's first pixel.
    ByteField f90 = ImageFrom(W, H, [](int x, int y) {
        return int(std::lround(128 + 100 * std::cos(kPi / 2 * x + 0.3 * y)));
    });
    ByteArray in = ClearMask(W, H), out;
    // out receives a mask of its own, which must cover the whole image.
    DoubleField p90(f90.CarrierPhase(in, 0.0, 10.0, 20, out));
    ASSERT_FALSE(p90.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, p90.kind);
    ASSERT_TRUE(out.CoversSize(W, H));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W - 3; ++x)
            EXPECT_LT(AngleDistance(p90.rows[y][x], kPi / 2 * x + 0.3 * y), 0.03) << x << ", " << y;
        for (int x = W - 3; x < W; ++x)
            EXPECT_TRUE(std::isnan(p90.rows[y][x]));
    }

    ByteField f120 = ImageFrom(W, H, [](int x, int) {
        return int(std::lround(128 + 100 * std::cos(2 * kPi / 3 * x + 1.0)));
    });
    DoubleField p120(f120.CarrierPhase2(in, 0.0, 10.0, 20, out));
    ASSERT_FALSE(p120.IsEmpty());
    // Only the inner columns of row 1 are checked for the 2π/3 carrier read by CarrierPhase2.
    for (int x = 1; x < W - 1; ++x)
        EXPECT_LT(AngleDistance(p120.rows[1][x], 2 * kPi / 3 * x + 1.0), 0.03) << x;

    ByteArray shortMask = ClearMask(W, H - 1);
    EXPECT_TRUE(f90.CarrierPhase(shortMask, 0.0, 10.0, 20, out).IsEmpty());
}

// ---- Gerchberg fill --------------------------------------------------------------------

namespace {

// A filter mask (layout with the Nyquist frequencies) that keeps the band
// of the horizontal frequencies -6..6 and the vertical ones -1..1.
ByteArray Band(int W, int H)
{
    // The spectrum layout is one larger than the image each way, so for 32 x 32 it is 33 x 33 with
    // the zero frequency at (16, 16).
    const int gw = W + 1, gh = H + 1, cx = gw / 2, cy = gh / 2;
    ByteArray mask((gw * gh + 7) / 8, false);
    // A set bit removes a frequency; all start removed, including the spare bits of the last byte.
    for (int i = 0; i < mask.length; ++i)
        mask.data[i] = 0xFF;
    for (int v = -1; v <= 1; ++v)
        for (int u = -6; u <= 6; ++u) {
            // e.g. v = 0, u = 0 gives bit 16 * 33 + 16 = 544, the zero frequency.
            int bit = (cy + v) * gw + cx + u;
            mask.data[bit / 8] = (unsigned char)(mask.data[bit / 8] & ~(1u << (bit % 8)));
        }
    return mask;
}

// Vertical fringes of 4 periods across 32 pixels, with a hole of zeros.
ByteField FringesWithHole(ByteArray& hole)
{
    const int W = 32, H = 32;
    hole = ClearMask(W, H);
    return ImageFrom(W, H, [&hole](int x, int y) {
        // The 8 x 8 hole spans columns and rows 12..19; its pixels are set to 0 and flagged in the
        // mask.
        if (x >= 12 && x < 20 && y >= 12 && y < 20) {
            int bit = y * W + x;
            hole.data[bit / 8] = (unsigned char)(hole.data[bit / 8] | (1u << (bit % 8)));
            return 0;
        }
        // A period of 8 pixels, i.e. frequency 4, well inside the kept band -6..6.
        return int(std::lround(128 + 100 * std::cos(2 * kPi * 4 * x / W)));
    });
}

} // namespace

TEST_F(ByteFieldPhase, IterativeFillRestoresTheFringesInTheHole)
{
    ByteArray hole;
    ByteField image = FringesWithHole(hole);
    ByteArray band = Band(32, 32);
    // The band must pass the mask check before the fill can use it.
    ASSERT_EQ(0, CheckSpectrumMask(32, PackedSpectrumRows(32, 32), band.data, size_t(band.length), 1));
    // Shown over its own range, the fringes span 0..255 everywhere.
    auto worst = [](const ByteField& filled) {
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Because the fill stretches its result over its own range, the expected fringes
                // run from 0 to 255 instead of 28 to 228.
                int expected = int(std::lround(127.5 + 127.5 * std::cos(2 * kPi * 4 * x / 32)));
                worst = std::max(worst, std::abs(filled.rows[y][x] - expected));
            }
        return worst;
    };
    ByteField once(image.IterativeFill(hole, band, 1, nullptr));
    ASSERT_FALSE(once.IsEmpty());
    // One round leaves the hole far from the fringes, more than 50 grey values off.
    EXPECT_GT(worst(once), 50);
    // The given pixels put back round after round pull the hole onto the
    // band-limited fringes.
    ByteField filled(image.IterativeFill(hole, band, 40, nullptr));
    ASSERT_FALSE(filled.IsEmpty());
    ASSERT_EQ(32, filled.width);
    EXPECT_LE(worst(filled), 2);
}

TEST_F(ByteFieldPhase, IterativeFillReportsEachRoundWithItsTimes)
{
    ByteArray hole;
    ByteField image = FringesWithHole(hole);
    ByteArray keep = Band(32, 32);
    {
        ProgressRecorder recorder;
        ASSERT_FALSE(ByteField(image.IterativeFill(hole, keep, 3, recorder.Handle())).IsEmpty());
        const auto& calls = recorder.calls();
        // Three round reports plus the final finish call.
        ASSERT_EQ(4u, calls.size());
        // Round i of 3 reports (i * 100) / 3 in whole percent.
        const int percents[] = {33, 66, 100};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(PROGRESS_CHECK, calls[i].mode);
            EXPECT_EQ(percents[i], calls[i].percent);
            ASSERT_EQ(3u, calls[i].lines.size());
            char round[64];
            snprintf(round, sizeof round, "Working  at  Iteration Nr.:  %8d", i + 1);
            EXPECT_EQ(round, calls[i].lines[0]);
            EXPECT_TRUE(std::regex_match(calls[i].lines[1],
                                         std::regex("Elapsed  Calculation  Time:  \\d\\d:\\d\\d:\\d\\d")));
            EXPECT_TRUE(std::regex_match(calls[i].lines[2],
                                         std::regex("Remaining Calculation Time:  \\d\\d:\\d\\d:\\d\\d")));
        }
        // Nothing is known of the speed in the first round.
        EXPECT_EQ("Remaining Calculation Time:  99:59:59", calls[0].lines[2]);
        EXPECT_TRUE(IsProgressFinish(calls[3].mode));
        EXPECT_EQ(100, calls[3].percent);
    }
    {
        // An abort in the second round still gives the image of the first.
        ProgressRecorder recorder(2);
        ByteField partial(image.IterativeFill(hole, keep, 5, recorder.Handle()));
        EXPECT_FALSE(partial.IsEmpty());
        // No finish call follows the abort.
        EXPECT_EQ(2u, recorder.calls().size());
    }
}

TEST_F(ByteFieldPhase, IterativeFillRefusals)
{
    ByteArray hole;
    ByteField image = FringesWithHole(hole);
    ByteArray keep = Band(32, 32);
    // Zero rounds are refused.
    EXPECT_TRUE(image.IterativeFill(hole, keep, 0, nullptr).IsEmpty());
    ByteArray shortHole = ClearMask(32, 31);
    // A hole mask for 32 x 31 has 124 bytes where 128 are needed.
    EXPECT_TRUE(image.IterativeFill(shortHole, keep, 1, nullptr).IsEmpty());
    EXPECT_TRUE(image.IterativeFill(hole, ByteArray(), 1, nullptr).IsEmpty());
    // The frequency -4 kept without +4: not point-symmetric.
    ByteArray oneSided = Band(32, 32);
    // Bit of u = +4, v = 0 in the 33-wide layout; setting it removes +4 while -4 stays kept.
    int bit = 16 * 33 + 16 + 4;
    oneSided.data[bit / 8] = (unsigned char)(oneSided.data[bit / 8] | (1u << (bit % 8)));
    EXPECT_TRUE(image.IterativeFill(hole, oneSided, 1, nullptr).IsEmpty());
    ByteField odd = ImageFrom(24, 32, [](int x, int) { return x; });
    // An image 24 wide does not match the 32 x 32 hole and band and is refused.
    EXPECT_TRUE(odd.IterativeFill(hole, keep, 1, nullptr).IsEmpty());
}

// ---- Synthetic interferograms --------------------------------------------------------------

TEST_F(ByteFieldPhase, FringeImagesOfEachShape)
{
    // Arguments as used here: width, height, periods across the image, Imin, Imax, visibility, a
    // further value and the shape (0 vertical, 1 horizontal, 2 circular).
    ByteField vertical(MakeFringeImage(16, 8, 2.0, 20, 220, 0.0, 0.0, 0));
    ASSERT_EQ(16, vertical.width);
    ASSERT_EQ(8, vertical.height);
    // Fringes start at their maximum Imax in column 0.
    EXPECT_EQ(220, vertical.rows[3][0]);
    // Two periods across 16 columns make one period 8 pixels, so column 4 is half a period on, at
    // Imin.
    EXPECT_EQ(20, vertical.rows[5][4]);  // half a period
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(vertical.rows[0][x], vertical.rows[y][x]);

    ByteField horizontal(MakeFringeImage(8, 16, 2.0, 20, 220, 0.0, 0.0, 1));
    ASSERT_FALSE(horizontal.IsEmpty());
    // Horizontal fringes: two periods across 16 rows, Imin at row 4.
    EXPECT_EQ(20, horizontal.rows[4][5]);
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 8; ++x)
            ASSERT_EQ(horizontal.rows[y][0], horizontal.rows[y][x]);

    ByteField circular(MakeFringeImage(9, 9, 3.0, 0, 200, 0.0, 0.0, 2));
    ASSERT_FALSE(circular.IsEmpty());
    // The circular fringes peak at the centre (4, 4).
    EXPECT_EQ(200, circular.rows[4][4]);
    // Pixels mirrored through the centre match.
    EXPECT_EQ(circular.rows[0][0], circular.rows[8][8]);
    EXPECT_EQ(circular.rows[2][4], circular.rows[4][6]);

    // Shape 3 is not defined.
    EXPECT_TRUE(MakeFringeImage(8, 8, 2.0, 20, 220, 0.0, 0.0, 3).IsEmpty());
}

TEST_F(ByteFieldPhase, FringeImagesRefuseParametersWithoutGreyValues)
{
    // Without Imax the fringes reach Imin (1 + V) / (1 - V).
    ByteField byVisibility(MakeFringeImage(8, 1, 1.0, 50, 0, 0.5, 0.0, 0));
    ASSERT_FALSE(byVisibility.IsEmpty());
    // Imin 50 and V 0.5 give 50 * 1.5 / 0.5 = 150.
    EXPECT_EQ(150, byVisibility.rows[0][0]);
    EXPECT_EQ(50, byVisibility.rows[0][4]);
    // A visibility of 1 or more would divide by zero or give a negative Imax, so it is refused
    // while Imax is 0.
    for (double v : {1.0, 1.5, 3.0})
        EXPECT_TRUE(MakeFringeImage(8, 8, 1.0, 50, 0, v, 0.0, 0).IsEmpty()) << v;
    // With Imax given, the same visibility 1.5 is accepted.
    EXPECT_FALSE(MakeFringeImage(8, 8, 1.0, 50, 200, 1.5, 0.0, 0).IsEmpty());
    EXPECT_TRUE(MakeFringeImage(8, 8, NAN, 50, 200, 0.0, 0.0, 0).IsEmpty());
    EXPECT_TRUE(MakeFringeImage(8, 8, 1.0, 50, 200, INFINITY, 0.0, 0).IsEmpty());
    EXPECT_TRUE(MakeFringeImage(8, 8, 1.0, 50, 200, 0.0, NAN, 0).IsEmpty());
    EXPECT_TRUE(MakeFringeImage(0, 8, 1.0, 50, 200, 0.0, 0.0, 0).IsEmpty());
    // A height of 30001 is refused.
    EXPECT_TRUE(MakeFringeImage(8, 30001, 1.0, 50, 200, 0.0, 0.0, 1).IsEmpty());
}

TEST_F(ByteFieldPhase, NoiseWithinItsAmplitudeAndRefusedParameters)
{
    ByteField a = ImageFrom(32, 32, [](int, int) { return 100; });
    // Every pixel starts at 100, so with amplitude 10 each must stay in 90..110.
    ASSERT_TRUE(a.AddNoise(1.0, 10.0, true));
    int changed = 0;
    for (int v : PixelsOf(a)) {
        EXPECT_GE(v, 90);
        EXPECT_LE(v, 110);
        changed += v != 100;
    }
    // More than half of the 1024 pixels must change.
    EXPECT_GT(changed, 500);

    ByteField b = ImageFrom(8, 8, [](int x, int y) { return x * y; });
    std::vector<int> before = PixelsOf(b);
    struct Case {
        double p, a;
        bool absolute;
    } refused[] = {{0.0, 1.0, true}, {1.5, 1.0, true}, {NAN, 1.0, true}, {0.5, -1.0, true},
                   {0.5, INFINITY, true}, {0.5, 1.5, false}};
    for (const Case& c : refused) {
        EXPECT_FALSE(b.AddNoise(c.p, c.a, c.absolute)) << c.p << ", " << c.a;
        // A refused call leaves the image untouched.
        EXPECT_EQ(before, PixelsOf(b));
    }
    // An empty image is refused.
    EXPECT_FALSE(ByteField().AddNoise(0.5, 1.0, true));
}

// ---- Unwrapping by an order image ----------------------------------------------------------

namespace {

// A wrapped phase of the unwrapped phase Phi and its order image.
struct Stepped {
    // The phase folded into -π..π, marked as modulo 2π.
    DoubleField wrapped;
    // Fringe order per pixel, with order 0 stored as 127.
    ByteField orders;
};

template <class Phi>
Stepped Step(int w, int h, Phi phi)
{
    Stepped s;
    s.wrapped = DoubleField(w, h, false);
    s.wrapped.kind = KIND_PHASE_MOD_2PI;
    s.orders = ByteField(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double p = phi(x, y);
            double wrapped = std::remainder(p, 2 * kPi);
            s.wrapped.rows[y][x] = wrapped;
            // e.g. Ramp(15, 3) = 14.7 wraps to 14.7 - 4π = 2.134, so its order is 127 + 2 = 129.
            s.orders.rows[y][x] = (unsigned char)(127 + std::lround((p - wrapped) / (2 * kPi)));
        }
    return s;
}

IntField Points(const std::vector<std::pair<int, int>>& points)
{
    // Two columns, x then y, and one row per start point.
    IntField f(2, int(points.size()), false, 0);
    for (size_t k = 0; k < points.size(); ++k) {
        f.rows[k][0] = points[k].first;
        f.rows[k][1] = points[k].second;
    }
    return f;
}

DoubleArray Values(const std::vector<double>& values)
{
    DoubleArray a;
    a.Create(int(values.size()), false);
    for (size_t k = 0; k < values.size(); ++k)
        a.items[k] = values[k];
    return a;
}

double Ramp(int x, int y)
{
    // 1.1 per column exceeds π/2, so neighbouring pixels often wrap apart.
    return 1.1 * x + 0.4 * y - 3.0;
}

} // namespace

TEST_F(ByteFieldPhase, FloodUnwrapRebuildsThePhaseWithTheStartAtItsReference)
{
    Stepped s = Step(20, 6, Ramp);
    // The start's order is not 127: its own fringe order counts.
    ASSERT_NE(127, s.orders.rows[3][15]);
    const double reference = 100.25;
    // The start pixel is set exactly to its reference; every other pixel keeps its difference from
    // the start.
    DoubleField result(s.orders.FloodUnwrap(Points({{15, 3}}), s.wrapped, Values({reference})));
    ASSERT_FALSE(result.IsEmpty());
    EXPECT_EQ(KIND_PHASE, result.kind);
    EXPECT_EQ(reference, result.rows[3][15]);
    const double offset = reference - Ramp(15, 3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_NEAR(Ramp(x, y) + offset, result.rows[y][x], 1e-9) << x << ", " << y;
    // The order image is used up.
    for (int v : PixelsOf(s.orders))
        ASSERT_EQ(255, v);
}

TEST_F(ByteFieldPhase, FloodUnwrapKeepsEachRegionToItsStart)
{
    // Column 8 has no order and splits the image; pixel (2, 1) has none
    // either; the region right of column 12 is cut off by column 12 and
    // has no start of its own.
    Stepped s = Step(16, 4, Ramp);
    for (int y = 0; y < 4; ++y) {
        // An order of 0 marks a pixel with no order, and the flood does not pass it.
        s.orders.rows[y][8] = 0;
        s.orders.rows[y][12] = 0;
    }
    s.orders.rows[1][2] = 0;
    // The second start lies in the first region and starts nothing; the
    // third lies on a pixel without an order.
    DoubleField result(s.orders.FloodUnwrap(Points({{0, 0}, {10, 3}, {5, 2}, {2, 1}}), s.wrapped,
                                            Values({0.0, 50.0, -7.0, 9.0})));
    ASSERT_FALSE(result.IsEmpty());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            double v = result.rows[y][x];
            // Columns 13..15 have no start and stay NaN, like every pixel without an order.
            if (x == 8 || x >= 12 || (x == 2 && y == 1))
                EXPECT_TRUE(std::isnan(v));
            else if (x < 8)
                EXPECT_NEAR(Ramp(x, y) - Ramp(0, 0), v, 1e-9);
            else
                EXPECT_NEAR(Ramp(x, y) - Ramp(10, 3) + 50.0, v, 1e-9);
        }
}

TEST_F(ByteFieldPhase, FloodUnwrapRefusesArgumentsThatDoNotFit)
{
    Stepped s = Step(6, 4, Ramp);
    DoubleArray one = Values({0.0});
    // The accepted call uses up the order image, so s is rebuilt before the refusals.
    EXPECT_FALSE(s.orders.FloodUnwrap(Points({{1, 1}}), s.wrapped, one).IsEmpty());
    s = Step(6, 4, Ramp);
    // x = 6 is outside an image 6 wide.
    EXPECT_TRUE(s.orders.FloodUnwrap(Points({{6, 1}}), s.wrapped, one).IsEmpty());
    EXPECT_TRUE(s.orders.FloodUnwrap(Points({{1, -1}}), s.wrapped, one).IsEmpty());
    // Two starts with one reference value.
    EXPECT_TRUE(s.orders.FloodUnwrap(Points({{1, 1}, {2, 2}}), s.wrapped, one).IsEmpty());
    IntField narrow(1, 1, true, 0);
    // A one-column start field lacks the y column.
    EXPECT_TRUE(s.orders.FloodUnwrap(narrow, s.wrapped, one).IsEmpty());
    // Only a phase marked modulo 2π is accepted.
    s.wrapped.kind = KIND_PHASE;
    EXPECT_TRUE(s.orders.FloodUnwrap(Points({{1, 1}}), s.wrapped, one).IsEmpty());
    Stepped other = Step(6, 3, Ramp);
    // A wrapped phase of another height is refused.
    EXPECT_TRUE(s.orders.FloodUnwrap(Points({{1, 1}}), other.wrapped, one).IsEmpty());
    // Nothing was used up by the refusals.
    for (int v : PixelsOf(s.orders))
        EXPECT_NE(255, v);
}
