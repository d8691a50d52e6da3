// XPM pictures through libXpm.  The reader takes a file name, so each
// input is written to a file of this process first.  A picture that reads
// has a size within the field limits and exactly one kind of rows.  Where
// the values found before libXpm is called leave room for a picture in the
// input, libXpm reading the input itself must find the same values.
#include "base/containers.h"
#include "data/palette.h"
#include "data/pictures.h"

#include <X11/xpm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string thePath;

} // namespace

// libXpm itself loses memory on some of its failures (a colour line that
// does not parse, for one); that is the library's, not the reader's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libXpm.so\n";
}

namespace {

void RemoveFile()
{
    unlink(thePath.c_str());
}

const char* FileWith(const uint8_t* data, size_t size)
{
    if (thePath.empty()) {
        char pattern[] = "/tmp/fenk-xpm-fuzz-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0)
            abort();
        close(fd);
        thePath = pattern;
        atexit(RemoveFile);
    }
    FILE* f = fopen(thePath.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        abort();
    return thePath.c_str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = FileWith(data, size);
    XpmValues v;
    if (ReadXpmValues((const char*)data, size, &v) && v.width >= 1 && v.height >= 1 &&
        v.width <= 30000 && v.height <= 30000 && v.charsPerPixel >= 1 &&
        size_t(v.colours) <= size / v.charsPerPixel &&
        size_t(v.width) * v.height <= size / v.charsPerPixel) {
        XpmImage image;
        if (XpmReadFileToXpmImage(name, &image, nullptr) == XpmSuccess) {
            if (image.width != v.width || image.height != v.height ||
                image.ncolors != v.colours || image.cpp != v.charsPerPixel)
                abort();
            XpmFreeXpmImage(&image);
        }
    }
    int w = 0, h = 0;
    bool grey = false;
    unsigned char palette[PALETTE_SIZE];
    Palette::Init(palette);
    PictureRows rows = ReadXpm(name, &w, &h, &grey, palette);
    if (!rows.bytes && !rows.colours)
        return 0;
    if ((rows.bytes && rows.colours) || (rows.bytes != nullptr) != grey || w < 1 || h < 1 ||
        w > 30000 || h > 30000)
        abort();
    if (grey && !Palette::IsEqual(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY)))
        abort();
    // Touch the last pixel: the rows must be as large as the size says.
    if (rows.bytes)
        (void)*(volatile unsigned char*)&rows.bytes[h - 1][w - 1];
    else
        (void)*(volatile unsigned char*)&rows.colours[h - 1][w - 1].blue;
    tFreeMatrix(rows.bytes);
    tFreeMatrix(rows.colours);
    return 0;
}
