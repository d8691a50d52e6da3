// Which files a pool admits, with the kind code and the sizes it stores,
// over a folder of files made by the program's own writers.
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/intfield.h"
#include "data/openwatch.h"
#include "data/pictures.h"
#include "data/tempfolder.h"
#include "data/tomodata.h"
#include "filepool/filepool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Tests which files FilePool::ProbeFile admits, and the kind code and sizes it stores for each,
// over files made by the program's own writers. Each case is written through WriteWith, probed,
// and compared with ThisFileKindOf. The probe is also shown to open each file once and to leave
// theLastOpenFolder as it was. A pool loaded from a list probes its entries against the list's
// folder, and AllTypes and FindType work on the types stored. Update drops entries whose files are
// gone, keeping the order, and Add inserts many probed paths before an index with a single growth.
bool WriteWith(const std::string& path, const std::function<bool(FILE*)>& write)
{
    FilePtr f(path.c_str(), "wb");
    return f.File() && write(f.File());
}

// Gives the field the same kind that the Write calls below then pass, so the written header and
// the field agree.
DoubleField Field(int w, int h, int kind)
{
    DoubleField f(w, h, true);
    f.kind = kind;
    return f;
}

// Does for one dimension what Field does for two: the probe reports n as the width and 0 as the
// height.
DoubleArray Array(int n, int kind)
{
    DoubleArray a(n, true);
    a.kind = kind;
    return a;
}

}  // namespace

TEST(PoolProbe, AdmitsTheFourKindsWithTheirSizesAndRefusesTheRest)
{
    TempFolder dir;
    ByteField image(5, 4, true);
    // Passed to WriteWith8 for colour.bmp, which the probe must then refuse as a colour picture.
    unsigned char colours[769] = {};
    for (int i = 0; i < 256; ++i) {
        colours[1 + i] = (unsigned char)i;
        colours[257 + i] = (unsigned char)(255 - i);
    }
    // Three projections of 8 samples each: set.tom is expected to report width 8, the sample
    // count, and height 3, the projection count.
    TomoData set;
    for (int i = 0; i < 3; ++i) {
        tomoProjection& p = set.projections.At(i);
        p.angle = 60.0 * i;
        p.name = StrDupReserve(("p" + std::to_string(i)).c_str(), 0);
        p.projection.Create(8, true);
    }

    struct Case {
        const char* name;
        std::function<bool(FILE*)> write;
        bool admitted;
        // A width and height of -1 in a refused case mean ProbeFile left those outputs untouched.
        int type;  // 0: only checked to be set
        int width, height;
    };
    const std::vector<Case> cases = {
        {"phase.pha", [](FILE* f) { return Field(6, 3, KIND_PHASE).Write(f, KIND_PHASE | FILE_BINARY, nullptr, ' ', nullptr); },
         true, KIND_PHASE | FILE_BINARY, 6, 3},
        {"data.a2d", [](FILE* f) { return Field(2, 7, KIND_2D_DATA).Write(f, KIND_2D_DATA | FILE_ASCII, nullptr, ' ', nullptr); },
         true, KIND_2D_DATA | FILE_ASCII, 2, 7},
        {"image.ig", [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' '); },
         true, FILE_GREY_IMAGE | FILE_BINARY, 5, 4},
        {"grey.bmp", [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | FILE_BMP, nullptr, ' '); },
         true, 0, 5, 4},
        {"projection.prj", [](FILE* f) { return Array(16, KIND_PROJECTION).Write(f, KIND_PROJECTION | FILE_BINARY, nullptr, ' ', nullptr); },
         true, KIND_PROJECTION | FILE_BINARY, 16, 0},
        {"set.tom", [&](FILE* f) { return set.Write(f); }, true, 0, 8, 3},
        {"plain.d1d", [](FILE* f) { return Array(16, KIND_1D_DATA).Write(f, KIND_1D_DATA | FILE_BINARY, nullptr, ' ', nullptr); },
         false, KIND_1D_DATA | FILE_BINARY, -1, -1},
        {"spectrum.fft", [](FILE* f) { return Field(4, 4, KIND_FREQUENCY).Write(f, KIND_FREQUENCY | FILE_BINARY, nullptr, ' ', nullptr); },
         false, KIND_FREQUENCY | FILE_BINARY, -1, -1},
        {"colour.bmp", [&](FILE* f) { return WriteBmp8(f, image, colours); }, false, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path + "/" + c.name;
        // Stops the whole test if a writer fails, since the probe would otherwise be judging a
        // missing or partial file.
        ASSERT_TRUE(WriteWith(path, c.write));
        // The -1 starting values show which outputs ProbeFile wrote; a refused file still gets its
        // type but keeps -1 sizes.
        int type = -1, width = -1, height = -1;
        EXPECT_EQ(c.admitted, FilePool::ProbeFile(path.c_str(), &type, &width, &height));
        // The type is the file's full kind code, also for a refused file.
        EXPECT_EQ(ThisFileKindOf(path.c_str()), type);
        // The two cases with type 0, the grey bitmap and the projection set, are checked bit by
        // bit further down instead of by exact code.
        if (c.type) {
            EXPECT_EQ(c.type, type);
        }
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
    int type = 0;
    // Width and height may be null when only the kind is wanted.
    ASSERT_TRUE(FilePool::ProbeFile((dir.path + "/grey.bmp").c_str(), &type, nullptr, nullptr));
    EXPECT_TRUE(type & FILE_GREY_IMAGE);
    ASSERT_TRUE(FilePool::ProbeFile((dir.path + "/set.tom").c_str(), &type, nullptr, nullptr));
    EXPECT_TRUE(type & FILE_PROJECTION_SET);
    // The result is ignored: colour.bmp is refused, yet its type still carries the colour picture
    // bit.
    FilePool::ProbeFile((dir.path + "/colour.bmp").c_str(), &type, nullptr, nullptr);
    EXPECT_TRUE(type & FILE_COLOUR_PICTURE);

    // Names that are no existing file by an absolute name are refused
    // before the file is looked at.
    dir.Folder("folder.pha");
    for (const char* name : {"phase.pha", "./phase.pha", "missing.pha", "folder.pha", ""}) {
        SCOPED_TRACE(name);
        type = -1;
        EXPECT_FALSE(FilePool::ProbeFile(name, &type, nullptr, nullptr));
        // A type still at -1 shows the name was refused before any kind was worked out.
        EXPECT_EQ(-1, type);
    }
    // A FIFO would block a plain open until a writer comes: refused at once.
    ASSERT_EQ(0, mkfifo((dir.path + "/fifo.pha").c_str(), 0600));
    // The same names made absolute: a missing file, a folder, and the FIFO, all refused without
    // touching type.
    for (const char* name : {"missing.pha", "folder.pha", "fifo.pha"}) {
        type = -1;
        EXPECT_FALSE(FilePool::ProbeFile((dir.path + "/" + name).c_str(), &type, nullptr, nullptr));
        EXPECT_EQ(-1, type);
    }
    // A null name is refused too.
    EXPECT_FALSE(FilePool::ProbeFile(nullptr, &type, nullptr, nullptr));
}

// Adding a folder of many files costs about what reading their heads does:
// every kind is told, refined by its header and sized on one open of its
// file.  The probe is quiet: no box, and the folder of the open dialogs
// stays where the user left it.
TEST(PoolProbe, EveryKindIsProbedOnOneOpenOfItsFileAndLeavesTheOpenFolderAlone)
{
    TempFolder dir;
    ByteField image(5, 4, true);
    unsigned char colours[769] = {};
    for (int i = 0; i < 256; ++i)
        colours[1 + i] = (unsigned char)i;
    // Packs a 32-bit value into four little-endian bytes for the hand-built camera header.
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // A monochrome PCO camera file: magic, two words, width, height, a
    // word other than -1, then the pixels.
    const std::string camera = "PCO-" + le32(0) + le32(24) + le32(2) + le32(1) + le32(0) + "\1\0\2\0";
    struct Case {
        const char* name;
        std::function<bool(FILE*)> write;
        bool admitted;
        int type;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"grey.bmp", [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | FILE_BMP, nullptr, ' '); },
         true, 0x100011, 5, 4},
        {"colour.bmp", [&](FILE* f) { return WriteBmp8(f, image, colours); }, false, 0x100021, -1, -1},
        {"cut.bmp", [](FILE* f) { return fputs("BM\6\0\0\0", f) >= 0; }, false, 0, -1, -1},
        {"camera.b16", [&](FILE* f) { return fwrite(camera.data(), 1, camera.size(), f) == camera.size(); },
         false, 0x30000001, -1, -1},
        {"image.ig", [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' '); },
         true, FILE_GREY_IMAGE | FILE_BINARY, 5, 4},
        {"phase.pha", [](FILE* f) { return Field(6, 3, KIND_PHASE).Write(f, KIND_PHASE | FILE_BINARY, nullptr, ' ', nullptr); },
         true, KIND_PHASE | FILE_BINARY, 6, 3},
        {"projection.prj", [](FILE* f) { return Array(16, KIND_PROJECTION).Write(f, KIND_PROJECTION | FILE_BINARY, nullptr, ' ', nullptr); },
         true, KIND_PROJECTION | FILE_BINARY, 16, 0},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(WriteWith(dir.path + "/" + c.name, c.write)) << c.name;
    // Set to a known value so the final check can show that no probe moved the open dialogs'
    // folder.
    theLastOpenFolder = StrDupReserve("/before", 0);
    OpenWatch watch(dir.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path + "/" + c.name;
        // Opens returns the counts since its last call, so this call first discards the opens of
        // earlier cases.
        watch.Opens();
        int type = -1, width = -1, height = -1;
        EXPECT_EQ(c.admitted, FilePool::ProbeFile(path.c_str(), &type, &width, &height));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        // Exactly one open of this file, whether it was admitted or, like cut.bmp, refused.
        EXPECT_EQ((std::map<std::string, int>{{c.name, 1}}), watch.Opens());
        // The kind alone, as the Open command asks for it.
        EXPECT_EQ(c.type, ThisFileKindOf(path.c_str()));
        EXPECT_EQ((std::map<std::string, int>{{c.name, 1}}), watch.Opens());
    }
    // The picture and camera probes by name, too.
    int width = -1, height = -1;
    // The bitmap and camera probes called by name return the kind code and fill the width, with
    // one open each.
    EXPECT_EQ(0x100011, ProbePicture((dir.path + "/grey.bmp").c_str(), &width, &height));
    EXPECT_EQ(5, width);
    EXPECT_EQ(0x30000001, ProbePco((dir.path + "/camera.b16").c_str(), &width, &height));
    EXPECT_EQ(2, width);
    EXPECT_EQ((std::map<std::string, int>{{"grey.bmp", 1}, {"camera.b16", 1}}), watch.Opens());
    EXPECT_STREQ("/before", theLastOpenFolder.data);
    // Clears the global again so later tests do not see "/before".
    theLastOpenFolder = static_cast<char*>(nullptr);
}

TEST(PoolProbe, EntriesAreProbedThroughTheirFolderAndSummedByType)
{
    TempFolder dir;
    dir.Folder("img");
    ByteField image(3, 2, true);
    ASSERT_TRUE(WriteWith(dir.path + "/img/a.ig", [&](FILE* f) {
        return image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' ');
    }));
    ASSERT_TRUE(WriteWith(dir.path + "/b.pha", [](FILE* f) {
        return Field(4, 5, KIND_PHASE).Write(f, KIND_PHASE | FILE_BINARY, nullptr, ' ', nullptr);
    }));
    // One backslash separator and one drive-letter line: the reader turns the first into
    // "img/a.ig" and keeps the second as a relative name.
    std::string list = "PO relative\nimg\\a.ig\nb.pha\nD:\\data\\c.pha";
    ASSERT_TRUE(WriteWith(dir.path + "/list.fpl", [&](FILE* f) {
        return fwrite(list.data(), 1, list.size(), f) == list.size();
    }));
    std::unique_ptr<FilePool> pool(FilePool::Load((dir.path + "/list.fpl").c_str()));
    ASSERT_NE(nullptr, pool);
    ASSERT_EQ(3, pool->Count());
    // Nothing has been probed yet, so no types are stored and no entry matches even a mask of
    // every bit.
    EXPECT_EQ(0, pool->AllTypes());
    EXPECT_EQ(-1, pool->FindType(~0));

    EXPECT_TRUE(pool->ProbeEntry(0));
    EXPECT_TRUE(pool->ProbeEntry(1));
    // A drive letter names a file below the pool's folder here: none.
    EXPECT_FALSE(pool->ProbeEntry(2));
    // An index past the three entries is refused.
    EXPECT_FALSE(pool->ProbeEntry(3));
    const poolFile& a = pool->entries.items[0];
    const poolFile& b = pool->entries.items[1];
    EXPECT_EQ(FILE_GREY_IMAGE | FILE_BINARY, a.type);
    EXPECT_EQ(3, a.width);
    EXPECT_EQ(2, a.height);
    EXPECT_EQ(KIND_PHASE | FILE_BINARY, b.type);
    EXPECT_EQ(4, b.width);
    EXPECT_EQ(5, b.height);

    // AllTypes is the OR of every stored type.
    EXPECT_EQ(a.type | b.type, pool->AllTypes());
    // FindType gives the first entry sharing any bit of the mask: FILE_2D matches only b, at 1,
    // while adding FILE_GREY_IMAGE makes a, at 0, match first.
    EXPECT_EQ(1, pool->FindType(FILE_2D));
    EXPECT_EQ(0, pool->FindType(FILE_GREY_IMAGE | FILE_2D));
    EXPECT_EQ(-1, pool->FindType(FILE_PROJECTION_SET));
}

TEST(PoolProbe, AnUpdateClosesEveryGapInOrderAndAddingPutsManyFilesInPlaceAtOnce)
{
    TempFolder dir;
    ByteField image(3, 2, true);
    auto writeImage = [&](const std::string& name) {
        return WriteWith(dir.path + "/" + name, [&](FILE* f) {
            return image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' ');
        });
    };
    FilePool pool;
    pool.fileName = StrDupReserve((dir.path + "/p.fpl").c_str(), 0);
    // Twelve image files f0 to f11, each named by a pool entry relative to the pool's folder.
    for (int i = 0; i < 12; ++i) {
        const std::string name = "f" + std::to_string(i);
        ASSERT_TRUE(writeImage(name));
        poolFile* e = pool.entries.Slot(i);
        ASSERT_NE(nullptr, e);
        e->name = StrDupReserve(name.c_str(), 0);
    }
    for (const char* gone : {"f0", "f3", "f4", "f11"})
        ASSERT_EQ(0, remove((dir.path + "/" + gone).c_str()));
    std::vector<std::string> probed;
    // The callback sees all 12 full paths, starting from the last entry, and Update returns 4, the
    // number of entries whose files were removed.
    EXPECT_EQ(4, pool.Update([&](const char* path) { probed.push_back(path); }));
    ASSERT_EQ(12u, probed.size());
    EXPECT_EQ(dir.path + "/f11", probed.front());  // from the last to the first
    std::vector<std::string> names;
    for (int i = 0; i < pool.Count(); ++i)
        names.push_back(pool.entries.items[i].name.data);
    EXPECT_EQ((std::vector<std::string>{"f1", "f2", "f5", "f6", "f7", "f8", "f9", "f10"}), names);
    EXPECT_EQ(3, pool.entries.items[0].width);
    // The room of the dropped entries is given back: no unused tail longer
    // than a read list's is left behind.
    EXPECT_EQ(50, pool.entries.count);

    // 100 files before entry 2, a refused one among them skipped: the list
    // grows once, to hold exactly what it then holds.
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "g" + std::to_string(i);
        ASSERT_TRUE(writeImage(name));
        paths.push_back(dir.path + "/" + name);
    }
    // With the missing path at position 50 there are 101 paths, and 100 of them are admitted.
    paths.insert(paths.begin() + 50, dir.path + "/missing");
    // The 100 new entries go before entry 2, so f1 and f2 keep indices 0 and 1 and the list grows
    // once to 108, exactly 8 plus 100.
    EXPECT_EQ(100, pool.Add(paths, 2));
    ASSERT_EQ(108, pool.Count());
    EXPECT_EQ(108, pool.entries.count);
    EXPECT_STREQ("f2", pool.entries.items[1].name.data);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ("g" + std::to_string(i), pool.entries.items[2 + i].name.data);
    // f5 moves from index 2 to 102, and f10, formerly last at 7, ends at 107.
    EXPECT_STREQ("f5", pool.entries.items[102].name.data);
    EXPECT_STREQ("f10", pool.entries.items[107].name.data);
    // Each added file was probed on the way in, so its type is already stored.
    EXPECT_EQ(FILE_GREY_IMAGE | FILE_BINARY, pool.entries.items[2].type);
}
