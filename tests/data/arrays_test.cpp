/*
 * Exercises the one-dimensional arrays and bit masks: length validation with its protocol line,
 * ownership that moves on copy, buffer adoption, results handed back through a static per-class
 * result, short and int conversions, mask rectangles and symmetrisation, and the binary mask file.
 * A mask stores pixel k = y * w + x as bit k & 7 of byte k >> 3, and the Mask and IsSet helpers
 * build and read that layout directly. ProtocolCapture collects the lines the arrays emit, so each
 * test checks for exactly one message or for none.
 */
#include "data/arrays.h"
#include "data/filekinds.h"
#include "base/strings.h"

#include "datafiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the bytes into ints so gtest can compare and print them; an empty array gives an empty
// vector without reading data.
std::vector<int> BytesOf(const ByteArray& a)
{
    if (a.IsEmpty())
        return {};
    return std::vector<int>(a.data, a.data + a.length);
}

// A w x h mask with the given pixels set.
ByteArray Mask(int w, int h, std::initializer_list<std::pair<int, int>> set)
{
    // Zero-filled and rounded up to whole bytes: a 3 x 3 mask needs (9 + 7) / 8 = 2 bytes.
    ByteArray m((w * h + 7) / 8, true);
    for (auto [x, y] : set) {
        int k = y * w + x;
        // For w = 3, pixel (2, 2) is k = 8, which is bit 0 of byte 1.
        m.data[k >> 3] |= (unsigned char)(1 << (k & 7));
    }
    return m;
}

// Reads back the bit Mask sets, with no bounds check, so callers keep x and y inside the mask.
bool IsSet(const ByteArray& m, int w, int x, int y)
{
    int k = y * w + x;
    return (m.data[k >> 3] >> (k & 7)) & 1;
}

} // namespace

TEST(Arrays, InvalidLengthsGiveEmptyArraysAndOneProtocolLine)
{
    // 0 and negative lengths fail, as does one past the largest valid length, 900000032, which is
    // checked below.
    for (int n : {0, -1, 900000033}) {
        // A fresh capture for each length, so each iteration sees only its own single line.
        ProtocolCapture protocol;
        ByteArray a(n, true);
        EXPECT_TRUE(a.IsEmpty()) << n;
        EXPECT_EQ("\nInvalid Dimension Encountered for 1D Data (length = " + std::to_string(n) + ")",
                  protocol.text());
    }
    EXPECT_TRUE(BaseArray::IsValidLength(900000032));
    EXPECT_FALSE(BaseArray::IsValidLength(900000033));

    ProtocolCapture protocol;
    // A valid zero-filled array emits nothing, which the empty protocol text at the end confirms.
    IntArray five(5, true);
    ASSERT_TRUE(five.IsOk());
    EXPECT_EQ(5, five.length);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0, five.data[i]);
    EXPECT_EQ("", protocol.text());
}

TEST(Arrays, CopyingMovesAndAdoptingTakesTheBuffer)
{
    ShortArray a(3, true);
    a.data[2] = 7;
    // Copy construction transfers the buffer and leaves the source with null data and length 0.
    ShortArray b(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(nullptr, a.data);
    EXPECT_EQ(0, a.length);
    ASSERT_EQ(3, b.length);
    EXPECT_EQ(7, b.data[2]);
    ShortArray c;
    // Assignment moves in the same way and empties b.
    c = b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(7, c.data[2]);
    c.Create(2, true);  // frees the three shorts first
    EXPECT_EQ(2, c.length);

    int* buffer = new int[4]{1, 2, 3, 4};
    // Adopting takes ownership and nulls the caller's pointer, so the buffer cannot be freed
    // twice.
    IntArray adopted(buffer, 4);
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(4, adopted.data[3]);

    int* refused = new int[2];
    ProtocolCapture protocol;
    // An invalid length still consumes the buffer and reports the same invalid-dimension line as
    // construction does.
    adopted.Adopt(refused, 0);  // the buffer is freed, the array emptied
    EXPECT_EQ(nullptr, refused);
    EXPECT_TRUE(adopted.IsEmpty());
    EXPECT_NE(std::string::npos, protocol.text().find("(length = 0)"));
}

// Copy and CopyRange return a reference to ByteArray::Result(), which each call overwrites;
// constructing from it moves the bytes out and leaves it empty.
TEST(Arrays, ResultsComeBackInTheStaticResultOfTheClass)
{
    ByteArray a(4, false);
    for (int i = 0; i < 4; ++i)
        a.data[i] = (unsigned char)(10 + i);

    ByteArray copy(a.Copy());
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13}), BytesOf(copy));
    EXPECT_TRUE(ByteArray::Result().IsEmpty());  // moved out

    // CopyRange(lo, hi) includes both ends, so 2..3 gives the two bytes 12 and 13.
    a.CopyRange(1, 2);
    ByteArray& second = a.CopyRange(2, 3);  // only the last result stays
    EXPECT_EQ((std::vector<int>{12, 13}), BytesOf(second));
    // A range of the static result itself is read before it is replaced.
    EXPECT_EQ((std::vector<int>{13}), BytesOf(ByteArray::Result().CopyRange(1, 1)));

    // A negative start, reversed bounds and an end equal to the length all give an empty result;
    // the CopyRange(0, 0) before each call leaves a one-byte result that a failure would have to
    // clear.
    for (auto [lo, hi] : {std::pair{-1, 2}, {2, 1}, {0, 4}}) {
        a.CopyRange(0, 0);
        EXPECT_TRUE(a.CopyRange(lo, hi).IsEmpty()) << lo << ".." << hi;
    }
    ByteArray empty;
    // Refills the static result, so the copy of the empty array below must clear it to pass.
    a.Copy();
    EXPECT_TRUE(empty.Copy().IsEmpty());

    // Detach(true) returns a deep copy and keeps a intact; Detach(false) hands over the buffer
    // itself and empties a.
    ByteArray deep(a.Detach(true));
    EXPECT_TRUE(a.IsOk());
    ByteArray taken(a.Detach(false));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(BytesOf(deep), BytesOf(taken));
}

TEST(Arrays, ShortAndIntConversions)
{
    int* values = new int[4]{-1, 70000, -70000, 32767};
    IntArray ints(values, 4);
    // Narrowing keeps the low 16 bits: 70000 is 0x11170, leaving 0x1170 = 4464, and -70000 wraps
    // the same way.
    ShortArray shorts(ints.ToShortArray());
    ASSERT_EQ(4, shorts.length);
    EXPECT_EQ(-1, shorts.data[0]);
    EXPECT_EQ(short(70000 & 0xFFFF), shorts.data[1]);
    EXPECT_EQ(short(-70000 & 0xFFFF), shorts.data[2]);
    EXPECT_EQ(32767, shorts.data[3]);

    // Widening cannot restore the lost bits, so 4464 comes back rather than 70000.
    IntArray back(shorts.ToIntArray());
    ASSERT_EQ(4, back.length);
    EXPECT_EQ(-1, back.data[0]);
    EXPECT_EQ(4464, back.data[1]);
    EXPECT_TRUE(ShortArray().ToIntArray().IsEmpty());
}

TEST(Masks, BitLayoutAndCounting)
{
    // 3 x 3 mask, 2 bytes: pixel (2, 2) is bit 8, bit 0 of the second byte.
    ByteArray m = Mask(3, 3, {{2, 2}});
    EXPECT_EQ((std::vector<int>{0, 1}), BytesOf(m));
    // The two-byte mask fits 3 x 3 and 4 x 4, which both need two bytes, but not 5 x 5, which
    // needs four.
    EXPECT_TRUE(m.FitsSize(3, 3));
    EXPECT_FALSE(m.FitsSize(5, 5));
    EXPECT_TRUE(m.FitsSize(4, 4));  // 16 bits fill the same two bytes

    m.data[0] = m.data[1] = 0xFF;  // the seven spare bits never count
    // CountBitsRect(x0, y0, x1, y1, w, h) counts inclusive of both corners, given in either order;
    // the full 3 x 3 gives 9 although all 16 bits are set.
    EXPECT_EQ(9, m.CountBitsRect(0, 0, 2, 2, 3, 3));
    EXPECT_EQ(9, m.CountBitsRect(2, 2, 0, 0, 3, 3));
    // The corners (1, 0) and (1, 1) span one column of two rows.
    EXPECT_EQ(2, m.CountBitsRect(1, 0, 1, 1, 3, 3));
    // Corners outside the mask, a mask too short for w x h, or an empty mask each return -1
    // instead of a count.
    EXPECT_EQ(-1, m.CountBitsRect(0, 0, 3, 2, 3, 3));  // outside
    EXPECT_EQ(-1, m.CountBitsRect(-1, 0, 2, 2, 3, 3));
    EXPECT_EQ(-1, m.CountBitsRect(0, 0, 2, 2, 5, 5));  // mask too short
    EXPECT_EQ(-1, ByteArray().CountBitsRect(0, 0, 0, 0, 1, 1));
}

TEST(Masks, OrInvertAndRectangles)
{
    ByteArray a = Mask(4, 2, {{0, 0}});
    ByteArray b = Mask(4, 2, {{3, 1}});
    // Or merges bitwise and refuses a mask of a different length; the 4 x 2 mask is one byte, and
    // pixel (3, 1) is its bit 7.
    ASSERT_TRUE(a.Or(b));
    EXPECT_EQ((std::vector<int>{0x81}), BytesOf(a));
    ByteArray shorter;
    EXPECT_FALSE(a.Or(shorter));
    // Invert flips every bit, so 0x81 becomes 0x7E.
    ASSERT_TRUE(a.Invert());
    EXPECT_EQ((std::vector<int>{0x7E}), BytesOf(a));

    // 4 x 4 mask: invert the block x 1..2, y 1..3 given by reversed corners.
    ByteArray m = Mask(4, 4, {{1, 1}});
    // The arguments are x0, y0, x1, y1 and w, with limits taken from the array's length; the
    // reversed corners cover x 1..2 and y 1..3, and the already set (1, 1) turns off.
    ASSERT_TRUE(m.InvertBitsRect(2, 3, 1, 1, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x <= 2 && y >= 1;
            bool expected = inside && !(x == 1 && y == 1);
            EXPECT_EQ(expected, IsSet(m, 4, x, y)) << x << "," << y;
        }
    // Clearing x 0..3, y 2..3 leaves (2, 1) as the only set pixel of the inverted block.
    ASSERT_TRUE(m.ClearBitsRect(0, 2, 3, 3, 4));
    EXPECT_EQ(1, m.CountBitsRect(0, 0, 3, 3, 4, 4));

    std::vector<int> before = BytesOf(m);
    // Each refused call returns false and leaves the bytes unchanged, which the comparison with
    // before checks.
    EXPECT_FALSE(m.InvertBitsRect(-1, 0, 1, 1, 4));
    EXPECT_FALSE(m.InvertBitsRect(0, 0, 1, 1, 0));
    EXPECT_FALSE(m.ClearBitsRect(0, 0, 3, 4, 4));  // last bit beyond the mask
    EXPECT_EQ(before, BytesOf(m));
}

TEST(Masks, Symmetrisation)
{
    ByteArray u = Mask(4, 1, {{0, 0}});
    // With true the mirror image is OR-ed in, so pixel 0 gains pixel 3 and the byte is 0x09; with
    // false only pixels set on both sides survive, so a lone pixel vanishes.
    ASSERT_TRUE(u.SymmetrizeLeftRight(4, 1, true));
    EXPECT_EQ((std::vector<int>{0x09}), BytesOf(u));
    ByteArray i = Mask(4, 1, {{0, 0}});
    ASSERT_TRUE(i.SymmetrizeLeftRight(4, 1, false));
    EXPECT_EQ((std::vector<int>{0x00}), BytesOf(i));

    ByteArray tb = Mask(2, 3, {{1, 0}, {0, 1}});
    // Row y mirrors onto row h - 1 - y: (1, 0) adds (1, 2), (0, 1) in the middle row stays, and
    // three pixels are set in all.
    ASSERT_TRUE(tb.SymmetrizeTopBottom(2, 3, true));
    EXPECT_TRUE(IsSet(tb, 2, 1, 2));
    EXPECT_TRUE(IsSet(tb, 2, 0, 1));  // the middle row stays as it was
    EXPECT_EQ(3, tb.CountBitsRect(0, 0, 1, 2, 2, 3));

    // Odd 3 x 3: the centre is its own mirror image and keeps its value;
    // the middle column pairs (1, 0) with (1, 2).
    ByteArray p = Mask(3, 3, {{0, 0}, {1, 1}, {1, 0}});
    // (x, y) pairs with (w-1-x, h-1-y): (0, 0) adds (2, 2) and (1, 0) adds (1, 2), so with the
    // centre five pixels are set; with false, (1, 0) loses its partnerless bit.
    ASSERT_TRUE(p.SymmetrizePoint(3, 3, true));
    EXPECT_EQ(5, p.CountBitsRect(0, 0, 2, 2, 3, 3));
    EXPECT_TRUE(IsSet(p, 3, 2, 2));
    EXPECT_TRUE(IsSet(p, 3, 1, 2));
    ByteArray q = Mask(3, 3, {{0, 0}, {1, 1}, {1, 0}, {2, 2}});
    ASSERT_TRUE(q.SymmetrizePoint(3, 3, false));
    EXPECT_EQ(3, q.CountBitsRect(0, 0, 2, 2, 3, 3));
    EXPECT_FALSE(IsSet(q, 3, 1, 0));

    // The empty 3 x 3 mask has two bytes, and 5 x 5 needs four.
    EXPECT_FALSE(Mask(3, 3, {}).SymmetrizePoint(5, 5, true));  // too short
}

TEST(Masks, CutRectClipsTheBlockToBothMasks)
{
    ByteArray m = Mask(4, 4, {{2, 2}, {3, 3}, {1, 1}});
    // In these calls the arguments read as source size, source corner, result size, result corner
    // and block size; the 3 x 3 block from (2, 2) is clipped to the 2 x 2 result, carrying (2, 2)
    // and (3, 3) to (0, 0) and (1, 1).
    ByteArray cut(m.CutRect(4, 4, 2, 2, 2, 2, 0, 0, 3, 3));
    ASSERT_TRUE(cut.FitsSize(2, 2));
    EXPECT_TRUE(IsSet(cut, 2, 0, 0));
    EXPECT_TRUE(IsSet(cut, 2, 1, 1));
    EXPECT_EQ(2, cut.CountBitsRect(0, 0, 1, 1, 2, 2));

    // The 1 x 1 block at source (1, 1) lands at (2, 2) of a 3 x 3 result.
    ByteArray placed(m.CutRect(4, 4, 1, 1, 3, 3, 2, 2, 1, 1));
    EXPECT_EQ(1, placed.CountBitsRect(0, 0, 2, 2, 3, 3));
    EXPECT_TRUE(IsSet(placed, 3, 2, 2));

    // Each case gives an empty mask: a source corner at x 4 or -1, a result corner at x 2 of the
    // 2-wide result, or a 5 x 5 source that the two-byte mask cannot hold.
    for (auto args : std::vector<std::vector<int>>{{4, 4, 4, 0, 2, 2, 0, 0, 1, 1},
                                                   {4, 4, 0, 0, 2, 2, 2, 0, 1, 1},
                                                   {4, 4, -1, 0, 2, 2, 0, 0, 1, 1},
                                                   {5, 5, 0, 0, 2, 2, 0, 0, 1, 1}})
        EXPECT_TRUE(m.CutRect(args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                              args[7], args[8], args[9])
                        .IsEmpty());
}

TEST(MaskFiles, ThreeBytesMakeAnEightByteFile)
{
    ByteArray m(3, false);
    m.data[0] = 0x01;
    m.data[1] = 0x0A;  // a line feed inside the body
    m.data[2] = 0xFF;
    FilePtr f(tmpfile());
    // Write emits "ms", the byte count and a line feed, then the raw bytes: 5 header bytes plus 3
    // body bytes make the eight.
    ASSERT_TRUE(m.Write(f.File()));
    EXPECT_EQ(std::string("ms 3\n\x01\x0A\xFF", 8), ContentsOf(f.File()));

    rewind(f.File());
    // ThisFileReadId consumes the id and leaves the stream at the length for ReadBinary.
    ASSERT_EQ(0x205, ThisFileReadId(f.File()));
    ByteArray back;
    back.ReadBinary(f.File());
    EXPECT_EQ(BytesOf(m), BytesOf(back));
    EXPECT_STREQ("Binary Mask (*.msk)|*.msk", back.GetFileFilter());
    // Only a non-empty mask reports a file filter or writes.
    EXPECT_EQ(nullptr, ByteArray().GetFileFilter());
    EXPECT_FALSE(ByteArray().Write(f.File()));
}

TEST(MaskFiles, BadFilesLoadAsEmptyArraysWithoutAMessage)
{
    // Each body follows the id, which is already read: short data, zero, negative, too large,
    // unparsable lengths and a missing line feed.
    const std::string bodies[] = {
        std::string(" 4\n\x01\x02\x03", 6),  // one byte short
        " 0\n",
        " -3\n\x01",
        " 900000033\n\x01",
        " 900000032\n\x01\x02",  // a huge claim is never allocated
        " 99999999999999\n\x01",
        " x\n\x01",
        " 3",
        "",
    };
    for (const std::string& body : bodies) {
        ProtocolCapture protocol;
        FilePtr f(StreamWith(body));
        // Starts non-empty, so a failed read must empty it, and silently, unlike construction with
        // a bad length.
        ByteArray m(2, true);
        m.ReadBinary(f.File());
        EXPECT_TRUE(m.IsEmpty()) << body;
        EXPECT_EQ("", protocol.text()) << body;
    }
}
