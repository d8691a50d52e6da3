#include "data/bytefield.h"

#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "data/palette.h"

#include "bytefields.h"
#include "datafiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<double> ValuesOf(const DoubleArray& a)
{
    return a.IsEmpty() ? std::vector<double>{} : std::vector<double>(a.items, a.items + a.length);
}

std::vector<int> ValuesOf(const IntField& f)
{
    if (f.IsEmpty())
        return {};
    return std::vector<int>(f.rows[0], f.rows[0] + size_t(f.width) * size_t(f.height));
}

// A 1 x n image holding the values; the intensity tables read as rows.
ByteField Row(const std::vector<int>& values)
{
    return Image(int(values.size()), 1, values);
}

} // namespace

// ---- Copies, histograms, padding ---------------------------------------------

TEST(ByteFieldCopies, CopiesAreDeepAndKeepTheFormat)
{
    ByteField a = Image(3, 2, {1, 2, 3, 4, 5, 6});
    a.SetFormat("%4d");
    ByteField copy(a.Copy());
    EXPECT_TRUE(ByteField::Result().IsEmpty());
    EXPECT_EQ(PixelsOf(a), PixelsOf(copy));
    EXPECT_NE(a.rows[0], copy.rows[0]);
    EXPECT_STREQ("%4d", copy.GetFormat());
    copy.rows[0][0] = 99;
    EXPECT_EQ(1, a.rows[0][0]);

    ByteField sub(a.CopyRect(1, 0, 2, 2));
    EXPECT_EQ(2, sub.width);
    EXPECT_EQ((std::vector<int>{2, 3, 5, 6}), PixelsOf(sub));
    EXPECT_STREQ("%4d", sub.GetFormat());

    for (auto r : {std::vector<int>{2, 0, 2, 2}, {0, 0, 3, 3}, {-1, 0, 1, 1}, {0, 0, 0, 1}})
        EXPECT_TRUE(a.CopyRect(r[0], r[1], r[2], r[3]).IsEmpty()) << r[0] << r[2] << r[3];
    EXPECT_TRUE(ByteField().Copy().IsEmpty());

    // The static result copied onto itself stays whole.
    a.Copy();
    ByteField twice(ByteField::Result().Copy());
    EXPECT_EQ(PixelsOf(a), PixelsOf(twice));
}

TEST(ByteFieldCopies, DetachMovesOrCopies)
{
    ByteField a = Image(2, 1, {7, 8});
    a.SetFormat("%3d");
    ByteField kept(a.Detach(true));
    EXPECT_EQ((std::vector<int>{7, 8}), PixelsOf(a));
    EXPECT_EQ((std::vector<int>{7, 8}), PixelsOf(kept));

    ByteField moved(a.Detach(false));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ((std::vector<int>{7, 8}), PixelsOf(moved));
    EXPECT_STREQ("%3d", moved.GetFormat());
}

TEST(ByteFieldCopies, HistogramsAreSharesOfTheRectangle)
{
    ByteField f = Image(4, 2, {0, 0, 5, 255, 5, 5, 5, 7});
    DoubleArray whole(f.Histogram());
    ASSERT_EQ(256, whole.length);
    EXPECT_EQ(KIND_1D_DATA, whole.kind);
    EXPECT_DOUBLE_EQ(0.25, whole.items[0]);
    EXPECT_DOUBLE_EQ(0.5, whole.items[5]);
    EXPECT_DOUBLE_EQ(0.125, whole.items[7]);
    EXPECT_DOUBLE_EQ(0.125, whole.items[255]);

    DoubleArray rect(f.HistogramRect(3, 1, 2, 0));  // the right half, corners reversed
    EXPECT_DOUBLE_EQ(0.5, rect.items[5]);
    EXPECT_DOUBLE_EQ(0.25, rect.items[7]);
    EXPECT_DOUBLE_EQ(0.25, rect.items[255]);
    EXPECT_DOUBLE_EQ(0.0, rect.items[0]);

    EXPECT_TRUE(f.HistogramRect(0, 0, 4, 1).IsEmpty());
    EXPECT_TRUE(ByteField().Histogram().IsEmpty());

    IntArray values(f.ToIntArray());
    EXPECT_EQ((std::vector<int>{0, 0, 5, 255, 5, 5, 5, 7}),
              std::vector<int>(values.data, values.data + values.length));
}

TEST(ByteFieldCopies, PaddingCentresTheImageInPowersOfTwo)
{
    ByteField f = ImageFrom(5, 3, [](int x, int y) { return 1 + x + 5 * y; });
    f.SetFormat("%3d");
    ASSERT_TRUE(f.PadTo(0, 0));
    ASSERT_EQ(8, f.width);
    ASSERT_EQ(4, f.height);
    EXPECT_STREQ("%3d", f.GetFormat());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            bool old = x >= 1 && x <= 5 && y <= 2;
            EXPECT_EQ(old ? 1 + (x - 1) + 5 * y : 0, f.rows[y][x]) << x << "," << y;
        }

    // A size asked for beyond the image's own; the new area white.
    ByteField g = Image(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(g.PadToWhite(10, 2));
    EXPECT_EQ(16, g.width);
    EXPECT_EQ(4, g.height);
    // The image at (6, 0): offsets (16 - 3) / 2 and (4 - 3) / 2.
    EXPECT_EQ(255, g.rows[0][5]);
    EXPECT_EQ(1, g.rows[0][6]);
    EXPECT_EQ(1, g.rows[2][8]);
    EXPECT_EQ(255, g.rows[2][9]);
    EXPECT_EQ(255, g.rows[3][6]);

    // Powers of two already: nothing to do, and the rows stay where they are.
    ByteField h(4, 4, true);
    unsigned char* before = h.rows[0];
    EXPECT_TRUE(h.PadToPowerOfTwo());
    EXPECT_TRUE(h.PadToPowerOfTwoWhite());
    EXPECT_EQ(before, h.rows[0]);

    // A padded size past the largest field is refused and changes nothing.
    ByteField wide(20000, 1, true);
    {
        ProtocolCapture protocol;
        EXPECT_FALSE(wide.PadToPowerOfTwo());
    }
    EXPECT_EQ(20000, wide.width);
    EXPECT_FALSE(ByteField().PadTo(4, 4));
}

// ---- Intensity ---------------------------------------------------------------

TEST(ByteFieldIntensity, StretchMapsTheRangeOntoTheDisplayScale)
{
    ByteField f = Row({9, 10, 15, 19, 20, 21, 0, 255});
    f.SetFormat("%3d");
    ByteField display(f.Stretch(10, 20));
    EXPECT_EQ((std::vector<int>{GREY_BELOW, 0, 126, 226, 251, GREY_ABOVE, GREY_BELOW, GREY_ABOVE}),
              PixelsOf(display));
    EXPECT_EQ(nullptr, display.format.data);

    // Reversed bounds stand for the image's own range.
    ByteField ramp = ImageFrom(16, 16, [](int x, int y) { return 16 * y + x; });
    ByteField own(ramp.Stretch(200, 100));
    ByteField full(ramp.Stretch(0, 255));
    EXPECT_EQ(PixelsOf(full), PixelsOf(own));
    EXPECT_EQ(0, own.rows[0][0]);
    EXPECT_EQ(251, own.rows[15][15]);
    EXPECT_EQ(250, own.rows[15][13]);

    EXPECT_EQ((std::vector<int>{7, 7}), PixelsOf(Row({7, 7}).Stretch(200, 100)));
    EXPECT_EQ((std::vector<int>{40, 40}), PixelsOf(Row({7, 90}).Stretch(40, 40)));
    EXPECT_TRUE(ByteField().Stretch(0, 255).IsEmpty());
}

TEST(ByteFieldIntensity, NormalizeMapsTheImageRangeOntoTheBounds)
{
    ByteField f = Row({10, 20, 30, 50});
    f.SetFormat("%3d");
    ByteField n(f.Normalize(200, 0));  // reversed bounds are swapped
    EXPECT_EQ((std::vector<int>{0, 50, 100, 200}), PixelsOf(n));
    EXPECT_STREQ("%3d", n.GetFormat());

    // The rectangle maps with the whole image's range; the rest stays.
    EXPECT_EQ((std::vector<int>{10, 50, 100, 50}), PixelsOf(f.NormalizeRect(0, 200, 1, 0, 2, 0)));
    // A constant image or equal bounds fill the whole copy, not only the
    // rectangle.
    ByteField constant = Row({3, 3, 3, 3});
    EXPECT_EQ((std::vector<int>{9, 9, 9, 9}), PixelsOf(constant.NormalizeRect(9, 90, 0, 0, 0, 0)));
    EXPECT_EQ((std::vector<int>{4, 4, 4, 4}), PixelsOf(f.NormalizeRect(4, 4, 0, 0, 0, 0)));
    EXPECT_TRUE(f.NormalizeRect(0, 9, 0, 0, 4, 0).IsEmpty());
}

TEST(ByteFieldIntensity, SquaresAsIntsInsideTheRectangle)
{
    ByteField f = Image(2, 2, {255, 3, 4, 5});
    EXPECT_EQ((std::vector<int>{65025, 9, 16, 25}), ValuesOf(f.SquareInt()));
    EXPECT_EQ((std::vector<int>{0, 9, 0, 25}), ValuesOf(f.SquareIntRect(1, 1, 1, 0)));
    EXPECT_TRUE(f.SquareIntRect(0, 0, 2, 0).IsEmpty());
}

TEST(ByteFieldIntensity, WindowsFallToZeroSymmetricallyAndTruncate)
{
    struct Case {
        int type;
        int width;
        std::vector<int> row;  // a row of 255s after the window
    };
    const Case cases[] = {
        // Hann over 8: both ends 0; 255 x 0.611 = 155.9 truncates to 155.
        {1, 8, {0, 48, 155, 242, 242, 155, 48, 0}},
        // Triangle and parabola about the centre 1.5 of four pixels.
        {2, 4, {0, 170, 170, 0}},
        {3, 4, {0, 226, 226, 0}},
        {2, 5, {0, 127, 255, 127, 0}},
        {3, 6, {0, 163, 244, 244, 163, 0}},
        // Two pixels: the centre lies between them.
        {2, 2, {0, 0}},
        {3, 2, {0, 0}},
        // One pixel keeps its value.
        {1, 1, {255}},
        {2, 1, {255}},
    };
    for (const Case& c : cases) {
        ByteField f = Row(std::vector<int>(size_t(c.width), 255));
        ASSERT_TRUE(f.Window(c.type)) << c.type;
        EXPECT_EQ(c.row, PixelsOf(f)) << "type " << c.type << ", width " << c.width;
    }

    // Separable: the column weights multiply the row weights.
    ByteField square = ImageFrom(4, 4, [](int, int) { return 255; });
    ASSERT_TRUE(square.Window(2));
    EXPECT_EQ(113, square.rows[1][1]);  // 255 x 2/3 x 2/3
    EXPECT_EQ(0, square.rows[0][1]);
    EXPECT_EQ(square.rows[1][1], square.rows[2][2]);

    ByteField g = Row({9, 9});
    for (int type : {0, 4, -1})
        EXPECT_FALSE(g.Window(type));
    EXPECT_EQ((std::vector<int>{9, 9}), PixelsOf(g));
}

TEST(ByteFieldIntensity, OffsetsClampToTheGreyRange)
{
    ByteField f = Image(2, 2, {0, 100, 200, 255});
    ASSERT_TRUE(f.AddOffset(60));
    EXPECT_EQ((std::vector<int>{60, 160, 255, 255}), PixelsOf(f));
    ASSERT_TRUE(f.AddOffsetRect(-100, 0, 1, 1, 1));  // the bottom row
    EXPECT_EQ((std::vector<int>{60, 160, 155, 155}), PixelsOf(f));
    ASSERT_TRUE(f.AddOffset(INT_MIN));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), PixelsOf(f));
    ASSERT_TRUE(f.AddOffset(INT_MAX));
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), PixelsOf(f));
    EXPECT_FALSE(f.AddOffsetRect(1, 0, 0, 0, 2));
}

TEST(ByteFieldIntensity, ContrastStretchThroughTheRamp)
{
    ByteField f = Row({9, 10, 11, 12, 13, 14});
    ASSERT_TRUE(f.ContrastStretch(10, 13));
    EXPECT_EQ((std::vector<int>{0, 0, 64, 128, 192, 255}), PixelsOf(f));

    ByteField g = Row({9, 10, 11, 12});
    ASSERT_TRUE(g.ContrastStretchRect(10, 11, 1, 0, 2, 0));
    EXPECT_EQ((std::vector<int>{9, 0, 128, 12}), PixelsOf(g));
    // Bounds outside 0 <= lo <= hi <= 255 leave the plain ramp.
    for (auto bounds : {std::pair<int, int>{20, 10}, {-1, 5}, {0, 256}}) {
        EXPECT_TRUE(g.ContrastStretch(bounds.first, bounds.second));
        EXPECT_EQ((std::vector<int>{9, 0, 128, 12}), PixelsOf(g));
    }
}

TEST(ByteFieldIntensity, EqualisationSpreadsEquallyFrequentLevels)
{
    // Half 0, half 255.
    ByteField half = Image(2, 2, {0, 255, 255, 0});
    ASSERT_TRUE(half.Equalize());
    EXPECT_EQ((std::vector<int>{127, 255, 255, 127}), PixelsOf(half));

    // Ten equally frequent levels: level j goes to 255 (j + 1) / 10, the
    // last one to 255.
    ByteField ten = Row({3, 7, 20, 21, 22, 90, 91, 150, 200, 201});
    ASSERT_TRUE(ten.Equalize());
    EXPECT_EQ((std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}), PixelsOf(ten));

    // The rectangle's own histogram; the rest stays.
    ByteField part = Row({5, 5, 9, 5});
    ASSERT_TRUE(part.EqualizeRect(1, 0, 2, 0));
    EXPECT_EQ((std::vector<int>{5, 127, 255, 5}), PixelsOf(part));
    EXPECT_FALSE(part.EqualizeRect(0, 0, 4, 0));
}

TEST(ByteFieldIntensity, StretchByHistogramBetweenTheLevelsThatReachTheShare)
{
    // Shares: 10 and 20 hold 0.4 each, 15 and 30 0.1 each.
    ByteField f = Row({10, 10, 10, 10, 20, 20, 20, 20, 15, 30});
    ASSERT_TRUE(f.StretchByHistogram(0.3));  // stretch between 10 and 20
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 232, 232, 232, 232, 116, 255}), PixelsOf(f));

    ByteField g = Row({10, 10, 10, 10, 20, 20, 20, 20, 15, 30});
    EXPECT_FALSE(g.StretchByHistogram(0.5));  // no share reaches it
    EXPECT_FALSE(g.StretchByHistogram(-0.1));
    EXPECT_FALSE(g.StretchByHistogram(1.5));
    EXPECT_FALSE(g.StretchByHistogram(NAN));
    EXPECT_EQ((std::vector<int>{10, 10, 10, 10, 20, 20, 20, 20, 15, 30}), PixelsOf(g));

    // One level reaches it: below it 0, above it 255.
    ByteField one = Row({10, 10, 10, 5, 40});
    ASSERT_TRUE(one.StretchByHistogramRect(0.5, 0, 0, 4, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 255}), PixelsOf(one));
}

TEST(ByteFieldIntensity, QuantisationIntoIntervalsOfEqualShare)
{
    // One interval over all values: its middle (0 + 256) / 2.
    ByteField f = Row({0, 17, 128, 255});
    f.SetFormat("%3d");
    ByteField one(f.QuantizeRect(1, 0, 0, 3, 0));
    EXPECT_EQ((std::vector<int>{128, 128, 128, 128}), PixelsOf(one));
    EXPECT_STREQ("%3d", one.GetFormat());

    // Thirds: 0..0, 1..100, 101..200, then the rest.
    EXPECT_EQ((std::vector<int>{0, 51, 151}), PixelsOf(Row({0, 100, 200}).Quantize(3)));
    // Halves of 10, 20, 30, 40: 0..20 and 21..40.
    EXPECT_EQ((std::vector<int>{10, 10, 31, 31}), PixelsOf(Row({10, 20, 30, 40}).Quantize(2)));
    // Halves of twelve levels of a twelfth each: six levels to each half
    // (summed as fractions the six shares fall just short of 1/2).
    EXPECT_EQ((std::vector<int>{3, 3, 3, 3, 3, 3, 9, 9, 9, 9, 9, 9}),
              PixelsOf(Row({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).Quantize(2)));

    // The histogram is the rectangle's: its one interval ends at its top
    // value 128.  Outside it the values stay.
    EXPECT_EQ((std::vector<int>{0, 64, 64, 255}), PixelsOf(f.QuantizeRect(1, 1, 0, 2, 0)));
    EXPECT_TRUE(f.Quantize(0).IsEmpty());
}

TEST(ByteFieldIntensity, DifferencesOfTwoImages)
{
    ByteField a = Image(2, 2, {10, 200, 0, 255});
    ByteField b = Image(2, 2, {30, 100, 255, 0});
    a.SetFormat("%5d");
    IntField d(a.Difference(b));
    EXPECT_EQ((std::vector<int>{-20, 100, -255, 255}), ValuesOf(d));
    EXPECT_STREQ("%5d", d.GetFormat());

    ByteField image(AbsDifferenceImage(a, b));
    EXPECT_EQ((std::vector<int>{20, 100, 255, 255}), PixelsOf(image));
    EXPECT_EQ((std::vector<int>{10, 200, 0, 255}), PixelsOf(a));
    ASSERT_TRUE(a.AbsDifference(b));
    EXPECT_EQ((std::vector<int>{20, 100, 255, 255}), PixelsOf(a));

    ByteField other = Row({1, 2, 3, 4});
    EXPECT_FALSE(a.AbsDifference(other));
    EXPECT_EQ((std::vector<int>{20, 100, 255, 255}), PixelsOf(a));
    EXPECT_TRUE(a.Difference(other).IsEmpty());
    EXPECT_TRUE(AbsDifferenceImage(a, other).IsEmpty());
}

// ---- Marks -------------------------------------------------------------------

TEST(ByteFieldMarks, RectanglesPointsAndDiscs)
{
    ByteField f(4, 3, true);
    ASSERT_TRUE(f.MarkRect(-1, 1, 3, 5));  // clipped to x 0..1, y 1..2
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0}), PixelsOf(f));
    for (auto r : {std::vector<int>{4, 0, 2, 2}, {-3, 0, 3, 1}, {0, 0, 0, 2}, {0, 0, -2, 2}})
        EXPECT_FALSE(f.MarkRect(r[0], r[1], r[2], r[3]));
    EXPECT_FALSE(f.MarkRect(INT_MAX, 0, INT_MAX, 1));

    ByteField p(2, 2, true);
    EXPECT_TRUE(p.MarkPoint(1, 0));
    EXPECT_FALSE(p.MarkPoint(2, 0));
    EXPECT_FALSE(p.MarkPoint(0, -1));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 0}), PixelsOf(p));

    ByteField d(5, 5, true);
    ASSERT_TRUE(d.MarkDisc(2, 2, 2));  // touches all four borders
    EXPECT_EQ((std::vector<int>{0,   255, 255, 255, 0,   255, 255, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 0,   255, 255, 255, 0}),
              PixelsOf(d));
    ByteField one(3, 3, true);
    ASSERT_TRUE(one.MarkDisc(0, 2, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 255, 0, 0}), PixelsOf(one));
    ByteField plus(3, 3, true);
    ASSERT_TRUE(plus.MarkDisc(1, 1, 1));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255, 255, 255, 0, 255, 0}), PixelsOf(plus));
    // A disc that would reach past a border marks nothing.
    ByteField e(5, 5, true);
    for (auto c : {std::vector<int>{1, 2, 2}, {2, 3, 2}, {2, 2, -1}, {5, 2, 0}})
        EXPECT_FALSE(e.MarkDisc(c[0], c[1], c[2]));
    EXPECT_EQ(std::vector<int>(25, 0), PixelsOf(e));
}

namespace {

// The points of a polygon fill: vertices, then the seed.
IntField Points(const std::vector<std::pair<int, int>>& points)
{
    IntField f(2, int(points.size()), false, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        f.rows[i][0] = points[i].first;
        f.rows[i][1] = points[i].second;
    }
    return f;
}

// A U of 12 x 12 pixels: its edges run round the outline, the slot between
// the legs (x 5..6, y 5..10) lies outside.
const std::vector<std::pair<int, int>> kU = {{1, 1},  {10, 1}, {10, 10}, {7, 10},
                                             {7, 4},  {4, 4},  {4, 10},  {1, 10}};

bool OnUEdge(int x, int y)
{
    return (y == 1 && x >= 1 && x <= 10) || (x == 10 && y >= 1 && y <= 10) ||
           (y == 10 && ((x >= 7 && x <= 10) || (x >= 1 && x <= 4))) ||
           (x == 7 && y >= 4 && y <= 10) || (y == 4 && x >= 4 && x <= 7) ||
           (x == 4 && y >= 4 && y <= 10) || (x == 1 && y >= 1 && y <= 10);
}

bool InsideU(int x, int y)
{
    if (OnUEdge(x, y))
        return false;
    bool bar = y >= 2 && y <= 3 && x >= 2 && x <= 9;
    bool legs = y >= 4 && y <= 9 && ((x >= 2 && x <= 3) || (x >= 8 && x <= 9));
    return bar || legs;
}

std::vector<int> Expected(int w, int h, bool (*marked)(int, int))
{
    std::vector<int> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(marked(x, y) ? 255 : 0);
    return v;
}

} // namespace

TEST(ByteFieldMarks, PolygonFillOfAConcavePolygon)
{
    std::vector<std::pair<int, int>> withSeed = kU;
    withSeed.push_back({2, 8});  // in the left leg: the fill reaches the right leg over the bar
    ByteField f(12, 12, true);
    IntField points = Points(withSeed);
    ASSERT_TRUE(f.MarkPolygon(points));
    EXPECT_EQ(Expected(12, 12, InsideU), PixelsOf(f));
    EXPECT_EQ(2, points.rows[8][0]);  // the seed row stays as it was
    EXPECT_EQ(8, points.rows[8][1]);

    // A seed on an edge starts at its first neighbour off the edges: right
    // of (1, 5) lies the left leg.
    withSeed.back() = {1, 5};
    ByteField onEdge(12, 12, true);
    ASSERT_TRUE(onEdge.MarkPolygon(Points(withSeed)));
    EXPECT_EQ(Expected(12, 12, InsideU), PixelsOf(onEdge));

    // A seed outside marks everything outside, the slot included.
    withSeed.back() = {6, 7};
    ByteField outside(12, 12, true);
    ASSERT_TRUE(outside.MarkPolygon(Points(withSeed)));
    EXPECT_EQ(Expected(12, 12, [](int x, int y) { return !OnUEdge(x, y) && !InsideU(x, y); }),
              PixelsOf(outside));
}

TEST(ByteFieldMarks, PolygonFillRefusals)
{
    // The seed alone marks the whole image.
    ByteField all(3, 2, true);
    ASSERT_TRUE(all.MarkPolygon(Points({{1, 1}})));
    EXPECT_EQ(std::vector<int>(6, 255), PixelsOf(all));

    ByteField f(4, 4, true);
    EXPECT_FALSE(f.MarkPolygon(Points({{0, 0}, {3, 0}, {3, 4}, {1, 1}})));  // a vertex outside
    EXPECT_FALSE(f.MarkPolygon(Points({{0, 0}, {3, 0}, {0, 3}, {-1, 1}})));  // the seed outside
    EXPECT_FALSE(f.MarkPolygon(IntField(1, 3, true, 1)));  // one column
    EXPECT_FALSE(f.MarkPolygon(IntField()));
    EXPECT_EQ(std::vector<int>(16, 0), PixelsOf(f));

    // A seed on the edges with no neighbour off them.
    ByteField single(1, 1, true);
    EXPECT_FALSE(single.MarkPolygon(Points({{0, 0}, {0, 0}})));
    EXPECT_EQ(0, single.rows[0][0]);
}

// ---- Masks -------------------------------------------------------------------

TEST(ByteFieldMasks, MakeMaskSetsTheBitsOfTheRangeInsideTheRectangle)
{
    // 3 x 3, values row by row 0..8.
    ByteField f = ImageFrom(3, 3, [](int x, int y) { return 3 * y + x; });
    ByteArray inside(f.MakeMask(2, 5, true));
    ASSERT_EQ(2, inside.length);  // (9 + 7) / 8 bytes
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 1, 0, 0, 0}), BitsOf(inside, 9));
    EXPECT_EQ(0, inside.data[1] & ~1);  // no bit beyond the last pixel

    // Reversed bounds are swapped; the flag clear takes the values outside.
    ByteArray outside(f.MakeMask(5, 2, false));
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0, 0, 1, 1, 1}), BitsOf(outside, 9));

    // Reversed corners are ordered; bits outside the rectangle stay clear.
    ByteArray rect(f.MakeMaskRect(2, 2, 1, 0, 0, 255, true));
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0, 1, 1, 0, 1, 1}), BitsOf(rect, 9));

    // One value: the masks of the extremes of a display image.
    ByteArray equal(f.MakeMask(8, 8, true));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1}), BitsOf(equal, 9));

    EXPECT_TRUE(f.MakeMaskRect(0, 0, 3, 2, 0, 255, true).IsEmpty());
    EXPECT_TRUE(ByteField().MakeMask(0, 255, true).IsEmpty());
}

TEST(ByteFieldMasks, MasksSurviveANewDisplayImage)
{
    // A display image with marks drawn into it gives its mask; the mask set
    // into the display image of another range marks the same pixels, and
    // taken out again it is the same mask.
    ByteField image = ImageFrom(7, 5, [](int x, int y) { return 30 * x + y; });
    ByteField display(image.Stretch(0, 255));
    ASSERT_TRUE(display.MarkDisc(3, 2, 1));
    ASSERT_TRUE(display.MarkPoint(6, 4));
    ByteArray mask(display.MakeMask(255, 255, true));
    ASSERT_EQ(5, mask.length);

    ByteField remapped(image.Stretch(20, 100));
    ASSERT_TRUE(remapped.SetMasked(mask, 255));
    ByteArray again(remapped.MakeMask(255, 255, true));
    EXPECT_EQ(BitsOf(mask, 35), BitsOf(again, 35));
    ByteField plain(image.Stretch(20, 100));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            if (remapped.rows[y][x] != 255) {
                EXPECT_EQ(plain.rows[y][x], remapped.rows[y][x]);
            }
        }
}

TEST(ByteFieldMasks, SetMaskedWritesTheValueIntoMaskedPixels)
{
    ByteField f = Image(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ByteArray mask = MaskOf(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    ASSERT_TRUE(f.SetMasked(mask, 256 + 40));  // the low 8 bits
    EXPECT_EQ((std::vector<int>{40, 2, 3, 4, 40, 6, 7, 8, 40}), PixelsOf(f));

    ByteArray longer(4, true);
    longer.data[0] = 2;
    EXPECT_TRUE(f.SetMasked(longer, 0));
    EXPECT_EQ(0, f.rows[0][1]);
    ByteArray shorter(1, true);
    shorter.data[0] = 0xff;
    EXPECT_FALSE(f.SetMasked(shorter, 0));
    EXPECT_FALSE(f.SetMasked(ByteArray(), 0));
    EXPECT_EQ((std::vector<int>{40, 0, 3, 4, 40, 6, 7, 8, 40}), PixelsOf(f));
}

TEST(ByteFieldMasks, SetMaskedValueResolvesSentinelsAndClamps)
{
    const std::pair<double, int> cases[] = {
        {DBL_MAX, 90}, {-DBL_MAX, 10}, {300.0, 255}, {-5.0, 0},
        {NAN, 0},      {INFINITY, 0},  {7.9, 7},     {255.0, 255},
    };
    ByteArray mask = MaskOf(2, 2, {0, 1, 0, 0});
    for (const auto& c : cases) {
        ByteField f = Image(2, 2, {10, 50, 90, 20});
        ASSERT_TRUE(f.SetMaskedValue(mask, c.first)) << c.first;
        EXPECT_EQ((std::vector<int>{10, c.second, 90, 20}), PixelsOf(f)) << c.first;
    }
    EXPECT_FALSE(ByteField().SetMaskedValue(mask, 1.0));
}

TEST(ByteFieldMasks, PasteCopiesAClippedRectangle)
{
    ByteField src = ImageFrom(4, 4, [](int x, int y) { return 10 * y + x + 1; });
    ByteField f(3, 3, true);
    ASSERT_TRUE(f.Paste(src, 1, 1, 0, 0, 4, 4));  // clipped to 2 x 2
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 2, 0, 11, 12}), PixelsOf(f));

    EXPECT_FALSE(f.Paste(src, 3, 0, 0, 0, 1, 1));  // destination outside
    EXPECT_FALSE(f.Paste(src, 0, 0, 3, 3, 2, 2));  // source rectangle not inside
    EXPECT_FALSE(f.Paste(src, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 2, 0, 11, 12}), PixelsOf(f));

    // Within one image, shifted down and right: read before overwritten.
    ByteField self = ImageFrom(3, 3, [](int x, int y) { return 10 * y + x + 1; });
    ASSERT_TRUE(self.Paste(self, 1, 1, 0, 0, 2, 2));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 11, 1, 2, 21, 11, 12}), PixelsOf(self));
}

TEST(ByteFieldMasks, PasteMaskedByType)
{
    ByteField src = Image(2, 2, {1, 2, 3, 4});
    ByteArray mask = MaskOf(2, 2, {1, 0, 0, 1});
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {1, 9, 9, 4}},
        {1, {9, 2, 3, 9}},
        {2, {255, 9, 9, 255}},
        {3, {9, 255, 255, 9}},
    };
    for (const auto& c : cases) {
        ByteField f = Image(2, 2, {9, 9, 9, 9});
        ASSERT_TRUE(f.PasteMasked(src, 0, 0, 0, 0, 2, 2, mask, c.first)) << c.first;
        EXPECT_EQ(c.second, PixelsOf(f)) << c.first;
    }

    // The bit is taken at the source position.
    ByteField g(3, 1, true);
    ASSERT_TRUE(g.PasteMasked(src, 1, 0, 0, 1, 2, 1, mask, 0));  // source row 1: bits 0, 1
    EXPECT_EQ((std::vector<int>{0, 0, 4}), PixelsOf(g));

    ByteField h = Image(2, 2, {9, 9, 9, 9});
    EXPECT_FALSE(h.PasteMasked(src, 0, 0, 0, 0, 2, 2, mask, 4));
    EXPECT_FALSE(h.PasteMasked(src, 0, 0, 0, 0, 2, 2, ByteArray(), 0));
    ByteField big(3, 3, true);
    EXPECT_FALSE(h.PasteMasked(big, 0, 0, 0, 0, 2, 2, mask, 0));  // mask of 4 bits for 9 pixels
    EXPECT_EQ((std::vector<int>{9, 9, 9, 9}), PixelsOf(h));
}

// ---- Statistics ----------------------------------------------------------------

TEST(ByteFieldStatistics, ExtremesAndTheirFirstPixels)
{
    ByteField f = Image(3, 2, {5, 1, 9, 9, 1, 5});
    int x = 0, y = 0;
    EXPECT_EQ(1, f.Min(&x, &y));
    EXPECT_EQ(1, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(9, f.Max(&x, &y));
    EXPECT_EQ(2, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(9, f.Max());

    EXPECT_EQ(1, f.MinRect(2, 1, 0, 1, &x, &y));  // the bottom row
    EXPECT_EQ(1, x);
    EXPECT_EQ(1, y);
    EXPECT_EQ(9, f.MaxRect(0, 1, 2, 1, &x, &y));
    EXPECT_EQ(0, x);

    EXPECT_EQ(-1, f.MinRect(0, 0, 3, 0, &x, &y));
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, y);
    EXPECT_EQ(-1, ByteField().Max(&x, &y));
    EXPECT_EQ(-1, x);

    ByteArray mask = MaskOf(3, 2, {0, 1, 1, 0, 1, 0});
    EXPECT_EQ(5, f.MinMasked(mask, 0, 0, 2, 1, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(9, f.MaxMasked(mask, 0, 0, 2, 1, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(1, y);
    // Every bit of the rectangle set: no pixel to look at.
    EXPECT_EQ(-1, f.MinMasked(mask, 1, 0, 2, 0, &x, &y));
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, f.MaxMasked(ByteArray(), 0, 0, 2, 1));
}

TEST(ByteFieldStatistics, SumsOfLargeImagesNeedMoreThanAnInt)
{
    // 30000 x 300 pixels of 255 sum to 2 295 000 000, beyond INT_MAX.
    ByteField big(30000, 300, false);
    ASSERT_TRUE(big.IsOk());
    memset(big.rows[0], 255, size_t(30000) * 300);
    EXPECT_EQ(2295000000LL, big.Sum());
    EXPECT_EQ(2295000000LL, big.SumRect(0, 0, 29999, 299));
    ByteArray none((30000 * 300 + 7) / 8, true);
    EXPECT_EQ(2295000000LL, big.SumMasked(none, 0, 0, 29999, 299));
    int count = 0;
    double mean = 0.0;
    ASSERT_EQ(0, big.RegionStatistics(0, 0, 29999, 299, &count, nullptr, nullptr, &mean, nullptr));
    EXPECT_EQ(9000000, count);
    EXPECT_EQ(255.0, mean);
}

TEST(ByteFieldStatistics, SumsOfRectanglesAndUnmaskedPixels)
{
    ByteField f = Image(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(21, f.Sum());
    EXPECT_EQ(16, f.SumRect(2, 1, 1, 0));
    EXPECT_EQ(-1, f.SumRect(0, 0, 0, 2));
    EXPECT_EQ(-1, ByteField().Sum());

    ByteArray mask = MaskOf(3, 2, {1, 0, 1, 0, 1, 1});
    EXPECT_EQ(6, f.SumMasked(mask, 0, 0, 2, 1));
    EXPECT_EQ(-1, f.SumMasked(mask, 2, 0, 2, 1));  // every bit set
    EXPECT_EQ(-1, f.SumMasked(ByteArray(), 0, 0, 2, 1));

    DoubleArray columns(Image(2, 2, {1, 2, 3, 4}).ColumnSums());
    EXPECT_EQ((std::vector<double>{4, 6}), ValuesOf(columns));
    EXPECT_EQ(KIND_ABEL_INTEGRAL, columns.kind);
    DoubleArray rows(Image(2, 2, {1, 2, 3, 4}).RowSums());
    EXPECT_EQ((std::vector<double>{3, 7}), ValuesOf(rows));
    EXPECT_EQ(KIND_ABEL_INTEGRAL, rows.kind);
    EXPECT_TRUE(ByteField().RowSums().IsEmpty());
}

TEST(ByteFieldStatistics, RegionStatistics)
{
    InitFloatingPoint();  // the invalid value of a single pixel's deviation
    ByteField f = Image(3, 2, {1, 2, 99, 3, 4, 99});
    int count = 0;
    double mn = 0, mx = 0, mean = 0, deviation = 0;
    ASSERT_EQ(0, f.RegionStatistics(1, 1, 0, 0, &count, &mn, &mx, &mean, &deviation));
    EXPECT_EQ(4, count);
    EXPECT_EQ(1.0, mn);
    EXPECT_EQ(4.0, mx);
    EXPECT_DOUBLE_EQ(2.5, mean);
    EXPECT_DOUBLE_EQ(std::sqrt(5.0 / 3.0), deviation);

    ASSERT_EQ(0, f.RegionStatistics(2, 0, 2, 0, &count, &mn, &mx, &mean, &deviation));
    EXPECT_EQ(1, count);
    EXPECT_EQ(99.0, mean);
    EXPECT_TRUE(std::isnan(deviation));

    EXPECT_EQ(1, f.RegionStatistics(0, 0, 3, 1, &count, &mn, &mx, &mean, &deviation));
    EXPECT_EQ(1, ByteField().RegionStatistics(0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                              nullptr));
}

// ---- Grey values as 2D data ------------------------------------------------------

TEST(ByteFieldIntensity, GreyValuesAs2DData)
{
    ByteField f = Image(2, 2, {0, 3, 255, 7});
    f.SetFormat("%3d");
    DoubleField values(f.ToDoubleField());
    EXPECT_EQ(KIND_2D_DATA, values.kind);
    EXPECT_STREQ("%.6g", values.GetFormat());  // an image's int format is not for doubles
    EXPECT_EQ((std::vector<double>{0, 3, 255, 7}),
              std::vector<double>(values.rows[0], values.rows[0] + 4));

    DoubleField squares(f.SquareRect(1, 1, 1, 0));  // the right column
    EXPECT_EQ((std::vector<double>{0, 9, 255, 49}),
              std::vector<double>(squares.rows[0], squares.rows[0] + 4));
    DoubleField all(f.Square());
    EXPECT_EQ(65025.0, all.rows[1][0]);

    DoubleField roots(f.ApplyFunctionRect([](double v) { return std::sqrt(v); }, 0, 0, 1, 0));
    EXPECT_EQ((std::vector<double>{0, std::sqrt(3.0), 255, 7}),
              std::vector<double>(roots.rows[0], roots.rows[0] + 4));
    EXPECT_EQ(KIND_2D_DATA, roots.kind);

    EXPECT_TRUE(f.ApplyFunction(nullptr).IsEmpty());
    EXPECT_TRUE(f.SquareRect(0, 0, 0, 2).IsEmpty());
    EXPECT_TRUE(ByteField().ToDoubleField().IsEmpty());
}
