// BMP pictures: the probe and the reader of the Windows forms (palette
// pictures of 1, 4 and 8 bits, run-length coded or not; colour pictures of
// 16, 24 and 32 bits, bit fields among them).  The probe must agree with
// the reader: a palette picture that reads is a grey or colour image of the
// size read, a colour picture a 24-bit picture.  A palette picture that
// reads must write back as 8-bit BMP and read again to the same pixels and
// palette.
#include "data/bytefield.h"
#include "base/containers.h"
#include "data/palette.h"
#include "data/pictures.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int pw = 0, ph = 0, probed = 0;
    {
        FilePtr in(FuzzStream(data, size));
        probed = ProbeBmpFrom(in.File(), &pw, &ph);
    }
    FilePtr in(FuzzStream(data, size));
    if (!in.File())
        return 0;
    int w = 0, h = 0;
    bool eightBit = false;
    unsigned char palette[PALETTE_SIZE];
    Palette::Init(palette);
    PictureRows rows = ReadBmpFrom(in.File(), &w, &h, &eightBit, palette);
    if (rows.colours) {
        if (rows.bytes || eightBit || probed != 0x100001)
            abort();
        tFreeMatrix(rows.colours);
        return 0;
    }
    if (!rows.bytes)
        return 0;
    if (!eightBit || probed != (palette[0] ? 0x100011 : 0x100021) || pw != w || ph != h)
        abort();

    ByteField image(rows.bytes, w, h);
    if (image.IsEmpty())
        abort();
    size_t stride = (size_t(w) + 3) / 4 * 4;
    // fmemopen keeps room for a terminating NUL: leave some slack.
    std::vector<char> buffer(1078 + stride * size_t(h) + 64);
    FilePtr out(fmemopen(buffer.data(), buffer.size(), "w+b"));
    if (!out.File() || !WriteBmp8(out.File(), image, palette))
        abort();
    rewind(out.File());
    int w2 = 0, h2 = 0;
    bool eightBit2 = false;
    unsigned char palette2[PALETTE_SIZE];
    PictureRows again = ReadBmpFrom(out.File(), &w2, &h2, &eightBit2, palette2);
    ByteField back(again.bytes, w2, h2);
    if (back.IsEmpty() || again.colours || w2 != w || h2 != h || !eightBit2 ||
        !Palette::IsEqual(palette, palette2) ||
        memcmp(back.rows[0], image.rows[0], size_t(w) * size_t(h)) != 0)
        abort();
    return 0;
}
