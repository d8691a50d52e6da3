// 8-bit image files as the image loader reads them after the id: "ig"
// (binary), "IG" (text with a value format) and ITEX "IM".  What reads must
// write back in the same format and read again to the same pixels.
#include "data/bytefield.h"
#include "data/filekinds.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ReadBody(ByteField& f, FILE* file, int code)
{
    if (code & FILE_ITEX)
        f.readPic(file);
    else if (code & FILE_BINARY)
        f.ReadBinary(file);
    else
        f.ReadText(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    int code = ThisFileReadId(in.File());
    if (code != 0x11 && code != 0x12 && code != 0x80011)
        return 0;
    ByteField f;
    ReadBody(f, in.File(), code);
    if (f.IsEmpty())
        return 0;

    // A checked format prints a byte in at most 41 characters.
    size_t pixels = size_t(f.width) * size_t(f.height);
    std::vector<char> buffer(pixels * 44 + f.height + 256);
    FilePtr out(fmemopen(buffer.data(), buffer.size(), "w+b"));
    if (!out.File() || !f.Write(out.File(), code, f.GetFormat(), ' '))
        abort();
    rewind(out.File());
    ByteField back;
    if (ThisFileReadId(out.File()) != code)
        abort();
    ReadBody(back, out.File(), code);
    if (back.width != f.width || back.height != f.height ||
        memcmp(back.rows[0], f.rows[0], pixels) != 0)
        abort();
    if ((code & FILE_ASCII) && strcmp(back.GetFormat(), f.GetFormat()) != 0)
        abort();
    return 0;
}
