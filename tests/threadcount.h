// The pool's thread count in tests: a scope that sets it and gives the
// environment's count back, and the loop of the identity tests that run a
// computation on one thread and again on two and seven.
#pragma once

#include "base/parallel.h"

#include <cstring>
#include <vector>

// The pool's thread count for one scope; after it, the environment's count
// (or the cores) again, so that no count leaks into a later test.  Within
// the scope even the small data of a test is split over the threads, which
// a real run would leave to the calling thread.
class ThreadCountScope {
public:
    explicit ThreadCountScope(int count)
    {
        SetThreadCount(count);
        SetWorkPerThread(1);
    }
    ~ThreadCountScope()
    {
        SetThreadCount(0);
        SetWorkPerThread(0);
    }
    ThreadCountScope(const ThreadCountScope&) = delete;
    ThreadCountScope& operator=(const ThreadCountScope&) = delete;
};

// What compute() returns when it runs on the given number of threads.
template <class Compute>
auto ComputedOn(int threads, Compute&& compute)
{
    ThreadCountScope scope(threads);
    return compute();
}

// compute() on one thread, then on two (an even split) and on seven (an
// uneven one); each of the later results goes to expect(one, many, threads)
// beside the one-thread result, which is returned.
template <class Compute, class Expect>
auto ExpectOnMoreThreads(Compute&& compute, Expect&& expect)
{
    auto one = ComputedOn(1, compute);
    for (int threads : {2, 7})
        expect(one, ComputedOn(threads, compute), threads);
    return one;
}

// a and b hold the same bits (NaNs and signed zeros included).
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
