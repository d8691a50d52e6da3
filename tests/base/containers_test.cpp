/*
 * Checks the growable list tEntry, the row matrices made and freed by tMatrix, tCopyMatrix and
 * tFreeMatrix, and tVector. The tests tell apart Count(), which ends at the last element that
 * holds a string, and count, the number of slots the list has. Constructing one container from
 * another takes over its storage and leaves the source empty. Matrix rows lie in one block whose
 * bookkeeping sits just in front of the first row, and tFreeMatrix checks it.
 */
#include "base/containers.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

NewString Text(const char* s)
{
    NewString n;
    n = StrDupReserve(s, 0);
    return n;
}

} // namespace

TEST(tEntry, AtGrowsExactlyAndKeepsElements)
{
    tEntry<NewString> list(100);
    list.At(3) = Text("three");
    EXPECT_EQ(4, list.Count());
    // An index beyond count grows the list to exactly that index plus one: 150 gives count 151,
    // while Count() stays 4 because element 3 is still the last one set.
    list.At(150);
    EXPECT_EQ(151, list.count);
    EXPECT_STREQ("three", list.At(3).data);
    EXPECT_EQ(4, list.Count());
    // A negative index reaches the same slot as its positive value.
    EXPECT_EQ(&list.At(3), &list.At(-3));
}

TEST(tEntry, CountEraseAndInsert)
{
    tEntry<NewString> list(10);
    list.At(0) = Text("a");
    list.At(5) = Text("f");
    EXPECT_EQ(6, list.Count());
    // Emptying element 5 leaves element 0 as the last one set, so Count() falls to 1. Erase() with
    // no index empties every slot but keeps all 10 of them.
    list.Erase(5);
    EXPECT_EQ(1, list.Count());
    list.Erase();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(10, list.count);

    for (int i = 0; i < 10; ++i)
        list.At(i) = Text(std::string(1, char('a' + i)).c_str());
    // The slots from 2 up move one place higher: count becomes 11, slot 2 is empty, "c" moves to
    // slot 3 and "j" to slot 10.
    list.Insert(2);
    EXPECT_EQ(11, list.count);
    EXPECT_EQ(nullptr, list.At(2).data);
    EXPECT_STREQ("c", list.At(3).data);
    EXPECT_STREQ("j", list.At(10).data);
}

TEST(tEntry, SortClipsTheRangeAndPutsNullsLast)
{
    tEntry<NewString> list(10);
    const char* names[] = {"d", nullptr, "b", "a", nullptr, "c", "e", "", "z", "y"};
    for (int i = 0; i < 10; ++i)
        if (names[i])
            list.At(i) = Text(names[i]);
    // The end 100 is clipped to the 10 slots. The empty string sorts before "a", and the two empty
    // slots go to the end.
    list.Sort(0, 100);
    const char* sorted[] = {"", "a", "b", "c", "d", "e", "y", "z"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(sorted[i], list.At(i).data) << i;
    EXPECT_EQ(nullptr, list.At(8).data);
    EXPECT_EQ(nullptr, list.At(9).data);
}

TEST(tEntry, MoveLeavesTheSourceEmpty)
{
    tEntry<NewString> a(3);
    a.At(1) = Text("x");
    tEntry<NewString> b(a);
    EXPECT_EQ(0, a.count);
    EXPECT_EQ(nullptr, a.items);
    EXPECT_STREQ("x", b.At(1).data);
}

TEST(RowMatrix, LayoutCopyAndRefusals)
{
    double** m = nullptr;
    ASSERT_NE(nullptr, tMatrix(m, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            m[y][x] = 10 * y + x;
    EXPECT_EQ(m[0] + 4, m[1]);  // one block, rows in order
    // Copies the 2 by 2 part that starts at column 1 and row 1, so c[0][0] is m[1][1] = 11 and
    // c[1][1] is m[2][2] = 22.
    double** c = tCopyMatrix(m, 1, 1, 2, 2);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(11, c[0][0]);
    EXPECT_EQ(22, c[1][1]);
    tFreeMatrix(c);
    EXPECT_EQ(nullptr, c);
    tFreeMatrix(m);
    tFreeMatrix(m);  // a null matrix is left alone

    // A pointer that is not null shows that a refused tMatrix writes nullptr into its argument.
    double** z = reinterpret_cast<double**>(1);
    EXPECT_EQ(nullptr, tMatrix(z, 0, 5));
    EXPECT_EQ(nullptr, z);
    EXPECT_EQ(nullptr, tMatrix(z, 1 << 30, 1 << 30));  // more than memory can hold
    EXPECT_EQ(nullptr, tCopyMatrix<double>(nullptr, 0, 0, 1, 1));
}

// A kernel that writes in front of its matrix damages the block's
// bookkeeping; releasing the block then stops the program instead of
// freeing or unmapping whatever the damaged bookkeeping names.
TEST(RowMatrixDeathTest, AWriteInFrontOfTheBlockStopsItsRelease)
{
    for (int rows : {4, 1024}) {  // a block from the heap, a mapped one
        double** m = nullptr;
        ASSERT_NE(nullptr, tMatrix(m, 512, rows));
        double* block = m[0];
        // The word is put back afterwards so that the last free of each loop releases the block
        // normally.
        const double kept = block[-1];
        block[-1] = 0.5;
        EXPECT_DEATH(tFreeMatrix(m), "") << rows;
        block[-1] = kept;
        tFreeMatrix(m);
    }
}

TEST(tVector, SizesAndResize)
{
    tVector<int> v(5);
    EXPECT_EQ(5, v.count);
    tVector<int> none(0);
    EXPECT_EQ(nullptr, none.data);
    v.Resize(0);
    EXPECT_EQ(0, v.count);
    v.Resize(3);
    EXPECT_EQ(3, v.count);
    tVector<int> moved(v);
    EXPECT_EQ(0, v.count);
    EXPECT_EQ(3, moved.count);
}

TEST(tEntry, AtBeyondTheCountableGivesTheScratchElement)
{
    tEntry<NewString> list(2);
    list.At(1) = Text("kept");
    // INT_MIN gives a slot outside the list that starts empty; the list keeps its count and its
    // elements.
    NewString& scratch = list.At(INT_MIN);
    EXPECT_EQ(nullptr, scratch.data);
    EXPECT_EQ(2, list.count);
    EXPECT_STREQ("kept", list.At(1).data);
}
