#include "processing/oned/onedkernels.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Deleter {
    void operator()(double* p) const { DeleteDoubles(p); }
};
using Doubles = std::unique_ptr<double, Deleter>;

std::vector<double> Take(double* p, int n)
{
    Doubles owned(p);
    if (!p)
        return {};
    return std::vector<double>(p, p + n);
}

class OneDKernels : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(OneDKernels, ReverseKeepsTheMiddleOfAnOddCount)
{
    std::vector<double> odd{1, 2, 3, 4, 5}, even{1, 2, 3, 4};
    ReverseDoubles(odd.data(), 5);
    ReverseDoubles(even.data(), 4);
    EXPECT_EQ((std::vector<double>{5, 4, 3, 2, 1}), odd);
    EXPECT_EQ((std::vector<double>{4, 3, 2, 1}), even);
}

TEST_F(OneDKernels, MirroringCompletesOneSideAboutItsEnd)
{
    const double v[] = {9, 1, 2, 3, 9};
    EXPECT_EQ((std::vector<double>{1, 2, 3, 2, 1}), Take(MirrorLeftSide(v, 1, 3), 5));
    EXPECT_EQ((std::vector<double>{3, 2, 1, 2, 3}), Take(MirrorRightSide(v, 1, 3), 5));
    // The shortest mirror: two samples give three.
    EXPECT_EQ((std::vector<double>{1, 2, 1}), Take(MirrorLeftSide(v, 1, 2), 3));
    EXPECT_EQ((std::vector<double>{2, 1, 2}), Take(MirrorRightSide(v, 1, 2), 3));
}

TEST_F(OneDKernels, WeightedCentreIsTheCentreOfTheMagnitudes)
{
    // |v| is symmetric about 3; the sign does not matter, NaN is skipped.
    const double v[] = {NAN, 1, -2, 4, 2, 1, NAN};
    EXPECT_DOUBLE_EQ(3.0, WeightedCentre(v, 0, 6));
    const double w[] = {0, 0, 0, 1};
    EXPECT_DOUBLE_EQ(3.0, WeightedCentre(w, 0, 3));
    const double none[] = {NAN, INFINITY, 0};
    EXPECT_TRUE(std::isnan(WeightedCentre(none, 0, 1)));
    EXPECT_TRUE(std::isnan(WeightedCentre(none, 0, 2)));  // all zero
}

TEST_F(OneDKernels, AverageSidesIsSymmetricAboutTheCentre)
{
    const double v[] = {1, 2, 5, 4, 3, 7};
    // The right side reaches every pair: each pair is averaged.
    EXPECT_EQ((std::vector<double>{2, 3, 5, 3, 2}), Take(AverageSides(v, 0, 2, 4), 5));
    // Right = centre: the left side mirrored.
    EXPECT_EQ((std::vector<double>{1, 2, 5, 2, 1}), Take(AverageSides(v, 0, 2, 2), 5));
    // Only the inner pair has a partner.
    EXPECT_EQ((std::vector<double>{1, 3, 5, 3, 1}), Take(AverageSides(v, 0, 2, 3), 5));
}

TEST_F(OneDKernels, SubtractEndLineLeavesWhatIsNotOnTheLine)
{
    const double v[] = {0, 10, 12.5, 15 + 1, 17.5, 20, 0};
    // 10 + 2.5 (i - 1) with a bump of 1 at i = 3.
    std::vector<double> r = Take(SubtractEndLine(v, 1, 5), 5);
    ASSERT_EQ(5u, r.size());
    const double expected[] = {0, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(expected[i], r[i], 1e-12) << i;
}

TEST_F(OneDKernels, RemoveFittedTiltSubtractsTheLineOfTheOuterSamples)
{
    // 2 + 0.5 j with a bump on 3..5 that the fit must not see, and an
    // invalid outer sample that it skips.
    std::vector<double> v(10);
    for (int j = 0; j < 10; ++j)
        v[j] = 2 + 0.5 * j;
    v[3] += 1;
    v[4] += 3;
    v[5] += 1;
    v[8] = NAN;
    double a, b, sa, sb;
    std::vector<double> r = Take(RemoveFittedTilt(v.data(), 10, 3, 6, &a, &b, &sa, &sb), 10);
    ASSERT_EQ(10u, r.size());
    EXPECT_NEAR(2.0, a, 1e-12);
    EXPECT_NEAR(0.5, b, 1e-12);
    EXPECT_NEAR(0.0, sa, 1e-6);
    EXPECT_NEAR(0.0, sb, 1e-6);
    const double bump[] = {0, 0, 0, 1, 3, 1, 0, 0, 0, 0};
    for (int j = 0; j < 10; ++j) {
        if (j == 8)
            EXPECT_TRUE(std::isnan(r[j]));
        else
            EXPECT_NEAR(bump[j], r[j], 1e-12) << j;
    }
}

TEST_F(OneDKernels, RemoveFittedTiltZeroesBothEndsAndNeedsTwoPoints)
{
    const double v[] = {5, 1, 2, 3, 9};
    double a, b, sa, sb;
    std::vector<double> r = Take(RemoveFittedTilt(v, 5, 1, 4, &a, &b, &sa, &sb), 5);
    ASSERT_EQ(5u, r.size());
    EXPECT_EQ(0.0, r[0]);
    EXPECT_EQ(0.0, r[4]);
    EXPECT_NEAR(2.0, r[2] + a + 2 * b, 1e-12);
    // One valid sample outside lo..hi determines no line.
    const double w[] = {1, 2, 3, NAN};
    EXPECT_EQ(nullptr, RemoveFittedTilt(w, 4, 1, 3, &a, &b, &sa, &sb));
}

TEST_F(OneDKernels, InteriorCubicPiecesReproduceACubic)
{
    // Uneven abscissae; every interior piece runs through four points of
    // x^3 - 2x and so is that cubic.
    const double x[] = {0, 0.5, 1.5, 2, 3.5, 4, 6};
    const int n = 7;
    double y[n], A[n] = {}, B[n] = {}, C[n] = {}, D[n] = {};
    for (int i = 0; i < n; ++i)
        y[i] = x[i] * x[i] * x[i] - 2 * x[i];
    CubicInterpolationCoefficients(n, x, y, A, B, C, D, false);
    for (int i = 1; i <= n - 3; ++i) {
        EXPECT_NEAR(0.0, A[i], 1e-9) << i;
        EXPECT_NEAR(-2.0, B[i], 1e-9) << i;
        EXPECT_NEAR(0.0, C[i], 1e-9) << i;
        EXPECT_NEAR(1.0, D[i], 1e-9) << i;
    }
    // The end pieces meet their points and are flat at the outer ends.
    auto value = [&](int i, double t) { return A[i] + B[i] * t + C[i] * t * t + D[i] * t * t * t; };
    auto slope = [&](int i, double t) { return B[i] + 2 * C[i] * t + 3 * D[i] * t * t; };
    for (int k = 0; k <= 2; ++k) {
        EXPECT_NEAR(y[k], value(0, x[k]), 1e-9) << k;
        EXPECT_NEAR(y[n - 3 + k], value(n - 2, x[n - 3 + k]), 1e-9) << k;
    }
    EXPECT_NEAR(0.0, slope(0, x[0]), 1e-9);
    EXPECT_NEAR(0.0, slope(n - 2, x[n - 1]), 1e-9);
}

TEST_F(OneDKernels, InteriorOnlyAndShortInputsLeaveTheEndsAlone)
{
    const double x[] = {0, 1, 2, 3, 4};
    const double y[] = {1, 2, 4, 8, 16};
    double A[5], B[5], C[5], D[5];
    for (double* c : {A, B, C, D})
        for (int i = 0; i < 5; ++i)
            c[i] = 99;
    CubicInterpolationCoefficients(5, x, y, A, B, C, D, true);
    EXPECT_EQ(99, A[0]);
    EXPECT_EQ(99, A[3]);
    EXPECT_EQ(99, A[4]);
    EXPECT_NE(99, A[1]);
    CubicInterpolationCoefficients(3, x, y, A, B, C, D, false);
    EXPECT_EQ(99, A[0]);
}

TEST_F(OneDKernels, ResampleReproducesTheSamplesAndFollowsACubicInside)
{
    std::vector<double> v{3, -1, 4, 1, 5, 9, 2, 6};
    std::vector<double> same = Take(ResampleDoubles(v.data(), 8, 8), 8);
    ASSERT_EQ(8u, same.size());
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(v[i], same[i], 1e-9) << i;
    EXPECT_EQ((std::vector<double>{6}), Take(ResampleDoubles(v.data(), 8, 1), 1));

    // Halfway points of a cubic, away from the flat end pieces.
    std::vector<double> c(9);
    for (int i = 0; i < 9; ++i)
        c[i] = 0.1 * i * i * i - i;
    std::vector<double> fine = Take(ResampleDoubles(c.data(), 9, 17), 17);
    ASSERT_EQ(17u, fine.size());
    for (int k = 2; k < 14; ++k) {
        double t = k * 0.5;
        EXPECT_NEAR(0.1 * t * t * t - t, fine[k], 1e-9) << k;
    }
    EXPECT_EQ(c[8], fine[16]);
}

TEST_F(OneDKernels, ResampleRefusesWhatTheCubicsDoNotCover)
{
    // Fewer than four samples have no cubic piece: nothing but zeros could
    // come out.
    const double v[] = {1, 2, 3};
    EXPECT_EQ(nullptr, ResampleDoubles(v, 3, 5));
    EXPECT_EQ(nullptr, ResampleDoubles(v, 3, 0));
}

TEST_F(OneDKernels, InterpolateInvalidFillsGapsAlongTheSpline)
{
    // A natural spline through samples of a straight line is that line.
    const double v[] = {1, 3, NAN, INFINITY, 9, 11, NAN};
    std::vector<double> r = Take(InterpolateInvalid(v, 7, 7, 0), 7);
    ASSERT_EQ(7u, r.size());
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(1 + 2 * i, r[i], 1e-9) << i;

    std::vector<double> kept = Take(InterpolateInvalid(v, 7, 7, 1), 7);
    ASSERT_EQ(7u, kept.size());
    for (int i = 0; i < 7; ++i) {
        if (!IsValid(v[i]))
            EXPECT_TRUE(std::isnan(kept[i])) << i;
        else
            EXPECT_NEAR(v[i], kept[i], 1e-9) << i;
    }
}

TEST_F(OneDKernels, InterpolateInvalidMarksThePositionsNearestToAGap)
{
    // Upsampling 5 -> 9 (step 0.5): positions 1.5 and 2.0 round to the gap
    // at 2, the others keep the line.
    const double up[] = {0, 1, NAN, 3, 4};
    std::vector<double> r = Take(InterpolateInvalid(up, 5, 9, 1), 9);
    ASSERT_EQ(9u, r.size());
    for (int l = 0; l < 9; ++l) {
        if (l == 3 || l == 4)
            EXPECT_TRUE(std::isnan(r[l])) << l;
        else
            EXPECT_NEAR(0.5 * l, r[l], 1e-9) << l;
    }
    // Downsampling 9 -> 5 (step 2): the gaps at 4 and 5 mark the outputs 2
    // and 3 (5 / 2 + 0.5 rounds up).
    const double down[] = {0, 1, 2, 3, NAN, NAN, 6, 7, 8};
    std::vector<double> d = Take(InterpolateInvalid(down, 9, 5, 1), 5);
    ASSERT_EQ(5u, d.size());
    EXPECT_NEAR(0.0, d[0], 1e-9);
    EXPECT_NEAR(2.0, d[1], 1e-9);
    EXPECT_TRUE(std::isnan(d[2]));
    EXPECT_TRUE(std::isnan(d[3]));
    EXPECT_NEAR(8.0, d[4], 1e-9);
}

TEST_F(OneDKernels, InterpolateInvalidRefusesOneOutputOrOneValidSample)
{
    const double v[] = {1, 2, 3};
    EXPECT_EQ(nullptr, InterpolateInvalid(v, 3, 1, 0));
    const double lone[] = {NAN, 2, NAN};
    EXPECT_EQ(nullptr, InterpolateInvalid(lone, 3, 3, 0));
    const double two[] = {NAN, 2, 4};
    EXPECT_EQ((std::vector<double>{0, 2, 4}), Take(InterpolateInvalid(two, 3, 3, 0), 3));
}
