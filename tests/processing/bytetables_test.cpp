/*
 * Tests the byte lookup-table and matrix helpers. A normalised histogram of a two-level image
 * feeds equalisation, and quantisation maps a ramp to class middles. Stretch tables built directly
 * are compared with tables derived from a histogram, and shift and apply use 256-entry tables. A
 * plane through three points is subtracted from that same plane, and doubles are converted to
 * shorts. Each allocated result is released with its matching Delete function, or with delete[]
 * for shorts.
 */
#include "processing/filters.h"

#include "base/numerics.h"

#include "filtermatrix.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Copies exactly 256 entries so that whole tables compare in one EXPECT_EQ; the table must hold at
// least 256 bytes.
std::vector<int> TableOf(const unsigned char* table)
{
    return std::vector<int>(table, table + 256);
}

} // namespace

TEST(ByteTables, HistogramEqualisationAndQuantisation)
{
    // Half the pixels 0, half 255.
    Matrix<unsigned char> half(4, 2, [](int x, int) { return x < 2 ? 0 : 255; });
    double* h = NormalisedHistogramByte(half.rows, 4, 2);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(0.5, h[0]);
    EXPECT_EQ(0.5, h[255]);
    EXPECT_EQ(1.0, std::accumulate(h, h + 256, 0.0));
    unsigned char** eq = EqualizeByte(half.rows, h, 4, 2);
    ASSERT_NE(nullptr, eq);
    EXPECT_EQ(127, eq[0][0]);
    EXPECT_EQ(255, eq[0][3]);
    DeleteByteMatrix(eq);
    DeleteDoubles(h);

    // One class over a full scale maps everything to its middle, 127; two
    // classes of a ramp split it at the middle.
    Matrix<unsigned char> ramp(256, 1, [](int x, int) { return x; });
    unsigned char** one = QuantizeByte(ramp.rows, 256, 1, 1);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(127, one[0][0]);
    EXPECT_EQ(127, one[0][255]);
    DeleteByteMatrix(one);
    unsigned char** two = QuantizeByte(ramp.rows, 256, 1, 2);
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(63, two[0][0]);
    EXPECT_EQ(63, two[0][127]);
    EXPECT_EQ(191, two[0][128]);
    EXPECT_EQ(191, two[0][255]);
    DeleteByteMatrix(two);
}

TEST(ByteTables, StretchAndShiftTables)
{
    unsigned char table[256];
    BuildStretchTable(table, 10, 73);
    EXPECT_EQ(0, table[9]);
    EXPECT_EQ(0, table[10]);
    EXPECT_EQ(128, table[42]);  // 32 x 256 / 64
    // 73 is the last of the 64 levels from 10, so it maps to 63 x 256 / 64 = 252; levels above 73
    // saturate at 255.
    EXPECT_EQ(252, table[73]);
    EXPECT_EQ(255, table[74]);

    unsigned char histogram[256] = {};
    histogram[20] = 9;
    histogram[30] = 1;
    histogram[200] = 9;
    unsigned char stretched[256];
    // Levels 20 and 200 hold 9 counts against a threshold argument of 5, and the expected table is
    // the one stretched between them.
    StretchTableFromHistogram(histogram, stretched, 5);
    BuildStretchTable(table, 20, 200);
    EXPECT_EQ(TableOf(table), TableOf(stretched));
    unsigned char none[256] = {};
    // An empty histogram leaves even the top entries at 0.
    StretchTableFromHistogram(none, stretched, 5);
    EXPECT_EQ(0, stretched[254]);
    EXPECT_EQ(0, stretched[255]);

    for (int g = 0; g < 256; ++g)
        table[g] = (unsigned char)g;
    // On the identity table, a shift of -20 clamps entry 19 to 0 and moves entry 21 to 1; a shift
    // of 300 then saturates entries to 255.
    ShiftLookupTable(table, -20);
    EXPECT_EQ(0, table[19]);
    EXPECT_EQ(1, table[21]);
    ShiftLookupTable(table, 300);
    EXPECT_EQ(255, table[100]);

    Matrix<unsigned char> img(3, 1, [](int x, int) { return x; });
    unsigned char inverse[256];
    for (int g = 0; g < 256; ++g)
        inverse[g] = (unsigned char)(255 - g);
    unsigned char** applied = ApplyLookupTableByte(img.rows, 3, 1, inverse);
    ASSERT_NE(nullptr, applied);
    EXPECT_EQ(253, applied[0][2]);
    DeleteByteMatrix(applied);
}

TEST(ByteTables, PlaneThroughThreePointsAndIntegralCoefficients)
{
    Matrix<double> plane(6, 4, [](int x, int y) { return 2.0 + 3.0 * x + 5.0 * y; });
    // All three points lie on z = 2 + 3x + 5y, so every pixel after subtraction is zero within
    // rounding.
    const double p1[3] = {0, 0, 2}, p2[3] = {1, 0, 5}, p3[3] = {0, 1, 7};
    double** flat = SubtractPlaneThroughPoints(plane.rows, 6, 4, p1, p2, p3);
    ASSERT_NE(nullptr, flat);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_NEAR(0.0, flat[y][x], 1e-12);
    DeleteDoubleMatrix(flat);

    // Both ends of the short range convert; a fraction (0.5) or a value just past the range
    // (32768) makes the conversion return nullptr.
    const double integral[3] = {-32768, 0, 32767};
    short* shorts = DoublesToShorts(integral, 3);
    ASSERT_NE(nullptr, shorts);
    EXPECT_EQ(-32768, shorts[0]);
    EXPECT_EQ(32767, shorts[2]);
    delete[] shorts;
    const double half[2] = {1, 0.5}, large[1] = {32768};
    EXPECT_EQ(nullptr, DoublesToShorts(half, 2));
    EXPECT_EQ(nullptr, DoublesToShorts(large, 1));
}
