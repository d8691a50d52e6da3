#include "fieldkernels/speckle.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "base/shell.h"

#include "tests/processing/filtermatrix.h"
#include "tests/fieldkernels/specklesynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

double AngleDistance(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

ByteArray ClearMask(int w, int h)
{
    return ByteArray((w * h + 7) / 8, true);
}

bool Bit(const ByteArray& mask, int w, int x, int y)
{
    int k = y * w + x;
    return (mask.data[k / 8] >> (k % 8)) & 1;
}

void SetBit(ByteArray& mask, int w, int x, int y)
{
    int k = y * w + x;
    mask.data[k / 8] = (unsigned char)(mask.data[k / 8] | (1u << (k % 8)));
}

FilterKernel Ones(int n)
{
    FilterKernel k{unsigned(n), unsigned(n)};
    k.Fill(1.0);
    k.SetFactor(1.0, double(n * n));
    return k;
}

// Protocol text written while it lives.
class ProtocolCapture {
public:
    ProtocolCapture()
    {
        Text().clear();
        SetProtocolSink([](const char*, const char* text, size_t) { Text() += text; });
    }
    ~ProtocolCapture() { SetProtocolSink(nullptr); }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
};

class SpeckleTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

// ---- Neighbourhood phase fit ------------------------------------------------------------

TEST_F(SpeckleTest, NeighbourhoodFitReturnsAConstantPhaseDifference)
{
    const int W = 20, H = 14;
    Speckle s(W, H, 7);
    const double delta = 1.2;
    ByteField frames[5];
    for (int k = 0; k < 4; ++k)
        frames[k] = s.Reference(k, kPi / 2);
    frames[4] = s.Object([delta](int, int) { return delta; });
    ByteArray mask = ClearMask(W, H);
    // Masked centres get the fill value; (10, 5) uses its masked
    // neighbour (9, 5) all the same.
    SetBit(mask, W, 6, 5);
    SetBit(mask, W, 9, 5);
    DoubleField phase(SpecklePhaseFourPlusOne(frames, mask, true, -9.0, 5.0, 3, 5, 3, 1, nullptr));
    ASSERT_FALSE(phase.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, phase.kind);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            double v = phase.rows[y][x];
            if (x < 2 || x >= W - 2 || y < 1 || y >= H - 1)
                EXPECT_TRUE(std::isnan(v));
            else if ((x == 6 || x == 9) && y == 5)
                EXPECT_EQ(-9.0, v);
            else
                EXPECT_LT(AngleDistance(v, delta), 0.05);
        }
    EXPECT_EQ(2, mask.CountBitsRect(0, 0, W - 1, H - 1, W, H));
}

TEST_F(SpeckleTest, NeighbourhoodFitMarksPixelsWithTooFewValidPhases)
{
    const int W = 12, H = 8;
    Speckle s(W, H, 11);
    ByteField frames[5];
    for (int k = 0; k < 4; ++k)
        frames[k] = s.Reference(k, kPi / 2);
    frames[4] = s.Object([](int, int) { return -2.0; });
    // A 3 x 3 window has 9 pixels; (5, 4) has no modulation in any frame.
    for (int k = 0; k < 5; ++k)
        frames[k].rows[4][5] = 100;
    ByteArray mask = ClearMask(W, H);
    DoubleField phase(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 5, 3, 3, 9, nullptr));
    ASSERT_FALSE(phase.IsEmpty());
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x)
            EXPECT_EQ(std::abs(x - 5) <= 1 && std::abs(y - 4) <= 1, Bit(mask, W, x, y))
                << x << ", " << y;
}

TEST_F(SpeckleTest, NeighbourhoodFitRefusalsAndAbort)
{
    const int W = 10, H = 6;
    Speckle s(W, H, 3);
    ByteField frames[5];
    for (int k = 0; k < 5; ++k)
        frames[k] = s.Reference(k, kPi / 2);
    ByteArray mask = ClearMask(W, H);
    EXPECT_TRUE(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 0, 11, 3, 1, nullptr).IsEmpty());
    EXPECT_TRUE(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 0, 3, 7, 1, nullptr).IsEmpty());
    EXPECT_TRUE(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 0, 0, 3, 1, nullptr).IsEmpty());
    ByteArray shortMask = ClearMask(W, H - 1);
    EXPECT_TRUE(SpecklePhaseFourPlusOne(frames, shortMask, false, 0.0, 0.0, 0, 3, 3, 1, nullptr).IsEmpty());
    frames[4] = s.Reference(4, kPi / 2).CopyRect(0, 0, W, H - 1);
    EXPECT_TRUE(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 0, 3, 3, 1, nullptr).IsEmpty());
    frames[4] = s.Reference(4, kPi / 2);

    {
        // Rows 1..4 are evaluated; an abort after the second keeps the
        // rows done and leaves the mask alone, though every pixel failed.
        ProgressRecorder recorder(2);
        DoubleField partial(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 0, 3, 3, 10,
                                                    recorder.Handle()));
        ASSERT_FALSE(partial.IsEmpty());
        EXPECT_FALSE(std::isnan(partial.rows[2][4]));
        EXPECT_TRUE(std::isnan(partial.rows[3][4]));
        EXPECT_EQ(0, mask.CountBitsRect(0, 0, W - 1, H - 1, W, H));
        ASSERT_EQ(2u, recorder.calls().size());
        EXPECT_EQ(0, recorder.calls()[0].percent);
        EXPECT_EQ(25, recorder.calls()[1].percent);
    }
    {
        ProgressRecorder recorder;
        ASSERT_FALSE(SpecklePhaseFourPlusOne(frames, mask, false, 0.0, 0.0, 0, 3, 3, 10,
                                             recorder.Handle()).IsEmpty());
        EXPECT_EQ(5u, recorder.calls().size());
        EXPECT_TRUE(IsProgressFinish(recorder.calls().back().mode));
        EXPECT_EQ(4 * 8, mask.CountBitsRect(0, 0, W - 1, H - 1, W, H));
    }
}

// ---- Phase of difference -------------------------------------------------------------------

namespace {

// Reference frames 90 degrees apart and the object frame of the tilt.
void TiltFrames(const Speckle& s, ByteField frames[5])
{
    for (int k = 0; k < 4; ++k)
        frames[k] = s.Reference(k, kPi / 2);
    frames[4] = s.Object(Tilt);
}

} // namespace

TEST_F(SpeckleTest, PhaseOfDifferenceFindsTheDeformationOfSpeckleFrames)
{
    // Smoothed, the squared subtraction fringes are B^2 (1 - cos(delta -
    // k pi/2)) on average over the speckles: plain fringes half a period
    // off, whose phase the evaluation negates.  The differences themselves
    // hold harmonics too, and come out a little worse.
    const int W = 48, H = 40, n = 7;
    for (bool squared : {true, false}) {
        SCOPED_TRACE(squared);
        Speckle s(W, H, 5);
        ByteField frames[5];
        TiltFrames(s, frames);
        ByteArray mask = ClearMask(W, H);
        DoubleField p(SpecklePhaseOfDifference(frames, true, squared, 8300, mask, false, 0.0, 0.0,
                                               0, Ones(n), 0, false, 1, 0, 1, nullptr));
        ASSERT_FALSE(p.IsEmpty());
        EXPECT_EQ(KIND_PHASE_MOD_2PI, p.kind);
        double sum = 0, worst = 0;
        int count = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool border = x < n / 2 || x >= W - n / 2 || y < n / 2 || y >= H - n / 2;
                // The border of half the kernel is invalid and masked.
                if (border) {
                    ASSERT_TRUE(std::isnan(p.rows[y][x]));
                    ASSERT_TRUE(Bit(mask, W, x, y));
                    continue;
                }
                ASSERT_FALSE(Bit(mask, W, x, y));
                double d = std::remainder(p.rows[y][x] - Tilt(x, y) - kPi, 2 * kPi);
                sum += d;
                worst = std::max(worst, std::fabs(d));
                ++count;
            }
        EXPECT_LT(std::fabs(sum / count), 0.06);
        EXPECT_LT(worst, squared ? 0.4 : 0.45);
    }
}

TEST_F(SpeckleTest, PhaseOfDifferenceIsTheNegatedPhaseOfTheSmoothedFrames)
{
    const int W = 24, H = 16;
    Speckle s(W, H, 9);
    for (int code : {8100, 8200, 8300, 8400, 8500, 8600}) {
        SCOPED_TRACE(code);
        ByteField frames[8];
        for (int k = 0; k < 8; ++k)
            frames[k] = s.Reference(k, 1.3);
        ByteArray mask = ClearMask(W, H);
        ProgressRecorder recorder;
        DoubleField p(SpecklePhaseOfDifference(frames, false, false, code, mask, false, 0.0, 0.0,
                                               0, Ones(3), 0, false, 1, 0, 1, recorder.Handle()));
        ASSERT_FALSE(p.IsEmpty());
        // With one round the frames are left smoothed, not rebuilt.
        ByteArray again = ClearMask(W, H);
        DoubleField direct(PhaseShiftFrames(code, frames, again, false, 0.0, 0.0, 0));
        ASSERT_FALSE(direct.IsEmpty());
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x)
                ASSERT_EQ(-direct.rows[y][x], p.rows[y][x]) << x << ", " << y;
        // One step for each smoothed frame and one for the phase, then 100
        // and the end.
        int frameCount = code == 8500 ? 7 : code == 8400 ? 5 : code >= 8300 ? 4 : 3;
        const auto& calls = recorder.calls();
        ASSERT_EQ(size_t(frameCount + 3), calls.size());
        for (int i = 0; i <= frameCount; ++i)
            EXPECT_EQ((i + 1) * 100 / (frameCount + 1), calls[i].percent);
        EXPECT_EQ(100, calls[frameCount + 1].percent);
        EXPECT_TRUE(IsProgressFinish(calls.back().mode));
    }
}

TEST_F(SpeckleTest, PhaseOfDifferenceRoundsRebuildTheFrames)
{
    const int W = 16, H = 12;
    Speckle s(W, H, 4);
    ByteField frames[5];
    TiltFrames(s, frames);
    ByteArray mask = ClearMask(W, H);
    // Pixel (6, 6) is masked with a fill value that is not a number: its
    // rebuilt frames hold 0, as the masked smoothing leaves it.
    SetBit(mask, W, 6, 6);
    ProgressRecorder recorder;
    DoubleField p(SpecklePhaseOfDifference(frames, true, false, 8300, mask, true, theInvalidValue,
                                           0.0, 0, Ones(3), 0, false, 1, 0, 3, recorder.Handle()));
    ASSERT_FALSE(p.IsEmpty());
    // Three rounds of 4 smoothed frames, the phase and 4 rebuilt frames.
    EXPECT_EQ(size_t(3 * 9 + 2), recorder.calls().size());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, frames[k].rows[6][6]) << k;
    // A rebuilt frame k is the cosine of the last phase shifted by k pi/2.
    double last = -p.rows[4][8];
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(int(std::min((std::cos(last + k * kPi / 2) + 1) * 127.5, 255.0)),
                  frames[k].rows[4][8]) << k;
}

TEST_F(SpeckleTest, PhaseOfDifferenceRoundsKeepThePhaseOfEveryMethod)
{
    // Rebuilt frames must carry the phase of the first frame, whatever
    // frame a method measures its phase at (the first minus pi/4 for three
    // frames 90 degrees apart, the middle frame for 4+1 and 6+1): further
    // rounds then refine the phase instead of turning it.
    const int W = 48, H = 40, n = 7;
    Speckle s(W, H, 5);
    struct {
        int code, count;
        double step;
    } methods[] = {{8100, 3, kPi / 2}, {8200, 3, 2 * kPi / 3}, {8300, 4, kPi / 2},
                   {8400, 5, kPi / 2}, {8500, 7, kPi / 3}};
    for (const auto& m : methods) {
        SCOPED_TRACE(m.code);
        // A turned phase shows after two rounds; a flip by pi undoes
        // itself after three.
        DoubleField phase[3];
        for (int r = 0; r < 3; ++r) {
            ByteField frames[8];
            for (int k = 0; k < m.count; ++k)
                frames[k] = s.Reference(k, m.step);
            frames[m.count] = s.Object(Tilt);
            ByteArray mask = ClearMask(W, H);
            phase[r] = SpecklePhaseOfDifference(frames, true, false, m.code, mask, false, 0.0,
                                                0.0, 0, Ones(n), 0, false, 1, 0, r + 1, nullptr);
            ASSERT_FALSE(phase[r].IsEmpty());
        }
        for (int r = 1; r < 3; ++r) {
            double sum = 0;
            int count = 0;
            for (int y = n / 2; y < H - n / 2; ++y)
                for (int x = n / 2; x < W - n / 2; ++x) {
                    sum += AngleDistance(phase[0].rows[y][x], phase[r].rows[y][x]);
                    ++count;
                }
            EXPECT_LT(sum / count, 0.2) << r + 1 << " rounds";
        }
    }
}

TEST_F(SpeckleTest, PhaseOfDifferenceRefusals)
{
    const int W = 12, H = 10;
    Speckle s(W, H, 2);
    auto run = [&](ByteField* frames, int code, ByteArray& mask, const FilterKernel& kernel,
                   int iterations, bool subtract) {
        return DoubleField(SpecklePhaseOfDifference(frames, subtract, false, code, mask, true, 0.0,
                                                    0.0, 0, kernel, 0, false, 1, 0, iterations,
                                                    nullptr));
    };
    auto fresh = [&](ByteField* frames) {
        for (int k = 0; k < 5; ++k)
            frames[k] = s.Reference(k, kPi / 2);
    };
    ByteField frames[5];
    ByteArray mask = ClearMask(W, H);
    FilterKernel kernel = Ones(3);
    {
        ProtocolCapture protocol;
        fresh(frames);
        EXPECT_TRUE(run(frames, 8700, mask, kernel, 1, false).IsEmpty());
        EXPECT_EQ("\n mode error", protocol.Text());
    }
    {
        ProtocolCapture protocol;
        fresh(frames);
        frames[2].Clear();
        EXPECT_TRUE(run(frames, 8300, mask, kernel, 1, false).IsEmpty());
        fresh(frames);
        frames[3] = s.Reference(3, 0).CopyRect(0, 0, W - 1, H);
        EXPECT_TRUE(run(frames, 8300, mask, kernel, 1, false).IsEmpty());
        EXPECT_EQ("\n Image Array Error\n Image Array Error", protocol.Text());
    }
    {
        ProtocolCapture protocol;
        fresh(frames);
        ByteArray shortMask = ClearMask(W, H - 2);
        EXPECT_TRUE(run(frames, 8300, shortMask, kernel, 1, false).IsEmpty());
        EXPECT_EQ("\n Mask Error", protocol.Text());
    }
    {
        ProtocolCapture protocol;
        fresh(frames);
        frames[4] = s.Reference(4, 0).CopyRect(0, 0, W, H - 1);
        EXPECT_TRUE(run(frames, 8300, mask, kernel, 1, true).IsEmpty());
        EXPECT_EQ("\n Subtraction failed", protocol.Text());
    }
    fresh(frames);
    EXPECT_TRUE(run(frames, 8300, mask, FilterKernel(), 1, false).IsEmpty());
    EXPECT_TRUE(run(frames, 8300, mask, Ones(13), 1, false).IsEmpty());
    EXPECT_TRUE(run(frames, 8300, mask, kernel, 0, false).IsEmpty());
    // Carre finds its own step: the frames cannot be rebuilt for a second
    // round.
    EXPECT_TRUE(run(frames, 8600, mask, kernel, 2, false).IsEmpty());
    EXPECT_FALSE(run(frames, 8600, mask, kernel, 1, false).IsEmpty());
}

TEST_F(SpeckleTest, PhaseOfDifferenceAbortFinishesWhatItHas)
{
    const int W = 12, H = 10;
    Speckle s(W, H, 8);
    ByteField frames[5];
    TiltFrames(s, frames);
    {
        // Aborted while smoothing the first round: no phase yet.
        ByteArray mask = ClearMask(W, H);
        ProgressRecorder recorder(2);
        DoubleField p(SpecklePhaseOfDifference(frames, true, false, 8300, mask, false, 0.0, 0.0,
                                               0, Ones(3), 0, false, 1, 0, 2, recorder.Handle()));
        ASSERT_FALSE(p.IsEmpty());
        for (double v : std::vector<double>(p.rows[0], p.rows[0] + W * H))
            ASSERT_TRUE(std::isnan(v));
        EXPECT_EQ(2u, recorder.calls().size());
        EXPECT_EQ(2 * W + 2 * (H - 2), mask.CountBitsRect(0, 0, W - 1, H - 1, W, H));
    }
    TiltFrames(s, frames);
    {
        // Aborted while rebuilding: the phase of the first round.
        ByteArray mask = ClearMask(W, H);
        ProgressRecorder recorder(7);
        DoubleField p(SpecklePhaseOfDifference(frames, true, false, 8300, mask, false, 0.0, 0.0,
                                               0, Ones(3), 0, false, 1, 0, 2, recorder.Handle()));
        ASSERT_FALSE(p.IsEmpty());
        EXPECT_FALSE(std::isnan(p.rows[4][4]));
        EXPECT_TRUE(std::isnan(p.rows[0][4]));
        EXPECT_EQ(7u, recorder.calls().size());
    }
}

// ---- Four frames for subtraction fringes ----------------------------------------------------

TEST_F(SpeckleTest, FourFrameFindsTheDeformationPixelByPixel)
{
    // Per pixel the squared differences give theta = pi/2 - psi and
    // acos|cos(psi + delta)|: the candidate pi/2 + delta exactly, which the
    // smoothed reference picks out on most pixels.
    const int W = 48, H = 40, n = 7;
    Speckle s(W, H, 5);
    ByteField frames[5];
    TiltFrames(s, frames);
    ByteField object(frames[4].Copy());
    ByteField first(frames[0].Copy());
    ByteArray mask = ClearMask(W, H);
    DoubleField p(SpecklePhaseFourFrame(frames, true, false, mask, false, 0.0, 0.0, 0, Ones(n), 0,
                                        false, 1, 0, 1, nullptr));
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, p.kind);
    // The caller's frames are the differences from the object now.
    ByteField difference(AbsDifferenceImage(first, object));
    EXPECT_EQ(0, memcmp(difference.rows[0], frames[0].rows[0], size_t(W * H)));
    int count = 0, close = 0, near = 0;
    for (int y = n / 2; y < H - n / 2; ++y)
        for (int x = n / 2; x < W - n / 2; ++x) {
            double d = AngleDistance(p.rows[y][x], Tilt(x, y) + kPi / 2);
            ++count;
            close += d < 0.05;
            near += d < 0.5;
        }
    EXPECT_GT(close, count * 3 / 4);
    EXPECT_GT(near, count * 9 / 10);
    EXPECT_TRUE(std::isnan(p.rows[2][10]));
    EXPECT_TRUE(Bit(mask, W, 10, 2));
}

TEST_F(SpeckleTest, FourFrameMasksWhatHasNoPhase)
{
    const int W = 16, H = 12;
    Speckle s(W, H, 6);
    ByteField frames[4];
    for (int k = 0; k < 4; ++k)
        frames[k] = s.Reference(k, kPi / 2);
    // (5, 5): all four frames 0; (8, 6): masked.
    for (int k = 0; k < 4; ++k)
        frames[k].rows[5][5] = 0;
    ByteArray mask = ClearMask(W, H);
    SetBit(mask, W, 8, 6);
    ProtocolCapture protocol;
    DoubleField p(SpecklePhaseFourFrame(frames, false, false, mask, true, 4.5, 0.0, 0, Ones(3), 0,
                                        false, 1, 0, 1, nullptr));
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(4.5, p.rows[5][5]);
    EXPECT_TRUE(Bit(mask, W, 5, 5));
    EXPECT_EQ(4.5, p.rows[6][8]);
    EXPECT_NE(std::string::npos, protocol.Text().find("\n through\n"));
    EXPECT_NE(std::string::npos, protocol.Text().find("\n through 2"));
}

TEST_F(SpeckleTest, FourFrameCandidates)
{
    double chosen = 0;
    // |c1| <= 1 < |c2|: theta -+ acos(c1), the one nearer to q.
    EXPECT_NEAR(0.5 + kPi / 3, SpeckleCandidatePhase(0.5, 0.5, 1.5, 1.4, &chosen), 1e-12);
    EXPECT_EQ(0.5, chosen);
    // Both within 1: four candidates; acos(0.8) + 3 wraps round.
    EXPECT_NEAR(std::remainder(3.0 + std::acos(0.8), 2 * kPi),
                SpeckleCandidatePhase(3.0, 0.2, 0.8, -2.6, &chosen), 1e-12);
    EXPECT_EQ(0.8, chosen);
    // A reference that is not a number: the first candidate.
    EXPECT_NEAR(1.0 - std::acos(0.3), SpeckleCandidatePhase(1.0, 0.3, 0.9, theInvalidValue, &chosen),
                1e-12);
    // |c1| > 1 builds on acos(c2); both above 1 give no phase at all.
    EXPECT_NEAR(-1.0 - std::acos(0.6), SpeckleCandidatePhase(-1.0, 1.2, 0.6, -2.0, &chosen), 1e-12);
    EXPECT_TRUE(std::isnan(SpeckleCandidatePhase(0.0, 1.2, 1.6, 0.0, &chosen)));
}

// ---- Thread counts ------------------------------------------------------------------------

namespace {

// A phase map, the mask it left and the progress percentages, as bytes
// and numbers to compare.
struct Outcome {
    std::vector<unsigned char> phase, mask;
    std::vector<int> percents;
    bool operator==(const Outcome& o) const
    {
        return phase == o.phase && mask == o.mask && percents == o.percents;
    }
};

Outcome OutcomeOf(const DoubleField& p, const ByteArray& mask, const ProgressRecorder& recorder)
{
    Outcome o;
    if (!p.IsEmpty()) {
        o.phase.resize(size_t(p.width) * size_t(p.height) * sizeof(double));
        memcpy(o.phase.data(), p.rows[0], o.phase.size());
    }
    o.mask.assign(mask.data, mask.data + mask.length);
    for (const ProgressRecorder::Call& c : recorder.calls())
        o.percents.push_back(c.percent * 10 + c.mode);
    return o;
}

} // namespace

// Every pixel is fitted by one thread in the same way and the rows are
// taken over in order: phases, masks and progress are the same on 1, 2
// and 7 threads, also after an abort, which keeps the rows before it.
TEST_F(SpeckleTest, AnyThreadCountGivesTheSamePhasesMasksAndProgress)
{
    const int W = 45, H = 29;
    Speckle s(W, H, 17);
    ByteArray preset = ClearMask(W, H);
    for (int k = 0; k < 40; ++k)
        SetBit(preset, W, (k * 7) % W, (k * 11) % H);
    auto frames = [&](ByteField f[5]) {
        TiltFrames(s, f);
        for (int x = 10; x < 20; ++x)
            for (int k = 0; k < 5; ++k)
                f[k].rows[12][x] = 77;  // no modulation
    };
    std::vector<std::pair<std::string, std::function<Outcome()>>> runs;
    for (int abortAt : {0, 9}) {
        runs.push_back({"neighbourhood fit, abort at " + std::to_string(abortAt), [&, abortAt] {
                            ByteField f[5];
                            frames(f);
                            ByteArray mask(preset.Copy());
                            ProgressRecorder recorder(abortAt);
                            DoubleField p(SpecklePhaseFourPlusOne(f, mask, true, -9.0, 5.0, 3, 5,
                                                                  3, 12, recorder.Handle()));
                            return OutcomeOf(p, mask, recorder);
                        }});
    }
    runs.push_back({"phase of difference, rebuilt frames", [&] {
                        ByteField f[5];
                        frames(f);
                        ByteArray mask(preset.Copy());
                        ProgressRecorder recorder;
                        DoubleField p(SpecklePhaseOfDifference(f, true, true, 8300, mask, true,
                                                               -3.0, 2.0, 1, Ones(3), 0, false, 1,
                                                               0, 3, recorder.Handle()));
                        return OutcomeOf(p, mask, recorder);
                    }});
    runs.push_back({"four frames", [&] {
                        ByteField f[5];
                        frames(f);
                        ByteArray mask(preset.Copy());
                        ProgressRecorder recorder;
                        DoubleField p(SpecklePhaseFourFrame(f, true, false, mask, true, -3.0, 2.0,
                                                            1, Ones(5), 0, false, 1, 0, 1,
                                                            recorder.Handle()));
                        return OutcomeOf(p, mask, recorder);
                    }});
    for (auto& run : runs) {
        SCOPED_TRACE(run.first);
        const Outcome one = ExpectOnMoreThreads(
            run.second, [](const Outcome& one, const Outcome& many, int threads) {
                EXPECT_TRUE(one == many) << threads << " threads";
            });
        EXPECT_EQ(size_t(W) * H * sizeof(double), one.phase.size());
    }
}
