// The round trip that the fuzz targets of the 1D and 2D data files share:
// the id gives kind and body, binary in either byte order or ASCII.  What
// reads must write back and read again: to the same values with "%.17g",
// and at all with the format that the file named.
#pragma once

#include "data/filekinds.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dataroundtrip {

template <class Data>
void ReadFile(Data& d, FILE* f)
{
    int code = ThisFileReadId(f);
    if (!d.SetKind(code))
        return;
    if (code & FILE_BINARY)
        d.ReadBinary(f);
    else
        d.ReadText(f);
}

inline bool SameValue(double x, double y, bool binary)
{
    if (binary)
        return memcmp(&x, &y, sizeof x) == 0;
    return (std::isnan(x) && std::isnan(y)) || x == y;
}

// Writes d in the form of code with the format and reads it back; the copy
// must have d's shape and kind.
template <class Data, class SameShape>
void WriteAndReadBack(const Data& d, int code, const char* format, int separator,
                      SameShape sameShape, Data& back)
{
    MemoryFile file;
    if (!d.Write(file.Writer(), code, format, separator, nullptr))
        abort();
    ReadFile(back, file.Reader());
    if (!sameShape(back, d) || back.kind != d.kind)
        abort();
}

} // namespace dataroundtrip

// The body of LLVMFuzzerTestOneInput.  separator is the writer's value
// separator, sameShape(a, b) compares sizes, and values(d, &n) gives the
// first of d's n values, which lie in one block.
template <class Data, class SameShape, class Values>
int DataFileRoundTrip(const uint8_t* data, size_t size, int separator, SameShape sameShape,
                      Values values)
{
    using namespace dataroundtrip;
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
    Data d;
    ReadFile(d, in.File());
    if (d.IsEmpty())
        return 0;

    Data exact;
    WriteAndReadBack(d, code, "%.17g", separator, sameShape, exact);
    size_t n = 0, m = 0;
    const double* a = values(d, &n);
    const double* b = values(exact, &m);
    for (size_t i = 0; i < n; ++i)
        if (!SameValue(a[i], b[i], code & FILE_BINARY))
            abort();
    if (code & FILE_ASCII) {
        Data own;
        WriteAndReadBack(d, code, d.GetFormat(), separator, sameShape, own);
    }
    return 0;
}
