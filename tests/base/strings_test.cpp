/*
 * Tests the ownership rules of NewString and FilePtr and the text helpers that allocate their
 * results. Copying or assigning either owner moves the pointer and leaves the source null, so only
 * one object frees or closes it. NewString equality and order are checked with null as a value
 * separate from the empty text. FilePtr's opening is checked with names that would block or never
 * end; those checks run in EXPECT_EXIT's forked child through BoundedChild, so a blocked open
 * stays in that child.
 */
#include "base/strings.h"

#include "tests/data/boundedchild.h"
#include "tests/data/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

TEST(NewString, CopyAndAssignmentMoveTheText)
{
    NewString a;
    // StrDupReserve with 0 extra characters gives a plain copy.
    a = StrDupReserve("abc", 0);
    // Copy construction takes the text from a, and the assignment below does the same to b.
    NewString b(a);
    EXPECT_EQ(nullptr, a.data);
    EXPECT_STREQ("abc", b.data);
    NewString c;
    c = b;
    EXPECT_EQ(nullptr, b.data);
    EXPECT_STREQ("abc", c.data);
}

TEST(NewString, EqualityTreatsNullAsAbsent)
{
    NewString null1, null2, empty, x;
    empty = StrDupReserve("", 0);
    x = StrDupReserve("x", 0);
    // Two nulls are equal, and a null differs from an empty text in either order. Equal texts in
    // separate blocks compare equal.
    EXPECT_TRUE(null1 == null2);
    EXPECT_FALSE(null1 == empty);
    EXPECT_FALSE(empty == null1);
    NewString x2;
    x2 = StrDupReserve("x", 0);
    EXPECT_TRUE(x == x2);
}

TEST(NewString, OrderPutsNullLastAndEmptyFirst)
{
    // v[1] stays null and must sort after every text.
    std::vector<NewString> v(4);
    v[0] = StrDupReserve("b", 0);
    v[2] = StrDupReserve("", 0);
    v[3] = StrDupReserve("\xE4", 0);  // compared as unsigned: after 'b'
    std::sort(v.begin(), v.end(), [](const NewString& a, const NewString& b) { return a < b; });
    EXPECT_STREQ("", v[0].data);
    EXPECT_STREQ("b", v[1].data);
    EXPECT_STREQ("\xE4", v[2].data);
    EXPECT_EQ(nullptr, v[3].data);
}

TEST(NewString, FillConstructorUsesAbsoluteCount)
{
    // A negative count is used by its size, so -3 gives three characters. 0 gives an empty text,
    // not a null.
    NewString five(5, ' '), three(-3, 'x'), none(0, ' ');
    EXPECT_STREQ("     ", five.data);
    EXPECT_STREQ("xxx", three.data);
    EXPECT_STREQ("", none.data);
}

TEST(TextFunctions, NullCountsAsEmpty)
{
    NewString s;
    // A null part counts as empty, so even two nulls give an empty text, not a null.
    s = StrCat2(nullptr, nullptr);
    EXPECT_STREQ("", s.data);
    s = StrCat3("a", nullptr, "c");
    EXPECT_STREQ("ac", s.data);
    s = StrCat5("a", "b", "c", "d", "e");
    EXPECT_STREQ("abcde", s.data);
}

TEST(TextFunctions, StrDupReserveLeavesRoomAfterTheText)
{
    NewString s;
    s = StrDupReserve("abc", 1);
    EXPECT_STREQ("abc", s.data);
    s.data[3] = 'd';  // the spare character is writable
    s.data[4] = '\0';
    EXPECT_STREQ("abcd", s.data);
}

TEST(FilePtr, ClosesExactlyOnceAfterAMove)
{
    char name[] = "/tmp/fenk-fileptr-XXXXXX";
    // mkstemp creates the file and fills in the X's. Only the name is kept, and the file is
    // removed at the end.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        FilePtr a(name, "wb");
        ASSERT_NE(nullptr, a.File());
        // b takes the stream from a, so leaving the block closes it once, through b.
        FilePtr b(a);
        EXPECT_EQ(nullptr, a.File());
        EXPECT_NE(nullptr, b.File());
        fputs("x", b.File());
    }
    // A null FILE* and a failed open both leave File() null.
    FilePtr none(static_cast<FILE*>(nullptr));
    EXPECT_EQ(nullptr, none.File());
    FilePtr missing("/nonexistent/folder/file", "rb");
    EXPECT_EQ(nullptr, missing.File());
    unlink(name);
}

TEST(FilePtr, OpensRegularFilesOnlyAndNeverWaits)
{
    TempFolder tmp;
    std::string fifo = tmp.path + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string plain = tmp.File("plain", "abc");
    std::string fresh = tmp.path + "/fresh";
    const struct {
        std::string name;
        const char* mode;
        bool opens;
    } cases[] = {
        // A FIFO waits for a partner in the open; /dev/zero never ends.
        {fifo, "rb", false},      {fifo, "wb", false},     {fifo, "r+b", false},
        {"/dev/zero", "rb", false}, {"/dev/null", "wb", false}, {tmp.path, "rb", false},
        {plain, "rb", true},      {plain, "ab", true},     {fresh, "w+b", true},
        {tmp.path + "/missing", "rb", false},
    };
    // The lambda writes a wrongly opened case to stderr and returns 1, and returns 2 when the
    // plain file does not read back as "abc". The child must exit with 0.
    EXPECT_EXIT(_exit(BoundedChild(10, 0, 0, [&] {
                    for (const auto& c : cases) {
                        FilePtr f(c.name.c_str(), c.mode);
                        if ((f.File() != nullptr) != c.opens) {
                            fprintf(stderr, "%s %s\n", c.name.c_str(), c.mode);
                            return 1;
                        }
                    }
                    // What opens reads and writes as a blocking stream.
                    char text[4] = {};
                    FilePtr read(plain.c_str(), "rb");
                    // Reading 3 bytes into a zeroed buffer of 4 leaves it terminated for strcmp.
                    return fread(text, 1, 3, read.File()) == 3 && !strcmp(text, "abc") ? 0 : 2;
                })),
                ::testing::ExitedWithCode(0), "");
}
