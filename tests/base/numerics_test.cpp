/*
 * Tests the numeric helpers of base: mask bits, angle wrapping, cleared row-matrix allocation, LU
 * solving, the random generators, cubic splines, a protocol percentage callback and the intensity
 * ratio check. Tests that check protocol output use the ProtocolCapture fixture, which hooks
 * CaptureProtocol as the sink so the text gathers in theCaptured and unhooks it at the end. Matrix
 * builds square inputs with NewDoubleMatrix from values given row by row and frees them with
 * DeleteDoubleMatrix when it leaves scope.
 */
#include "base/numerics.h"

#include "base/containers.h"
#include "base/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Shared by every ProtocolCapture test; SetUp clears it.
std::string theCaptured;

void CaptureProtocol(const char*, const char* text, size_t length)
{
    // Appends exactly length bytes, so several messages in one test run together.
    theCaptured.append(text, length);
}

class ProtocolCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theCaptured.clear();
        SetProtocolSink(CaptureProtocol);
    }
    // Unhooks the sink so later tests do not write into theCaptured.
    void TearDown() override { SetProtocolSink(nullptr); }
};

// Row-pointer copy of a small matrix given row by row.
struct Matrix {
    double** m;
    int n;
    // Values fill the matrix row-major: entry k goes to row k / n and column k % n, so with n = 2
    // the fourth value (k = 3) lands in m[1][1].
    Matrix(int size, std::initializer_list<double> values) : m(NewDoubleMatrix(size, size)), n(size)
    {
        int k = 0;
        for (double v : values) {
            m[k / n][k % n] = v;
            ++k;
        }
    }
    ~Matrix() { DeleteDoubleMatrix(m); }
};

} // namespace

TEST(MaskBits, SetGetClearLeastSignificantFirst)
{
    // Bit i sits in byte i / 8 at position i % 8 from the least significant end, so bit 9 is 0x02
    // in byte 1; Set and Clear return the array they were given.
    unsigned char bytes[2] = {0, 0};
    EXPECT_EQ(bytes, SetMaskBit(bytes, 9));
    EXPECT_EQ(0x00, bytes[0]);
    EXPECT_EQ(0x02, bytes[1]);
    EXPECT_EQ(1, GetMaskBit(bytes, 9));
    EXPECT_EQ(0, GetMaskBit(bytes, 8));
    SetMaskBit(bytes, 0);
    SetMaskBit(bytes, 7);
    EXPECT_EQ(0x81, bytes[0]);
    EXPECT_EQ(bytes, ClearMaskBit(bytes, 9));
    EXPECT_EQ(0x00, bytes[1]);
    EXPECT_EQ(0x81, bytes[0]);
}

TEST(Angles, Atan2CoversTheFullCircle)
{
    // The sign of a zero y picks the side: (0, -1) gives pi and (-0, -1) gives -pi, while (0, 0)
    // gives 0.
    EXPECT_DOUBLE_EQ(kPi / 4, Atan2(1.0, 1.0));
    EXPECT_DOUBLE_EQ(-3 * kPi / 4, Atan2(-1.0, -1.0));
    EXPECT_DOUBLE_EQ(kPi, Atan2(0.0, -1.0));
    EXPECT_DOUBLE_EQ(-kPi, Atan2(-0.0, -1.0));
    EXPECT_EQ(0.0, Atan2(0.0, 0.0));
}

TEST(Angles, WrapPhaseDifferenceTakesOneStep)
{
    // The difference is shifted by 2π at most once: 3 - (-3) = 6 becomes 6 - 2π, 10 becomes about
    // 3.72, which is still above π, and exactly ±π is left alone.
    struct Case {
        double a, b, expected;
    } cases[] = {
        {3.0, -3.0, 6.0 - 2 * kPi},
        {-3.0, 3.0, -6.0 + 2 * kPi},
        {kPi, 0.0, kPi},
        {0.0, kPi, -kPi},
        {1.0, 0.5, 0.5},
        {10.0, 0.0, 10.0 - 2 * kPi},  // one step only: still above pi
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, WrapPhaseDifference(c.a, c.b)) << c.a << " - " << c.b;
}

TEST(ClearedAllocation, RefusesEmptySizes)
{
    // A zero or negative size gives nullptr, and deleting nullptr is accepted.
    EXPECT_EQ(nullptr, NewDoubleMatrix(0, 5));
    EXPECT_EQ(nullptr, NewDoubleMatrix(5, -1));
    EXPECT_EQ(nullptr, NewByteMatrix(0, 1));
    EXPECT_EQ(nullptr, NewIntMatrix(1, 0));
    EXPECT_EQ(nullptr, NewDoubles(-1));
    EXPECT_EQ(nullptr, NewDoubles(0));
    DeleteDoubleMatrix(nullptr);
}

TEST(ClearedAllocation, MatricesAreClearedContiguousRows)
{
    double** d = NewDoubleMatrix(2, 3);
    ASSERT_NE(nullptr, d);
    // Rows lie end to end in one block, so row i starts i * cols elements after row 0.
    EXPECT_EQ(d[0] + 3, d[1]);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(0.0, d[i][j]);
    DeleteDoubleMatrix(d);

    unsigned char** b = NewByteMatrix(3, 5);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(b[1] + 5, b[2]);
    EXPECT_EQ(0, b[2][4]);
    DeleteByteMatrix(b);

    int** m = NewIntMatrix(4, 2);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(m[0] + 6, m[3]);
    EXPECT_EQ(0, m[3][1]);
    DeleteIntMatrix(m);

    double* v = NewDoubles(7);
    ASSERT_NE(nullptr, v);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(0.0, v[i]);
    DeleteDoubles(v);
}

// Blocks of camera-frame size take another road through the allocator than
// small ones; either is cleared each time, also right after a block of its
// size was given back dirty.
TEST(ClearedAllocation, MatricesAreClearedEachTime)
{
    // At 8 bytes each, 384 columns make 3072-byte rows: 2700 rows take about 8.3 MB, 1000 rows 3
    // MB and 500 rows 1.5 MB. The 1000 and 500 sizes each come twice, so the second request can
    // get back the block that was just filled with 0x5a.
    const int cols = 384;  // 3 KB rows: 8 MB, 3 MB and 1.5 MB blocks
    for (int rows : {2700, 1000, 1000, 500, 500}) {
        double** d = NewDoubleMatrix(rows, cols);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(d[0] + size_t(cols) * (rows - 1), d[rows - 1]);
        size_t nonZero = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                nonZero += d[i][j] != 0.0;
        EXPECT_EQ(0u, nonZero) << rows;
        memset(d[0], 0x5a, sizeof(double) * rows * cols);
        DeleteDoubleMatrix(d);
    }
}

// Every row matrix shares one block allocator: a matrix made by either
// family is released by the other's free function, small or large.
TEST(ClearedAllocation, EitherFreeFunctionReleasesEitherMatrix)
{
    // At 1500 bytes per row, 3 rows make 4500 bytes and 2048 rows about 3 MB. tMatrix takes
    // columns before rows, and writing its last element checks that the whole block exists.
    for (int rows : {3, 2048}) {
        unsigned char** cleared = NewByteMatrix(rows, 1500);
        ASSERT_NE(nullptr, cleared);
        tFreeMatrix(cleared);
        unsigned char** plain = nullptr;
        ASSERT_NE(nullptr, tMatrix(plain, 1500, rows));
        plain[rows - 1][1499] = 9;
        DeleteByteMatrix(plain);
    }
}

TEST(LinearEquations, SolvesTwoByTwo)
{
    // Solves 2x + y = 3 and x + 3y = 5, giving x = 0.8 and y = 1.4; LuSolve returns 0 and writes
    // the solution over b.
    Matrix a(2, {2, 1, 1, 3});
    double b[2] = {3, 5};
    EXPECT_EQ(0, LuSolve(a.m, b, 2));
    EXPECT_NEAR(0.8, b[0], 1e-15);
    EXPECT_NEAR(1.4, b[1], 1e-15);
}

TEST(LinearEquations, PivotsPastAZeroDiagonal)
{
    // The first pivot is zero: without row exchanges this fails.
    Matrix a(3, {0, 2, 1, 1, 1, 1, 2, 1, 0});
    const double x[3] = {1, -2, 3};
    // b is A times x: 0 - 4 + 3 = -1, 1 - 2 + 3 = 2 and 2 - 2 + 0 = 0.
    double b[3] = {0 * 1 + 2 * -2 + 1 * 3, 1 - 2 + 3, 2 - 2 + 0};
    EXPECT_EQ(0, LuSolve(a.m, b, 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(x[i], b[i], 1e-14) << i;
}

TEST(LinearEquations, DecompositionGivesTheDeterminant)
{
    // det = parity times the product of the diagonal of U.
    Matrix a(3, {0, 2, 1, 1, 1, 1, 2, 1, 0});
    int index[3];
    double parity = 0;
    // The factors overwrite the matrix in place; index records the row that was swapped into each
    // position j, always between j and n - 1, and parity is ±1.
    ASSERT_EQ(0, LuDecompose(a.m, 3, index, &parity));
    double det = parity * a.m[0][0] * a.m[1][1] * a.m[2][2];
    EXPECT_NEAR(3.0, det, 1e-14);  // 0(0-1) - 2(0-2) + 1(1-2)
    EXPECT_TRUE(parity == 1.0 || parity == -1.0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_GE(index[j], j);
        EXPECT_LT(index[j], 3);
    }
}

TEST(LinearEquations, RowOfZerosIsNotReportedAsSingular)
{
    Matrix a(3, {1, 2, 3, 0, 0, 0, 4, 5, 7});
    double b[3] = {1, 2, 3};
    EXPECT_EQ(0, LuSolve(a.m, b, 3));
    // The zero pivot becomes 1e-50 and the solve goes on with it:
    // x2 = 1 / 1e-50, x1 = 1 - 2 x2.
    Matrix last(2, {1, 2, 0, 0});
    double c[2] = {1, 1};
    EXPECT_EQ(0, LuSolve(last.m, c, 2));
    EXPECT_EQ(1e-50, last.m[1][1]);
    EXPECT_DOUBLE_EQ(1.0 / 1e-50, c[1]);
    EXPECT_DOUBLE_EQ(1.0 - 2.0 / 1e-50, c[0]);
}

TEST(RandomGenerators, ParkMillerFollowsTheMinimalStandard)
{
    // Park and Miller's check: from the state 1, the 10000th state is
    // 1043618065.  Starting takes 40 steps and each call one more.
    int seed = -1;
    // A negative seed restarts the generator, so seed -1 later reproduces this first value.
    double first = RandomParkMiller(&seed);
    for (int call = 2; call <= 9960; ++call) {
        double v = RandomParkMiller(&seed);
        ASSERT_GT(v, 0.0);
        ASSERT_LE(v, 0.9999998807907104);
        // Every value is an earlier state, scaled.
        double state = v * 2147483647.0;
        ASSERT_NEAR(std::round(state), state, 1e-3);
    }
    EXPECT_EQ(1043618065, seed);

    seed = -1;
    EXPECT_EQ(first, RandomParkMiller(&seed));
}

TEST(RandomGenerators, LecuyerAdvancesItsFirstGenerator)
{
    int seed = -5;
    double first = RandomLecuyer(&seed);
    // The reference recurrence starts from the seed's magnitude: starting takes 41 steps, and each
    // later call takes one more step.
    uint64_t state = 5;
    for (int i = 0; i < 41; ++i)
        state = state * 40014 % 2147483563;
    EXPECT_EQ(int(state), seed);
    for (int i = 0; i < 5000; ++i) {
        double v = RandomLecuyer(&seed);
        ASSERT_GT(v, 0.0);
        ASSERT_LE(v, 0.9999998807907104);
        state = state * 40014 % 2147483563;
    }
    EXPECT_EQ(int(state), seed);
    seed = -5;
    EXPECT_EQ(first, RandomLecuyer(&seed));
}

TEST(RandomGenerators, UniformStaysInTheUnitInterval)
{
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        // Values lie strictly inside (0, 1), and the mean of 10000 draws stays within 0.02 of 0.5.
        double v = RandomUniform();
        ASSERT_GT(v, 0.0);
        ASSERT_LT(v, 1.0);
        sum += v;
    }
    EXPECT_NEAR(0.5, sum / 10000, 0.02);
}

TEST(RandomGenerators, PseudoDesHashMatchesThePublishedValues)
{
    struct Case {
        unsigned left, right, hashedLeft, hashedRight;
    } cases[] = {
        {1, 1, 0x604D1DCEu, 0x509C0C23u},
        {1, 99, 0xD97F8571u, 0xA66CB41Au},
        {99, 1, 0x7822309Du, 0x64300984u},
        {99, 99, 0xD7F376F0u, 0x59BA89EBu},
    };
    for (const Case& c : cases) {
        unsigned l = c.left, r = c.right;
        // Both words are replaced in place by the hashed pair.
        PseudoDesHash(&l, &r);
        EXPECT_EQ(c.hashedLeft, l) << c.left << "," << c.right;
        EXPECT_EQ(c.hashedRight, r) << c.left << "," << c.right;
    }
}

TEST(RandomGenerators, HashedDependsOnlyOnKeyAndCounter)
{
    int seed = -1;
    // Each call advances seed by one, and -1 leads to 2. The same counter 99 gives 0.849 after the
    // -1 start but 0.457 after -99, so a negative seed also sets the key used by later calls.
    EXPECT_NEAR(0.219120, RandomHashed(&seed), 1e-6);
    EXPECT_EQ(2, seed);
    seed = 99;
    EXPECT_NEAR(0.849246, RandomHashed(&seed), 1e-6);
    EXPECT_EQ(100, seed);
    seed = -99;
    EXPECT_NEAR(0.375290, RandomHashed(&seed), 1e-6);
    seed = 99;
    EXPECT_NEAR(0.457334, RandomHashed(&seed), 1e-6);
    for (int i = 0; i < 1000; ++i) {
        double v = RandomHashed(&seed);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

TEST(RandomGenerators, GaussianHasItsMeanAndSigma)
{
    const int n = 20000;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        double v = RandomGaussian(3.0, 2.0);
        sum += v;
        sum2 += v * v;
    }
    double mean = sum / n;
    // Sigma comes from the mean of the squares minus the squared mean.
    double sigma = std::sqrt(sum2 / n - mean * mean);
    EXPECT_NEAR(3.0, mean, 0.1);
    EXPECT_NEAR(2.0, sigma, 0.1);
}

TEST(CubicSpline, ReproducesACubicWithItsEndSlopes)
{
    // A clamped spline through the knots of a cubic is that cubic.
    auto f = [](double x) { return 1 - 2 * x + 0.5 * x * x - 0.25 * x * x * x; };
    auto df = [](double x) { return -2 + x - 0.75 * x * x; };
    std::vector<double> x = {-1.0, -0.2, 0.5, 1.0, 2.5, 3.0};
    std::vector<double> y, y2(x.size());
    for (double v : x)
        y.push_back(f(v));
    int n = int(x.size());
    // The exact end slopes df(-1) and df(3) clamp the spline; the function returns 0 and fills y2.
    ASSERT_EQ(0, SplineSecondDerivatives(x.data(), y.data(), n, df(x[0]), df(x[n - 1]), y2.data()));
    // t steps by 0.13 across [-1, 3] and covers points between the knots, not only the knots.
    for (double t = -1.0; t <= 3.0; t += 0.13) {
        double r = 0;
        ASSERT_EQ(0, SplineInterpolate(x.data(), y.data(), y2.data(), n, t, &r));
        EXPECT_NEAR(f(t), r, 1e-12) << t;
    }
    for (int i = 0; i < n; ++i) {
        double r = 0;
        SplineInterpolate(x.data(), y.data(), y2.data(), n, x[i], &r);
        EXPECT_NEAR(y[i], r, 1e-14);
        EXPECT_NEAR(1.0 - 1.5 * x[i], y2[i], 1e-12);  // f''
    }
}

TEST(CubicSpline, NaturalEndsOnALineGiveTheLine)
{
    double x[4] = {0, 1, 3, 4};
    double y[4] = {1, 3, 7, 9};
    double y2[4];
    // End slopes of 1e50 leave the ends natural, so on a straight line every second derivative is
    // 0 and x = 2 reads 5.
    ASSERT_EQ(0, SplineSecondDerivatives(x, y, 4, 1e50, 1e50, y2));
    for (double v : y2)
        EXPECT_NEAR(0.0, v, 1e-15);
    double r = 0;
    EXPECT_EQ(0, SplineInterpolate(x, y, y2, 4, 2.0, &r));
    EXPECT_NEAR(5.0, r, 1e-14);
}

TEST_F(ProtocolCapture, SplineRefusesEqualAbscissae)
{
    // The bisection ends between the last two knots, which coincide.
    double x[3] = {0, 1, 1};
    double y[3] = {0, 1, 2};
    double y2[3] = {0, 0, 0};
    double r = -42;
    // The call fails with -1, leaves r untouched and writes the bracketing indices and their x
    // values to the protocol.
    EXPECT_EQ(-1, SplineInterpolate(x, y, y2, 3, 1.0, &r));
    EXPECT_EQ(-42, r);
    EXPECT_EQ("\n khi = 2 (1), kho = 1(1)", theCaptured);
}

TEST_F(ProtocolCapture, PercentCallbackOverwritesThePercentage)
{
    // The call returns 0 and writes four backspaces, then the percentage in four characters ("
    // 42%"), so each update erases the one before.
    EXPECT_EQ(0, ProtocolPercentCallback(0, 0, 0, 42));
    EXPECT_EQ("\b\b\b\b 42%", theCaptured);
}

TEST(IntensityRatio, LimitByTheSecondValueOrTheVisibility)
{
    // A result of 1 means the limit is at most a, and 0 means it exceeds a. Visibility 1 gives -1,
    // a nonzero b with visibility 0.5 is itself the limit, and with b = 0 the limit is a scaled by
    // 1, 3 and 1/3 for visibilities 0, 0.5 and -0.5, then truncated.
    struct Case {
        unsigned char a, b;
        double v;
        int expected;
    } cases[] = {
        {100, 50, 1.0, -1},
        {100, 50, 0.5, 1},   // limit b = 50 <= 100
        {100, 150, 0.5, 0},  // limit 150 > 100
        {100, 100, 0.5, 1},
        {100, 0, 0.0, 1},    // limit trunc(100) = 100
        {100, 0, 0.5, 0},    // limit 300
        {100, 0, -0.5, 1},   // limit trunc(33.3) = 33
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CheckIntensityRatio(c.a, c.b, c.v)) << int(c.a) << " " << int(c.b) << " " << c.v;
}
