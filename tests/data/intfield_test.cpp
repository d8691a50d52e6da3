/*
 * Tests IntField: creation and filling, copying that moves, joining fields, copies through a
 * static result, profiles, writing by file code and reading back, and the probe and reader for PCO
 * camera files. Field and ValuesOf convert between fields and row-major vectors, Written writes a
 * field with a file code and returns its bytes, and Pco builds a camera file byte by byte. The
 * IntFiles fixture loads files through the constructor that takes a name and reports whether that
 * name was kept. After each test it checks that no scripted dialog is left over and resets the
 * seams.
 */
#include "data/intfield.h"

#include "base/containers.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "base/seams.h"
#include "base/shell.h"

#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Value i goes to row i / w, column i % w, so values must hold at least w * h entries.
IntField Field(int w, int h, std::vector<int> values)
{
    IntField f(w, h, false, 0);
    for (int i = 0; i < w * h; ++i)
        f.rows[i / w][i % w] = values[size_t(i)];
    return f;
}

std::vector<int> ValuesOf(const IntField& f)
{
    if (f.IsEmpty())
        return {};
    // The width * height ints are read in one run from rows[0], so this takes the rows as one
    // contiguous block.
    return std::vector<int>(f.rows[0], f.rows[0] + f.width * f.height);
}

std::string Written(const IntField& f, int code, const char* format = "%d", int separator = ' ')
{
    FilePtr out(tmpfile());
    // On failure the code is printed in hex, the form in which the tests write it.
    EXPECT_TRUE(f.Write(out.File(), code, format, separator)) << std::hex << code;
    return ContentsOf(out.File());
}

// A PCO camera file: magic, an unused word, the data offset, width,
// height, the extension word, the extended header when that is -1 (its
// first word the colour mode), padding up to the offset, then the pixels.
std::string Pco(int32_t w, int32_t h, const std::vector<unsigned>& pixels, bool extended = false,
                int32_t colourMode = 0, uint32_t offset = 0, const char* magic = "PCO-")
{
    // The plain header is 4 magic bytes and five 32-bit words (24 bytes); the extended header adds
    // the colour mode word and 40 zero bytes (68 bytes). An offset of 0 puts the pixels right
    // after the header.
    size_t headerSize = extended ? 68 : 24;
    if (!offset)
        offset = uint32_t(headerSize);
    std::string s = std::string(magic, 4) + LE32(0) + LE32(offset) + LE32(uint32_t(w)) +
                    LE32(uint32_t(h)) + LE32(extended ? 0xFFFFFFFFu : 0);
    if (extended)
        s += LE32(uint32_t(colourMode)) + std::string(40, '\0');
    // Padding fills only up to an offset past the header; an offset inside the header adds
    // nothing, and the pixels then follow the header.
    s += std::string(offset > s.size() ? offset - s.size() : 0, 'p');
    for (unsigned p : pixels)
        s += LE16(p);
    return s;
}

class IntFiles : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(0u, PendingScriptedBoxes());
        ResetSeams();
    }
    IntField LoadFile(const std::string& path, bool* nameKept)
    {
        // The path is copied so that the constructor can change or clear the pointer to it without
        // touching the caller's string.
        std::string copy = path;
        char* name = &copy[0];
        IntField f(name, nullptr);
        *nameKept = name != nullptr;
        return f;
    }
    TempFolder tmp;
};

} // namespace

TEST(IntFields, CreationFillsAndCopyingMoves)
{
    IntField sevens(3, 2, true, 7);
    EXPECT_EQ(std::vector<int>(6, 7), ValuesOf(sevens));
    // Without filling, the field still takes the given size.
    EXPECT_EQ(3, IntField(3, 2, false, 7).width);

    ProtocolCapture protocol;
    // A zero-width field is empty, and a message is expected in the protocol.
    EXPECT_TRUE(IntField(0, 3, true, 1).IsEmpty());
    EXPECT_NE("", protocol.text());

    IntField a = Field(2, 1, {-5, 300});
    a.SetFormat("%6d");
    // Copying moves: the source is left empty with no format, and the copy takes the format.
    IntField b(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(nullptr, a.format.data);
    EXPECT_EQ(0, a.width);
    EXPECT_STREQ("%6d", b.GetFormat());
    // Create keeps the format, and an empty format falls back to "%d".
    b.Create(2, 2, true);
    EXPECT_EQ(std::vector<int>(4, 0), ValuesOf(b));
    EXPECT_STREQ("%6d", b.GetFormat());
    b.SetFormat("");
    EXPECT_STREQ("%d", b.GetFormat());

    int** m = nullptr;
    tMatrix(m, 1, 1);
    m[0][0] = 42;
    // The adopted matrix becomes the field's, and the caller's pointer is set to null.
    IntField adopted(m, 1, 1);
    EXPECT_EQ(nullptr, m);
    EXPECT_EQ(std::vector<int>{42}, ValuesOf(adopted));
}

TEST(IntFields, JoiningSideBySideAndAboveEachOther)
{
    IntField first = Field(2, 3, {1, 2, 3, 4, 5, 6});
    IntField second = Field(4, 1, {7, 8, 9, 10});
    // Stacking gives the wider width, 4, and the summed height, 3 + 1, and pads short rows with
    // zeros.
    IntField below(first, second, false);
    EXPECT_EQ(4, below.width);
    EXPECT_EQ(4, below.height);
    EXPECT_EQ((std::vector<int>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 7, 8, 9, 10}),
              ValuesOf(below));
    // The sources stay as they were.
    EXPECT_EQ(6u, ValuesOf(first).size());

    IntField beside;
    // Side by side gives the summed width, 2 + 4, and the taller height, 3, with zeros below the
    // shorter field.
    beside.Join(first, second, true);
    EXPECT_EQ(6, beside.width);
    EXPECT_EQ(3, beside.height);
    EXPECT_EQ((std::vector<int>{1, 2, 7, 8, 9, 10, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0, 0, 0}),
              ValuesOf(beside));

    // Joining a field with itself.
    first.Join(first, first, true);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6}), ValuesOf(first));

    ProtocolCapture protocol;
    IntField wide(20000, 1, true, 0);
    // The joined width 20000 + 20000 exceeds what a field may be, so the result is empty.
    wide.Join(wide, wide, true);  // 40000 wide is no field
    EXPECT_TRUE(wide.IsEmpty());
}

TEST(IntFields, CopiesGoToTheStaticResult)
{
    IntField f = Field(3, 2, {1, 2, 3, 4, 5, 6});
    f.SetFormat("%3d");
    // Copy goes through IntField::Result, which moving into copy leaves empty again.
    IntField copy(f.Copy());
    EXPECT_EQ(ValuesOf(f), ValuesOf(copy));
    EXPECT_STREQ("%3d", copy.GetFormat());
    EXPECT_TRUE(IntField::Result().IsEmpty());

    // Starting at column 1, two columns and two rows give 2, 3 / 5, 6; starting at column 2, two
    // columns run past the width of 3, so the copy is empty.
    IntField part(f.CopyRect(1, 0, 2, 2));
    EXPECT_EQ((std::vector<int>{2, 3, 5, 6}), ValuesOf(part));
    EXPECT_TRUE(f.CopyRect(2, 0, 2, 1).IsEmpty());

    // Detach(true) copies and keeps the field; Detach(false) takes its data away.
    IntField deep(f.Detach(true));
    EXPECT_TRUE(f.IsOk());
    IntField moved(f.Detach(false));
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(ValuesOf(deep), ValuesOf(moved));

    // The profile runs from (2, 1) to (0, 1), right to left along row 1, which gives 6, 5, 4.
    DoubleArray profile(moved.GetProfile(2, 1, 0, 1));
    EXPECT_EQ((std::vector<double>{6, 5, 4}),
              std::vector<double>(profile.items, profile.items + profile.length));
    EXPECT_EQ(KIND_1D_DATA, profile.kind);
}

TEST(IntFields, FilesByCode)
{
    IntField f = Field(2, 2, {-1, 0, 65536, 2147483647});
    std::string ints = LE32(0xFFFFFFFFu) + LE32(0) + LE32(65536) + LE32(0x7FFFFFFFu);
    // The binary int code writes an "i" header and little-endian 32-bit values; the text code
    // writes an "I" header, the format unless it is empty, and each value after the separator.
    // Code 0x2000000 writes raw values without a header, and 0x4000000 puts the given separator
    // before each value.
    EXPECT_EQ("i2 2 2\n" + ints, Written(f, 0x10000001));
    EXPECT_EQ("I2 2 2 %4d\n   -1    0\n 65536 2147483647\n", Written(f, 0x10000002, "%4d"));
    EXPECT_EQ("I2 2 2\n -1 0\n 65536 2147483647\n", Written(f, 0x10000002, ""));
    EXPECT_EQ(ints, Written(f, 0x2000000));
    EXPECT_EQ(",-1,0\n,65536,2147483647\n", Written(f, 0x4000000, "%d", ','));
    FilePtr out(tmpfile());
    // The tests expect an unknown code and an empty field both to be refused.
    EXPECT_FALSE(f.Write(out.File(), 0x40, "%d", ' '));
    EXPECT_FALSE(IntField().Write(out.File(), 0x10000001, "%d", ' '));

    for (const char* format : {"%4d", "", "%-3i"}) {
        for (int code : {0x10000001, 0x10000002}) {
            FilePtr in(StreamWith(Written(f, code, format)));
            // The id read back must be the code written, and its FILE_ASCII bit picks the text or
            // the binary reader.
            ASSERT_EQ(code, ThisFileReadId(in.File()));
            IntField back;
            if (code & FILE_ASCII)
                back.ReadText(in.File());
            else
                back.ReadBinary(in.File());
            EXPECT_EQ(ValuesOf(f), ValuesOf(back)) << format << " " << code;
        }
    }
}

TEST(IntFields, BodiesThatDoNotReadLeaveTheFieldEmpty)
{
    // Bodies follow the file id. By these cases the text reader accepts commas, semicolons and
    // doubled separators, but refuses words, fractions, short bodies, values beyond an int and
    // 30000 x 30000 fields, which leave the field empty.
    const struct {
        std::string body;
        bool text;
        std::vector<int> values;
    } cases[] = {
        {" 3 1 %d\n1,2,3\n", true, {1, 2, 3}},
        {" 2 1\n-7;;8", true, {-7, 8}},
        {" 2 1\n1 x\n", true, {}},
        {" 2 1\n1 2.5\n", true, {}},
        {" 2 1\n1\n", true, {}},
        {" 2 1\n1 3000000000\n", true, {}},
        {" 30000 30000\n1 2\n", true, {}},
        {" 1 1\n" + LE32(5), false, {5}},
        {" 2 1\n" + LE32(5), false, {}},
        {" 30000 30000\n" + LE32(5), false, {}},
        {" 0 1\n", false, {}},
    };
    for (const auto& c : cases) {
        FilePtr in(StreamWith(c.body));
        IntField f;
        if (c.text)
            f.ReadText(in.File());
        else
            f.ReadBinary(in.File());
        EXPECT_EQ(c.values, ValuesOf(f)) << c.body;
    }
}

TEST_F(IntFiles, PcoProbeTellsMonochromeFromColour)
{
    const struct {
        const char* what;
        std::string bytes;
        int code, w, h;
    } cases[] = {
        {"plain", Pco(2, 1, {1, 2}), 0x30000001, 2, 1},
        {"negative width", Pco(-640, 2, {}), 0x30000001, 640, 2},
        {"extended monochrome", Pco(1, 3, {1, 2, 3}, true, 0), 0x30000001, 1, 3},
        {"colour", Pco(1, 1, {1}, true, 1), 0x20000001, 0, 0},
        {"other magic", Pco(1, 1, {1}, false, 0, 0, "PCX-"), 0, 0, 0},
        {"header cut short", Pco(1, 1, {}).substr(0, 20), 0, 0, 0},
        {"extension cut short", Pco(1, 1, {}, true).substr(0, 40), 0, 0, 0},
        {"not PC", "ig 1 1\n\1", 0, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path = tmp.File("p" + std::to_string(n++) + ".b16", c.bytes);
        int w = -1, h = -1;
        EXPECT_EQ(c.code, ProbePco(path.c_str(), &w, &h)) << c.what;
        EXPECT_EQ(c.w, w) << c.what;
        EXPECT_EQ(c.h, h) << c.what;
        if (c.code) {
            EXPECT_EQ(c.code, ThisFileKindOf(path.c_str())) << c.what;
        }
    }
}

TEST_F(IntFiles, PcoPixelsAreUnsignedSixteenBitValues)
{
    // The pixels start at offset 100 after padding, and values at and above 0x8000 must come back
    // as positive ints up to 65535.
    std::string path = tmp.File("frame.b16", Pco(3, 2, {0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF},
                                                 true, 0, 100));
    int w = 0, h = 0;
    int** m = ReadPco(path.c_str(), &w, &h);
    ASSERT_NE(nullptr, m);
    IntField f(m, w, h);
    EXPECT_EQ((std::vector<int>{0, 1, 32767, 32768, 65534, 65535}), ValuesOf(f));

    bool kept = false;
    IntField loaded = LoadFile(path, &kept);
    EXPECT_TRUE(kept);
    EXPECT_EQ(ValuesOf(f), ValuesOf(loaded));

    // A negative height is read as well; the 2 x 1 frame comes back as 9, 8.
    std::string flipped = tmp.File("flipped.b16", Pco(2, -1, {9, 8}));
    loaded = LoadFile(flipped, &kept);
    EXPECT_EQ((std::vector<int>{9, 8}), ValuesOf(loaded));
}

TEST_F(IntFiles, PcoFilesThatDoNotFitTheirHeadersAreRefused)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one pixel short", Pco(2, 2, {1, 2, 3})},
        {"width beyond a field", Pco(30001, 1, {1})},
        {"height 0", Pco(1, 0, {})},
        {"huge claim", Pco(30000, 30000, {1, 2})},
        {"most negative size", Pco(INT32_MIN, 1, {1})},
        {"data offset beyond the end", Pco(1, 1, {1}).replace(8, 4, LE32(1000000))},
        {"colour", Pco(1, 1, {1}, true, 2)},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string path = tmp.File("bad" + std::to_string(n++) + ".b16", c.bytes);
        int w = 0, h = 0;
        // Every such file must give a null matrix, and freeing that null matrix must be harmless;
        // loading must give an empty field and clear the name.
        int** m = ReadPco(path.c_str(), &w, &h);
        EXPECT_EQ(nullptr, m) << c.what;
        tFreeMatrix(m);
        bool kept = true;
        EXPECT_TRUE(LoadFile(path, &kept).IsEmpty()) << c.what;
        EXPECT_FALSE(kept) << c.what;
    }
}

TEST_F(IntFiles, LoadReadsIntImagesAndRefusesOtherKinds)
{
    IntField f = Field(3, 1, {-2, 0, 70000});
    for (int code : {0x10000001, 0x10000002}) {
        // Text goes to a .dat name and binary to a .int name; both must load with the name kept.
        std::string path = tmp.path + (code & FILE_ASCII ? "/ints.dat" : "/ints.int");
        FILE* out = ThisFileOpenWrite(nullptr, path.c_str(), "wb");
        ASSERT_TRUE(f.Write(out, code, "%d", ' '));
        ASSERT_TRUE(ThisFileClose(out));
        bool kept = false;
        IntField back = LoadFile(path, &kept);
        EXPECT_TRUE(kept);
        EXPECT_EQ(ValuesOf(f), ValuesOf(back));
    }
    std::string filters;
    // The scripted dialog answers with the .int path and records the filters it was shown; the
    // constructor asks it because the name is null.
    ScriptFileDialog((tmp.path + "/ints.int").c_str(), 0,
                     [&](const FileDialogRequest& r) { filters = r.filters; });
    char* asked = nullptr;
    IntField chosen(asked, nullptr);
    EXPECT_EQ("Integer-Daten(*.int,*.dat)|*.int", filters);
    EXPECT_EQ(ValuesOf(f), ValuesOf(chosen));

    // An image file and a text int file cut short are both refused, and the name is cleared.
    for (std::string other : {tmp.File("image.img", "ig 1 1\n\1"), tmp.File("text.dat", "I2 2 1\n1\n")}) {
        bool kept = true;
        EXPECT_TRUE(LoadFile(other, &kept).IsEmpty()) << other;
        EXPECT_FALSE(kept) << other;
    }
}
