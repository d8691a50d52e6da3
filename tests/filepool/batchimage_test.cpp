// The pixelwise mean and spread of the grey values of a pool of images,
// accumulated one image at a time, against answers worked out by hand;
// and the rescaling work run from a plan alone, without a display.
#include "filepool/batchimage.h"

#include "data/bytefield.h"
#include "data/filekinds.h"

#include "base/shell.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builds a w x h grey image with every pixel set to grey. The cast to unsigned char keeps only the
// low byte, so callers pass greys within 0..255.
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
    // Start fixes the size that every later Add must match, so it comes before the first Add.
    ASSERT_TRUE(sums.Start(4, 3));
    ByteField image = Constant(4, 3, 3);
    for (int i = 0; i < 91; ++i)
        ASSERT_TRUE(sums.Add(image));
    // Count reports only the images that Add accepted, here all 91.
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
            // The sample deviation divides by count − 1: the squared distances from 2.5 are 2.25,
            // 0.25, 0.25 and 2.25, so (5) / 3 under the root, the same at every pixel.
            EXPECT_DOUBLE_EQ(std::sqrt(5.0 / 3.0), deviation.rows[y][x]);
        }
}

TEST(MeanIntensity, OneImageHasAnInfiniteSpreadAndOthersOfAnotherSizeDoNotCount)
{
    MeanIntensity sums;
    ASSERT_TRUE(sums.Start(2, 2));
    // Against a 2 x 2 start, both a 3 x 2 image and an empty field are refused and not counted.
    // With nothing accepted, Finish fails and leaves mean empty.
    EXPECT_FALSE(sums.Add(Constant(3, 2, 9)));
    EXPECT_FALSE(sums.Add(ByteField()));
    DoubleField mean, deviation;
    EXPECT_FALSE(sums.Finish(mean, deviation));
    EXPECT_TRUE(mean.IsEmpty());

    // A second Start on the same object begins over, so the refused images above leave no trace
    // and Count is 1 after one Add.
    ASSERT_TRUE(sums.Start(2, 2));
    ASSERT_TRUE(sums.Add(Constant(2, 2, 200)));
    EXPECT_EQ(1, sums.Count());
    ASSERT_TRUE(sums.Finish(mean, deviation));
    EXPECT_EQ(200.0, mean.rows[1][1]);
    // With a single image, count − 1 is zero, so the spread is +infinity rather than 0 or NaN.
    EXPECT_TRUE(std::isinf(deviation.rows[0][1]) && deviation.rows[0][1] > 0);
}

TEST(MeanIntensity, SumsThatCannotBeMadeRefuseTheStart)
{
    MeanIntensity sums;
    // A zero width refuses Start. A following Add is refused too, even for an image whose height
    // matches.
    EXPECT_FALSE(sums.Start(0, 5));
    EXPECT_FALSE(sums.Add(Constant(1, 5, 1)));
}

TEST(RescaleWork, TypedSizesThatAreNoFieldSizeMakeTheFileInvalidWithoutAConversion)
{
    char pattern[] = "/tmp/fenk-rescale-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string folder = pattern;
    std::string in = folder + "/a.img", out = folder + "/aS.img";
    ByteField image = Constant(8, 6, 40);
    FILE* f = fopen(in.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' '));
    fclose(f);

    const double inf = std::numeric_limits<double>::infinity();
    // Method 1 takes the typed numbers as the new size cut to whole pixels (100.9 x 50.2 gives 100
    // x 50). Method 0 takes them as factors of the 8 x 6 source (0.5 and 2.0 give 4 x 12). Every
    // row with width 0 is a typed size that gives no field: below one pixel, DBL_MAX, infinite,
    // NaN, 30001 or 1e12.
    const struct {
        int method;
        double horizontal, vertical;
        int width, height;  // 0: invalid
    } cases[] = {{1, 100.9, 50.2, 100, 50}, {0, 0.5, 2.0, 4, 12},   {1, 0.5, 4.0, 0, 0},
                 {1, DBL_MAX, 4.0, 0, 0},  {1, 4.0, inf, 0, 0},    {1, std::nan(""), 4.0, 0, 0},
                 {1, 30001.0, 4.0, 0, 0},  {1, 1e12, 1e12, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horizontal);
        // The earlier output is removed first, so the access check of an invalid row cannot find a
        // file written by a previous row.
        remove(out.c_str());
        BatchPlan plan;
        TakeWriterSettings(plan, "%3d");
        plan.baseFolder = folder;
        plan.work = RescaleWork(c.method, c.horizontal, c.vertical, false);
        BatchItem item;
        item.entry = 0;
        item.inputType = FILE_GREY_IMAGE | FILE_BINARY;
        item.inputs.push_back(in);
        item.outputs.push_back({out, FILE_GREY_IMAGE | FILE_BINARY});
        plan.items.push_back(item);
        BatchOutcome outcome = RunBatchItem(plan, 0);
        // An invalid row must report INVALID with the one protocol line naming the output, and
        // must create no file.
        if (c.width == 0) {
            EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
            EXPECT_EQ("\n  Invalid Image \"" + out + "\"", outcome.protocol);
            EXPECT_NE(0, access(out.c_str(), F_OK));
            continue;
        }
        ASSERT_EQ(BatchOutcome::DONE, outcome.status);
        ASSERT_EQ(1u, outcome.results.size());
        EXPECT_EQ(c.width, outcome.results[0].width);
        EXPECT_EQ(c.height, outcome.results[0].height);
    }
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(0, system(command.c_str()));
}
