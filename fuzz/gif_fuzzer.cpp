// GIF files as the check before the toolkit's decoder sees them.  A GIF
// that passes has a logical screen within the field limits.
#include "data/pictures.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    if (!IsSoundGifFrom(in.File()))
        return 0;
    if (size < 13)
        abort();
    int w = data[6] | data[7] << 8, h = data[8] | data[9] << 8;
    if (w < 1 || h < 1 || w > 30000 || h > 30000)
        abort();
    return 0;
}
