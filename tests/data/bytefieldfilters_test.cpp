// The window filters of the 8-bit image against hand-computed answers.
#include "data/bytefield.h"

#include "data/arrays.h"
#include "data/filterkernel.h"
#include "tests/data/bytefields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A vertical step: columns 0..2 hold lo, the rest hi.
ByteField Step(int w, int h, int lo, int hi)
{
    return ImageFrom(w, h, [&](int x, int) { return x < 3 ? lo : hi; });
}

FilterKernel Box3()
{
    const int ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    return FilterKernel(ones, 3, 3, 1, 1);
}

} // namespace

TEST(ByteFieldFilters, VerticalEdgeKernelFindsTheStepWithItsAbsoluteValue)
{
    const FilterKernel* edge = theBuiltinKernels(10);  // "Vertical Edge (3x3)"
    ASSERT_NE(edge, nullptr);
    ByteField falling = Step(6, 4, 200, 50);  // the difference is negative
    ByteField e = falling.Convolve(*edge, 0, true, 1, nullptr);
    ASSERT_EQ(e.width, 6);
    // Inner rows: |p(x) - p(x-1)|, 150 at the step, 0 elsewhere; the border
    // strip of half a window is copied unchanged.
    EXPECT_EQ(e.rows[1][3], 150);
    EXPECT_EQ(e.rows[2][3], 150);
    EXPECT_EQ(e.rows[1][2], 0);
    EXPECT_EQ(e.rows[2][4], 0);
    EXPECT_EQ(e.rows[0][3], 50);
    EXPECT_EQ(e.rows[1][0], 200);
    // Without the absolute value the negative sum is clamped at 0; the
    // offset then lifts every filtered pixel.
    ByteField plain = falling.Convolve(*edge, 0, false, 1, nullptr);
    EXPECT_EQ(plain.rows[1][3], 0);
    ByteField lifted = falling.Convolve(*edge, 100, false, 1, nullptr);
    EXPECT_EQ(lifted.rows[1][3], 0);  // 100 - 150 clamps
    EXPECT_EQ(lifted.rows[1][4], 100);
}

TEST(ByteFieldFilters, RealAndIntegralKernelsAndRepeatedPasses)
{
    ByteField flat = ImageFrom(7, 7, [](int, int) { return 90; });
    FilterKernel mean = Box3();
    mean.SetFactor(1, 9);
    ByteField once = flat.Convolve(mean, 0, false, 1, nullptr);
    EXPECT_EQ(PixelsOf(once), PixelsOf(flat));
    ByteField thrice = flat.Convolve(mean, 0, false, 3, nullptr);
    EXPECT_EQ(PixelsOf(thrice), PixelsOf(flat));
    EXPECT_EQ(flat.rows[3][3], 90);  // the source is never written

    // Coefficients 0.5 are not integral: the products are truncated.
    FilterKernel k(3, 3);
    k.Fill(0.5);
    ByteField odd = ImageFrom(5, 5, [](int, int) { return 3; });
    ByteField r = odd.Convolve(k, 0, false, 1, nullptr);
    EXPECT_EQ(r.rows[2][2], 9);  // 9 x trunc(1.5), not trunc(13.5)
}

TEST(ByteFieldFilters, InnerRectangleLeavesTheRestAlone)
{
    ByteField f = ImageFrom(9, 8, [](int x, int y) { return (x * 37 + y * 11) % 200; });
    std::vector<int> before = PixelsOf(f);
    FilterKernel mean = Box3();
    mean.SetFactor(1, 9);
    ByteField r = f.ConvolveRect(mean, 2, 3, 5, 4, 0, false, 1, nullptr);
    ASSERT_EQ(r.width, 9);
    ASSERT_EQ(r.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            if (!inside) {
                EXPECT_EQ(r.rows[y][x], before[size_t(y) * 9 + x]) << x << "," << y;
            } else {
                int s = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        s += before[size_t(y + j) * 9 + x + i];
                EXPECT_EQ(r.rows[y][x], s / 9) << x << "," << y;
            }
        }
    EXPECT_EQ(PixelsOf(f), before);
}

TEST(ByteFieldFilters, RefusalsGiveEmptyResults)
{
    ByteField f = ImageFrom(6, 6, [](int x, int y) { return x + y; });
    FilterKernel box = Box3();
    EXPECT_TRUE(f.Convolve(FilterKernel(), 0, false, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.Convolve(box, 0, false, 0, nullptr).IsEmpty());
    EXPECT_TRUE(f.ConvolveRect(box, 4, 4, 3, 3, 0, false, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.ConvolveRect(box, 0, 0, 2, 6, 0, false, 1, nullptr).IsEmpty());
    EXPECT_TRUE(ByteField().Convolve(box, 0, false, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.MedianFilterRect(3, 4, 0, 0, 6, 6, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.MedianFilter(1, 3, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.MedianFilter(7, 3, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.LocalEnhance(4, 1.0, nullptr).IsEmpty());
    EXPECT_TRUE(f.LocalEnhance(3, std::nan(""), nullptr).IsEmpty());
    FilterKernel real(3, 3);
    real.Fill(0.5);
    ByteArray mask(5, true);
    EXPECT_TRUE(f.ConvolveMasked(real, 0, false, 1, mask, 0, nullptr).IsEmpty());
    ByteArray shortMask(4, true);  // 36 pixels need 5 bytes
    EXPECT_TRUE(f.ConvolveMasked(box, 0, false, 1, shortMask, 0, nullptr).IsEmpty());
}

TEST(ByteFieldFilters, MaskedConvolutionSkipsMaskedPixels)
{
    // 10 everywhere but a masked bright pixel at (2, 2).
    ByteField f = ImageFrom(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 255 : 10; });
    std::vector<int> bits(25, 0);
    bits[2 * 5 + 2] = 1;
    ByteArray mask = MaskOf(5, 5, bits);
    FilterKernel box = Box3();
    ByteField r = f.ConvolveMasked(box, 0, false, 1, mask, 0, nullptr);
    EXPECT_EQ(r.rows[1][1], 80);  // eight clear neighbours of 10
    EXPECT_EQ(r.rows[2][1], 80);
    EXPECT_EQ(r.rows[2][2], 0);   // masked: not written
    // Every filterable pixel sees the masked one, so asking for nine clear
    // pixels writes none of them.
    ByteField strict = f.ConvolveMasked(box, 0, false, 1, mask, 9, nullptr);
    EXPECT_EQ(strict.rows[1][1], 0);
    EXPECT_EQ(strict.rows[0][0], 10);  // border strip copied
}

TEST(ByteFieldFilters, MedianRemovesASpikeAndEnhanceKeepsAFlatImage)
{
    ByteField f = ImageFrom(7, 5, [](int x, int y) { return x == 3 && y == 2 ? 250 : 40; });
    ByteField m = f.MedianFilter(3, 3, 1, nullptr);
    EXPECT_EQ(m.rows[2][3], 40);
    ByteField flat = ImageFrom(7, 7, [](int, int) { return 77; });
    ByteField e = flat.LocalEnhance(3, 2.0, nullptr);
    ASSERT_FALSE(e.IsEmpty());
    EXPECT_EQ(PixelsOf(e), PixelsOf(flat));
}

TEST(ByteFieldFilters, FilteringTheStaticResultItself)
{
    ByteField::Result() = ImageFrom(5, 5, [](int x, int) { return x * 10; });
    FilterKernel box = Box3();
    box.SetFactor(1, 9);
    ByteField r = ByteField::Result().ConvolveRect(box, 1, 1, 3, 3, 0, false, 2, nullptr);
    ASSERT_EQ(r.width, 5);
    EXPECT_EQ(r.rows[0][4], 40);
    EXPECT_EQ(r.rows[2][2], 20);
}
