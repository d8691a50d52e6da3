// Int image files after the id: "i2" (binary, little-endian ints) and "I2"
// (text with a value format).  What reads must write back and read again
// to the same values.
#include "data/filekinds.h"
#include "data/intfield.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ReadBody(IntField& f, FILE* file, int code)
{
    if (code & FILE_ASCII)
        f.ReadText(file);
    else
        f.ReadBinary(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    int code = ThisFileReadId(in.File());
    if (code != 0x10000001 && code != 0x10000002)
        return 0;
    IntField f;
    ReadBody(f, in.File(), code);
    if (f.IsEmpty())
        return 0;

    size_t values = size_t(f.width) * size_t(f.height);
    std::vector<char> buffer(values * 44 + f.height + 256);
    FilePtr out(fmemopen(buffer.data(), buffer.size(), "w+b"));
    if (!out.File() || !f.Write(out.File(), code, f.GetFormat(), ' '))
        abort();
    rewind(out.File());
    IntField back;
    if (ThisFileReadId(out.File()) != code)
        abort();
    ReadBody(back, out.File(), code);
    if (back.width != f.width || back.height != f.height ||
        memcmp(back.rows[0], f.rows[0], values * sizeof(int)) != 0)
        abort();
    return 0;
}
