#include "processing/hessenberg.h"

#include "base/floatingpoint.h"
#include "threadcount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

// An N x N row matrix over one block of storage.
struct Matrix {
    int n;
    std::vector<double> data;
    std::vector<double*> rows;

    explicit Matrix(int size) : n(size), data(size_t(size) * size), rows(size)
    {
        for (int r = 0; r < n; ++r)
            rows[r] = data.data() + size_t(r) * n;
    }
    Matrix(const Matrix& other) : Matrix(other.n) { data = other.data; }
    double* operator[](int r) { return rows[r]; }
    const double* operator[](int r) const { return rows[r]; }
};

Matrix Random(int n, unsigned seed)
{
    Matrix a(n);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& x : a.data)
        x = uniform(random);
    return a;
}

struct Reduced {
    Matrix H, V;
    std::vector<double> tau;

    explicit Reduced(const Matrix& a) : H(a), V(a.n), tau(a.n, 0.0)
    {
        ReduceToHessenberg(H.rows.data(), a.n, V.rows.data(), tau.data());
    }
    // H, V and tau one after the other, for comparing bits.
    std::vector<double> All() const
    {
        std::vector<double> all(H.data);
        all.insert(all.end(), V.data.begin(), V.data.end());
        all.insert(all.end(), tau.begin(), tau.end());
        return all;
    }
};

// Q = H_0 H_1 ... H_N-3 from the reflectors, made from the right end.
Matrix Orthogonal(const Reduced& h)
{
    const int n = h.H.n;
    Matrix q(n);
    for (int r = 0; r < n; ++r)
        q[r][r] = 1.0;
    for (int j = n - 3; j >= 0; --j) {
        const double* v = h.V[j];
        for (int c = 0; c < n; ++c) {
            double dot = 0;
            for (int r = 0; r < n; ++r)
                dot += v[r] * q[r][c];
            for (int r = 0; r < n; ++r)
                q[r][c] -= h.tau[j] * v[r] * dot;
        }
    }
    return q;
}

double Frobenius(const Matrix& a)
{
    double sum = 0;
    for (double x : a.data)
        sum += x * x;
    return std::sqrt(sum);
}

class HessenbergSizes : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

// Sizes around the panel of 32 reflectors and the strips of 32 columns,
// and one whose rows the pool splits.
INSTANTIATE_TEST_SUITE_P(AroundTheBlockSize, HessenbergSizes,
                         ::testing::Values(1, 2, 3, 5, 31, 33, 67, 131, 300));

TEST_P(HessenbergSizes, IsAnOrthogonalSimilarityToUpperHessenbergForm)
{
    const int n = GetParam();
    const Matrix a = Random(n, 71 + n);
    const Reduced h(a);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c + 1 < r; ++c)
            ASSERT_EQ(h.H[r][c], 0.0) << "below the subdiagonal at " << r << ", " << c;
    // Each reflector is 0 up to its column's subdiagonal, which holds 1.
    for (int j = 0; j + 2 < n; ++j) {
        for (int c = 0; c <= j; ++c)
            ASSERT_EQ(h.V[j][c], 0.0) << j;
        ASSERT_EQ(h.V[j][j + 1], 1.0) << j;
    }

    const Matrix q = Orthogonal(h);
    const double eps = DBL_EPSILON;
    Matrix qtq(n), qhqt(n), qh(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double s = 0, t = 0;
            for (int m = 0; m < n; ++m) {
                s += q[m][r] * q[m][c];
                t += q[r][m] * h.H[m][c];
            }
            qtq[r][c] = s - (r == c ? 1.0 : 0.0);
            qh[r][c] = t;
        }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double s = 0;
            for (int m = 0; m < n; ++m)
                s += qh[r][m] * q[c][m];
            qhqt[r][c] = s - a[r][c];
        }
    EXPECT_LE(Frobenius(qtq), 4 * n * eps);
    EXPECT_LE(Frobenius(qhqt), 4 * n * eps * Frobenius(a));
}

TEST_P(HessenbergSizes, GivesTheSameBitsOnEveryThreadCount)
{
    const int n = GetParam();
    const Matrix a = Random(n, 17 * n);
    ExpectOnMoreThreads([&] { return Reduced(a).All(); },
                        [](const std::vector<double>& one, const std::vector<double>& many,
                           int threads) { EXPECT_TRUE(SameBits(one, many)) << threads << " threads"; });
}

// The row update subtracts its terms one by one in the order of k, the
// same sum whichever block of columns (64, 32, 8 or one) takes a column.
TEST(Hessenberg, RowCombinationSubtractsTheTermsInTheirOrder)
{
    const Matrix R = Random(120, 3);
    const Matrix start = Random(120, 4);
    for (int count : {0, 1, 7, 120})
        for (auto range : {std::pair<int, int>{0, 120}, {5, 6}, {3, 110}, {17, 58}}) {
            std::vector<double> y(start[0], start[0] + 120);
            SubtractRowCombination(y.data(), start[1], R.rows.data(), count, range.first,
                                   range.second);
            for (int c = 0; c < 120; ++c) {
                double expected = start[0][c];
                if (c >= range.first && c < range.second)
                    for (int k = 0; k < count; ++k)
                        expected -= start[1][k] * R[k][c];
                ASSERT_EQ(y[c], expected) << count << " terms, column " << c;
            }
        }
}

// A matrix already in Hessenberg form needs no reflector: it comes back as
// it was, every tau 0.
TEST(Hessenberg, LeavesAMatrixInHessenbergFormAsItWas)
{
    for (int n : {4, 70}) {
        Matrix a = Random(n, 5);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c + 1 < r; ++c)
                a[r][c] = 0.0;
        const Reduced h(a);
        EXPECT_EQ(h.H.data, a.data) << n;
        EXPECT_EQ(h.tau, std::vector<double>(n, 0.0)) << n;
    }
}

// A value that is no number below a column's subdiagonal, where H keeps
// only zeros, still shows in H's upper Hessenberg part, the part the
// solver checks before it trusts the reduction.
TEST(Hessenberg, CarriesNoNumberBelowTheSubdiagonalIntoTheHessenbergPart)
{
    InitFloatingPoint();
    struct Case {
        int row, col;
        double value;
    };
    const Case cases[] = {{5, 0, NAN}, {69, 0, NAN}, {40, 35, NAN}, {69, 67, NAN}, {12, 3, INFINITY}};
    for (const Case& k : cases) {
        Matrix a = Random(70, 9);
        a[k.row][k.col] = k.value;
        const Reduced h(a);
        bool reported = false;
        for (int r = 0; r < 70; ++r)
            for (int c = std::max(0, r - 1); c < 70; ++c)
                reported = reported || !std::isfinite(h.H[r][c]);
        EXPECT_TRUE(reported) << k.value << " at " << k.row << ", " << k.col;
    }
}

} // namespace

// The reflectors come a panel at a time, in order, on the calling thread
// even when the pool is busy, each panel's columns past its count zero:
// the packing of the solver writes every column a panel hands over.
TEST(Hessenberg, HandsTheReflectorsOverAPanelAtATimeOnTheCallingThread)
{
    InitFloatingPoint();
    const int n = 2 * kReflectorPanel + 6;
    const Matrix a = Random(n, 23);
    const Reduced whole(a);
    ThreadCountScope threads(7);
    Matrix h(a);
    std::vector<double> tau(n, 0.0);
    std::vector<std::pair<int, int>> panels;
    const std::thread::id caller = std::this_thread::get_id();
    ReduceToHessenberg(h.rows.data(), n, tau.data(), [&](int k, int b, const double* const* V) {
        panels.push_back({k, b});
        EXPECT_EQ(std::this_thread::get_id(), caller) << k;
        for (int i = 0; i < kReflectorPanel; ++i)
            for (int r = 0; r < n; ++r)
                ASSERT_EQ(V[r][i], i < b ? whole.V[k + i][r] : 0.0) << k << ", " << i << ", " << r;
    });
    const std::vector<std::pair<int, int>> expected = {
        {0, kReflectorPanel}, {kReflectorPanel, kReflectorPanel}, {2 * kReflectorPanel, 4}};
    EXPECT_EQ(panels, expected);
    EXPECT_EQ(h.data, whole.H.data);
    EXPECT_EQ(tau, whole.tau);
}
