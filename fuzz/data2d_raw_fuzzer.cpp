// Raw 2D bodies of a size the caller gives: the first two bytes give the
// width and height (1 .. 64, or 0 for a size that is refused), the third
// the kind and coding, the rest is the body.  What reads must write back
// as a raw body and read again to the same values.
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (InitFloatingPoint(), true);
    (void)started;
    if (size < 3)
        return 0;
    const int kinds[] = {KIND_2D_DATA, KIND_PHASE, KIND_PHASE_MOD_2PI, KIND_FREQUENCY,
                         KIND_TOMO_RECONSTRUCTION, 136};
    int w = data[0] % 65, h = data[1] % 65;
    int kind = kinds[(data[2] >> 2) % 6];
    bool binary = data[2] & 1;
    bool little = data[2] & 2;
    SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, little);
    SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, little);
    int code = kind | (binary ? FILE_BINARY : FILE_ASCII);

    FilePtr in(FuzzStream(data + 3, size - 3));
    if (!in.File())
        return 0;
    DoubleField d(in, w, h, code);
    if (d.IsEmpty())
        return 0;
    if (d.width != w || d.height != h || d.kind != kind)
        abort();

    char* bytes = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&bytes, &length);
    if (!out)
        return 0;
    bool written =
        d.Write(out, binary ? FILE_RAW_BINARY : FILE_RAW_ASCII, "%.17g", ' ', nullptr);
    if (fclose(out) != 0 || !written)
        abort();
    FilePtr again(fmemopen(bytes, length, "rb"));
    DoubleField back(again, w, h, code);
    if (back.IsEmpty())
        abort();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        double x = d.rows[0][i], y = back.rows[0][i];
        bool same = binary ? memcmp(&x, &y, sizeof x) == 0
                           : (std::isnan(x) && std::isnan(y)) || x == y;
        if (!same)
            abort();
    }
    free(bytes);
    return 0;
}
