#include "processing/oned/abelanalysis.h"

#include <gtest/gtest.h>

#include <cmath>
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
    std::vector<analysisRecord> a(1, analysisRecord{0, 0, 0});
    a.insert(a.end(), records.begin(), records.end());
    int h = 1;
    do
        h = 3 * h + 1;
    while (h <= count);
    do {
        h /= 3;
        for (int i = h + 1; i <= count; ++i) {
            analysisRecord v = a[size_t(i)];
            int j = i;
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
    EXPECT_DOUBLE_EQ(1e-6 + 0.25, AbelSquaredChange(a, b, 4));
    // NaN differences do not count, infinite ones do.
    EXPECT_TRUE(std::isinf(AbelSquaredChange(a, b, 6)));
    EXPECT_DOUBLE_EQ(1e-6 + 0.25, AbelSquaredChange(a, b, 5));
    EXPECT_EQ(0.0, AbelSquaredChange(a, a, 4));
}
