#include "data/bytefield.h"

#include "data/arrays.h"

#include "bytefields.h"

#include <gtest/gtest.h>

#include <vector>

// ---- Copies ----------------------------------------------------------------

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

// ---- Masks -----------------------------------------------------------------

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
