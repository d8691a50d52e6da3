#include "processing/oned/tomography.h"

#include "base/containers.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "base/progress.h"
#include "base/seams.h"
#include "processing/numerical.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// A row matrix freed at the end of the scope.
struct Matrix {
    double** m = nullptr;
    Matrix() = default;
    Matrix(int cols, int rows, double fill = 0)
    {
        tMatrix(m, cols, rows);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                m[i][j] = fill;
    }
    explicit Matrix(double** taken) : m(taken) {}
    Matrix(Matrix&& other) : m(other.m) { other.m = nullptr; }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    ~Matrix() { tFreeMatrix(m); }
    double* operator[](int i) const { return m[i]; }
};

// The sinogram of a disc of value 1 and radius r about (x0, y0): n
// projections at i pi / n of p samples, each the chord through the disc.
Matrix DiscSinogram(int p, int n, double r, double x0, double y0)
{
    Matrix s(p, n);
    const int h = (p - 1) / 2;
    for (int i = 0; i < n; ++i) {
        double theta = i * kPi / n;
        double s0 = x0 * std::cos(theta) + y0 * std::sin(theta);
        for (int k = 0; k < p; ++k) {
            double d = (k - h) - s0;
            s[i][k] = d * d < r * r ? 2 * std::sqrt(r * r - d * d) : 0;
        }
    }
    return s;
}

// The field position (row, column) of the largest value.
std::pair<int, int> PeakOf(double** m, int size)
{
    int bi = 0, bj = 0;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            if (m[i][j] > m[bi][bj]) {
                bi = i;
                bj = j;
            }
    return {bi, bj};
}

} // namespace

// ---- Quarter turns ---------------------------------------------------------------------------

TEST(QuarterTurns, FollowTheirFormulasAndUndoEachOther)
{
    for (int m : {1, 2, 3, 4, 5, 8}) {
        Matrix a(m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                a[i][j] = i * 100 + j;
        RotateSquareClockwise(a.m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                ASSERT_EQ((m - 1 - j) * 100 + i, a[i][j]) << "m " << m;
        RotateSquareCounterClockwise(a.m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                ASSERT_EQ(i * 100 + j, a[i][j]) << "m " << m;
        RotateSquareCounterClockwise(a.m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                ASSERT_EQ(j * 100 + (m - 1 - i), a[i][j]) << "m " << m;
    }
}

// ---- Progress texts ---------------------------------------------------------------------------

TEST(ProjectionProgressText, GivesPercentDurationAndTimeToWait)
{
    char l1[48], l2[48], l3[48];
    int percent = -1;
    ProjectionProgressText(4, 1, 3725, &percent, l1, l2, l3);
    EXPECT_EQ(50, percent);
    EXPECT_STREQ("Projection:                           2", l1);
    EXPECT_STREQ("Duration so far:               01:02:05", l2);
    EXPECT_STREQ("Time to wait:                  01:02:05", l3);

    ProjectionProgressText(3, 0, 0, &percent, l1, l2, l3);
    EXPECT_EQ(33, percent);
    EXPECT_STREQ("Duration so far:               00:00:00", l2);
    EXPECT_STREQ("                                 n/a  ", l3);
}

// ---- Filter -------------------------------------------------------------------------------------

TEST(ConvolutionKernel, WithoutWindowIsTheSampledRampFilter)
{
    double t[7];
    ConvolutionKernel(t, 1.0, 1, 3);
    const double pi2 = kPi * kPi;
    const double expected[7] = {0.25, -1 / pi2, 0, -1 / (9 * pi2), 0, -1 / (25 * pi2), 0};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(expected[k], t[k], 1e-15) << "tap " << k;
}

TEST(ConvolutionKernel, SpecialTapsAreTheLimitsOfTheGeneralForm)
{
    for (double alpha : {0.5, 0.54, 1.0})
        for (int L : {1, 3}) {
            std::vector<double> t(2 * 4 * L + 1);
            ConvolutionKernel(t.data(), alpha, L, 4 * L);
            // Near 0/0 the general form loses digits to cancellation and
            // moves by its slope times 1e-6: a few 1e-6 at most, far below
            // the size of the taps.
            const double L2 = double(L) * L, tol = 2e-6;
            EXPECT_NEAR(FilterTap(1e-6, alpha) / L2, t[0], tol) << alpha << " " << L;
            EXPECT_NEAR(FilterTap(1 - 1e-6, alpha) / L2, t[L], tol) << alpha << " " << L;
            EXPECT_NEAR(FilterTap(1 + 1e-6, alpha) / L2, t[L], tol) << alpha << " " << L;
            // Away from the special points the taps are the general form.
            EXPECT_DOUBLE_EQ(FilterTap(double(L + 1) / L, alpha) / L2, t[L + 1]);
        }
}

TEST(ConvolveProjection, SumsOverThePairsInsideTheProjection)
{
    const double v[5] = {1, 2, 3, 4, 5};
    const double t[5] = {10, 1, 0.1, 0.01, 0.001};
    double* f = ConvolveProjection(v, t, 2);
    ASSERT_NE(nullptr, f);
    EXPECT_DOUBLE_EQ(1 * 10 + 2 * 1 + 3 * 0.1 + 4 * 0.01 + 5 * 0.001, f[0]);
    EXPECT_DOUBLE_EQ(1 * 0.1 + 2 * 1 + 3 * 10 + 4 * 1 + 5 * 0.1, f[2]);
    EXPECT_DOUBLE_EQ(1 * 0.001 + 2 * 0.01 + 3 * 0.1 + 4 * 1 + 5 * 10, f[4]);
    delete[] f;
}

// ---- Back-projection geometry ---------------------------------------------------------------

TEST(ConvolutionBackProject, PutsAnOffCentreDiscWhereItsProjectionsSayWithYUp)
{
    const int p = 129, size = 129, n = 180, hs = 64;
    Matrix sino = DiscSinogram(p, n, 3, 10, 20);
    Matrix rec(ConvolutionBackProject(sino.m, size, p, n, 1.0, 1, nullptr));
    ASSERT_NE(nullptr, rec.m);
    // (x, y) = (10, 20) is the field's row hs - 20 and column hs + 10.
    EXPECT_EQ(std::make_pair(hs - 20, hs + 10), PeakOf(rec.m, size));
}

TEST(ConvolutionBackProject, ReconstructsAnAnalyticDisc)
{
    const int p = 129, size = 129, n = 180, hs = 64;
    const double r = 0.6 * hs;
    Matrix sino = DiscSinogram(p, n, r, 0, 0);
    Matrix rec(ConvolutionBackProject(sino.m, size, p, n, 1.0, 1, nullptr));
    ASSERT_NE(nullptr, rec.m);
    double inside = 0, outsideWorst = 0;
    int count = 0;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            double rho = std::hypot(j - hs, hs - i);
            if (rho < r - 3) {
                inside += rec[i][j];
                ++count;
            } else if (rho > r + 3 && rho < hs - 2) {
                outsideWorst = std::fmax(outsideWorst, std::fabs(rec[i][j]));
            }
        }
    EXPECT_NEAR(1.0, inside / count, 0.02);
    EXPECT_LT(outsideWorst, 0.05);
}

TEST(ConvolutionBackProject, OfOneProjectionHasConstantColumns)
{
    const int p = 21, size = 15;
    Matrix sino(p, 1);
    for (int k = 0; k < p; ++k)
        sino[0][k] = std::sin(k * 0.7) + k;
    Matrix rec(ConvolutionBackProject(sino.m, size, p, 1, 0.54, 2, nullptr));
    ASSERT_NE(nullptr, rec.m);
    bool someNonZero = false;
    for (int j = 0; j < size; ++j) {
        someNonZero = someNonZero || rec[0][j] != 0;
        for (int i = 1; i < size; ++i)
            ASSERT_DOUBLE_EQ(rec[0][j], rec[i][j]) << "column " << j;
    }
    EXPECT_TRUE(someNonZero);
}

TEST(BackProject, LeavesOutPixelsThatNeedASampleOutsideTheProjection)
{
    // h = 2, hs = 3: at theta = 0 the pixel at x = 2 would need sample
    // h + 3 beyond the last one, x = -2 the first two samples.
    const double filtered[5] = {1, 2, 3, 4, 5};
    Matrix w(7, 7);
    BackProject(filtered, w.m, 2, 3, 0, 4);
    const double weight = kPi / 4;
    for (int a = 0; a < 7; ++a) {
        double x = a - 3;
        double expected = x >= -2 && x < 2 ? weight * filtered[a - 1] : 0;
        for (int b = 0; b < 7; ++b)
            EXPECT_DOUBLE_EQ(expected, w[a][b]) << a << " " << b;
    }
}

// ---- Rays and the forward projection ------------------------------------------------------------

TEST(RayGridEntry, CountsCellsAndEndsThePathList)
{
    // Along x = 1 through the 5 x 5 cells of half size 2: five whole cells.
    Matrix grid(5, 5, 1);
    const int cap = RayPathCapacity(2);
    Matrix path(cap, 3);
    int count = -1;
    EXPECT_DOUBLE_EQ(5, RayGridEntry(grid.m, -1, 2, 0, 1, path.m, &count));
    ASSERT_EQ(5, count);
    EXPECT_EQ(RAY_LIST_END, path[0][count]);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(3, path[0][i]);  // grid row of x = 1
        EXPECT_DOUBLE_EQ(1, path[2][i]);
    }
    // The longest ray, along a diagonal, fits the capacity.
    EXPECT_NEAR(5 * std::sqrt(2.0), RayGridEntry(grid.m, -1, 2, kPi / 4, 0, path.m, &count),
                1e-12);
    EXPECT_LT(count, cap);
}

TEST(ForwardProject, PeaksWhereTheLineThroughAPixelLies)
{
    const int S = 21, hs = 10;
    const double x = 3, y = -2;
    Matrix field(S, S);
    field[int(hs - y)][int(hs + x)] = 1;
    const double angles[4] = {0, kPi / 4, kPi / 2, 3 * kPi / 4};
    Matrix proj(ForwardProject(field.m, S, S, 4, angles, nullptr));
    ASSERT_NE(nullptr, proj.m);
    for (int i = 0; i < 4; ++i) {
        double s = x * std::cos(angles[i]) + y * std::sin(angles[i]);
        int peak = 0;
        for (int k = 1; k < S; ++k)
            if (proj[i][k] > proj[i][peak])
                peak = k;
        EXPECT_EQ(hs + int(std::lround(s)), peak) << "angle " << i;
    }
}

TEST(ForwardProject, GivesChordLengthsOfAGridOfOnesAndIgnoresCellsOutsideTheCentralSquare)
{
    const int S = 21;
    Matrix ones(S, S, 1);
    const double angles[2] = {0, kPi / 4};
    Matrix full(ForwardProject(ones.m, S, S, 2, angles, nullptr));
    ASSERT_NE(nullptr, full.m);
    for (int k = 0; k < S; ++k) {
        EXPECT_NEAR(21, full[0][k], 1e-9) << k;
        // A chord at distance |s| from the centre, across the diagonal.
        double s = k - 10;
        EXPECT_NEAR(2 * (10.5 * std::sqrt(2.0) - std::fabs(s)), full[1][k], 1e-9) << k;
    }

    // p = 11: only the central 11 x 11 cells count.
    Matrix ring(S, S, 1000);
    for (int i = 5; i <= 15; ++i)
        for (int j = 5; j <= 15; ++j)
            ring[i][j] = 1;
    Matrix central(ForwardProject(ring.m, S, 11, 1, angles, nullptr));
    ASSERT_NE(nullptr, central.m);
    for (int k = 0; k < 11; ++k)
        EXPECT_NEAR(11, central[0][k], 1e-9) << k;

    EXPECT_EQ(nullptr, ForwardProject(ones.m, S, 1, 1, angles, nullptr));
}

TEST(ForwardProject, OfAPixelisedDiscFollowsTheAnalyticChords)
{
    const int S = 41, hs = 20;
    const double r = 12;
    Matrix disc(S, S);
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            disc[i][j] = std::hypot(j - hs, hs - i) <= r ? 1 : 0;
    const double angles[3] = {0, 0.4, 2.0};
    Matrix proj(ForwardProject(disc.m, S, S, 3, angles, nullptr));
    ASSERT_NE(nullptr, proj.m);
    // The cells whose centres lie within r cover the disc of radius
    // r - sqrt(1/2) and lie inside that of radius r + sqrt(1/2): each ray
    // sum lies between the chords of the two.
    auto chord = [](double radius, double s) {
        return std::fabs(s) < radius ? 2 * std::sqrt(radius * radius - s * s) : 0;
    };
    const double half = std::sqrt(0.5);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < S; ++k) {
            double s = k - hs;
            EXPECT_GE(proj[i][k], chord(r - half, s) - 1e-9) << i << " " << k;
            EXPECT_LE(proj[i][k], chord(r + half, s) + 1e-9) << i << " " << k;
        }
}

// ---- Thread counts ------------------------------------------------------------------------------

namespace {

// The values of a rows x cols matrix as bytes (empty for null), which it
// frees.
std::vector<unsigned char> BytesOf(double** m, int cols, int rows)
{
    std::vector<unsigned char> bytes;
    if (m) {
        bytes.resize(size_t(cols) * size_t(rows) * sizeof(double));
        memcpy(bytes.data(), m[0], bytes.size());
        tFreeMatrix(m);
    }
    return bytes;
}

// An uneven field: a disc, a ramp and a spike.
Matrix UnevenField(int S)
{
    Matrix f(S, S);
    const int hs = (S - 1) / 2;
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            f[i][j] = (std::hypot(j - hs - 4, hs - i - 2) < 0.4 * hs ? 1.5 : 0) + 0.01 * (i - j) +
                      std::sin(0.3 * i * j);
    return f;
}

// A progress window that counts its calls, keeps their texts and presses
// "Abort Calculation" at call abortAt (from 1; 0 never).
struct CountingProgress {
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static int& AbortAt()
    {
        static int at = 0;
        return at;
    }
    static int Record(ProgressFrame**, const char*, int mode, int percent, int lineCount,
                      const char* const* lines)
    {
        std::string text = std::to_string(mode) + " " + std::to_string(percent);
        for (int i = 0; i < lineCount; ++i)
            text += std::string("|") + lines[i];
        Texts().push_back(text);
        return int(Texts().size()) == AbortAt() || IsProgressFinish(mode);
    }
    explicit CountingProgress(int abortAt)
    {
        Texts().clear();
        AbortAt() = abortAt;
        SetProgressImpl(&Record);
        SetClockOverride([] { return 100.0; });
    }
    ~CountingProgress()
    {
        SetProgressImpl(nullptr);
        SetClockOverride(nullptr);
    }
    ProgressFrame** Handle()
    {
        frame = reinterpret_cast<ProgressFrame*>(this);
        return &frame;
    }
    ProgressFrame* frame = nullptr;
};

} // namespace

// The back-projection keeps, for every pixel, the sum over the projections
// in their order: the result is that of filtering and back-projecting one
// projection after another, bit for bit, on any number of threads.  The
// odd sizes leave a short last batch of projections and uneven rows.
TEST(ConvolutionBackProject, IsTheSumOfItsProjectionsInOrderOnAnyThreadCount)
{
    const int p = 63, size = 61, n = 131, h = 31, hs = 30;
    Matrix sino = DiscSinogram(p, n, 9, 5, -7);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < p; ++k)
            sino[i][k] += 0.1 * std::cos(0.7 * i + 0.3 * k);

    Matrix expected(size, size);
    std::vector<double> taps(static_cast<size_t>(p));
    ConvolutionKernel(taps.data(), 0.54, 2, h);
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<double[]> filtered(ConvolveProjection(sino[i], taps.data(), h));
        BackProject(filtered.get(), expected.m, h, hs, i, n);
    }
    RotateSquareCounterClockwise(expected.m, size);
    const std::vector<unsigned char> reference = BytesOf(expected.m, size, size);
    expected.m = nullptr;

    for (int threads : {1, 2, 7}) {
        ThreadCountScope scope(threads);
        EXPECT_TRUE(reference ==
                    BytesOf(ConvolutionBackProject(sino.m, size, p, n, 0.54, 2, nullptr), size,
                            size))
            << threads << " threads";
    }
}

TEST(ForwardProject, GivesTheSameRaySumsOnAnyThreadCount)
{
    const int S = 53, p = 49, n = 41;
    Matrix field = UnevenField(S);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(i * 0.173 - 1.1);  // along rows and along columns, both signs
    const std::vector<unsigned char> one = ExpectOnMoreThreads(
        [&] { return BytesOf(ForwardProject(field.m, S, p, n, angles.data(), nullptr), p, n); },
        [](const std::vector<unsigned char>& one, const std::vector<unsigned char>& many,
           int threads) { EXPECT_TRUE(one == many) << threads << " threads"; });
    EXPECT_EQ(size_t(p) * n * sizeof(double), one.size());
}

// Progress is reported on the calling thread, projection by projection in
// order, with the same texts on any number of threads; an abort stops the
// calls there and gives no result.
TEST(TomographyKernels, ReportEveryProjectionInOrderAndStopAtAnAbortOnAnyThreadCount)
{
    const int S = 31, p = 31, n = 71;
    Matrix field = UnevenField(S);
    Matrix sino = DiscSinogram(p, n, 6, 2, 1);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(i * kPi / n);
    auto forward = [&](ProgressFrame** progress) {
        return ForwardProject(field.m, S, p, n, angles.data(), progress);
    };
    auto backward = [&](ProgressFrame** progress) {
        return ConvolutionBackProject(sino.m, S, p, n, 1.0, 1, progress);
    };
    for (auto kernel : {std::function<double**(ProgressFrame**)>(forward),
                        std::function<double**(ProgressFrame**)>(backward)}) {
        for (int abortAt : {0, 1, 17, 66}) {
            SCOPED_TRACE("abort at call " + std::to_string(abortAt));
            std::vector<std::string> oneThread;
            for (int threads : {1, 2, 7}) {
                ThreadCountScope scope(threads);
                CountingProgress progress(abortAt);
                double** result = kernel(progress.Handle());
                EXPECT_EQ(abortAt == 0, result != nullptr);
                tFreeMatrix(result);
                const std::vector<std::string>& texts = CountingProgress::Texts();
                ASSERT_EQ(size_t(abortAt ? abortAt : n + 1), texts.size());
                if (texts.size() > 16) {
                    EXPECT_EQ(std::string("1 23|Projection:                          17|"
                                          "Duration so far:               00:00:00|"
                                          "                                 n/a  "),
                              texts[16]);
                }
                if (threads == 1)
                    oneThread = texts;
                else
                    EXPECT_EQ(oneThread, texts) << threads << " threads";
            }
        }
    }
}

// ---- ART -------------------------------------------------------------------------------------------

TEST(ARTProjectionOrder, AlternatesBetweenTheHalves)
{
    int five[5], four[4];
    ARTProjectionOrder(5, five);
    ARTProjectionOrder(4, four);
    EXPECT_EQ((std::vector<int>{0, 3, 1, 4, 2}), std::vector<int>(five, five + 5));
    EXPECT_EQ((std::vector<int>{0, 2, 1, 3}), std::vector<int>(four, four + 4));
}

namespace {

// One iteration of ART on a 3 x 3 grid from start with one projection at
// angle 0 of the three given samples; the field afterwards.
std::vector<double> OneARTIteration(const std::vector<double>& samples, double start,
                                    const ARTParameters& q)
{
    Matrix grid(3, 3, start), sino(3, 1);
    for (int k = 0; k < 3; ++k)
        sino[0][k] = samples[size_t(k)];
    const double angle = 0;
    EXPECT_EQ(1, ARTReconstruct(grid.m, sino.m, 3, 3, 1, &angle, q, nullptr));
    std::vector<double> out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.push_back(grid[i][j]);
    return out;
}

// The three columns (x = -1, 0, 1) of a 3 x 3 field whose columns are
// constant.
std::vector<double> Columns(double a, double b, double c)
{
    return {a, b, c, a, b, c, a, b, c};
}

} // namespace

TEST(ARTReconstruct, RelaxesCorrectsAndLimits)
{
    // At angle 0 the ray of sample k runs along x = k - 1 through three
    // cells: N = 3, and a correction c reaches every cell of that column.
    ARTParameters rp;
    rp.adjustmentIteration = 1;  // RP = 1 in the first iteration
    ARTParameters adaptive = rp;
    adaptive.adjustmentIteration = 0;
    ARTParameters zero = rp;
    zero.zeroCorrection = true;
    ARTParameters limits = rp;
    limits.limitCorrection = true;
    limits.lowerLimit = -1000;
    limits.upperLimit = 1000;
    ARTParameters halfWeight = rp;
    halfWeight.weighting = 0.5;
    struct Case {
        const char* what;
        std::vector<double> samples;
        double start;
        ARTParameters q;
        std::vector<double> field;
    } cases[] = {
        {"RP", {0, 8, 0}, 0, rp, Columns(0, 2, 0)},
        // |R - M| = maxAbs lies beyond maxAbs / 500: lambda = 0.001.
        {"adaptive", {0, 8, 0}, 0, adaptive, Columns(0, 0.002, 0)},
        // No scale for the adaptive relaxation: RP, and no 0/0.
        {"adaptive on zeros", {0, 0, 0}, 0, adaptive, Columns(0, 0, 0)},
        // Rays that measured less than 0.001 set their cells to 0.
        // The middle ray: R = 15, delta = (8 - 15) / 4.
        {"zero correction", {0.0005, 8, -0.0009}, 5, zero, Columns(0, 5 - 1.75, 0)},
        {"limits", {1e6, -1e6, 30}, 0, limits, Columns(1000, -1000, 7.5)},
        // g = 1/2: delta = (M/2 - R/2)/(1 + N/4), the image gets g delta.
        {"weighting", {0, 7, 0}, 0, halfWeight, Columns(0, 1, 0)},
    };
    for (const Case& c : cases) {
        std::vector<double> got = OneARTIteration(c.samples, c.start, c.q);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_NEAR(c.field[i], got[i], 1e-12) << c.what << " cell " << i;
    }
}

TEST(ARTReconstruct, LeavesAGridOfOneCellAsItWas)
{
    // No ray crosses one cell: done, which is not a failure.
    Matrix grid(1, 1, 7), sino(1, 1, 3);
    const double angle = 0;
    EXPECT_EQ(1, ARTReconstruct(grid.m, sino.m, 1, 1, 1, &angle, ARTParameters(), nullptr));
    EXPECT_EQ(7, grid[0][0]);
}

TEST(TomographyKernels, RefuseAnAngleThatIsNoNumber)
{
    const int S = 9;
    Matrix field(S, S, 1), sino(S, 2, 1);
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        const double angles[2] = {0.5, bad};
        EXPECT_EQ(nullptr, ForwardProject(field.m, S, S, 2, angles, nullptr)) << bad;
        EXPECT_EQ(-1, ARTReconstruct(field.m, sino.m, S, S, 2, angles, ARTParameters(), nullptr))
            << bad;
        EXPECT_EQ(1.0, field[4][4]) << bad;
    }
}

TEST(ARTSelectiveSmoothing, WeighsNeighboursByTheirDistanceAndLeavesOutOutliers)
{
    const double d = 1 / std::sqrt(2.0);
    struct Case {
        double diagonal;
        double expected;  // the first cell after the pass
    } cases[] = {
        {4, (1 + 2 + d * 4) / (1.5 + 2 + d)},
        // The diagonal neighbour differs by the whole range: left out.
        {10, (1 + 2) / 3.5},
    };
    for (const Case& c : cases) {
        Matrix g(3, 3, 5);
        g[0][0] = 0;
        g[0][1] = 1;
        g[1][0] = 2;
        g[1][1] = c.diagonal;
        g[2][2] = 10;
        ARTSelectiveSmoothing(g.m, 3, 3, 100);
        EXPECT_DOUBLE_EQ(c.expected, g[0][0]) << c.diagonal;
    }
    Matrix g(3, 3, 5);
    g[1][1] = 9;
    ARTSelectiveSmoothing(g.m, 3, 3, 0);
    EXPECT_EQ(9, g[1][1]);
    EXPECT_EQ(5, g[0][0]);
}

TEST(ARTProgressText, ShowsCorrectionAndErrorAfterEachIteration)
{
    char text[6][48] = {};
    char* const lines[6] = {text[0], text[1], text[2], text[3], text[4], text[5]};
    int percent = -1;
    ARTProgressText(0, 1, 4, 3, 0, 0, 0.5, 0, &percent, lines);
    EXPECT_EQ(16, percent);  // 100 (0 + 2/3) / 4
    EXPECT_STREQ("Iteration:                            1", lines[0]);
    EXPECT_STREQ("Projection:                           2", lines[1]);
    EXPECT_STREQ("Duration so far:               00:00:00", lines[2]);
    EXPECT_STREQ("", lines[4]);
    EXPECT_STREQ("", lines[5]);

    ARTProgressText(0, 2, 4, 3, 0, 0, 0.5, 0, &percent, lines);
    EXPECT_STREQ("Actual Correction Value:      5.000E-01", lines[4]);
    EXPECT_STREQ("Actual Iteration Error:             n/a", lines[5]);

    // Second iteration after 30 s, 10 s of them smoothing: T = 4 (10 + 3 *
    // (30 - 10) / 4) = 100.
    ARTProgressText(1, 0, 4, 3, 30, 10, 0.25, 0.25, &percent, lines);
    EXPECT_EQ(30, percent);
    EXPECT_STREQ("Duration so far:               00:00:30", lines[2]);
    EXPECT_STREQ("Time to wait:                  00:01:10", lines[3]);
    EXPECT_STREQ("Actual Iteration Error:             n/a", lines[5]);
    ARTProgressText(1, 2, 4, 3, 40, 10, 0.25, 0.25, &percent, lines);
    EXPECT_STREQ("Actual Correction Value:      2.500E-01", lines[4]);
    EXPECT_STREQ("Actual Iteration Error:      +2.500E-01", lines[5]);
}

// ---- Interpolation ---------------------------------------------------------------------------------

TEST(InterpolateSinogram, IsLinearBetweenAnglesAndWrapsReversed)
{
    const double deg = kPi / 180;
    Matrix src(3, 3);
    const double rows[3][3] = {{1, 2, 3}, {10, 20, 30}, {100, 200, 400}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            src[i][k] = rows[i][k];
    const double a[3] = {0, 60 * deg, 120 * deg};
    double t[6];
    for (int j = 0; j < 6; ++j)
        t[j] = j * kPi / 6;
    Matrix out(3, 6);
    ASSERT_EQ(1, InterpolateSinogram(3, 6, 3, src.m, out.m, a, t));
    const double expected[6][3] = {{1, 2, 3},          {5.5, 11, 16.5},  {10, 20, 30},
                                   {55, 110, 215},     {100, 200, 400},  {(100 + 3) / 2.0, 101, (400 + 1) / 2.0}};
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(expected[j][k], out[j][k]) << j << " " << k;

    // One projection: a quarter turn away lies the mean with its reverse.
    const double one = 0.3, quarter = 0.3 + kPi / 2;
    Matrix single(1, 3);
    ASSERT_EQ(1, InterpolateSinogram(1, 1, 3, src.m, single.m, &one, &quarter));
    EXPECT_DOUBLE_EQ(2, single[0][0]);
    EXPECT_DOUBLE_EQ(2, single[0][2]);

    // First and last half a turn apart: the empty wrap interval takes the
    // mean of its neighbours.
    const double ends[2] = {0, kPi}, zero = 0;
    ASSERT_EQ(1, InterpolateSinogram(2, 1, 3, src.m, single.m, ends, &zero));
    EXPECT_DOUBLE_EQ((1 + 30) / 2.0, single[0][0]);
    EXPECT_DOUBLE_EQ((3 + 10) / 2.0, single[0][2]);
}
