/*
 * Tests the shared 2D field base through a minimal subclass: sizes from 1 to 30000 per side with a
 * protocol line otherwise, parsing a typed size, corner ordering, rectangle checks, and the text
 * size header that WriteHeader emits and ReadHeader parses, including where ReadHeader leaves the
 * stream.
 */
#include "data/basefield.h"
#include "data/doublearray.h"
#include "base/strings.h"

#include "datafiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The base alone, as every field class builds on it.
class PlainField : public BaseField {
public:
    // Supplies only the two overrides so the base members can be called; GetProfile just hands
    // back the static result.
    PlainField(int w, int h) : BaseField(w, h) {}
    DoubleArray& GetProfile(int, int, int, int) override { return DoubleArray::Result(); }
    bool IsOk() const override { return IsValidSize(width, height); }
};

} // namespace

TEST(BaseField, ATypedSizeIsItsWholePartOnlyWhenFiniteAndAValidSize)
{
    const double inf = std::numeric_limits<double>::infinity();
    // TypedFieldSize accepts only finite values whose truncated whole part is 1..30000, so 0.99
    // fails, and size is expected to stay 0 on failure.
    const struct {
        double value;
        bool valid;
        int size;
    } cases[] = {{100.9, true, 100},  {50.2, true, 50},   {1.0, true, 1},
                 {30000.9, true, 30000}, {0.99, false, 0}, {-3.0, false, 0},
                 {30001.0, false, 0}, {DBL_MAX, false, 0}, {inf, false, 0},
                 {-inf, false, 0},    {std::nan(""), false, 0}, {4.0e9, false, 0}};
    for (const auto& c : cases) {
        int size = 0;
        EXPECT_EQ(c.valid, TypedFieldSize(c.value, &size)) << c.value;
        EXPECT_EQ(c.size, size) << c.value;
    }
}

TEST(BaseField, SizesFromOneTo30000AndTheProtocolLineOtherwise)
{
    const struct {
        int w, h;
        bool valid;
    } cases[] = {{30000, 1, true}, {1, 30000, true}, {30001, 1, false}, {0, 5, false},
                 {5, -1, false}};
    for (const auto& c : cases) {
        ProtocolCapture protocol;
        // An invalid size writes a protocol line naming width and height, and a valid one writes
        // nothing.
        EXPECT_EQ(c.valid, PlainField(c.w, c.h).IsValidSize()) << c.w << " x " << c.h;
        std::string expected = c.valid ? ""
                                       : "\nInvalid Dimension Encountered for 2D Data (width = " +
                                             std::to_string(c.w) +
                                             ", height = " + std::to_string(c.h);
        EXPECT_EQ(expected, protocol.text());
    }
}

TEST(BaseField, RectangleTests)
{
    PlainField f(10, 10);
    int x0 = 5, y0 = 7, x1 = 2, y1 = 3;
    // OrderCorners swaps so that x0 <= x1 and y0 <= y1; with x 12 outside the 10-wide field it
    // returns false, though the swap still happens.
    EXPECT_TRUE(f.OrderCorners(x0, y0, x1, y1));
    EXPECT_EQ((std::vector<int>{2, 3, 5, 7}), (std::vector<int>{x0, y0, x1, y1}));
    x0 = 12, y0 = 0, x1 = 3, y1 = 3;
    EXPECT_FALSE(f.OrderCorners(x0, y0, x1, y1));
    EXPECT_EQ((std::vector<int>{3, 0, 12, 3}), (std::vector<int>{x0, y0, x1, y1}));

    // IsRectInside takes an origin, a width and a height: 0, 0, 10, 10 fills the field exactly,
    // while an origin of 1 or a width of 0 fails.
    EXPECT_TRUE(f.IsRectInside(0, 0, 10, 10));
    EXPECT_FALSE(f.IsRectInside(1, 0, 10, 10));
    EXPECT_FALSE(f.IsRectInside(0, 0, 0, 10));
    EXPECT_FALSE(f.IsRectInside(-1, 0, 2, 2));
    EXPECT_TRUE(f.IsWholeField(0, 0, 10, 10));
    EXPECT_FALSE(f.IsWholeField(0, 0, 10, 9));
    EXPECT_TRUE(f.IsInside(9, 0));
    EXPECT_FALSE(f.IsInside(10, 0));
    EXPECT_FALSE(f.IsInside(0, -1));
}

TEST(BaseField, SizeHeaders)
{
    FilePtr out(tmpfile());
    // A null or empty format writes just the size, and any other format is appended after it.
    ASSERT_TRUE(PlainField(3, 4).WriteHeader(out.File(), nullptr));
    ASSERT_TRUE(PlainField(3, 4).WriteHeader(out.File(), "%.6g"));
    ASSERT_TRUE(PlainField(3, 4).WriteHeader(out.File(), ""));
    EXPECT_EQ(" 3 4\n 3 4 %.6g\n 3 4\n", ContentsOf(out.File()));
    ProtocolCapture protocol;
    EXPECT_FALSE(PlainField(0, 4).WriteHeader(out.File(), nullptr));
    EXPECT_NE("", protocol.text());

    // ReadHeader takes spaces, semicolons, commas and a leading line feed as separators, ignores a
    // trailing format, and needs two valid sizes ended by a line feed.
    const struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {" 12 34 %.6g\nrest", true, 12, 34},
        {"\n;12,34\n", true, 12, 34},
        {" 30000 1\n", true, 30000, 1},
        {" 30001 1\n", false, 0, 0},
        {" 0 5\n", false, 0, 0},
        {" 12 34", false, 0, 0},  // no line feed
        {" 12\n", false, 0, 0},
        {" 1234\n", false, 0, 0},
    };
    for (const auto& c : cases) {
        FilePtr in(StreamWith(c.text));
        int w = 0, h = 0;
        EXPECT_EQ(c.ok, BaseField::ReadHeader(in.File(), &w, &h)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.w, w);
            EXPECT_EQ(c.h, h);
        }
    }
    // After a successful read the stream stands at the first body byte.
    FilePtr rest(StreamWith(" 2 2 %d\nXY"));
    int w, h;
    ASSERT_TRUE(BaseField::ReadHeader(rest.File(), &w, &h));
    EXPECT_EQ('X', fgetc(rest.File()));  // the body begins after the line feed
}
