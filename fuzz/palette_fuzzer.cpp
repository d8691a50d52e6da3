// ".pal" palette files: 256 entries of three decimal numbers.  A palette
// that reads is grey exactly when every entry is, and reads the same from
// its own entries written out again.
#include "data/palette.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    unsigned char p[PALETTE_SIZE];
    if (!Palette::ReadFrom(p, in.File()))
        return 0;
    bool grey = true;
    std::string text;
    for (int i = 0; i < 256; ++i) {
        if (p[1 + i] != p[257 + i] || p[1 + i] != p[513 + i])
            grey = false;
        text += std::to_string(p[1 + i]) + " " + std::to_string(p[257 + i]) + " " +
                std::to_string(p[513 + i]) + "\n";
    }
    if (grey != (p[0] == 1))
        abort();
    FilePtr again(fmemopen(&text[0], text.size(), "rb"));
    unsigned char q[PALETTE_SIZE];
    if (!Palette::ReadFrom(q, again.File()) || !Palette::IsEqual(p, q))
        abort();
    return 0;
}
