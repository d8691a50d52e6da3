// The size headers after a file id, as every array and field reader
// starts with them.
#include "data/arrays.h"
#include "data/basefield.h"
#include "data/filekinds.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int length = 0, width = 0, height = 0;
    {
        FilePtr in(FuzzStream(data, size));
        ThisFileReadId(in.File());
        if (BaseArray::ReadHeader(in.File(), &length) && !BaseArray::IsValidLength(length))
            abort();
    }
    {
        FilePtr in(FuzzStream(data, size));
        if (BaseField::ReadHeader(in.File(), &width, &height) &&
            !BaseField::IsValidSize(width, height))
            abort();
    }
    return 0;
}
