// Speed of Backus-Gilbert over a pool: 200 Abel integral files of 201
// samples inverted about their middle with one coefficient vector per
// radius shared by all files (AbelSharedBackusGilbert), against its
// yardstick, the kernel run file by file (DoubleArray::AbelBackusGilbert,
// which computes every coefficient vector again for each file), paired
// call by call (see pairs.h).  Both read the same files and give the same
// reconstructions.
//
// BackusGilbertImage: an image of 1001 rows of 1001 samples from the axis
// to the boundary (one file per row) with a constant error, on one thread
// and on all (threads:0 is ThreadCount()): the coefficients once, then one
// product per row and radius.  Beside it, in the same run, one profile of
// the same size alone; extra_ms is what the other 1000 rows add.
#include "bench/pairs.h"
#include "bench/threads.h"
#include "base/floatingpoint.h"
#include "base/strings.h"
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "filepool/batchabel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ProfileFolder {
public:
    ProfileFolder(int count, int R)
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-bench-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return;
        folder = pattern;
        for (int j = 0; j < count; ++j) {
            // A disc with a ripple of its own in every file.
            DoubleArray a(2 * R + 1, true);
            a.kind = KIND_ABEL_INTEGRAL;
            for (int i = 0; i <= 2 * R; ++i) {
                double y = i - R;
                a.items[i] = 2 * std::sqrt(double(R) * R - y * y) * (1 + 0.01 * j * std::cos(y));
            }
            std::string path = folder + "/p" + std::to_string(j) + ".abl";
            FILE* f = fopen(path.c_str(), "wb");
            bool ok = f && a.Write(f, KIND_ABEL_INTEGRAL | FILE_BINARY, nullptr, '\n', nullptr);
            if (f)
                ok = fclose(f) == 0 && ok;
            if (!ok) {
                paths.clear();
                return;
            }
            paths.push_back(path);
        }
    }
    ~ProfileFolder()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::vector<std::string> paths;
};

void AbelPoolBackusGilbert(benchmark::State& state)
{
    InitFloatingPoint();
    const int count = int(state.range(0)), R = 100;
    const double tradeoff = 0.01;
    ProfileFolder files(count, R);
    if (int(files.paths.size()) != count) {
        state.SkipWithError("the files could not be written");
        return;
    }
    bool ok = true;
    RunPair(state,
            {nullptr,
             [&] {
                 AbelPrecomputed out;
                 ok = ok && AbelSharedBackusGilbert(files.paths, 0, R, tradeoff, nullptr, out) ==
                                ABEL_SHARED_OK;
                 benchmark::DoNotOptimize(out.reconstructions.get());
             }},
            {nullptr, [&] {
                 for (const std::string& path : files.paths) {
                     NewString name;
                     name = StrDupReserve(path.c_str(), 0);
                     char* n = name.data;
                     DoubleArray data(n, nullptr);
                     DoubleArray r(data.AbelBackusGilbert(0, R, tradeoff, false, nullptr));
                     ok = ok && r.IsOk();
                 }
             }});
    state.counters["program_ms_per_profile"] = state.counters["program_ms"] / count;
    state.counters["yardstick_ms_per_profile"] = state.counters["yardstick_ms"] / count;
    if (!ok)
        state.SkipWithError("an inversion failed");
}

void BackusGilbertImage(benchmark::State& state)
{
    InitFloatingPoint();
    const int rows = 1001, R = 1000;
    const double tradeoff = 5e-7;
    PoolThreads threads(state.range(0));  // 0: all of them
    ProfileFolder files(rows, R);
    if (int(files.paths.size()) != rows) {
        state.SkipWithError("the files could not be written");
        return;
    }
    NewString name;
    name = StrDupReserve(files.paths[0].c_str(), 0);
    char* first = name.data;
    DoubleArray one(first, nullptr);
    using Clock = std::chrono::steady_clock;
    double imageTime = 0, profileTime = 0;
    bool ok = true;
    // One untimed run of each first: whichever ran first in a fresh process
    // would otherwise also pay for the system's clearing of the pages its
    // matrices are the first to use, some 0.15 s at this size.
    {
        AbelPrecomputed warm;
        ok = AbelSharedBackusGilbert(files.paths, 0, R, tradeoff, nullptr, warm) == ABEL_SHARED_OK;
        DoubleArray r(one.AbelBackusGilbert(0, R, tradeoff, false, nullptr));
        ok = ok && r.IsOk();
    }
    for (auto _ : state) {
        auto start = Clock::now();
        AbelPrecomputed out;
        ok = ok && AbelSharedBackusGilbert(files.paths, 0, R, tradeoff, nullptr, out) ==
                       ABEL_SHARED_OK;
        auto middle = Clock::now();
        DoubleArray r(one.AbelBackusGilbert(0, R, tradeoff, false, nullptr));
        auto end = Clock::now();
        ok = ok && r.IsOk();
        imageTime += std::chrono::duration<double>(middle - start).count();
        profileTime += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double calls = double(state.iterations());
    state.counters["image_ms"] = 1e3 * imageTime / calls;
    state.counters["profile_ms"] = 1e3 * profileTime / calls;
    state.counters["extra_ms"] = 1e3 * (imageTime - profileTime) / calls;
    ReportThreads(state);
    if (!ok)
        state.SkipWithError("an inversion failed");
}

}  // namespace

BENCHMARK(BackusGilbertImage)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AbelPoolBackusGilbert)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
