#include "data/doublearray.h"

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "processing/oned/backusgilbert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string theProtocol;

struct Report {
    int mode, percent;
    std::vector<std::string> lines;
};
std::vector<Report> theReports;

// Records every Progress call and answers as the headless window does.
int Record(ProgressFrame** handle, const char*, int mode, int percent, int count,
           const char* const* lines)
{
    theReports.push_back(Report{mode, percent, std::vector<std::string>(lines, lines + count)});
    *handle = reinterpret_cast<ProgressFrame*>(&theReports);
    return IsProgressFinish(mode);
}

class BackusGilbertEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        theProtocol.clear();
        theReports.clear();
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
    }
    void TearDown() override
    {
        SetProtocolSink(nullptr);
        SetProgressImpl(nullptr);
        ScriptProgressAbort(-1);
        SetClockOverride(nullptr);
    }

    // The width of interval i of n in the unit radius.
    static double Width(int i, int n) { return (i == 0 || i == n - 1 ? 0.5 : 1.0) / (n - 1); }

    // The datum of f = 1 over interval i of n, in the unit radius:
    // H(A_i+1) - H(A_i) with H(a) = arcsin sqrt a + sqrt a sqrt(1 - a).
    static double UniformDatum(int i, int n)
    {
        auto H = [](double a) { return std::asin(std::sqrt(a)) + std::sqrt(a * (1 - a)); };
        auto A = [n](int k) {
            return k == 0 ? 0.0 : k == n ? 1.0 : std::pow((k - 0.5) / (n - 1), 2);
        };
        return H(A(i + 1)) - H(A(i));
    }

    // Abel integral data of n samples from the axis to the boundary, the
    // axis at left + n - 1, mirrored, pad samples after the mirror image;
    // F(i) gives the sample i places from the axis.
    template <class F>
    static DoubleArray Profile(int left, int n, int pad, F f)
    {
        int centre = left + n - 1;
        DoubleArray a(centre + n + pad, true);
        for (int x = 0; x < a.length; ++x) {
            int i = std::abs(x - centre);
            a.items[x] = i < n ? f(i) : 0.0;
        }
        a.kind = KIND_ABEL_INTEGRAL;
        return a;
    }

    // A disc of f = 1 on the unit radius whose data are its exact interval
    // integrals, in input units per sample (n - 1 samples to the radius).
    static DoubleArray Disc(int left, int n)
    {
        return Profile(left, n, 2,
                       [n](int i) { return (n - 1) * UniformDatum(i, n) / Width(i, n); });
    }
};

} // namespace

TEST_F(BackusGilbertEntry, RadiiAndWeightedData)
{
    DoubleArray r(BackusGilbertRadii(2, 6));
    ASSERT_EQ(5, r.length);
    EXPECT_EQ(KIND_1D_DATA, r.kind);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i / 4.0, r.items[i]);
    r = BackusGilbertRadii(6, 2);  // |2 - 6 + 1| radii
    ASSERT_EQ(3, r.length);
    EXPECT_EQ(0.5, r.items[1]);
    r = BackusGilbertRadii(3, 3);
    ASSERT_EQ(1, r.length);
    EXPECT_TRUE(IsNaN(r.items[0]));
    EXPECT_TRUE(BackusGilbertRadii(7, 6).IsEmpty());

    // d_i = F[centre - i] times the interval width, half at both ends.
    DoubleArray F("0 0 10 20 30 40 50 60 70");
    F.kind = KIND_ABEL_INTEGRAL;
    F.SetFormat("%.3f");
    DoubleArray d(F.BackusGilbertInput(2, 6));
    ASSERT_EQ(5, d.length);
    const double expected[] = {50 * 0.125, 40 * 0.25, 30 * 0.25, 20 * 0.25, 10 * 0.125};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(expected[i], d.items[i]) << i;
    EXPECT_EQ(KIND_ABEL_INTEGRAL, d.kind);
    EXPECT_STREQ("%.3f", d.GetFormat());
    d = F.BackusGilbertInput(4, 4);
    ASSERT_EQ(1, d.length);
    EXPECT_EQ(30.0, d.items[0]);

    DoubleArray other(F.Copy());
    other.kind = KIND_1D_DATA;
    struct Case {
        const DoubleArray* a;
        int left, centre;
    } refused[] = {{&other, 2, 6}, {&F, -1, 6}, {&F, 5, 4}, {&F, 2, 9}};
    for (const Case& c : refused)
        EXPECT_TRUE(c.a->BackusGilbertInput(c.left, c.centre).IsEmpty())
            << c.left << " " << c.centre;
}

TEST_F(BackusGilbertEntry, UniformDiscIsReproduced)
{
    const int left = 3, n = 21;
    DoubleArray disc = Disc(left, n);
    DoubleArray d(disc.BackusGilbertInput(left, left + n - 1));
    for (double tradeoff : {0.0, 5e-7, 0.3}) {
        for (bool relative : {false, true}) {
            for (int i = 0; i < n; ++i) {
                DoubleArray a(BackusGilbertAt(d, i / (n - 1.0), tradeoff, relative));
                ASSERT_EQ(n, a.length);
                // The averaging kernel has unit area.
                double area = 0;
                for (int k = 0; k < n; ++k)
                    area += a.items[k] * UniformDatum(k, n);
                EXPECT_NEAR(1.0, area, 1e-12) << tradeoff << " " << relative << " " << i;
            }
        }
        // The estimate is n - 1 per unit radius at every radius, 1 per sample.
        DoubleArray rec(disc.AbelBackusGilbert(left, left + n - 1, tradeoff, false, nullptr));
        ASSERT_EQ(2 * n - 1, rec.length);
        EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, rec.kind);
        for (int k = 0; k < rec.length; ++k)
            EXPECT_NEAR(1.0, rec.items[k], 1e-10) << tradeoff << " " << k;
    }
}

TEST_F(BackusGilbertEntry, SampledDiscComesBackInTheUnitsOfTheOtherMethods)
{
    // A disc of height 1 and radius R samples: its line integrals
    // 2 sqrt(R^2 - y^2) in input units per sample, as measured data are.
    for (int R : {20, 100}) {
        DoubleArray disc = Profile(0, R + 1, 0, [R](int y) {
            return 2 * std::sqrt(double(R) * R - double(y) * y);
        });
        DoubleArray rec(disc.AbelBackusGilbert(0, R, 5e-7, false, nullptr));
        ASSERT_EQ(2 * R + 1, rec.length);
        // The inner half, away from the ringing at the edge of the disc.
        for (int k = R / 2; k <= 2 * R - R / 2; ++k)
            EXPECT_NEAR(1.0, rec.items[k], 0.005) << R << " " << k;
    }
}

TEST_F(BackusGilbertEntry, GaussianIsResolvedInsideAndSmoothedByTheTradeoff)
{
    const int left = 1, n = 61;
    const double sigma = 12.0;  // the boundary at 5 sigma
    DoubleArray g = Profile(left, n, 0, [&](int i) {
        return std::sqrt(M_PI) * sigma * std::exp(-double(i) * i / (sigma * sigma));
    });
    double axis = HUGE_VAL;
    for (double tradeoff : {0.0, 1e-12, 1e-8, 1e-6}) {
        DoubleArray rec(g.AbelBackusGilbert(left, left + n - 1, tradeoff, false, nullptr));
        ASSERT_EQ(2 * n - 1, rec.length);
        for (int k = 0; k < rec.length; ++k)
            EXPECT_EQ(rec.items[k], rec.items[rec.length - 1 - k]) << k;
        // A wider averaging kernel lowers the peak.
        EXPECT_LT(rec.items[n - 1], axis) << tradeoff;
        axis = rec.items[n - 1];
        if (tradeoff > 1e-12)
            continue;
        // Nearly point-like kernels: within 2 % of the peak, the axis and
        // the boundary left out.
        for (int r = 1; r < n - 1; ++r) {
            double f = std::exp(-double(r) * r / (sigma * sigma));
            EXPECT_NEAR(f, rec.items[n - 1 - r], 0.02) << tradeoff << " " << r;
        }
    }
}

TEST_F(BackusGilbertEntry, ArgumentsOfTheCoefficients)
{
    const int n = 9;
    DoubleArray disc = Disc(0, n);
    DoubleArray d(disc.BackusGilbertInput(0, n - 1));
    DoubleArray two(d.CopyRange(0, 1)), empty;
    struct Case {
        const char* what;
        const DoubleArray* data;
        double r0, tradeoff;
        bool refused;
    } cases[] = {
        {"empty", &empty, 0.5, 0.1, true},
        {"two data", &two, 0.5, 0.1, true},
        {"r0 < 0", &d, -1e-9, 0.1, true},
        {"r0 > 1", &d, 1 + 1e-9, 0.1, true},
        {"r0 = 0", &d, 0.0, 0.1, false},
        {"r0 = 1", &d, 1.0, 0.1, false},
        {"tradeoff 0", &d, 0.5, 0.0, false},
        {"tradeoff -0", &d, 0.5, -0.0, false},
        {"tradeoff < 0", &d, 0.5, -1e-300, true},
        {"tradeoff 1", &d, 0.5, 1.0, true},
        {"tradeoff NaN", &d, 0.5, std::nan(""), true},
        {"tradeoff below 1", &d, 0.5, 0.999999, false},
    };
    for (const Case& c : cases) {
        DoubleArray a(BackusGilbertAt(*c.data, c.r0, c.tradeoff, false));
        EXPECT_EQ(c.refused, a.IsEmpty()) << c.what;
        if (!c.refused) {
            EXPECT_EQ(n, a.length) << c.what;
        }
    }
    // -0 is the tradeoff 0.
    DoubleArray a(BackusGilbertAt(d, 0.5, 0.0, false)), b(BackusGilbertAt(d, 0.5, -0.0, false));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(a.items[i], b.items[i]);
}

TEST_F(BackusGilbertEntry, RelativeErrorsWeighEachDatumByItsMagnitude)
{
    const int n = 11;
    DoubleArray disc = Disc(0, n);
    disc.items[0] = 0.0;  // the boundary value, as measured data have it
    DoubleArray d(disc.BackusGilbertInput(0, n - 1));
    ASSERT_EQ(0.0, d.items[n - 1]);
    auto coefficients = [](const DoubleArray& data, double t, bool relative) {
        DoubleArray a(BackusGilbertAt(data, 0.4, t, relative));
        return std::vector<double>(a.items, a.items + a.length);
    };
    // Zero data carry no error weight: the spread alone decides, as with
    // the tradeoff 0.
    DoubleArray zero(d.Copy());
    zero.Fill(0.0);
    std::vector<double> spreadOnly = coefficients(d, 0.0, false);
    std::vector<double> zeroRelative = coefficients(zero, 0.5, true);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(spreadOnly[size_t(i)], zeroRelative[size_t(i)],
                    1e-9 * std::fabs(spreadOnly[size_t(i)]) + 1e-12)
            << i;
    // The sign of a datum does not matter; its size does.
    DoubleArray negative(d.Copy()), boundaryWeighed(d.Copy());
    negative.MultiplyConstant(-1.0);
    boundaryWeighed.items[n - 1] = d.items[n - 2];
    std::vector<double> plain = coefficients(d, 0.5, true);
    EXPECT_EQ(plain, coefficients(negative, 0.5, true));
    EXPECT_NE(plain, coefficients(boundaryWeighed, 0.5, true));
    // Absolute errors do not look at the data.
    EXPECT_EQ(coefficients(zero, 0.5, false), coefficients(d, 0.5, false));
}

TEST_F(BackusGilbertEntry, RefusedArgumentsCloseTheProgress)
{
    DoubleArray disc = Disc(2, 9);
    DoubleArray wrongKind(disc.Copy());
    wrongKind.kind = KIND_1D_DATA;
    DoubleArray empty;
    struct Case {
        const char* what;
        const DoubleArray* a;
        int left, centre;
        double tradeoff;
        bool refused;
    } cases[] = {
        {"empty", &empty, 0, 0, 0.1, true},
        {"kind", &wrongKind, 2, 10, 0.1, true},
        {"left < 0", &disc, -1, 10, 0.1, true},
        {"left > centre", &disc, 11, 10, 0.1, true},
        {"centre at the end", &disc, 2, disc.length, 0.1, true},
        {"tradeoff < 0", &disc, 2, 10, -1e-300, true},
        {"tradeoff 1", &disc, 2, 10, 1.0, true},
        {"tradeoff NaN", &disc, 2, 10, std::nan(""), true},
        {"tradeoff -0", &disc, 2, 10, -0.0, false},
        {"tradeoff 0", &disc, 2, 10, 0.0, false},
    };
    SetProgressImpl(&Record);
    for (const Case& c : cases) {
        theReports.clear();
        ProgressFrame* frame = reinterpret_cast<ProgressFrame*>(&theReports);  // a window is up
        DoubleArray r(c.a->AbelBackusGilbert(c.left, c.centre, c.tradeoff, false, &frame));
        EXPECT_EQ(c.refused, r.IsEmpty()) << c.what;
        ASSERT_FALSE(theReports.empty()) << c.what;
        EXPECT_EQ(PROGRESS_FINISH, theReports.back().mode) << c.what;
        EXPECT_EQ(100, theReports.back().percent) << c.what;
        EXPECT_EQ(c.refused ? 1u : 10u, theReports.size()) << c.what;
    }
}

TEST_F(BackusGilbertEntry, FewerThanThreeSamplesGiveOnlyInvalidValues)
{
    DoubleArray disc = Disc(2, 9);
    for (int R : {0, 1}) {
        DoubleArray r(disc.AbelBackusGilbert(4, 4 + R, 0.1, false, nullptr));
        ASSERT_EQ(2 * R + 1, r.length) << R;
        EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, r.kind);
        for (int k = 0; k < r.length; ++k)
            EXPECT_EQ(1, IsNaN(r.items[k])) << R << " " << k;
    }
}

TEST_F(BackusGilbertEntry, RadiiWithoutAnEstimateAreInvalid)
{
    const int left = 0, n = 15, centre = left + n - 1;
    // An invalid sample with relative errors: no matrix is positive
    // definite, every radius reports it and gets no estimate.
    DoubleArray bad = Disc(left, n);
    bad.items[centre - 5] = theInvalidValue;
    DoubleArray r(bad.AbelBackusGilbert(left, centre, 0.3, true, nullptr));
    ASSERT_EQ(2 * n - 1, r.length);
    for (int k = 0; k < r.length; ++k)
        EXPECT_EQ(1, IsNaN(r.items[k])) << k;
    size_t reports = 0;
    for (size_t at = 0;
         (at = theProtocol.find("Matrix not positive definite", at)) != std::string::npos; ++at)
        ++reports;
    EXPECT_EQ(size_t(n), reports);

    // An abort after three radii: the axis and its two neighbours on each
    // side hold estimates, the radii beyond are invalid.
    DoubleArray disc = Disc(left, n);
    ScriptProgressAbort(3);
    ProgressFrame* frame = nullptr;
    theProtocol.clear();
    r = disc.AbelBackusGilbert(left, centre, 0.1, false, &frame);
    ASSERT_EQ(2 * n - 1, r.length);
    for (int k = 0; k < r.length; ++k) {
        int radius = std::abs(k - centre);
        if (radius < 3)
            EXPECT_NEAR(1.0, r.items[k], 1e-10) << k;
        else
            EXPECT_EQ(1, IsNaN(r.items[k])) << k;
    }
    EXPECT_EQ("\nCalculation Aborted (20%)", theProtocol);
    EXPECT_EQ(nullptr, frame);
}

TEST_F(BackusGilbertEntry, ProgressShowsRadiusAndTimesFromTheClock)
{
    const int n = 5;
    DoubleArray disc = Disc(0, n);
    double now = 1000.0;
    SetClockOverride([&] {
        double t = now;
        now += 30.5;  // every reading half a minute later
        return t;
    });
    SetProgressImpl(&Record);
    ProgressFrame* frame = nullptr;
    DoubleArray r(disc.AbelBackusGilbert(0, n - 1, 0.1, false, &frame));
    ASSERT_EQ(2 * n - 1, r.length);
    ASSERT_EQ(size_t(n + 1), theReports.size());
    for (int i = 0; i < n; ++i) {
        const Report& report = theReports[size_t(i)];
        EXPECT_EQ(PROGRESS_CHECK, report.mode);
        EXPECT_EQ(100 * i / n, report.percent);
        ASSERT_EQ(3u, report.lines.size());
        double elapsed = 30.5 * (i + 1);
        char line[64];
        snprintf(line, sizeof line, "Calculating Inversion at R:%12.5g", i / (n - 1.0));
        EXPECT_EQ(line, report.lines[0]);
        int e = int(elapsed);
        snprintf(line, sizeof line, "Elapsed  Calculation  Time:    %02d:%02d:%02d", e / 3600,
                 e % 3600 / 60, e % 60);
        EXPECT_EQ(line, report.lines[1]);
    }
    EXPECT_EQ("Remaining Calculation Time:    99:59:59", theReports[0].lines[2]);
    // At radius 2, 91.5 s after the start: 3 more radii take 137.25 s.
    EXPECT_EQ("Remaining Calculation Time:    00:02:17", theReports[2].lines[2]);
    EXPECT_EQ(PROGRESS_FINISH, theReports.back().mode);
    EXPECT_EQ(100, theReports.back().percent);
}

// The coefficients of all radii made at once agree with the direct solve
// of each radius (spread matrix, Cholesky factor, refinement): the
// estimates within 1e-8 of the largest one.  Radii go in groups, as the
// entry hands them out; the larger profile is checked at every third.
TEST_F(BackusGilbertEntry, AllRadiiAtOnceAgreeWithTheDirectSolve)
{
    for (int n : {3, 4, 50, 121}) {
        BackusGilbertMoments moments(n);
        ASSERT_TRUE(moments.IsOk()) << n;
        // A Gaussian with a ripple, from the axis to the boundary.
        const double sigma = 0.3 * (n - 1);
        DoubleArray profile = Profile(0, n, 0, [&](int i) {
            return std::exp(-double(i) * i / (sigma * sigma)) * (1 + 0.1 * std::cos(0.7 * i));
        });
        DoubleArray d(profile.BackusGilbertInput(0, n - 1));
        std::vector<double> r0;
        for (int i = 0; i < n; i += n > 100 ? 3 : 1)
            r0.push_back(i / (n - 1.0));
        const int count = int(r0.size()), group = BackusGilbertAllRadii::kGroup;
        for (double tradeoff : {0.0, 5e-7, 0.5}) {
            for (bool relative : {false, true}) {
                std::vector<double> weights(static_cast<size_t>(n), 1.0);
                if (relative)
                    for (int i = 0; i < n; ++i)
                        weights[size_t(i)] = std::fabs(d.items[i]);
                BackusGilbertAllRadii all(moments, weights.data(), tradeoff);
                ASSERT_TRUE(all.IsOk()) << n << " " << tradeoff << " " << relative;
                std::vector<double> block(size_t(group) * size_t(n)), scratch(all.ScratchSize());
                double largest = 0, worst = 0;
                for (int first = 0; first < count; first += group) {
                    const int m = std::min(group, count - first);
                    double* a[BackusGilbertAllRadii::kGroup];
                    bool settled[BackusGilbertAllRadii::kGroup];
                    for (int t = 0; t < m; ++t)
                        a[t] = &block[size_t(t) * size_t(n)];
                    all.Coefficients(&r0[size_t(first)], m, a, settled, scratch.data());
                    for (int t = 0; t < m; ++t) {
                        const double r = r0[size_t(first + t)];
                        ASSERT_TRUE(settled[t]) << n << " " << tradeoff << " " << relative << " " << r;
                        DoubleArray reference(BackusGilbertAt(d, r, tradeoff, relative));
                        ASSERT_EQ(n, reference.length);
                        const double direct = d.Dot(reference);
                        double fast = 0;
                        for (int k = 0; k < n; ++k)
                            fast += a[t][k] * d.items[k];
                        largest = std::max(largest, std::fabs(direct));
                        worst = std::max(worst, std::fabs(direct - fast));
                    }
                }
                EXPECT_LE(worst, 1e-8 * largest) << n << " " << tradeoff << " " << relative;
            }
        }
    }
}

namespace {

} // namespace

// 201 radii are enough for the reduction's rows and columns to be split
// among the threads as well as the groups of radii.
TEST_F(BackusGilbertEntry, EstimatesAreTheSameOnEveryThreadCount)
{
    for (int n : {37, 201}) {
        DoubleArray g = Profile(2, n, 1, [n](int i) {
            return std::exp(-4.0 * i * i / (double(n) * n)) + 0.01 * std::sin(double(i));
        });
        for (bool relative : {false, true}) {
            ExpectOnMoreThreads(
                [&] {
                    DoubleArray r(g.AbelBackusGilbert(2, 2 + n - 1, 5e-7, relative, nullptr));
                    EXPECT_EQ(2 * n - 1, r.length);
                    return std::vector<double>(r.items, r.items + r.length);
                },
                [&](const std::vector<double>& one, const std::vector<double>& many, int threads) {
                    EXPECT_TRUE(SameBits(one, many)) << n << " " << relative << " " << threads;
                });
        }
    }
}
