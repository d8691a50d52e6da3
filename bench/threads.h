// The pool's thread count in the benchmarks of row-parallel kernels: a
// benchmark runs on one thread and on all of them (FENK_THREADS or the
// cores), so that both times and the speed-up stand side by side.
#pragma once

#include "base/parallel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The thread counts a row-parallel kernel is timed with: one, and all the
// pool has.
inline std::vector<int64_t> BenchThreadCounts()
{
    const int all = ThreadCount();
    if (all == 1)
        return {1};
    return {1, all};
}

// The argument "threads" of a benchmark: one and all.
inline void OneAndAllThreads(benchmark::internal::Benchmark* b)
{
    b->ArgName("threads");
    for (int64_t threads : BenchThreadCounts())
        b->Arg(threads);
}

// The pool's thread count for the life of a benchmark (0: all of them),
// then the environment's count again.
class PoolThreads {
public:
    explicit PoolThreads(int64_t threads) { SetThreadCount(int(threads)); }
    ~PoolThreads() { SetThreadCount(0); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;
};

// The pool's thread count as the counter "threads".
inline void ReportThreads(benchmark::State& state)
{
    state.counters["threads"] = double(ThreadCount());
}
