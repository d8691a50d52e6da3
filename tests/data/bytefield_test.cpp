/*
 * Tests the 8-bit image field: construction, ownership that moves on copy, matrix adoption,
 * profiles along a digital line, and writing and reading each file format that Write's code
 * selects. Written, ItexHeader and Bmp8 build the expected bytes of each format by hand, so the
 * tests compare whole files. The ImageFiles fixture loads through the constructor that takes a
 * name pointer, which ends up null when a file holds no grey image, and its TearDown checks that
 * every scripted message box and file dialog was used before resetting the seams.
 */
#include "data/bytefield.h"

#include "base/containers.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "base/seams.h"
#include "base/shell.h"

#include "bytefields.h"
#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Ramp(int n)
{
    // Gives each pixel its own value 0..n-1, so a misplaced byte shows.
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i;
    return v;
}

std::string Written(const ByteField& f, int code, const char* format = "%d", int separator = ' ')
{
    // Writes f to a temporary file with the given code and returns every byte written; a failed
    // Write is reported with the code in hex.
    FilePtr out(tmpfile());
    EXPECT_TRUE(f.Write(out.File(), code, format, separator)) << std::hex << code;
    return ContentsOf(out.File());
}

std::string ItexHeader(int commentLength, int w, int h, int fileType = 0)
{
    // "IM", six little-endian 16-bit fields (comment length, width, height, two zeros, file type)
    // and 50 zero bytes make 64 bytes in all.
    return "IM" + LE16(unsigned(commentLength)) + LE16(unsigned(w)) + LE16(unsigned(h)) +
           LE16(0) + LE16(0) + LE16(unsigned(fileType)) + std::string(50, '\0');
}

// The 8-bit BMP of a w x h image: bottom row first, rows padded to 4.
std::string Bmp8(int w, int h, const std::vector<int>& pixels, bool grey)
{
    // Rows are padded to multiples of 4, so w = 5 gives a stride of 8.
    int stride = (w + 3) / 4 * 4;
    // A 14-byte file header and a 40-byte info header, then 256 four-byte palette entries, put the
    // pixels at 14 + 40 + 1024 = 1078.
    std::string s = "BM" + LE32(uint32_t(1078 + stride * h)) + LE32(0) + LE32(1078) + LE32(40) +
                    LE32(uint32_t(w)) + LE32(uint32_t(h)) + LE16(1) + LE16(8) + LE32(0) +
                    LE32(uint32_t(stride * h)) + std::string(16, '\0');
    // A grey palette has equal components in every entry; otherwise the first byte runs 255 - i,
    // which makes the palette coloured.
    for (int i = 0; i < 256; ++i)
        s += std::string{char(grey ? i : 255 - i), char(i), char(i), 0};
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            s += char(pixels[size_t(y * w + x)]);
        s += std::string(size_t(stride - w), '\0');
    }
    return s;
}

class ImageFiles : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(0u, PendingScriptedFileDialogs());
        ResetSeams();
    }

    // Loads the named file; the name pointer as Load leaves it.
    ByteField LoadFile(const std::string& path, bool* nameKept)
    {
        // The constructor can null the pointer it is given, so it works on a writable copy and
        // path stays untouched.
        std::string copy = path;
        char* name = &copy[0];
        ByteField f(name, nullptr);
        *nameKept = name != nullptr;
        return f;
    }

    TempFolder tmp;
};

} // namespace

TEST(ByteFields, ConstructionSizesAndMoves)
{
    // Pixels start at zero and the format defaults to "%d".
    ByteField zeros(3, 2, true);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), PixelsOf(zeros));
    EXPECT_STREQ("%d", zeros.GetFormat());

    // Each invalid size gives an empty field of width 0 and a protocol line.
    for (auto size : {std::pair<int, int>{0, 5}, {30001, 1}, {5, -1}}) {
        ProtocolCapture protocol;
        ByteField bad(size.first, size.second, true);
        EXPECT_TRUE(bad.IsEmpty());
        EXPECT_EQ(0, bad.width);
        EXPECT_NE("", protocol.text());
    }

    ByteField a = Image(2, 1, {7, 8});
    a.SetFormat("%4d");
    // Copy construction moves the rows and the format, leaving a with zero size and null pointers.
    ByteField b(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(0, a.width);
    EXPECT_EQ(0, a.height);
    EXPECT_EQ(nullptr, a.rows);
    EXPECT_EQ(nullptr, a.format.data);
    EXPECT_STREQ("%4d", b.GetFormat());
    ByteField c;
    c = b;
    EXPECT_EQ((std::vector<int>{7, 8}), PixelsOf(c));
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_STREQ("%4d", c.GetFormat());  // the format survives Clear
    c.Create(1, 1, true);
    EXPECT_STREQ("%4d", c.GetFormat());
    c.SetFormat(nullptr);
    EXPECT_STREQ("%d", c.GetFormat());

    unsigned char** m = nullptr;
    // tMatrix allocates a 2 x 2 row matrix that the field adopts, nulling m; adopting with width 0
    // still takes the matrix and frees it.
    tMatrix(m, 2, 2);
    ByteField adopted(m, 2, 2);
    EXPECT_EQ(nullptr, m);
    EXPECT_TRUE(adopted.IsOk());
    tMatrix(m, 2, 2);
    adopted.Adopt(m, 0, 2);  // unusable: freed, empty
    EXPECT_EQ(nullptr, m);
    EXPECT_TRUE(adopted.IsEmpty());
}

TEST(ByteFields, ProfilesFollowTheDigitalLine)
{
    ByteField f(8, 8, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            f.rows[y][x] = (unsigned char)(10 * y + x);
    auto values = [](DoubleArray& a) {
        return std::vector<double>(a.items, a.items + a.length);
    };
    // GetProfile(x0, y0, x1, y1) samples from the first point to the second inclusive, so leftward
    // and upward lines come out in that order; pixel (x, y) holds 10y + x.
    DoubleArray left(f.GetProfile(5, 5, 2, 5));
    EXPECT_EQ((std::vector<double>{55, 54, 53, 52}), values(left));
    EXPECT_EQ(KIND_1D_DATA, left.kind);
    DoubleArray up(f.GetProfile(1, 3, 1, 0));
    EXPECT_EQ((std::vector<double>{31, 21, 11, 1}), values(up));
    // Bresenham: max(dx, dy) + 1 pixels.
    DoubleArray slant(f.GetProfile(0, 0, 4, 2));
    // From (0, 0) to (4, 2) x steps every sample and y at x 1 and 3: 0, 11, 12, 23, 24.
    EXPECT_EQ((std::vector<double>{0, 11, 12, 23, 24}), values(slant));
    DoubleArray one(f.GetProfile(3, 3, 3, 3));
    EXPECT_EQ((std::vector<double>{33}), values(one));
    // x 8 lies outside the 8-wide field, and an empty field has no profile.
    EXPECT_TRUE(f.GetProfile(0, 0, 8, 0).IsEmpty());
    EXPECT_TRUE(ByteField().GetProfile(0, 0, 0, 0).IsEmpty());
}

TEST(ByteFields, WriteChoosesTheFormatByTheFirstBitOfTheCode)
{
    ByteField f = Image(5, 2, Ramp(10));
    // The raw row bytes, 10 of them, form the body of both binary headers.
    const std::string pixels(reinterpret_cast<const char*>(f.rows[0]), 10);
    const std::string itex =
        ItexHeader(32, 5, 2) + "ITEX Image File: Created by FENK" + pixels;
    // A 64-byte header, a 32-byte comment and 10 pixels make 106 bytes.
    ASSERT_EQ(106u, itex.size());
    EXPECT_EQ(itex, Written(f, 0x80011));  // ITEX, not "ig"
    // 0x11 writes the "ig" header and raw rows, 0x12 the "IG" text with the format in its header,
    // 0x2000010 the raw rows alone, 0x4000010 text without header, and 0x100001 a grey BMP.
    EXPECT_EQ("ig 5 2\n" + pixels, Written(f, 0x11));
    // Each value follows its separator, so "%3d" with a space gives four characters per pixel.
    EXPECT_EQ("IG 5 2 %3d\n   0   1   2   3   4\n   5   6   7   8   9\n",
              Written(f, 0x12, "%3d", ' '));
    EXPECT_EQ(pixels, Written(f, 0x2000010));
    EXPECT_EQ("\t0\t1\t2\t3\t4\n\t5\t6\t7\t8\t9\n", Written(f, 0x4000010, "%d", '\t'));
    EXPECT_EQ(Bmp8(5, 2, Ramp(10), true), Written(f, 0x100001));

    FilePtr out(tmpfile());
    // An unknown code, a null file and an empty field each make Write return false.
    EXPECT_FALSE(f.Write(out.File(), 0x40, "%d", ' '));
    EXPECT_FALSE(f.Write(nullptr, 0x11, "%d", ' '));
    EXPECT_FALSE(ByteField().Write(out.File(), 0x11, "%d", ' '));

    // A format that could do harm or would not read back prints as "%d".
    EXPECT_EQ("IG 2 1 %d\n 7 8\n", Written(Image(2, 1, {7, 8}), 0x12, "%s%n", ' '));
    // An empty format leaves the header without one.
    EXPECT_EQ("IG 2 1\n 7 8\n", Written(Image(2, 1, {7, 8}), 0x12, "", ' '));
}

TEST(ByteFields, TextImagesReadBackWithTheirFormat)
{
    const struct {
        const char* format;
        const char* readBack;
    } cases[] = {{"%4d", "%4d"}, {"", "%d"}, {nullptr, "%d"}, {"%03i", "%03i"}};
    for (const auto& c : cases) {
        ByteField f = Image(3, 2, {0, 1, 2, 250, 251, 255});
        std::string text = Written(f, 0x12, c.format, ' ');
        FilePtr in(StreamWith(text));
        // ThisFileReadId consumes the id that Write produced, and ReadText then parses from the
        // size on.
        ASSERT_EQ(0x12, ThisFileReadId(in.File()));
        ByteField back;
        back.ReadText(in.File());
        EXPECT_EQ(PixelsOf(f), PixelsOf(back)) << text;
        EXPECT_STREQ(c.readBack, back.GetFormat()) << text;
    }
}

TEST(ByteFields, TextBodies)
{
    // Values outside 0..255 keep their low byte, so 300 becomes 44 and -1 becomes 255, and the
    // last value may end without a line feed.
    const struct {
        const char* body;  // after the id
        std::vector<int> pixels;
        const char* format;
    } cases[] = {
        {" 2 2\n1 2\n3 4\n", {1, 2, 3, 4}, "%d"},
        {";2,2 %5d\r\n300,-1;7:\t8", {44, 255, 7, 8}, "%5d"},
        {" 1 1 %s\n9\n", {9}, "%d"},       // an unsafe format is not taken
        {" 1 1 %d mm\n9\n", {9}, "%d"},
        {" 2 1\n1 x\n", {}, "%d"},         // a token that is not a number
        {" 2 1\n1 2.5\n", {}, "%d"},
        {" 2 1\n1 2x", {}, "%d"},
        {" 2 1\n1 2", {1, 2}, "%d"},
        {" 2 1\n1\n", {}, "%d"},           // too few values
        {" 2 1\n1 99999999999\n", {}, "%d"},
        {" 0 1\n\n", {}, "%d"},
        {" 30000 30000\n1 2 3\n", {}, "%d"},  // claims more than the file holds
        {" 2", {}, nullptr},
        {"", {}, nullptr},
    };
    for (const auto& c : cases) {
        FilePtr in(StreamWith(c.body));
        ByteField f;
        // Starts with "%7d", so each case shows whether the read replaced the format; cases with a
        // null format do not check it.
        f.SetFormat("%7d");
        f.ReadText(in.File());
        EXPECT_EQ(c.pixels, PixelsOf(f)) << c.body;
        if (c.format) {
            EXPECT_STREQ(c.format, f.GetFormat()) << c.body;
        }
    }
}

TEST(ByteFields, BinaryAndItexBodies)
{
    // Comments of up to 255 bytes are skipped, but 256 are refused, as are file type 1, a width
    // with the top bit set, short bodies and sizes larger than the data.
    const struct {
        std::string bytes;  // after the id
        bool itex;
        std::vector<int> pixels;
    } cases[] = {
        {" 3 2\n" + std::string("\1\2\3\4\5\6"), false, {1, 2, 3, 4, 5, 6}},
        {" 0 2\n" + std::string("\1\2"), false, {}},
        {" 3 2\n" + std::string("\1\2\3\4\5"), false, {}},
        {" 30000 30000\n" + std::string("\1"), false, {}},
        {ItexHeader(3, 2, 1).substr(2) + "abc" + "\7\10", true, {7, 8}},
        {ItexHeader(255, 1, 1).substr(2) + std::string(255, 'c') + "\11", true, {9}},
        {ItexHeader(256, 1, 1).substr(2) + std::string(256, 'c') + "\11", true, {}},
        {ItexHeader(0, 1, 1, 1).substr(2) + "\11", true, {}},     // file type 1
        {ItexHeader(0, 0x8000, 1).substr(2) + "\11", true, {}},   // width reads as negative
        {ItexHeader(0, 2, 2).substr(2) + "\1\2\3", true, {}},     // cut short
        {ItexHeader(0, 30000, 30000).substr(2) + "\1", true, {}},
        {ItexHeader(0, 1, 1).substr(2, 20), true, {}},
    };
    for (const auto& c : cases) {
        FilePtr in(StreamWith(c.bytes));
        ByteField f;
        // readPic takes the stream after "IM", which is why substr(2) drops it from the header.
        if (c.itex)
            f.readPic(in.File());
        else
            f.ReadBinary(in.File());
        EXPECT_EQ(c.pixels, PixelsOf(f)) << c.bytes.size() << " bytes";
    }
}

TEST_F(ImageFiles, LoadReadsEveryImageFormatAndSavesSafely)
{
    ByteField f = Image(5, 3, Ramp(15));
    const int codes[] = {0x100001, 0x80011, 0x11, 0x12};
    for (int code : codes) {
        // ThisFileExtension names each file by its code, so Load and ReadInfo each meet a BMP, a
        // pic, an "ig" and an "IG" file.
        std::string path = tmp.path + "/image." + ThisFileExtension(code);
        FILE* out = ThisFileOpenWrite(nullptr, path.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        ASSERT_TRUE(f.Write(out, code, "%d", ' '));
        ASSERT_TRUE(ThisFileClose(out));

        bool kept = false;
        ByteField back = LoadFile(path, &kept);
        EXPECT_TRUE(kept) << path;
        EXPECT_EQ(5, back.width) << path;
        EXPECT_EQ(PixelsOf(f), PixelsOf(back)) << path;

        int w = 0, h = 0;
        // ReadInfo reports the BMP written with 0x100001 as 0x100011, the others as their own
        // code, and the size pointers may be null.
        int expected = code == 0x100001 ? 0x100011 : code;
        EXPECT_EQ(expected, ByteField::ReadInfo(path.c_str(), &w, &h)) << path;
        EXPECT_EQ(5, w);
        EXPECT_EQ(3, h);
        EXPECT_EQ(expected, ByteField::ReadInfo(path.c_str(), nullptr, nullptr)) << path;
    }

    // Without a name the dialog asks, in the image filter.
    std::string filters;
    // A null name makes the constructor open the scripted dialog, whose filter list is captured,
    // and load the path it returns.
    ScriptFileDialog((tmp.path + "/image.pic").c_str(), 0,
                     [&](const FileDialogRequest& r) { filters = r.filters; });
    char* asked = nullptr;
    ByteField chosen(asked, nullptr);
    EXPECT_EQ("Image (*.pic,*.img,*.dat,*.bmp)|*.pic;*.img;*.dat;*.bmp", filters);
    EXPECT_EQ(PixelsOf(f), PixelsOf(chosen));
}

TEST_F(ImageFiles, FilesThatHoldNoGreyImageClearTheName)
{
    // Each file is refused: a coloured BMP, a binary that is not an image, a 256-byte comment,
    // file type 1, a short body, a bad number and an unknown id.
    const std::string files[] = {
        tmp.File("colour.bmp", Bmp8(2, 1, {1, 2}, false)),
        tmp.File("data.bin", "2d 1 1\n" + BytesOf(1.0)),
        tmp.File("comment256.pic", ItexHeader(256, 1, 1) + std::string(256, 'c') + "\1"),
        tmp.File("type1.pic", ItexHeader(0, 1, 1, 1) + "\1"),
        tmp.File("short.img", "ig 3 2\n\1\2"),
        tmp.File("nonumber.dat", "IG 2 1\n1 x\n"),
        tmp.File("unknown.dat", "zz 1 1\n"),
    };
    for (const std::string& path : files) {
        bool kept = true;
        ByteField f = LoadFile(path, &kept);
        EXPECT_TRUE(f.IsEmpty()) << path;
        EXPECT_FALSE(kept) << path;
    }
    EXPECT_EQ(0, ByteField::ReadInfo(files[0].c_str(), nullptr, nullptr));
    EXPECT_EQ(0, ByteField::ReadInfo(files[1].c_str(), nullptr, nullptr));
    int w = -1, h = -1;
    // The file type 1 refusal shows only when sizes are asked for, and w is set to 0; without
    // pointers the pic code comes back.
    EXPECT_EQ(0, ByteField::ReadInfo(files[3].c_str(), &w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0x80011, ByteField::ReadInfo(files[3].c_str(), nullptr, nullptr));
    // ReadInfo reads headers only: a short body still tells its size.
    EXPECT_EQ(0x11, ByteField::ReadInfo(files[4].c_str(), &w, &h));
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);

    // A grey BMP with its 255 entry (only) coloured is no grey image.
    std::string grey = Bmp8(2, 1, {1, 2}, true);
    // Offset 54 is the palette start, so this changes one byte of entry 255 and its components no
    // longer match.
    grey[54 + 4 * 255] = 1;
    std::string path = tmp.File("almost.bmp", grey);
    bool kept = true;
    EXPECT_TRUE(LoadFile(path, &kept).IsEmpty());
    EXPECT_FALSE(kept);

    std::string missing = tmp.path + "/none.img";
    // A missing file shows an error box, scripted here with OK, and TearDown checks that it was
    // used.
    ScriptMessageBox(MSG_ERROR, missing.c_str(), nullptr, ANSWER_OK);
    EXPECT_TRUE(LoadFile(missing, &kept).IsEmpty());
}
