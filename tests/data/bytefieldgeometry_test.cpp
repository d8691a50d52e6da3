/*
 * Tests the geometric and spectral operations of ByteField: rotations, mirrors, inversions,
 * integer zoom, real resampling, interlaced half images and the FFT. Each test builds a small
 * image with Image, ImageFrom or Numbered, changes it, and compares PixelsOf, a row-major pixel
 * list, with expected values. Mapped works out the expected image of a coordinate mapping on its
 * own, so rotations are checked against the formula rather than only against a fixed list. Several
 * tests also check whether the row block and the format survive, and that a refused operation
 * returns false and leaves the pixels as they were.
 */
#include "data/bytefield.h"

#include "data/doublefield.h"
#include "data/palette.h"
#include "processing/spectrummask.h"

#include "bytefields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// The image as a new field whose pixel (x, y) is f's pixel at from(x, y),
// worked out pixel by pixel for comparison.
template <class From>
std::vector<int> Mapped(const ByteField& f, int w, int h, From from)
{
    // Filled in row-major order, w * h entries, matching the layout PixelsOf returns.
    std::vector<int> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // from must return a point inside f; nothing here checks it.
            auto p = from(x, y);
            // The pair is (x, y), but rows are indexed by y first.
            v.push_back(f.rows[p.second][p.first]);
        }
    return v;
}

ByteField Numbered(int w, int h)
{
    // Each pixel holds its row-major index mod 256, so fields of up to 256 pixels have distinct
    // values. For example, Numbered(4, 6) holds 0..23.
    return ImageFrom(w, h, [w](int x, int y) { return (y * w + x) % 256; });
}

} // namespace

// ---- Rotations and mirrors ------------------------------------------------------

TEST(ByteFieldGeometry, QuarterTurnsOfARectangle)
{
    ByteField a = Image(3, 2, {1, 2, 3, 4, 5, 6});
    a.SetFormat("%3d");
    // Counterclockwise: new (x, y) comes from (width - 1 - y, x) of the 3 x 2 source. New (0, 0)
    // is old (2, 0) = 3, and new (1, 0) is old (2, 1) = 6.
    ASSERT_TRUE(a.Rotate90());
    EXPECT_EQ(2, a.width);
    EXPECT_EQ(3, a.height);
    EXPECT_EQ((std::vector<int>{3, 6, 2, 5, 1, 4}), PixelsOf(a));
    // Rebuilt through a new image, the image comes out without a format.
    EXPECT_STREQ("%d", a.GetFormat());

    // Rotate270 undoes the turn. A second one turns clockwise: new (0, 0) comes from old (0, 1) =
    // 4.
    ASSERT_TRUE(a.Rotate270());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), PixelsOf(a));
    ASSERT_TRUE(a.Rotate270());
    EXPECT_EQ((std::vector<int>{4, 1, 5, 2, 6, 3}), PixelsOf(a));
}

TEST(ByteFieldGeometry, SquaresTurnInPlaceAsTheMappingSays)
{
    // Sizes 1 and the odd sizes have a centre pixel that maps to itself. The even sizes do not.
    for (int n : {1, 2, 3, 4, 5, 8}) {
        SCOPED_TRACE(n);
        ByteField a = Numbered(n, n);
        a.SetFormat("%3d");
        // Saved so the test can confirm that square turns reuse the same pixel storage.
        unsigned char* block = a.rows[0];
        // (x, y) moves to (y, n - 1 - x): new (x, y) comes from (n - 1 - y, x).
        std::vector<int> ccw = Mapped(a, n, n, [n](int x, int y) { return std::make_pair(n - 1 - y, x); });
        // For n = 3, new (0, 0) comes from old (0, 2), the bottom-left corner.
        std::vector<int> cw = Mapped(a, n, n, [n](int x, int y) { return std::make_pair(y, n - 1 - x); });
        ASSERT_TRUE(a.Rotate90());
        EXPECT_EQ(ccw, PixelsOf(a));
        EXPECT_EQ(block, a.rows[0]);
        // Unlike the rectangle above, a square keeps its format, because it is turned in place.
        EXPECT_STREQ("%3d", a.GetFormat());
        ASSERT_TRUE(a.Rotate270());
        // A quarter turn counterclockwise followed by two three-quarter turns nets one quarter
        // turn clockwise.
        ASSERT_TRUE(a.Rotate270());
        EXPECT_EQ(cw, PixelsOf(a));
        EXPECT_EQ(block, a.rows[0]);
    }
}

TEST(ByteFieldGeometry, HalfTurnAndMirrors)
{
    // An odd height: the middle row is reversed too.
    ByteField a = Image(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(a.Rotate180());
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}), PixelsOf(a));

    ByteField b = Image(2, 3, {1, 2, 3, 4, 5, 6});
    // Rows 0 and 2 swap, and the middle row stays.
    ASSERT_TRUE(b.MirrorTopBottom());
    EXPECT_EQ((std::vector<int>{5, 6, 3, 4, 1, 2}), PixelsOf(b));
    // After the top-bottom flip, this left-right flip makes a half turn of the original.
    ASSERT_TRUE(b.MirrorLeftRight());
    EXPECT_EQ((std::vector<int>{6, 5, 4, 3, 2, 1}), PixelsOf(b));

    // A default-constructed field is empty, and each operation on it reports failure.
    ByteField empty;
    EXPECT_FALSE(empty.Rotate90());
    EXPECT_FALSE(empty.Rotate270());
    EXPECT_FALSE(empty.Rotate180());
    EXPECT_FALSE(empty.MirrorTopBottom());
    EXPECT_FALSE(empty.MirrorLeftRight());
}

// ---- Inversions ----------------------------------------------------------------------

TEST(ByteFieldGeometry, InversionsPlainAndOfTheDisplayScale)
{
    ByteField a = Image(6, 1, {0, 1, 251, 252, 253, 254});
    ByteField b = Image(6, 1, {0, 1, 251, 252, 253, 254});
    // Each value v becomes 255 - v, for example 251 -> 4.
    ASSERT_TRUE(a.Invert());
    EXPECT_EQ((std::vector<int>{255, 254, 4, 3, 2, 1}), PixelsOf(a));
    ASSERT_TRUE(b.InvertScale());
    EXPECT_EQ((std::vector<int>{251, 250, 0, 253, 252, 254}), PixelsOf(b));
    ByteField mark = Image(1, 1, {255});
    ASSERT_TRUE(mark.InvertScale());
    EXPECT_EQ(255, mark.rows[0][0]);

    // Corners in any order; the pixels outside stay.
    ByteField c = Image(3, 2, {10, 20, 30, 40, 50, 60});
    // The corners (2, 1) and (1, 0) cover x 1..2 and y 0..1. So 20 -> 235, 60 -> 195, and column 0
    // keeps 10 and 40.
    ASSERT_TRUE(c.InvertRect(2, 1, 1, 0));
    EXPECT_EQ((std::vector<int>{10, 235, 225, 40, 205, 195}), PixelsOf(c));
    // Only pixel (0, 1) is covered: 40 -> 251 - 40 = 211.
    ASSERT_TRUE(c.InvertScaleRect(0, 1, 0, 1));
    EXPECT_EQ((std::vector<int>{10, 235, 225, 211, 205, 195}), PixelsOf(c));
    // x = 3 is past the last column, so the whole rectangle is refused, not clipped.
    EXPECT_FALSE(c.InvertRect(0, 0, 3, 1));
    EXPECT_FALSE(c.InvertScaleRect(0, -1, 1, 1));
    EXPECT_EQ((std::vector<int>{10, 235, 225, 211, 205, 195}), PixelsOf(c));
}

// ---- Zoom ---------------------------------------------------------------------------------

TEST(ByteFieldGeometry, ZoomEnlargesIntoBlocks)
{
    ByteField a = Image(2, 1, {7, 9});
    a.SetFormat("%3d");
    // Each pixel becomes a 2 x 3 block, giving 4 x 3. The image is rebuilt, so the format comes
    // back as "%d".
    ASSERT_TRUE(a.Zoom(2, 3, false));
    EXPECT_EQ(4, a.width);
    EXPECT_EQ(3, a.height);
    EXPECT_EQ((std::vector<int>{7, 7, 9, 9, 7, 7, 9, 9, 7, 7, 9, 9}), PixelsOf(a));
    EXPECT_STREQ("%d", a.GetFormat());

    // Each row of the source makes its own rows; marks (255) are values
    // like any other when enlarging.
    struct Case {
        int fx, fy, w, h;
        std::vector<int> pixels;
    } cases[] = {
        {3, 2, 6, 4, {1, 1, 1, 255, 255, 255, 1, 1, 1, 255, 255, 255,  //
                      3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4}},
        {1, 3, 2, 6, {1, 255, 1, 255, 1, 255, 3, 4, 3, 4, 3, 4}},
        {2, 1, 4, 2, {1, 1, 255, 255, 3, 3, 4, 4}},
        {1, 1, 2, 2, {1, 255, 3, 4}},
    };
    // With positive factors the mark flag must make no difference, so both runs expect the same
    // pixels.
    for (const Case& c : cases)
        for (bool mark : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fy << (mark ? " marked" : ""));
            ByteField b = Image(2, 2, {1, 255, 3, 4});
            ASSERT_TRUE(b.Zoom(c.fx, c.fy, mark));
            EXPECT_EQ(c.w, b.width);
            EXPECT_EQ(c.h, b.height);
            EXPECT_EQ(c.pixels, PixelsOf(b));
        }
}

TEST(ByteFieldGeometry, ZoomIntoWritesOverAFieldOfTheEnlargedSizeOnly)
{
    // The source is const: ZoomInto writes only into the target.
    const ByteField a = Image(2, 2, {1, 255, 3, 4});
    ByteField to = Numbered(4, 6);
    to.SetFormat("%3d");
    unsigned char* const block = to.rows[0];
    // 2 x 2 zoomed by 2, 3 is 4 x 6, exactly the target's size. The target is overwritten in
    // place, keeping its block and its format.
    ASSERT_TRUE(a.ZoomInto(2, 3, to));
    EXPECT_EQ((std::vector<int>{1, 1, 255, 255, 1, 1, 255, 255, 1, 1, 255, 255,  //
                                3, 3, 4, 4, 3, 3, 4, 4, 3, 3, 4, 4}),
              PixelsOf(to));
    EXPECT_EQ(block, to.rows[0]);
    EXPECT_STREQ("%3d", to.GetFormat());

    struct Case {
        int fx, fy, w, h;
    } refused[] = {{3, 3, 4, 6}, {2, 2, 4, 6}, {-2, -3, 4, 6}, {0, 3, 4, 6}, {2, 3, 4, 5}};
    // Each refusal has a wrong size or a bad factor: 3, 3 or 2, 2 would give a different size,
    // negative and zero factors are refused, and a 4 x 5 target is one row short.
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fy << " into " << c.w << " x " << c.h);
        ByteField other = Numbered(c.w, c.h);
        std::vector<int> before = PixelsOf(other);
        EXPECT_FALSE(a.ZoomInto(c.fx, c.fy, other));
        // A refused zoom must not touch the target.
        EXPECT_EQ(before, PixelsOf(other));
    }
}

TEST(ByteFieldGeometry, ZoomShrinksToTruncatedBlockMeansDroppingTheRest)
{
    // 5 x 5 by -2, -2: the last row and column are dropped.
    ByteField a = ImageFrom(5, 5, [](int x, int y) { return x + 10 * y; });
    // 5 / 2 = 2 blocks per axis. The fifth row and column fall in no block.
    ASSERT_TRUE(a.Zoom(-2, -2, false));
    ASSERT_EQ(2, a.width);
    ASSERT_EQ(2, a.height);
    // Block (0, 0): 0, 1, 10, 11 -> 5.5 -> 5.
    EXPECT_EQ((std::vector<int>{5, 7, 25, 27}), PixelsOf(a));
}

TEST(ByteFieldGeometry, ZoomWithMarksKeepsTheFirstMarkOfABlock)
{
    std::vector<int> v(25, 3);
    v[1 * 5 + 1] = 255;  // block (0, 0), late in the scan
    v[0 * 5 + 3] = 253;  // block (1, 0), first row
    v[1 * 5 + 2] = 254;  // block (1, 0), met after 253
    ByteField marked = Image(5, 5, v);
    ByteField plain = Image(5, 5, v);
    ASSERT_TRUE(marked.Zoom(-2, -2, true));
    EXPECT_EQ((std::vector<int>{255, 253, 3, 3}), PixelsOf(marked));
    ASSERT_TRUE(plain.Zoom(-2, -2, false));
    // Without marks, 255 is averaged like any value: (3 + 3 + 3 + 255) / 4 = 66 and (3 + 253 + 254
    // + 3) / 4 = 128.25 -> 128.
    EXPECT_EQ((std::vector<int>{66, 128, 3, 3}), PixelsOf(plain));
}

TEST(ByteFieldGeometry, ZoomRefusesBadFactorsAndSizesBeforeAnyChange)
{
    struct Case {
        int w, h, fx, fy;
    } cases[] = {
        {4, 4, 2, -2},           // signs differ
        {4, 4, 0, 2},            // a factor 0
        {4, 4, -5, -1},          // shrinks to nothing
        {2, 2, 15001, 1},        // 30002 columns
        {3, 3, INT_MAX, INT_MAX},  // the product overflows an int
        {30000, 1, -INT_MAX, -1},
    };
    // Every case must be refused before any pixel or the format changes. For example, 4 / 5 leaves
    // no block, and 2 x 15001 exceeds the widest field.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fy);
        ByteField a = Numbered(c.w, c.h);
        a.SetFormat("%3d");
        std::vector<int> before = PixelsOf(a);
        EXPECT_FALSE(a.Zoom(c.fx, c.fy, false));
        EXPECT_EQ(before, PixelsOf(a));
        EXPECT_STREQ("%3d", a.GetFormat());
    }
}

// ---- Resampling and interlaced fields ---------------------------------------------------

TEST(ByteFieldGeometry, ResampleByRealFactors)
{
    ByteField a = Image(2, 2, {0, 100, 200, 50});
    a.SetFormat("%4d");
    // Column i samples column i / 2 truncated: 0, 0, 1, 1. Unlike Zoom, Resample keeps the format.
    ByteField nearest(a.Resample(2.0, 1.5, false));
    ASSERT_EQ(4, nearest.width);
    ASSERT_EQ(3, nearest.height);
    // Row i samples i / 1.5: rows 0, 0, 1.
    EXPECT_EQ((std::vector<int>{0, 0, 100, 100, 0, 0, 100, 100, 200, 200, 50, 50}),
              PixelsOf(nearest));
    EXPECT_STREQ("%4d", nearest.GetFormat());

    ByteField bilinear(a.Resample(2.0, 1.0, true));
    ASSERT_EQ(4, bilinear.width);
    // Halfway between 0 and 100 is 50; the last column and the last row
    // keep their pixels.
    EXPECT_EQ((std::vector<int>{0, 50, 100, 100, 200, 200, 50, 50}), PixelsOf(bilinear));

    // ResampleTo takes the target size directly instead of factors.
    ByteField to(a.ResampleTo(3, 5, false));
    EXPECT_EQ(3, to.width);
    EXPECT_EQ(5, to.height);
}

TEST(ByteFieldGeometry, ResampleRefusesFactorsAndSizesThatGiveNoImage)
{
    ByteField a = Numbered(4, 4);
    // 0, negative, NaN and infinite factors are refused outright. 1e9 gives a size past the
    // largest field, and 4 x 0.01 rounds to no pixel at all.
    for (double f : {0.0, -1.0, double(NAN), double(INFINITY), 1e9, 0.01}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(a.Resample(f, 1.0, false).IsEmpty());
        EXPECT_TRUE(a.Resample(1.0, f, true).IsEmpty());
    }
    EXPECT_TRUE(a.ResampleTo(0, 4, false).IsEmpty());
    EXPECT_TRUE(a.ResampleTo(4, -3, false).IsEmpty());
    // 30001 is past the largest width. The last line shows that an empty source also gives
    // nothing.
    EXPECT_TRUE(a.ResampleTo(30001, 4, false).IsEmpty());
    EXPECT_TRUE(ByteField().Resample(1.0, 1.0, false).IsEmpty());
}

TEST(ByteFieldGeometry, InterlacedHalfImages)
{
    ByteField a = ImageFrom(2, 5, [](int x, int y) { return 10 * y + x; });
    a.SetFormat("%3d");
    // Height 5 gives three even rows (0, 2, 4) and two odd rows (1, 3). Both halves keep the
    // format.
    ByteField even(a.EvenLines());
    ByteField odd(a.OddLines());
    EXPECT_EQ((std::vector<int>{0, 1, 20, 21, 40, 41}), PixelsOf(even));
    EXPECT_EQ((std::vector<int>{10, 11, 30, 31}), PixelsOf(odd));
    EXPECT_STREQ("%3d", odd.GetFormat());

    ByteField row = Image(3, 1, {1, 2, 3});
    EXPECT_EQ((std::vector<int>{1, 2, 3}), PixelsOf(ByteField(row.EvenLines())));
    // A single row has no odd line, so the result is empty.
    EXPECT_TRUE(row.OddLines().IsEmpty());
}

// ---- FFT ---------------------------------------------------------------------------------

TEST(ByteFieldGeometry, FFTOfACosineHasItsTwoCoefficients)
{
    // 100 + 50 cos(2 pi 2 x / 8): F(0, 0) = 100 W H, F(2, 0) = 50 W H / 2.
    const int W = 8, H = 4;
    // cos(pi x / 2) repeats every 4 pixels as 150, 100, 50, 100, so rounding is exact. F(0, 0) =
    // 100 x 32 = 3200 and F(2, 0) = 50 x 32 / 2 = 800.
    ByteField a = ImageFrom(W, H, [](int x, int) { return int(std::lround(100 + 50 * std::cos(M_PI * x / 2))); });
    DoubleField spectrum(a.FFT());
    ASSERT_FALSE(spectrum.IsEmpty());
    EXPECT_EQ(KIND_FREQUENCY, spectrum.kind);
    EXPECT_EQ(W, spectrum.width);
    EXPECT_EQ(int(PackedSpectrumRows(W, H)), spectrum.height);
    for (int j = 0; j < H; ++j)
        for (int c = 0; c < W; ++c) {
            // In the packed spectrum, the coefficient of frequency 2 is found at column 4. Only
            // the first H rows are checked.
            double expected = j == 0 && c == 0 ? 3200.0 : j == 0 && c == 4 ? 800.0 : 0.0;
            EXPECT_NEAR(expected, spectrum.rows[j][c], 1e-9) << j << ", " << c;
        }
}

TEST(ByteFieldGeometry, FFTWantsPowersOfTwo)
{
    // A width of 6 is refused, as is a height of 1 even though 1 is 2^0. An empty field gives an
    // empty spectrum.
    EXPECT_TRUE(Numbered(6, 8).FFT().IsEmpty());
    EXPECT_TRUE(Numbered(8, 1).FFT().IsEmpty());
    EXPECT_TRUE(ByteField().FFT().IsEmpty());
}
