// The ".fpl" list: what the reader takes from hand-made bytes, what the
// writer puts out byte for byte, and the re-basing of names when a pool is
// saved into another folder, also when the save fails.
#include "addressspace.h"
#include "data/datafiles.h"
#include "data/tempfolder.h"
#include "filepool/filepool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

std::vector<std::string> Names(const FilePool& pool)
{
    std::vector<std::string> out;
    for (int i = 0; i < pool.Count(); ++i)
        out.push_back(pool.entries.items[i].name.data);
    return out;
}

std::unique_ptr<FilePool> ReadBytes(const std::string& bytes, const char* name)
{
    FilePtr f(StreamWith(bytes));
    return std::unique_ptr<FilePool>(FilePool::Read(f.File(), name));
}

void Add(FilePool& pool, const char* name)
{
    poolFile* e = pool.entries.Slot(pool.Count());
    ASSERT_NE(nullptr, e);
    e->name = StrDupReserve(name, 0);
}

std::string Written(const FilePool& pool, const char* name, int mode)
{
    FilePtr f(tmpfile());
    tEntry<NewString> rebased;
    EXPECT_EQ(2, pool.Write(f.File(), name, mode, rebased));
    return ContentsOf(f.File());
}

}  // namespace

TEST(PoolList, TheReaderTakesOnePathPerLineAndRefusesWhatIsNoList)
{
    const std::string longFirstLine = " relative" + std::string(1991, 'x');  // 2000 characters
    const std::string longPath(1950, 'p');
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"wrong id", "IG relative\na.pic", false, {}},
        {"id alone, cut short", "P", false, {}},
        {"no mode word", "PO\na.pic\nb.pic", false, {}},
        {"mode word past the first 1999 characters",
         "PO" + std::string(1995, ' ') + "absolute\na.pic", false, {}},
        {"no entries", "PO relative", true, {}},
        {"both words", "PO relative absolute\n/data/pools/a.pic\n/data/b.pic", true,
         {"a.pic", "../b.pic"}},
        {"CR LF, empty lines and a final line break",
         "PO relative\r\n\r\na.pic\r\n\n\rimg/b.pic\r\n", true, {"a.pic", "img/b.pic"}},
        {"the 2000th character of the first line starts a path", "PO" + longFirstLine + "\na.pic",
         true, {"x", "a.pic"}},
        {"a path longer than 1900 characters stays whole", "PO relative\n" + longPath, true,
         {longPath}},
        {"a line longer than any path is dropped",
         "PO relative\na.pic\n" + std::string(5000, 'q') + "\nb.pic", true, {"a.pic", "b.pic"}},
        // Resolved against /data/pools, "../../" and 4091 letters name a
        // path of 4092 bytes, which the system can open.
        {"a relative line is judged by the path it names",
         "PO relative\n../../" + std::string(4091, 'r') + "\n../" + std::string(4090, 's'), true,
         {"../../" + std::string(4091, 'r')}},
        {"a line holding a NUL is dropped", std::string("PO relative\na\0b\nc.pic", 21), true,
         {"c.pic"}},
        {"both separators", "PO relative\nimg\\sub/a.pic\n..\\b.pha", true,
         {"img/sub/a.pic", "../b.pha"}},
        {"absolute paths come back relative", "PO absolute\n/data/pools\\img/a.pic\n\\data\\b.pha",
         true, {"img/a.pic", "../b.pha"}},
        {"the list's own folder names no file", "PO absolute\n/data/pools\n/data/pools/\n/data/a.pic",
         true, {"../a.pic"}},
        {"a drive letter is no root here", "PO absolute\nD:\\data\\a.pic", true,
         {"D:/data/a.pic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FilePool> pool = ReadBytes(c.bytes, "/data/pools/list.fpl");
        ASSERT_EQ(c.read, pool != nullptr);
        if (!pool)
            continue;
        EXPECT_EQ(c.names, Names(*pool));
        EXPECT_STREQ("/data/pools/list.fpl", pool->fileName.data);
    }
}

TEST(PoolList, ALongAbsoluteNameReadsBackAfterARelativeSave)
{
    // Kept relative, the name gains "../../" and is longer than any path;
    // the path it names is not.
    const std::string absolute = "/" + std::string(4091, 'a');
    std::unique_ptr<FilePool> pool = ReadBytes("PO relative\n" + absolute, "/data/pools/list.fpl");
    ASSERT_NE(nullptr, pool);
    ASSERT_EQ(1, pool->Count());
    const std::string written = Written(*pool, "/data/pools/list.fpl", POOL_RELATIVE);
    std::unique_ptr<FilePool> back = ReadBytes(written, "/data/pools/list.fpl");
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(Names(*pool), Names(*back));
    NewString path;
    path = back->AbsolutePath(0);
    EXPECT_EQ(absolute, path.data);
}

TEST(PoolList, AReadListGrowsFromFiftyInStepsOfTen)
{
    struct Case {
        int names;
        int room;
    };
    for (Case c : {Case{0, 50}, Case{40, 50}, Case{41, 51}, Case{50, 51}, Case{51, 61}, Case{61, 71}}) {
        std::string bytes = "PO relative";
        for (int i = 0; i < c.names; ++i)
            bytes += "\nf" + std::to_string(i);
        std::unique_ptr<FilePool> pool = ReadBytes(bytes, "/p/list.fpl");
        ASSERT_NE(nullptr, pool);
        EXPECT_EQ(c.names, pool->Count());
        EXPECT_EQ(c.room, pool->entries.count) << c.names << " names";
    }
}

TEST(PoolListDeathTest, AListThatMemoryCannotHoldIsNotReadAtAll)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's heap of small blocks ignores the address-space cap";
    std::string bytes = "PO relative";
    for (int i = 0; i < 5000; ++i)
        bytes += "\nfolder/file" + std::to_string(i) + ".pic";
    EXPECT_EXIT(
        {
            FilePtr f(StreamWith(bytes));
            if (!f.File() || !LimitAddressSpace(64 << 10))
                _exit(2);
            FilePool* pool = FilePool::Read(f.File(), "/p/list.fpl");
            _exit(pool ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // With memory enough, the same bytes are read whole.
    std::unique_ptr<FilePool> pool = ReadBytes(bytes, "/p/list.fpl");
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(5000, pool->Count());
}

TEST(PoolList, TheWriterPutsOutTheIdTheModeAndOnePathPerLine)
{
    FilePool pool;
    pool.fileName = StrDupReserve("/data/p/list.fpl", 0);
    Add(pool, "img/a.pic");
    Add(pool, "../b.pha");
    EXPECT_EQ("PO relative\nimg/a.pic\n../b.pha", Written(pool, "/data/p/list.fpl", POOL_RELATIVE));
    EXPECT_EQ("PO absolute\n/data/p/img/a.pic\n/data/b.pha",
              Written(pool, "/data/p/list.fpl", POOL_ABSOLUTE));
    // Any mode other than absolute writes relative names.
    EXPECT_EQ("PO relative\nimg/a.pic\n../b.pha", Written(pool, "/data/p/list.fpl", 7));

    FilePool empty;
    empty.fileName = StrDupReserve("/data/p/list.fpl", 0);
    EXPECT_EQ("PO absolute", Written(empty, "/data/p/list.fpl", POOL_ABSOLUTE));
}

TEST(PoolList, APoolSavedIntoASubfolderIsRebasedAndReopensToTheSameFiles)
{
    TempFolder dir;
    const std::string a = dir.File("a.pic");
    const std::string b = dir.File("b.pic");
    dir.Folder("sub");
    FilePool pool;
    pool.fileName = StrDupReserve((dir.path + "/list.fpl").c_str(), 0);
    Add(pool, "a.pic");
    Add(pool, "b.pic");
    ASSERT_TRUE(pool.Save((dir.path + "/list.fpl").c_str(), POOL_RELATIVE));
    EXPECT_EQ("PO relative\na.pic\nb.pic", dir.Read(dir.path + "/list.fpl"));

    const std::string moved = dir.path + "/sub/list.fpl";
    ASSERT_TRUE(pool.Save(moved.c_str(), POOL_RELATIVE));
    EXPECT_EQ("PO relative\n../a.pic\n../b.pic", dir.Read(moved));
    EXPECT_EQ((std::vector<std::string>{"../a.pic", "../b.pic"}), Names(pool));
    EXPECT_EQ(moved, pool.fileName.data);

    std::unique_ptr<FilePool> back(FilePool::Load(moved.c_str()));
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(2, back->Count());
    NewString path;
    path = back->AbsolutePath(0);
    EXPECT_EQ(a, path.data);
    path = back->AbsolutePath(1);
    EXPECT_EQ(b, path.data);

    // Saved in absolute mode, the list names the files wherever it goes.
    ASSERT_TRUE(pool.Save(moved.c_str(), POOL_ABSOLUTE));
    EXPECT_EQ("PO absolute\n" + a + "\n" + b, dir.Read(moved));
    EXPECT_EQ((std::vector<std::string>{"../a.pic", "../b.pic"}), Names(pool));
}

namespace {

// A pool in dir, saved there as list.fpl, that then fails to save to target:
// the old list is byte for byte as it was, the names are those of before and
// still name the same files, the pool keeps its file name.
void ExpectAFailedSaveChangesNothing(const TempFolder& dir, FilePool& pool,
                                     const std::string& target)
{
    const std::string old = dir.Read(dir.path + "/list.fpl");
    const std::vector<std::string> names = Names(pool);
    EXPECT_FALSE(pool.Save(target.c_str(), POOL_RELATIVE));
    EXPECT_EQ(old, dir.Read(dir.path + "/list.fpl"));
    EXPECT_EQ(names, Names(pool));
    EXPECT_EQ(dir.path + "/list.fpl", pool.fileName.data);
    NewString path;
    path = pool.AbsolutePath(0);
    EXPECT_EQ(dir.path + "/a.pic", path.data);
}

void MakeSavedPool(const TempFolder& dir, FilePool& pool, int entries)
{
    dir.File("a.pic");
    pool.fileName = StrDupReserve((dir.path + "/list.fpl").c_str(), 0);
    Add(pool, "a.pic");
    for (int i = 1; i < entries; ++i)
        Add(pool, ("folder/with/a/rather/long/name/file" + std::to_string(i) + ".pic").c_str());
    ASSERT_TRUE(pool.Save(pool.fileName.data, POOL_RELATIVE));
}

}  // namespace

TEST(PoolList, ASaveThatCannotStartLeavesTheOldListAndTheNames)
{
    TempFolder dir;
    FilePool pool;
    MakeSavedPool(dir, pool, 2);
    dir.File("plain");
    // The folder of the target is a regular file: this fails for root too.
    ExpectAFailedSaveChangesNothing(dir, pool, dir.path + "/plain/list.fpl");
}

TEST(PoolList, ANameHoldingALineBreakIsRefusedAndTheOldListKept)
{
    TempFolder dir;
    FilePool pool;
    MakeSavedPool(dir, pool, 2);
    Add(pool, "two\nlines.pic");
    const std::string old = dir.Read(dir.path + "/list.fpl");
    EXPECT_FALSE(pool.Save((dir.path + "/list.fpl").c_str(), POOL_RELATIVE));
    EXPECT_EQ(old, dir.Read(dir.path + "/list.fpl"));
    FilePtr f(tmpfile());
    tEntry<NewString> rebased;
    EXPECT_EQ(0, pool.Write(f.File(), "/x/list.fpl", POOL_ABSOLUTE, rebased));
}

TEST(PoolListDeathTest, AWriteCutOffHalfwayLeavesTheOldListAndTheNames)
{
    TempFolder dir;
    dir.Folder("sub");
    // 200 entries fail within the writes, 20 only when the buffer is
    // flushed at the close.
    auto cutOff = [&dir](int entries) {
        FilePool pool;
        MakeSavedPool(dir, pool, entries);
        // Past this size every write fails (root included); the signal
        // would end the process instead of failing the write.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 512;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        ExpectAFailedSaveChangesNothing(dir, pool, dir.path + "/sub/list.fpl");
        ExpectAFailedSaveChangesNothing(dir, pool, dir.path + "/list.fpl");
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    for (int entries : {200, 20})
        EXPECT_EXIT(cutOff(entries), ::testing::ExitedWithCode(0), "") << entries << " entries";
    // No temporary file is left behind, and nothing in the subfolder.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(3u, files);  // a.pic, list.fpl, sub
    EXPECT_TRUE(std::filesystem::is_empty(dir.path + "/sub"));
}
