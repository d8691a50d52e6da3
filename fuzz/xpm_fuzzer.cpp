// XPM pictures, read against libXpm.  The reader takes a file name, so
// each input is written to a file of this process first.  A picture that
// reads has a size within the field limits and exactly one kind of rows.
// Where the values leave room for a picture in the input, libXpm reads the
// same input as well: it must find the same values, and the reader must
// read exactly the pictures that libXpm reads with every colour given as
// '#' and 6 or 12 hex digits, to the same pixels; everything else fails.
#include "base/containers.h"
#include "data/palette.h"
#include "data/pictures.h"

#include <X11/xpm.h>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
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

// The colour of a libXpm colour text, by the form's own definition: '#'
// and 2 or 4 hex digits per component, of which the first two count.
bool HexColour(const char* text, unsigned char* rgb)
{
    size_t n = text ? strlen(text) : 0;
    if ((n != 7 && n != 13) || text[0] != '#')
        return false;
    for (size_t i = 1; i < n; ++i)
        if (!isxdigit((unsigned char)text[i]))
            return false;
    size_t step = (n - 1) / 3;
    for (int k = 0; k < 3; ++k) {
        char pair[3] = {text[1 + k * step], text[2 + k * step], '\0'};
        rgb[k] = (unsigned char)strtol(pair, nullptr, 16);
    }
    return true;
}

// The pixels libXpm reads, red, green and blue each, with the grey flag;
// empty when the library does not read the picture or a colour is in
// another form.
std::string LibXpmPixels(const XpmImage& image, bool* grey)
{
    std::string colours(3 * size_t(image.ncolors), '\0');
    *grey = true;
    for (unsigned i = 0; i < image.ncolors; ++i) {
        unsigned char* c = (unsigned char*)&colours[3 * size_t(i)];
        if (!HexColour(image.colorTable[i].c_color, c))
            return {};
        if (c[0] != c[1] || c[1] != c[2])
            *grey = false;
    }
    std::string pixels;
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i)
        pixels += colours.substr(3 * size_t(image.data[i]), 3);
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = FileWith(data, size);
    XpmValues v;
    std::string expected;
    bool expectedGrey = false;
    if (ReadXpmValues((const char*)data, size, &v) && v.width >= 1 && v.height >= 1 &&
        v.width <= 30000 && v.height <= 30000 && v.charsPerPixel >= 1 &&
        size_t(v.colours) <= size / v.charsPerPixel &&
        size_t(v.width) * v.height <= size / v.charsPerPixel) {
        XpmImage image;
        if (XpmReadFileToXpmImage(name, &image, nullptr) == XpmSuccess) {
            if (image.width != v.width || image.height != v.height ||
                image.ncolors != v.colours || image.cpp != v.charsPerPixel)
                abort();
            expected = LibXpmPixels(image, &expectedGrey);
            XpmFreeXpmImage(&image);
        }
    }
    int w = 0, h = 0;
    bool grey = false;
    unsigned char palette[PALETTE_SIZE];
    Palette::Init(palette);
    PictureRows rows = ReadXpm(name, &w, &h, &grey, palette);
    if (!rows.bytes && !rows.colours) {
        if (!expected.empty())
            abort();
        return 0;
    }
    if ((rows.bytes && rows.colours) || (rows.bytes != nullptr) != grey || w < 1 || h < 1 ||
        w > 30000 || h > 30000)
        abort();
    if (grey && !Palette::IsEqual(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY)))
        abort();
    if (expectedGrey != grey || expected.size() != 3 * size_t(w) * size_t(h))
        abort();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* e = (const unsigned char*)&expected[3 * (size_t(y) * w + x)];
            if (grey ? rows.bytes[y][x] != e[0]
                     : rows.colours[y][x].red != e[0] || rows.colours[y][x].green != e[1] ||
                           rows.colours[y][x].blue != e[2])
                abort();
        }
    tFreeMatrix(rows.bytes);
    tFreeMatrix(rows.colours);
    return 0;
}
