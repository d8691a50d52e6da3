#include "data/pictures.h"

#include "data/bytefield.h"
#include "data/base/containers.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "data/base/seams.h"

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
    int rows = s.h < 0 ? -s.h : s.h;
    size_t rowBytes = s.bits == 24 ? 3 * size_t(s.w) : size_t(s.w);
    size_t stride = (rowBytes + 3) / 4 * 4;
    uint32_t offset = s.offset >= 0 ? uint32_t(s.offset)
                                    : uint32_t(14 + s.infoSize + 4 * (s.bits == 8 ? s.tableEntries : 0));
    std::string out = "BM" + LE32(uint32_t(offset + stride * rows)) + LE32(0) + LE32(offset) +
                      LE32(uint32_t(s.infoSize)) + LE32(uint32_t(s.w)) + LE32(uint32_t(s.h)) +
                      LE16(1) + LE16(unsigned(s.bits)) + LE32(uint32_t(s.compression)) +
                      LE32(uint32_t(stride * rows)) + std::string(size_t(s.infoSize) - 24, '\0');
    if (s.bits == 8)
        for (int i = 0; i < s.tableEntries; ++i)
            out += grey ? std::string{char(i), char(i), char(i), 0}
                        : std::string{char(3 * i), char(2 * i), char(i), 0};
    // Only the rows given are stored: a larger size makes a file cut short.
    int given = std::min(rows, int(topDownRows.size()));
    for (int k = 0; k < given; ++k) {
        std::string row = topDownRows[size_t(s.h > 0 ? given - 1 - k : k)].substr(0, rowBytes);
        out += row + std::string(stride - row.size(), '\0');
    }
    return out;
}

std::vector<int> BytesOf(unsigned char** m, int w, int h)
{
    std::vector<int> v;
    for (int y = 0; m && y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(m[y][x]);
    return v;
}

std::vector<int> ColoursOf(RgbPixel** m, int w, int h)
{
    std::vector<int> v;
    for (int y = 0; m && y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.insert(v.end(), {m[y][x].red, m[y][x].green, m[y][x].blue});
    return v;
}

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
        std::string path = tmp.File("p" + std::to_string(++count) + ".bmp", content);
        r.rows = ReadBmp(path.c_str(), &r.w, &r.h, &r.flag, r.palette);
    }
    void ReadXpmFile(const std::string& content, Read& r, const char* name = nullptr)
    {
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
    for (int i = 0; i < 10; ++i)
        f.rows[i / 5][i % 5] = (unsigned char)(i + 1);
    FilePtr out(tmpfile());
    ASSERT_TRUE(WriteBmp8(out.File(), f, theBuiltinPalettes(PALETTE_JET)));
    std::string bytes = ContentsOf(out.File());
    ASSERT_EQ(1094u, bytes.size());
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

    EXPECT_FALSE(WriteBmp8(out.File(), ByteField(), jet));
    EXPECT_FALSE(WriteBmp8(nullptr, f, jet));
}

TEST_F(Pictures, GreyBmpReadsTheSameBottomUpAndTopDown)
{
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
    EXPECT_EQ(1, r.palette[0]);  // the palette is left alone
    EXPECT_EQ(0, r.palette[100]);
}

TEST_F(Pictures, BmpsThatDoNotReadGiveNoRows)
{
    BmpSpec base;
    std::vector<std::string> rows = {"ab", "cd"};
    auto with = [&](auto change) {
        BmpSpec s = base;
        change(s);
        return Bmp(s, rows);
    };
    std::string fine = Bmp(base, rows);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"4 bits", with([](BmpSpec& s) { s.bits = 4; })},
        {"run-length coded", with([](BmpSpec& s) { s.compression = 1; })},
        {"short colour table", with([](BmpSpec& s) { s.tableEntries = 16; })},
        {"larger info header", with([](BmpSpec& s) { s.infoSize = 108; })},
        {"pixels elsewhere", with([](BmpSpec& s) { s.offset = 1082; })},
        {"width 0", with([](BmpSpec& s) { s.w = 0; })},
        {"height 0", with([](BmpSpec& s) { s.h = 0; })},
        {"too wide", with([](BmpSpec& s) { s.w = 30001; })},
        {"cut short in the pixels", fine.substr(0, fine.size() - 1)},
        {"cut short in the table", fine.substr(0, 600)},
        {"cut short in the header", fine.substr(0, 30)},
        {"not BM", "BA" + fine.substr(2)},
        {"huge claim", fine.substr(0, 18) + LE32(30000) + LE32(uint32_t(-30000)) + fine.substr(26)},
    };
    for (const auto& c : cases) {
        Read r;
        ReadBmpFile(c.bytes, r);
        EXPECT_TRUE(r.Failed()) << c.what;
    }
    // Heights of INT_MIN do not overflow the size taken from them.
    std::string extreme = fine;
    extreme.replace(22, 4, LE32(0x80000000u));
    Read r;
    ReadBmpFile(extreme, r);
    EXPECT_TRUE(r.Failed());

    std::string missing = tmp.path + "/none.bmp";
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
    BmpSpec four = s;
    four.bits = 4;
    BmpSpec rle = s;
    rle.compression = 1;
    BmpSpec deep = s;
    deep.bits = 24;
    std::string greyTable = Bmp(s, rows);
    std::string blueDiffers = greyTable;
    blueDiffers[54 + 4 * 9] = 1;  // entry 9: red = green, blue different
    const struct {
        std::string name, bytes;
        int code, w, h;
    } cases[] = {
        {"grey.bmp", greyTable, 0x100011, 3, 2},
        {"colour.bmp", blueDiffers, 0x100021, 3, 2},
        {"four.bmp", Bmp(four, rows), 0x100001, 0, 0},
        {"rle.bmp", Bmp(rle, rows), 0x100001, 0, 0},
        {"deep.bmp", Bmp(deep, {"abcdefghi", "jklmnopqr"}), 0x100001, 0, 0},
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
        EXPECT_EQ(c.code, ProbePicture(path.c_str(), nullptr, nullptr)) << c.name;
        // The file kinds refine "BM" files through this probe.
        if (c.name.find(".bmp") != std::string::npos) {
            EXPECT_EQ(c.code, ThisFileKindOf(path.c_str())) << c.name;
        }
    }
    Read colour;
    ReadBmpFile(blueDiffers, colour);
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
    ReadXpmFile(Xpm("3 2 2 1", {". c #808080", "# c #000000", ".#.", "##."}), r);
    ASSERT_NE(nullptr, r.rows.bytes);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(3, r.w);
    EXPECT_EQ(2, r.h);
    EXPECT_EQ((std::vector<int>{128, 0, 128, 0, 0, 128}), BytesOf(r.rows.bytes, 3, 2));
    EXPECT_TRUE(Palette::IsEqual(r.palette, theBuiltinPalettes(PALETTE_PLAIN_GREY)));

    // Twelve digits: the high pair of each component counts.
    Read wide;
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
    EXPECT_EQ(0, r.palette[100]);  // not touched

    // A name that would start a decompressor is read as it is.
    Read named;
    ReadXpmFile(Xpm("1 1 1 1", {"r c #FF0000", "r"}), named, "picture.xpm.gz");
    EXPECT_NE(nullptr, named.rows.colours);
}

TEST_F(Pictures, XpmValuesAreFoundWhereLibXpmFindsThem)
{
    const struct {
        const char* what;
        std::string text;
        unsigned w, h, colours, chars;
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
        std::string path = tmp.File("values" + std::to_string(++count), c.text);
        XpmImage image;
        ASSERT_EQ(XpmSuccess, XpmReadFileToXpmImage(path.c_str(), &image, nullptr)) << c.what;
        EXPECT_EQ(v.width, image.width) << c.what;
        EXPECT_EQ(v.height, image.height) << c.what;
        EXPECT_EQ(v.colours, image.ncolors) << c.what;
        EXPECT_EQ(v.charsPerPixel, image.cpp) << c.what;
        XpmFreeXpmImage(&image);
    }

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
    ReadXpmFile(Xpm("2 1 2 1", {"ac #FF0000", "bc #0000FF", "ab"}), shortest);
    ASSERT_NE(nullptr, shortest.rows.colours);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 0, 0, 255}), ColoursOf(shortest.rows.colours, 2, 1));

    // 10 MB of blanks after values that declare 10 million colours:
    // libXpm takes about 48 bytes for each colour it is told of.
    std::string blanks = "/* XPM */\nstatic char * p[] = {\n\"1 1 10000000 1\",\n";
    blanks.resize(10000000, ' ');
    // One line of 10 characters for each of a million colours: enough
    // bytes for the colours, but no line holds a colour that reads.
    std::string shortLines = "/* XPM */\nstatic char * p[] = {\n\"1 1 1000000 1\",\n";
    while (shortLines.size() < 10000000)
        shortLines += "\"a c #000\",\n";
    for (const std::string* text : {&blanks, &shortLines}) {
        std::string path = tmp.File("claim" + std::to_string(++count) + ".xpm", *text);
        size_t bound = 4 * text->size();
        EXPECT_EXIT(_exit(BoundedChild(20, size_t(1) << 30, bound, [&] {
                        Read r;
                        r.rows = ReadXpm(path.c_str(), &r.w, &r.h, &r.flag, r.palette);
                        return r.Failed() ? 0 : 1;
                    })),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(GifFiles, OnlyGifsWhoseDataHoldTheirPicturesPass)
{
    auto ramp = [](int x, int y) { return 3 * x + 5 * y; };
    const std::string whole = Gif(80, 80, ramp);
    ASSERT_GT(whole.size(), 5000u);
    const std::string control = "!" + std::string{char(0xF9)} + GifSubBlocks(std::string(4, '\0'));
    std::string wideScreen = whole, wideImage = Gif(1, 1, ramp);
    wideScreen.replace(6, 2, LE16(30001));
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
    EXPECT_EQ(35u, GifClaimingLargePicture().size());
    EXPECT_EQ(36798u, GifClaimingLargePicture(36798).size());
    for (const auto& c : cases) {
        FilePtr f(StreamWith(c.bytes));
        EXPECT_EQ(c.sound, IsSoundGifFrom(f.File())) << c.what;
    }
    EXPECT_FALSE(IsSoundGifFrom(nullptr));
}
