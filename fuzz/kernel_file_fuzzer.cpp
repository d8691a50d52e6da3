// Filter kernel files ("FL", text).  A kernel that reads is odd-sized and
// writes back into a file that reads again to the same sizes.
#include "data/filekinds.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialised = (InitFloatingPoint(), true);
    (void)initialised;
    FilePtr in(FuzzStream(data, size));
    if (ThisFileReadId(in.File()) != (FILE_KERNEL | FILE_REAL_DATA | FILE_ASCII))
        return 0;
    FilterKernel k;
    if (!k.Read(in.File()) || k.IsEmpty())
        return 0;
    if (k.width % 2 == 0 || k.height % 2 == 0)
        abort();

    MemoryFile file;
    if (!file.Writer() || !k.Write(file.Writer()))
        abort();
    FILE* reader = file.Reader();
    if (ThisFileReadId(reader) != (FILE_KERNEL | FILE_REAL_DATA | FILE_ASCII))
        abort();
    FilterKernel again;
    if (!again.Read(reader) || again.width != k.width || again.height != k.height)
        abort();
    return 0;
}
