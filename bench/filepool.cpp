// Speed of reading a file pool list and probing every file of it: a list
// of 10,000 small files (2D data, grey images and projections, made by the
// program's writers) is read and each entry probed for its kind and size.
// Yardstick: each file opened, its status looked at, its first 64 bytes
// read and the file closed by plain system calls (open, fstat, read,
// close), paired call by call (see pairs.h).  A probe makes the same four
// calls: it opens each file once, refuses FIFOs and devices by the status,
// reads the file's first page once, and goes back to the start of it
// without asking the system again, refining a picture's kind and taking
// the sizes from that page.  What it pays beyond the yardstick is reading
// the headers: 1.15 - 1.23 times the yardstick at a load average of 5 to
// 13, against 1.78 - 1.88 in the same runs when each probe also cleared
// O_NONBLOCK again, asked the stream's flags and went back to the start
// through the system twice (eight calls per file).
//
// Reading long lists alone, with no file behind them: lists of 10,000,
// 100,000 and 1,000,000 names ("img/run0000042.pic", some 20 bytes each)
// read by FilePool::Load, against the yardstick of reading the same lines
// into strings.  Each name is stored once and the list is made once, so
// the time per name stays the same from the shortest list to the longest.
//
// What a pool window does with 100,000 entries, without the window: an
// update (every entry probed again, told each path as the window is), the
// removal of every marked entry (here all of them, the heaviest case), and
// the adding of every file of a folder of 100,000 files (listing it, then
// probing and naming each file), for a folder of the program's own formats
// as above (second argument 0) and for one of camera pictures, 8-bit grey
// BMPs, the commonest files a pool gets (1).  Yardsticks: the plain system
// calls per file as above (for the adding, after a plain listing of the
// folder, sorted), and for the removal the same names erased from a vector
// of strings by the standard remove_if and erase.  Adding either folder
// costs at most 1.3 times its yardstick: 1.12 - 1.17 (own formats) and
// 1.24 - 1.26 (camera BMPs) at a load average of 5 to 13, against 1.73 -
// 1.77 and 1.68 - 1.81 in the same runs with the eight calls per probe.
#include "bench/pairs.h"
#include "base/paths.h"
#include "base/strings.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "filepool/filepool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a folder holds: the program's own formats (2D data, grey images and
// projections in turn) or camera pictures (8-bit grey BMPs).
enum FolderFiles { OWN_FORMATS, CAMERA_BMPS };

// A folder of count small files and their list, removed at the end.
class PoolFolder {
public:
    explicit PoolFolder(int count, FolderFiles files = OWN_FORMATS)
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-bench-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        folder = pattern;
        DoubleField field(8, 8, true);
        field.kind = KIND_PHASE;
        ByteField image(8, 8, true);
        // A small camera picture: the probe reads no further than its
        // colour table.
        ByteField picture(32, 32, true);
        DoubleArray projection(16, true);
        projection.kind = KIND_PROJECTION;
        std::string list = "PO relative";
        for (int i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i);
            std::string path = folder + "/" + name;
            FilePtr f(path.c_str(), "wb");
            if (!f.File())
                continue;
            if (files == CAMERA_BMPS)
                picture.Write(f.File(), FILE_GREY_IMAGE | FILE_BMP, nullptr, ' ');
            else if (i % 3 == 0)
                field.Write(f.File(), KIND_PHASE | FILE_BINARY, nullptr, ' ', nullptr);
            else if (i % 3 == 1)
                image.Write(f.File(), FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' ');
            else
                projection.Write(f.File(), KIND_PROJECTION | FILE_BINARY, nullptr, ' ', nullptr);
            paths.push_back(path);
            list += "\n" + name;
        }
        listName = folder + "/list.fpl";
        FilePtr f(listName.c_str(), "wb");
        if (f.File())
            fwrite(list.data(), 1, list.size(), f.File());
    }
    ~PoolFolder()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string folder, listName;
    std::vector<std::string> paths;
};

// The yardstick of probing: each file opened, its status read, its first
// 64 bytes read and the file closed, by plain system calls.
long ReadHeads(const std::vector<std::string>& paths)
{
    long bytes = 0;
    char head[64];
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            const ssize_t n = read(fd, head, sizeof head);
            bytes += n > 0 ? long(n) : 0;
        }
        close(fd);
    }
    return bytes;
}

void PoolProbe(benchmark::State& state)
{
    PoolFolder pool(int(state.range(0)));
    int admitted = 0;
    long bytes = 0;
    RunPair(state,
            {nullptr,
             [&] {
                 std::unique_ptr<FilePool> read(FilePool::Load(pool.listName.c_str()));
                 admitted = 0;
                 for (int i = 0, n = read ? read->Count() : 0; i < n; ++i)
                     admitted += read->ProbeEntry(i);
             }},
            {nullptr, [&] { bytes = ReadHeads(pool.paths); }});
    if (admitted != int(pool.paths.size()))
        state.SkipWithError("not every file was admitted");
    benchmark::DoNotOptimize(bytes);
}

// A list of count names whose files do not exist, removed at the end.
class LongList {
public:
    explicit LongList(int count)
    {
        const char* tmp = getenv("TMPDIR");
        name = std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-bench-list-XXXXXX";
        int fd = mkstemp(&name[0]);
        if (fd < 0) {
            name.clear();
            return;
        }
        close(fd);
        FilePtr f(name.c_str(), "wb");
        if (!f.File())
            return;
        fputs("PO relative", f.File());
        for (int i = 0; i < count; ++i)
            fprintf(f.File(), "\nimg/run%07d.pic", i);
    }
    ~LongList()
    {
        if (!name.empty())
            remove(name.c_str());
    }

    std::string name;
};

void PoolListRead(benchmark::State& state)
{
    const int count = int(state.range(0));
    LongList list(count);
    int read = 0;
    size_t lines = 0;
    RunPair(state,
            {nullptr,
             [&] {
                 std::unique_ptr<FilePool> pool(FilePool::Load(list.name.c_str()));
                 read = pool ? pool->Count() : -1;
             }},
            {nullptr, [&] {
                 std::vector<std::string> names;
                 FilePtr f(list.name.c_str(), "rb");
                 char line[4096];
                 while (f.File() && fgets(line, sizeof line, f.File()))
                     names.emplace_back(line);
                 lines = names.size();
             }});
    if (read != count || lines != size_t(count) + 1)
        state.SkipWithError("the list was not read whole");
}

void PoolUpdate(benchmark::State& state)
{
    PoolFolder folder(int(state.range(0)));
    std::unique_ptr<FilePool> pool(FilePool::Load(folder.listName.c_str()));
    int dropped = -1;
    long told = 0, bytes = 0;
    RunPair(state,
            {nullptr,
             [&] {
                 told = 0;
                 dropped = pool ? pool->Update([&](const char*) { ++told; }) : -1;
             }},
            {nullptr, [&] { bytes = ReadHeads(folder.paths); }});
    if (dropped != 0 || told != long(folder.paths.size()))
        state.SkipWithError("the update dropped or skipped entries");
    benchmark::DoNotOptimize(bytes);
}

void PoolRemoveAllMarked(benchmark::State& state)
{
    const int count = int(state.range(0));
    LongList list(count);
    std::vector<int> marked(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        marked[size_t(i)] = i;
    std::unique_ptr<FilePool> pool;
    std::vector<std::string> names;
    std::vector<char> drop;
    int removed = 0;
    RunPair(state,
            {[&] { pool.reset(FilePool::Load(list.name.c_str())); },
             [&] { removed = pool ? pool->Remove(marked) : -1; }},
            {[&] {
                 names.clear();
                 drop.assign(size_t(count), 1);
                 for (int i = 0; i < count; ++i)
                     names.push_back("img/run" + std::to_string(i) + ".pic");
             },
             [&] {
                 size_t k = 0;
                 names.erase(std::remove_if(names.begin(), names.end(),
                                            [&](const std::string&) { return drop[k++] != 0; }),
                             names.end());
             }});
    if (removed != count || !pool || pool->Count() != 0 || !names.empty())
        state.SkipWithError("not every marked entry was removed");
}

void PoolAddFolder(benchmark::State& state)
{
    PoolFolder folder(int(state.range(0)), FolderFiles(state.range(1)));
    const std::string pattern = folder.folder + "/*.*";
    int added = 0;
    long bytes = 0;
    RunPair(state,
            {nullptr,
             [&] {
                 std::vector<char> text(pattern.begin(), pattern.end());
                 text.push_back('\0');
                 tEntry<NewString>& files = ListFiles(text.data());
                 std::vector<std::string> names;
                 for (int i = 0, n = files.Count(); i < n; ++i)
                     if (files.items[i].data)
                         names.emplace_back(files.items[i].data);
                 FilePool pool;
                 pool.fileName = StrDupReserve((folder.folder + "/added.fpl").c_str(), 0);
                 added = pool.Add(names, 0);
             }},
            {nullptr, [&] {
                 std::vector<std::string> paths;
                 if (DIR* dir = opendir(folder.folder.c_str())) {
                     while (struct dirent* entry = readdir(dir))
                         if (entry->d_name[0] != '.')
                             paths.push_back(folder.folder + "/" + entry->d_name);
                     closedir(dir);
                 }
                 std::sort(paths.begin(), paths.end());
                 bytes = ReadHeads(paths);
             }});
    if (added != int(folder.paths.size()))
        state.SkipWithError("not every file was added");
    benchmark::DoNotOptimize(bytes);
}

}  // namespace

BENCHMARK(PoolListRead)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PoolProbe)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PoolUpdate)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PoolRemoveAllMarked)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PoolAddFolder)
    ->Args({100'000, OWN_FORMATS})
    ->Args({100'000, CAMERA_BMPS})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
