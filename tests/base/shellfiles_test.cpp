// The readers of the shell's own files: preferences lines, the recent-file
// list and protocol texts, read without the toolkit.
#include "base/shellfiles.h"
#include "base/strings.h"

#include "tests/data/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// A stream that reads text (fmemopen refuses an empty one).
FilePtr Stream(std::string& text)
{
    // tmpfile gives an empty stream that can be read. The text is taken by reference because the
    // memory stream reads the string's own buffer, which must outlive the stream.
    return FilePtr(text.empty() ? tmpfile() : fmemopen(&text[0], text.size(), "rb"));
}

using Marks = std::vector<std::pair<size_t, PreferenceMark>>;

// Collects every label index and mark that the reader reports for text and, when read is given,
// whether the reader returned success.
Marks PreferenceLines(std::string text, const std::vector<std::string>& labels,
                      bool* read = nullptr)
{
    FilePtr in = Stream(text);
    Marks marks;
    bool ok = ReadPreferenceLines(in.File(), labels,
                                  [&](size_t label, PreferenceMark mark) {
                                      marks.emplace_back(label, mark);
                                  });
    if (read)
        *read = ok;
    return marks;
}

} // namespace

TEST(ShellFiles, PreferenceLines)
{
    // The order of the labels matters, because "&Zoom Window" contains "Window" and comes before
    // it. The empty label at index 2 matches nothing.
    const std::vector<std::string> labels = {"&Zoom Window", "Window", "", "&Mask"};
    // The two long cases show a read of 1999 characters at a time. With 1999 x's first, the label
    // starts a new piece and is found. With 1996, "&Mask" runs across the 1999th character and is
    // not found.
    struct Case {
        const char* what;
        std::string text;
        Marks marks;
    } cases[] = {
        {"the written form", "&Zoom Window                    Not Checked\n&Mask  Checked\n",
         {{0, PREFERENCE_NOT_CHECKED}, {3, PREFERENCE_CHECKED}}},
        {"a line counts for the first label in their order", "Window &Zoom Window Checked\n",
         {{0, PREFERENCE_CHECKED}}},
        {"anywhere in the line, in any order", "Not Checked -- &Mask\n",
         {{3, PREFERENCE_NOT_CHECKED}}},
        {"the marks are case-sensitive", "&Mask  checked\n&Mask\n",
         {{3, PREFERENCE_INVALID}, {3, PREFERENCE_INVALID}}},
        {"lines without a label are passed over; an empty label matches none",
         "nothing here\n\n\r\nChecked\n", {}},
        {"a last line without its line end counts", "&Mask Checked", {{3, PREFERENCE_CHECKED}}},
        {"beyond 1999 characters the rest is a line of its own",
         std::string(1999, 'x') + "&Mask Checked\n", {{3, PREFERENCE_CHECKED}}},
        {"a label cut at the 1999th character is not found",
         std::string(1996, 'x') + "&Mask Checked\n", {}},
        {"text after a NUL is not looked at", std::string("x\0&Mask Checked\n", 16), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool read = false;
        EXPECT_EQ(c.marks, PreferenceLines(c.text, labels, &read));
        // Every case is a successful read, even those that report no marks.
        EXPECT_TRUE(read);
    }
}

TEST(ShellFiles, PreferenceFileThatCannotBeRead)
{
    auto none = [](size_t, PreferenceMark) { ADD_FAILURE() << "no line expected"; };
    // A null stream and a stream whose read fails both give false, and neither calls back.
    EXPECT_FALSE(ReadPreferenceLines(nullptr, {"a"}, none));
    // A folder opened by stdio gives a stream whose reading fails: that
    // is no success.
    TempFolder tmp;
    FilePtr folder(fopen(tmp.path.c_str(), "rb"));
    ASSERT_NE(nullptr, folder.File());
    EXPECT_FALSE(ReadPreferenceLines(folder.File(), {"a"}, none));
}

TEST(ShellFiles, RecentFileList)
{
    using List = std::vector<std::string>;
    const std::string longest(2040, 'p');
    // The list holds at most four paths. Reading stops at a line over 2040 characters, at a
    // carriage return, or at a last line with no line end, and the paths read before the stop are
    // kept. So an over-long first line gives an empty list.
    struct Case {
        const char* what;
        std::string text;
        List paths;
    } cases[] = {
        {"oldest first, empty lines and any path kept", "/a b/c\n\nrelative\n",
         {"/a b/c", "", "relative"}},
        {"four lines at most", "1\n2\n3\n4\n5\n", {"1", "2", "3", "4"}},
        {"a line without its line end is not read", "/a\n/b", {"/a"}},
        {"a carriage return ends the list", "/a\n/b\r\n/c\n", {"/a"}},
        {"2040 characters fit", longest + "\n/b\n", {longest, "/b"}},
        {"2041 do not, and end the list", longest + "x\n/b\n", {}},
        {"backslashes separate folders", "C:\\data\\x.pha\n", {"C:/data/x.pha"}},
        {"an empty file", "", {}},
    };
    // The cases are taken by non-const reference because Stream needs a writable buffer.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilePtr in = Stream(c.text);
        EXPECT_EQ(c.paths, ReadRecentFileList(in.File()));
    }
}

TEST(ShellFiles, ProtocolText)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"any text, line ends as they are", "\nline\r\nä\xff\n", "\nline\r\nä\xff\n"},
        {"the text ends at a NUL", std::string("ab\0cd", 5), "ab"},
        {"longer than one block", std::string(200000, 'x') + "end",
         std::string(200000, 'x') + "end"},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // text starts as "old" to show that a read replaces the text and does not add to it.
        std::string text = "old";
        EXPECT_TRUE(ReadProtocolFile(tmp.File("Protocol", c.bytes).c_str(), text));
        EXPECT_EQ(c.text, text);
    }
    std::string text;
    EXPECT_TRUE(ReadProtocolFile(tmp.File("empty", "").c_str(), text));
    EXPECT_EQ("", text);
    // A null stream is a failed read.
    EXPECT_FALSE(ReadProtocolText(nullptr, text));
}

TEST(ShellFiles, ProtocolFileThatIsNoPlainFileIsNotRead)
{
    TempFolder tmp;
    std::string pipe = tmp.path + "/pipe";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // Each would wait for a writer or never end.
    for (const std::string& name : {pipe, std::string("/dev/zero"), tmp.path,
                                     tmp.path + "/missing"}) {
        SCOPED_TRACE(name);
        std::string text = "old";
        EXPECT_FALSE(ReadProtocolFile(name.c_str(), text));
        // Even a refused file leaves text empty.
        EXPECT_EQ("", text);
    }
    std::string text;
    EXPECT_FALSE(ReadProtocolFile(nullptr, text));
}
