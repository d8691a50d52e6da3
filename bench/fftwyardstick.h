// FFTW as a yardstick of the program's transforms, planned honestly:
// - an FFTW_ESTIMATE plan is made after the wisdom is forgotten, or FFTW
//   would reuse the FFTW_MEASURE plan that an earlier pair of the same size
//   stored in this process, and the "estimate" figure would be a measured
//   one;
// - the all-core pairs run the program on the pool's threads and FFTW with
//   plans made for as many threads (libfftw3_threads), so that both use
//   the same cores.
#pragma once

#include "bench/threads.h"

#include <cstdint>

#ifdef FENK_BENCH_FFTW
#include <fftw3.h>

// FFTW's threads are set up before any plan is made: at start-up.
#ifdef FENK_BENCH_FFTW_THREADS
inline const bool theFftwThreads = fftw_init_threads() != 0;
#endif

// The planner flag of a pair: FFTW_MEASURE when measure, else FFTW_ESTIMATE
// with the wisdom forgotten first.  Call it right before each plan.
inline unsigned HonestPlannerFlag(bool measure)
{
    if (measure)
        return FFTW_MEASURE;
    fftw_forget_wisdom();
    return FFTW_ESTIMATE;
}
#endif

// For the life of a benchmark: the program's pool and FFTW's planner on
// the same number of threads, then both back to their defaults.
class BenchThreads {
public:
    explicit BenchThreads(int64_t threads) : pool_(threads)
    {
#if defined(FENK_BENCH_FFTW) && defined(FENK_BENCH_FFTW_THREADS)
        fftw_plan_with_nthreads(int(threads));
#endif
    }
    ~BenchThreads()
    {
#if defined(FENK_BENCH_FFTW) && defined(FENK_BENCH_FFTW_THREADS)
        fftw_plan_with_nthreads(1);
#endif
    }
    BenchThreads(const BenchThreads&) = delete;
    BenchThreads& operator=(const BenchThreads&) = delete;

    // Whether FFTW can be planned for more than one thread in this build.
    static bool FftwHasThreads()
    {
#if defined(FENK_BENCH_FFTW) && defined(FENK_BENCH_FFTW_THREADS)
        return theFftwThreads;
#else
        return false;
#endif
    }

private:
    PoolThreads pool_;
};
