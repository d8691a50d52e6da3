// 2D data files as the Open command reads them: the id gives kind and
// body, binary in either byte order or ASCII.  What reads must write back
// and read again: to the same values with "%.17g", and at all with the
// format that the file named.
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/floatingpoint.h"
#include "data/preferences.h"
#include "data/strings.h"

#include "fuzzstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void ReadFile(DoubleField& d, FILE* f)
{
    int code = ThisFileReadId(f);
    if (!d.SetKind(code))
        return;
    if (code & FILE_BINARY)
        d.ReadBinary(f);
    else
        d.ReadText(f);
}

bool SameValue(double x, double y, bool binary)
{
    if (binary)
        return memcmp(&x, &y, sizeof x) == 0;
    return (std::isnan(x) && std::isnan(y)) || x == y;
}

// Writes d in the form of code with the format and reads it back.
void WriteAndReadBack(const DoubleField& d, int code, const char* format, DoubleField& back)
{
    MemoryFile file;
    if (!d.Write(file.Writer(), code, format, ' ', nullptr))
        abort();
    ReadFile(back, file.Reader());
    if (back.width != d.width || back.height != d.height || back.kind != d.kind)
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
    DoubleField d;
    ReadFile(d, in.File());
    if (d.IsEmpty())
        return 0;

    DoubleField exact;
    WriteAndReadBack(d, code, "%.17g", exact);
    size_t n = size_t(d.width) * size_t(d.height);
    for (size_t i = 0; i < n; ++i)
        if (!SameValue(d.rows[0][i], exact.rows[0][i], code & FILE_BINARY))
            abort();
    if (code & FILE_ASCII) {
        DoubleField own;
        WriteAndReadBack(d, code, d.GetFormat(), own);
    }
    return 0;
}
