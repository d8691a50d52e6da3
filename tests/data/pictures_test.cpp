/*
 * Tests the picture readers: BMP files of many stored forms against their plain form, BMP refusals
 * and the reasons written to the protocol, the probe's kind codes and sizes, XPM value scanning
 * checked against libXpm, XPM reading, refusals and memory bounds, and the soundness check on GIF
 * streams. Bmp builds simple BMPs from a spec, and EncodeBmp, with RleRow and Channel, writes a
 * Picture in a given Form. The Pictures fixture writes each file under a fresh numbered name in a
 * temp folder and reads it into a Read, which frees whatever rows the reader returned. Its
 * TearDown requires every scripted message box to have been shown, then resets the seams.
 */
#include "data/pictures.h"

#include "data/bytefield.h"
#include "base/containers.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "base/seams.h"

#include "boundedchild.h"
#include "datafiles.h"
#include "gifs.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <X11/xpm.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The layout Bmp writes. Heights are negative for top-down files, and an offset of -1 means the
// offset is computed from the header and table sizes.
struct BmpSpec {
    int w = 2, h = 2;       // h negative: top-down
    int bits = 8;
    int compression = 0;
    int offset = -1;        // -1: the one that fits the depth
    int infoSize = 40;
    int tableEntries = 256;
};

// A BMP of the given layout; rows are given top row first and stored in
// the order the height's sign asks for.  Colour entry i is (i, i, i) for a
// grey table, else red i, green 2i, blue 3i.
std::string Bmp(const BmpSpec& s, const std::vector<std::string>& topDownRows, bool grey = true)
{
    // The row count is the absolute height, so h = -2 still stores 2 rows.
    int rows = s.h < 0 ? -s.h : s.h;
    // Only 24 bits take 3 bytes per pixel; every other depth is written with one byte per pixel.
    size_t rowBytes = s.bits == 24 ? 3 * size_t(s.w) : size_t(s.w);
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 8 bits take 4 bytes.
    size_t stride = (rowBytes + 3) / 4 * 4;
    // With the defaults the offset is 14 + 40 + 4 * 256 = 1078, which the failure cases below
    // build on.
    uint32_t offset = s.offset >= 0 ? uint32_t(s.offset)
                                    : uint32_t(14 + s.infoSize + 4 * (s.bits == 8 ? s.tableEntries : 0));
    // The file header, then the first 24 bytes of the info header (size, width, height, planes,
    // bits, compression, image size). The rest of the info header is zeros up to infoSize.
    std::string out = "BM" + LE32(uint32_t(offset + stride * rows)) + LE32(0) + LE32(offset) +
                      LE32(uint32_t(s.infoSize)) + LE32(uint32_t(s.w)) + LE32(uint32_t(s.h)) +
                      LE16(1) + LE16(unsigned(s.bits)) + LE32(uint32_t(s.compression)) +
                      LE32(uint32_t(stride * rows)) + std::string(size_t(s.infoSize) - 24, '\0');
    // Table entries are stored blue, green, red, 0. The non-grey bytes 3i, 2i, i therefore read as
    // red i, green 2i and blue 3i, each wrapping at 256.
    if (s.bits == 8)
        for (int i = 0; i < s.tableEntries; ++i)
            out += grey ? std::string{char(i), char(i), char(i), 0}
                        : std::string{char(3 * i), char(2 * i), char(i), 0};
    // Only the rows given are stored: a larger size makes a file cut short.
    int given = std::min(rows, int(topDownRows.size()));
    for (int k = 0; k < given; ++k) {
        // A bottom-up file (h > 0) stores the last given row first. Each row is cut to rowBytes
        // and padded with zeros to the stride.
        std::string row = topDownRows[size_t(s.h > 0 ? given - 1 - k : k)].substr(0, rowBytes);
        out += row + std::string(stride - row.size(), '\0');
    }
    return out;
}

// Flattens a byte matrix row by row; a null matrix gives an empty vector.
std::vector<int> BytesOf(unsigned char** m, int w, int h)
{
    std::vector<int> v;
    for (int y = 0; m && y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(m[y][x]);
    return v;
}

// Flattens an RGB matrix to red, green, blue per pixel, row by row; a null matrix gives an empty
// vector.
std::vector<int> ColoursOf(RgbPixel** m, int w, int h)
{
    std::vector<int> v;
    for (int y = 0; m && y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.insert(v.end(), {m[y][x].red, m[y][x].green, m[y][x].blue});
    return v;
}

// ---- A small BMP encoder of the forms other programs write ---------------

// A picture of palette indices (with its table, 0xRRGGBB per entry) or of
// colours (0xRRGGBB), rows from the top.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> table;  // empty for a colour picture
};

// How a picture is stored.  Palette pictures take 1, 4 or 8 bits, run-length
// coded when compression is 1; colour pictures 16, 24 or 32 bits with the
// masks (red, green, blue, alpha) of bit fields or of the plain form.
struct Form {
    // The case's label for SCOPED_TRACE.
    const char* what;
    unsigned infoSize = 40;
    unsigned bits = 8;
    unsigned compression = 0;
    bool topDown = false;
    bool tableLengthGiven = false;  // else a table of all 2^bits entries
    // Red, green, blue and alpha masks. The alpha mask is set whole into every 16- or 32-bit
    // pixel.
    uint32_t masks[4] = {};
};

// The channel of an 8-bit value under a mask, rounded.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    // A zero mask gives 0 before the loop below, which would never end on it.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    uint32_t top = mask >> shift;
    // The 8-bit value is scaled from 0..255 to 0..top with rounding, then moved to the mask's
    // lowest bit. For mask 0xF800 the shift is 11 and top is 31, so 206 gives (206 * 31 + 127) /
    // 255 = 25, shifted left by 11.
    return ((value * top + 127) / 255) << shift;
}

// One row of 8-bit indices run-length coded: runs of two or more equal
// indices, a move over three or more zeros that others follow, literal runs
// of three or more, a line end where only zeros are left.
std::string RleRow(const std::vector<uint32_t>& row, bool last)
{
    std::string out;
    size_t n = row.size(), i = 0;
    // The length of the run of equal indices starting at k, capped at 255 because the count is one
    // byte.
    auto runAt = [&](size_t k) {
        size_t r = 1;
        while (k + r < n && row[k + r] == row[k] && r < 255)
            ++r;
        return r;
    };
    while (i < n) {
        size_t zeros = 0;
        while (i + zeros < n && row[i + zeros] == 0)
            ++zeros;
        // Only zeros are left, so the line end written below covers them.
        if (i + zeros == n)
            break;
        if (zeros >= 3) {
            // A delta escape (0, 2, dx, 0) moves right over the zeros without writing them. Fewer
            // than three zeros are coded as ordinary pixels below.
            out += std::string{0, 2, char(zeros), 0};
            i += zeros;
            continue;
        }
        size_t r = runAt(i);
        if (r >= 2) {
            // A run is coded as a count followed by the index.
            out += std::string{char(r), char(row[i])};
            i += r;
            continue;
        }
        size_t j = i;
        // j stops at the first pixel that starts a run of two or more, so the pixels from i to j
        // have no run in them.
        while (j < n && runAt(j) < 2)
            ++j;
        if (j - i >= 3) {
            // Absolute mode writes 0, the count, then the indices, padded to an even length. For
            // example, the row 1, 2, 1, 8, 8, 4, 4 codes as 0 3 1 2 1 0, then 2 8 and 2 4.
            out += std::string{0, char(j - i)};
            for (size_t k = i; k < j; ++k)
                out += char(row[k]);
            if ((j - i) % 2)
                out += '\0';
        } else {
            // One or two lone pixels are too few for absolute mode and are coded as runs of 1.
            for (size_t k = i; k < j; ++k)
                out += std::string{1, char(row[k])};
        }
        i = j;
    }
    // Each row ends with 0, 0; the last row stored ends with 0, 1, the end of the bitmap.
    return out + std::string{0, char(last ? 1 : 0)};
}

std::string EncodeBmp(const Picture& p, const Form& f)
{
    std::string data;
    for (int i = 0; i < p.h; ++i) {
        // i counts rows in stored order; a bottom-up file stores the picture's last row first.
        int y = f.topDown ? i : p.h - 1 - i;
        std::vector<uint32_t> row(p.pixels.begin() + y * p.w, p.pixels.begin() + (y + 1) * p.w);
        if (f.compression == 1) {
            data += RleRow(row, i == p.h - 1);
            continue;
        }
        // Rows are padded to whole 32-bit words: 7 pixels of 4 bits take 4 bytes, and 7 pixels of
        // 16 bits take 16.
        std::string bytes((size_t(f.bits) * size_t(p.w) + 31) / 32 * 4, '\0');
        for (int x = 0; x < p.w; ++x) {
            uint32_t v = row[size_t(x)];
            if (f.bits < 8) {
                size_t bit = size_t(x) * f.bits;
                // Indices below 8 bits are packed with the first pixel in the high bits: with 4
                // bits, x = 1 lands in the low nibble of byte 0.
                bytes[bit / 8] = char(bytes[bit / 8] | v << (8 - f.bits - bit % 8));
            } else if (f.bits == 8) {
                bytes[size_t(x)] = char(v);
            } else if (f.bits == 24) {
                // 24-bit pixels are stored blue, green, red.
                bytes.replace(3 * size_t(x), 3, std::string{char(v), char(v >> 8), char(v >> 16)});
            } else {
                // Each channel is scaled to its mask and the full alpha mask is added, then the
                // low bits / 8 bytes of the little-endian word are stored.
                uint32_t pixel = Channel(v >> 16 & 0xFF, f.masks[0]) | Channel(v >> 8 & 0xFF, f.masks[1]) |
                                 Channel(v & 0xFF, f.masks[2]) | f.masks[3];
                bytes.replace(size_t(x) * f.bits / 8, f.bits / 8, LE32(pixel).substr(0, f.bits / 8));
            }
        }
        data += bytes;
    }
    // The 40-byte info header: size, width, height (negative when top-down), planes, bits,
    // compression, image size, 2835 pixels per metre both ways, the colours used (the table length
    // only when it is given), and 0 important colours.
    std::string info = LE32(f.infoSize) + LE32(uint32_t(p.w)) + LE32(uint32_t(f.topDown ? -p.h : p.h)) +
                       LE16(1) + LE16(f.bits) + LE32(f.compression) + LE32(uint32_t(data.size())) +
                       LE32(2835) + LE32(2835) + LE32(f.tableLengthGiven ? uint32_t(p.table.size()) : 0) +
                       LE32(0);
    std::string masks;
    for (uint32_t m : f.masks)
        masks += LE32(m);
    // Longer headers carry the masks themselves: 52 bytes hold red, green and blue, and 56 bytes
    // or more add alpha. A 40-byte header with compression 3 has the three masks after it.
    if (f.infoSize > 40)
        info += masks.substr(0, f.infoSize == 52 ? 12 : 16);
    else if (f.compression == 3)
        info += masks.substr(0, 12);
    if (f.infoSize > 56)
        info += std::string(f.infoSize - 56, '\0');  // colour space, gamma, profile
    std::string table;
    if (!p.table.empty()) {
        // The table has either its own length or all 2^bits entries, padded with zero entries;
        // colour pictures get no table.
        size_t entries = f.tableLengthGiven ? p.table.size() : size_t(1) << f.bits;
        for (size_t i = 0; i < entries; ++i) {
            uint32_t c = i < p.table.size() ? p.table[i] : 0;
            // Table entries are stored blue, green, red, 0.
            table += std::string{char(c), char(c >> 8), char(c >> 16), 0};
        }
    }
    // The pixel data starts right after the file header, info header and table.
    uint32_t offset = uint32_t(14 + info.size() + table.size());
    return "BM" + LE32(offset + uint32_t(data.size())) + LE32(0) + LE32(offset) + info + table + data;
}

// Palette pictures of 7 x 3 pixels: runs, zeros before and after others,
// literal runs of odd length; indices below the table's length.
Picture PalettePicture(size_t entries, bool grey)
{
    Picture p;
    p.w = 7;
    p.h = 3;
    // Each index is reduced modulo the table length, so pictures of 2 to 256 entries all use valid
    // indices.
    p.pixels = {3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 5, 6, 7, 9, 1, 2, 1, 8, 8, 4, 4};
    for (uint32_t& v : p.pixels)
        v %= uint32_t(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        // Two entries make black and white. Other tables use the level (97i + 13) mod 256, which
        // is not a ramp: with 20 entries, index 9 is level 118.
        uint32_t level = entries == 2 ? 255 * i : (i * 97 + 13) % 256;
        // A grey entry has level * 0x010101; a colour entry has red 3i, green 5i and blue 255 - i.
        p.table.push_back(grey ? level * 0x010101u : (i * 3 % 256) << 16 | (i * 5 % 256) << 8 | (255 - i));
    }
    return p;
}

// A colour picture of 7 x 3 pixels whose levels pass unchanged through 5
// and 6 bits.
Picture ColourPicture()
{
    const uint32_t levels[] = {0, 8, 16, 49, 206, 239, 247, 255};
    Picture p;
    p.w = 7;
    p.h = 3;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            p.pixels.push_back(levels[(x + y) % 8] << 16 | levels[(2 * x + y + 3) % 8] << 8 |
                               levels[(3 * x + 2 * y + 5) % 8]);
    return p;
}

// Holds what a reader returns and frees both matrices when it goes. The palette starts from Init
// so that changes made by a reader show.
struct Read {
    PictureRows rows;
    int w = -1, h = -1;
    bool flag = false;
    unsigned char palette[PALETTE_SIZE];
    Read() { Palette::Init(palette); }
    ~Read()
    {
        tFreeMatrix(rows.bytes);
        tFreeMatrix(rows.colours);
    }
    // A read has failed when it returned neither grey or index rows nor colour rows.
    bool Failed() const { return !rows.bytes && !rows.colours; }
};

class Pictures : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(0u, PendingScriptedBoxes());
        ResetSeams();
    }
    void ReadBmpFile(const std::string& content, Read& r)
    {
        // Each file gets a fresh numbered name, so no read sees an earlier test's file.
        std::string path = tmp.File("p" + std::to_string(++count) + ".bmp", content);
        r.rows = ReadBmp(path.c_str(), &r.w, &r.h, &r.flag, r.palette);
    }
    void ReadXpmFile(const std::string& content, Read& r, const char* name = nullptr)
    {
        // A name can be given, as for the .gz case; otherwise a fresh numbered name is used.
        std::string path =
            tmp.File(name ? name : "p" + std::to_string(++count) + ".xpm", content);
        r.rows = ReadXpm(path.c_str(), &r.w, &r.h, &r.flag, r.palette);
    }
    TempFolder tmp;
    int count = 0;
};

} // namespace

TEST(BmpFiles, WriteBmp8IsByteExact)
{
    ByteField f(5, 2, false);
    // A 5 x 2 field holding 1 to 10 row by row.
    for (int i = 0; i < 10; ++i)
        f.rows[i / 5][i % 5] = (unsigned char)(i + 1);
    FilePtr out(tmpfile());
    ASSERT_TRUE(WriteBmp8(out.File(), f, theBuiltinPalettes(PALETTE_JET)));
    std::string bytes = ContentsOf(out.File());
    // 1078 bytes of headers and table, plus 2 rows of 8 bytes (5 pixels padded to a multiple of
    // 4).
    ASSERT_EQ(1094u, bytes.size());
    // The headers write an image size of 16 and zeros for the last 16 bytes of the info header.
    std::string header = "BM" + LE32(1094) + LE32(0) + LE32(1078) + LE32(40) + LE32(5) + LE32(2) +
                         LE16(1) + LE16(8) + LE32(0) + LE32(16) + std::string(16, '\0');
    EXPECT_EQ(header, bytes.substr(0, 54));
    // Colour entries blue, green, red, 0.
    const unsigned char* jet = theBuiltinPalettes(PALETTE_JET);
    for (int i : {0, 100, 255})
        EXPECT_EQ((std::string{char(jet[513 + i]), char(jet[257 + i]), char(jet[1 + i]), 0}),
                  bytes.substr(size_t(54 + 4 * i), 4));
    // The bottom row first, each row ended by 3 zero bytes.
    EXPECT_EQ(std::string("\6\7\10\11\12\0\0\0\1\2\3\4\5\0\0\0", 16), bytes.substr(1078));

    // An empty field or a null file fails the write.
    EXPECT_FALSE(WriteBmp8(out.File(), ByteField(), jet));
    EXPECT_FALSE(WriteBmp8(nullptr, f, jet));
}

TEST_F(Pictures, GreyBmpReadsTheSameBottomUpAndTopDown)
{
    // The rows are given top first; both signs of the height must read back as 1 2 3 over 4 5 0.
    std::vector<std::string> rows = {"\1\2\3", std::string("\4\5\0", 3)};
    for (int h : {2, -2}) {
        BmpSpec s;
        s.w = 3;
        s.h = h;
        Read r;
        ReadBmpFile(Bmp(s, rows), r);
        ASSERT_NE(nullptr, r.rows.bytes) << h;
        EXPECT_EQ(nullptr, r.rows.colours);
        EXPECT_TRUE(r.flag);
        EXPECT_EQ(3, r.w);
        EXPECT_EQ(2, r.h);
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 0}), BytesOf(r.rows.bytes, 3, 2));
        EXPECT_TRUE(Palette::IsEqual(r.palette, theBuiltinPalettes(PALETTE_PLAIN_GREY)));
    }
}

TEST_F(Pictures, GreyBmpPixelsBecomeTheirGreyLevels)
{
    // The table need not be the ramp: each pixel takes its entry's level.
    BmpSpec s;
    s.w = 2;
    s.h = 1;
    std::string file = Bmp(s, {"\1\2"});
    for (int i = 0; i < 256; ++i)
        file.replace(size_t(54 + 4 * i), 3, std::string(3, char(255 - i)));
    Read r;
    ReadBmpFile(file, r);
    EXPECT_EQ((std::vector<int>{254, 253}), BytesOf(r.rows.bytes, 2, 1));
}

TEST_F(Pictures, ColourBmpKeepsItsIndicesAndPalette)
{
    BmpSpec s;
    s.w = 2;
    s.h = 1;
    Read r;
    ReadBmpFile(Bmp(s, {"\7\10"}, false), r);
    ASSERT_NE(nullptr, r.rows.bytes);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ((std::vector<int>{7, 8}), BytesOf(r.rows.bytes, 2, 1));
    // A colour table gives flag 0; entry 7 keeps red 7, green 14 and blue 21 from Bmp's colour
    // table.
    EXPECT_EQ(0, r.palette[0]);
    EXPECT_EQ(7, r.palette[1 + 7]);
    EXPECT_EQ(14, r.palette[257 + 7]);
    EXPECT_EQ(21, r.palette[513 + 7]);
}

TEST_F(Pictures, TwentyFourBitBmpReadsAsColours)
{
    BmpSpec s;
    s.w = 2;
    s.h = 2;
    s.bits = 24;
    // Rows of blue, green, red triples, padded to 8 bytes.
    std::vector<std::string> rows = {std::string("\3\2\1\6\5\4", 6), std::string("\11\10\7\14\13\12", 6)};
    Read r;
    ReadBmpFile(Bmp(s, rows), r);
    ASSERT_NE(nullptr, r.rows.colours);
    EXPECT_EQ(nullptr, r.rows.bytes);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
              ColoursOf(r.rows.colours, 2, 2));
    // A 24-bit read leaves the palette with the values Init gave it.
    EXPECT_EQ(1, r.palette[0]);  // the palette is left alone
    EXPECT_EQ(0, r.palette[100]);
}

TEST_F(Pictures, BmpFormsOfOtherProgramsReadAsTheirPlainForm)
{
    // Each form reads to the same size, kind, palette and pixels as the
    // picture stored in the plain form (40-byte header, 256 colour
    // entries or 24 bits, bottom-up), and the probe agrees with the reader.
    const uint32_t rgb[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    const uint32_t rgba[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const uint32_t redLow[4] = {0xFF, 0xFF00, 0xFF0000, 0};
    const uint32_t m565[4] = {0xF800, 0x7E0, 0x1F, 0};
    const uint32_t m555[4] = {0x7C00, 0x3E0, 0x1F, 0};
    auto form = [](const char* what, unsigned info, unsigned bits, unsigned compression, bool topDown,
                   bool lengthGiven, const uint32_t* masks = nullptr) {
        Form f{what, info, bits, compression, topDown, lengthGiven};
        if (masks)
            std::copy(masks, masks + 4, f.masks);
        return f;
    };
    const struct {
        Form form;
        Picture picture;
    } cases[] = {
        {form("8 bits, 108-byte header", 108, 8, 0, false, false), PalettePicture(256, false)},
        {form("8 bits grey, 124-byte header, top-down", 124, 8, 0, true, false), PalettePicture(256, true)},
        {form("8 bits, 20 colours", 40, 8, 0, false, true), PalettePicture(20, false)},
        {form("8 bits, 20 grey levels, 124-byte header", 124, 8, 0, false, true), PalettePicture(20, true)},
        {form("run-length coded", 40, 8, 1, false, false), PalettePicture(256, false)},
        {form("run-length coded, 10 grey levels, 124-byte header", 124, 8, 1, false, true),
         PalettePicture(10, true)},
        {form("4 bits", 40, 4, 0, false, false), PalettePicture(16, false)},
        {form("4 bits, 6 grey levels, top-down", 40, 4, 0, true, true), PalettePicture(6, true)},
        {form("1 bit, black and white", 40, 1, 0, false, false), PalettePicture(2, true)},
        {form("1 bit, two colours, 108-byte header, top-down", 108, 1, 0, true, false),
         PalettePicture(2, false)},
        {form("32 bits", 40, 32, 0, false, false, rgb), ColourPicture()},
        {form("32 bits, 124-byte header, top-down", 124, 32, 0, true, false, rgb), ColourPicture()},
        {form("32 bits, bit fields 8-8-8-8, 108-byte header", 108, 32, 3, false, false, rgba), ColourPicture()},
        {form("32 bits, bit fields with red in the low byte", 40, 32, 3, false, false, redLow), ColourPicture()},
        {form("16 bits, bit fields 565", 40, 16, 3, false, false, m565), ColourPicture()},
        {form("16 bits, bit fields 565, 52-byte header", 52, 16, 3, false, false, m565), ColourPicture()},
        {form("16 bits, bit fields 555, 56-byte header, top-down", 56, 16, 3, true, false, m555),
         ColourPicture()},
        {form("16 bits, plain 555", 40, 16, 0, false, false, m555), ColourPicture()},
        {form("24 bits, 124-byte header, top-down", 124, 24, 0, true, false), ColourPicture()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.what);
        // Pictures with a table are palette pictures; the others are colour pictures.
        const bool palette = !c.picture.table.empty();
        // The reference is written as 8 bits with 256 entries for palette pictures, and as 24 bits
        // for colour pictures, bottom-up in both cases.
        const Form plain = form("plain", 40, palette ? 8 : 24, 0, false, false);
        std::string variant = tmp.File("v" + std::to_string(++count) + ".bmp", EncodeBmp(c.picture, c.form));
        std::string reference = tmp.File("r" + std::to_string(count) + ".bmp", EncodeBmp(c.picture, plain));
        Read v, r;
        v.rows = ReadBmp(variant.c_str(), &v.w, &v.h, &v.flag, v.palette);
        r.rows = ReadBmp(reference.c_str(), &r.w, &r.h, &r.flag, r.palette);
        ASSERT_FALSE(r.Failed());
        EXPECT_FALSE(v.Failed());
        EXPECT_EQ(7, v.w);
        EXPECT_EQ(3, v.h);
        EXPECT_EQ(palette, v.flag);
        EXPECT_TRUE(Palette::IsEqual(r.palette, v.palette));
        EXPECT_EQ(BytesOf(r.rows.bytes, 7, 3), BytesOf(v.rows.bytes, 7, 3));
        EXPECT_EQ(ColoursOf(r.rows.colours, 7, 3), ColoursOf(v.rows.colours, 7, 3));
        // The plain form holds the picture: grey levels, indices or colours.
        std::vector<int> expected;
        for (uint32_t p : c.picture.pixels) {
            if (!palette)
                expected.insert(expected.end(), {int(p >> 16), int(p >> 8 & 0xFF), int(p & 0xFF)});
            else
                expected.push_back(r.palette[0] ? int(c.picture.table[p] & 0xFF) : int(p));
        }
        EXPECT_EQ(expected, palette ? BytesOf(r.rows.bytes, 7, 3) : ColoursOf(r.rows.colours, 7, 3));

        int vw = -1, vh = -1, rw = -1, rh = -1;
        int code = ProbePicture(variant.c_str(), &vw, &vh);
        EXPECT_EQ(ProbePicture(reference.c_str(), &rw, &rh), code);
        // A colour picture probes as 0x100001, a grey table as 0x100011 and a colour table as
        // 0x100021.
        EXPECT_EQ(!palette ? 0x100001 : r.palette[0] ? 0x100011 : 0x100021, code);
        EXPECT_EQ(rw, vw);
        EXPECT_EQ(rh, vh);
    }
}

TEST_F(Pictures, BmpsThatDoNotReadGiveNoRows)
{
    BmpSpec base;
    std::vector<std::string> rows = {"ab", "cd"};
    // A BMP from a copy of base with one field changed by the lambda.
    auto with = [&](auto change) {
        BmpSpec s = base;
        change(s);
        return Bmp(s, rows);
    };
    std::string fine = Bmp(base, rows);
    Form rle{"run-length coded", 40, 8, 1};
    std::string coded = EncodeBmp(PalettePicture(256, false), rle);
    Form fields{"bit fields", 40, 16, 3, false, false, {0xF800, 0x7E0, 0x1F, 0}};
    std::string sixteen = EncodeBmp(ColourPicture(), fields);
    std::string notOneRun = sixteen;
    // 0xF0F0 is not one run of set bits.
    notOneRun.replace(58, 4, LE32(0xF0F0));  // the red mask after the header
    std::string tableTooLong = fine;
    // Offset 46 is the info header's count of colours used, here set past 256.
    tableTooLong.replace(46, 4, LE32(257));
    // The claim of a picture of 30000 x 30000 run-length coded pixels with
    // only the end mark for its data.
    std::string hugeClaim = coded.substr(0, 18) + LE32(30000) + LE32(30000) + coded.substr(26, 1078 - 26) +
                            std::string("\0\1", 2);
    // What a refusal writes to the protocol (a picture cut short inside its
    // headers or colour table writes nothing).
    const struct {
        // The case's label, its file bytes, and the reason expected in the protocol; no reason
        // means nothing is written.
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"OS/2 header", fine.substr(0, 14) + LE32(12) + fine.substr(18), "info header of 12 bytes"},
        {"OS/2 2 header", with([](BmpSpec& s) { s.infoSize = 64; }), "info header of 64 bytes"},
        {"embedded JPEG", with([](BmpSpec& s) { s.compression = 4; }), "compression 4"},
        {"embedded PNG", with([](BmpSpec& s) { s.compression = 5; }), "compression 5"},
        {"run-length coded 4 bits", with([](BmpSpec& s) { s.compression = 2; }), "compression 2"},
        {"run-length coded 24 bits", with([](BmpSpec& s) { s.bits = 24, s.compression = 1; }),
         "compression 1 with 24 bits per pixel"},
        {"bit fields of 8 bits", with([](BmpSpec& s) { s.compression = 3; }), "compression 3 with 8 bits per pixel"},
        {"2 bits", with([](BmpSpec& s) { s.bits = 2; }), "2 bits per pixel"},
        {"mask not one run of bits", notOneRun, "colour mask 0000F0F0 of 16-bit pixels"},
        {"colour table over 256 entries", tableTooLong, "colour table of 257 entries"},
        {"pixels inside the colour table", with([](BmpSpec& s) { s.offset = 1000; }), "pixel data at offset 1000"},
        {"pixels past the end", with([](BmpSpec& s) { s.offset = 1082; }), "pixel data of 4 bytes for 4 pixels"},
        {"width 0", with([](BmpSpec& s) { s.w = 0; }), "size 0 x 2"},
        {"height 0", with([](BmpSpec& s) { s.h = 0; }), "size 2 x 0"},
        {"too wide", with([](BmpSpec& s) { s.w = 30001; }), "size 30001 x 2"},
        {"cut short in the pixels", fine.substr(0, fine.size() - 1), "pixel data of 7 bytes for 4 pixels"},
        {"bit fields cut short", sixteen.substr(0, sixteen.size() - 1), "pixel data of 47 bytes for 21 pixels"},
        {"run-length data cut short", coded.substr(0, coded.size() - 4), "pixel data cut short"},
        {"run-length claim beyond its data", hugeClaim, "pixel data of 2 bytes for 900000000 pixels"},
        {"cut short in the table", fine.substr(0, 600), nullptr},
        {"cut short in the masks", sixteen.substr(0, 60), nullptr},
        {"cut short in the header", fine.substr(0, 30), nullptr},
        {"not BM", "BA" + fine.substr(2), nullptr},
        {"huge claim", fine.substr(0, 18) + LE32(30000) + LE32(uint32_t(-30000)) + fine.substr(26),
         "pixel data of 8 bytes for 900000000 pixels"},
        // Heights of INT_MIN do not overflow the size taken from them.
        {"height INT_MIN", fine.substr(0, 22) + LE32(0x80000000u) + fine.substr(26), "size 2 x 2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProtocolCapture protocol;
        Read r;
        ReadBmpFile(c.bytes, r);
        EXPECT_TRUE(r.Failed());
        // A refusal writes its reason after the prefix "\nBMP Picture Not Read: "; the other cases
        // expect nothing.
        EXPECT_EQ(c.reason ? std::string("\nBMP Picture Not Read: ") + c.reason : "", protocol.text());
    }

    std::string missing = tmp.path + "/none.bmp";
    // A missing file raises one error box, scripted to be answered OK; TearDown then requires that
    // it was shown.
    ScriptMessageBox(MSG_ERROR, missing.c_str(), nullptr, ANSWER_OK);
    Read m;
    m.rows = ReadBmp(missing.c_str(), &m.w, &m.h, &m.flag, m.palette);
    EXPECT_TRUE(m.Failed());
}

TEST_F(Pictures, ProbeRefinesBmpFilesByTheirHeaders)
{
    BmpSpec s;
    s.w = 3;
    s.h = -2;
    std::vector<std::string> rows = {"abc", "def"};
    BmpSpec deep = s;
    deep.bits = 24;
    std::string greyTable = Bmp(s, rows);
    std::string blueDiffers = greyTable;
    // Byte 54 + 36 is the blue byte of entry 9, so that entry is no longer grey.
    blueDiffers[54 + 4 * 9] = 1;  // entry 9: red = green, blue different
    const struct {
        std::string name, bytes;
        // The expected code and size. Files of 24 bits, bit fields or an OS/2 header probe without
        // a size (0 x 0), and files cut short in the header or table give code 0.
        int code, w, h;
    } cases[] = {
        {"grey.bmp", greyTable, 0x100011, 3, 2},
        {"colour.bmp", blueDiffers, 0x100021, 3, 2},
        // The colour table follows the header's own length.
        {"grey124.bmp", EncodeBmp(PalettePicture(256, true), Form{"", 124}), 0x100011, 7, 3},
        {"four.bmp", EncodeBmp(PalettePicture(16, true), Form{"", 40, 4}), 0x100011, 7, 3},
        {"one.bmp", EncodeBmp(PalettePicture(2, false), Form{"", 40, 1}), 0x100021, 7, 3},
        {"rle.bmp", EncodeBmp(PalettePicture(30, false), Form{"", 40, 8, 1, false, true}), 0x100021, 7, 3},
        {"deep.bmp", Bmp(deep, {"abcdefghi", "jklmnopqr"}), 0x100001, 0, 0},
        {"fields.bmp", EncodeBmp(ColourPicture(), Form{"", 40, 32, 3, false, false, {0xFF, 0xFF00, 0xFF0000, 0}}),
         0x100001, 0, 0},
        {"os2.bmp", greyTable.substr(0, 14) + LE32(12) + greyTable.substr(18), 0x100001, 0, 0},
        {"short.bmp", greyTable.substr(0, 40), 0, 0, 0},
        {"table.bmp", greyTable.substr(0, 300), 0, 0, 0},
        {"pic.xpm", "/* XPM */\n", 0x200022, 0, 0},
        {"static.xpm", "static char* x[] = {};\n", 0x200022, 0, 0},
        {"pic.gif", "GIF89a", 0x400021, 0, 0},
        {"data.bin", "2d 1 1\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::string path = tmp.File(c.name, c.bytes);
        int w = -1, h = -1;
        EXPECT_EQ(c.code, ProbePicture(path.c_str(), &w, &h)) << c.name;
        EXPECT_EQ(c.w, w) << c.name;
        EXPECT_EQ(c.h, h) << c.name;
        // The size pointers may be null; the code is the same.
        EXPECT_EQ(c.code, ProbePicture(path.c_str(), nullptr, nullptr)) << c.name;
        // The file kinds refine "BM" files through this probe.
        if (c.name.find(".bmp") != std::string::npos) {
            // For .bmp files the file kind must match the probe's code.
            EXPECT_EQ(c.code, ThisFileKindOf(path.c_str())) << c.name;
        }
    }
    Read colour;
    ReadBmpFile(blueDiffers, colour);
    // Read, the file with one coloured entry gives flag 0 and keeps its raw indices.
    EXPECT_EQ(0, colour.palette[0]);
    EXPECT_EQ((std::vector<int>{'a', 'b', 'c', 'd', 'e', 'f'}), BytesOf(colour.rows.bytes, 3, 2));
}

TEST(PictureFilters, Texts)
{
    EXPECT_STREQ("Supported Graphic Formats (*.bmp;*.xpm)|*.bmp;*.xpm", GraphicFileFilter());
    EXPECT_STREQ("256 Colour Palette Bitmap (*.bmp)|*.bmp", PaletteBitmapFileFilter());
    EXPECT_STREQ("256 Colour Palette Bitmap (*.bmp)|*.bmp", PaletteBitmapSaveFilter());
}

namespace {

// An XPM in C form: the values line, then each given line quoted and separated by commas.
std::string Xpm(const std::string& values, const std::vector<std::string>& lines)
{
    std::string s = "/* XPM */\nstatic char * picture[] = {\n\"" + values + "\"";
    for (const std::string& l : lines)
        s += ",\n\"" + l + "\"";
    return s + "};\n";
}

// XPM2 files whose values stand unquoted on the line after "/* XPM2", with
// quoted values of one pixel in a comment line after the picture: the
// values claim memory for 80000000 colours or 30000 x 30000 pixels.
const char kXpm2ColourClaim[] =
    "/* XPM2\n1 1 80000000 1\na c #000000\na\n"
    "! */ \"1 1 1 1\" a first quoted string after a C comment that is not where libXpm reads\n";
const char kXpm2PixelClaim[] =
    "/* XPM2\n30000 30000 1 1\na c #000000\na\n"
    "! */ \"1 1 1 1\" a first quoted string after a C comment that is not where libXpm reads\n";

} // namespace

TEST_F(Pictures, GreyXpmReadsAsGreyLevels)
{
    Read r;
    // #808080 becomes level 128 and #000000 level 0; a grey picture comes with the plain grey
    // palette.
    ReadXpmFile(Xpm("3 2 2 1", {". c #808080", "# c #000000", ".#.", "##."}), r);
    ASSERT_NE(nullptr, r.rows.bytes);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(3, r.w);
    EXPECT_EQ(2, r.h);
    EXPECT_EQ((std::vector<int>{128, 0, 128, 0, 0, 128}), BytesOf(r.rows.bytes, 3, 2));
    EXPECT_TRUE(Palette::IsEqual(r.palette, theBuiltinPalettes(PALETTE_PLAIN_GREY)));

    // Twelve digits: the high pair of each component counts.
    Read wide;
    // From #1234123412FF the high pair 0x12 is the level, and #FFFFFFFFFFFF gives 0xFF.
    ReadXpmFile(Xpm("2 1 2 2", {"aa c #1234123412FF", "bb c #FFFFFFFFFFFF", "aabb"}), wide);
    ASSERT_NE(nullptr, wide.rows.bytes);
    EXPECT_EQ((std::vector<int>{0x12, 0xFF}), BytesOf(wide.rows.bytes, 2, 1));
}

TEST_F(Pictures, ColourXpmReadsAsRgbPixels)
{
    Read r;
    ReadXpmFile(Xpm("2 2 3 1", {"r c #FF0000", "g c #00ff00", "w c #FFFFFF", "rg", "wr"}), r);
    ASSERT_NE(nullptr, r.rows.colours);
    EXPECT_EQ(nullptr, r.rows.bytes);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 0, 255, 0, 255, 255, 255, 255, 0, 0}),
              ColoursOf(r.rows.colours, 2, 2));
    // A colour read leaves the palette untouched.
    EXPECT_EQ(0, r.palette[100]);  // not touched

    // A name that would start a decompressor is read as it is.
    Read named;
    // The .gz name only checks that the file is read as plain XPM text.
    ReadXpmFile(Xpm("1 1 1 1", {"r c #FF0000", "r"}), named, "picture.xpm.gz");
    EXPECT_NE(nullptr, named.rows.colours);
}

TEST_F(Pictures, XpmValuesAreFoundWhereLibXpmFindsThem)
{
    const struct {
        const char* what;
        std::string text;
        unsigned w, h, colours, chars;
        // Each case gives the text and the four values expected: width, height, colours and
        // characters per pixel.
        bool picture;  // a whole picture, which libXpm must read to the same values
    } cases[] = {
        {"XPM", Xpm("3 2 2 1", {". c #808080", "# c #000000", ".#.", "##."}), 3, 2, 2, 1, true},
        {"quoted values in a comment",
         "/* XPM */\nstatic char * p[] = {\n/* \"40 40 1 1\" */\n\"2 1 1 1\",\n\"a c #102030\",\n"
         "\"aa\"};\n",
         2, 1, 1, 1, true},
        {"comment opened inside single quotes",
         "/* XPM */\nstatic char * p[] = {\n' /* '\n\"40 40 1 1\",\n*/\n\"2 1 1 1\",\n"
         "\"a c #102030\",\n\"aa\"};\n",
         2, 1, 1, 1, true},
        {"XPM2", "! XPM2\n2 1 1 1\na c #102030\naa\n", 2, 1, 1, 1, true},
        {"XPM2 after a comment line", "/* XPM2\n! \"40 40 1 1\"\n2 1 1 1\na c #102030\naa\n", 2, 1,
         1, 1, true},
        {"XPM2 C", "! XPM2 C\nstatic char * p[] = {\n\"2 1 1 12\",\n\"abcdefghijkl c #102030\",\n"
         "\"abcdefghijklabcdefghijkl\"};\n",
         2, 1, 1, 12, true},
        {"XPM2 Lisp", "; XPM2 Lisp\n(setq p '(\n; \"40 40 1 1\"\n\"2 1 1 1\"\n\"a c #102030\"\n\"aa\"))\n",
         2, 1, 1, 1, true},
        {"colours claimed", kXpm2ColourClaim, 1, 1, 80000000, 1, false},
        {"pixels claimed", kXpm2PixelClaim, 30000, 30000, 1, 1, false},
        {"leading zeros", "! XPM2\n0002 000001 1 1\na c #102030\naa\n", 2, 1, 1, 1, true},
    };
    for (const auto& c : cases) {
        XpmValues v;
        ASSERT_TRUE(ReadXpmValues(c.text.data(), c.text.size(), &v)) << c.what;
        EXPECT_EQ(c.w, v.width) << c.what;
        EXPECT_EQ(c.h, v.height) << c.what;
        EXPECT_EQ(c.colours, v.colours) << c.what;
        EXPECT_EQ(c.chars, v.charsPerPixel) << c.what;
        if (!c.picture)
            continue;
        // The whole pictures are read again by libXpm, which must find the same four values.
        std::string path = tmp.File("values" + std::to_string(++count), c.text);
        XpmImage image;
        ASSERT_EQ(XpmSuccess, XpmReadFileToXpmImage(path.c_str(), &image, nullptr)) << c.what;
        EXPECT_EQ(v.width, image.width) << c.what;
        EXPECT_EQ(v.height, image.height) << c.what;
        EXPECT_EQ(v.colours, image.ncolors) << c.what;
        EXPECT_EQ(v.charsPerPixel, image.cpp) << c.what;
        XpmFreeXpmImage(&image);
    }

    // Texts in which ReadXpmValues must find no values.
    const struct {
        const char* what;
        std::string text;
    } failures[] = {
        {"XPM 1", "#define p_format 1\n#define p_width 1\n#define p_height 1\n"
                  "#define p_ncolors 1\n#define p_chars_per_pixel 1\n"},
        {"unknown XPM2 type", "! XPM2 Pascal\n\"1 1 1 1\"\n"},
        {"no XPM", "/* PNG */\n\"1 1 1 1\"\n"},
        {"comment never closed", "/* XPM */\nstatic char * p[] = {\n/* \"1 1 1 1\",\n"},
        {"no number", Xpm("1 x 1 1", {})},
        {"beyond 32 bits", Xpm("1 1 4294967297 1", {})},
        {"three values", "! XPM2\n1 1 1\n"},
        {"ends after the values", "! XPM2\n1 1 1 1"},
        {"empty", ""},
    };
    for (const auto& f : failures) {
        XpmValues v;
        EXPECT_FALSE(ReadXpmValues(f.text.data(), f.text.size(), &v)) << f.what;
    }
}

TEST_F(Pictures, XpmFormsReadThroughLibXpm)
{
    const std::string colours = "a c #FF0000\nb c #0000FF\n";
    const std::string forms[] = {
        "! XPM2\n2 1 2 1\n" + colours + "ab\n",
        "/* XPM2\n2 1 2 1\n" + colours + "ab\n",
        "; XPM2 Lisp\n(setq p '(\"2 1 2 1\" \"a c #FF0000\" \"b c #0000FF\" \"ab\"))\n",
        Xpm("2 1 2 1", {"a c #FF0000", "b c #0000FF", "ab"}),
    };
    for (const std::string& text : forms) {
        Read r;
        ReadXpmFile(text, r);
        ASSERT_NE(nullptr, r.rows.colours) << text;
        EXPECT_EQ(2, r.w);
        EXPECT_EQ(1, r.h);
        EXPECT_EQ((std::vector<int>{255, 0, 0, 0, 0, 255}), ColoursOf(r.rows.colours, 2, 1)) << text;
    }
}

TEST_F(Pictures, XpmFilesThatDoNotReadGiveNoRows)
{
    // A 2 x 2 picture of 3 characters per pixel, cut below in the middle of its pixels.
    const std::string pixels = Xpm("2 2 1 3", {"abc c #000000", "abcabc", "abcabc"});
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"None", Xpm("2 1 2 1", {". c None", "# c #000000", ".#"})},
        {"colour name", Xpm("2 1 2 1", {". c red", "# c #000000", ".#"})},
        {"five digits", Xpm("1 1 1 1", {". c #12345", "."})},
        {"not hex", Xpm("1 1 1 1", {". c #12345G", "."})},
        {"no c key", Xpm("1 1 1 1", {". m #000000", "."})},
        {"pixels missing", Xpm("2 2 1 1", {". c #000000", ".."})},
        {"unknown pixel", Xpm("2 1 1 1", {". c #000000", ".x"})},
        {"huge claim", Xpm("30000 30000 1 1", {". c #000000", "."})},
        {"too wide", Xpm("30001 1 1 1", {". c #000000", "."})},
        {"many colours claimed", Xpm("1 1 900000000 1", {". c #000000", "."})},
        {"XPM2 colours claimed", kXpm2ColourClaim},
        {"XPM2 pixels claimed", kXpm2PixelClaim},
        {"colour count wrapping at 32 bits", Xpm("1 1 4294967297 1", {". c #000000", "."})},
        {"more characters per pixel than the file has", Xpm("1 1 1 200", {". c #000000", "."})},
        // Files cut short inside a colour, a pixel row and a comment: the
        // library must stop at the end of what it was given.
        {"cut in the colours", "/* XPM */\nstatic char * p[] = {\n\"2 2 3 1\",\n\"a c #000000\",\n\"b c"},
        {"cut in the pixels", pixels.substr(0, pixels.find("abcabc") + 4)},
        {"cut in a comment", "/* XPM */\nstatic char * p[] = {\n\"1 1 1 1\",\n/* \"a c #000000\""},
        {"fewer colour lines than declared", Xpm("2 1 3 1", {"a c #000000", "b c #FFFFFF", "ab"})},
        {"no values", "/* XPM */\nstatic char * x[] = {};\n"},
        {"unterminated comment", "/* XPM "},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        Read r;
        ReadXpmFile(c.text, r);
        EXPECT_TRUE(r.Failed()) << c.what;
    }
    Read folder, missing;
    // A folder, a missing file and a null name all fail to read.
    folder.rows = ReadXpm(tmp.path.c_str(), &folder.w, &folder.h, &folder.flag, folder.palette);
    EXPECT_TRUE(folder.Failed());
    std::string none = tmp.path + "/none.xpm";
    missing.rows = ReadXpm(none.c_str(), &missing.w, &missing.h, &missing.flag, missing.palette);
    EXPECT_TRUE(missing.Failed());
    EXPECT_TRUE(ReadXpm(nullptr, &missing.w, &missing.h, &missing.flag, missing.palette).bytes ==
                nullptr);
}

TEST_F(Pictures, XpmColourCountIsCheckedAgainstItsLinesBeforeLibXpmAllocates)
{
    // The shortest colour line that reads still passes the check.
    Read shortest;
    // A colour line of one character, "c" and a six-digit colour is the shortest that reads; here
    // the key and "c" have no blank between them.
    ReadXpmFile(Xpm("2 1 2 1", {"ac #FF0000", "bc #0000FF", "ab"}), shortest);
    ASSERT_NE(nullptr, shortest.rows.colours);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 0, 0, 255}), ColoursOf(shortest.rows.colours, 2, 1));

    // 10 MB of blanks after values that declare 10 million colours:
    // libXpm takes about 48 bytes for each colour it is told of.
    std::string blanks = "/* XPM */\nstatic char * p[] = {\n\"1 1 10000000 1\",\n";
    // The text is padded with blanks to 10,000,000 bytes.
    blanks.resize(10000000, ' ');
    // One line of 10 characters for each of a million colours: enough
    // bytes for the colours, but no line holds a colour that reads.
    std::string shortLines = "/* XPM */\nstatic char * p[] = {\n\"1 1 1000000 1\",\n";
    // Each line is 12 bytes, and its three-digit colour does not read.
    while (shortLines.size() < 10000000)
        shortLines += "\"a c #000\",\n";
    for (const std::string* text : {&blanks, &shortLines}) {
        std::string path = tmp.File("claim" + std::to_string(++count) + ".xpm", *text);
        // The child is given 4 times the file's size as its bound. It exits 0 only when the read
        // fails.
        size_t bound = 4 * text->size();
        EXPECT_EXIT(_exit(BoundedChild(20, size_t(1) << 30, bound, [&] {
                        Read r;
                        r.rows = ReadXpm(path.c_str(), &r.w, &r.h, &r.flag, r.palette);
                        return r.Failed() ? 0 : 1;
                    })),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Pictures, XpmColourLinesReadAsLibXpmReadsThem)
{
    const std::string longValue(8191, 'v');
    const std::string longKey(8191, 'k');
    const struct {
        const char* what;
        std::string text;
        // The expected first pixel; a grey result is spread to 0xRRGGBB before the comparison.
        int first;  // the first pixel as 0xRRGGBB; -1: the file does not read
    } cases[] = {
        {"hotspot in the values", Xpm("1 1 1 1 0 0", {"a c #102030", "a"}), 0x102030},
        {"extensions after the pixels",
         Xpm("1 1 1 1 XPMEXT", {"a c #102030", "a", "XPMEXT ext data", "XPMENDEXT"}), 0x102030},
        {"words after the values", Xpm("1 1 1 1 any words", {"a c #102030", "a"}), 0x102030},
        {"comments and tabs between the lines",
         "/* XPM */\nstatic char * p[] = {\n\"1 1 1 1\",\n/* \"a c #FFFFFF\", */\n"
         "\"a\tc\t#102030\",\n/* pixels */ \"a\"};\n",
         0x102030},
        {"every key, c used",
         Xpm("1 1 1 1", {"a s None m white g4 #111111 g light grey c #102030", "a"}), 0x102030},
        {"c given twice: the last", Xpm("1 1 1 1", {"a c #000000 c #102030", "a"}), 0x102030},
        {"a key word right after a key is its value", Xpm("1 1 1 1", {"a m c #102030", "a"}), -1},
        {"c of two words", Xpm("1 1 1 1", {"a c #102030 #102030", "a"}), -1},
        {"c None", Xpm("1 1 1 1", {"a c None m #000000", "a"}), -1},
        {"c without a value", Xpm("1 1 1 1", {"a c", "a"}), -1},
        {"a value before any key", Xpm("1 1 1 1", {"a #102030 c #102030", "a"}), -1},
        {"a key in capitals", Xpm("1 1 1 1", {"a C #102030", "a"}), -1},
        {"the longest value", Xpm("1 1 1 1", {"a m " + longValue + " c #102030", "a"}), 0x102030},
        {"a value one longer", Xpm("1 1 1 1", {"a m " + longValue + "v c #102030", "a"}), -1},
        {"two words one longer",
         Xpm("1 1 1 1", {"a m " + longValue.substr(1) + " v c #102030", "a"}), -1},
        {"a NUL ends the value", std::string("/* XPM */\n\"1 1 1 1\",\n\"a c #102030\0zz\",\n\"a\"};\n", 45),
         0x102030},
        {"the most characters per pixel", Xpm("1 1 1 8191", {longKey + " c #102030", longKey}),
         0x102030},
        {"one more", Xpm("1 1 1 8192", {longKey + "k c #102030", longKey + "k"}), -1},
        // A later colour of the same one or two characters replaces an
        // earlier one; of three or more the first stands.
        {"same character", Xpm("1 1 2 1", {"a c #000000", "a c #102030", "a"}), 0x102030},
        {"same two characters", Xpm("1 1 2 2", {"aa c #000000", "aa c #102030", "aa"}), 0x102030},
        {"same three characters",
         Xpm("1 1 6 3", {"aaa c #102030", "bbb c #000000", "aaa c #000000", "ccc c #000000",
                         "ddd c #000000", "eee c #000000", "aaa"}),
         0x102030},
        // A NUL among the characters: no pixel of one or two characters
        // has it; three or more compare as texts, up to the NUL.
        {"NUL pixel", std::string("/* XPM */\n\"1 1 1 1\",\n\"\0 c #102030\",\n\"\0\"};\n", 40), -1},
        {"NUL in two characters",
         std::string("/* XPM */\n\"1 1 1 2\",\n\"a\0 c #102030\",\n\"a\0\"};\n", 44), -1},
        {"NUL in three characters",
         std::string("/* XPM */\n\"1 1 1 3\",\n\"a\0x c #102030\",\n\"a\0y\"};\n", 47), 0x102030},
        {"byte 0xFF as a pixel", Xpm("1 1 1 1", {"\xff c #102030", "\xff"}), 0x102030},
        {"a row of the wrong length is read on", Xpm("2 1 1 1", {"a c #102030", "aaa"}), 0x102030},
        {"a quote as a pixel", Xpm("2 1 2 1", {"a c #000000", "\" c #102030", "\""}), 0x102030},
    };
    for (const auto& c : cases) {
        Read r;
        ReadXpmFile(c.text, r);
        if (c.first < 0) {
            EXPECT_TRUE(r.Failed()) << c.what;
            continue;
        }
        ASSERT_FALSE(r.Failed()) << c.what;
        // A grey read gives one level, repeated here in all three channels.
        int first = r.rows.bytes ? r.rows.bytes[0][0] * 0x010101
                                 : r.rows.colours[0][0].red << 16 |
                                       r.rows.colours[0][0].green << 8 | r.rows.colours[0][0].blue;
        EXPECT_EQ(c.first, first) << c.what;
    }
}

TEST_F(Pictures, XpmWithAHugeColourTableReadsWithinFourTimesItsSize)
{
    // 300000 colours of three characters, colour i being 0xiiiiii as red,
    // green and blue, so that a pixel given the wrong colour shows; the
    // pixels take the colours in a scattered order.
    const int colours = 300000, w = 700, h = 500;
    std::string chars;
    // The key characters run from 35 to 126 without the backslash, 91 of them; 91^3 = 753571 keys
    // is more than the 300000 needed.
    for (int c = 35; c < 127; ++c)
        if (c != '\\')
            chars += char(c);
    const size_t base = chars.size();
    // Key i spells i in base 91, lowest digit first.
    auto key = [&](int i) {
        return std::string{chars[size_t(i) % base], chars[size_t(i) / base % base],
                           chars[size_t(i) / base / base]};
    };
    // Stepping by 7919 modulo 300000 scatters the colours over the pixels.
    auto colourOf = [](int x, int y) { return int((size_t(y) * 700 + x) * 7919 % 300000); };
    std::string text = "! XPM2\n" + std::to_string(w) + " " + std::to_string(h) + " " +
                       std::to_string(colours) + " 3\n";
    char rgb[8];
    for (int i = 0; i < colours; ++i) {
        // Colour i is the 24-bit number i in six hex digits: i = 300 gives #00012C.
        snprintf(rgb, sizeof rgb, "%06X", i);
        text += key(i) + " c #" + rgb + "\n";
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            text += key(colourOf(x, y));
        text += "\n";
    }
    std::string path = tmp.File("huge_table.xpm", text);
    // The bound adds 4 bytes per pixel to 4 times the file's size.
    size_t bound = 4 * text.size() + size_t(w) * h * 4;
    EXPECT_EXIT(_exit(BoundedChild(20, size_t(1) << 30, bound, [&] {
                    Read r;
                    r.rows = ReadXpm(path.c_str(), &r.w, &r.h, &r.flag, r.palette);
                    // Exit code 1 means a wrong kind or size; code 2 means a pixel with the wrong
                    // colour.
                    if (!r.rows.colours || r.w != w || r.h != h)
                        return 1;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const RgbPixel& p = r.rows.colours[y][x];
                            if ((p.red << 16 | p.green << 8 | p.blue) != colourOf(x, y))
                                return 2;
                        }
                    return 0;
                })),
                ::testing::ExitedWithCode(0), "");
}

TEST(GifFiles, OnlyGifsWhoseDataHoldTheirPicturesPass)
{
    auto ramp = [](int x, int y) { return 3 * x + 5 * y; };
    const std::string whole = Gif(80, 80, ramp);
    ASSERT_GT(whole.size(), 5000u);
    // A graphic control extension: '!', label 0xF9, and 4 zero bytes in sub-blocks.
    const std::string control = "!" + std::string{char(0xF9)} + GifSubBlocks(std::string(4, '\0'));
    std::string wideScreen = whole, wideImage = Gif(1, 1, ramp);
    // Bytes 6 and 7 hold the logical screen's width.
    wideScreen.replace(6, 2, LE16(30001));
    // The header and screen take 13 bytes and the 256-entry table 768; 5 bytes into the image
    // descriptor come its separator, left and top, then its width.
    wideImage.replace(13 + 768 + 5, 2, LE16(30001));  // the image descriptor's width
    const struct {
        const char* what;
        std::string bytes;
        bool sound;
    } cases[] = {
        {"whole", whole, true},
        {"with an extension", Gif(80, 80, ramp, control), true},
        {"without the trailer", whole.substr(0, whole.size() - 1), true},
        {"1 x 1", Gif(1, 1, ramp), true},
        {"cut at 5000 bytes", whole.substr(0, 5000), false},
        {"cut in the colour table", whole.substr(0, 400), false},
        {"cut in an extension", Gif(80, 80, ramp, control).substr(0, 13 + 768 + 5), false},
        {"20000 x 20000 in 35 bytes", GifClaimingLargePicture(), false},
        {"20000 x 20000 padded to 36,798 bytes", GifClaimingLargePicture(36798), false},
        {"data ending one pixel early", Gif(80, 80, ramp, "", 80 * 80 - 1), false},
        {"data running out one pixel early", Gif(80, 80, ramp, "", 80 * 80 - 1, false), false},
        {"strings of the table", GifOfRuns(90, 70), true},
        {"strings of the table, the last run cut", GifOfRuns(90, 70, 1), false},
        {"image wider than any field", wideImage, false},
        {"screen wider than any field", wideScreen, false},
        {"no image", whole.substr(0, 13 + 768) + ";", false},
        {"unknown block", whole.substr(0, 13 + 768) + "x", false},
        {"other signature", "GIF90a" + whole.substr(6), false},
        {"empty", "", false},
    };
    // The large-picture claim is 35 bytes, or padded to the size asked for.
    EXPECT_EQ(35u, GifClaimingLargePicture().size());
    EXPECT_EQ(36798u, GifClaimingLargePicture(36798).size());
    for (const auto& c : cases) {
        FilePtr f(StreamWith(c.bytes));
        EXPECT_EQ(c.sound, IsSoundGifFrom(f.File())) << c.what;
    }
    // A null stream is not a sound GIF.
    EXPECT_FALSE(IsSoundGifFrom(nullptr));
}
