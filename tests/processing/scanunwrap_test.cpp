#include "processing/scanunwrap.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// A wrapped phase field with its step function and a mask, all W x H.
struct PhaseField {
    int W, H;
    double** truth;
    double** P;
    unsigned char** O;
    std::vector<unsigned char> mask;

    PhaseField(int w, int h, const std::function<double(int, int)>& phase)
        : W(w), H(h), truth(NewDoubleMatrix(h, w)), P(NewDoubleMatrix(h, w)),
          O(NewByteMatrix(h, w)), mask(size_t(w * h + 7) / 8, 0)
    {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                truth[y][x] = phase(x, y);
                P[y][x] = atan2(sin(truth[y][x]), cos(truth[y][x]));
            }
        }
    }
    PhaseField(const PhaseField&) = delete;
    PhaseField& operator=(const PhaseField&) = delete;
    ~PhaseField()
    {
        DeleteDoubleMatrix(truth);
        DeleteDoubleMatrix(P);
        DeleteByteMatrix(O);
    }

    void Mask(int x, int y) { SetMaskBit(mask.data(), unsigned(y * W + x)); }
    bool IsMasked(int x, int y) const { return GetMaskBit(mask.data(), unsigned(y * W + x)); }

    // The number of pixels whose unwrapped phase is the true phase plus one
    // multiple of 2 pi shared by all; -1 when a pixel differs from the rest.
    int Agreeing() const
    {
        double** U = AddFringeOrders(P, O, W, H);
        EXPECT_NE(nullptr, U);
        if (!U)
            return -1;
        int agreeing = 0;
        bool haveOffset = false;
        double offset = 0.0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (O[y][x] == 0 || O[y][x] == 255) {
                    EXPECT_TRUE(std::isnan(U[y][x]));
                    continue;
                }
                double k = (U[y][x] - truth[y][x]) / (2 * kPi);
                EXPECT_NEAR(std::round(k), k, 1e-9) << x << " " << y;
                if (!haveOffset) {
                    offset = std::round(k);
                    haveOffset = true;
                }
                if (std::round(k) != offset) {
                    ADD_FAILURE() << "order off by " << std::round(k) - offset << " at " << x << " " << y;
                    agreeing = -1;
                    break;
                }
                ++agreeing;
            }
            if (agreeing < 0)
                break;
        }
        DeleteDoubleMatrix(U);
        return agreeing;
    }
};

// A smooth phase of about 18 fringes whose steps between any two
// neighbours, diagonal ones included, stay well below pi.
double Bowl(int x, int y)
{
    return 0.008 * ((x - 40.0) * (x - 40.0) + (y - 30.0) * (y - 30.0)) + 0.15 * x;
}

class ScanUnwrap : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(ScanUnwrap, BothScansUnwrapASmoothPhaseOfManyFringes)
{
    PhaseField scan(128, 96, Bowl);
    ASSERT_EQ(0, ScanUnwrapOrders(scan.P, scan.O, scan.W, scan.H, nullptr, 70, 20, kPi));
    EXPECT_EQ(128 * 96, scan.Agreeing());
    EXPECT_EQ(127, scan.O[20][70]);

    PhaseField spiral(128, 96, Bowl);
    ASSERT_EQ(0, SpiralUnwrapOrders(spiral.P, spiral.O, nullptr, spiral.W, spiral.H, 70, 20, kPi));
    // Every pixel with all eight neighbours inside the field.
    EXPECT_EQ(126 * 94, spiral.Agreeing());
    EXPECT_EQ(0, spiral.O[0][5]);
    EXPECT_EQ(0, spiral.O[50][127]);
}

TEST_F(ScanUnwrap, MaskedPixelsAreNeitherReadNorWritten)
{
    // A masked disc and a masked band that the scans must find their way
    // around.  The 2D scan keeps a stored order under the mask; the spiral
    // scan would vote with one (a pixel masked after an earlier run keeps
    // its order for the next), so its step function starts fresh.
    auto masked = [](int x, int y) {
        return (x - 80) * (x - 80) + (y - 60) * (y - 60) <= 100 || (x == 30 && y > 10);
    };
    for (bool useSpiral : {false, true}) {
        const int stored = useSpiral ? 0 : 200;
        PhaseField f(128, 96, Bowl);
        int maskedCount = 0;
        for (int y = 0; y < f.H; ++y) {
            for (int x = 0; x < f.W; ++x) {
                if (masked(x, y)) {
                    f.Mask(x, y);
                    f.P[y][x] = NAN;  // a masked phase is never looked at
                    f.O[y][x] = stored;
                    ++maskedCount;
                }
            }
        }
        int rc = useSpiral ? SpiralUnwrapOrders(f.P, f.O, f.mask.data(), f.W, f.H, 70, 20, kPi)
                           : ScanUnwrapOrders(f.P, f.O, f.W, f.H, f.mask.data(), 70, 20, kPi);
        ASSERT_EQ(0, rc);
        for (int y = 0; y < f.H; ++y) {
            for (int x = 0; x < f.W; ++x) {
                if (masked(x, y)) {
                    EXPECT_EQ(stored, f.O[y][x]) << x << " " << y;
                    f.O[y][x] = 0;  // out of the comparison below
                }
            }
        }
        // Neither scan reaches all of the band's shadow (about 30 x 85
        // pixels): the 2D scan cannot turn back into it, and the spiral's
        // votes need two determined neighbours along the band.
        int open = (f.W - 2) * (f.H - 2) - maskedCount;
        EXPECT_GT(f.Agreeing(), open * 3 / 4) << useSpiral;
    }
}

TEST_F(ScanUnwrap, AStepFunctionEndsAtTheOrdersAByteCanHold)
{
    // 140 fringes rising to the right: each wrap raises the order by one,
    // and beyond 254 the pixels stay undetermined instead of wrapping into
    // the codes 255 and 0 and onward.
    auto ramp = [](int x, int) { return 0.8 * x; };
    for (bool useSpiral : {false, true}) {
        PhaseField f(1120, 5, ramp);
        int rc = useSpiral ? SpiralUnwrapOrders(f.P, f.O, nullptr, f.W, f.H, 1, 2, kPi)
                           : ScanUnwrapOrders(f.P, f.O, f.W, f.H, nullptr, 1, 2, kPi);
        ASSERT_EQ(0, rc);
        EXPECT_GT(f.Agreeing(), 0);
        int top = 0, undetermined = 0;
        for (int x = 1; x < f.W - 1; ++x) {
            int order = f.O[2][x];
            EXPECT_NE(255, order) << x;
            top = order > top ? order : top;
            undetermined += order == 0;
        }
        EXPECT_EQ(254, top) << useSpiral;
        EXPECT_GT(undetermined, 60) << useSpiral;
    }
}

TEST_F(ScanUnwrap, AFallOfMoreThanTheThresholdAddsAFringe)
{
    const double falling[] = {2.0, 2.5, 3.0, 3.5 - 2 * kPi, 4.0 - 2 * kPi};
    const double rising[] = {-2.0, -2.5, -3.0, -3.5 + 2 * kPi, -4.0 + 2 * kPi};
    for (int sign : {+1, -1}) {
        PhaseField f(5, 1, [&](int x, int) { return sign > 0 ? falling[x] : rising[x]; });
        ASSERT_EQ(0, ScanUnwrapOrders(f.P, f.O, 5, 1, nullptr, 0, 0, kPi));
        int after = sign > 0 ? 128 : 126;
        EXPECT_EQ((std::vector<int>{127, 127, 127, after, after}),
                  (std::vector<int>{f.O[0][0], f.O[0][1], f.O[0][2], f.O[0][3], f.O[0][4]}));
    }
}

TEST_F(ScanUnwrap, AStepOfExactlyTheThresholdCountsOnlyInTheSpiralScan)
{
    PhaseField f(2, 1, [](int x, int) { return x * 1.0; });
    ASSERT_EQ(0, ScanUnwrapOrders(f.P, f.O, 2, 1, nullptr, 0, 0, 1.0));
    EXPECT_EQ(127, f.O[0][1]);

    const NeighbourOrder exact[] = {{1.0, 127}}, below[] = {{0.999, 127}}, fall[] = {{-1.0, 127}};
    EXPECT_EQ(126, PredictOrder(exact, 1, 1.0, 3));
    EXPECT_EQ(127, PredictOrder(below, 1, 1.0, 3));
    EXPECT_EQ(128, PredictOrder(fall, 1, 1.0, 3));
    const NeighbourOrder top[] = {{-1.0, 254}}, bottom[] = {{1.0, 1}};
    EXPECT_EQ(0, PredictOrder(top, 1, 1.0, 3));
    EXPECT_EQ(0, PredictOrder(bottom, 1, 1.0, 3));
    EXPECT_EQ(0, PredictOrder(nullptr, 0, 1.0, 3));
}

TEST_F(ScanUnwrap, AMaskedPixelInTheStartColumnEndsItsWalk)
{
    // Below the masked pixel the stored orders stay: the fresh 0 and a 50
    // left by an earlier scan.
    PhaseField f(1, 6, [](int, int y) { return 0.1 * y; });
    f.Mask(0, 2);
    f.O[5][0] = 50;
    ASSERT_EQ(0, ScanUnwrapOrders(f.P, f.O, 1, 6, f.mask.data(), 0, 0, kPi));
    EXPECT_EQ((std::vector<int>{127, 127, 0, 0, 0, 50}),
              (std::vector<int>{f.O[0][0], f.O[1][0], f.O[2][0], f.O[3][0], f.O[4][0], f.O[5][0]}));

    // An invalid phase is excluded where it is, and is not masked.
    PhaseField g(1, 4, [](int, int y) { return 0.1 * y; });
    g.P[1][0] = NAN;
    ASSERT_EQ(0, ScanUnwrapOrders(g.P, g.O, 1, 4, nullptr, 0, 0, kPi));
    EXPECT_EQ((std::vector<int>{127, 255, 0, 0}),
              (std::vector<int>{g.O[0][0], g.O[1][0], g.O[2][0], g.O[3][0]}));
}

TEST_F(ScanUnwrap, TheScanInARectangleResetsOnlyTheRectangle)
{
    PhaseField f(6, 5, [](int x, int y) { return 0.9 * x + 0.7 * y; });
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            f.O[y][x] = 9;
    // The start may lie on the rectangle's border.
    ASSERT_EQ(0, ScanUnwrapOrdersInRect(f.P, f.O, 6, 1, 1, 4, 3, nullptr, 1, 3, 100, kPi));
    EXPECT_EQ(100, f.O[3][1]);
    EXPECT_EQ(9, f.O[0][0]);
    EXPECT_EQ(9, f.O[4][5]);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_NEAR(f.truth[y][x] - f.truth[3][1],
                        f.P[y][x] - f.P[3][1] + 2 * kPi * (f.O[y][x] - 100), 1e-9) << x << " " << y;
}

TEST_F(ScanUnwrap, TheSpiralInARectangleLeavesItsBorderAlone)
{
    // The rectangle's border is excluded beforehand, so that it gives no
    // votes; nothing outside the rectangle is touched.
    auto inside = [](int x, int y) { return x > 1 && x < 7 && y > 1 && y < 7; };
    auto border = [&](int x, int y) {
        return !inside(x, y) && x >= 1 && x <= 7 && y >= 1 && y <= 7;
    };
    PhaseField f(9, 9, [](int x, int y) { return 0.9 * x - 0.6 * y; });
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            f.O[y][x] = border(x, y) ? 255 : 9;
    ASSERT_EQ(0, SpiralUnwrapOrdersInRect(f.P, f.O, nullptr, 9, 9, 1, 1, 7, 7, 4, 4, kPi, 100));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (inside(x, y))
                EXPECT_NEAR(f.truth[y][x] - f.truth[4][4],
                            f.P[y][x] - f.P[4][4] + 2 * kPi * (f.O[y][x] - 100), 1e-9) << x << " " << y;
            else
                EXPECT_EQ(border(x, y) ? 255 : 9, f.O[y][x]) << x << " " << y;
        }
    }
}

TEST_F(ScanUnwrap, StartsThatCannotBeUsedAreRefused)
{
    PhaseField f(5, 5, [](int, int) { return 0.0; });
    EXPECT_EQ(-2, ScanUnwrapOrders(f.P, f.O, 5, 5, nullptr, 5, 0, kPi));
    EXPECT_EQ(-2, ScanUnwrapOrders(f.P, f.O, 5, 5, nullptr, 0, -1, kPi));
    EXPECT_EQ(-2, ScanUnwrapOrdersInRect(f.P, f.O, 5, 1, 1, 3, 3, nullptr, 0, 2, 127, kPi));
    EXPECT_EQ(-2, ScanUnwrapOrdersInRect(f.P, f.O, 5, 1, 1, 3, 3, nullptr, 2, 2, 255, kPi));
    EXPECT_EQ(-2, ScanUnwrapOrdersInRect(f.P, f.O, 5, 1, 1, 3, 3, nullptr, 2, 2, 0, kPi));
    // The spiral needs the start strictly inside.
    EXPECT_EQ(-2, SpiralUnwrapOrders(f.P, f.O, nullptr, 5, 5, 0, 2, kPi));
    EXPECT_EQ(-2, SpiralUnwrapOrdersInRect(f.P, f.O, nullptr, 5, 5, 1, 1, 4, 4, 1, 2, kPi, 127));
    EXPECT_EQ(-2, SpiralUnwrapOrdersInRect(f.P, f.O, nullptr, 5, 5, 0, 0, 5, 4, 2, 2, kPi, 127));
    EXPECT_EQ(-2, SpiralUnwrapOrdersInRect(f.P, f.O, nullptr, 5, 5, 0, 0, 4, 4, 2, 2, kPi, 300));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(0, f.O[y][x]);
}

TEST_F(ScanUnwrap, TheSpiralDeterminesOnlyPixelsWithEightNeighbours)
{
    PhaseField f(5, 5, [](int x, int y) { return 0.3 * x - 0.2 * y; });
    ASSERT_EQ(0, SpiralUnwrapOrders(f.P, f.O, nullptr, 5, 5, 2, 2, kPi));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            bool centre = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(centre ? 127 : 0, f.O[y][x]) << x << " " << y;
        }
    }
    EXPECT_EQ(9, f.Agreeing());
}

TEST_F(ScanUnwrap, ARepeatPassDeterminesWhatTheFirstPassLeftOpen)
{
    // With (4, 2) and (4, 3) masked, (5, 3), the first point of the second
    // ring, sees a single determined neighbour when it is first visited;
    // the pass back round the ring finds its other neighbours.
    PhaseField f(7, 7, [](int, int) { return 0.5; });
    f.Mask(4, 2);
    f.Mask(4, 3);
    ASSERT_EQ(0, SpiralUnwrapOrders(f.P, f.O, f.mask.data(), 7, 7, 3, 3, kPi));
    EXPECT_EQ(127, f.O[3][5]);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            EXPECT_EQ(f.IsMasked(x, y) ? 0 : 127, f.O[y][x]) << x << " " << y;
}

TEST_F(ScanUnwrap, TheSpiralExcludesInvalidPhases)
{
    // An invalid pixel gives no difference to vote with: it is marked
    // excluded and its neighbours are voted by the others.
    PhaseField f(9, 9, [](int x, int y) { return 0.7 * x + 0.4 * y; });
    f.P[4][5] = NAN;
    ASSERT_EQ(0, SpiralUnwrapOrders(f.P, f.O, nullptr, 9, 9, 4, 4, kPi));
    EXPECT_EQ(255, f.O[4][5]);
    EXPECT_EQ(7 * 7 - 1, f.Agreeing());
}

TEST_F(ScanUnwrap, RingPointsRunRoundTheSquare)
{
    RingPoint p[8];
    SpiralRingPoints(p, 3, 5, 5);
    const int expected[8][2] = {{6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}, {4, 4}, {5, 4}, {6, 4}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(expected[i][0], p[i].x) << i;
        EXPECT_EQ(expected[i][1], p[i].y) << i;
    }
    RingPoint q[16];
    SpiralRingPoints(q, 5, 0, 0);
    EXPECT_EQ(2, q[0].x);
    EXPECT_EQ(0, q[0].y);
    EXPECT_EQ(2, q[15].x);
    EXPECT_EQ(-1, q[15].y);
    EXPECT_TRUE(IsInsideRect(1, 1, 0, 0, 2, 2));
    EXPECT_FALSE(IsInsideRect(2, 1, 0, 0, 2, 2));
}

TEST_F(ScanUnwrap, TheVoteNeedsAgreementBeyondTheFirstRing)
{
    struct Case {
        std::vector<int> candidates;
        int ring;
        int expected;
    } cases[] = {
        {{127}, 3, 127},
        {{127}, 5, 0},
        {{127, 128}, 5, 0},
        {{127, 127}, 5, 127},
        {{126, 127, 127}, 5, 127},
        {{127, 127, 127, 128}, 5, 0},
        {{127, 127, 127, 127, 128}, 5, 127},
        {{126, 126, 126, 128, 128, 128}, 5, 128},  // a tie: the group seen last
        {{128, 128, 128, 126, 126, 126}, 5, 126},
        {{126, 127, 128, 127, 128, 129}, 5, 128},
        {{}, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MajorityOrder(c.candidates.data(), int(c.candidates.size()), c.ring))
            << c.candidates.size() << " candidates in ring " << c.ring;
}

TEST_F(ScanUnwrap, AddFringeOrdersAppliesTheStepFunction)
{
    PhaseField f(4, 1, [](int, int) { return 0.25; });
    const unsigned char orders[] = {127, 129, 0, 255};
    for (int x = 0; x < 4; ++x)
        f.O[0][x] = orders[x];
    double** U = AddFringeOrders(f.P, f.O, 4, 1);
    ASSERT_NE(nullptr, U);
    EXPECT_EQ(0.25, U[0][0]);
    EXPECT_NEAR(0.25 + 4 * kPi, U[0][1], 1e-12);
    EXPECT_TRUE(std::isnan(U[0][2]));
    EXPECT_TRUE(std::isnan(U[0][3]));
    DeleteDoubleMatrix(U);
}

TEST_F(ScanUnwrap, FringeImageSwingsBetweenItsGreyLimits)
{
    const double phases[] = {0, kPi / 2, -kPi / 2, NAN, INFINITY};
    PhaseField f(5, 1, [&](int x, int) { return phases[x]; });
    for (int x = 0; x < 5; ++x)
        f.P[0][x] = phases[x];
    unsigned char** g = PhaseToFringeImage(f.P, 5, 1, 0, 255, 0.5, 0);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ((std::vector<int>{127, 255, 0, 0, 0}),
              (std::vector<int>{g[0][0], g[0][1], g[0][2], g[0][3], g[0][4]}));
    DeleteByteMatrix(g);

    // An offset of 90 degrees turns phase 0 into the maximum.
    g = PhaseToFringeImage(f.P, 5, 1, 100, 200, 0, 90);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(200, g[0][0]);
    EXPECT_EQ(150, g[0][1]);
    EXPECT_EQ(150, g[0][2]);
    DeleteByteMatrix(g);
}

TEST_F(ScanUnwrap, TheVisibilityFormNeedsAVisibilityBelowOne)
{
    PhaseField f(3, 1, [](int x, int) { return (x - 1) * kPi / 2; });
    // Mean 100 / (1 - 0.2) = 125 and amplitude 25: from 100 to 150.
    unsigned char** g = PhaseToFringeImage(f.P, 3, 1, 100, 0, 0.2, 0);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ((std::vector<int>{100, 125, 150}), (std::vector<int>{g[0][0], g[0][1], g[0][2]}));
    DeleteByteMatrix(g);
    // Grey values beyond white saturate.
    g = PhaseToFringeImage(f.P, 3, 1, 200, 0, 0.5, 0);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ((std::vector<int>{200, 255, 255}), (std::vector<int>{g[0][0], g[0][1], g[0][2]}));
    DeleteByteMatrix(g);
    EXPECT_EQ(nullptr, PhaseToFringeImage(f.P, 3, 1, 100, 0, 1.0, 0));
    EXPECT_EQ(nullptr, PhaseToFringeImage(f.P, 3, 1, 100, 0, 3.0, 0));
    EXPECT_EQ(nullptr, PhaseToFringeImage(f.P, 3, 1, 100, 0, NAN, 0));
}
