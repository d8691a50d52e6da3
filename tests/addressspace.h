// Tests of what happens when memory runs out: this machine grants far more
// than any test needs, so a child process (a death test) caps its own
// address space a little above what it uses.
#pragma once

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

// Caps the address space of the calling process at what it maps now plus
// headroom bytes; false when the cap cannot be set.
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
