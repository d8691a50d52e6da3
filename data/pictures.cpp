#include "data/pictures.h"

#include "data/basefield.h"
#include "data/bytefield.h"
#include "data/base/containers.h"
#include "data/base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "data/palette.h"
#include "data/base/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

const uint16_t kBmpType = 0x4D42;  // "BM" read as a little-endian word
const uint32_t kFileHeaderSize = 14;
const uint32_t kInfoHeaderSize = 40;
const uint32_t kColourTableSize = 256 * 4;
const uint32_t kPixelOffset8 = kFileHeaderSize + kInfoHeaderSize + kColourTableSize;  // 1078
const uint32_t kPixelOffset24 = kFileHeaderSize + kInfoHeaderSize;                    // 54

// The filter the picture readers pass to the open dialog.
int thePictureFilterIndex = 1;

int Magnitude(int32_t v)
{
    return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v;
}

// Rows of BMP files are padded to a multiple of 4 bytes.
size_t Stride(size_t rowBytes)
{
    return (rowBytes + 3) / 4 * 4;
}

// The 256 colour entries (blue, green, red, 0); true when every one is grey.
bool ReadColourTable(FILE* file, unsigned char table[kColourTableSize], bool* grey)
{
    if (fread(table, 1, kColourTableSize, file) != kColourTableSize)
        return false;
    *grey = true;
    for (int i = 0; i < 256; ++i) {
        const unsigned char* e = table + 4 * i;
        if (e[0] != e[1] || e[1] != e[2])
            *grey = false;
    }
    return true;
}

// Opens a picture by name the way every reader here does.
FILE* OpenPicture(const char* name)
{
    if (!name)
        return nullptr;
    NewString copy;
    copy = StrDupReserve(name, 0);
    char* opened = copy.data;
    return ThisFileOpen(nullptr, &opened, &thePictureFilterIndex, "*.*", "rb", nullptr);
}

// The sub-blocks that follow a GIF extension, up to the empty one that
// ends them; false when the file ends first.
bool SkipGifSubBlocks(FILE* file)
{
    unsigned char block[255];
    for (;;) {
        int n = fgetc(file);
        if (n == EOF)
            return false;
        if (n == 0)
            return true;
        if (fread(block, 1, size_t(n), file) != size_t(n))
            return false;
    }
}

// The pixels that an image's compressed data decode to, counted through
// the lengths of the LZW string table, never its colours, from the data
// sub-blocks at the stream's position on (the terminating empty block
// included).  Decoding ends at the end code or where the data run out;
// counting stops once wanted pixels are reached, and the rest of the data
// is skipped.  False when the file ends inside the sub-blocks or the data
// hold a code that no decoder can resolve.
bool CountGifPixels(FILE* file, int minimumCodeSize, uint64_t wanted, uint64_t* pixels)
{
    *pixels = 0;
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return false;
    const uint32_t clear = 1u << minimumCodeSize, end = clear + 1;
    const int maxCodeSize = 12;
    uint32_t length[1u << maxCodeSize];
    for (uint32_t i = 0; i < clear; ++i)
        length[i] = 1;
    uint32_t next = clear + 2;  // the next free table entry
    int codeSize = minimumCodeSize + 1;
    int64_t previous = -1;      // no code since the last clear
    bool decoding = true;
    uint32_t bits = 0;
    int count = 0;
    unsigned char block[255];
    for (;;) {
        int n = fgetc(file);
        if (n == EOF)
            return false;
        if (n == 0)
            return true;
        if (fread(block, 1, size_t(n), file) != size_t(n))
            return false;
        for (int i = 0; decoding && i < n; ++i) {
            bits |= uint32_t(block[i]) << count;
            for (count += 8; decoding && count >= codeSize;) {
                uint32_t code = bits & ((1u << codeSize) - 1);
                bits >>= codeSize;
                count -= codeSize;
                if (code == clear) {
                    next = clear + 2;
                    codeSize = minimumCodeSize + 1;
                    previous = -1;
                    continue;
                }
                if (code == end) {
                    decoding = false;
                    break;
                }
                uint32_t out;
                if (code < clear || (code > end && code < next))
                    out = length[code];
                else if (code == next && previous >= 0)
                    out = length[previous] + 1;  // the previous string and its first pixel
                else
                    return false;
                *pixels += out;
                if (previous >= 0 && next < (1u << maxCodeSize)) {
                    length[next] = length[previous] + 1;
                    ++next;
                    if (next == (1u << codeSize) && codeSize < maxCodeSize)
                        ++codeSize;
                }
                previous = int64_t(code);
                if (*pixels >= wanted)
                    decoding = false;
            }
        }
    }
}

// The colour table that the packed field of a screen or image descriptor
// announces: 2^(n + 1) colours of 3 bytes.
bool SkipGifColourTable(FILE* file, int packed)
{
    if (!(packed & 0x80))
        return true;
    unsigned char table[768];
    size_t n = 3 * (size_t(2) << (packed & 7));
    return fread(table, 1, n, file) == n;
}

} // namespace

bool ReadBmpHeaders(FILE* file, BmpFileHeader& f, BmpInfoHeader& i)
{
    uint32_t w = 0, h = 0, xp = 0, yp = 0;
    bool ok = file && ReadLE16(file, &f.type) && ReadLE32(file, &f.size) &&
              ReadLE16(file, &f.reserved1) && ReadLE16(file, &f.reserved2) &&
              ReadLE32(file, &f.offset) && ReadLE32(file, &i.size) && ReadLE32(file, &w) &&
              ReadLE32(file, &h) && ReadLE16(file, &i.planes) && ReadLE16(file, &i.bitCount) &&
              ReadLE32(file, &i.compression) && ReadLE32(file, &i.imageSize) &&
              ReadLE32(file, &xp) && ReadLE32(file, &yp) && ReadLE32(file, &i.coloursUsed) &&
              ReadLE32(file, &i.coloursImportant);
    i.width = int32_t(w);
    i.height = int32_t(h);
    i.xPelsPerMeter = int32_t(xp);
    i.yPelsPerMeter = int32_t(yp);
    return ok && !ferror(file);
}

bool WriteBmp8(FILE* file, const ByteField& image, const unsigned char* palette)
{
    if (!file || !image.IsOk() || !palette)
        return false;
    size_t width = size_t(image.width), height = size_t(image.height);
    size_t stride = Stride(width);
    uint32_t pixelBytes = uint32_t(stride * height);  // at most 30000 x 30000
    bool ok = WriteLE16(file, kBmpType) && WriteLE32(file, pixelBytes + kPixelOffset8) &&
              WriteLE16(file, 0) && WriteLE16(file, 0) && WriteLE32(file, kPixelOffset8) &&
              WriteLE32(file, kInfoHeaderSize) && WriteLE32(file, uint32_t(width)) &&
              WriteLE32(file, uint32_t(height)) && WriteLE16(file, 1) && WriteLE16(file, 8) &&
              WriteLE32(file, 0) && WriteLE32(file, pixelBytes) && WriteLE32(file, 0) &&
              WriteLE32(file, 0) && WriteLE32(file, 0) && WriteLE32(file, 0);
    if (!ok)
        return false;
    unsigned char table[kColourTableSize];
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = palette[513 + i];
        table[4 * i + 1] = palette[257 + i];
        table[4 * i + 2] = palette[1 + i];
        table[4 * i + 3] = 0;
    }
    if (fwrite(table, 1, sizeof table, file) != sizeof table)
        return false;
    const unsigned char padding[3] = {0, 0, 0};
    for (size_t i = 0; i < height; ++i) {
        if (fwrite(image.rows[height - 1 - i], 1, width, file) != width ||
            fwrite(padding, 1, stride - width, file) != stride - width)
            return false;
    }
    return true;
}

PictureRows ReadBmpFrom(FILE* file, int* width, int* height, bool* eightBit,
                        unsigned char* palette)
{
    PictureRows rows;
    BmpFileHeader header;
    BmpInfoHeader info;
    if (!ReadBmpHeaders(file, header, info) || header.type != kBmpType)
        return rows;
    int w = Magnitude(info.width), h = Magnitude(info.height);
    *width = w;
    *height = h;

    unsigned char table[kColourTableSize];
    bool is8 = info.bitCount == 8 && info.compression == 0;
    bool grey = false;
    if (is8) {
        *eightBit = true;
        if (!ReadColourTable(file, table, &grey))
            return rows;
        if (grey) {
            Palette::Copy(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY));
        } else {
            palette[0] = 0;
            for (int i = 0; i < 256; ++i) {
                palette[1 + i] = table[4 * i + 2];
                palette[257 + i] = table[4 * i + 1];
                palette[513 + i] = table[4 * i];
            }
        }
    } else if (info.bitCount == 24 && info.compression == 0) {
        *eightBit = false;
    } else {
        return rows;
    }
    // Shorter colour tables and longer info headers are not read.
    long here = ftell(file);
    if (here < 0 || uint32_t(here) != header.offset ||
        header.offset != (is8 ? kPixelOffset8 : kPixelOffset24))
        return rows;

    // Pictures larger than any field are refused, and so is a pixel area
    // shorter than the header claims, before anything is allocated.
    if (!BaseField::IsValidSize(w, h))
        return rows;
    size_t rowBytes = is8 ? size_t(w) : 3 * size_t(w);
    size_t stride = Stride(rowBytes);
    if (!HasBytesLeft(file, stride * size_t(h)))
        return rows;
    unsigned char* buffer = new (std::nothrow) unsigned char[stride];
    if (!buffer)
        return rows;
    unsigned char** bytes = nullptr;
    RgbPixel** colours = nullptr;
    bool ok = is8 ? tMatrix(bytes, w, h) != nullptr : tMatrix(colours, w, h) != nullptr;
    bool bottomUp = info.height > 0;
    for (int i = 0; ok && i < h; ++i) {
        if (fread(buffer, 1, stride, file) != stride) {
            ok = false;
            break;
        }
        int y = bottomUp ? h - 1 - i : i;
        if (is8) {
            unsigned char* row = bytes[y];
            for (int x = 0; x < w; ++x)
                row[x] = grey ? table[4 * buffer[x] + 2] : buffer[x];
        } else {
            RgbPixel* row = colours[y];
            for (int x = 0; x < w; ++x)
                row[x] = {buffer[3 * x + 2], buffer[3 * x + 1], buffer[3 * x]};
        }
    }
    delete[] buffer;
    if (!ok) {
        tFreeMatrix(bytes);
        tFreeMatrix(colours);
        return rows;
    }
    rows.bytes = bytes;
    rows.colours = colours;
    return rows;
}

PictureRows ReadBmp(const char* name, int* width, int* height, bool* eightBit,
                    unsigned char* palette)
{
    FilePtr file(OpenPicture(name));
    if (!file.File())
        return PictureRows();
    return ReadBmpFrom(file.File(), width, height, eightBit, palette);
}

int ProbeBmpFrom(FILE* file, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    BmpFileHeader header;
    BmpInfoHeader info;
    if (!ReadBmpHeaders(file, header, info) || header.type != kBmpType)
        return 0;
    if (info.bitCount != 8 || info.compression != 0)
        return 0x100001;
    unsigned char table[kColourTableSize];
    bool grey = false;
    if (!ReadColourTable(file, table, &grey))
        return 0;
    if (width)
        *width = Magnitude(info.width);
    if (height)
        *height = Magnitude(info.height);
    return grey ? 0x100011 : 0x100021;
}

int ProbePicture(const char* name, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    int code = ThisFileReadIdByName(name);
    if (code == 0x200022 || code == 0x400021)
        return code;
    if (code != 0x100001)
        return 0;
    FilePtr file(OpenPicture(name));
    if (!file.File())
        return 0;
    return ProbeBmpFrom(file.File(), width, height);
}

bool IsSoundGifFrom(FILE* file)
{
    char signature[6];
    uint16_t w = 0, h = 0;
    if (!file || fread(signature, 1, 6, file) != 6 ||
        (memcmp(signature, "GIF87a", 6) != 0 && memcmp(signature, "GIF89a", 6) != 0) ||
        !ReadLE16(file, &w) || !ReadLE16(file, &h))
        return false;
    int packed = fgetc(file);
    if (packed == EOF || fgetc(file) == EOF || fgetc(file) == EOF ||
        !BaseField::IsValidSize(w, h) || !SkipGifColourTable(file, packed))
        return false;
    int images = 0;
    for (;;) {
        int block = fgetc(file);
        if (block == 0x3B || block == EOF)
            return images > 0;
        if (block == 0x21) {
            if (fgetc(file) == EOF || !SkipGifSubBlocks(file))
                return false;
            continue;
        }
        uint16_t left, top;
        if (block != 0x2C || !ReadLE16(file, &left) || !ReadLE16(file, &top) ||
            !ReadLE16(file, &w) || !ReadLE16(file, &h) || (packed = fgetc(file)) == EOF ||
            !BaseField::IsValidSize(w, h) || !SkipGifColourTable(file, packed))
            return false;
        // The toolkit fills what the data leave out with whatever its
        // memory held, so the data must decode to every pixel.
        int minimumCodeSize = fgetc(file);
        uint64_t wanted = uint64_t(w) * h, pixels = 0;
        if (minimumCodeSize == EOF || !CountGifPixels(file, minimumCodeSize, wanted, &pixels) ||
            pixels < wanted)
            return false;
        ++images;
    }
}

bool IsSoundGif(const char* name)
{
    FilePtr file(OpenPicture(name));
    return file.File() && IsSoundGifFrom(file.File());
}

const char* GraphicFileFilter()
{
    return "Supported Graphic Formats (*.bmp;*.xpm)|*.bmp;*.xpm";
}

const char* PaletteBitmapFileFilter()
{
    return "256 Colour Palette Bitmap (*.bmp)|*.bmp";
}

const char* PaletteBitmapSaveFilter()
{
    return "256 Colour Palette Bitmap (*.bmp)|*.bmp";
}
