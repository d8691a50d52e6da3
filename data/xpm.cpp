// The XPM reader on libXpm.  The file is read into memory and handed to the
// library from there: the library's own file reading would start an
// external decompressor for names ending in ".Z" or ".gz".
#include "data/pictures.h"

#include "data/basefield.h"
#include "data/base/containers.h"
#include "data/palette.h"
#include "data/base/strings.h"

#include <X11/xpm.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

// A picture as libXpm reads it, with the colour of each table entry.
class ThisXpmImage {
public:
    XpmImage image {};
    unsigned char* rgb = nullptr;  // red, green, blue per colour
    bool read = false;

    ThisXpmImage() = default;
    ThisXpmImage(const ThisXpmImage&) = delete;
    ThisXpmImage& operator=(const ThisXpmImage&) = delete;
    ~ThisXpmImage()
    {
        if (read)
            XpmFreeXpmImage(&image);
        delete[] rgb;
    }
};

int HexPair(const char* p)
{
    if (!isxdigit((unsigned char)p[0]) || !isxdigit((unsigned char)p[1]))
        return -1;
    char pair[3] = {p[0], p[1], '\0'};
    return int(strtol(pair, nullptr, 16));
}

// '#' and 2 hex digits per component, or 4 of which the high pair counts.
bool ParseColour(const char* text, unsigned char* rgb)
{
    if (!text || text[0] != '#')
        return false;
    size_t n = strlen(text);
    int step = n == 7 ? 2 : n == 13 ? 4 : 0;
    if (!step)
        return false;
    for (int k = 0; k < 3; ++k) {
        const char* component = text + 1 + k * step;
        for (int j = 2; j < step; ++j)
            if (!isxdigit((unsigned char)component[j]))
                return false;
        int v = HexPair(component);
        if (v < 0)
            return false;
        rgb[k] = (unsigned char)v;
    }
    return true;
}

// The whole file as a NUL-terminated text; null when it does not read.
char* ReadWholeFile(const char* name, size_t* size)
{
    FilePtr file(name, "rb");
    if (!file.File() || fseek(file.File(), 0, SEEK_END) != 0)
        return nullptr;
    long length = ftell(file.File());
    if (length < 0 || fseek(file.File(), 0, SEEK_SET) != 0)
        return nullptr;
    char* text = new (std::nothrow) char[size_t(length) + 1];
    if (!text)
        return nullptr;
    if (fread(text, 1, size_t(length), file.File()) != size_t(length)) {
        delete[] text;
        return nullptr;
    }
    text[length] = '\0';
    *size = size_t(length);
    return text;
}

// The values string that opens an XPM ("width height colours chars"),
// checked against the file's size before libXpm allocates for it: every
// pixel and every colour takes its characters in the file.
bool HasPlausibleValues(const char* text, size_t size)
{
    const char* p = text;
    while (*p && *p != '"') {
        if (p[0] == '/' && p[1] == '*') {
            const char* end = strstr(p + 2, "*/");
            if (!end)
                return false;
            p = end + 2;
        } else {
            ++p;
        }
    }
    if (*p != '"')
        return false;
    unsigned long v[4];
    const char* q = p + 1;
    for (unsigned long& value : v) {
        while (*q == ' ' || *q == '\t')
            ++q;
        if (!isdigit((unsigned char)*q))
            return false;
        char* end;
        value = strtoul(q, &end, 10);
        q = end;
    }
    unsigned long w = v[0], h = v[1], colours = v[2], chars = v[3];
    if (w < 1 || h < 1 || w > (unsigned long)kMaxFieldSize || h > (unsigned long)kMaxFieldSize ||
        colours < 1 || chars < 1 || chars > size)
        return false;
    return w * h <= size / chars && colours <= size / chars;
}

bool IsReadableFile(const char* name)
{
    struct stat status;
    return name && stat(name, &status) == 0 && !S_ISDIR(status.st_mode);
}

} // namespace

PictureRows ReadXpm(const char* name, int* width, int* height, bool* grey,
                    unsigned char* palette)
{
    PictureRows rows;
    if (!IsReadableFile(name))
        return rows;
    size_t size = 0;
    NewString text;
    text = ReadWholeFile(name, &size);
    if (!text.data || !HasPlausibleValues(text.data, size))
        return rows;

    ThisXpmImage xpm;
    if (XpmCreateXpmImageFromBuffer(text.data, &xpm.image, nullptr) != XpmSuccess)
        return rows;
    xpm.read = true;
    text = nullptr;
    const XpmImage& image = xpm.image;
    if (image.ncolors < 1 || !image.colorTable || !image.data)
        return rows;
    xpm.rgb = new (std::nothrow) unsigned char[3 * size_t(image.ncolors)];
    if (!xpm.rgb)
        return rows;
    bool isGrey = true;
    for (unsigned i = 0; i < image.ncolors; ++i) {
        unsigned char* c = xpm.rgb + 3 * size_t(i);
        if (!ParseColour(image.colorTable[i].c_color, c))
            return rows;
        if (c[0] != c[1] || c[1] != c[2])
            isGrey = false;
    }
    int w = int(image.width), h = int(image.height);
    if (!BaseField::IsValidSize(w, h))
        return rows;
    *width = w;
    *height = h;
    *grey = isGrey;

    const unsigned* index = image.data;
    if (isGrey) {
        if (!tMatrix(rows.bytes, w, h))
            return rows;
    } else if (!tMatrix(rows.colours, w, h)) {
        return rows;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++index) {
            if (*index >= image.ncolors) {
                tFreeMatrix(rows.bytes);
                tFreeMatrix(rows.colours);
                return rows;
            }
            const unsigned char* c = xpm.rgb + 3 * size_t(*index);
            if (isGrey)
                rows.bytes[y][x] = c[0];
            else
                rows.colours[y][x] = {c[0], c[1], c[2]};
        }
    }
    if (isGrey)
        Palette::Copy(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY));
    return rows;
}
