// Tomographic input files (".tom") in both angle modes: the reader, which
// must leave the set as it was on failure, the writer and the reader again
// on what it wrote, and the header probe.
#include "base/preferences.h"
#include "base/strings.h"
#include "data/tomodata.h"

#include "fuzzstream.h"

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

    MemoryFile copy;
    if (!set.Write(copy.Writer()))
        __builtin_trap();
    TomoData back;
    if (!back.ReadFrom(copy.Reader()) || back.projections.Count() != set.projections.Count() ||
        back.PointsPerProjection() != set.PointsPerProjection())
        __builtin_trap();
    return 0;
}
