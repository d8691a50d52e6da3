#include "processing/oned/abel.h"

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "threadcount.h"

#include "addressspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);

// 2 * integral over t in [0, T] of f(sqrt(t^2 + y^2)): the line integral of
// the radial function f at distance y, T = sqrt(R^2 - y^2).  Composite
// Gauss-Legendre on panels no wider than y / 2, so that the branch points
// of the square root at t = +-iy stay far from every panel, and no wider
// than 4 for the cosines of up to 20 periods on the disk.
double LineIntegral(const std::function<double(double)>& f, double y, double R)
{
    static const double node[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                   0.9602898564975363};
    static const double weight[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                     0.1012285362903763};
    double T = std::sqrt(std::max(0.0, R * R - y * y));
    if (T == 0)
        return 0;
    double width = std::min(4.0, y > 0 ? std::min(y / 2, T) : T);
    int panels = int(std::ceil(T / width));
    double h = T / panels, sum = 0;
    for (int p = 0; p < panels; ++p) {
        double mid = (p + 0.5) * h;
        for (int i = 0; i < 4; ++i)
            for (double t : {mid - h / 2 * node[i], mid + h / 2 * node[i]})
                sum += weight[i] * h / 2 * f(std::sqrt(t * t + y * y));
    }
    return 2 * sum;
}

class Abel : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

struct Fit {
    std::vector<double> rec, trans, dev;
    double chi = -1, curvature = -1;
    int code = 99;
};

// Data of length centre + 1 + pad: F(centre - x) for left <= x <= centre,
// NaN elsewhere, so that a read outside left..centre shows.
std::vector<double> Profile(const std::function<double(double)>& F, int left, int centre, int pad)
{
    std::vector<double> d(size_t(centre + 1 + pad), std::nan(""));
    for (int x = left; x <= centre; ++x)
        d[size_t(x)] = F(centre - x);
    return d;
}

Fit FInterpolation(const std::vector<double>& d, int left, int centre, int n)
{
    Fit r;
    size_t N = size_t(2 * (centre - left) + 1);
    r.rec.assign(N, -7);
    r.trans.assign(N, -7);
    r.dev.assign(N, -7);
    r.code = AbelFInterpolationKernel(r.rec.data(), d.data(), left, centre, n, r.trans.data(),
                                      r.dev.data(), &r.chi, &r.curvature);
    return r;
}

Fit Fourier(const std::vector<double>& d, int left, int centre, int lo, int hi)
{
    Fit r;
    size_t N = size_t(2 * (centre - left) + 1);
    r.rec.assign(N, -7);
    r.trans.assign(N, -7);
    r.dev.assign(N, -7);
    r.code = AbelFourierKernel(r.rec.data(), d.data(), left, centre, lo, hi, r.trans.data(),
                               r.dev.data(), &r.chi, &r.curvature);
    return r;
}

void ExpectMirrored(const Fit& r)
{
    size_t N = r.rec.size();
    for (size_t i = 0; i < N; ++i) {
        EXPECT_EQ(r.rec[i], r.rec[N - 1 - i]) << i;
        EXPECT_EQ(r.trans[i], r.trans[N - 1 - i]) << i;
        EXPECT_EQ(r.dev[i], r.dev[N - 1 - i]) << i;
    }
}

} // namespace

TEST_F(Abel, CheckCodesInTheirOrder)
{
    auto sym = [](int left, int centre, double edge) {
        std::vector<double> v(size_t(2 * centre - left + 1), 1.0);
        v[size_t(left)] = v[size_t(2 * centre - left)] = edge;
        return v;
    };
    struct Case {
        const char* what;
        std::vector<double> v;
        int left, centre, expected;
    } cases[] = {
        {"41 samples", sym(0, 20, 0.0), 0, 20, 0},
        {"39 samples", sym(0, 19, 0.0), 0, 19, -3},
        {"-0 at the boundary", sym(0, 20, -0.0), 0, 20, 0},
        {"boundary not zero", sym(0, 20, 0.5), 0, 20, -4},
        {"boundary before size", sym(0, 5, 0.5), 0, 5, -4},
        {"left inside the array", sym(3, 23, 0.0), 3, 23, 0},
        {"NaN pairs count as equal", [&] { auto v = sym(0, 20, 0.0); v[5] = std::nan(""); return v; }(), 0, 20, 0},
        {"asymmetry first", [&] { auto v = sym(0, 5, 0.5); v[2] = 3; return v; }(), 0, 5, -2},
        {"asymmetry next to the centre", [&] { auto v = sym(0, 20, 0.0); v[21] = 2; return v; }(), 0, 20, -2},
        {"left = centre", {7.0}, 0, 0, -4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CheckAbelData(c.v.data(), int(c.v.size()), c.left, c.centre))
            << c.what;

    // A mirror sample beyond the end is not symmetric, and is never read.
    std::vector<double> shortData = sym(0, 20, 0.0);
    shortData.resize(30);
    EXPECT_EQ(-2, CheckAbelData(shortData.data(), 30, 0, 20));
    std::vector<double> one{0.0, 1.0};
    EXPECT_EQ(-2, CheckAbelData(one.data(), 2, 0, 1));
}

TEST_F(Abel, ChordIntegralOfACubic)
{
    // Twice the line integral of r^k from the closest point to distance s,
    // against the quadrature; y = 0 leaves the logarithm out.
    for (double y : {0.0, 0.5, 3.0}) {
        for (int k = 0; k < 4; ++k) {
            double q[4] = {0, 0, 0, 0};
            q[k] = 1;
            double s = 4.0, rOut = std::sqrt(s * s + y * y);
            double exact = LineIntegral([k](double r) { return std::pow(r, k); }, y, rOut);
            double got = CubicChordIntegral(y, s, q[0], q[1], q[2], q[3]) -
                         CubicChordIntegral(y, 0, q[0], q[1], q[2], q[3]);
            EXPECT_NEAR(exact, got, 1e-10 * std::max(1.0, std::fabs(exact))) << y << " " << k;
        }
    }
    EXPECT_EQ(9.0, CubicCurvature(1.5, -1.0, -1.0));
}

TEST_F(Abel, FInterpolationReturnsAnExactCubicProfile)
{
    for (int R : {20, 50, 200}) {
        auto f = [R](double r) {
            double u = r / R;
            return 1 - 3 * u * u + 2 * u * u * u;
        };
        int left = 3, centre = left + R;
        std::vector<double> d =
            Profile([&](double y) { return LineIntegral(f, y, R); }, left, centre, 4);
        for (int n : {2, 3, R / 2, R}) {
            Fit r = FInterpolation(d, left, centre, n);
            ASSERT_EQ(0, r.code);
            for (int i = 0; i <= R; ++i)
                ASSERT_NEAR(f(R - i), r.rec[size_t(i)], 1e-9) << "R " << R << " n " << n << " i " << i;
            EXPECT_LT(r.chi, 1e-16) << R << " " << n;
            EXPECT_EQ(0.0, r.trans[0]);
            EXPECT_EQ(d[size_t(left)], r.dev[0]);
            ExpectMirrored(r);
            // The curvature is |f''| in samples summed over left..centre.
            double bend = 0;
            for (int i = 0; i <= R; ++i)
                bend += std::fabs((-6.0 + 12.0 * (R - i) / R) / (double(R) * R));
            EXPECT_NEAR(bend, r.curvature, 1e-9 * bend);
        }
    }
}

namespace {

// In a child process whose address space ends 64 MB above what it uses
// with the data and the results made: the f-interpolation with one piece
// per sample at R = 3000, against the cubic profile it reproduces.  Exit
// code 0 when it ran and reproduced the profile, 1 when it failed, 2 when
// it gave a wrong result, 64 when the limit could not be set.  The same
// for the image entry.
int FInterpolationInLittleMemory()
{
    const int R = 3000, left = 1, centre = left + R;
    auto f = [R](double r) {
        double u = r / R;
        return 1 - 3 * u * u + 2 * u * u * u;
    };
    std::vector<double> d =
        Profile([&](double y) { return LineIntegral(f, y, R); }, left, centre, 2);
    Fit r;
    r.rec.assign(size_t(2 * R + 1), -7);
    r.trans.assign(size_t(2 * R + 1), -7);
    r.dev.assign(size_t(2 * R + 1), -7);
    Fit second = r;
    if (!LimitAddressSpace(rlim_t(64) << 20))
        return 64;
    if (AbelFInterpolationKernel(r.rec.data(), d.data(), left, centre, R, r.trans.data(),
                                 r.dev.data(), &r.chi, &r.curvature) != 0)
        return 1;
    for (int i = 0; i <= R; ++i)
        if (!(std::fabs(f(R - i) - r.rec[size_t(i)]) < 1e-6) ||
            !(std::fabs(r.trans[size_t(i)] - d[size_t(left + i)]) < 1e-6))
            return 2;
    // The image entry, two rows of the same profile, on the calling
    // thread: a fork keeps no other thread of the pool.
    ThreadCountScope scope(1);
    const double* rows[2] = {d.data(), d.data()};
    double* rec[2] = {r.rec.data(), second.rec.data()};
    double* trans[2] = {r.trans.data(), second.trans.data()};
    double* dev[2] = {r.dev.data(), second.dev.data()};
    double chi[2], curvature[2];
    if (AbelFInterpolationRows(2, rows, left, centre, R, rec, trans, dev, chi, curvature) != 0)
        return 1;
    for (int i = 0; i <= R; ++i)
        if (!(std::fabs(f(R - i) - r.rec[size_t(i)]) < 1e-6) ||
            !(std::fabs(f(R - i) - second.rec[size_t(i)]) < 1e-6))
            return 2;
    return 0;
}

} // namespace

TEST_F(Abel, FInterpolationNeedsNoMemoryOfRTimesN)
{
    // A table of every sample against every knot would take 290 MB here.
    EXPECT_EXIT(_exit(FInterpolationInLittleMemory()), ::testing::ExitedWithCode(0), "");
}

TEST_F(Abel, ChiOfTheFInterpolationCountsEachSampleOnce)
{
    int R = 40, left = 0, centre = R;
    std::vector<double> d = Profile([R](double y) { return std::sqrt(R * R - y * y) + 0.01 * y; },
                                    left, centre, 0);
    Fit r = FInterpolation(d, left, centre, 4);
    double sum = 0;
    for (int i = 0; i <= R; ++i)
        sum += r.dev[size_t(i)] * r.dev[size_t(i)];
    EXPECT_GT(sum, 1e-6);
    EXPECT_DOUBLE_EQ(sum, r.chi);
}

TEST_F(Abel, GaussianByBothMethods)
{
    const double sigma = 20;
    const int R = 110, left = 2, centre = left + R;
    auto f = [&](double r) { return std::exp(-r * r / (sigma * sigma)); };
    std::vector<double> d = Profile(
        [&](double y) { return std::sqrt(kPi) * sigma * std::exp(-y * y / (sigma * sigma)); },
        left, centre, 5);
    d[size_t(left)] = 0;  // the boundary value, e^-30 of the peak
    Fit fi = FInterpolation(d, left, centre, 10);
    Fit fo = Fourier(d, left, centre, 1, 20);
    ASSERT_EQ(0, fi.code);
    ASSERT_EQ(0, fo.code);
    for (int i = 1; i < R; ++i) {
        EXPECT_NEAR(f(R - i), fi.rec[size_t(i)], 0.02) << i;
        EXPECT_NEAR(f(R - i), fo.rec[size_t(i)], 0.02) << i;
    }
    ExpectMirrored(fi);
    ExpectMirrored(fo);
}

TEST_F(Abel, TableHoldsTheExactProjections)
{
    for (int n : {0, 1, 2, 7, 40}) {
        auto phi = [n](double rho) {
            return n == 0 ? 1.0 : 1 - (n % 2 ? -1.0 : 1.0) * std::cos(n * kPi * rho / 255);
        };
        for (int j : {0, 1, 2, 37, 100, 128, 200, 253, 254})
            EXPECT_NEAR(LineIntegral(phi, j, 255), AbelProjection(n, j), 1e-6) << n << " " << j;
        EXPECT_EQ(0.0, AbelProjection(n, 255.0)) << n;
    }
    // The values of the table as first published, within their stated accuracy.
    EXPECT_NEAR(469.1481642295961, AbelProjection(0, 100), 1e-9);
    EXPECT_NEAR(45.122056782245636, AbelProjection(0, 254), 1e-6);
    EXPECT_NEAR(315.3954229750757, AbelProjection(1, 100), 0.17);
    EXPECT_NEAR(629.9140003659793, AbelProjection(2, 100), 0.17);
    EXPECT_NEAR(433.9880753161051, AbelProjection(40, 100), 0.17);
    EXPECT_NEAR(509.8333878774851, AbelProjection(2, 0), 0.17);
    EXPECT_NEAR(510.0, AbelProjection(3, 0), 1e-6);

    // Row 0 piece 0: c0, c1, c2, c3 in the four arrays of 256.
    const double* row0 = AbelProjectionTable();
    EXPECT_EQ(510.0, row0[0]);
    EXPECT_NEAR(0.0, row0[256], 1e-12);
    EXPECT_NEAR(-0.003921538471487906, row0[512], 1e-6 * 0.003921538471487906);
    EXPECT_NEAR(-4.523322161276155e-08, row0[768], 1e-6 * 4.523322161276155e-08);
    // Piece 255 of every row is zero.
    for (int n = 0; n <= kAbelMaxOrder; ++n)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(0.0, AbelProjectionTable()[n * 1024 + c * 256 + 255]);
}

TEST_F(Abel, OneTermModelAndTheConstantOrder)
{
    const int R = 30, left = 1, centre = left + R;
    const double x = 0.75, c = 0.4;
    auto eta = [R](double y) { return y * 255.0 / R; };
    std::vector<double> d = Profile(
        [&](double y) { return R / 255.0 * x * AbelProjection(1, eta(y)); }, left, centre, 3);
    Fit one = Fourier(d, left, centre, 1, 1);
    ASSERT_EQ(0, one.code);
    EXPECT_NEAR(2 * x, one.rec[size_t(R)], 2e-3);  // x (1 + cos 0) on the axis
    EXPECT_NEAR(0.0, one.rec[0], 1e-12);  // 1 + cos(pi) at the boundary
    for (int i = 0; i <= R; ++i)
        EXPECT_NEAR(x * (1 + std::cos(kPi * (R - i) / R)), one.rec[size_t(i)], 1e-3);
    EXPECT_EQ(0.0, one.trans[0]);
    EXPECT_EQ(d[size_t(left)], one.dev[0]);
    ExpectMirrored(one);

    std::vector<double> d0 = Profile(
        [&](double y) {
            return R / 255.0 * (c * AbelProjection(0, eta(y)) + x * AbelProjection(1, eta(y)));
        },
        left, centre, 3);
    Fit two = Fourier(d0, left, centre, 0, 1);
    ASSERT_EQ(0, two.code);
    EXPECT_NEAR(c, two.rec[0], 1e-3);
    EXPECT_NEAR(c + 2 * x, two.rec[size_t(R)], 1e-3);
    // Order 0 projects to about 2 c sqrt(R^2 - y^2).
    Fit only0 = Fourier(Profile([&](double y) { return 2 * c * std::sqrt(R * R - y * y); },
                                left, centre, 3),
                        left, centre, 0, 0);
    EXPECT_NEAR(c, only0.rec[5], 1e-3);
}

TEST_F(Abel, ChiOfTheFourierMethodCountsOffCentreSamplesTwice)
{
    const int R = 25, left = 0, centre = R;
    std::vector<double> d = Profile([R](double y) { return R - y + 0.3 * std::sin(y); }, left,
                                    centre, 0);
    Fit r = Fourier(d, left, centre, 1, 3);
    double half = 0;
    for (int i = 0; i < R; ++i)
        half += r.dev[size_t(i)] * r.dev[size_t(i)];
    EXPECT_GT(half, 1e-3);
    EXPECT_NEAR(2 * half + r.dev[size_t(R)] * r.dev[size_t(R)], r.chi, 1e-12 * r.chi);
    // More orders than samples from the boundary to the axis still solve.
    Fit many = Fourier(d, 0, 10, 1, 40);
    EXPECT_EQ(0, many.code);
}

TEST_F(Abel, ProjectionOfAPiecewiseModel)
{
    // Two flat pieces of height 1 on radius 10: a disc, 2 sqrt(100 - y^2).
    int knots[3] = {0, 5, 10};
    double a0[2] = {1, 1}, zero[2] = {0, 0};
    for (double x : {0.0, 2.0, 5.0, 7.5, 10.0})
        EXPECT_NEAR(2 * std::sqrt(100 - (10 - x) * (10 - x)),
                    PiecewiseCubicProjection(x, knots, 2, a0, zero, zero, zero), 1e-12)
            << x;
    // A ramp p(x) = x on the inner piece only: f(r) = 10 - r inside r = 5.
    double b0[2] = {0, 0}, b1[2] = {0, 1};
    EXPECT_NEAR(LineIntegral([](double r) { return r < 5 ? 10 - r : 0.0; }, 3, 5),
                PiecewiseCubicProjection(7, knots, 2, b0, b1, zero, zero), 1e-10);
}

TEST_F(Abel, IntcosHeader)
{
    auto check = [](const std::string& bytes) {
        FILE* f = tmpfile();
        fwrite(bytes.data(), 1, bytes.size(), f);
        rewind(f);
        int r = CheckIntcosHeader(f);
        fclose(f);
        return r;
    };
    auto header = [](const char* id, int32_t n) {
        std::string s(id, 6);
        s.append(reinterpret_cast<const char*>(&n), sizeof n);
        return s;
    };
    EXPECT_EQ(1, check(header("INTCOS", 40)));
    EXPECT_EQ(0, check(header("INTCOS", 41)));
    EXPECT_EQ(0, check(header("INTCOX", 40)));
    EXPECT_EQ(0, check(header("INTCOS", 40).substr(0, 8)));
    EXPECT_EQ(0, check(""));
}

namespace {

// An image of Abel integral rows (a Gaussian's projection of a width that
// changes from row to row, with a ripple) and the three results of every
// row, as the rows entries take them.
struct Image {
    int rows, left, centre;
    std::vector<std::vector<double>> in, rec, trans, dev;
    std::vector<double> chi, curvature;
    std::vector<const double*> inRows;
    std::vector<double*> recRows, transRows, devRows;

    Image(int rowCount, int leftBoundary, int R, const std::function<double(int, double)>& F)
        : rows(rowCount), left(leftBoundary), centre(leftBoundary + R),
          chi(size_t(rowCount), -7), curvature(size_t(rowCount), -7)
    {
        for (int r = 0; r < rows; ++r) {
            in.push_back(Profile([&](double y) { return F(r, y); }, left, centre, 3));
            in.back()[size_t(left)] = 0;
            for (auto* out : {&rec, &trans, &dev})
                out->emplace_back(size_t(2 * R + 1), -7.0);
        }
        for (int r = 0; r < rows; ++r) {
            inRows.push_back(in[size_t(r)].data());
            recRows.push_back(rec[size_t(r)].data());
            transRows.push_back(trans[size_t(r)].data());
            devRows.push_back(dev[size_t(r)].data());
        }
    }
};

double RowGaussian(int row, double y, double R)
{
    double sigma = R / 6.0 * (1 + 0.02 * row);
    return std::sqrt(kPi) * sigma * std::exp(-y * y / (sigma * sigma));
}

struct ImageMethod {
    const char* name;
    std::function<int(Image&)> rows;
    std::function<Fit(const std::vector<double>&, int, int)> one;
};

const ImageMethod kImageMethods[] = {
    {"Fourier 1..20",
     [](Image& m) {
         return AbelFourierRows(m.rows, m.inRows.data(), m.left, m.centre, 1, 20,
                                m.recRows.data(), m.transRows.data(), m.devRows.data(),
                                m.chi.data(), m.curvature.data());
     },
     [](const std::vector<double>& d, int left, int centre) {
         return Fourier(d, left, centre, 1, 20);
     }},
    {"Fourier 0..3",
     [](Image& m) {
         return AbelFourierRows(m.rows, m.inRows.data(), m.left, m.centre, 0, 3,
                                m.recRows.data(), m.transRows.data(), m.devRows.data(),
                                m.chi.data(), m.curvature.data());
     },
     [](const std::vector<double>& d, int left, int centre) {
         return Fourier(d, left, centre, 0, 3);
     }},
    {"f-interpolation 20",
     [](Image& m) {
         return AbelFInterpolationRows(m.rows, m.inRows.data(), m.left, m.centre, 20,
                                       m.recRows.data(), m.transRows.data(), m.devRows.data(),
                                       m.chi.data(), m.curvature.data());
     },
     [](const std::vector<double>& d, int left, int centre) {
         return FInterpolation(d, left, centre, 20);
     }},
    {"f-interpolation 7",
     [](Image& m) {
         return AbelFInterpolationRows(m.rows, m.inRows.data(), m.left, m.centre, 7,
                                       m.recRows.data(), m.transRows.data(), m.devRows.data(),
                                       m.chi.data(), m.curvature.data());
     },
     [](const std::vector<double>& d, int left, int centre) {
         return FInterpolation(d, left, centre, 7);
     }},
};

bool SameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(Abel, ImageRowsAreTheKernelsResultsOnEveryThreadCount)
{
    // More rows than one group of the f-interpolation holds, an odd count,
    // and a ripple that makes every row's fit differ.
    const int R = 45, rows = 71;
    auto F = [R](int row, double y) {
        return RowGaussian(row, y, R) * (1 + 0.01 * std::sin(0.7 * y + row));
    };
    for (const ImageMethod& method : kImageMethods) {
        for (int threads : {1, 2, 7}) {
            ThreadCountScope scope(threads);
            Image image(rows, 2, R, F);
            ASSERT_EQ(0, method.rows(image)) << method.name;
            for (int r = 0; r < rows; ++r) {
                Fit one = method.one(image.in[size_t(r)], image.left, image.centre);
                ASSERT_EQ(0, one.code);
                ASSERT_TRUE(SameBits(one.rec, image.rec[size_t(r)]) &&
                            SameBits(one.trans, image.trans[size_t(r)]) &&
                            SameBits(one.dev, image.dev[size_t(r)]) &&
                            SameBits(one.chi, image.chi[size_t(r)]) &&
                            SameBits(one.curvature, image.curvature[size_t(r)]))
                    << method.name << ", " << threads << " threads, row " << r;
            }
        }
    }
}

TEST_F(Abel, ImageOfGaussianProjectionsInvertsToTheGaussians)
{
    const int R = 110, rows = 5;
    Image image(rows, 1, R, [R](int row, double y) { return RowGaussian(row, y, R); });
    for (const ImageMethod& method : {kImageMethods[0], kImageMethods[2]}) {
        ASSERT_EQ(0, method.rows(image)) << method.name;
        for (int r = 0; r < rows; ++r) {
            double sigma = R / 6.0 * (1 + 0.02 * r);
            for (int i = 1; i < R; ++i) {
                double radius = R - i;
                ASSERT_NEAR(std::exp(-radius * radius / (sigma * sigma)),
                            image.rec[size_t(r)][size_t(i)], 0.02)
                    << method.name << " row " << r << " i " << i;
            }
            EXPECT_EQ(image.rec[size_t(r)][0], image.rec[size_t(r)][size_t(2 * R)]);
        }
    }
}
