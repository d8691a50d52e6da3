#include "processing/numerical.h"

#include "base/numerics.h"
#include "base/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

std::string theCaptured;

void CaptureProtocol(const char*, const char* text, size_t length)
{
    theCaptured.append(text, length);
}

// A square matrix given row by row, freed at the end.
struct Square {
    double** m;
    int n;
    Square(int size, std::initializer_list<double> values) : m(NewDoubleMatrix(size, size)), n(size)
    {
        int k = 0;
        for (double v : values) {
            m[k / n][k % n] = v;
            ++k;
        }
    }
    ~Square() { DeleteDoubleMatrix(m); }
};

} // namespace

// ---- Chord integrals ---------------------------------------------------------

// Reference values evaluated with 40 significant digits from the same
// closed forms, at the double values of the arguments.
TEST(ChordIntegrals, MatchHighPrecisionValues)
{
    struct Case {
        double a, b, c, plain, log;
    } cases[] = {
        {2, 0.3, 0.7, 1.2601354816673882829, 0.99400374269757231174},
        {5, 1.5, 4.2, 21.940330524816347636, 39.007977987461368397},
        {1, 0, 0.25, 0.21783419538865489003, 0.15061909893075691496},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.plain, AbelChordIntegral(c.a, c.b, c.c), 1e-14 * std::fabs(c.plain));
        EXPECT_NEAR(c.log, AbelChordIntegralLog(c.a, c.b, c.c), 1e-14 * std::fabs(c.log));
    }
    struct PairCase {
        double a, b, c, d, value;
    } pairs[] = {
        {2, 0.3, 0.7, 1.1, 1.2565780028644781646},
        {5, 1.5, 4.2, 0.5, 17.531528384454932421},
        {1, 0, 0.25, 0.75, 0.22113068387854103025},
    };
    for (const PairCase& p : pairs) {
        EXPECT_NEAR(p.value, AbelChordIntegralPair(p.a, p.b, p.c, p.d), 1e-13 * p.value);
        // The pair integral is symmetric in its two chord ends.
        EXPECT_NEAR(AbelChordIntegralPair(p.a, p.b, p.c, p.d),
                    AbelChordIntegralPair(p.a, p.b, p.d, p.c), 1e-13 * p.value);
    }
}

// A chord end at 0 takes the limit of sqrt(c d) ln(c d), which is 0; the
// references are the closed forms without that term, 40 digits.
TEST(ChordIntegrals, PairWithAChordEndAtZeroTakesItsLimit)
{
    struct Case {
        double a, b, d, value;
    } cases[] = {
        {2, 0.3, 1.1, 0.0044615754168402343892},
        {5, 1.5, 4.2, 3.5742215186855874427},
        {1, 0, 0.75, -0.010788077716941784779},
        {3, 0.5, 3, 1.4007306680518398565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_NEAR(c.value, AbelChordIntegralPair(c.a, c.b, 0, c.d), 1e-13 * std::fabs(c.value));
        EXPECT_NEAR(c.value, AbelChordIntegralPair(c.a, c.b, c.d, 0), 1e-13 * std::fabs(c.value));
        // ... which the general form approaches
        EXPECT_NEAR(c.value, AbelChordIntegralPair(c.a, c.b, 1e-30, c.d), 1e-11);
    }
}

TEST(ChordIntegrals, FullChordHasItsClosedForm)
{
    const double a = 2, b = 0.3;
    const double p = a * a * a / 3 - a * a * b + a * b * b;
    EXPECT_DOUBLE_EQ(p * kPi / 2, AbelChordIntegral(a, b, a));
    EXPECT_NEAR(2.586577951455596433, AbelChordIntegral(a, b, a), 1e-14);
    EXPECT_NEAR(5.196822994408764313, AbelChordIntegralLog(a, b, a), 1e-14);
    // The general forms approach the limits.
    EXPECT_NEAR(AbelChordIntegral(a, b, a), AbelChordIntegral(a, b, a - 1e-10), 1e-5);
    EXPECT_NEAR(AbelChordIntegralLog(a, b, a), AbelChordIntegralLog(a, b, a - 1e-10), 1e-5);
    EXPECT_EQ(0.0, AbelChordIntegral(a, b, 0));
    // Equal chord ends take the logarithmic form.
    EXPECT_EQ(AbelChordIntegralLog(a, b, 0.7), AbelChordIntegralPair(a, b, 0.7, 0.7));
}

// ---- Cholesky ------------------------------------------------------------------

TEST(Cholesky, FactorsIntoTheUpperTriangle)
{
    Square a(2, {4, 2, 2, 3});
    a.m[1][0] = -77;  // the lower triangle is left alone
    ASSERT_TRUE(choldc(a.m, 2));
    EXPECT_EQ(2.0, a.m[0][0]);
    EXPECT_EQ(1.0, a.m[0][1]);
    EXPECT_DOUBLE_EQ(std::sqrt(2.0), a.m[1][1]);
    EXPECT_EQ(-77.0, a.m[1][0]);
}

TEST(Cholesky, RefusesAMatrixThatIsNotPositiveDefinite)
{
    theCaptured.clear();
    SetProtocolSink(CaptureProtocol);
    Square a(2, {1, 2, 2, 1});
    EXPECT_FALSE(choldc(a.m, 2));
    EXPECT_EQ("\nInternal Error:\n  Aborting Calculation in choldc()\n"
              "  Matrix not positive definite",
              theCaptured);
    // A NaN pivot leaves no factor: refused as well, not passed on.
    theCaptured.clear();
    Square b(2, {4, 2, 2, std::nan("")});
    EXPECT_FALSE(choldc(b.m, 2));
    SetProtocolSink(nullptr);
    EXPECT_EQ("\nInternal Error:\n  Aborting Calculation in choldc()\n"
              "  Matrix not positive definite",
              theCaptured);
}

TEST(Cholesky, SolvesASymmetricPositiveDefiniteSystem)
{
    // A = B^T B + I for a fixed B; x chosen, b = A x.
    const int n = 5;
    double B[n][n];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            B[i][j] = std::sin(1.0 + i * 3 + j * 1.7);
    Square a(n, {});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = i == j ? 1 : 0;
            for (int k = 0; k < n; ++k)
                s += B[k][i] * B[k][j];
            a.m[i][j] = s;
        }
    const double x[n] = {1, -2, 0.5, 3, -0.25};
    double b[n];
    for (int i = 0; i < n; ++i) {
        b[i] = 0;
        for (int j = 0; j < n; ++j)
            b[i] += a.m[i][j] * x[j];
    }
    ASSERT_TRUE(choldc(a.m, n));
    double solved[n];
    CholeskySolve(a.m, b, n, solved);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], solved[i], 1e-12) << i;
}

// ---- Ray sums ------------------------------------------------------------------

TEST(RayStep, MovesToTheFirstSideMet)
{
    struct Case {
        double du, dv, u, v, length;
    } cases[] = {
        {1, 0, 0.5, 0, 0.5},
        {0, -1, 0, -0.5, 0.5},
        {0.6, 0.8, 0.375, 0.5, 0.625},     // reaches the v side first
        {-0.8, 0.6, -0.5, 0.375, 0.625},   // reaches the u side first
    };
    for (const Case& c : cases) {
        double u = 0, v = 0;
        EXPECT_DOUBLE_EQ(c.length, RayStep(u, v, c.du, c.dv, -0.5, -0.5, 1, 1));
        EXPECT_DOUBLE_EQ(c.u, u);
        EXPECT_DOUBLE_EQ(c.v, v);
    }
}

namespace {

// A (2g + 1)^2 grid of distinct values, freed at the end.
struct Grid {
    double** m;
    int half;
    explicit Grid(int g, bool ones = false) : m(NewDoubleMatrix(2 * g + 1, 2 * g + 1)), half(g)
    {
        for (int i = 0; i <= 2 * g; ++i)
            for (int j = 0; j <= 2 * g; ++j)
                m[i][j] = ones ? 1 : 1 + i * 37 + j * 3.5;
    }
    ~Grid() { DeleteDoubleMatrix(m); }
};

// The length of the ray inside every cell of -c..c, each cell clipped on
// its own: cell (row, column) as read from a grid of half-size g.
std::map<std::pair<int, int>, double> CellChords(int c, int g, double theta, double s)
{
    std::map<std::pair<int, int>, double> chords;
    const double u0 = s * std::cos(theta), v0 = s * std::sin(theta);
    const double du = -std::sin(theta), dv = std::cos(theta);
    for (int i = -c; i <= c; ++i)
        for (int j = -c; j <= c; ++j) {
            double lo = -1e300, hi = 1e300;
            const double p[2] = {u0, v0}, d[2] = {du, dv}, centre[2] = {double(i), double(j)};
            bool miss = false;
            for (int k = 0; k < 2; ++k) {
                if (std::fabs(d[k]) < 1e-300) {
                    miss |= std::fabs(p[k] - centre[k]) > 0.5;
                    continue;
                }
                double t1 = (centre[k] - 0.5 - p[k]) / d[k], t2 = (centre[k] + 0.5 - p[k]) / d[k];
                lo = std::max(lo, std::min(t1, t2));
                hi = std::min(hi, std::max(t1, t2));
            }
            if (!miss && hi - lo > 1e-9)
                chords[{i + g, j + g}] = hi - lo;
        }
    return chords;
}

} // namespace

TEST(RayGridSum, EveryCellGetsItsChord)
{
    const int c = 3;
    const double angles[] = {0, 0.3, kPi / 4, 1.2, kPi / 2, 2.0, 3 * kPi / 4, kPi, -1.0, 4.0};
    const double offsets[] = {0, 0.2, 1.3, -2.2, 3.4, std::sqrt(0.5)};
    for (int g : {-1, 5}) {
        Grid grid(g == -1 ? c : g);
        const int offset = g == -1 ? c : g;
        for (double theta : angles)
            for (double s : offsets) {
                SCOPED_TRACE("theta " + std::to_string(theta) + " s " + std::to_string(s)
                             + " g " + std::to_string(g));
                std::vector<double> rows(4 * c + 2), cols(4 * c + 2), lengths(4 * c + 2);
                int last = -2;
                double sum = RayGridSum(grid.m, g, c, theta, s, rows.data(), cols.data(),
                                        lengths.data(), &last);
                auto expected = CellChords(c, offset, theta, s);
                double expectedSum = 0;
                for (auto& e : expected)
                    expectedSum += e.second * grid.m[e.first.first][e.first.second];
                EXPECT_NEAR(expectedSum, sum, 1e-9 * std::max(1.0, expectedSum));
                ASSERT_GE(last, 0);
                EXPECT_EQ(RAY_LIST_END, rows[size_t(last) + 1]);
                std::map<std::pair<int, int>, double> listed;
                for (int k = 0; k <= last; ++k)
                    if (lengths[size_t(k)] > 1e-9)
                        listed[{int(rows[size_t(k)]), int(cols[size_t(k)])}] +=
                            lengths[size_t(k)];
                ASSERT_EQ(expected.size(), listed.size());
                for (auto& e : expected)
                    EXPECT_NEAR(e.second, listed[e.first], 1e-9)
                        << e.first.first << "," << e.first.second;
            }
    }
}

TEST(RayGridSum, ChordsThroughAGridOfOnes)
{
    const int c = 4;
    Grid ones(c, true);
    auto sum = [&](double theta, double s) {
        return RayGridSum(ones.m, -1, c, theta, s, nullptr, nullptr, nullptr, nullptr);
    };
    // Along a row, along a grid line, through the diagonal corners.
    EXPECT_NEAR(2 * c + 1, sum(0, 0), 1e-12);
    EXPECT_NEAR(2 * c + 1, sum(0, 0.5), 1e-12);
    EXPECT_NEAR(2 * c + 1, sum(kPi / 2, -1.5), 1e-12);
    EXPECT_NEAR((2 * c + 1) * std::sqrt(2.0), sum(kPi / 4, 0), 1e-12);
    // A ray whose nearest point lies outside the grid still cuts a corner.
    const double offset = 5.2, angle = 0.3;
    auto chords = CellChords(c, c, angle, offset);
    double chord = 0;
    for (auto& e : chords)
        chord += e.second;
    ASSERT_GT(chord, 0.5);
    EXPECT_NEAR(chord, sum(angle, offset), 1e-12);
}

// A ray that misses the window -c..c reads no cell, not even of a larger
// grid around it: an empty sum, no segments, an empty row list.
TEST(RayGridSum, ARayThatMissesTheGridHasNoSegments)
{
    struct Case {
        int c, g;
        double theta, s;
        const char* name;
    } cases[] = {
        {2, -1, 0.3, 10, "slanted, beside the grid"},
        {2, -1, 0, 2.6, "along the rows, just outside"},
        {2, -1, kPi / 2, -3, "along the columns, on the other side"},
        {1, 4, 0, 2, "inside a larger grid, beside the window"},
        {2, -1, 1.0, HUGE_VAL, "infinitely far"},
        {2, -1, NAN, 0, "an angle that is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(c.g == -1 ? c.c : c.g);
        const size_t room = size_t(4 * c.c + 2);
        std::vector<double> rows(room, -5), cols(room, -5), lengths(room, -5);
        int last = 7;
        EXPECT_EQ(0.0, RayGridSum(grid.m, c.g, c.c, c.theta, c.s, rows.data(), cols.data(),
                                  lengths.data(), &last));
        EXPECT_EQ(-1, last);
        EXPECT_EQ(RAY_LIST_END, rows[0]);
        EXPECT_EQ(std::vector<double>(room, -5), cols);
        EXPECT_EQ(std::vector<double>(room, -5), lengths);
    }
}

// ---- Polyline spline -----------------------------------------------------------

TEST(PolylineSpline, ReproducesACubicAndTruncatesTowardZero)
{
    // p(t) = t^3 - 6 t^2 + 8 t - 3 at uneven nodes: the not-a-knot spline is
    // p itself.
    const float t[5] = {0, 1, 3, 4, 6};
    const int values[5] = {-3, 0, -6, -3, 45};
    const int c = 14;
    int samples[c];
    ASSERT_TRUE(PolylineSpline(values, t, 5, c, samples));
    for (int i = 0; i < c - 1; ++i) {
        double x = 6.0 * i / (c - 1);
        double p = x * x * x - 6 * x * x + 8 * x - 3;
        EXPECT_EQ(int(p), samples[i]) << "t " << x << " p " << p;
    }
    // The last sample lands on the last node; single precision may leave it
    // a hair below.
    EXPECT_GE(samples[c - 1], 44);
    EXPECT_LE(samples[c - 1], 45);
}

TEST(PolylineSpline, RefusesTooFewOrTooManyNodesAndSamples)
{
    std::vector<float> t(2000);
    std::vector<int> values(2000, 1), samples(10);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = float(i);
    EXPECT_FALSE(PolylineSpline(values.data(), t.data(), 3, 5, samples.data()));
    EXPECT_FALSE(PolylineSpline(values.data(), t.data(), 2000, 5, samples.data()));
    EXPECT_FALSE(PolylineSpline(values.data(), t.data(), 5, 3, samples.data()));
    EXPECT_TRUE(PolylineSpline(values.data(), t.data(), 4, 4, samples.data()));
    std::vector<int> many(5000);
    EXPECT_TRUE(PolylineSpline(values.data(), t.data(), 1999, 5000, many.data()));
    EXPECT_EQ(1, many[4999]);
    // A repeated node would divide by a zero interval.
    t[2] = t[1];
    EXPECT_FALSE(PolylineSpline(values.data(), t.data(), 5, 5, samples.data()));
}
