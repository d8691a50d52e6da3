/*
 * Checks MunkresSolve and MunkresAssign, which pair the rows and columns of a square int cost
 * matrix. Solve passes a vector matrix as row pointers, checks that a return value of 1 agrees
 * with the aborted flag, and returns each row's column. Total and BruteForceMinimum confirm
 * minimal cost on small matrices. TextbookMunkres runs the plain marked-matrix steps so that the
 * exact choice among ties can be compared entry by entry. The fixture captures protocol text
 * through a sink and resets seams around each test, so captured text and scripted aborts stay per
 * test.
 */
#include "data/bytefield.h"
#include "data/intfield.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "fieldkernels/munkres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Matrix = std::vector<std::vector<int>>;

// Gathers all protocol text of one test; SetUp clears it.
std::string theProtocol;

class MunkresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSeams();
        theProtocol.clear();
        // The lambda captures nothing and appends each text to the global string, ignoring the
        // other arguments.
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
    }
    void TearDown() override
    {
        // The sink is detached and the seams reset, so the next test starts with no capture and no
        // scripted abort.
        SetProtocolSink(nullptr);
        ResetSeams();
    }
};

std::vector<int> Solve(const Matrix& m, ProgressFrame** handle = nullptr, int* result = nullptr,
                       bool* aborted = nullptr)
{
    int n = int(m.size());
    std::vector<const int*> rows(m.size());
    for (size_t i = 0; i < m.size(); ++i)
        rows[i] = m[i].data();
    // Columns start at -1, so a row the solver leaves unassigned fails IsPermutation.
    std::vector<int> columns(m.size(), -1);
    bool stopped = false;
    int r = MunkresSolve(rows.data(), n, columns.data(), handle, &stopped);
    if (result)
        *result = r;
    if (aborted)
        *aborted = stopped;
    // A return value of 1 means aborted; the flag written through the last argument must agree.
    EXPECT_EQ(r == 1, stopped);
    return columns;
}

long long Total(const Matrix& m, const std::vector<int>& columns)
{
    long long sum = 0;
    for (size_t i = 0; i < m.size(); ++i)
        sum += m[i][size_t(columns[i])];
    return sum;
}

// Tries all n! orders, 5040 at n = 7; sums in long long hold six entries near INT_MAX.
long long BruteForceMinimum(const Matrix& m)
{
    std::vector<int> p(m.size());
    std::iota(p.begin(), p.end(), 0);
    long long best = LLONG_MAX;
    do
        best = std::min(best, Total(m, p));
    while (std::next_permutation(p.begin(), p.end()));
    return best;
}

// Taken by value so sorting leaves the caller's vector alone; a -1 or a repeated column breaks the
// 0..n-1 sequence.
bool IsPermutation(std::vector<int> columns)
{
    std::sort(columns.begin(), columns.end());
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != int(i))
            return false;
    return true;
}

// The method step by step as the textbook writes it: a full mark matrix,
// full scans for every uncovered zero and every adjustment, and an explicit
// path.  Slow, but with nothing that could change the order of picks.
std::vector<int> TextbookMunkres(const Matrix& cost)
{
    const int n = int(cost.size());
    // Working in long long lets adjustments on entries near INT_MAX or INT_MIN stay exact.
    std::vector<std::vector<long long>> c(cost.size());
    for (int i = 0; i < n; ++i)
        c[i].assign(cost[i].begin(), cost[i].end());
    // A mark of 1 is a star and 2 a prime.
    std::vector<std::vector<int>> mark(cost.size(), std::vector<int>(cost.size(), 0));
    std::vector<int> rowCover(cost.size(), 0), columnCover(cost.size(), 0);

    // Only rows are reduced; there is no column reduction step.
    for (auto& row : c) {
        long long smallest = *std::min_element(row.begin(), row.end());
        for (auto& v : row)
            v -= smallest;
    }
    // Stars go greedily, row by row, to the lowest uncovered zero column; the covers only keep the
    // stars independent and are then cleared.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (c[i][j] == 0 && !rowCover[i] && !columnCover[j]) {
                mark[i][j] = 1;
                rowCover[i] = columnCover[j] = 1;
            }
    std::fill(rowCover.begin(), rowCover.end(), 0);
    std::fill(columnCover.begin(), columnCover.end(), 0);

    auto starInColumn = [&](int j) {
        for (int i = 0; i < n; ++i)
            if (mark[i][j] == 1)
                return i;
        return -1;
    };
    auto inRow = [&](int i, int kind) {
        for (int j = 0; j < n; ++j)
            if (mark[i][j] == kind)
                return j;
        return -1;
    };

    // Each pass covers the starred columns; when all n are covered, the stars form the assignment.
    for (;;) {
        int covered = 0;
        for (int j = 0; j < n; ++j) {
            columnCover[j] = starInColumn(j) >= 0;
            covered += columnCover[j];
        }
        if (covered == n)
            break;
        for (;;) {
            int row = -1, column = -1;
            // Takes the first uncovered row with an uncovered zero, and within it the highest such
            // column.
            for (int i = 0; i < n && row < 0; ++i)
                if (!rowCover[i])
                    for (int j = n - 1; j >= 0; --j)
                        if (!columnCover[j] && c[i][j] == 0) {
                            row = i;
                            column = j;
                            break;
                        }
            if (row < 0) {
                // With no uncovered zero, m is the smallest uncovered value; it is added to
                // covered rows and subtracted from uncovered columns, so doubly covered entries
                // gain m, uncovered ones lose m and singly covered ones keep their value.
                long long m = LLONG_MAX;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        if (!rowCover[i] && !columnCover[j])
                            m = std::min(m, c[i][j]);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        if (rowCover[i])
                            c[i][j] += m;
                        if (!columnCover[j])
                            c[i][j] -= m;
                    }
                continue;
            }
            mark[row][column] = 2;
            int star = inRow(row, 1);
            // With a star in the primed row, the row is covered and the star's column uncovered,
            // then the search goes on.
            if (star >= 0) {
                rowCover[row] = 1;
                columnCover[star] = 0;
                continue;
            }
            // With no star in the row, the path alternates prime, star in the same column, and the
            // prime in that star's row, until a column has no star.
            std::vector<std::pair<int, int>> path {{row, column}};
            for (;;) {
                int r = starInColumn(path.back().second);
                if (r < 0)
                    break;
                path.push_back({r, path.back().second});
                // That star's row was covered when a zero in it was primed, so inRow finds a prime
                // there.
                path.push_back({r, inRow(r, 2)});
            }
            // Stars on the path are cleared and primes become stars, which adds one star; then all
            // primes and covers are erased.
            for (auto& p : path)
                mark[p.first][p.second] = mark[p.first][p.second] == 1 ? 0 : 1;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (mark[i][j] == 2)
                        mark[i][j] = 0;
            std::fill(rowCover.begin(), rowCover.end(), 0);
            std::fill(columnCover.begin(), columnCover.end(), 0);
            break;
        }
    }
    std::vector<int> columns(cost.size());
    for (int i = 0; i < n; ++i)
        columns[size_t(i)] = inRow(i, 1);
    return columns;
}

Matrix RandomMatrix(std::mt19937& gen, int n, int maxValue)
{
    std::uniform_int_distribution<int> value(0, maxValue);
    Matrix m(size_t(n), std::vector<int>(size_t(n), 0));
    for (auto& row : m)
        for (auto& v : row)
            v = value(gen);
    return m;
}

} // namespace

TEST_F(MunkresTest, TotalCostEqualsBruteForceOnRandomMatrices)
{
    std::mt19937 gen(18);
    // This large cost marks a pair as impossible.
    const int kUnpairable = 1073741822;
    for (int n = 1; n <= 7; ++n)
        for (int trial = 0; trial < 40; ++trial) {
            // Odd trials draw 0..9 and give many ties; even trials draw 0..1000.
            Matrix m = RandomMatrix(gen, n, trial % 2 ? 9 : 1000);
            // Some pairs impossible, as in the residue pairing's tables.
            if (trial % 4 == 3)
                for (auto& row : m)
                    for (auto& v : row)
                        if (v % 3 == 0)
                            v = kUnpairable;
            std::vector<int> columns = Solve(m);
            ASSERT_TRUE(IsPermutation(columns)) << "n = " << n << ", trial " << trial;
            EXPECT_EQ(BruteForceMinimum(m), Total(m, columns)) << "n = " << n << ", trial " << trial;
        }
}

TEST_F(MunkresTest, PicksTheSameEntriesAsTheTextbookSteps)
{
    // Small value ranges give many ties, where any change in the order of
    // picks shows as another assignment of the same total.
    std::mt19937 gen(1108);
    for (int n : {2, 3, 5, 8, 13, 21, 40})
        for (int maxValue : {1, 3, 20, 100000})
            for (int trial = 0; trial < 10; ++trial) {
                Matrix m = RandomMatrix(gen, n, maxValue);
                ASSERT_EQ(TextbookMunkres(m), Solve(m))
                    << "n = " << n << ", values 0.." << maxValue << ", trial " << trial;
            }
}

// Larger matrices, of sizes that fill no whole vector, in the kinds the
// residue pairing builds and beyond: many ties, unpairable entries among
// them, negative costs, and costs near the ends of the int range, against
// the textbook steps.
TEST_F(MunkresTest, PicksTheSameEntriesAsTheTextbookStepsOnLargerMatrices)
{
    std::mt19937 gen(4711);
    const int kUnpairable = 1073741822;
    for (int n : {33, 64, 67, 90})
        for (int kind = 0; kind < 4; ++kind) {
            // Kind 0 draws 0..2, kind 1 draws 0..60 with multiples of 7 made unpairable, kind 2 is
            // shifted to -500000..500000, and kind 3 moves two thirds of the entries next to
            // INT_MAX or INT_MIN.
            Matrix m = RandomMatrix(gen, n, kind == 0 ? 2 : kind == 1 ? 60 : 1000000);
            for (auto& row : m)
                for (auto& v : row) {
                    if (kind == 1 && v % 7 == 0)
                        v = kUnpairable;
                    if (kind == 2)
                        v -= 500000;
                    if (kind == 3)
                        v = v % 3 == 0 ? INT_MAX - v : v % 3 == 1 ? INT_MIN + v : v;
                }
            ASSERT_EQ(TextbookMunkres(m), Solve(m)) << "n = " << n << ", kind " << kind;
        }
}

TEST_F(MunkresTest, TiesFollowTheOrderOfPicks)
{
    // All entries equal: the first stars go row by row to the lowest free
    // column.
    EXPECT_EQ((std::vector<int> {0, 1, 2}), Solve({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}));

    // Rows 1 and 2 both want column 0; row 0 could give way to column 1 or
    // 2.  The first search primes row 0's highest zero (column 2) and moves
    // row 0 there; the second primes column 1 of row 0, adjusts by 5 and
    // then primes the highest zero of row 1 and then of row 2 (both
    // column 2), which ends in 0 -> 1, 1 -> 0, 2 -> 2.  Every other
    // assignment of total 5 was open to a different order of picks.
    Matrix m = {{0, 0, 0}, {0, 5, 5}, {0, 5, 5}};
    EXPECT_EQ((std::vector<int> {1, 0, 2}), Solve(m));
    // Pairs 0 -> 1 and 1 -> 0 cost 0, and 2 -> 2 costs 5.
    EXPECT_EQ(5, Total(m, Solve(m)));
}

TEST_F(MunkresTest, OneByOneAndAlreadyIndependentZeros)
{
    EXPECT_EQ((std::vector<int> {0}), Solve({{42}}));
    // Row reduction leaves n independent zeros: assigned at the first
    // cover step, which reports 100 %.
    ScriptProgressAbort(0);
    ProgressFrame* handle = nullptr;
    bool aborted = false;
    int result = 0;
    Solve({{3, 1}, {0, 9}}, &handle, &result, &aborted);
    // The assignment is complete, yet the solver reports it as aborted.
    EXPECT_TRUE(aborted);
    EXPECT_EQ("\nCalculation Aborted (100%)", theProtocol);
}

TEST_F(MunkresTest, ProgressOncePerCoverStepAndAbort)
{
    Matrix m = {{0, 0, 0}, {0, 5, 5}, {0, 5, 5}};
    ProgressFrame* handle = nullptr;
    int result = -1;
    bool aborted = true;
    // With a handle and no scripted abort, the protocol ends with the finished message and the
    // result is 0.
    EXPECT_EQ((std::vector<int> {1, 0, 2}), Solve(m, &handle, &result, &aborted));
    EXPECT_EQ(0, result);
    EXPECT_FALSE(aborted);
    EXPECT_EQ("\nCalculation Finished", theProtocol);

    // Cover steps with 1, 2 and 3 starred columns report 0, 50 and 100 %;
    // the press counts at the second.
    theProtocol.clear();
    ScriptProgressAbort(1);
    Solve(m, &handle, &result, &aborted);
    EXPECT_EQ(1, result);
    EXPECT_TRUE(aborted);
    EXPECT_EQ("\nCalculation Aborted (50%)", theProtocol);
}

TEST_F(MunkresTest, LargeCostsDoNotOverflow)
{
    std::mt19937 gen(7);
    // Odd trials draw anywhere up to INT_MAX; even trials mix INT_MAX with values 0..99.
    std::uniform_int_distribution<int> value(0, INT_MAX);
    for (int trial = 0; trial < 30; ++trial) {
        Matrix m(6, std::vector<int>(6));
        for (auto& row : m)
            for (auto& v : row)
                v = trial % 2 ? value(gen) : (value(gen) % 2 ? INT_MAX : value(gen) % 100);
        EXPECT_EQ(BruteForceMinimum(m), Total(m, Solve(m))) << "trial " << trial;
    }
}

TEST_F(MunkresTest, RefusesAnEmptyMatrix)
{
    int column = 0;
    const int* rows[1] = {nullptr};
    // A size of zero and a null row array both return -1.
    EXPECT_EQ(-1, MunkresSolve(rows, 0, &column, nullptr, nullptr));
    EXPECT_EQ(-1, MunkresSolve(nullptr, 1, &column, nullptr, nullptr));
}

TEST_F(MunkresTest, FieldFormMarksTheChosenEntries)
{
    const int costs[3][3] = {{0, 0, 0}, {0, 5, 5}, {0, 5, 5}};
    IntField cost(3, 3, false, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cost.rows[i][j] = costs[i][j];
    bool aborted = true;
    // The aborted flag is written through the reference and set false when the solver finishes
    // normally.
    ByteField marks = MunkresAssign(cost, nullptr, aborted);
    EXPECT_FALSE(aborted);
    ASSERT_EQ(3, marks.width);
    ASSERT_EQ(3, marks.height);
    std::vector<std::vector<int>> rows;
    for (int i = 0; i < 3; ++i)
        rows.emplace_back(marks.rows[i], marks.rows[i] + 3);
    // One mark per row at its chosen column, matching Solve's answer 1, 0, 2 for the same costs.
    EXPECT_EQ((std::vector<std::vector<int>> {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}), rows);
    EXPECT_EQ(5, cost.rows[1][1]);  // the costs are only read

    IntField single(1, 1, true, 42);
    marks = MunkresAssign(single, nullptr, aborted);
    ASSERT_FALSE(marks.IsEmpty());
    EXPECT_EQ(1, marks.rows[0][0]);
    // Without a handle nothing is written to the protocol, even on success.
    EXPECT_EQ("", theProtocol);
}

TEST_F(MunkresTest, FieldFormFailures)
{
    bool aborted = true;
    IntField wide(3, 2, true, 1);
    // A 3 x 2 field is refused with an empty result and a protocol message, and this is not
    // counted as an abort.
    EXPECT_TRUE(MunkresAssign(wide, nullptr, aborted).IsEmpty());
    EXPECT_FALSE(aborted);
    EXPECT_EQ("\n Cost-Matrix must be square!", theProtocol);

    theProtocol.clear();
    IntField cost(4, 4, true, 3);
    ProgressFrame* handle = nullptr;
    ScriptProgressAbort(0);
    // All entries 3 reduce to zeros, so all four columns are starred at the first cover step,
    // which reports 100 % and aborts.
    EXPECT_TRUE(MunkresAssign(cost, &handle, aborted).IsEmpty());
    EXPECT_TRUE(aborted);
    EXPECT_EQ("\nCalculation Aborted (100%)", theProtocol);
}
