#include "processing/fringes.h"

#include "base/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<int> Row(unsigned char** image, int y, int w)
{
    return std::vector<int>(image[y], image[y] + w);
}

} // namespace

TEST(StraightFringes, OneVerticalFringeAcrossTheWidth)
{
    unsigned char** image = MakeStraightFringes(100, 3, 1, 0, 200, 0, 0, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(200, image[0][0]);
    EXPECT_EQ(0, image[0][50]);
    // cos(pi/2) in doubles is a hair off zero: 100 or, truncated, 99
    EXPECT_NEAR(100, image[0][25], 1);
    EXPECT_EQ(Row(image, 0, 100), Row(image, 2, 100));
    DeleteByteMatrix(image);
}

TEST(StraightFringes, VisibilityGivenWithoutImax)
{
    // Imin 50 and visibility 0.5: the fringes run from 50 to 150.
    unsigned char** image = MakeStraightFringes(64, 1, 1, 50, 0, 0.5, 0, 0);
    EXPECT_EQ(150, image[0][0]);
    EXPECT_EQ(50, image[0][32]);
    for (int x = 0; x < 64; ++x) {
        EXPECT_GE(image[0][x], 50);
        EXPECT_LE(image[0][x], 150);
    }
    DeleteByteMatrix(image);
}

TEST(StraightFringes, HorizontalFringesAndThePhaseShift)
{
    // Two fringes across the height, shifted by 90 degrees: the first row
    // sits at the mean, a quarter fringe later the minimum.
    unsigned char** image = MakeStraightFringes(5, 40, 2, 20, 220, 0, 90, 1);
    EXPECT_NEAR(120, image[0][0], 1);
    EXPECT_NEAR(20, image[5][0], 1);
    EXPECT_NEAR(220, image[15][0], 1);
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(std::vector<int>(5, image[y][0]), Row(image, y, 5)) << y;
    DeleteByteMatrix(image);
}

TEST(StraightFringes, OtherDirectionsLeaveTheImageBlackAndValuesAreClamped)
{
    unsigned char** blank = MakeStraightFringes(8, 2, 1, 0, 200, 0, 0, 2);
    EXPECT_EQ(std::vector<int>(8, 0), Row(blank, 1, 8));
    DeleteByteMatrix(blank);
    // Imin 100 and visibility 0.5 reach 300: kept at 255, not wrapped.
    unsigned char** bright = MakeStraightFringes(8, 1, 1, 100, 0, 0.5, 0, 0);
    EXPECT_EQ(255, bright[0][0]);
    EXPECT_EQ(100, bright[0][4]);
    DeleteByteMatrix(bright);
    EXPECT_EQ(nullptr, MakeStraightFringes(0, 5, 1, 0, 200, 0, 0, 0));
}

TEST(CircularFringes, RingsAboutTheCentre)
{
    // One fringe from the centre to the corners: bright centre, dark corners.
    const int w = 31, h = 21;
    unsigned char** image = MakeCircularFringes(w, h, 1, 10, 250, 0, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(250, image[10][15]);
    EXPECT_EQ(10, image[0][0]);
    EXPECT_EQ(10, image[h - 1][w - 1]);
    EXPECT_EQ(10, image[0][w - 1]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(image[y][x], image[h - 1 - y][w - 1 - x]);
            // the value depends on the distance only
            int dx = x - 15, dy = y - 10;
            if (dy >= 0 && dx >= 0 && dx < h / 2) {
                EXPECT_EQ(image[y][x], image[10 + dx][15 + dy]) << x << "," << y;
            }
        }
    DeleteByteMatrix(image);
}

TEST(CircularFringes, NoFringesGiveAFlatImage)
{
    // trunc(cos(60 degrees) 100 + 120 + 0.5) = 170 everywhere
    unsigned char** image = MakeCircularFringes(6, 5, 0, 20, 220, 0, 60);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::vector<int>(6, 170), Row(image, y, 6)) << y;
    DeleteByteMatrix(image);
}

// Parameters without a finite grey value are refused rather than drawn as
// black or clamped pixels.
TEST(Fringes, ParametersWithoutFiniteValuesAreRefused)
{
    struct Case {
        int w, h;
        double c;
        unsigned char imin, imax;
        double v, phi;
        const char* name;
    } refused[] = {
        {8, 6, 1, 50, 0, 1, 0, "visibility 1: the mean is infinite"},
        {8, 6, 1, 0, 0, 1, 0, "visibility 1 from 0: the mean is 0 / 0"},
        {8, 6, 1, 50, 0, NAN, 0, "visibility not a number"},
        {8, 6, NAN, 0, 200, 0, 0, "fringe count not a number"},
        {8, 6, HUGE_VAL, 0, 200, 0, 0, "infinitely many fringes"},
        {8, 6, 1e308, 0, 200, 0, 0, "a phase that overflows"},
        {8, 6, 1, 0, 200, 0, -HUGE_VAL, "infinite phase shift"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, MakeStraightFringes(c.w, c.h, c.c, c.imin, c.imax, c.v, c.phi, 0));
        EXPECT_EQ(nullptr, MakeStraightFringes(c.w, c.h, c.c, c.imin, c.imax, c.v, c.phi, 1));
        EXPECT_EQ(nullptr, MakeCircularFringes(c.w, c.h, c.c, c.imin, c.imax, c.v, c.phi));
    }
    // A single pixel has no distance to its corners to lay fringes out on.
    EXPECT_EQ(nullptr, MakeCircularFringes(1, 1, 3, 20, 220, 0, 0));
    EXPECT_EQ(nullptr, MakeCircularFringes(1, 1, 0, 20, 220, 0, 0));
    // A visibility just below 1 is drawn, clamped at white; with Imax given
    // the visibility is not used.
    unsigned char** nearOne = MakeStraightFringes(8, 1, 1, 50, 0, 0.999, 0, 0);
    ASSERT_NE(nullptr, nearOne);
    EXPECT_EQ(255, nearOne[0][0]);
    DeleteByteMatrix(nearOne);
    unsigned char** given = MakeCircularFringes(1, 2, 0, 20, 220, 1, 0);
    ASSERT_NE(nullptr, given);
    EXPECT_EQ(std::vector<int>({220, 220}), std::vector<int>({given[0][0], given[1][0]}));
    DeleteByteMatrix(given);
}

TEST(Noise, RefusesBadParametersBeforeTouchingTheImage)
{
    unsigned char** image = NewByteMatrix(2, 2);
    image[0][0] = 7;
    EXPECT_EQ(-1, AddNoiseByte(image, 2, 2, 0, 1, 1));
    EXPECT_EQ(-1, AddNoiseByte(image, 2, 2, 1.5, 1, 1));
    EXPECT_EQ(-1, AddNoiseByte(image, 2, 2, 0.5, -1, 1));
    EXPECT_EQ(-1, AddNoiseByte(image, 2, 2, 0.5, 2, 0));
    EXPECT_EQ(-1, AddNoiseByte(image, 2, 2, NAN, 0.5, 0));
    EXPECT_EQ(7, image[0][0]);
    EXPECT_EQ(0, AddNoiseByte(image, 2, 0, 0.5, 2, 1));
    EXPECT_EQ(0, AddNoiseByte(image, 2, 2, 1, 0, 1));
    EXPECT_EQ(7, image[0][0]);
    DeleteByteMatrix(image);
}

TEST(Noise, AbsoluteNoiseStaysInRangeAndIsClamped)
{
    const int w = 100, h = 50;
    unsigned char** image = NewByteMatrix(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[y][x] = x < 50 ? 100 : 5;
    ASSERT_EQ(0, AddNoiseByte(image, w, h, 1, 20, 1));
    int zeros = 0, changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int base = x < 50 ? 100 : 5;
            EXPECT_LE(std::abs(image[y][x] - base), 20);
            zeros += image[y][x] == 0;
            changed += image[y][x] != base;
        }
    EXPECT_GT(zeros, 100);  // about a third of the dark half goes below 0
    EXPECT_GT(changed, w * h * 8 / 10);
    DeleteByteMatrix(image);
}

TEST(Noise, RelativeNoiseOnAFractionOfThePixels)
{
    const int w = 200, h = 100;
    unsigned char** image = NewByteMatrix(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[y][x] = 200;
    ASSERT_EQ(0, AddNoiseByte(image, w, h, 0.25, 0.5, 0));
    int changed = 0, above = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_GE(image[y][x], 100);  // 200 (1 +- 0.5), clamped at 255
            changed += image[y][x] != 200;
            above += image[y][x] == 255;
        }
    // a quarter of the pixels, give or take a few standard deviations
    EXPECT_NEAR(w * h / 4, changed, 500);
    EXPECT_GT(above, 0);
    DeleteByteMatrix(image);
}
