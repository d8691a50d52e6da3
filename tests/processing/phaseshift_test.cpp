/*
 * Checks the phase-shift kernels against frames whose phase is known. Frames<T> owns one matrix
 * per frame, SetPixel and SetAll fill them, and RunByte or RunInt pass them to the kernel chosen
 * by a technique's code together with a bit mask and a Thresholds set. Each test then reads back
 * the returned phase matrix, which it must free, and the mask bits through MaskBits.
 * TextbookDecision and TextbookRejects restate each technique's rejection rule so that random
 * frames can be checked pixel by pixel. The spatial kernels are checked the same way, and the last
 * test repeats every kernel on several thread counts and compares the results byte for byte.
 */
#include "processing/phaseshift.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "base/parallel.h"
#include "threadcount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// A technique under test: its code, the phase step between its frames and
// where its result lies relative to the phase of the first frame.
struct Technique {
    // Selects the kernel in RunByte and RunInt; any code without its own case, here 8700, reaches
    // the default branch.
    int code;
    int frames;
    // Frame n is built at phase phi + n * step.
    double step;
    // Added to the first-frame phase to give the expected result, compared modulo 2 pi by
    // AngleDistance; e.g. 4+1 frames: phi + pi.
    double offset;
    const char* name;
};


const Technique kTechniques[] = {
    {8100, 3, kPi / 2, -kPi / 4, "three frames 90"},
    {8200, 3, 2 * kPi / 3, 0, "three frames 120"},
    {8300, 4, kPi / 2, 0, "four frames"},
    {8400, 5, kPi / 2, kPi, "4+1 frames: the middle frame"},
    {8500, 7, kPi / 3, kPi, "6+1 frames: the middle frame"},
    {8600, 4, kPi / 2, 1.5 * kPi / 2 + kPi, "Carre: between frames 2 and 3, plus pi"},
    {8700, 6, kPi / 3, 2.5 * kPi / 3, "Hibino: between frames 3 and 4"},
};

// Frames of one element type, freed at the end.
template <class T>
struct Frames {
    // One matrix per frame, indexed by frame number, allocated by the constructor and freed only
    // by the destructor.
    std::vector<T**> f;
    // A test may set these after construction, e.g. to 0, to make a kernel see an empty frame; the
    // matrices keep the size they were allocated with.
    int w, h;
    // Allocates count matrices of h rows by w columns through the type's New.
    Frames(int count, int width, int height) : w(width), h(height)
    {
        for (int n = 0; n < count; ++n)
            f.push_back(New());
    }
    // Frees every matrix whatever w and h hold at that moment.
    ~Frames()
    {
        for (T** m : f)
            Delete(m);
    }
    // Defined only for unsigned char and int below, so only those element types link.
    T** New() const;
    static void Delete(T** m);
};

// Matrices are created rows first: h rows of w elements.
template <>
unsigned char** Frames<unsigned char>::New() const
{
    return NewByteMatrix(h, w);
}
template <>
void Frames<unsigned char>::Delete(unsigned char** m)
{
    DeleteByteMatrix(m);
}
template <>
int** Frames<int>::New() const
{
    return NewIntMatrix(h, w);
}
template <>
void Frames<int>::Delete(int** m)
{
    DeleteIntMatrix(m);
}

// Intensity A + B cos(phase) rounded to the frame's element type.
template <class T>
T Intensity(double a, double b, double phase)
{
    // lround rounds halves away from zero before the cast; byte callers keep a +- b within 0..255,
    // e.g. 127 +- 120 gives 7..247.
    return T(std::lround(a + b * std::cos(phase)));
}

// Fills pixel (x, y) of every frame of the technique for first-frame phase
// phi, background a and amplitude b.
template <class T>
void SetPixel(Frames<T>& frames, const Technique& t, int x, int y, double a, double b, double phi)
{
    // E.g. four frames, step pi/2, phi 0.3: phases 0.3, 0.3 + pi/2, 0.3 + pi, 0.3 + 3pi/2.
    for (int n = 0; n < t.frames; ++n)
        frames.f[size_t(n)][y][x] = Intensity<T>(a, b, phi + n * t.step);
}

// Makes every pixel of frame n equal values[n]; values needs at least t.frames entries, so tests
// pass 7 to fit any technique.
template <class T>
void SetAll(Frames<T>& frames, const Technique& t, const std::vector<T>& values)
{
    for (int n = 0; n < t.frames; ++n)
        for (int y = 0; y < frames.h; ++y)
            for (int x = 0; x < frames.w; ++x)
                frames.f[size_t(n)][y][x] = values[size_t(n)];
}

// The settings every kernel receives; the defaults use no mask, fill with -99 and set both
// thresholds to 0. minVisibility is in percent: TextbookRejects compares against 0.01 times it.
struct Thresholds {
    unsigned char useMask = 0;
    double fill = -99;
    double minVisibility = 0;
    int minModulation = 0;
};

// Passes the frames in frame order; the kernel sets mask bits of rejected pixels and returns a new
// double matrix the caller frees with DeleteDoubleMatrix, or null for an empty frame, as
// EmptyFramesGiveNoResultAndLeaveTheMask expects.
double** RunByte(int code, Frames<unsigned char>& fr, unsigned char* mask, const Thresholds& p)
{
    // f(n) is frame n's matrix, so each call lists the frames in order.
    auto f = [&](int n) { return fr.f[size_t(n)]; };
    const int w = fr.w, h = fr.h;
    switch (code) {
    case 8100:
        return PhaseThreeFrame90Byte(f(0), f(1), f(2), mask, p.useMask, p.fill, w, h,
                                     p.minVisibility, p.minModulation);
    case 8200:
        return PhaseThreeFrame120Byte(f(0), f(1), f(2), mask, p.useMask, p.fill, w, h,
                                      p.minVisibility, p.minModulation);
    case 8300:
        return PhaseFourFrameByte(f(0), f(1), f(2), f(3), mask, p.useMask, p.fill, w, h,
                                  p.minVisibility, p.minModulation);
    case 8400:
        return PhaseFourPlusOneByte(f(0), f(1), f(2), f(3), f(4), mask, p.useMask, p.fill, w, h,
                                    p.minVisibility, p.minModulation);
    case 8500:
        return PhaseSixPlusOneByte(f(0), f(1), f(2), f(3), f(4), f(5), f(6), mask, p.useMask,
                                   p.fill, w, h, p.minVisibility, p.minModulation);
    case 8600:
        return PhaseCarreByte(f(0), f(1), f(2), f(3), mask, p.useMask, p.fill, w, h,
                              p.minVisibility, p.minModulation);
    // Reached by 8700, the Hibino entry.
    default:
        return PhaseSixFrameNonlinearByte(f(0), f(1), f(2), f(3), f(4), f(5), mask, p.useMask,
                                          p.fill, w, h, p.minVisibility, p.minModulation);
    }
}

// The same dispatch as RunByte for int frames, with the same codes and the same default.
double** RunInt(int code, Frames<int>& fr, unsigned char* mask, const Thresholds& p)
{
    auto f = [&](int n) { return fr.f[size_t(n)]; };
    const int w = fr.w, h = fr.h;
    switch (code) {
    case 8100:
        return PhaseThreeFrame90Int(f(0), f(1), f(2), mask, p.useMask, p.fill, w, h,
                                    p.minVisibility, p.minModulation);
    case 8200:
        return PhaseThreeFrame120Int(f(0), f(1), f(2), mask, p.useMask, p.fill, w, h,
                                     p.minVisibility, p.minModulation);
    case 8300:
        return PhaseFourFrameInt(f(0), f(1), f(2), f(3), mask, p.useMask, p.fill, w, h,
                                 p.minVisibility, p.minModulation);
    case 8400:
        return PhaseFourPlusOneInt(f(0), f(1), f(2), f(3), f(4), mask, p.useMask, p.fill, w, h,
                                   p.minVisibility, p.minModulation);
    case 8500:
        return PhaseSixPlusOneInt(f(0), f(1), f(2), f(3), f(4), f(5), f(6), mask, p.useMask,
                                  p.fill, w, h, p.minVisibility, p.minModulation);
    case 8600:
        return PhaseCarreInt(f(0), f(1), f(2), f(3), mask, p.useMask, p.fill, w, h,
                             p.minVisibility, p.minModulation);
    default:
        return PhaseSixFrameNonlinearInt(f(0), f(1), f(2), f(3), f(4), f(5), mask, p.useMask,
                                         p.fill, w, h, p.minVisibility, p.minModulation);
    }
}

// These overloads let the generic lambda of the random test call the byte or int kernel from the
// type of its frames.
double** RunFrames(int code, Frames<unsigned char>& fr, unsigned char* mask, const Thresholds& p)
{
    return RunByte(code, fr, mask, p);
}

double** RunFrames(int code, Frames<int>& fr, unsigned char* mask, const Thresholds& p)
{
    return RunInt(code, fr, mask, p);
}

// One bit per pixel rounded up to whole bytes, all clear: 3 pixels take 1 byte, 61 x 3 = 183
// pixels take 23.
std::vector<unsigned char> MaskBuffer(int w, int h)
{
    return std::vector<unsigned char>(size_t(w * h + 7) / 8, 0);
}

// Returns the first n bits as 0 or 1 so a whole mask compares with an expected vector; pixel (x,
// y) is bit y * w + x, as the random test indexes it.
std::vector<int> MaskBits(const std::vector<unsigned char>& mask, int n)
{
    std::vector<int> bits;
    for (int k = 0; k < n; ++k)
        bits.push_back(GetMaskBit(mask.data(), unsigned(k)));
    return bits;
}

// The phase of first frame that each pixel of the phase tests gets: every
// quadrant, both ends of -pi..pi, and rows shifted against each other.
double TestPhase(int x, int y, int w)
{
    // Column 0 starts at -pi and column w - 1 reaches pi, and each row adds 0.37; e.g. w 61: x 30,
    // y 0 gives 0, and x 60, y 2 gives pi + 0.74.
    return -kPi + 2 * kPi * x / (w - 1) + 0.37 * y;
}

// The distance of two angles on the circle.
double AngleDistance(double a, double b)
{
    // remainder brings the difference into -pi..pi, so the result lies in 0..pi; e.g. 3.1 and
    // -3.1: 6.2 - 2 pi = -0.083, distance 0.083.
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// SetUp runs InitFloatingPoint before each test's body, so every kernel call follows it.
class PhaseShift : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(PhaseShift, IntFramesGiveBackTheirPhase)
{
    // Amplitudes of 1e6 make the rounding to int negligible, so a tolerance of 1e-5 rad holds.
    const int w = 61, h = 3;
    for (const Technique& t : kTechniques) {
        SCOPED_TRACE(t.name);
        Frames<int> frames(t.frames, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(frames, t, x, y, 2e6, 1e6, TestPhase(x, y, w));
        auto mask = MaskBuffer(w, h);
        Thresholds p;
        // Visibility B / A is 50 % and the modulation 2B = 2e6, so no pixel falls below 40 % or
        // 1000, and the mask must stay clear.
        p.minVisibility = 40;
        p.minModulation = 1000;
        double** phase = RunInt(t.code, frames, mask.data(), p);
        ASSERT_NE(nullptr, phase);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The kernels must return phases within -pi..pi, even for rows whose test phase
                // goes past pi.
                EXPECT_LE(phase[y][x], kPi);
                EXPECT_GE(phase[y][x], -kPi);
                double expected = TestPhase(x, y, w) + t.offset;
                EXPECT_LT(AngleDistance(phase[y][x], expected), 1e-5) << "x " << x << " y " << y;
            }
        EXPECT_EQ(std::vector<int>(size_t(w * h), 0), MaskBits(mask, w * h));
        DeleteDoubleMatrix(phase);
    }
}

TEST_F(PhaseShift, ByteFramesGiveBackTheirPhaseWithinQuantisation)
{
    // Bytes round each frame by up to half a unit against an amplitude of 120, hence the wider
    // tolerance of 0.02 rad.
    const int w = 61, h = 2;
    for (const Technique& t : kTechniques) {
        SCOPED_TRACE(t.name);
        Frames<unsigned char> frames(t.frames, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(frames, t, x, y, 127, 120, TestPhase(x, y, w));
        auto mask = MaskBuffer(w, h);
        Thresholds p;
        // Visibility is 120 / 127, about 94 %, and the modulation 2 x 120 = 240, both above these
        // thresholds.
        p.minVisibility = 80;
        p.minModulation = 200;
        double** phase = RunByte(t.code, frames, mask.data(), p);
        ASSERT_NE(nullptr, phase);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double expected = TestPhase(x, y, w) + t.offset;
                EXPECT_LT(AngleDistance(phase[y][x], expected), 0.02) << "x " << x << " y " << y;
            }
        EXPECT_EQ(std::vector<int>(size_t(w * h), 0), MaskBits(mask, w * h));
        DeleteDoubleMatrix(phase);
    }
}

TEST_F(PhaseShift, CarreTakesAnyConstantStep)
{
    // A copy, so changing its step leaves the table unchanged.
    Technique carre = kTechniques[5];
    // A small step leaves less of the signal: rounding weighs more.
    for (double step : {0.4, 1.1, 2.0}) {
        carre.step = step;
        Frames<int> frames(4, 16, 1);
        for (int x = 0; x < 16; ++x)
            SetPixel(frames, carre, x, 0, 2e6, 1e6, 0.4 * x - 3);
        auto mask = MaskBuffer(16, 1);
        // The expected phase still lies 1.5 steps past the first frame plus pi: the kernel must
        // find the step from the frames, not from the table.
        double** phase = RunInt(8600, frames, mask.data(), Thresholds());
        for (int x = 0; x < 16; ++x)
            EXPECT_LT(AngleDistance(phase[0][x], 0.4 * x - 3 + 1.5 * step + kPi), 1e-4)
                << "step " << step << " x " << x;
        DeleteDoubleMatrix(phase);
    }
}

TEST_F(PhaseShift, SumsOfLargeIntFramesDoNotOverflow)
{
    // Differences of these frames exceed the int range.
    const Technique& t = kTechniques[2];  // four frames
    // Frame values are 2.1e9 cos(...), within int, but a difference such as I0 - I2 reaches about
    // 4.2e9.
    Frames<int> frames(4, 1, 1);
    SetPixel(frames, t, 0, 0, 0, 2.1e9, 0.3);
    auto mask = MaskBuffer(1, 1);
    Thresholds p;
    double** phase = RunInt(t.code, frames, mask.data(), p);
    ASSERT_NE(nullptr, phase);
    // Four frames have offset 0, so the result is the first frame's phase, 0.3.
    EXPECT_NEAR(0.3, phase[0][0], 1e-8);
    DeleteDoubleMatrix(phase);
}

// Columns of rising visibility (and modulation): the mask must hold exactly
// the columns below the thresholds.  The 6+1 technique measures sqrt(3)
// times the true visibility and modulation.
TEST_F(PhaseShift, ThresholdsMaskExactlyTheLowModulationPixels)
{
    // Visibility (x + 0.5) / 40 rises by 2.5 % per column; 30 % lies at x + 0.5 = 12, so columns
    // 0..11 are below it; modulation 2 x visibility x a is below 0.7e6 for columns 0..13.
    const int w = 40, h = 2;
    const double a = 1e6;
    for (const Technique& t : kTechniques) {
        SCOPED_TRACE(t.name);
        // The 6+1 technique's larger measure moves its boundary columns; the expected vectors use
        // the same scale.
        const double scale = t.code == 8500 ? std::sqrt(3.0) : 1.0;
        Frames<int> frames(t.frames, w, h);
        std::vector<int> expectVisibility, expectModulation;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // visibility (x + 0.5) / w: never at a threshold of 5 % steps
                double visibility = (x + 0.5) / w;
                // Phase 0.2 + x varies per column so the thresholds are met at many phases.
                SetPixel(frames, t, x, y, a, visibility * a, 0.2 + x);
                expectVisibility.push_back(scale * visibility < 0.3);
                expectModulation.push_back(scale * 2 * visibility * a < 0.7e6);
            }
        {
            auto mask = MaskBuffer(w, h);
            Thresholds p;
            p.minVisibility = 30;
            double** phase = RunInt(t.code, frames, mask.data(), p);
            EXPECT_EQ(expectVisibility, MaskBits(mask, w * h));
            DeleteDoubleMatrix(phase);
        }
        {
            auto mask = MaskBuffer(w, h);
            Thresholds p;
            p.minModulation = 700000;
            double** phase = RunInt(t.code, frames, mask.data(), p);
            EXPECT_EQ(expectModulation, MaskBits(mask, w * h));
            DeleteDoubleMatrix(phase);
        }
    }
}

// With useMask 0 a rejected pixel is still evaluated: visibility 20 / 100 = 20 % fails 50 %, yet
// the phase of frame 1, 1.0, comes back.
TEST_F(PhaseShift, RejectedPixelsKeepTheirPhase)
{
    const Technique& t = kTechniques[2];  // four frames: phase of frame 1
    Frames<unsigned char> frames(4, 1, 1);
    SetPixel(frames, t, 0, 0, 100, 20, 1.0);
    auto mask = MaskBuffer(1, 1);
    Thresholds p;
    p.minVisibility = 50;
    double** phase = RunByte(t.code, frames, mask.data(), p);
    EXPECT_EQ(1, GetMaskBit(mask.data(), 0));
    EXPECT_NEAR(1.0, phase[0][0], 0.05);
    DeleteDoubleMatrix(phase);
}

// Equal frames give modulation 0, below 1, so both pixels are masked, and the phase is expected to
// be exactly 0.
TEST_F(PhaseShift, IdenticalFramesGivePhaseZeroAndFailAModulationTest)
{
    for (const Technique& t : kTechniques) {
        // Equal frames give Carre's kernel no phase, so it fills and marks;
        // CarreWithoutInformationFillsAndMarksEvenWithoutUseMask checks that.
        if (t.code == 8600)
            continue;  // Carre: no phase at all, see below
        SCOPED_TRACE(t.name);
        Frames<unsigned char> frames(t.frames, 2, 1);
        SetAll(frames, t, std::vector<unsigned char>(7, 90));
        auto mask = MaskBuffer(2, 1);
        Thresholds p;
        p.minModulation = 1;
        double** phase = RunByte(t.code, frames, mask.data(), p);
        EXPECT_EQ(0.0, phase[0][0]);
        EXPECT_EQ(0.0, phase[0][1]);
        EXPECT_EQ(std::vector<int>({1, 1}), MaskBits(mask, 2));
        DeleteDoubleMatrix(phase);
    }
}

TEST_F(PhaseShift, AllZeroFramesAreRejectedWhateverTheThresholds)
{
    for (const Technique& t : kTechniques) {
        SCOPED_TRACE(t.name);
        // The frames are left as allocated and never filled; all three pixels are expected
        // rejected with both thresholds at 0, the case S == 0 in TextbookRejects.
        Frames<int> frames(t.frames, 3, 1);
        auto mask = MaskBuffer(3, 1);
        Thresholds p;
        double** phase = RunInt(t.code, frames, mask.data(), p);
        ASSERT_NE(nullptr, phase);
        EXPECT_EQ(std::vector<int>({1, 1, 1}), MaskBits(mask, 3));
        DeleteDoubleMatrix(phase);
    }
}

// With both thresholds 0, frames without modulation sit exactly at the
// visibility threshold: accepted by every technique but the 6+1 one.
TEST_F(PhaseShift, AVisibilityAtTheThresholdFailsOnlyTheSixPlusOneTechnique)
{
    // Equal frames give visibility 0 = threshold 0; only 8500 has failsAtThreshold, so only it
    // sets the bit.
    for (const Technique& t : kTechniques) {
        if (t.code == 8600)
            continue;
        SCOPED_TRACE(t.name);
        Frames<unsigned char> frames(t.frames, 1, 1);
        SetAll(frames, t, std::vector<unsigned char>(7, 90));
        auto mask = MaskBuffer(1, 1);
        Thresholds p;
        double** phase = RunByte(t.code, frames, mask.data(), p);
        EXPECT_EQ(t.code == 8500 ? 1 : 0, GetMaskBit(mask.data(), 0));
        DeleteDoubleMatrix(phase);
    }
}

TEST_F(PhaseShift, AVisibilityExactlyAtTheThresholdPasses)
{
    struct Case {
        int code;
        std::vector<unsigned char> values;
        double visibility;  // percent: the exact visibility of the frames
    } cases[] = {
        {8100, {22, 21, 28}, 20},      // M 10, S 50
        {8300, {65, 30, 35, 70}, 50},  // M 50, S 200, k 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Technique& t = c.code == 8100 ? kTechniques[0] : kTechniques[2];
        Frames<unsigned char> frames(t.frames, 1, 1);
        SetAll(frames, t, c.values);
        // The exact visibility must pass and one 1e-9 percent above it must fail, so the kernel
        // compares with < and no rounding slack.
        for (double threshold : {c.visibility, c.visibility + 1e-9}) {
            auto mask = MaskBuffer(1, 1);
            Thresholds p;
            p.minVisibility = threshold;
            double** phase = RunByte(c.code, frames, mask.data(), p);
            EXPECT_EQ(threshold == c.visibility ? 0 : 1, GetMaskBit(mask.data(), 0));
            DeleteDoubleMatrix(phase);
        }
    }
}

namespace {

// What decides whether a pixel is rejected, by each technique's textbook
// formula: the modulation M, the frame sum S, the factor k of the
// visibility k M / S, and whether a visibility at the threshold fails.
// Carre's technique also marks pixels that carry no phase.
struct Decision {
    // M and S come from the frame values, k turns k M / S into the visibility, and only 8500 sets
    // failsAtThreshold and only Carre can set noPhase.
    double M, S, k;
    bool failsAtThreshold, noPhase;
};

Decision TextbookDecision(int code, const double* I)
{
    const double r3 = std::sqrt(3.0);
    switch (code) {
    case 8100: {
        double y = I[2] - I[1], x = I[0] - I[1];
        return {std::sqrt(2 * (x * x + y * y)), I[0] + I[2], 1, false, false};
    }
    case 8200: {
        double y = r3 * (I[2] - I[1]), x = 2 * I[0] - I[1] - I[2];
        return {(2.0 / 3.0) * std::sqrt(x * x + y * y), I[0] + I[1] + I[2], 1.5, false, false};
    }
    case 8300: {
        double y = I[3] - I[1], x = I[0] - I[2];
        return {std::sqrt(x * x + y * y), I[0] + I[1] + I[2] + I[3], 2, false, false};
    }
    case 8400: {
        double y = 2 * (I[1] - I[3]), x = 2 * I[2] - I[0] - I[4];
        return {0.5 * std::sqrt(x * x + y * y), I[0] + I[1] + 2 * I[2] + I[3] + I[4], 3, false,
                false};
    }
    case 8500: {
        double y = (I[6] - I[0]) / r3 + r3 * (I[1] + I[2] - I[4] - I[5]);
        double x = 2 * I[3] + I[2] + I[4] - I[0] - I[1] - I[5] - I[6];
        return {std::sqrt((x * x + y * y) / 3), I[0] + I[1] + I[2] + 2 * I[3] + I[4] + I[5] + I[6],
                4, true, false};
    }
    case 8600: {
        double u = (I[0] - I[3]) + (I[1] - I[2]);
        double c = 3 * (I[1] - I[2]) - (I[0] - I[3]);
        double v = (I[1] + I[2]) - (I[0] + I[3]);
        return {std::sqrt(0.5 * (u * u + v * v)), I[0] + I[1] + I[2] + I[3], 2, false,
                u * c == 0 && v == 0};
    }
    default: {
        double y = -r3 * (5 * (I[0] - I[5]) + 6 * (I[4] - I[1]) + 17 * (I[3] - I[2]));
        double x = I[0] - 26 * I[1] + 25 * I[2] + 25 * I[3] - 26 * I[4] + I[5];
        return {2 * std::sqrt((x * x + y * y) / 1728), I[0] + I[1] + I[2] + I[3] + I[4] + I[5],
                3, false, false};
    }
    }
}

// Rejects on low modulation, zero sum, low visibility or no phase. E.g. minVisibility 25 gives
// vmin 0.25; M 10, S 50, k 1 gives 0.2 < 0.25, rejected. A negative minModulation never rejects on
// M, which is never below 0, and a negative sum gives a negative visibility, below any threshold
// of 0 or more.
bool TextbookRejects(const Decision& d, double minVisibility, int minModulation)
{
    const double vmin = 0.01 * minVisibility;
    const double visibility = d.k * d.M / d.S;
    const bool low = d.failsAtThreshold ? visibility <= vmin : visibility < vmin;
    return d.M < minModulation || d.S == 0 || low || d.noPhase;
}

} // namespace

// Random frames wider than the pieces a row is worked in, with small values
// of either sign (sums of 0 and below, perfect squares, flat pixels),
// against the textbook tests: visibility thresholds of 0, below 0, tiny,
// huge, ordinary and at the visibilities of the pixels themselves, and
// modulation thresholds around the modulations that occur.  Where every
// term is a whole number the textbook visibility is exactly the kernel's,
// and the thresholds at the pixels' own visibilities (within the rounding
// of 0.01 minVisibility) are used as well.  Pixels masked beforehand keep
// their bit and get the fill value.
TEST_F(PhaseShift, RejectionsAgreeWithTheTextbookTestsOnRandomFrames)
{
    // 1100 is not a multiple of 8, so rows 1 and 2 start in the middle of a mask byte; the fixed
    // seed repeats the same frames on every run.
    const int w = 1100, h = 3;  // rows end within a byte of the mask
    std::mt19937 gen(11);
    // Runs for Frames<int> and Frames<unsigned char>; lowest is -6 for ints, giving negative
    // values and sums of 0 or below, and 0 for bytes.
    auto check = [&](const Technique& t, auto& frames, int lowest) {
        // For these codes x and y are whole numbers, so thresholds taken from the pixels' own
        // visibilities can meet them exactly.
        const bool wholeTerms = t.code == 8100 || t.code == 8300 || t.code == 8400 ||
                                t.code == 8600;
        // One pixel in ten is flat: frame 0 is drawn, later frames copy it.
        std::uniform_int_distribution<int> value(lowest, 30), flat(0, 9);
        std::vector<Decision> decisions;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double I[7];
                const bool isFlat = flat(gen) == 0;
                for (int n = 0; n < t.frames; ++n) {
                    auto& v = frames.f[size_t(n)][y][x];
                    // decltype(+v) is int for both element types, since unary plus promotes
                    // unsigned char; a flat pixel copies frame 0, already written because n counts
                    // up.
                    v = decltype(+v)(isFlat && n ? frames.f[0][y][x] : value(gen));
                    // Keeps the value as stored, so the textbook sees what the kernel sees.
                    I[n] = v;
                }
                decisions.push_back(TextbookDecision(t.code, I));
            }
        // 0, below 0, tiny, huge and an ordinary 25 %, in percent.
        std::vector<double> visibilities = {0, -3, 1e-250, 1e250, 25};
        if (wholeTerms)
            for (size_t k = 0; k < decisions.size(); k += 331)
                if (decisions[k].S > 0)
                    visibilities.push_back(100 * decisions[k].k * decisions[k].M / decisions[k].S);
        auto premasked = MaskBuffer(w, h);
        // Some bits in every seventh byte are set before the run; with useMask 1 these pixels must
        // keep their bit and get the fill.
        for (size_t k = 0; k < premasked.size(); k += 7)
            premasked[k] = 0x81;
        for (double minVisibility : visibilities)
            for (int minModulation : {0, -2, 3, 10, 14}) {
                SCOPED_TRACE(std::to_string(minVisibility) + " " + std::to_string(minModulation));
                // A fresh copy per run, since the kernel adds bits to the mask it gets.
                auto mask = premasked;
                Thresholds p;
                p.useMask = 1;
                p.fill = -7.5;
                p.minVisibility = minVisibility;
                p.minModulation = minModulation;
                double** phase = RunFrames(t.code, frames, mask.data(), p);
                ASSERT_NE(nullptr, phase);
                int wrong = 0;
                // k runs over all pixels as y * w + x, matching the order decisions was filled in.
                for (int k = 0; k < w * h; ++k) {
                    const bool before = GetMaskBit(premasked.data(), unsigned(k));
                    const bool expected =
                        before || TextbookRejects(decisions[size_t(k)], minVisibility,
                                                  minModulation);
                    wrong += GetMaskBit(mask.data(), unsigned(k)) != int(expected);
                    // A premasked pixel must hold -7.5 exactly, not a computed phase.
                    if (before)
                        wrong += phase[k / w][k % w] != -7.5;
                }
                // Counting mismatches keeps a failure to one report per threshold pair instead of
                // one per pixel.
                EXPECT_EQ(0, wrong);
                DeleteDoubleMatrix(phase);
            }
    };
    for (const Technique& t : kTechniques) {
        SCOPED_TRACE(t.name);
        Frames<int> ints(t.frames, w, h);
        check(t, ints, -6);
        Frames<unsigned char> bytes(t.frames, w, h);
        check(t, bytes, 0);
    }
}

TEST_F(PhaseShift, UseMaskFillsMaskedPixelsAndBitsStaySet)
{
    for (const Technique& t : kTechniques) {
        SCOPED_TRACE(t.name);
        Frames<unsigned char> frames(t.frames, 3, 1);
        // Visibility 100 / 127 with default thresholds, so pixels 0 and 2 pass.
        for (int x = 0; x < 3; ++x)
            SetPixel(frames, t, x, 0, 127, 100, 0.5 * x);
        // useMask 1 first, then 0, on the same frames, each run with a fresh mask.
        for (unsigned char useMask : {1, 0}) {
            auto mask = MaskBuffer(3, 1);
            SetMaskBit(mask.data(), 1);
            Thresholds p;
            p.useMask = useMask;
            p.fill = -7.5;
            double** phase = RunByte(t.code, frames, mask.data(), p);
            // With useMask the premasked pixel gets the fill; without it the pixel is evaluated
            // like the others.
            if (useMask)
                EXPECT_EQ(-7.5, phase[0][1]);
            else
                EXPECT_LT(AngleDistance(phase[0][1], 0.5 + t.offset), 0.02);
            // In both runs the premasked bit stays set and the others stay clear.
            EXPECT_EQ(std::vector<int>({0, 1, 0}), MaskBits(mask, 3));
            DeleteDoubleMatrix(phase);
        }
    }
}

TEST_F(PhaseShift, EmptyFramesGiveNoResultAndLeaveTheMask)
{
    for (const Technique& t : kTechniques) {
        Frames<int> frames(t.frames, 1, 1);
        // An arbitrary byte; it must come back unchanged, so an empty frame writes no mask bit.
        unsigned char mask[1] = {0x5A};
        Thresholds p;
        // Only the reported size changes; the 1 x 1 matrices are still freed by the destructor. w
        // is restored before h is set to 0 so each call tests one empty dimension.
        frames.w = 0;
        EXPECT_EQ(nullptr, RunInt(t.code, frames, mask, p));
        frames.w = 1;
        frames.h = 0;
        EXPECT_EQ(nullptr, RunInt(t.code, frames, mask, p));
        EXPECT_EQ(0x5A, mask[0]);
    }
}

TEST_F(PhaseShift, CarreWithoutInformationFillsAndMarksEvenWithoutUseMask)
{
    const Technique& carre = kTechniques[5];
    Frames<unsigned char> frames(4, 1, 1);
    // Equal frames make u, c and v 0, the no-phase case of TextbookDecision.
    SetAll(frames, carre, std::vector<unsigned char>(4, 90));
    auto mask = MaskBuffer(1, 1);
    Thresholds p;
    p.fill = 3.25;
    // useMask is 0 and both thresholds are 0, yet the pixel must get fill 3.25 and its mask bit.
    double** phase = RunByte(8600, frames, mask.data(), p);
    EXPECT_EQ(3.25, phase[0][0]);
    EXPECT_EQ(1, GetMaskBit(mask.data(), 0));
    DeleteDoubleMatrix(phase);
}

TEST_F(PhaseShift, CarrePhaseResolvesTheQuadrant)
{
    struct Case {
        // The first four arguments of CarrePhase and the angle it must return.
        double a, b, c, D, expected;
    } cases[] = {
        // exact axes
        {1, 1, 1, 0, -kPi / 2},
        {-1, 1, 1, 0, kPi / 2},
        {0, 1, 1, -1, 0},
        {0, 1, 1, 1, -kPi},
        {0, 1, 1, 0, -kPi},
        // atan2(-sign(a) sqrt|P|, -D): sqrt|P| = 1, |D| = sqrt(3)
        {1, 1, 1, std::sqrt(3.0), -5 * kPi / 6},
        {1, 1, 1, -std::sqrt(3.0), -kPi / 6},
        {-1, 1, 1, -std::sqrt(3.0), kPi / 6},
        {-1, 1, 1, std::sqrt(3.0), 5 * kPi / 6},
        // a negative product counts by its size
        {-1, -1, 1, std::sqrt(3.0), 5 * kPi / 6},
    };
    for (const Case& c : cases) {
        unsigned char mask = 0;
        // Exact values for these inputs: tolerance 1e-15 and no mask bit set.
        EXPECT_NEAR(c.expected, CarrePhase(c.a, c.b, c.c, c.D, 0, &mask, 9), 1e-15)
            << c.a << " " << c.b << " " << c.c << " " << c.D;
        EXPECT_EQ(0, mask);
    }
    unsigned char mask[2] = {0, 0};
    // Inputs of 1e-60 and 1e-101 must give the fill 9.0 and set 0x02 in mask[1].
    EXPECT_EQ(9.0, CarrePhase(1, 1e-60, 1e-60, 1e-101, 9, mask, 9));
    EXPECT_EQ(0x02, mask[1]);
}

// ---- Spatial kernels -------------------------------------------------------

namespace {

// firstColumn and lastColumn are the first and last columns with a full window; outside them the
// phase is invalid.
struct SpatialCase {
    bool ninety;
    double step;
    int firstColumn, lastColumn;  // columns with a window, for width w
    const char* name;
};

// Chooses the 90 or 120 spatial kernel; inMask is read and outMask receives rejected pixels.
double** RunSpatialByte(bool ninety, unsigned char** frame, const unsigned char* inMask,
                        unsigned char useMask, double fill, int w, int h, double minVisibility,
                        int minModulation, unsigned char* outMask)
{
    return ninety ? SpatialPhase90Byte(frame, inMask, useMask, fill, w, h, minVisibility,
                                       minModulation, outMask)
                  : SpatialPhase120Byte(frame, inMask, useMask, fill, w, h, minVisibility,
                                        minModulation, outMask);
}

// The int counterpart of RunSpatialByte, with the same arguments.
double** RunSpatialInt(bool ninety, int** frame, const unsigned char* inMask,
                       unsigned char useMask, double fill, int w, int h, double minVisibility,
                       int minModulation, unsigned char* outMask)
{
    return ninety ? SpatialPhase90Int(frame, inMask, useMask, fill, w, h, minVisibility,
                                      minModulation, outMask)
                  : SpatialPhase120Int(frame, inMask, useMask, fill, w, h, minVisibility,
                                       minModulation, outMask);
}

} // namespace

TEST_F(PhaseShift, SpatialKernelsGiveBackTheCarrierPhase)
{
    const int w = 30, h = 2;
    const SpatialCase cases[] = {
        {false, 2 * kPi / 3, 1, w - 2, "120: the pixel itself"},
        {true, kPi / 2, 0, w - 4, "90: the first pixel of the window"},
    };
    for (const SpatialCase& c : cases) {
        SCOPED_TRACE(c.name);
        int** frame = NewIntMatrix(h, w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame[y][x] = Intensity<int>(3e6, 2e6, 0.4 * y - 1 + c.step * x);
        auto inMask = MaskBuffer(w, h), outMask = MaskBuffer(w, h);
        // Visibility 2e6 / 3e6, about 67 %, passes 60; nothing is premasked, so the output mask
        // must stay clear.
        double** phase = RunSpatialInt(c.ninety, frame, inMask.data(), 1, -9, w, h, 60, 1000,
                                       outMask.data());
        ASSERT_NE(nullptr, phase);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Columns without a full window must be invalid, not filled with -9.
                if (x < c.firstColumn || x > c.lastColumn) {
                    EXPECT_EQ(0, IsValid(phase[y][x])) << x;
                    continue;
                }
                double expected = 0.4 * y - 1 + c.step * x;
                EXPECT_LT(AngleDistance(phase[y][x], expected), 1e-5) << "x " << x << " y " << y;
            }
        EXPECT_EQ(std::vector<int>(size_t(w * h), 0), MaskBits(outMask, w * h));
        DeleteDoubleMatrix(phase);
        DeleteIntMatrix(frame);
    }
}

// The output mask receives the rejected pixels only; pixels next to a
// masked one get the fill value and no output bit; the input mask stays.
TEST_F(PhaseShift, SpatialOutputMaskHoldsTheRejectedPixels)
{
    // Windows reach across columns 0..11 for both kernels.
    const int w = 12;
    const SpatialCase cases[] = {
        {false, 2 * kPi / 3, 1, w - 2, "120"},
        {true, kPi / 2, 0, w - 4, "90"},
    };
    for (const SpatialCase& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char** frame = NewByteMatrix(1, w);
        // Strong fringes on the left half, weak ones on the right half.
        for (int x = 0; x < w; ++x)
            frame[0][x] = Intensity<unsigned char>(128, x < 6 ? 100 : 5, c.step * x);
        auto inMask = MaskBuffer(w, 1), outMask = MaskBuffer(w, 1);
        SetMaskBit(inMask.data(), 2);
        double** phase = RunSpatialByte(c.ninety, frame, inMask.data(), 1, -9, w, 1, 30, 0,
                                        outMask.data());
        for (int x = 0; x < w; ++x) {
            int bit = GetMaskBit(outMask.data(), unsigned(x));
            if (x < c.firstColumn || x > c.lastColumn) {
                EXPECT_EQ(0, bit) << x;
                continue;
            }
            // The 120 kernel's window is x - 1..x + 1, the 90 kernel's x..x + 3.
            int windowFirst = c.ninety ? x : x - 1, windowLast = c.ninety ? x + 3 : x + 1;
            // A window holding the premasked pixel 2 gets the fill and no output bit.
            if (windowFirst <= 2 && 2 <= windowLast) {
                EXPECT_EQ(-9.0, phase[0][x]) << x;
                EXPECT_EQ(0, bit) << x;
            } else if (windowLast < 6) {
                EXPECT_EQ(0, bit) << x;
            } else if (windowFirst >= 6) {
                EXPECT_EQ(1, bit) << x;
            }
        }
        // Bit 2 is the only input bit, in the first of two bytes; the kernel must not write the
        // input mask.
        EXPECT_EQ(std::vector<unsigned char>({0x04, 0x00}), inMask);
        DeleteDoubleMatrix(phase);
        DeleteByteMatrix(frame);
    }
}

// Frames narrower than a window: every column without a full window is
// invalid, the others are evaluated, and nothing outside the rows is
// written (a write before a row would reach the row pointers' block or the
// row above, a loop bound that wrapped would run far past the frame).
TEST_F(PhaseShift, SpatialKernelsOnNarrowFrames)
{
    const int h = 3;
    // Rows are cut to w values, so narrow frames reuse the same fringe.
    const unsigned char values[5] = {200, 100, 0, 100, 200};  // cos at steps of pi/2
    for (int w = 1; w <= 5; ++w)
        for (bool ninety : {true, false}) {
            SCOPED_TRACE((ninety ? "90, width " : "120, width ") + std::to_string(w));
            unsigned char** frame = NewByteMatrix(h, w);
            for (int y = 0; y < h; ++y)
                memcpy(frame[y], values, size_t(w));
            auto inMask = MaskBuffer(w, h), outMask = MaskBuffer(w, h);
            double** phase = RunSpatialByte(ninety, frame, inMask.data(), 1, -9, w, h, 0, 0,
                                            outMask.data());
            ASSERT_NE(nullptr, phase);
            // For w 1..3 the 90 kernel has no column (last < 0), and for w 1 or 2 neither has one.
            const int first = ninety ? 0 : 1, last = ninety ? w - 4 : w - 2;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    EXPECT_EQ(x >= first && x <= last, IsValid(phase[y][x]) != 0)
                        << "x " << x << " y " << y;
            // Column 0 of the 4-wide 90 frame sees 200, 100, 0, 100, a phase of exactly 0.
            if (ninety && w == 4) {
                EXPECT_EQ(0.0, phase[2][0]);  // 200, 100, 0, 100: phase 0
            }
            EXPECT_EQ(std::vector<int>(size_t(w * h), 0), MaskBits(outMask, w * h));
            DeleteDoubleMatrix(phase);
            DeleteByteMatrix(frame);
        }
    unsigned char** frame = NewByteMatrix(1, 4);
    auto inMask = MaskBuffer(4, 1), outMask = MaskBuffer(4, 1);
    // Width 0 and then height 0 must give null.
    EXPECT_EQ(nullptr,
              SpatialPhase120Byte(frame, inMask.data(), 0, 0, 0, 1, 0, 0, outMask.data()));
    EXPECT_EQ(nullptr,
              SpatialPhase90Byte(frame, inMask.data(), 0, 0, 4, 0, 0, 0, outMask.data()));
    DeleteByteMatrix(frame);
}

// ---- Thread counts -----------------------------------------------------------

namespace {

// A phase map and the mask it left, as bytes.
struct Evaluation {
    // Raw bytes, so a comparison is bit for bit.
    std::vector<unsigned char> phase, mask;
};

// Copies the mask and the phases, then frees the phases; the copy reads w * h doubles from
// phase[0], so it needs the rows in one block. A null result leaves phase empty.
Evaluation Evaluated(double** phase, int w, int h, const std::vector<unsigned char>& mask)
{
    Evaluation e;
    e.mask = mask;
    if (phase) {
        const size_t bytes = size_t(w) * size_t(h) * sizeof(double);
        e.phase.resize(bytes);
        memcpy(e.phase.data(), phase[0], bytes);
        DeleteDoubleMatrix(phase);
    }
    return e;
}

} // namespace

// Every pixel is evaluated by one thread in the same way, and the rows of
// a thread fill whole bytes of the mask: phases and masks are the same bit
// for bit on 1, 2 and 7 threads, for every technique, on an odd size whose
// rows neither start on a byte of the mask nor fit in one piece of work.
TEST_F(PhaseShift, AnyThreadCountGivesTheSamePhasesAndMasks)
{
    // 1037 is not a multiple of 8 and exceeds a single piece of work per row, as the test comment
    // requires.
    const int w = 1037, h = 43;
    std::mt19937 gen(71);
    std::uniform_int_distribution<int> grey(0, 255), large(-3000000, 3000000);
    Frames<unsigned char> bytes(7, w, h);
    Frames<int> ints(7, w, h);
    for (int n = 0; n < 7; ++n)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Fringes with noise, and a few flat patches that fail
                // the thresholds.
                const double phase = 0.05 * x - 0.11 * y + n * kPi / 3;
                // Patches 97 columns wide and 9 rows high on a diagonal pattern; equal values make
                // them fail the thresholds.
                const bool flat = (x / 97 + y / 9) % 5 == 0;
                const double noisy = phase + 0.01 * grey(gen);
                // Bytes carry up to 2.55 rad of phase noise; ints add noise of up to 60000 on an
                // amplitude of 2e6.
                bytes.f[size_t(n)][y][x] = flat ? 60 : Intensity<unsigned char>(120, 90, noisy);
                ints.f[size_t(n)][y][x] =
                    flat ? 7 : Intensity<int>(0, 2e6, phase) + large(gen) / 50;
            }
    std::vector<unsigned char> preset = MaskBuffer(w, h);
    for (unsigned char& b : preset)
        b = (unsigned char)(grey(gen) & grey(gen) & grey(gen));
    Thresholds screened;
    screened.useMask = 1;
    screened.fill = -5;
    screened.minVisibility = 12;
    screened.minModulation = 20;
    Thresholds plain;  // the zero-visibility screen, nothing masked beforehand
    Thresholds unscreened = screened;  // a visibility threshold below 0
    unscreened.minVisibility = -1;

    auto temporal = [&](int code, bool useInts, const Thresholds& p) {
        // Only runs that use the mask start from the premask; the others start clear.
        std::vector<unsigned char> mask = p.useMask ? preset : MaskBuffer(w, h);
        double** phase = useInts ? RunInt(code, ints, mask.data(), p)
                                 : RunByte(code, bytes, mask.data(), p);
        return Evaluated(phase, w, h, mask);
    };
    auto spatial = [&](bool ninety, bool useInts) {
        std::vector<unsigned char> mask = MaskBuffer(w, h);
        double** phase =
            useInts ? RunSpatialInt(ninety, ints.f[0], preset.data(), 1, -5, w, h, 12, 20 * 40000,
                                    mask.data())
                    : RunSpatialByte(ninety, bytes.f[0], preset.data(), 1, -5, w, h, 12, 20,
                                     mask.data());
        return Evaluated(phase, w, h, mask);
    };
    std::vector<std::function<Evaluation()>> kernels;
    std::vector<std::string> names;
    for (const Technique& t : kTechniques)
        for (bool useInts : {false, true})
            for (const Thresholds* p : {&screened, &plain, &unscreened}) {
                // code, useInts and p are copied since the lambda runs after the loop; temporal is
                // captured by reference and outlives the calls.
                kernels.push_back([&, code = t.code, useInts, p] {
                    return temporal(code, useInts, *p);
                });
                names.push_back(std::string(t.name) + (useInts ? ", ints" : ", bytes") +
                                (p == &screened ? ", screened" : p == &plain ? ", plain"
                                                                              : ", unscreened"));
            }
    for (bool ninety : {false, true})
        for (bool useInts : {false, true}) {
            kernels.push_back([&, ninety, useInts] { return spatial(ninety, useInts); });
            names.push_back(std::string(ninety ? "spatial 90" : "spatial 120") +
                            (useInts ? ", ints" : ", bytes"));
        }

    for (size_t k = 0; k < kernels.size(); ++k) {
        SCOPED_TRACE(names[k]);
        // The helper receives the kernel and a callback; the callback gets two evaluations and the
        // thread count, and phases and masks must match exactly.
        const Evaluation one = ExpectOnMoreThreads(
            kernels[k], [](const Evaluation& one, const Evaluation& many, int threads) {
                EXPECT_TRUE(one.phase == many.phase) << threads << " threads";
                EXPECT_TRUE(one.mask == many.mask) << threads << " threads";
            });
        // An empty phase means the kernel returned null, so this also checks every kernel produced
        // a full map.
        EXPECT_EQ(size_t(w) * size_t(h) * sizeof(double), one.phase.size());
    }
}
