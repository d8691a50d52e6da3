// Paired timing: a routine of the program and its yardstick (FFTW, OpenCV,
// numpy, scipy) called alternately, call by call, in one process and on
// one thread.  Both see the same load of the machine from moment to moment,
// which on a shared machine moves more than the difference being measured;
// the benchmark reports each one's time per call and their ratio
// (program / yardstick), and with --benchmark_repetitions the median of
// each across repetitions.
//
// While a pair runs, freed blocks stay in the heap, so that a routine that
// returns new arrays finds their pages mapped: on virtual machines the
// first touch of fresh pages can cost more than the arithmetic, and it
// would charge whichever side allocates per call (the program's field
// operations, numpy and scipy) for the machine rather than for its work.
//
// Each side may prepare its input before every call (copying a field that
// an in-place transform destroys); only the calls are timed.  Both sides
// run once before the timing starts, so that libraries that set themselves
// up on their first call (OpenCV's dispatch, FFTW's wisdom, Python's
// imports) are warmed up.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <malloc.h>

struct TimedSide {
    std::function<void()> prepare;  // may be empty
    std::function<void()> run;
};

// The heap's thresholds for the time of a pair, then the defaults again.
class FreedBlocksKept {
public:
    FreedBlocksKept()
    {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    ~FreedBlocksKept()
    {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
    FreedBlocksKept(const FreedBlocksKept&) = delete;
    FreedBlocksKept& operator=(const FreedBlocksKept&) = delete;
};

// Times program and yardstick in turn; which goes first alternates, so that
// neither always finds the caches as the other left them.
inline void RunPair(benchmark::State& state, const TimedSide& program, const TimedSide& yardstick)
{
    using Clock = std::chrono::steady_clock;
    FreedBlocksKept kept;
    auto once = [](const TimedSide& side) {
        if (side.prepare)
            side.prepare();
        auto start = Clock::now();
        side.run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    once(program);
    once(yardstick);
    double programTime = 0, yardstickTime = 0;
    bool programFirst = true;
    for (auto _ : state) {
        double p, y;
        if (programFirst) {
            p = once(program);
            y = once(yardstick);
        } else {
            y = once(yardstick);
            p = once(program);
        }
        programFirst = !programFirst;
        programTime += p;
        yardstickTime += y;
        state.SetIterationTime(p + y);
    }
    const double calls = double(state.iterations());
    state.counters["program_ms"] = 1e3 * programTime / calls;
    state.counters["yardstick_ms"] = 1e3 * yardstickTime / calls;
    state.counters["ratio"] = programTime / yardstickTime;
}

