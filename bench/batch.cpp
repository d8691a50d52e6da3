// Speed of a batch run: 200 binary 2D-data files of 512 x 512 converted to
// ASCII and back through the engine (a plan over a pool, each item run by
// RunBatchItem: the probe of its input, the read, the atomic write and the
// result entry).  Yardstick: the same reads and writes in a plain loop,
// writing through the same road (OpenForSaving, then ThisFileClose, which
// syncs every file), paired call by call (see pairs.h).  The engine's own
// share is the planning, the clash check and the checks per file.
#include "bench/pairs.h"
#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/strings.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "filepool/batch.h"
#include "filepool/filepool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ConvertFolder {
public:
    ConvertFolder(int count, int size)
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-bench-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        folder = pattern;
        DoubleField field(size, size, false);
        field.kind = KIND_PHASE;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                field.rows[y][x] = std::sin(0.01 * x * y) * 100.0;
        tEntry<poolFile> list(count);
        for (int i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i) + ".pha";
            FilePtr f((folder + "/" + name).c_str(), "wb");
            if (!f.File() || !field.Write(f.File(), KIND_PHASE | FILE_BINARY, nullptr, ' ', nullptr))
                continue;
            poolFile& e = list.At(i);
            e.name = StrDupReserve(name.c_str(), 0);
            e.type = KIND_PHASE | FILE_BINARY;
            e.width = e.height = size;
        }
        pool.reset(new FilePool(list, (folder + "/pool.fpl").c_str()));
    }
    ~ConvertFolder()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::unique_ptr<FilePool> pool;
};

// Plans the conversion of every entry into format (1 binary, 2 ASCII) with
// the tag; the second plan of a round trip converts the first one's outputs.
BatchPlan ConvertPlan(const FilePool& pool, int format, const char* tag)
{
    BatchPlan plan;
    plan.operationName = "Convert";
    plan.saving.mode = 1;
    plan.saving.format = format;
    TakeWriterSettings(plan, "%.6g");
    plan.work = ConvertWork();
    int failed = -1;
    PlanEachEntry(pool, plan, tag, 0, "", &failed);
    return plan;
}

bool PlainConvert(const std::string& in, const std::string& out, int type)
{
    NewString name;
    name = StrDupReserve(in.c_str(), 0);
    char* n = name.data;
    DoubleField field(n, nullptr);
    if (field.IsEmpty())
        return false;
    FILE* file = OpenForSaving(out.c_str(), "wb");
    if (!file)
        return false;
    if (!field.Write(file, type, "%.6g", ' ', "")) {
        ThisFileDiscard(file);
        return false;
    }
    return ThisFileClose(file);
}

void BatchConvert(benchmark::State& state)
{
    ConvertFolder files(int(state.range(0)), 512);
    if (!files.pool) {
        state.SkipWithError("the files could not be written");
        return;
    }
    BatchPlan toAscii = ConvertPlan(*files.pool, 2, "A");
    // The pool of the ASCII outputs, as the result pool lists them.
    tEntry<poolFile> asciiList(int(toAscii.items.size()));
    for (size_t i = 0; i < toAscii.items.size(); ++i) {
        poolFile& e = asciiList.At(int(i));
        e.name = GetFileName(toAscii.items[i].outputs[0].path.c_str());
        e.type = toAscii.items[i].outputs[0].type;
        e.width = e.height = 512;
    }
    FilePool asciiPool(asciiList, (files.folder + "/ascii.fpl").c_str());
    bool ok = true;
    RunPair(state,
            {nullptr,
             [&] {
                 BatchPlan there = ConvertPlan(*files.pool, 2, "A");
                 std::string clash;
                 ok = ok && !FindPlanClash(there, &clash);
                 for (size_t i = 0; i < there.items.size(); ++i)
                     ok = ok && RunBatchItem(there, i).status == BatchOutcome::DONE;
                 BatchPlan back = ConvertPlan(asciiPool, 1, "B");
                 ok = ok && !FindPlanClash(back, &clash);
                 for (size_t i = 0; i < back.items.size(); ++i)
                     ok = ok && RunBatchItem(back, i).status == BatchOutcome::DONE;
             }},
            {nullptr, [&] {
                 for (const BatchItem& item : toAscii.items) {
                     const std::string& ascii = item.outputs[0].path;
                     ok = ok && PlainConvert(item.inputs[0], ascii, KIND_PHASE | FILE_ASCII);
                     std::string binary = ascii.substr(0, ascii.size() - 4) + "B.pha";
                     ok = ok && PlainConvert(ascii, binary, KIND_PHASE | FILE_BINARY);
                 }
             }});
    if (!ok)
        state.SkipWithError("a conversion failed");
}

}  // namespace

BENCHMARK(BatchConvert)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
