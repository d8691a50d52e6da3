#include "processing/oned/backusgilbert.h"

#include "addressspace.h"
#include "base/floatingpoint.h"
#include "threadcount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);

// The averaging kernel of datum i of n in the squared radius q, written
// out from its definition: the line distances of the datum's interval
// that pass through radius sqrt(q), as the difference of two arc sines.
double Kernel(int i, int n, double q)
{
    double lo = std::max(0.0, (i - 0.5) / (n - 1)), hi = std::min(1.0, (i + 0.5) / (n - 1));
    double r = std::sqrt(q);
    if (r <= lo)
        return 0.0;
    return std::asin(std::min(hi, r) / r) - std::asin(lo / r);
}

// The integral of g over 0..1, split at the squared interval bounds of n
// data; on each piece q = A_k + (A_k+1 - A_k) s^2 takes the square-root
// behaviour of the kernels at A_k away, and 8-point Gauss-Legendre runs
// on 8 panels in s.
double OverBounds(int n, const std::function<double(double)>& g)
{
    static const double node[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                   0.9602898564975363};
    static const double weight[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                     0.1012285362903763};
    std::vector<double> A{0.0};
    for (int i = 1; i < n; ++i)
        A.push_back(std::pow((i - 0.5) / (n - 1), 2));
    A.push_back(1.0);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        double width = A[size_t(k) + 1] - A[size_t(k)];
        const int panels = 8;
        for (int p = 0; p < panels; ++p) {
            double mid = (p + 0.5) / panels, h = 1.0 / panels;
            for (int j = 0; j < 4; ++j)
                for (double s : {mid - h / 2 * node[j], mid + h / 2 * node[j]})
                    sum += weight[j] * h / 2 * 2 * width * s * g(A[size_t(k)] + width * s * s);
        }
    }
    return sum;
}

} // namespace

TEST(BackusGilbert, BoundsAndKernelIntegralsOfTheIntervals)
{
    for (int n : {3, 4, 9, 40}) {
        std::vector<double> A(size_t(n) + 1), u(static_cast<size_t>(n));
        BackusGilbertBounds(n, A.data());
        EXPECT_EQ(0.0, A[0]);
        EXPECT_DOUBLE_EQ(0.25 / ((n - 1.0) * (n - 1.0)), A[1]);
        EXPECT_EQ(1.0, A[size_t(n)]);
        BackusGilbertKernelIntegrals(n, A.data(), u.data());
        double total = 0;
        for (int i = 0; i < n; ++i) {
            double expected = OverBounds(n, [&](double q) { return Kernel(i, n, q); });
            EXPECT_NEAR(expected, u[size_t(i)], 1e-12) << n << " " << i;
            total += u[size_t(i)];
        }
        // The kernels of all data add up to pi/2 at every radius.
        EXPECT_NEAR(kPi / 2, total, 1e-14) << n;
    }
}

TEST(BackusGilbert, SpreadMatrixEqualsItsDefiningIntegrals)
{
    InitFloatingPoint();
    struct Case {
        int n;
        double r0;
    } cases[] = {{3, 0.0}, {3, 1.0}, {5, 0.3}, {8, 0.0}, {8, 0.55}, {8, 1.0}, {13, 0.8}};
    for (const Case& c : cases) {
        BackusGilbertGrid grid(c.n);
        ASSERT_TRUE(grid.IsOk());
        std::vector<double> block(size_t(c.n) * size_t(c.n));
        std::vector<double*> P(size_t(c.n));
        for (int i = 0; i < c.n; ++i)
            P[size_t(i)] = &block[size_t(i) * size_t(c.n)];
        double q0 = c.r0 * c.r0;
        // A second target first: the working tables are used again.
        grid.Spread(0.49, P.data());
        grid.Spread(q0, P.data());
        double largest = 0;
        for (double v : block)
            largest = std::max(largest, std::fabs(v));
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) {
                double expected = OverBounds(c.n, [&](double q) {
                    return (q - q0) * (q - q0) * Kernel(i, c.n, q) * Kernel(j, c.n, q);
                });
                EXPECT_NEAR(expected, P[size_t(i)][j], 1e-11 * largest)
                    << c.n << " r0 " << c.r0 << " (" << i << ", " << j << ")";
                EXPECT_EQ(P[size_t(i)][j], P[size_t(j)][i]);
            }
    }
}

TEST(BackusGilbert, MomentsGiveTheSpreadMatrixOfEveryTarget)
{
    InitFloatingPoint();
    for (int n : {3, 7, 40}) {
        BackusGilbertMoments moments(n);
        BackusGilbertGrid grid(n);
        ASSERT_TRUE(moments.IsOk() && grid.IsOk()) << n;
        std::vector<double> block(size_t(n) * size_t(n));
        std::vector<double*> P(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            P[size_t(i)] = &block[size_t(i) * size_t(n)];
        for (double q0 : {0.0, 0.09, 0.5, 0.999, 1.0}) {
            grid.Spread(q0, P.data());
            // Exact but for the rounding of the three terms.
            double largest = 0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k < 3; ++k)
                        largest = std::max(largest, std::fabs(moments.Moment(k)[i][j]));
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    double fromMoments = moments.Moment(2)[i][j] - 2 * q0 * moments.Moment(1)[i][j] +
                                         q0 * q0 * moments.Moment(0)[i][j];
                    EXPECT_NEAR(P[size_t(i)][j], fromMoments, 1e-12 * largest)
                        << n << " q0 " << q0 << " (" << i << ", " << j << ")";
                }
        }
    }
    EXPECT_FALSE(BackusGilbertMoments(2).IsOk());
}

// Several targets at once share the logarithms and nothing else: each
// matrix is the one its own call makes, to the last bit.
TEST(BackusGilbert, SpreadsOfSeveralTargetsAreTheirOwnSpreads)
{
    InitFloatingPoint();
    const int n = 9;
    BackusGilbertGrid grid(n);
    ASSERT_TRUE(grid.IsOk());
    const double q0[3] = {0.3, -1.0, 1.0};
    std::vector<std::vector<double>> blocks(4, std::vector<double>(size_t(n) * size_t(n)));
    std::vector<std::vector<double*>> rows(4, std::vector<double*>(size_t(n)));
    for (size_t s = 0; s < 4; ++s)
        for (int i = 0; i < n; ++i)
            rows[s][size_t(i)] = &blocks[s][size_t(i) * size_t(n)];
    double** const P[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
    ASSERT_TRUE(grid.Spreads(q0, 3, P));
    for (size_t s = 0; s < 3; ++s) {
        grid.Spread(q0[s], rows[3].data());
        EXPECT_EQ(blocks[3], blocks[s]) << q0[s];
    }
    // A grid that makes its bounds as the columns go rather than keeping
    // them makes the same matrices.
    BackusGilbertGrid once(n, false);
    ASSERT_TRUE(once.IsOk());
    for (size_t s = 0; s < 3; ++s) {
        once.Spread(q0[s], rows[3].data());
        EXPECT_EQ(blocks[3], blocks[s]) << q0[s];
    }
    EXPECT_FALSE(grid.Spreads(q0, 0, P));
    double** const four[4] = {P[0], P[1], P[2], rows[3].data()};
    const double q4[4] = {0.1, 0.2, 0.3, 0.4};
    EXPECT_FALSE(grid.Spreads(q4, 4, four));
}

// The estimates of several data rows at several radii in one pass are
// each the estimate of its own row and radius to the last bit, over every
// split into tiles (6 x 2, 6 x 1, 1 x 2, 1 x 1) and a length that leaves a
// tail; with whole numbers they are the exact sums.
TEST(BackusGilbert, EstimatesOfSeveralRowsAndRadiiAreTheirOwnEstimates)
{
    const int n = 11, rows = 6, count = 7;
    std::vector<std::vector<double>> d(rows, std::vector<double>(n)), exactD = d;
    std::vector<std::vector<double>> a(count, std::vector<double>(n)), whole = a;
    std::vector<const double*> dRows, exactRows, aRows, wholeRows;
    for (int f = 0; f < rows; ++f) {
        for (int i = 0; i < n; ++i) {
            d[size_t(f)][size_t(i)] = std::sin(1.3 * i + 0.2 + f) * 1e3 + 1e-7 * i;
            exactD[size_t(f)][size_t(i)] = (f + 1) * (i + 1);
        }
        dRows.push_back(d[size_t(f)].data());
        exactRows.push_back(exactD[size_t(f)].data());
    }
    for (int t = 0; t < count; ++t) {
        for (int i = 0; i < n; ++i) {
            a[size_t(t)][size_t(i)] = std::cos(0.7 * t * i + t) / (1 + i);
            whole[size_t(t)][size_t(i)] = t + 1;
        }
        aRows.push_back(a[size_t(t)].data());
        wholeRows.push_back(whole[size_t(t)].data());
    }
    for (int f0 : {1, 5, 6})
        for (int c : {1, 2, 5, 7}) {
            std::vector<double> out(static_cast<size_t>(f0 * c)), sums = out;
            BackusGilbertEstimates(dRows.data(), f0, aRows.data(), c, n, out.data());
            BackusGilbertEstimates(exactRows.data(), f0, wholeRows.data(), c, n, sums.data());
            for (int f = 0; f < f0; ++f)
                for (int t = 0; t < c; ++t) {
                    const size_t at = size_t(f * c + t);
                    const double alone = BackusGilbertEstimate(dRows[size_t(f)], aRows[size_t(t)], n);
                    EXPECT_EQ(0, std::memcmp(&alone, &out[at], sizeof alone)) << f0 << " " << c;
                    EXPECT_EQ((f + 1) * (t + 1) * n * (n + 1) / 2.0, sums[at]) << f0 << " " << c;
                }
        }
}

TEST(BackusGilbert, GridNeedsThreeData)
{
    EXPECT_FALSE(BackusGilbertGrid(2).IsOk());
    EXPECT_FALSE(BackusGilbertGrid(0).IsOk());
    EXPECT_TRUE(BackusGilbertGrid(3).IsOk());
}

TEST(BackusGilbert, ProgressLinesShowRadiusElapsedAndRemainingTime)
{
    struct Case {
        double radius, elapsed;
        int i, n;
        const char *line1, *line2, *line3;
    } cases[] = {
        // Nothing done yet: the remaining time is not known.
        {0.0, 0.0, 0, 101, "Calculating Inversion at R:           0",
         "Elapsed  Calculation  Time:    00:00:00", "Remaining Calculation Time:    99:59:59"},
        // 3725.9 s elapsed after 10 of 40: 3 times as much to come.
        {0.25, 3725.9, 10, 40, "Calculating Inversion at R:        0.25",
         "Elapsed  Calculation  Time:    01:02:05", "Remaining Calculation Time:    03:06:17"},
        {1.0 / 3, 59.99, 1, 3, "Calculating Inversion at R:     0.33333",
         "Elapsed  Calculation  Time:    00:00:59", "Remaining Calculation Time:    00:01:59"},
        // More than 99 hours shows the full hours.
        {1.0, 400000.0, 1, 2, "Calculating Inversion at R:           1",
         "Elapsed  Calculation  Time:    111:06:40", "Remaining Calculation Time:    111:06:40"},
    };
    for (const Case& c : cases) {
        BackusGilbertProgressText text = BackusGilbertProgressLines(c.radius, c.elapsed, c.i, c.n);
        EXPECT_STREQ(c.line1, text.radius);
        EXPECT_STREQ(c.line2, text.elapsed);
        EXPECT_STREQ(c.line3, text.remaining);
    }
    // An estimate beyond what an int holds still prints.
    BackusGilbertProgressText text = BackusGilbertProgressLines(0.5, 1e300, 1, 1000);
    EXPECT_STREQ("Remaining Calculation Time:    596523:14:07", text.remaining);
}
