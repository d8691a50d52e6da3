// Tests of what happens when memory runs out: this machine grants far more
// than any test needs, so a child process (a death test) caps its own
// address space a little above what it uses.
#pragma once

#include "sanitizer.h"

#include <cstdio>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

// A thread that allocates gets a heap of its own, whose whole reserved
// range is mapped already: a child forked after the pool of threads has
// worked could grow into those reservations past its cap without a new
// mapping.  One heap for the whole test process, fixed before any thread
// starts, keeps the cap honest.
inline const bool theOneHeap = mallopt(M_ARENA_MAX, 1) == 1;

// Caps the address space of the calling process at what it maps now plus
// headroom bytes; false when the cap cannot be set.  AddressSanitizer
// reserves its whole heap at start and takes small blocks from there: the
// cap bounds only its large ones, so a test that needs a small allocation
// to fail cannot run under it (kAddressSanitizer).
inline bool LimitAddressSpace(rlim_t headroom)
{
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    bool read = statm && fscanf(statm, "%lu", &pages) == 1;
    if (statm)
        fclose(statm);
    if (!read)
        return false;
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
