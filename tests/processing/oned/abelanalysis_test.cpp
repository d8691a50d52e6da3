/*
 * Tests the Abel analysis helpers: the deviation sort against a one-based Shell sort kept as a
 * reference, the squared change between result rows, and a full analysis run driven through a
 * counting progress hook. Both sorts get records whose order and count fields mark where each
 * started, so equal deviations must move exactly as in the reference. The run test installs
 * CountingProgress before running, resets its shared counter and abort index before each series,
 * removes it in TearDown, and compares outputs across thread counts bit for bit.
 */
#include "processing/oned/abelanalysis.h"

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "base/progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shell's method written the plain way, on slots 1..count of a list whose
// slot 0 is unused: the increments and the order of moves that the sort
// must keep.
std::vector<analysisRecord> ShellOneBased(std::vector<analysisRecord> records)
{
    int count = int(records.size());
    // Slot 0 is a dummy; the inner loop breaks once j <= h, so j - h is at least 1 and slot 0 is
    // never compared.
    std::vector<analysisRecord> a(1, analysisRecord{0, 0, 0});
    a.insert(a.end(), records.begin(), records.end());
    // For 6 records h grows 1, 4, 13 and stops; the loop below divides by 3 before each pass, so
    // the passes use 4, then 1.
    int h = 1;
    do
        h = 3 * h + 1;
    while (h <= count);
    do {
        h /= 3;
        for (int i = h + 1; i <= count; ++i) {
            analysisRecord v = a[size_t(i)];
            int j = i;
            // A strict > leaves equal deviations in place, and any comparison with NaN is false,
            // so a NaN on either side ends the move.
            while (a[size_t(j - h)].deviation > v.deviation) {
                a[size_t(j)] = a[size_t(j - h)];
                j -= h;
                if (j <= h)
                    break;
            }
            a[size_t(j)] = v;
        }
    } while (h > 1);
    return std::vector<analysisRecord>(a.begin() + 1, a.end());
}

} // namespace

TEST(AbelAnalysis, SortDeviationsKeepsTheOrderOfMovesOfShellsMethod)
{
    // Deviations only: order and count number the records as made.
    const std::vector<std::vector<double>> cases = {
        {},
        {3.0},
        {2.0, 1.0},
        {1.0, 1.0, 0.5, 1.0},                                      // ties
        {5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 5, 4, 3, 2},             // ties, two increments
        {0.4, kNaN, 0.1, 0.3, kNaN, 0.2},                          // a NaN stops a move
        {9, 1, kNaN, 8, 2, 7, 3, 6, 4, 5, 0.5, kNaN, 0.25, 11, 10, 12, 1, 1, 1, 1, 1, 1, 1,
         1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},  // increments 13, 4, 1
    };
    for (const std::vector<double>& deviations : cases) {
        std::vector<analysisRecord> records;
        for (size_t k = 0; k < deviations.size(); ++k)
            records.push_back(analysisRecord{deviations[k], int(k), int(100 + k)});
        // The reference sorts a copy, taken by value, while SortDeviations sorts records in place.
        std::vector<analysisRecord> expected = ShellOneBased(records);
        SortDeviations(int(records.size()), records.data());
        ASSERT_EQ(expected.size(), records.size());
        for (size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(expected[k].order, records[k].order) << deviations.size() << " at " << k;
            EXPECT_EQ(expected[k].count, records[k].count);
        }
    }

    // Without NaN the list comes out ascending; a tie keeps both records.
    std::vector<analysisRecord> r = {{2.0, 1, 2}, {1.0, 1, 3}, {2.0, 2, 2}, {0.5, 2, 3}};
    SortDeviations(int(r.size()), r.data());
    EXPECT_EQ(0.5, r[0].deviation);
    EXPECT_EQ(1.0, r[1].deviation);
    EXPECT_EQ(2.0, r[2].deviation);
    EXPECT_EQ(2.0, r[3].deviation);
    EXPECT_NE(r[2].order, r[3].order);
}

TEST(AbelAnalysis, SquaredChangeCountsDifferencesFromOneTenBillionth)
{
    const double a[] = {1.0, 2.0, 3.0, 4.0, kNaN, 6.0};
    const double b[] = {1.0 + 0.99e-10, 2.0 + 1e-3, 3.0,
                        4.5,            5.0,        -std::numeric_limits<double>::infinity()};
    // Of the first four pairs, 0.99e-10 is below one ten-billionth and adds nothing, 1e-3 adds
    // 1e-6, the equal pair adds 0 and 0.5 adds 0.25.
    EXPECT_DOUBLE_EQ(1e-6 + 0.25, AbelSquaredChange(a, b, 4));
    // NaN differences do not count, infinite ones do.
    EXPECT_TRUE(std::isinf(AbelSquaredChange(a, b, 6)));
    // The fifth pair has a NaN in a, so five pairs sum the same as four.
    EXPECT_DOUBLE_EQ(1e-6 + 0.25, AbelSquaredChange(a, b, 5));
    EXPECT_EQ(0.0, AbelSquaredChange(a, a, 4));
}

namespace {

// The Progress calls of a run; the call numbered abortAt (from 0) answers
// that the user pressed Abort.
int theProgressCalls = 0, theAbortAt = -1;

int CountingProgress(ProgressFrame** handle, const char*, int, int, int, const char* const*)
{
    *handle = reinterpret_cast<ProgressFrame*>(&theProgressCalls);
    // Post-increment compares this call's number, counted from 0; with theAbortAt at -1 no call
    // matches.
    return theProgressCalls++ == theAbortAt ? 1 : 0;
}

// Everything AbelAnalysisRun writes, each row and value preset to -5.
struct Series {
    static const int kOrders = 7, kCounts = 5, kLeft = 1, kR = 30, kW = 2 * kR + 1;
    // values holds three arrays of kOrders for the Fourier runs, then three of kCounts for the
    // f-interpolation runs, in the order Run passes them.
    std::vector<double> fourier = std::vector<double>(size_t(kOrders * kW), -5.0),
                        fint = std::vector<double>(size_t(kCounts * kW), -5.0),
                        values = std::vector<double>(size_t(3 * (kOrders + kCounts)), -5.0);
    int result = -1;

    void Run(const std::vector<double>& data)
    {
        std::vector<double*> fRows, iRows;
        for (int i = 0; i < kOrders; ++i)
            fRows.push_back(fourier.data() + i * kW);
        for (int j = 0; j < kCounts; ++j)
            iRows.push_back(fint.data() + j * kW);
        double* v = values.data();
        ProgressFrame* frame = nullptr;
        result = AbelAnalysisRun(kOrders, fRows.data(), v, v + kOrders, v + 2 * kOrders, 2, kCounts,
                                 iRows.data(), v + 3 * kOrders, v + 3 * kOrders + kCounts,
                                 v + 3 * kOrders + 2 * kCounts, data.data(), kLeft, kLeft + kR,
                                 &frame);
    }
};

class AbelAnalysisRunOnThreads : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    void TearDown() override { SetProgressImpl(nullptr); }
};

} // namespace

TEST_F(AbelAnalysisRunOnThreads, RunsAreTheSameOnEveryThreadCountAndAnAbortCommitsNoLaterRun)
{
    // Only left + 1..centre is filled; sample 1 and the far side stay 0. At the centre, x = 31, y
    // = 0, the value is 2 * 30 * 1.05 = 63.
    std::vector<double> data(size_t(Series::kLeft + 2 * Series::kR + 1), 0.0);
    for (int x = Series::kLeft + 1; x <= Series::kLeft + Series::kR; ++x) {
        double y = Series::kLeft + Series::kR - x;
        data[size_t(x)] = 2 * std::sqrt(double(Series::kR * Series::kR) - y * y) *
                          (1 + 0.05 * std::cos(y));
    }
    SetProgressImpl(&CountingProgress);
    // No abort, an abort after the third Fourier run, and one after the
    // second f-interpolation run.
    for (int abortAt : {-1, 2, Series::kOrders + 1}) {
        auto run = [&] {
            // The counter and abort index are globals, so every run, on any thread count, resets
            // them first.
            theProgressCalls = 0;
            theAbortAt = abortAt;
            Series s;
            s.Run(data);
            // Without an abort each of the 7 + 5 runs makes one progress call; an abort at call k
            // stops the calls at k + 1.
            EXPECT_EQ(abortAt < 0 ? 1 : 0, s.result);
            EXPECT_EQ(abortAt < 0 ? Series::kOrders + Series::kCounts : abortAt + 1,
                      theProgressCalls);
            return s;
        };
        const Series one =
            ExpectOnMoreThreads(run, [&](const Series& one, const Series& many, int threads) {
                EXPECT_TRUE(SameBits(one.fourier, many.fourier) && SameBits(one.fint, many.fint) &&
                            SameBits(one.values, many.values))
                    << threads << " threads, abort at " << abortAt;
            });
        // Rows past the aborted run keep what they held.
        if (abortAt == 2) {
            // Call 2 is the third Fourier run, row 2, which is still written; row 3 and the first
            // f-interpolation row stay at -5.
            EXPECT_NE(-5.0, one.fourier[size_t(2 * Series::kW + Series::kR)]);
            EXPECT_EQ(-5.0, one.fourier[size_t(3 * Series::kW + Series::kR)]);
            EXPECT_EQ(-5.0, one.fint[size_t(Series::kR)]);
        }
        if (abortAt == Series::kOrders + 1) {
            // Call 8 follows the Fourier calls 0..6 and call 7, so it is the second
            // f-interpolation run: row 1 is written, row 2 is not.
            EXPECT_NE(-5.0, one.fint[size_t(Series::kW + Series::kR)]);
            EXPECT_EQ(-5.0, one.fint[size_t(2 * Series::kW + Series::kR)]);
        }
    }
}
