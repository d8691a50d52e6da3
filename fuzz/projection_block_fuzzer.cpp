// The projection block inside tomographic input files: a length header
// and binary values, without an id.
#include "data/doublearray.h"
#include "base/strings.h"

#include "fuzzstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    if (!in.File())
        return 0;
    DoubleArray block(in.File());
    if (block.IsOk() && block.kind != KIND_PROJECTION)
        __builtin_trap();
    return 0;
}
