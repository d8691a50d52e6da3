// Tomographic input files (".tom") in both angle modes: the reader, which
// must leave the set as it was on failure, the writer and the reader again
// on what it wrote, and the header probe.
#include "base/preferences.h"
#include "base/strings.h"
#include "data/tomodata.h"

#include "fuzzstream.h"

#include <cstring>

namespace {

// Equal texts, a missing one equal to an empty one.
bool SameText(const char* a, const char* b)
{
    return strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the angle mode, the rest is the file.
    SetBinaryMode(data[0] & 1);
    FilePtr probe(FuzzStream(data + 1, size - 1));
    int points = 0, count = 0;
    if (probe.File() && ProbeTomoStream(probe.File(), &points, &count) != 0 &&
        (points < 1 || count < 1))
        __builtin_trap();

    FilePtr in(FuzzStream(data + 1, size - 1));
    if (!in.File())
        return 0;
    TomoData set;
    set.title = StrDupReserve("before", 0);
    if (!set.ReadFrom(in.File())) {
        if (set.projections.count != 0 || !set.title.data)
            __builtin_trap();
        return 0;
    }
    if (!set.IsValid())
        __builtin_trap();

    // The title and each name take one line of the file. The reader
    // keeps a carriage return in them, which the writer refuses, as it
    // refuses any line break: exactly those sets are not written, and
    // every other one reads back with its title and names.
    const int n = set.projections.Count();
    bool lineBreak = HoldsLineBreak(set.title.data);
    for (int i = 0; i < n; ++i)
        lineBreak = lineBreak || HoldsLineBreak(set.projections.items[i].name.data);
    MemoryFile copy;
    const bool written = set.Write(copy.Writer());
    if (written == lineBreak)
        __builtin_trap();
    if (!written)
        return 0;
    TomoData back;
    if (!back.ReadFrom(copy.Reader()) || back.projections.Count() != n ||
        back.PointsPerProjection() != set.PointsPerProjection() ||
        !SameText(back.title.data, set.title.data))
        __builtin_trap();
    for (int i = 0; i < n; ++i)
        if (!SameText(back.projections.items[i].name.data, set.projections.items[i].name.data))
            __builtin_trap();
    return 0;
}
