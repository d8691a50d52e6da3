/*
 * Tests the path helpers, whose results are new texts. Take gives each result to a NewString owner
 * and copies it into a std::string first, so a null result reads as "(null)" and refusals compare
 * like any other text. The cases cover splitting names with either kind of slash, building names
 * and changing their extension, relative and absolute forms against a base and the round trip
 * between them, and numbered frame names. They also turn a file-dialog selection or a wildcard
 * folder into a list of existing files, using real files in a TempFolder.
 */
#include "base/paths.h"

#include "tests/data/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes over a new text of the functions under test; "(null)" for null.
std::string Take(char* text)
{
    // The owner frees the text when Take returns, which happens after the return value has been
    // copied from it.
    NewString owner;
    owner = text;
    return text ? std::string(text) : std::string("(null)");
}

// Copies the list's entries in order and shows a null entry as "(null)".
std::vector<std::string> Names(tEntry<NewString>& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.At(i).data ? list.At(i).data : "(null)");
    return out;
}

} // namespace

TEST(Paths, NameParts)
{
    // Each row gives the results of the four splitters for one path. "(null)" as the extension
    // means the last name part has no dot, as in "/a.b/file", while "file." has an extension that
    // is present but empty.
    struct Case {
        const char* path;
        const char* withoutExtension;
        const char* extension;
        const char* directory;
        const char* fileName;
    } cases[] = {
        {"/a.b/file", "/a.b/file", "(null)", "/a.b", "file"},
        {"file.txt", "file", "txt", "", "file.txt"},
        {"/x/file.", "/x/file", "", "/x", "file."},
        {"/x/f.tar.gz", "/x/f.tar", "gz", "/x", "f.tar.gz"},
        {"/f.bin", "/f", "bin", "/", "f.bin"},
        {"/data/", "/data/", "(null)", "/data", ""},
        {"D:\\a.b\\file", "D:\\a.b\\file", "(null)", "D:\\a.b", "file"},
        {"D:\\x\\f.pha", "D:\\x\\f", "pha", "D:\\x", "f.pha"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.withoutExtension, Take(RemoveExtension(c.path)));
        EXPECT_EQ(c.extension, Take(GetExtension(c.path)));
        EXPECT_EQ(c.directory, Take(GetDirectory(c.path)));
        EXPECT_EQ(c.fileName, Take(GetFileName(c.path)));
    }
    // For a null path, each splitter returns an empty text, not a null.
    EXPECT_EQ("", Take(RemoveExtension(nullptr)));
    EXPECT_EQ("", Take(GetExtension(nullptr)));
    EXPECT_EQ("", Take(GetDirectory(nullptr)));
    EXPECT_EQ("", Take(GetFileName(nullptr)));
}

TEST(Paths, RemoveExtensionLeavesASpareCharacter)
{
    NewString base;
    // RemoveExtension allocates one character more than the stem needs, so adding one digit stays
    // inside the block.
    base = RemoveExtension("/s/f9.bin");
    strcat(base.data, "0");  // the room that a carry of the frame number takes
    EXPECT_STREQ("/s/f90", base.data);
}

TEST(Paths, BuildingNames)
{
    // The folder may end with a separator or not. An empty or null folder gives just the name, an
    // empty extension adds no dot, and backslashes in the folder or the name become slashes.
    EXPECT_EQ("/data/f.bin", Take(BuildPath("/data/", "f", "bin")));
    EXPECT_EQ("/data/f.bin", Take(BuildPath("/data", "f", "bin")));
    EXPECT_EQ("/data/f", Take(BuildPath("/data", "f", "")));
    EXPECT_EQ("f", Take(BuildPath("", "f")));
    EXPECT_EQ("f.bin", Take(BuildPath(nullptr, "f", "bin")));
    EXPECT_EQ("D:/data/run/f.bin", Take(BuildPath("D:\\data\\", "run\\f", "bin")));

    // ReplaceExtension accepts the new extension with or without its dot. It adds one where the
    // last name part has none, keeps the name when the extension is null, and leaves an empty path
    // empty.
    EXPECT_EQ("/a/f.m2p", Take(ReplaceExtension("/a/f.pha", "m2p")));
    EXPECT_EQ("/a/f.bin", Take(ReplaceExtension("/a/f.pha", ".bin")));
    EXPECT_EQ("/a.b/f.x", Take(ReplaceExtension("/a.b/f", "x")));
    EXPECT_EQ("/a/f.pha", Take(ReplaceExtension("/a/f.pha", nullptr)));
    EXPECT_EQ("", Take(ReplaceExtension("", "bin")));

    char slash[] = "/a/", plain[] = "/a", back[] = "a\\", empty[] = "";
    // RemoveTrailingSlash returns true for any text that is not empty, whether or not a '/' or
    // '\\' was removed, as "/a" shows. Only empty and null texts give false.
    EXPECT_TRUE(RemoveTrailingSlash(slash));
    EXPECT_STREQ("/a", slash);
    EXPECT_TRUE(RemoveTrailingSlash(plain));
    EXPECT_STREQ("/a", plain);
    EXPECT_TRUE(RemoveTrailingSlash(back));
    EXPECT_STREQ("a", back);
    EXPECT_FALSE(RemoveTrailingSlash(empty));
    EXPECT_FALSE(RemoveTrailingSlash(nullptr));

    char commas[] = "a,b,,c,";
    // The return value is the number of characters removed, 4 commas here, and the text is closed
    // up in place.
    EXPECT_EQ(4, RemoveChar(commas, ','));
    EXPECT_STREQ("abc", commas);
    EXPECT_EQ(0, RemoveChar(nullptr, ','));
}

TEST(Paths, MakeRelativePath)
{
    // Relative results use '/' whatever separators the input has. If only one of path and base is
    // rooted, the path comes back unchanged. An empty path or an empty base gives an empty text.
    struct Case {
        const char* path;
        const char* base;
        const char* relative;
    } cases[] = {
        {"/data/run1/f.bin", "/data", "run1/f.bin"},
        {"/data/run1/f.bin", "/data/run2", "../run1/f.bin"},
        {"/data/run1/f.bin", "data", "/data/run1/f.bin"},  // one rooted, one not
        {"/data", "/data/run1", "../"},
        {"/data", "/data", ""},
        {"/data//run1///f.bin", "/data/", "run1/f.bin"},  // runs of separators
        {"\\data\\run1\\f.bin", "/data", "run1/f.bin"},  // a stored name
        {"/Data/f", "/data", "../Data/f"},               // case counts
        {"/d/x", "/e/data", "../../d/x"},
        {"a/b/f", "a/c", "../b/f"},
        {"", "/a", ""},
        {"/a", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " against " + c.base);
        EXPECT_EQ(c.relative, Take(MakeRelativePath(c.path, c.base)));
    }
}

TEST(Paths, MakeRelativePathTakesAnyDepthOfBase)
{
    std::string base, parents;
    for (int i = 0; i < 300; ++i) {
        base += "/d";
        parents += "../";
    }
    // 300 levels put 300 "../" before the name, so the 901-character result must come back
    // complete.
    EXPECT_EQ(parents + "x", Take(MakeRelativePath("/x", base.c_str())));
}

TEST(Paths, MakeAbsolutePath)
{
    // Each ".." removes one folder of the base, and a trailing separator on the base changes
    // nothing. At the root, ".." stays at the root. Against a relative base a ".." with no folder
    // left to remove is kept, so "../../x" against "a" gives "../x".
    struct Case {
        const char* path;
        const char* base;
        const char* absolute;
    } cases[] = {
        {"../run1/f.bin", "/data/run2", "/data/run1/f.bin"},
        {"/e/x", "/data", "/e/x"},
        {"x.bin", "/a/b/c", "/a/b/c/x.bin"},
        {"../../x.bin", "/a/b/c", "/a/x.bin"},
        {"..\\run1\\f.bin", "/data/run2", "/data/run1/f.bin"},  // a stored name
        {"../x", "/a/b/", "/a/x"},
        {"../../../x", "/a", "/x"},  // the root has no parent
        {"..", "/a/b", "/a"},
        {"..x/f", "/a", "/a/..x/f"},  // ".." only as a whole component
        {"../../x", "a", "../x"},      // above a relative base
        {"f", "/", "/f"},
        {"", "/a", ""},
        {"f", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " against " + c.base);
        EXPECT_EQ(c.absolute, Take(MakeAbsolutePath(c.path, c.base)));
    }
}

TEST(Paths, RelativeAndAbsoluteRoundTrip)
{
    // MakeAbsolutePath must undo MakeRelativePath against the same base, for paths below, beside
    // and above the base and in another tree.
    const char* paths[] = {"/data/run1/f.bin", "/data/f.bin", "/x/y/z.bin", "/data/run2/sub/f"};
    for (const char* path : paths) {
        NewString relative;
        relative = MakeRelativePath(path, "/data/run2");
        EXPECT_EQ(path, Take(MakeAbsolutePath(relative.data, "/data/run2"))) << relative.data;
    }
}

TEST(Paths, NumberedFileNames)
{
    // The number is the run of digits that ends the file name before its extension. next is that
    // number plus one, keeping leading zeros (009 becomes 010) and growing on a carry (99 becomes
    // 100). A file name without such digits gives an empty next and -1, even when the folder
    // contains digits. Past the int range, next is still built but the number reads -1.
    struct Case {
        const char* name;
        const char* next;
        int number;
    } cases[] = {
        {"/s/frame009.bin", "/s/frame010.bin", 9},
        {"frame99.bin", "frame100.bin", 99},
        {"frame.bin", "", -1},
        {"a12.bin", "a13.bin", 12},
        {"007.bin", "008.bin", 7},
        {"f9.", "f10.", 9},
        {"/s/123", "/s/124", 123},
        {"/s1/frame", "", -1},
        {"/s1/.bin", "", -1},
        {"a99999999999999999999.bin", "a100000000000000000000.bin", -1},  // beyond int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.next, Take(NextNumberedFileName(c.name)));
        EXPECT_EQ(c.number, GetFileNumber(c.name));
    }
}

TEST(Paths, SetFileNumber)
{
    // With the last argument true, the number is written over the end of the stem in place. Over
    // digits it is padded with zeros to the same count, as 001 becomes 012. Over other characters
    // it takes only its own digits, so "ab" with 7 becomes "a7".
    EXPECT_EQ("f012.bin", Take(SetFileNumber("f001.bin", 12, 0, true)));
    EXPECT_EQ("x005", Take(SetFileNumber("x123", 5, 0, true)));
    EXPECT_EQ("a7.bin", Take(SetFileNumber("ab.bin", 7, 0, true)));
    EXPECT_EQ("/s/f999.bin", Take(SetFileNumber("/s/f001.bin", 999, 0, true)));
    // Wider than the file name: refused rather than written into the folder.
    EXPECT_EQ("(null)", Take(SetFileNumber("f.bin", 12, 0, true)));
    EXPECT_EQ("(null)", Take(SetFileNumber("/s/f.bin", 12, 0, true)));

    // With false, the number is added after the stem, padded with zeros to the given width, where
    // 0 means no padding. A number wider than a nonzero width is refused, as 12 in width 1. A name
    // without a dot gets a trailing one, and numbers past the int range are written in full.
    EXPECT_EQ("f0010012.bin", Take(SetFileNumber("f001.bin", 12, 4, false)));
    EXPECT_EQ("f00112.bin", Take(SetFileNumber("f001.bin", 12, 0, false)));
    EXPECT_EQ("(null)", Take(SetFileNumber("f001.bin", 12, 1, false)));
    EXPECT_EQ("f12.", Take(SetFileNumber("f", 12, 2, false)));
    EXPECT_EQ("f3000000000.bin", Take(SetFileNumber("f.bin", 3000000000u, 0, false)));
}

TEST(Paths, SplitFileSelection)
{
    TempFolder tmp;
    std::string a = tmp.File("a.bin"), b = tmp.File("b.bin");
    NewString folder;

    // Folder, NUL, names each ended by NUL, and a final NUL.
    std::string multi = tmp.path + '\0' + "a.bin" + '\0' + "missing.bin" + '\0' + "b.bin" +
                        '\0' + '\0';
    // In the multi-name form, each name is joined to the folder, names of files that don't exist
    // are dropped, the given order is kept, and the folder is reported through the second
    // argument.
    tEntry<NewString>& files = SplitFileSelection(multi.c_str(), &folder);
    EXPECT_EQ((std::vector<std::string>{a, b}), Names(files));
    EXPECT_EQ(tmp.path, folder.data);

    // One absolute path to an existing file makes a selection of one entry, and its folder is
    // reported the same way.
    EXPECT_EQ(std::vector<std::string>{b}, Names(SplitFileSelection(b.c_str(), &folder)));
    EXPECT_EQ(tmp.path, folder.data);

    EXPECT_TRUE(Names(SplitFileSelection("b.bin", nullptr)).empty());  // not absolute
    EXPECT_TRUE(Names(SplitFileSelection((tmp.path + "/missing").c_str(), nullptr)).empty());
    // A null folder pointer is accepted.
    SplitFileSelection(b.c_str(), nullptr);
    EXPECT_TRUE(Names(SplitFileSelection(nullptr, nullptr)).empty());
    EXPECT_TRUE(Names(SplitFileSelection("", nullptr)).empty());
}

TEST(Paths, SplitFileSelectionKeepsEveryNameOfALongSelection)
{
    TempFolder tmp;
    std::string multi = tmp.path + '\0';
    std::vector<std::string> expected;
    // 125 names make a selection of more than a thousand characters, and every name must come
    // back.
    for (int i = 0; i < 125; ++i) {
        char name[16];
        snprintf(name, sizeof name, "f%03d.bin", i);
        expected.push_back(tmp.File(name));
        multi += std::string(name) + '\0';
    }
    multi += '\0';
    EXPECT_EQ(expected, Names(SplitFileSelection(multi.c_str(), nullptr)));
}

TEST(Paths, ListFiles)
{
    TempFolder tmp;
    std::string a = tmp.File("a.bin"), b = tmp.File("b.pha"), c = tmp.File("c");
    // Neither the dot file nor the folder is listed, although the folder's name matches *.bin.
    tmp.File(".hidden");
    tmp.Folder("sub.bin");

    std::string folder = tmp.path + "/";
    // A folder path lists the plain files in it.
    EXPECT_EQ((std::vector<std::string>{a, b, c}), Names(ListFiles(&folder[0])));
    EXPECT_EQ(tmp.path, folder.c_str());  // the trailing '/' was removed in place

    // "*.*" also matches a name without a dot, as "c", and "?" matches exactly one character.
    std::string all = tmp.path + "/*.*", bins = tmp.path + "/*.bin", one = tmp.path + "/?.pha";
    EXPECT_EQ((std::vector<std::string>{a, b, c}), Names(ListFiles(&all[0])));
    EXPECT_EQ(std::vector<std::string>{a}, Names(ListFiles(&bins[0])));
    EXPECT_EQ(std::vector<std::string>{b}, Names(ListFiles(&one[0])));

    // A plain file, a missing folder and a wildcard in the folder part each give an empty list.
    std::string file = a, missing = tmp.path + "/nothing", wildFolder = tmp.path + "*/a.bin";
    EXPECT_TRUE(Names(ListFiles(&file[0])).empty());
    EXPECT_TRUE(Names(ListFiles(&missing[0])).empty());
    EXPECT_TRUE(Names(ListFiles(&wildFolder[0])).empty());
    char empty[] = "";
    EXPECT_TRUE(Names(ListFiles(empty)).empty());
    EXPECT_TRUE(Names(ListFiles(nullptr)).empty());
}
