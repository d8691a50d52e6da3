// Hostile files are read in a child process (the statement of a death
// test), so that a reader that waits for ever or takes what a file merely
// claims fails the test instead of hanging or exhausting the machine.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

// A value in kB from /proc/self/status ("VmRSS", "VmHWM"), in bytes; 0
// when it cannot be read.
inline size_t ProcessStatusBytes(const char* key)
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    size_t kb = 0;
    size_t n = strlen(key);
    while (fgets(line, sizeof line, status))
        if (!strncmp(line, key, n) && line[n] == ':')
            sscanf(line + n + 1, "%zu", &kb);
    fclose(status);
    return kb * 1024;
}

// Runs body in this (child) process after arming an alarm of seconds and,
// when extraBytes is not 0, limiting the address space to extraBytes above
// what the process has mapped now.  Exit codes: body's result; 64 when the
// limit cannot be set; 65 when body's resident memory grew by more than
// residentBound bytes (0: not checked).
inline int BoundedChild(unsigned seconds, size_t extraBytes, size_t residentBound,
                        const std::function<int()>& body)
{
    alarm(seconds);
    if (extraBytes) {
        FILE* statm = fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (!statm || fscanf(statm, "%lu", &pages) != 1)
            return 64;
        fclose(statm);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extraBytes;
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 64;
    }
    size_t before = ProcessStatusBytes("VmRSS");
    int result = body();
    if (residentBound && ProcessStatusBytes("VmHWM") > before + residentBound)
        return 65;
    return result;
}
