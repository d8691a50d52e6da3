// Speed of reading a file pool list and probing every file of it: a list
// of 10,000 small files (2D data, grey images and projections, made by the
// program's writers) is read and each entry probed for its kind and size.
// Yardstick: a plain open and read of the first 64 bytes of each file,
// paired call by call (see pairs.h).  A probe looks at a file's status and
// opens it twice (kind, then header), so about three times the yardstick
// is what it costs.
#include "bench/pairs.h"
#include "base/strings.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "filepool/filepool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A folder of count small files and their list, removed at the end.
class PoolFolder {
public:
    explicit PoolFolder(int count)
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-bench-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        folder = pattern;
        DoubleField field(8, 8, true);
        field.kind = KIND_PHASE;
        ByteField image(8, 8, true);
        DoubleArray projection(16, true);
        projection.kind = KIND_PROJECTION;
        std::string list = "PO relative";
        for (int i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i);
            std::string path = folder + "/" + name;
            FilePtr f(path.c_str(), "wb");
            if (!f.File())
                continue;
            if (i % 3 == 0)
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
            {nullptr, [&] {
                 bytes = 0;
                 char head[64];
                 for (const std::string& path : pool.paths)
                     if (FILE* f = fopen(path.c_str(), "rb")) {
                         bytes += long(fread(head, 1, sizeof head, f));
                         fclose(f);
                     }
             }});
    if (admitted != int(pool.paths.size()))
        state.SkipWithError("not every file was admitted");
    benchmark::DoNotOptimize(bytes);
}

}  // namespace

BENCHMARK(PoolProbe)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
