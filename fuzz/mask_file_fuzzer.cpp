// Mask files: the id, then the byte-count header and the mask bytes.  A
// mask that reads must write back to the same file.
#include "data/arrays.h"
#include "data/filekinds.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    if (!in.File() || ThisFileReadId(in.File()) != 0x205)
        return 0;
    ByteArray mask;
    mask.ReadBinary(in.File());
    if (mask.IsEmpty())
        return 0;

    std::vector<char> out(size_t(mask.length) + 32);
    FilePtr again(fmemopen(out.data(), out.size(), "w+b"));
    if (!again.File() || !mask.Write(again.File()))
        abort();
    rewind(again.File());
    ByteArray back;
    if (ThisFileReadId(again.File()) != 0x205)
        abort();
    back.ReadBinary(again.File());
    if (back.length != mask.length || memcmp(back.data, mask.data, size_t(mask.length)) != 0)
        abort();
    return 0;
}
