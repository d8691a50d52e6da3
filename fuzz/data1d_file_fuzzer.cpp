// 1D data files as the Open command reads them: the id gives kind and
// body, binary in either byte order or ASCII.  What reads must write back
// and read again: to the same values with "%.17g", and at all with the
// format that the file named.
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "data/floatingpoint.h"
#include "data/preferences.h"
#include "data/strings.h"

#include "fuzzstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void ReadFile(DoubleArray& a, FILE* f)
{
    int code = ThisFileReadId(f);
    if (!a.SetKind(code))
        return;
    if (code & FILE_BINARY)
        a.ReadBinary(f);
    else
        a.ReadText(f);
}

bool SameValue(double x, double y, bool binary)
{
    if (binary)
        return memcmp(&x, &y, sizeof x) == 0;
    return (std::isnan(x) && std::isnan(y)) || x == y;
}

// Writes a in the form of code with the format and reads it back.
void WriteAndReadBack(const DoubleArray& a, int code, const char* format, DoubleArray& back)
{
    MemoryFile file;
    if (!a.Write(file.Writer(), code, format, '\n', nullptr))
        abort();
    ReadFile(back, file.Reader());
    if (back.length != a.length || back.kind != a.kind)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (InitFloatingPoint(), true);
    (void)started;
    // The last byte chooses the byte order the file is taken in.
    bool little = size > 0 && (data[size - 1] & 1);
    SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, little);
    SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, little);

    FilePtr in(FuzzStream(data, size));
    if (!in.File())
        return 0;
    int code = ThisFileReadId(in.File());
    rewind(in.File());
    DoubleArray a;
    ReadFile(a, in.File());
    if (a.IsEmpty())
        return 0;

    DoubleArray exact;
    WriteAndReadBack(a, code, "%.17g", exact);
    for (int i = 0; i < a.length; ++i)
        if (!SameValue(a.items[i], exact.items[i], code & FILE_BINARY))
            abort();
    if (code & FILE_ASCII) {
        DoubleArray own;
        WriteAndReadBack(a, code, a.GetFormat(), own);
    }
    return 0;
}
