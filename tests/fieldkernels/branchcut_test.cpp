#include "fieldkernels/branchcut.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "tests/data/tempfolder.h"
#include "fieldkernels/residuepairing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 2.0 * kPi;

std::string theProtocol;

// Every test runs in a folder of its own, where the unwrapping leaves its
// "floodmask.msk".
class BranchCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        ResetSeams();
        theProtocol.clear();
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
        char buffer[4096];
        ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
        home = buffer;
        ASSERT_EQ(0, chdir(folder.path.c_str()));
    }
    void TearDown() override
    {
        EXPECT_EQ(0, chdir(home.c_str()));
        SetProtocolSink(nullptr);
        ResetSeams();
    }

    TempFolder folder;
    std::string home;
};

using Phase = std::function<double(int, int)>;

double Wrapped(double phase)
{
    return std::atan2(std::sin(phase), std::cos(phase));
}

// The wrapped phase of phase(x, y), of kind phase modulo 2 pi.
DoubleField WrappedField(int w, int h, const Phase& phase)
{
    DoubleField f(w, h, false);
    for (int y = 0; f.rows && y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = Wrapped(phase(x, y));
    f.kind = KIND_PHASE_MOD_2PI;
    return f;
}

ByteArray MaskFor(int w, int h, const std::vector<std::pair<int, int>>& set = {})
{
    ByteArray mask((w * h + 7) / 8, true);
    for (auto& p : set) {
        int k = p.second * w + p.first;
        mask.data[k >> 3] = static_cast<unsigned char>(mask.data[k >> 3] | (1 << (k & 7)));
    }
    return mask;
}

bool Bit(const ByteArray& mask, int w, int x, int y)
{
    int k = y * w + x;
    return (mask.data[k >> 3] >> (k & 7)) & 1;
}

IntField StartPoints(const std::vector<std::pair<int, int>>& points)
{
    IntField f(2, int(points.size()), false, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        f.rows[i][0] = points[i].first;
        f.rows[i][1] = points[i].second;
    }
    return f;
}

DoubleArray StartValues(const std::vector<double>& values)
{
    DoubleArray a(int(values.size()), false);
    for (size_t i = 0; i < values.size(); ++i)
        a.items[i] = values[i];
    return a;
}

// A smooth phase of several turns whose neighbours differ by less than pi.
double Smooth(int x, int y)
{
    return 0.35 * x + 0.25 * y + 0.004 * (x - 20) * (x - 20) - 0.003 * (y - 10) * (y - 12);
}

// A vortex pair of opposite charge centred in the loops at (24, 24) and
// (34, 24): the phase is single-valued with a jump of 2 pi between rows 24
// and 25 of columns 25..34, the segment that joins the two centres.
const int kPairW = 64, kPairH = 48;
const int kPlusX = 24, kMinusX = 34, kPairY = 24;
double Pair(int x, int y)
{
    double dy = y - (kPairY + 0.5);
    return Smooth(x, y) * 0.6 - std::atan2(dy, x - (kPlusX + 0.5)) +
           std::atan2(dy, x - (kMinusX + 0.5));
}

// A smooth phase with uniform noise of +-amplitude from a fixed sequence,
// except in the corner x, y < 10, where the start point goes.
Phase Noisy(double amplitude, unsigned seed)
{
    return [=](int x, int y) {
        if (x < 10 && y < 10)
            return Smooth(x, y);
        unsigned s = seed ^ (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
        s = s * 1664525u + 1013904223u;
        s ^= s >> 13;
        s = s * 1664525u + 1013904223u;
        double u = double(s >> 8) / double(1u << 24) * 2.0 - 1.0;
        return Smooth(x, y) + amplitude * u;
    };
}

// The wrapped phase of four frames pi/2 apart of straight fringes, 128 +
// 100 cos, under Gaussian noise of 70 grey levels (a fixed sequence),
// rounded and clipped to bytes and evaluated as the program evaluates four
// frames.  From integer frames many neighbours come out exactly pi apart.
DoubleField VeryNoisyFourFramePhase(int n, uint64_t seed)
{
    auto next = [&seed] {
        uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return (double((z ^ (z >> 31)) >> 11) + 0.5) / 9007199254740992.0;
    };
    ByteField frames[4];
    for (ByteField& frame : frames)
        frame.Create(n, n, false);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (int k = 0; k < 4; ++k) {
                const double u = next(), v = next();
                const double noise = 70.0 * std::sqrt(-2.0 * std::log(u)) * std::cos(kTwoPi * v);
                const double grey =
                    std::round(128.0 + 100.0 * std::cos(0.25 * x + 0.15 * y + k * kPi / 2) + noise);
                frames[k].rows[y][x] = static_cast<unsigned char>(grey < 0 ? 0 : grey > 255 ? 255 : grey);
            }
    ByteArray mask = MaskFor(n, n);
    return PhaseShiftFrames(8300, frames, mask, false, 0.0, 0.0, 0);
}

// 4-neighbours of the result, both valid, that differ by more than pi: an
// unmarked turn.  A few ulps are allowed to values exactly pi apart in the
// wrapped phase, which keep that difference up to the rounding of the whole
// turns added to them.
int PairsFartherThanPi(const DoubleField& r)
{
    int pairs = 0;
    auto far = [](double a, double b) {
        return std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) > kPi + 1e-9;
    };
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            pairs += x + 1 < r.width && far(r.rows[y][x], r.rows[y][x + 1]);
            pairs += y + 1 < r.height && far(r.rows[y][x], r.rows[y + 1][x]);
        }
    return pairs;
}

enum Method { NEAREST, LOCAL, GLOBAL_ALL, GLOBAL_NEAREST, GLOBAL_NEIGHBOURHOOD };
const Method kMethods[] = {NEAREST, LOCAL, GLOBAL_ALL, GLOBAL_NEAREST, GLOBAL_NEIGHBOURHOOD};

const char* Name(Method m)
{
    static const char* names[] = {"nearest", "local", "global (all border pixels)",
                                  "global (nearest border pixels)",
                                  "global (neighbourhood border pixels)"};
    return names[m];
}

struct Outcome {
    DoubleField result;
    int error = -1;
    int sum = -1;
    double rms = -1.0;
    double perValid = -1.0;
    ByteField residues;
    ByteArray cuts;
    Outcome() : residues(1, 1, true), cuts(1, true)
    {
        residues.rows[0][0] = 77;  // to see whether the outputs were touched
        cuts.data[0] = 77;
    }
};

struct Options {
    int partners = 3;
    int factor = 1;
    bool integrateCuts = false;
    ProgressFrame** progress = nullptr;
};

Outcome Unwrap(const DoubleField& f, Method m, const ByteArray& mask, const IntField& starts,
           const DoubleArray& values, Options o = {})
{
    Outcome r;
    const double substitute = 0.0, tolerance = 1e-12;
    switch (m) {
    case NEAREST:
        r.result = f.UnwrapBranchCutNearest(mask, starts, f.width / 2, f.height / 2, values,
                                            substitute, tolerance, o.integrateCuts, true, true,
                                            r.error, r.sum, r.rms, r.perValid, r.residues,
                                            r.cuts);
        break;
    case LOCAL:
        r.result = f.UnwrapBranchCutLocalMatching(mask, starts, values, o.partners, o.factor,
                                                  substitute, tolerance, o.integrateCuts, true,
                                                  true, r.error, r.sum, r.rms, r.perValid,
                                                  r.residues, r.cuts, o.progress);
        break;
    default:
        r.result = f.UnwrapBranchCutMatching(
            mask, starts, values, o.factor, m == GLOBAL_ALL ? 2 : m == GLOBAL_NEAREST ? 1 : 0,
            4, substitute, tolerance, o.integrateCuts, true, true, r.error, r.sum, r.rms,
            r.perValid, r.residues, r.cuts, o.progress);
        break;
    }
    return r;
}

int CountOf(const ByteField& map, unsigned char value)
{
    int n = 0;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            n += map.rows[y][x] == value;
    return n;
}

// ---- Residues ---------------------------------------------------------------------

TEST_F(BranchCutTest, LoopChargeIsTheSumOfTheRoundedDifferences)
{
    EXPECT_EQ(0, ResidueCharge(0.2, 0.2, -0.2, -0.2));
    // The charge counts the wraps of the differences: a phase that grows
    // by a turn around the loop wraps once downwards.
    EXPECT_EQ(-1, ResidueCharge(0.3, 0.3, 0.3, -0.9));
    EXPECT_EQ(1, ResidueCharge(-0.3, -0.3, -0.3, 0.9));
    EXPECT_EQ(2, ResidueCharge(-0.5, -0.5, -0.5, 1.5));  // -0.5 rounds up to 0
    // A difference far beyond any phase counts as a huge charge, not as an
    // overflow.
    EXPECT_GE(ResidueCharge(1e300, 0.0, 0.0, 0.0), 10);
    EXPECT_LE(ResidueCharge(-1e300, 0.0, 0.0, 0.0), -10);
}

TEST_F(BranchCutTest, PhaseGrowingCounterclockwiseOnTheScreenIsAPositiveResidue)
{
    // The phase falls by a turn around (1.5, 1.5) going right, down, left
    // and up, the loop's order (clockwise on the screen, rows counted
    // downwards): the loop (1, 1) holds a positive residue, the conjugate
    // field a negative one.
    for (int sign : {1, -1}) {
        DoubleField f = WrappedField(4, 4, [&](int x, int y) {
            return -sign * std::atan2(y - 1.5, x - 1.5);
        });
        ByteArray mask = MaskFor(4, 4);
        ByteArray border = f.BorderMask(mask);
        int plus = -1, minus = -1, borderCount = -1;
        ByteField map = f.FindResidues(mask, border, 0.0, plus, minus, borderCount);
        ASSERT_FALSE(map.IsEmpty());
        EXPECT_EQ(sign > 0 ? RESIDUE_PLUS : RESIDUE_MINUS, map.rows[1][1]) << sign;
        EXPECT_EQ(sign > 0 ? 1 : 0, plus);
        EXPECT_EQ(sign > 0 ? 0 : 1, minus);
        EXPECT_EQ(12, borderCount);  // the outer ring of a 4 x 4 field
        int p = -1, n = -1, b = -1;
        ASSERT_TRUE(f.CountResidues(mask, 0.0, p, n, b));
        EXPECT_EQ(plus, p);
        EXPECT_EQ(minus, n);
        EXPECT_EQ(borderCount, b);
    }
}

TEST_F(BranchCutTest, LoopOfTwoTurnsIsBadAndItsPixelBecomesInvalid)
{
    // In turns: 0, -0.5, -1, -1.5 around the loop; three differences of
    // -0.5 round to 0, the last of 1.5 to 2.
    DoubleField f(2, 2, false);
    f.rows[0][0] = 0.0;
    f.rows[0][1] = -3.1415926536;
    f.rows[1][1] = -6.2831853072;
    f.rows[1][0] = -9.4247779608;
    ByteArray mask = MaskFor(2, 2);
    ByteArray border = f.BorderMask(mask);
    int plus = -1, minus = -1, borderCount = -1;
    ByteField map = f.FindResidues(mask, border, 0.0, plus, minus, borderCount);
    ASSERT_FALSE(map.IsEmpty());
    EXPECT_EQ(RESIDUE_BAD, map.rows[0][0]);
    EXPECT_EQ("\n Error in pixel[0][0]: d = 2", theProtocol);
    EXPECT_TRUE(std::isnan(f.rows[0][0]));
    EXPECT_EQ(0, plus + minus);
    EXPECT_EQ(3, borderCount);  // the last column and the rest of the last row
}

TEST_F(BranchCutTest, BorderMaskMarksTheEdgeTheMaskEdgesAndInvalidPixels)
{
    // 7 x 6 with the block x 2..4, y 2..3 masked and an infinity at (1, 4).
    const int w = 7, h = 6;
    DoubleField f(0.5, w, h);
    f.rows[4][1] = thePlusInfinity;
    ByteArray mask = MaskFor(w, h, {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}});
    ByteArray border = f.BorderMask(mask);
    ASSERT_FALSE(border.IsEmpty());
    const char* expected[] = {
        "#######",
        "#.....#",
        "#.#####",  // the block's first row differs from above, (5, 2) from its left
        "#.#..##",  // the block's first column, and (5, 3) beside its last
        "#####.#",  // below the block, and the infinity at (1, 4)
        "#######",
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(expected[y][x] == '#', Bit(border, w, x, y)) << x << "," << y;

    // A single row has no inner pixels: the unmasked ones are all border.
    DoubleField row(0.0, 5, 1);
    ByteArray rowMask = MaskFor(5, 1, {{2, 0}});
    ByteArray rowBorder = row.BorderMask(rowMask);
    ASSERT_FALSE(rowBorder.IsEmpty());
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(x != 2, Bit(rowBorder, 5, x, 0)) << x;
}

TEST_F(BranchCutTest, ResidueCountsWithinARectangle)
{
    DoubleField f = WrappedField(kPairW, kPairH, Pair);
    ByteArray mask = MaskFor(kPairW, kPairH);
    int p = -1, n = -1, b = -1;
    ASSERT_TRUE(f.CountResidues(mask, 0.0, p, n, b));
    EXPECT_EQ(1, p);
    EXPECT_EQ(1, n);
    EXPECT_EQ(2 * (kPairW + kPairH) - 4, b);
    // Corners reversed; the rectangle holds the positive residue's loop and
    // its own edge is border.
    ASSERT_TRUE(f.CountResiduesInRect(kPlusX + 3, kPairY + 3, kPlusX - 3, kPairY - 3, mask, 0.0,
                                      p, n, b));
    EXPECT_EQ(1, p);
    EXPECT_EQ(0, n);
    EXPECT_EQ(24, b);
    // A single column: no loop, only border pixels.
    ASSERT_TRUE(f.CountResiduesInRect(5, 0, 5, 9, mask, 0.0, p, n, b));
    EXPECT_EQ(0, p + n);
    EXPECT_EQ(10, b);

    int untouched = 99;
    f.kind = KIND_PHASE;
    EXPECT_FALSE(f.CountResidues(mask, 0.0, untouched, untouched, untouched));
    EXPECT_EQ(99, untouched);
}

TEST_F(BranchCutTest, ClearMaskWhereSetClearsTheBitsOfNonZeroPixels)
{
    ByteField map(3, 2, true);
    map.rows[0][1] = RESIDUE_PLUS;
    map.rows[1][2] = RESIDUE_CUT;
    ByteArray mask = MaskFor(3, 2, {{0, 0}, {1, 0}, {2, 1}, {1, 1}});
    ASSERT_TRUE(ClearMaskWhereSet(mask, map));
    EXPECT_TRUE(Bit(mask, 3, 0, 0));
    EXPECT_FALSE(Bit(mask, 3, 1, 0));
    EXPECT_TRUE(Bit(mask, 3, 1, 1));
    EXPECT_FALSE(Bit(mask, 3, 2, 1));
    ByteArray tooShort(1, true);
    ByteField large(5, 5, true);
    EXPECT_FALSE(ClearMaskWhereSet(tooShort, large));
}

// ---- Unwrapping -----------------------------------------------------------------

TEST_F(BranchCutTest, SmoothPhaseUnwrapsExactlyWithoutCuts)
{
    const int w = 48, h = 40;
    DoubleField f = WrappedField(w, h, Smooth);
    ByteArray mask = MaskFor(w, h);
    IntField starts = StartPoints({{10, 7}});
    DoubleArray values = StartValues({1.25});
    for (Method m : kMethods) {
        Outcome r = Unwrap(f, m, mask, starts, values);
        ASSERT_EQ(BRANCHCUT_OK, r.error) << Name(m);
        ASSERT_FALSE(r.result.IsEmpty());
        EXPECT_EQ(KIND_PHASE, r.result.kind);
        EXPECT_EQ(0, r.sum);
        EXPECT_EQ(0.0, r.rms) << Name(m);
        EXPECT_EQ(0.0, r.perValid);
        EXPECT_EQ(0, CountOf(r.residues, RESIDUE_PLUS) + CountOf(r.residues, RESIDUE_MINUS));
        EXPECT_EQ(0, r.cuts.CountBitsRect(0, 0, w - 1, h - 1, w, h));
        const double offset = 1.25 - Smooth(10, 7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_NEAR(Smooth(x, y) + offset, r.result.rows[y][x], 1e-8)
                    << Name(m) << " at " << x << "," << y;
        // The input field is never changed.
        EXPECT_EQ(KIND_PHASE_MOD_2PI, f.kind);
        EXPECT_DOUBLE_EQ(Wrapped(Smooth(3, 3)), f.rows[3][3]);
    }
    EXPECT_NE(std::string::npos,
              theProtocol.find("\n Found 0 +residues, 0 -residues, 172 borderpixels."));
}

TEST_F(BranchCutTest, InjectedResiduePairIsCutAndThePhaseIsExactOutsideTheCut)
{
    DoubleField f = WrappedField(kPairW, kPairH, Pair);
    ByteArray mask = MaskFor(kPairW, kPairH);
    IntField starts = StartPoints({{5, 40}});
    DoubleArray values = StartValues({Pair(5, 40)});
    const int cutPixels = kMinusX - kPlusX + 1;
    for (Method m : kMethods) {
        for (bool integrateCuts : {false, true}) {
            Options o;
            o.integrateCuts = integrateCuts;
            Outcome r = Unwrap(f, m, mask, starts, values, o);
            ASSERT_EQ(BRANCHCUT_OK, r.error) << Name(m);
            EXPECT_EQ(RESIDUE_PLUS, r.residues.rows[kPairY][kPlusX]);
            EXPECT_EQ(RESIDUE_MINUS, r.residues.rows[kPairY][kMinusX]);
            EXPECT_EQ(100, r.sum) << Name(m);
            EXPECT_DOUBLE_EQ(10.0, r.rms) << Name(m);
            EXPECT_DOUBLE_EQ(100.0 / (kPairW * kPairH - cutPixels), r.perValid) << Name(m);
            for (int y = 0; y < kPairH; ++y)
                for (int x = 0; x < kPairW; ++x) {
                    bool onCut = y == kPairY && x >= kPlusX && x <= kMinusX;
                    ASSERT_EQ(onCut, Bit(r.cuts, kPairW, x, y)) << x << "," << y;
                    double v = r.result.rows[y][x];
                    if (onCut && !integrateCuts)
                        ASSERT_TRUE(std::isnan(v)) << Name(m) << " at " << x;
                    else
                        ASSERT_NEAR(Pair(x, y), v, 1e-8) << Name(m) << " at " << x << "," << y;
                }
        }
    }
    EXPECT_NE(std::string::npos, theProtocol.find(" Cost Matrix Size 221x221.\n          "));
    EXPECT_NE(std::string::npos, theProtocol.find(", reduced to "));
}

TEST_F(BranchCutTest, RmsCutLengthIsComputedInFloatingPoint)
{
    // Two dipoles: cuts of squared length 1 and 4.  Each pairing divides
    // the sum 5 by 2 (two cuts, or two residues of each sign): the RMS
    // length is sqrt(2.5), not the root of an integer quotient.
    auto phase = [](int x, int y) {
        auto vortex = [&](double cx, double cy) { return std::atan2(y - cy, x - cx); };
        return 0.2 * x - vortex(20.5, 20.5) + vortex(21.5, 20.5) - vortex(40.5, 30.5) +
               vortex(42.5, 30.5);
    };
    DoubleField f = WrappedField(kPairW, kPairH, phase);
    ByteArray mask = MaskFor(kPairW, kPairH);
    IntField starts = StartPoints({{5, 5}});
    DoubleArray values = StartValues({0.0});
    for (Method m : kMethods) {
        Outcome r = Unwrap(f, m, mask, starts, values);
        ASSERT_EQ(BRANCHCUT_OK, r.error) << Name(m);
        EXPECT_EQ(2, CountOf(r.residues, RESIDUE_PLUS));
        EXPECT_EQ(2, CountOf(r.residues, RESIDUE_MINUS));
        EXPECT_EQ(5, r.sum) << Name(m);
        EXPECT_DOUBLE_EQ(std::sqrt(2.5), r.rms) << Name(m);
    }
}

TEST_F(BranchCutTest, NoisyPhaseDiffersFromTheTruthByWholeTurnsOnly)
{
    const int w = 64, h = 56;
    Phase truth = Noisy(1.8, 7);
    DoubleField f = WrappedField(w, h, truth);
    // A masked disc and an invalid pixel besides the noise.
    std::vector<std::pair<int, int>> masked;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - 40) * (x - 40) + (y - 20) * (y - 20) < 36)
                masked.push_back({x, y});
    ByteArray mask = MaskFor(w, h, masked);
    f.rows[50][10] = theInvalidValue;
    IntField starts = StartPoints({{2, 2}});
    DoubleArray values = StartValues({truth(2, 2)});
    int plus = 0, minus = 0, border = 0;
    ASSERT_TRUE(f.CountResidues(mask, 0.0, plus, minus, border));
    EXPECT_GT(plus + minus, 20);
    for (Method m : kMethods) {
        Outcome r = Unwrap(f, m, mask, starts, values);
        ASSERT_EQ(BRANCHCUT_OK, r.error) << Name(m);
        long long valid = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double v = r.result.rows[y][x];
                if (!std::isfinite(v))
                    continue;
                ++valid;
                ASSERT_FALSE(Bit(mask, w, x, y)) << Name(m) << " masked " << x << "," << y;
                ASSERT_FALSE(Bit(r.cuts, w, x, y)) << Name(m) << " cut " << x << "," << y;
                double turns = (v - truth(x, y)) / kTwoPi;
                ASSERT_NEAR(std::round(turns), turns, 1e-6) << Name(m) << " at " << x << "," << y;
            }
        EXPECT_GT(valid, w * h / 2) << Name(m) << " residues " << plus + minus;
        EXPECT_TRUE(std::isnan(r.result.rows[50][10]));
        EXPECT_DOUBLE_EQ(double(r.sum) / double(valid), r.perValid);
    }
}

TEST_F(BranchCutTest, VeryNoisyFramesLeaveNoUnmarkedTurnBetweenNeighbours)
{
    // The integration must step between neighbours exactly pi apart the
    // way the residue search counted that step, or a loop free of charge
    // adds a turn and a stripe behind it comes out 2 pi off, cut or no cut.
    const int n = 96;
    DoubleField f = VeryNoisyFourFramePhase(n, 3);
    ASSERT_EQ(KIND_PHASE_MOD_2PI, f.kind);
    ByteArray mask = MaskFor(n, n);
    for (Method m : kMethods)
        for (auto start : {std::make_pair(5, 5), std::make_pair(90, 90)}) {
            Outcome r = Unwrap(f, m, mask, StartPoints({start}), StartValues({0.0}));
            ASSERT_EQ(BRANCHCUT_OK, r.error) << Name(m);
            EXPECT_EQ(0, PairsFartherThanPi(r.result))
                << Name(m) << " from " << start.first << "," << start.second;
        }
}

TEST_F(BranchCutTest, FailuresGiveTheirCodeAndLeaveTheOutputsAlone)
{
    DoubleField f = WrappedField(kPairW, kPairH, Pair);
    f.rows[3][3] = theInvalidValue;
    ByteArray mask = MaskFor(kPairW, kPairH, {{7, 7}});
    ByteArray shortMask((kPairW * kPairH + 7) / 8 - 1, true);
    DoubleArray one = StartValues({0.0});
    DoubleArray two = StartValues({0.0, 0.0});
    IntField threeColumns(3, 1, true, 1);
    DoubleField empty;
    struct Case {
        const char* what;
        const DoubleField& field;
        const ByteArray& mask;
        std::vector<std::pair<int, int>> starts;
        const DoubleArray& values;
        int code;
        int partners;
    } cases[] = {
        {"empty field: no mask fits it", empty, mask, {{1, 1}}, one, BRANCHCUT_MASK_MISFIT, 3},
        {"mask too short", f, shortMask, {{1, 1}}, one, BRANCHCUT_MASK_MISFIT, 3},
        {"more values than points", f, mask, {{1, 1}}, two, BRANCHCUT_BAD_START_LIST, 3},
        {"start outside", f, mask, {{kPairW, 1}}, one, BRANCHCUT_BAD_START_POINT, 3},
        {"start masked", f, mask, {{7, 7}}, one, BRANCHCUT_BAD_START_POINT, 3},
        {"start invalid", f, mask, {{1, 1}, {3, 3}}, two, BRANCHCUT_BAD_START_POINT, 3},
        {"start on the cut", f, mask, {{kPlusX + 4, kPairY}}, one, BRANCHCUT_START_ON_CUT, 3},
        {"more partners than exist", f, mask, {{1, 1}}, one, BRANCHCUT_NO_PARTNER, 100000},
    };
    for (const Case& c : cases)
        for (Method m : kMethods) {
            if (c.partners != 3 && m != LOCAL)
                continue;
            Options o;
            o.partners = c.partners;
            IntField starts = StartPoints(c.starts);
            Outcome r = Unwrap(c.field, m, c.mask, starts, c.values, o);
            EXPECT_EQ(c.code, r.error) << c.what << ", " << Name(m);
            EXPECT_TRUE(r.result.IsEmpty()) << c.what;
            EXPECT_EQ(77, r.residues.rows[0][0]) << c.what;
            EXPECT_EQ(77, r.cuts.data[0]) << c.what;
        }

    Outcome r;
    r.result = f.UnwrapBranchCutNearest(mask, threeColumns, 0, 0, one, 0.0, 1e-12, false, true,
                                        true, r.error, r.sum, r.rms, r.perValid, r.residues,
                                        r.cuts);
    EXPECT_EQ(BRANCHCUT_BAD_START_LIST, r.error);
}

TEST_F(BranchCutTest, AbortBeforeTheLocalPlacementGivesCode14)
{
    DoubleField f = WrappedField(kPairW, kPairH, Pair);
    ByteArray mask = MaskFor(kPairW, kPairH);
    IntField starts = StartPoints({{1, 1}});
    DoubleArray values = StartValues({0.0});
    ProgressFrame* frame = nullptr;
    ScriptProgressAbort(0);
    Options o;
    o.progress = &frame;
    Outcome r = Unwrap(f, LOCAL, mask, starts, values, o);
    EXPECT_EQ(BRANCHCUT_ABORTED, r.error);
    EXPECT_TRUE(r.result.IsEmpty());
    EXPECT_NE(std::string::npos, theProtocol.find("\nCalculation Aborted (8%)"));
}

// ---- Integration -------------------------------------------------------------------

TEST_F(BranchCutTest, EachStartPointSetsTheLevelOfItsOwnArea)
{
    // A 10 x 6 ramp cut in two by the column x = 4; start points in both
    // halves, and a third in an area already filled, which keeps that
    // fill's values.
    const int w = 10, h = 6;
    DoubleField f = WrappedField(w, h, [](int x, int y) { return 0.9 * x + 0.4 * y; });
    ByteArray mask = MaskFor(w, h);
    std::vector<std::pair<int, int>> column;
    for (int y = 0; y < h; ++y)
        column.push_back({4, y});
    ByteArray cuts = MaskFor(w, h, column);
    IntField starts = StartPoints({{0, 0}, {9, 5}, {2, 2}});
    DoubleArray values = StartValues({100.0, -50.0, 7.0});
    int error = -1;
    DoubleField r = f.IntegrateAroundCuts(starts, values, mask, cuts, 1e-12, error);
    ASSERT_EQ(BRANCHCUT_OK, error);
    EXPECT_EQ(KIND_PHASE, r.kind);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double truth = 0.9 * x + 0.4 * y;
            if (x < 4)
                EXPECT_NEAR(100.0 + truth, r.rows[y][x], 1e-8) << x << "," << y;
            else if (x > 4)
                EXPECT_NEAR(-50.0 + truth - (0.9 * 9 + 0.4 * 5), r.rows[y][x], 1e-8);
            else
                EXPECT_TRUE(std::isnan(r.rows[y][x]));
        }

    // A start point on the cut.
    IntField onCut = StartPoints({{4, 3}});
    DoubleArray value = StartValues({0.0});
    EXPECT_TRUE(f.IntegrateAroundCuts(onCut, value, mask, cuts, 1e-12, error).IsEmpty());
    EXPECT_EQ(BRANCHCUT_START_ON_CUT, error);
}

TEST_F(BranchCutTest, CutPixelsAreFilledFromNeighboursOffTheCutsFirst)
{
    // A ramp whose column x = 2 is cut; the input there is wrapped, the
    // neighbours carry the unwrapped phase.
    const int w = 5, h = 3;
    auto ramp = [](int x, int y) { return 1.3 * x + 0.2 * y + 8.0; };
    DoubleField input = WrappedField(w, h, ramp);
    input.rows[1][2] = theInvalidValue;  // stays invalid whatever the neighbours
    DoubleField r(0.0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.rows[y][x] = x == 2 ? theInvalidValue : ramp(x, y);
    ByteArray cuts = MaskFor(w, h, {{2, 0}, {2, 1}, {2, 2}});
    ByteArray mask = MaskFor(w, h, {{4, 2}});
    int error = -1;
    r.IntegrateCutPixels(input, cuts, mask, 1e-12, error);
    ASSERT_EQ(BRANCHCUT_OK, error);
    EXPECT_NEAR(ramp(2, 0), r.rows[0][2], 1e-8);
    EXPECT_NEAR(ramp(2, 2), r.rows[2][2], 1e-8);
    EXPECT_TRUE(std::isnan(r.rows[1][2]));
    EXPECT_TRUE(std::isnan(r.rows[2][4]));  // masked
    EXPECT_NEAR(ramp(3, 1), r.rows[1][3], 1e-12);
}

TEST_F(BranchCutTest, FilledCutPixelsKeepTheOffsetOfAStartValueOffTheWrappedPhase)
{
    // A 16 x 12 field with one dipole centred in the loops (5, 5) and
    // (9, 5), and a start value one radian above the wrapped phase: the
    // whole result, the filled cut pixels included, is the truth shifted
    // by that start value.
    const int w = 16, h = 12;
    auto dipole = [](int x, int y) {
        double dy = y - 5.5;
        return 0.3 * x + 0.2 * y - std::atan2(dy, x - 5.5) + std::atan2(dy, x - 9.5);
    };
    DoubleField f = WrappedField(w, h, dipole);
    ByteArray mask = MaskFor(w, h);
    IntField starts = StartPoints({{1, 1}});
    const double start = Wrapped(dipole(1, 1)) + 1.0;
    DoubleArray values = StartValues({start});
    const double offset = start - dipole(1, 1);
    Options o;
    o.integrateCuts = true;
    for (Method m : kMethods) {
        Outcome r = Unwrap(f, m, mask, starts, values, o);
        ASSERT_EQ(BRANCHCUT_OK, r.error) << Name(m);
        EXPECT_EQ(5, r.cuts.CountBitsRect(0, 0, w - 1, h - 1, w, h)) << Name(m);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_NEAR(dipole(x, y) + offset, r.result.rows[y][x], 1e-8)
                    << Name(m) << " at " << x << "," << y
                    << (Bit(r.cuts, w, x, y) ? " (cut)" : "");
    }
}

TEST_F(BranchCutTest, CutPixelsOfASteepRampAreFilledFarFromTheWrappedRange)
{
    // 28 turns along the rows of a 64 x 3 field up to the cut column,
    // far more turns than the field is high: a filled cut pixel lies
    // wherever its neighbours lie.
    const int w = 64, h = 3;
    auto ramp = [](int x, int y) { return 2.95 * x + 0.1 * y; };
    DoubleField input = WrappedField(w, h, ramp);
    DoubleField r(0.0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.rows[y][x] = x == 60 ? theInvalidValue : ramp(x, y);
    ByteArray cuts = MaskFor(w, h, {{60, 0}, {60, 1}, {60, 2}});
    int error = -1;
    r.IntegrateCutPixels(input, cuts, MaskFor(w, h), 1e-12, error);
    ASSERT_EQ(BRANCHCUT_OK, error);
    for (int y = 0; y < h; ++y)
        EXPECT_NEAR(ramp(60, y), r.rows[y][60], 1e-8) << y;
}

TEST_F(BranchCutTest, FloodMaskFileHoldsWhatTheIntegrationMayNotCross)
{
    DoubleField f = WrappedField(kPairW, kPairH, Pair);
    f.rows[40][50] = theMinusInfinity;
    ByteArray mask = MaskFor(kPairW, kPairH, {{2, 30}, {3, 30}});
    IntField starts = StartPoints({{5, 40}});
    DoubleArray values = StartValues({0.0});
    folder.File("floodmask.msk", "an older file of the same name, longer than the new one... "
                                 + std::string(2000, 'x'));
    Outcome r = Unwrap(f, NEAREST, mask, starts, values);
    ASSERT_EQ(BRANCHCUT_OK, r.error);

    ByteArray expected = r.cuts.Copy();
    expected.Or(mask);
    expected.Or(f.MaskNonFinite(true, true, true));
    const int bytes = (kPairW * kPairH + 7) / 8;
    std::string file = folder.Read(folder.path + "/floodmask.msk");
    std::string header = "ms " + std::to_string(bytes) + "\n";
    ASSERT_EQ(header.size() + size_t(bytes), file.size());
    EXPECT_EQ(header, file.substr(0, header.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data), size_t(bytes)),
              file.substr(header.size()));

    // A folder that cannot be written to does not stop the unwrapping.
    std::string locked = folder.Folder("locked");
    ASSERT_EQ(0, chdir(locked.c_str()));
    ASSERT_EQ(0, chmod(locked.c_str(), 0500));
    Outcome again = Unwrap(f, NEAREST, mask, starts, values);
    EXPECT_EQ(BRANCHCUT_OK, again.error);
    EXPECT_FALSE(again.result.IsEmpty());
    chmod(locked.c_str(), 0700);
}

} // namespace
