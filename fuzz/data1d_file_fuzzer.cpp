// 1D data files as the Open command reads them: the id gives kind and
// body, binary in either byte order or ASCII.  What reads must write back
// and read again to the same values.
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "data/floatingpoint.h"
#include "data/preferences.h"
#include "data/strings.h"

#include "fuzzstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ReadBody(DoubleArray& a, FILE* f, int code)
{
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
    DoubleArray a;
    int code = ThisFileReadId(in.File());
    if (!a.SetKind(code))
        return 0;
    ReadBody(a, in.File(), code);
    if (a.IsEmpty())
        return 0;

    // "%.17g" keeps every double, so the values come back exactly; no
    // value takes more than 32 characters with its line end.
    std::vector<char> buffer(size_t(a.length) * 32 + 64);
    FilePtr out(fmemopen(buffer.data(), buffer.size(), "w+b"));
    if (!out.File() || !a.Write(out.File(), code, "%.17g", '\n', nullptr))
        abort();
    rewind(out.File());
    DoubleArray back;
    int again = ThisFileReadId(out.File());
    if (again != code || !back.SetKind(again))
        abort();
    ReadBody(back, out.File(), again);
    if (back.length != a.length || back.kind != a.kind)
        abort();
    for (int i = 0; i < a.length; ++i)
        if (!SameValue(a.items[i], back.items[i], code & FILE_BINARY))
            abort();
    return 0;
}
