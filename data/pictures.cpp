#include "data/pictures.h"

#include "data/basefield.h"
#include "data/bytefield.h"
#include "base/containers.h"
#include "base/filedialogs.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "data/palette.h"
#include "base/strings.h"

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

// The compressions of the Windows BMP forms.
enum {
    BMP_RGB = 0,
    BMP_RLE8 = 1,
    BMP_BITFIELDS = 3,
};

// A colour channel of 16- and 32-bit pixels: a run of set bits in the
// pixel, scaled to 8 bits.
struct BmpChannel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    // False for a mask that is empty or not one run of bits.
    bool Set(uint32_t m)
    {
        mask = m;
        if (!m)
            return false;
        for (shift = 0; !(m & 1u); ++shift)
            m >>= 1;
        for (bits = 0; m & 1u; ++bits)
            m >>= 1;
        return m == 0;
    }

    unsigned char Of(uint32_t pixel) const
    {
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return (unsigned char)(v >> (bits - 8));
        uint32_t top = (1u << bits) - 1;
        return (unsigned char)((v * 255 + top / 2) / top);
    }
};

// What the headers, the masks and the colour table of a BMP file say.
struct BmpLayout {
    BmpFileHeader header;
    BmpInfoHeader info;
    int width = 0, height = 0;  // magnitudes
    bool palette = false;       // 1, 4 or 8 bits: indices into the table
    bool rle8 = false;
    BmpChannel channels[3];     // red, green, blue of 16- and 32-bit pixels
    // Colour entries blue, green, red, 0; those the file does not hold are 0.
    unsigned char table[kColourTableSize] = {};
    bool grey = false;
    char reason[80] = "";
};

enum BmpLayoutResult {
    BMP_NOT_READ,  // no BMP, or its headers or colour table cut short
    BMP_REFUSED,   // a BMP of a form not read here: the layout's reason says which
    BMP_READABLE,
};

BmpLayoutResult Refuse(BmpLayout& layout, const char* format, uint32_t a, uint32_t b = 0)
{
    snprintf(layout.reason, sizeof layout.reason, format, a, b);
    return BMP_REFUSED;
}

// Reads the headers of the Windows forms (info headers of 40, 52, 56, 108
// and 124 bytes; the OS/2 forms of 12, 16 and 64 bytes are not read), the
// masks of bit-field pixels and the colour table of 1-, 4- and 8-bit
// pixels, whose length the header gives (all 2^bits entries when it gives
// 0).  The stream is left after the colour table.
BmpLayoutResult ReadBmpLayout(FILE* file, BmpLayout& layout)
{
    BmpInfoHeader& info = layout.info;
    if (!ReadBmpHeaders(file, layout.header, info) || layout.header.type != kBmpType)
        return BMP_NOT_READ;
    layout.width = Magnitude(info.width);
    layout.height = Magnitude(info.height);
    const uint32_t size = info.size;
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124)
        return Refuse(layout, "info header of %u bytes", size);
    // The rest of a longer header: the masks first, then colour space,
    // gamma and profile fields, which are not used.
    unsigned char rest[124 - 40];
    if (fread(rest, 1, size - 40, file) != size - 40)
        return BMP_NOT_READ;
    uint32_t masks[3] = {};
    const unsigned bits = info.bitCount;
    switch (info.compression) {
    case BMP_RGB:
        if (bits == 16) {
            masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
        } else if (bits == 32) {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        } else if (bits == 1 || bits == 4 || bits == 8) {
            layout.palette = true;
        } else if (bits != 24) {
            return Refuse(layout, "%u bits per pixel", bits);
        }
        break;
    case BMP_RLE8:
        if (bits != 8)
            return Refuse(layout, "compression %u with %u bits per pixel", info.compression, bits);
        layout.palette = layout.rle8 = true;
        break;
    case BMP_BITFIELDS:
        if (bits != 16 && bits != 32)
            return Refuse(layout, "compression %u with %u bits per pixel", info.compression, bits);
        if (size == 40) {
            // The three masks follow the 40-byte header.
            if (!ReadLE32(file, &masks[0]) || !ReadLE32(file, &masks[1]) || !ReadLE32(file, &masks[2]))
                return BMP_NOT_READ;
        } else {
            for (int c = 0; c < 3; ++c)
                masks[c] = uint32_t(rest[4 * c]) | uint32_t(rest[4 * c + 1]) << 8 |
                           uint32_t(rest[4 * c + 2]) << 16 | uint32_t(rest[4 * c + 3]) << 24;
        }
        break;
    default:  // run-length coded 4-bit pixels, embedded JPEG or PNG pictures
        return Refuse(layout, "compression %u", info.compression);
    }
    if (bits == 24)
        return BMP_READABLE;
    if (!layout.palette) {
        for (int c = 0; c < 3; ++c)
            if (!layout.channels[c].Set(masks[c]) || (bits == 16 && masks[c] > 0xFFFF))
                return Refuse(layout, "colour mask %08X of %u-bit pixels", masks[c], bits);
        return BMP_READABLE;
    }
    uint32_t entries = info.coloursUsed ? info.coloursUsed : 1u << bits;
    if (entries > 256)
        return Refuse(layout, "colour table of %u entries", entries);
    if (fread(layout.table, 4, entries, file) != entries)
        return BMP_NOT_READ;
    layout.grey = true;
    for (uint32_t i = 0; i < entries; ++i) {
        const unsigned char* e = layout.table + 4 * i;
        if (e[0] != e[1] || e[1] != e[2])
            layout.grey = false;
    }
    return BMP_READABLE;
}

// Index x of a row of 1-, 4- or 8-bit pixels, the leftmost in the high bits.
unsigned PaletteIndex(const unsigned char* row, int x, unsigned bits)
{
    if (bits == 8)
        return row[x];
    if (bits == 4)
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Rows of 8-bit pixels run-length coded: runs of one index, literal runs,
// line ends, moves (delta) and the end of the picture.  Pixels that the
// data leave out keep index 0; pixels past a row or the last row are
// dropped.  False when the data end before the picture does.
bool DecodeRle8(FILE* file, const BmpLayout& layout, unsigned char** rows,
                const unsigned char* level)
{
    const int w = layout.width, h = layout.height;
    const bool bottomUp = layout.info.height > 0;
    for (int y = 0; y < h; ++y)
        memset(rows[y], level[0], size_t(w));
    auto put = [&](int x, int i, unsigned index) {
        if (x < w && i < h)
            rows[bottomUp ? h - 1 - i : i][x] = level[index];
    };
    int x = 0, i = 0;  // i counts the rows in the order of the file
    for (;;) {
        int count = getc(file), code = getc(file);
        if (code == EOF)
            return i >= h;  // a writer may leave out the end mark after the last row
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(x + k, i, unsigned(code));
            x = std::min(x + count, w);
        } else if (code == 0) {
            x = 0;
            i = std::min(i + 1, h);
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            int dx = getc(file), dy = getc(file);
            if (dy == EOF)
                return false;
            x = std::min(x + dx, w);
            i = std::min(i + dy, h);
        } else {
            // code literal indices, padded to an even count of bytes
            unsigned char literal[256];
            size_t n = size_t(code) + size_t(code & 1);
            if (fread(literal, 1, n, file) != n)
                return false;
            for (int k = 0; k < code; ++k)
                put(x + k, i, literal[k]);
            x = std::min(x + code, w);
        }
    }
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

// The next sub-block of a GIF into block: its length, 0 for the empty
// block that ends a run of them, or -1 when the file ends first.
int ReadGifSubBlock(FILE* file, unsigned char block[255])
{
    int n = fgetc(file);
    if (n == EOF)
        return -1;
    if (n > 0 && fread(block, 1, size_t(n), file) != size_t(n))
        return -1;
    return n;
}

// The sub-blocks that follow a GIF extension, up to the empty one that
// ends them; false when the file ends first.
bool SkipGifSubBlocks(FILE* file)
{
    unsigned char block[255];
    for (;;) {
        int n = ReadGifSubBlock(file, block);
        if (n <= 0)
            return n == 0;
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
        int n = ReadGifSubBlock(file, block);
        if (n <= 0)
            return n == 0;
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
    BmpLayout layout;
    BmpLayoutResult form = ReadBmpLayout(file, layout);
    if (form == BMP_NOT_READ)
        return rows;
    const int w = layout.width, h = layout.height;
    *width = w;
    *height = h;
    auto refuse = [&](const char* format, long long a = 0, long long b = 0) {
        if (format)
            snprintf(layout.reason, sizeof layout.reason, format, a, b);
        ProtocolPrintf("\nBMP Picture Not Read: %s", layout.reason);
        return PictureRows();
    };
    if (form == BMP_REFUSED)
        return refuse(nullptr);

    // The level each palette index stands for: the grey level of its
    // entry in a grey picture, else the index itself.
    unsigned char level[256];
    if (layout.palette) {
        *eightBit = true;
        if (layout.grey) {
            Palette::Copy(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY));
        } else {
            palette[0] = 0;
            for (int i = 0; i < 256; ++i) {
                palette[1 + i] = layout.table[4 * i + 2];
                palette[257 + i] = layout.table[4 * i + 1];
                palette[513 + i] = layout.table[4 * i];
            }
        }
        for (int i = 0; i < 256; ++i)
            level[i] = layout.grey ? layout.table[4 * i + 2] : (unsigned char)i;
    } else {
        *eightBit = false;
    }

    // Pictures larger than any field are refused, and so is pixel data
    // shorter than the header claims, before anything is allocated.
    if (!BaseField::IsValidSize(w, h))
        return refuse("size %lld x %lld", w, h);
    long here = ftell(file);
    long long left = BytesLeft(file);
    if (here < 0 || left < 0 || layout.header.offset < uint64_t(here) ||
        layout.header.offset - uint64_t(here) > uint64_t(left) ||
        fseek(file, long(layout.header.offset), SEEK_SET) != 0)
        return refuse("pixel data at offset %lld", layout.header.offset);
    left -= (long long)(layout.header.offset - uint64_t(here));
    const unsigned bits = layout.info.bitCount;
    const size_t stride = (size_t(bits) * size_t(w) + 31) / 32 * 4;
    // Run-length data hold at most 255 pixels in two bytes.
    if (layout.rle8 ? uint64_t(w) * uint64_t(h) > uint64_t(left) / 2 * 255 + 255
                    : uint64_t(left) < stride * size_t(h))
        return refuse("pixel data of %lld bytes for %lld pixels", left, (long long)w * h);

    unsigned char** bytes = nullptr;
    RgbPixel** colours = nullptr;
    if (layout.palette ? !tMatrix(bytes, w, h) : !tMatrix(colours, w, h))
        return rows;
    bool ok = true;
    if (layout.rle8) {
        ok = DecodeRle8(file, layout, bytes, level);
    } else {
        unsigned char* buffer = new (std::nothrow) unsigned char[stride];
        ok = buffer != nullptr;
        const bool bottomUp = layout.info.height > 0;
        const BmpChannel* c = layout.channels;
        for (int i = 0; ok && i < h; ++i) {
            if (fread(buffer, 1, stride, file) != stride) {
                ok = false;
                break;
            }
            int y = bottomUp ? h - 1 - i : i;
            if (layout.palette) {
                unsigned char* row = bytes[y];
                for (int x = 0; x < w; ++x)
                    row[x] = level[PaletteIndex(buffer, x, bits)];
            } else if (bits == 24) {
                RgbPixel* row = colours[y];
                for (int x = 0; x < w; ++x)
                    row[x] = {buffer[3 * x + 2], buffer[3 * x + 1], buffer[3 * x]};
            } else {
                RgbPixel* row = colours[y];
                for (int x = 0; x < w; ++x) {
                    const unsigned char* p = buffer + size_t(x) * bits / 8;
                    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
                    if (bits == 32)
                        v |= uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                    row[x] = {c[0].Of(v), c[1].Of(v), c[2].Of(v)};
                }
            }
        }
        delete[] buffer;
    }
    if (!ok) {
        tFreeMatrix(bytes);
        tFreeMatrix(colours);
        return refuse("pixel data cut short");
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
    BmpLayout layout;
    BmpLayoutResult form = ReadBmpLayout(file, layout);
    if (form == BMP_NOT_READ)
        return 0;
    if (form == BMP_REFUSED || !layout.palette)
        return 0x100001;
    if (width)
        *width = layout.width;
    if (height)
        *height = layout.height;
    return layout.grey ? 0x100011 : 0x100021;
}

int ProbePicture(const char* name, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    // Quietly, and on one open: a probe shows no box and leaves the folder
    // of the open dialogs alone.
    FilePtr file(name, "rb");
    const int code = ThisFileReadId(file.File());
    if (code == 0x200022 || code == 0x400021)
        return code;
    if (code != 0x100001)
        return 0;
    rewind(file.File());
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
