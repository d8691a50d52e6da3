/*
 * Tests the double-valued 2D field end to end: moves, the size limits, binary and text bodies in
 * every kind and byte order, the format named in text headers, value tokens, raw bodies, profiles,
 * mask fit, and loading from named files. The helpers read the way opening a file does: ReadBytes
 * wraps a string in a stream, and ReadFile rewinds it, reads the id, sets the kind and picks the
 * binary or text body reader. WriteToBytes writes through a temporary file and returns its
 * contents. Byte order is a preference set with SetFileOrder, so tests that mix orders set it
 * again before each write or read. The loading tests run under strict seams, so every dialog or
 * box they raise is scripted first.
 */
#include "data/doublefield.h"
#include "base/floatingpoint.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "base/seams.h"
#include "tests/base/strictseams.h"
#include "base/strings.h"

#include "datafiles.h"
#include "doublefields.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Reads a 2D file the way opening one does: the id gives kind and body.
DoubleField ReadFile(FILE* f)
{
    // The id is the first thing in the file, so reading starts from the beginning whatever
    // position the stream was left at.
    rewind(f);
    DoubleField d;
    int code = ThisFileReadId(f);
    // A code that SetKind refuses returns the field empty, and neither body reader is tried.
    if (!d.SetKind(code))
        return d;
    // The binary flag in the id code chooses the body reader; every other accepted code is read as
    // text.
    if (code & FILE_BINARY)
        d.ReadBinary(f);
    else
        d.ReadText(f);
    return d;
}

DoubleField ReadBytes(const std::string& bytes)
{
    // The stream lives only for this call, while the returned field holds the values it read.
    FilePtr f(StreamWith(bytes));
    return ReadFile(f.File());
}

std::string WriteToBytes(const DoubleField& d, int code, const char* format = "%.6g",
                         int separator = ' ', const char* substitute = nullptr)
{
    FilePtr f(tmpfile());
    // A refused write is reported with its code in hex, and the contents are still returned, so
    // the caller's own comparison fails as well.
    EXPECT_TRUE(d.Write(f.File(), code, format, separator, substitute)) << std::hex << code;
    return ContentsOf(f.File());
}

// Big-endian bytes of a double, whatever the host.
std::string BigEndianBytesOf(double v)
{
    // Shifts run from 56 down to 0, taking the top byte first. For 1.5 the bits are
    // 0x3FF8000000000000, giving the bytes 3F F8 and then six zeros, whatever the host order.
    uint64_t b = BitsOf(v);
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8)
        out += char((b >> shift) & 0xFF);
    return out;
}

// Comparing bits rather than doubles tells -0.0 from 0.0 and checks NaN payloads, which double
// equality cannot.
std::vector<uint64_t> BitsOfAll(const DoubleField& d)
{
    std::vector<uint64_t> bits;
    for (double v : ValuesOf(d))
        bits.push_back(BitsOf(v));
    return bits;
}

class DoubleFields : public DoubleFieldTest {};

} // namespace

TEST_F(DoubleFields, MovesCarryRowsSizeKindAndFormat)
{
    // Fill value, width and height: six cells of 2.5, with the default kind and format.
    DoubleField a(2.5, 3, 2);
    EXPECT_EQ(KIND_2D_DATA, a.kind);
    EXPECT_STREQ("%.6g", a.GetFormat());
    EXPECT_EQ(std::vector<double>(6, 2.5), ValuesOf(a));

    EXPECT_TRUE(a.SetKind(2121));  // the code of a binary phase file
    EXPECT_EQ(KIND_PHASE, a.kind);
    // Refused codes leave the kind that was set before.
    EXPECT_FALSE(a.SetKind(136));
    EXPECT_FALSE(a.SetKind(0));
    EXPECT_EQ(KIND_PHASE, a.kind);
    a.SetFormat("%.3f");

    double** rows = a.rows;
    DoubleField b;
    // Assignment moves: the target takes the very same row pointers, and the source loses its
    // rows, sizes and format but keeps its kind.
    b = a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(0, a.width);
    EXPECT_EQ(0, a.height);
    EXPECT_EQ(nullptr, a.format.data);
    EXPECT_EQ(KIND_PHASE, a.kind);
    EXPECT_EQ(rows, b.rows);
    EXPECT_EQ(3, b.width);
    EXPECT_EQ(2, b.height);
    EXPECT_EQ(KIND_PHASE, b.kind);
    EXPECT_STREQ("%.3f", b.GetFormat());

    // The copy constructor moves too, so b is left empty.
    DoubleField c(b);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(rows, c.rows);
    c.Clear();  // the values go, kind and format stay
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(KIND_PHASE, c.kind);
    EXPECT_STREQ("%.3f", c.GetFormat());
    // With true as the third argument, all four values start at zero, and the kind set earlier
    // survives.
    c.Create(4, 1, true);
    EXPECT_EQ(std::vector<double>(4, 0.0), ValuesOf(c));
    EXPECT_EQ(KIND_PHASE, c.kind);

    for (int k : {72, 2120, 4168, 8264, 49224})
        EXPECT_TRUE(DoubleField::IsValidKind(k)) << k;
    for (int k : {0, 73, 136, 2121, 0x40, 0x8048})
        EXPECT_FALSE(DoubleField::IsValidKind(k)) << k;
}

TEST_F(DoubleFields, SizesOutsideOneTo30000AreRefusedWithTheProtocolLine)
{
    ProtocolCapture protocol;
    // Width 30001 is one past the limit. The refusal writes a protocol line that names both sizes.
    EXPECT_TRUE(DoubleField(30001, 1, false).IsEmpty());
    EXPECT_EQ("\nInvalid Dimension Encountered for 2D Data (width = 30001, height = 1",
              protocol.text());
    // The first argument is the fill value here, so this is width 5 and height 0, which is
    // refused.
    EXPECT_TRUE(DoubleField(0.0, 5, 0).IsEmpty());

    double** m = nullptr;
    tMatrix(m, 2, 2);
    // Adopting takes ownership of the matrix and nulls the caller's pointer, whether the size is
    // accepted or not.
    DoubleField adopted(m, 2, -1);  // an unusable size frees the matrix
    EXPECT_EQ(nullptr, m);
    EXPECT_TRUE(adopted.IsEmpty());
    tMatrix(m, 2, 3);
    // Adopt on an existing field with the sizes the matrix was made with keeps the matrix.
    adopted.Adopt(m, 2, 3);
    EXPECT_EQ(nullptr, m);
    EXPECT_TRUE(adopted.IsOk());
}

TEST_F(DoubleFields, EveryKindAndByteOrderReadsBackBitExact)
{
    // A repeating fraction, negative zero, the extremes, the smallest subnormal and the four
    // special values, so any byte or rounding slip shows in the bits.
    const std::vector<double> values = {1.0 / 3, -0.0, DBL_MAX, -DBL_MIN, 5e-324,
                                        theInvalidValue, theIndefiniteValue,
                                        thePlusInfinity, theMinusInfinity};
    const struct {
        int kind;
        const char* binaryId;
        const char* asciiId;
    } kinds[] = {{KIND_2D_DATA, "2d", "2D"},
                 {KIND_PHASE, "ph", "PH"},
                 {KIND_PHASE_MOD_2PI, "m2", "M2"},
                 {KIND_FREQUENCY, "fr", "FR"},
                 {KIND_TOMO_RECONSTRUCTION, "tr", "TR"}};
    for (const auto& k : kinds)
        for (bool little : {true, false}) {
            // Both preferences are set alike, so each file is written and read in the same order.
            SetFileOrder(little, little);
            DoubleField d = FieldOf(3, 3, values, k.kind);
            std::string binary = WriteToBytes(d, FILE_BINARY);
            EXPECT_EQ(std::string(k.binaryId) + " 3 3\n", binary.substr(0, 7));
            // The header "xx 3 3\n" is seven bytes, then nine doubles of eight bytes: 7 + 72 = 79.
            ASSERT_EQ(7 + 9 * 8u, binary.size());
            DoubleField b = ReadBytes(binary);
            EXPECT_EQ(k.kind, b.kind);
            EXPECT_EQ(BitsOfAll(d), BitsOfAll(b)) << k.binaryId << (little ? " little" : " big");

            // The raw export is the same body without id and header.
            std::string raw = WriteToBytes(d, FILE_RAW_BINARY);
            EXPECT_EQ(binary.substr(7), raw);
            FilePtr rawFile(StreamWith(raw));
            // The raw reader gets its size and code from the caller, because the body carries
            // neither.
            DoubleField r(rawFile, 3, 3, k.kind | FILE_BINARY);
            EXPECT_EQ(k.kind, r.kind);
            EXPECT_EQ(BitsOfAll(d), BitsOfAll(r));

            // Text keeps every finite value with 17 digits; NaNs come back
            // as the invalid value.
            std::string text = WriteToBytes(d, FILE_ASCII, "%.17g");
            // The header "XX 3 3 %.17g\n" is thirteen characters, so the format is named right
            // after the sizes.
            EXPECT_EQ(std::string(k.asciiId) + " 3 3 %.17g\n", text.substr(0, 13));
            DoubleField t = ReadBytes(text);
            EXPECT_EQ(k.kind, t.kind);
            EXPECT_STREQ("%.17g", t.GetFormat());
            ASSERT_EQ(9u, ValuesOf(t).size()) << k.asciiId;
            for (int i = 0; i < 9; ++i) {
                double expected = std::isnan(values[i]) ? theInvalidValue : values[i];
                EXPECT_EQ(BitsOf(expected), BitsOf(t.rows[0][i])) << k.asciiId << " " << i;
            }
        }
}

TEST_F(DoubleFields, BinaryValuesFollowTheByteOrderPreferences)
{
    // Built by hand from big-endian bytes, so the expected file does not depend on the writer
    // being tested.
    const std::string bigEndianFile = "2d 2 1\n" + BigEndianBytesOf(1.5) + BigEndianBytesOf(-2);
    SetFileOrder(true, false);  // save big-endian
    EXPECT_EQ(bigEndianFile, WriteToBytes(FieldOf(2, 1, {1.5, -2}), FILE_BINARY));

    SetFileOrder(false, true);  // open big-endian
    EXPECT_EQ((std::vector<double>{1.5, -2}), ValuesOf(ReadBytes(bigEndianFile)));

    SetFileOrder(true, true);  // the same file taken as little-endian
    DoubleField swapped = ReadBytes(bigEndianFile);
    ASSERT_EQ(2u, ValuesOf(swapped).size());
    // Read in the wrong order, each eight bytes land reversed, so the value's bits are the byte
    // swap of 1.5's bits.
    EXPECT_EQ(__builtin_bswap64(BitsOf(1.5)), BitsOf(swapped.rows[0][0]));
    EXPECT_EQ("2d 2 1\n" + BytesOf(1.5) + BytesOf(-2.0),
              WriteToBytes(FieldOf(2, 1, {1.5, -2}), FILE_BINARY));

    // A field of many rows is swapped piece by piece: every value, in
    // either direction, and the field written stays as it was.
    DoubleField big = FieldFrom(300, 211, [](int x, int y) { return x * 1e-3 - y * 7.25; });
    // Saving and opening are both big-endian, so the swap is checked on write and again on read.
    SetFileOrder(false, false);
    std::string file = WriteToBytes(big, FILE_BINARY);
    // The last eight bytes hold the last cell, rows[210][299], in big-endian order.
    EXPECT_EQ(BigEndianBytesOf(big.rows[210][299]), file.substr(file.size() - 8));
    EXPECT_EQ(ValuesOf(big), ValuesOf(ReadBytes(file)));
    // The field still holds 0.299 - 1522.5 for x = 299, y = 210, so the writer swapped copies
    // rather than the field's own values.
    EXPECT_EQ(-210 * 7.25 + 0.299, big.rows[210][299]);
}

TEST_F(DoubleFields, AsciiBodiesOneLinePerRowWithTheSeparatorBeforeEachValue)
{
    DoubleField d = FieldOf(2, 2, {1.5, -2, 3e10, theInvalidValue});
    // The separator comes before each value, so lines start with it and end without one. The
    // invalid value prints as nan under %.6g.
    EXPECT_EQ("2D 2 2 %.6g\n 1.5 -2\n 3e+10 nan\n", WriteToBytes(d, FILE_ASCII));
    EXPECT_EQ("2D 2 2 %.6g\n\t1.5\t-2\n\t3e+10\tnan\n", WriteToBytes(d, FILE_ASCII, "%.6g", '\t'));
    // Raw ASCII writes the substitute for invalid values, and the number
    // itself when the substitute is empty.
    EXPECT_EQ(" 1.5 -2\n 3e+10 ---\n", WriteToBytes(d, FILE_RAW_ASCII, "%.6g", ' ', "---"));
    EXPECT_EQ(" 1.5 -2\n 3e+10 nan\n", WriteToBytes(d, FILE_RAW_ASCII, "%.6g", ' ', ""));

    FilePtr f(tmpfile());
    // WriteValues writes the body only, with no header, in the format given.
    ASSERT_TRUE(d.WriteValues(f.File(), FILE_ASCII, "%.1f"));
    EXPECT_EQ(" 1.5 -2.0\n 30000000000.0 nan\n", ContentsOf(f.File()));
    FilePtr g(tmpfile());
    // A binary body uses no format, so null is accepted.
    ASSERT_TRUE(d.WriteValues(g.File(), FILE_BINARY, nullptr));
    EXPECT_EQ(BytesOf(1.5) + BytesOf(-2.0) + BytesOf(3e10) + BytesOf(theInvalidValue),
              ContentsOf(g.File()));

    // Nothing is written for an empty field, a null file or a code without
    // a body.
    FilePtr h(tmpfile());
    EXPECT_FALSE(DoubleField().Write(h.File(), FILE_BINARY, "%g", ' ', nullptr));
    EXPECT_EQ("", ContentsOf(h.File()));
    EXPECT_FALSE(d.Write(nullptr, FILE_BINARY, "%g", ' ', nullptr));
    EXPECT_FALSE(d.Write(h.File(), FILE_2D | FILE_PHASE, "%g", ' ', nullptr));
}

TEST_F(DoubleFields, AsciiFilesAlwaysNameAFormatTheReaderTakes)
{
    DoubleField d = FieldOf(2, 1, {0.25, 8});
    // Without a format the field's own is used and named; an unsafe one is
    // never used.
    for (const char* given : {"", static_cast<const char*>(nullptr)}) {
        std::string file = WriteToBytes(d, FILE_ASCII, given);
        EXPECT_EQ("2D 2 1 %.6g\n 0.25 8\n", file);
        EXPECT_EQ((std::vector<double>{0.25, 8}), ValuesOf(ReadBytes(file)));
    }
    d.SetFormat("%.3f");
    // Once SetFormat has run, the header and every value use %.3f.
    EXPECT_EQ("2D 2 1 %.3f\n 0.250 8.000\n", WriteToBytes(d, FILE_ASCII, nullptr));
    // The unsafe format falls back to %.6g, not to the field's own %.3f.
    EXPECT_EQ("2D 2 1 %.6g\n 0.25 8\n", WriteToBytes(d, FILE_ASCII, "%s%n"));
    // A raw body has no header, and %d is refused in the same way, giving %.6g values.
    EXPECT_EQ(" 0.25 8\n", WriteToBytes(d, FILE_RAW_ASCII, "%d"));

    // A format read from a file is taken only when it prints one double.
    const struct {
        const char* file;
        const char* format;
    } headers[] = {
        {"2D 2 1\n0.25 8\n", "%.6g"},
        {"2D 2 1\r\n0.25 8\r\n", "%.6g"},
        {"2D 2 1   \n0.25\n8\n", "%.6g"},
        {"2D 2 1 %s\n0.25 8\n", "%.6g"},
        {"2D 2 1 %n\n0.25 8\n", "%.6g"},
        {"2D 2 1 %*g\n0.25 8\n", "%.6g"},
        {"2D 2 1 %g %g\n0.25 8\n", "%.6g"},
        {"2D 2 1 %9999g\n0.25 8\n", "%.6g"},
        {"2D 2 1 %.3f\n0.25 8\n", "%.3f"},
        {"2D\t2;1\t%12.4e\n0.25:8\n", "%12.4e"},
    };
    for (const auto& h : headers) {
        DoubleField r = ReadBytes(h.file);
        EXPECT_EQ((std::vector<double>{0.25, 8}), ValuesOf(r)) << h.file;
        EXPECT_STREQ(h.format, r.GetFormat()) << h.file;
    }
    // A header line longer than a format is cut, and its rest is no value.
    std::string longHeader = "2D 2 1 %.6g" + std::string(300, ' ') + "x\n1 2\n";
    // The 300 spaces and the x after the format are dropped rather than read as a first value, so
    // 1 and 2 fill the two cells.
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(ReadBytes(longHeader)));

    // Written again with its own format, a field reproduces its header.
    DoubleField again = ReadBytes("2D 2 1 %.3f\n0.25 8\n");
    // "2D 2 1 %.3f\n" is twelve characters, which is exactly the prefix compared.
    EXPECT_EQ("2D 2 1 %.3f\n", WriteToBytes(again, FILE_ASCII, again.GetFormat()).substr(0, 12));
}

TEST_F(DoubleFields, AsciiValueTokens)
{
    // A comma is taken as the decimal point, nan becomes the invalid value, and a signed INF in
    // either letter case becomes an infinity.
    DoubleField special = ReadBytes("2D 2 2\n1,5 nan\n-INF +inf\n");
    ASSERT_EQ(4u, ValuesOf(special).size());
    EXPECT_EQ(1.5, special.rows[0][0]);
    EXPECT_EQ(BitsOf(theInvalidValue), BitsOf(special.rows[0][1]));
    EXPECT_EQ(theMinusInfinity, special.rows[1][0]);
    EXPECT_EQ(thePlusInfinity, special.rows[1][1]);

    // Rows need not be lines; values after the last one are not read.
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), ValuesOf(ReadBytes("2D 2 2\n1 2 3\n4 5 6\n")));
    // A leading dot, an E exponent, a plus sign, and the separators semicolon, colon, tab and form
    // feed are all accepted. The last token needs no newline.
    EXPECT_EQ((std::vector<double>{-0.5, 1e300, 2.5e-3, 7}),
              ValuesOf(ReadBytes("2D 2 2 %g\n-.5;1E300:+2.5e-3\t\f7")));

    const char* bad[] = {
        "2D 2 2\n1 2 3\n",        // a value missing
        "2D 2 1\n1 abc\n",        // no number
        "2D 2 1\n1 -\n",
        "2D 2\n1 2\n",            // no height
        "2D x 1\n1\n",
        "2D 0 5\n1\n",
        "2D 30001 1\n1\n",
        "2D 30000 30000\n1 2\n",  // far more values claimed than bytes
    };
    for (const char* b : bad)
        EXPECT_TRUE(ReadBytes(b).IsEmpty()) << b;

    // A refused size writes the protocol line even when the header names a format.
    ProtocolCapture protocol;
    ReadBytes("2D 0 5 %g\n1\n");
    EXPECT_EQ("\nInvalid Dimension Encountered for 2D Data (width = 0, height = 5",
              protocol.text());

    // Bodies far longer than the reader's buffer, with tokens across its
    // block boundaries, read back whole.
    DoubleField big =
        FieldFrom(300, 211, [](int x, int y) { return std::sin(x * 0.37 + y) * 1e5; });
    std::string text = WriteToBytes(big, FILE_ASCII, "%.17g");
    // More than 262144 characters of text, so many tokens fall across the block edges.
    ASSERT_GT(text.size(), 4 * 65536u);
    EXPECT_EQ(ValuesOf(big), ValuesOf(ReadBytes(text)));
    text.pop_back();  // the last value ends the stream
    EXPECT_EQ(ValuesOf(big), ValuesOf(ReadBytes(text)));
}

TEST_F(DoubleFields, EveryNumberTheWritersPrintReadsBackWholeAndLongerTokensFail)
{
    // The widest numbers that safe value formats print: DBL_MAX with 3 and
    // with 40 decimals (351 characters), and the other notations at their
    // widest.
    const char* formats[] = {"%.3f", "%+#40.40f", "%-+40.40e", "%+#.40g", "%+.40a"};
    for (const char* format : formats)
        for (double v : {DBL_MAX, -DBL_MAX, 1.0 / 3, -DBL_MIN}) {
            // Cell 0 holds the value under test, and cell 1 holds 2.0 to show that the long token
            // neither swallowed the next value nor split into two.
            DoubleField f = FieldFrom(2, 1, [v](int x, int) { return x ? 2.0 : v; });
            DoubleField back = ReadBytes(WriteToBytes(f, FILE_ASCII, format));
            ASSERT_EQ(2u, ValuesOf(back).size()) << format << " " << v;
            char printed[512];
            // The expected value is what strtod makes of the same printed text, because formats
            // such as %.3f round.
            snprintf(printed, sizeof printed, format, v);
            EXPECT_EQ(strtod(printed, nullptr), back.rows[0][0]) << format << " " << v;
            EXPECT_EQ(2.0, back.rows[0][1]) << format << " " << v;
        }
    // A longer token is a failed read, never a shorter number or two values.
    for (size_t n : {kMaxNumberTokenLength + 1, size_t(600), size_t(5000)}) {
        // A 1 followed by n-1 zeros makes an n-character token, followed by a valid 2.
        std::string longToken = "2D 2 1\n1" + std::string(n - 1, '0') + " 2\n";
        EXPECT_TRUE(ReadBytes(longToken).IsEmpty()) << n;
        // A single-cell file whose only token is too long fails as well.
        EXPECT_TRUE(ReadBytes("2D 1 1\n" + std::string(n, '1') + "\n").IsEmpty()) << n;
    }
}

TEST_F(DoubleFields, BinaryFilesThatDoNotHoldTheirSizeReadAsEmptyFields)
{
    // 2 by 3 cells of eight bytes each: 48 zero bytes.
    std::string values(2 * 3 * 8, '\0');
    const std::string bodies[] = {
        "2d 2 3\n" + values.substr(1),            // one byte short
        "2d 30000 30000\n" + values,              // a huge claim is never allocated
        "2d 0 3\n" + values,
        "2d 30001 1\n" + std::string(30001 * 8, '\0'),
        "2d -2 3\n" + values,
        "2d 2 3",
        "2d 2\n" + values,
        "2d 2 x\n" + values,
    };
    for (const std::string& body : bodies) {
        DoubleField d = ReadBytes(body);
        EXPECT_TRUE(d.IsEmpty()) << body.substr(0, 14);
        // A refused binary read also leaves the width at 0, not at the size that was claimed.
        EXPECT_EQ(0, d.width);
    }
    EXPECT_TRUE(ReadBytes("2d 2 3\n" + values).IsOk());
    // A format after the size is skipped, and 30000 is a valid size.
    EXPECT_TRUE(ReadBytes("2d 2 3 %.3f\n" + values).IsOk());
    // 30000 values of eight bytes, 240000 bytes, fill one row at the widest size.
    DoubleField wide = ReadBytes("2d 30000 1\n" + std::string(30000 * 8, '\0'));
    EXPECT_EQ(30000, wide.width);
}

TEST_F(DoubleFields, RawBodiesOfAGivenSize)
{
    FilePtr text(StreamWith(" 1 2\n 3 nan\n 5 6\n"));
    // The code carries both the kind and the body type, and the field takes the kind part.
    DoubleField t(text, 2, 3, KIND_PHASE | FILE_ASCII);
    EXPECT_EQ(KIND_PHASE, t.kind);
    ASSERT_EQ(6u, ValuesOf(t).size());
    // rows[2][1] is the sixth value, so rows are indexed by y first and then x.
    EXPECT_EQ(6, t.rows[2][1]);
    EXPECT_TRUE(std::isnan(t.rows[1][1]));

    SetFileOrder(false, true);
    FilePtr big(StreamWith(BigEndianBytesOf(1.25) + BigEndianBytesOf(-3)));
    EXPECT_EQ((std::vector<double>{1.25, -3}),
              ValuesOf(DoubleField(big, 1, 2, KIND_2D_DATA | FILE_BINARY)));

    // A default FilePtr holds no file.
    FilePtr none;
    EXPECT_TRUE(DoubleField(none, 1, 1, KIND_2D_DATA | FILE_BINARY).IsEmpty());
    const struct {
        std::string bytes;
        int w, h, code;
    } refused[] = {
        {BytesOf(1.0), 1, 1, KIND_1D_DATA | FILE_BINARY},  // no 2D kind
        {BytesOf(1.0), 1, 2, KIND_2D_DATA | FILE_BINARY},  // short
        {BytesOf(1.0), 0, 1, KIND_2D_DATA | FILE_BINARY},
        {" 1 2 3", 2, 2, KIND_2D_DATA | FILE_ASCII},
        {" 1 2 3", 30000, 30000, KIND_2D_DATA | FILE_ASCII},
    };
    for (const auto& r : refused) {
        FilePtr f(StreamWith(r.bytes));
        DoubleField d;
        // The kind is set beforehand, so a refusal is seen to empty a field that already had a
        // kind.
        d.kind = KIND_PHASE;
        d.ReadRaw(f, r.w, r.h, r.code);
        EXPECT_TRUE(d.IsEmpty()) << r.w << " x " << r.h;
    }
}

TEST_F(DoubleFields, ProfilesAlongRowsColumnsAndLines)
{
    // Each cell holds 10*y + x, so every value names its position: 12 is x = 2, y = 1.
    DoubleField d = FieldFrom(4, 3, [](int x, int y) { return 10 * y + x; });
    d.SetFormat("%.2f");
    // From (0,0) to (3,1), the samples 0, 1, 12, 13 show four points, with y moving from row 0 to
    // row 1 between x = 1 and x = 2. The profile takes the field's format, with the 1D kind.
    DoubleArray p = d.GetProfile(0, 0, 3, 1);
    ASSERT_EQ(4, p.length);
    EXPECT_EQ((std::vector<double>{0, 1, 12, 13}), std::vector<double>(p.items, p.items + 4));
    EXPECT_EQ(KIND_1D_DATA, p.kind);
    EXPECT_STREQ("%.2f", p.GetFormat());

    // Leftwards along row 2, with both end points included: 23, 22, 21.
    p = d.GetProfile(3, 2, 1, 2);
    EXPECT_EQ((std::vector<double>{23, 22, 21}), std::vector<double>(p.items, p.items + 3));
    p = d.GetProfile(2, 0, 2, 2);
    EXPECT_EQ((std::vector<double>{2, 12, 22}), std::vector<double>(p.items, p.items + 3));
    // x = 4 is past the last column and x = -1 is before the first; both give an empty profile.
    EXPECT_TRUE(d.GetProfile(0, 0, 4, 0).IsEmpty());
    EXPECT_TRUE(d.GetProfile(-1, 0, 1, 0).IsEmpty());
}

TEST_F(DoubleFields, MasksFitAFieldByTheirLength)
{
    DoubleField d(5, 3, true);
    EXPECT_TRUE(ByteArray(2, true).FitsField(d));
    EXPECT_FALSE(ByteArray(3, true).FitsField(d));
    // Nothing fits an empty field.
    EXPECT_FALSE(ByteArray(2, true).FitsField(DoubleField()));
}

namespace {

// Every box and dialog must be scripted, and every scripted answer used.
class LoadingDoubleFields : public DoubleFields {
protected:
    // Strict seams start after the base setup and end before its teardown, so only the test body
    // is checked.
    void SetUp() override
    {
        DoubleFields::SetUp();
        BeginStrictSeams();
    }
    void TearDown() override
    {
        EndStrictSeams();
        DoubleFields::TearDown();
    }
    // tmp.File writes the given content under a name and returns the path.
    TempFolder tmp;
};

} // namespace

TEST_F(LoadingDoubleFields, LoadTakesKindAndBodyFromTheFile)
{
    std::string binary =
        tmp.File("p.pha", WriteToBytes(FieldOf(2, 1, {1, 2}, KIND_PHASE), FILE_BINARY));
    std::string text = tmp.File("r.dat", "TR 1 2 %.2f\n1\n2\n");

    // A writable buffer, because the constructor takes the name as char*, which Load may change.
    char* name = &binary[0];
    DoubleField p(name, nullptr);
    // With a name given, no dialog is scripted, and the pointer is left as it was passed.
    EXPECT_EQ(&binary[0], name);
    EXPECT_EQ(KIND_PHASE, p.kind);
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(p));

    // Without a name the dialog asks, in the 2D filter.
    std::string filters;
    // The scripted dialog answers with the text file's path, and the callback records the filter
    // list it was shown.
    ScriptFileDialog(text.c_str(), 0,
                     [&filters](const FileDialogRequest& r) { filters = r.filters; });
    char* asked = nullptr;
    // asked starts null, so Load opens the dialog and hands back the chosen path.
    p.Load(asked, nullptr);
    EXPECT_EQ(Data2DFileFilter(), filters);
    ASSERT_NE(nullptr, asked);
    EXPECT_EQ(text, asked);
    EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, p.kind);
    EXPECT_STREQ("%.2f", p.GetFormat());
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(p));
    // The header "TR 1 2" gives width 1, with the two values one per line.
    EXPECT_EQ(1, p.width);
}

TEST_F(LoadingDoubleFields, FilesOfOtherKindsOrBadBodiesClearTheName)
{
    const std::string files[] = {
        tmp.File("a.bin", "1d 1\n" + BytesOf(1.0)),   // 1D data
        tmp.File("b.img", "ig 1 1\n\x01"),             // an image
        tmp.File("c.bin", "2d 2 1\n" + BytesOf(1.0)),  // one value short
        tmp.File("d.dat", "M2 2 1\n1\n"),
    };
    // A 2D id gives the kind even when the body fails; another id leaves
    // the kind as it was.
    const int kinds[] = {KIND_FREQUENCY, KIND_FREQUENCY, KIND_2D_DATA, KIND_PHASE_MOD_2PI};
    for (int i = 0; i < 4; ++i) {
        std::string f = files[i];
        DoubleField d = FieldOf(1, 1, {5}, KIND_FREQUENCY);
        char* name = &f[0];
        d.Load(name, nullptr);
        EXPECT_TRUE(d.IsEmpty()) << f;
        // Every failure here nulls the caller's name pointer.
        EXPECT_EQ(nullptr, name) << f;
        EXPECT_EQ(kinds[i], d.kind) << f;
    }

    std::string missing = tmp.path + "/missing.bin";
    // A missing file raises one error box, scripted here with its exact text and answer.
    ScriptMessageBox(MSG_ERROR, missing.c_str(),
                     "Cannot Open the Specified File: File Does not Exist.", ANSWER_OK);
    char* name = &missing[0];
    DoubleField d(name, nullptr);
    EXPECT_TRUE(d.IsEmpty());
}

TEST_F(LoadingDoubleFields, ReadInfoProbesWithoutLoading)
{
    std::string binary =
        tmp.File("f.frq", WriteToBytes(FieldOf(3, 2, {1, 2, 3, 4, 5, 6}, KIND_FREQUENCY),
                                       FILE_BINARY));
    std::string text = tmp.File("t.dat", "PH 4 5 %.6g\n1\n");
    std::string array = tmp.File("a.bin", "1d 1\n" + BytesOf(1.0));
    std::string badHeader = tmp.File("h.bin", "2d x\n");

    // Both sizes start at -1 to show that ReadInfo writes them.
    int w = -1, h = -1;
    EXPECT_EQ(0x2049, DoubleField::ReadInfo(binary.c_str(), &w, &h));
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);
    // The header alone gives the code and sizes, although the body holds one value out of twenty.
    EXPECT_EQ(KIND_PHASE | FILE_ASCII, DoubleField::ReadInfo(text.c_str(), &w, &h));
    EXPECT_EQ(4, w);
    EXPECT_EQ(5, h);
    // A non-2D file returns 0 and sets the width to 0.
    EXPECT_EQ(0, DoubleField::ReadInfo(array.c_str(), &w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, DoubleField::ReadInfo(badHeader.c_str(), &w, &h));
    // The same bad header returns a code when no sizes are asked for, because only the id is then
    // read.
    EXPECT_EQ(0x49, DoubleField::ReadInfo(badHeader.c_str(), nullptr, nullptr));
}
