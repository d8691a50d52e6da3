// The pixelwise mean and spread of the grey values of a pool of images,
// accumulated one image at a time, against answers worked out by hand.
#include "filepool/batchimage.h"

#include "data/bytefield.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ByteField Constant(int w, int h, int grey)
{
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)grey;
    return image;
}

}  // namespace

TEST(MeanIntensity, ManyIdenticalImagesHaveTheirGreyAsMeanAndExactlyNoSpread)
{
    // The sums of v and v squared lose the spread of 91 images of grey 3
    // in rounding (a small negative number under the root); the running
    // update keeps it 0.
    MeanIntensity sums;
    ASSERT_TRUE(sums.Start(4, 3));
    ByteField image = Constant(4, 3, 3);
    for (int i = 0; i < 91; ++i)
        ASSERT_TRUE(sums.Add(image));
    EXPECT_EQ(91, sums.Count());
    DoubleField mean, deviation;
    ASSERT_TRUE(sums.Finish(mean, deviation));
    EXPECT_EQ(KIND_2D_DATA, mean.kind);
    EXPECT_EQ(KIND_2D_DATA, deviation.kind);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(3.0, mean.rows[y][x]);
            EXPECT_EQ(0.0, deviation.rows[y][x]);
        }
}

TEST(MeanIntensity, MeanAndSampleDeviationPerPixel)
{
    // Pixel (x, y) takes the values x + 10 y + 1, + 2, + 3, + 4 over the four
    // images: mean x + 10 y + 2.5, deviation sqrt(5 / 3) everywhere.
    MeanIntensity sums;
    ASSERT_TRUE(sums.Start(3, 2));
    for (int i = 1; i <= 4; ++i) {
        ByteField image(3, 2, false);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.rows[y][x] = (unsigned char)(x + 10 * y + i);
        ASSERT_TRUE(sums.Add(image));
    }
    DoubleField mean, deviation;
    ASSERT_TRUE(sums.Finish(mean, deviation));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_DOUBLE_EQ(x + 10 * y + 2.5, mean.rows[y][x]);
            EXPECT_DOUBLE_EQ(std::sqrt(5.0 / 3.0), deviation.rows[y][x]);
        }
}

TEST(MeanIntensity, OneImageHasAnInfiniteSpreadAndOthersOfAnotherSizeDoNotCount)
{
    MeanIntensity sums;
    ASSERT_TRUE(sums.Start(2, 2));
    EXPECT_FALSE(sums.Add(Constant(3, 2, 9)));
    EXPECT_FALSE(sums.Add(ByteField()));
    DoubleField mean, deviation;
    EXPECT_FALSE(sums.Finish(mean, deviation));
    EXPECT_TRUE(mean.IsEmpty());

    ASSERT_TRUE(sums.Start(2, 2));
    ASSERT_TRUE(sums.Add(Constant(2, 2, 200)));
    EXPECT_EQ(1, sums.Count());
    ASSERT_TRUE(sums.Finish(mean, deviation));
    EXPECT_EQ(200.0, mean.rows[1][1]);
    EXPECT_TRUE(std::isinf(deviation.rows[0][1]) && deviation.rows[0][1] > 0);
}

TEST(MeanIntensity, SumsThatCannotBeMadeRefuseTheStart)
{
    MeanIntensity sums;
    EXPECT_FALSE(sums.Start(0, 5));
    EXPECT_FALSE(sums.Add(Constant(1, 5, 1)));
}
