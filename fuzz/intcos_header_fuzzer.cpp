// The header check of a stored Abel projection table.
#include "processing/oned/abel.h"

#include "fuzzstream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* in = FuzzStream(data, size);
    int r = CheckIntcosHeader(in);
    if (r != 0 && r != 1)
        abort();
    if (in)
        fclose(in);
    return 0;
}
