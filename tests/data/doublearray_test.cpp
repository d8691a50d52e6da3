/*
 * Tests for DoubleArray: construction and taking over data, parsing typed text, writing and
 * reading its binary and ASCII file forms, the byte-order preferences, header format checks, save
 * filters, and loading by name or through the file dialog. Round trips stay in memory:
 * WriteToBytes writes into a temporary file and returns its bytes, and ReadBytes feeds bytes back
 * through ReadFile, which reads the id and then the body the way opening a file does. The fixture
 * sets both byte-order preferences to little-endian before and after each test, because several
 * tests change them. The loading tests add strict seams, so every dialog and message box must be
 * scripted.
 */
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "tests/base/strictseams.h"
#include "base/strings.h"

#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds an array of the given kind that holds exactly the values of v. The array is sized first
// and every item is then written, so its starting contents play no part.
DoubleArray ArrayOf(std::vector<double> v, int kind = KIND_1D_DATA)
{
    DoubleArray a(int(v.size()), false);
    for (size_t i = 0; i < v.size(); ++i)
        a.items[i] = v[i];
    a.kind = kind;
    return a;
}

// Copies the items into a vector. An empty array gives an empty vector, so results can be compared
// with {}.
std::vector<double> ValuesOf(const DoubleArray& a)
{
    if (a.IsEmpty())
        return {};
    return std::vector<double>(a.items, a.items + a.length);
}

// Reads a 1D file the way opening one does: the id gives kind and body.
DoubleArray ReadFile(FILE* f)
{
    // Rewinds so the id is read from the first byte, wherever the stream was left.
    rewind(f);
    DoubleArray a;
    int code = ThisFileReadId(f);
    // If SetKind refuses the code, the default-constructed empty array comes back and no body is
    // read.
    if (!a.SetKind(code))
        return a;
    // The binary flag of the id code picks the reader; any other code is read as text.
    if (code & FILE_BINARY)
        a.ReadBinary(f);
    else
        a.ReadText(f);
    return a;
}

DoubleArray ReadBytes(const std::string& bytes)
{
    // The stream holds the given bytes, and ReadFile reads them from their start.
    FilePtr f(StreamWith(bytes));
    return ReadFile(f.File());
}

std::string WriteToBytes(const DoubleArray& a, int code, const char* format = "%.6g",
                         const char* substitute = nullptr)
{
    // The temporary file collects what Write produces. A failed Write counts as a test failure,
    // but whatever bytes were written are still returned.
    FilePtr f(tmpfile());
    EXPECT_TRUE(a.Write(f.File(), code, format, '\n', substitute));
    return ContentsOf(f.File());
}

// Big-endian bytes of a double, whatever the host.
std::string BigEndianBytesOf(double v)
{
    // Works on the bit pattern as an integer, so the byte order comes from shifts and not from the
    // host's memory layout. Shift 56 gives the most significant byte first: for 1.5 the first two
    // bytes are 0x3F and 0xF8.
    uint64_t b = BitsOf(v);
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8)
        out += char((b >> shift) & 0xFF);
    return out;
}

class DoubleArrays : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        // Both preferences are little-endian at the start of every test, and TearDown sets them
        // back, so a test that switches them leaves nothing behind.
        SetFileOrder(true, true);
    }
    void TearDown() override { SetFileOrder(true, true); }

    // The first flag is the byte order assumed when opening binary files; the second is the one
    // used when saving.
    static void SetFileOrder(bool openLittle, bool saveLittle)
    {
        SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, openLittle);
        SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, saveLittle);
    }
};

} // namespace

TEST_F(DoubleArrays, ConstructionKeepsKindAndFormatWithTheData)
{
    DoubleArray a(2.5, 3);
    EXPECT_EQ(KIND_1D_DATA, a.kind);
    EXPECT_EQ((std::vector<double>{2.5, 2.5, 2.5}), ValuesOf(a));
    EXPECT_STREQ("%.6g", a.GetFormat());

    // SetKind keeps only the kind part of the code: the ASCII flag is dropped, as the kind later
    // read from b shows.
    a.SetKind(KIND_ABEL_INTEGRAL | FILE_ASCII);
    a.SetFormat("%.3f");
    // Constructing from another array takes its data and format, leaving the source empty with a
    // null format.
    DoubleArray b(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(nullptr, a.format.data);
    EXPECT_EQ(KIND_ABEL_INTEGRAL, b.kind);
    EXPECT_STREQ("%.3f", b.GetFormat());

    b.Clear();  // the data go, kind and format stay
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(KIND_ABEL_INTEGRAL, b.kind);
    EXPECT_STREQ("%.3f", b.GetFormat());
    b.Create(0.0, 2);
    EXPECT_EQ(KIND_ABEL_INTEGRAL, b.kind);

    // The pointer constructor adopts the buffer and nulls the caller's pointer, so the test must
    // not delete it.
    double* buffer = new double[2]{1, 2};
    DoubleArray adopted(buffer, 2);
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(adopted));

    // A refused code makes SetKind return false and leaves the kind as it was.
    EXPECT_FALSE(b.SetKind(0x48));
    EXPECT_FALSE(b.SetKind(0));
    EXPECT_EQ(KIND_ABEL_INTEGRAL, b.kind);
    for (int k : {KIND_1D_DATA, KIND_PROJECTION, KIND_ABEL_INTEGRAL, KIND_ABEL_RECONSTRUCTION})
        EXPECT_TRUE(IsDoubleArrayKind(k));
    // A kind with the binary flag set does not count as a plain kind.
    EXPECT_FALSE(IsDoubleArrayKind(KIND_1D_DATA | FILE_BINARY));
}

TEST_F(DoubleArrays, ParsingTypedNumbers)
{
    // Semicolons, colons and spaces all separate numbers.
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), ValuesOf(DoubleArray("1;2:3 4")));
    // A lone comma is read as the decimal mark, so "1,5" is the single value 1.5.
    EXPECT_EQ((std::vector<double>{1.5}), ValuesOf(DoubleArray("1,5")));
    // Tabs, CR and LF also separate. "pi" is a named constant, and simple products and quotients
    // are evaluated: 2*3 gives 6 and 1/2 gives 0.5.
    EXPECT_EQ((std::vector<double>{thePi, 6, 0.5}), ValuesOf(DoubleArray("\tpi\r\n2*3 ; 1/2 ")));
    // Text made only of separators gives an empty array and writes a dimension message with length
    // 0 to the protocol.
    ProtocolCapture protocol;
    EXPECT_TRUE(DoubleArray(" ;:\n").IsEmpty());
    EXPECT_EQ("\nInvalid Dimension Encountered for 1D Data (length = 0)", protocol.text());
}

TEST_F(DoubleArrays, TextHoldsNumbersOnlyWithAtLeastOneNumberAmongItsTokens)
{
    struct Case {
        const char* text;
        bool holds;
    };
    // Null and separator-only text hold no number. One numeric token among words is enough, and
    // nan and inf count as numbers.
    const Case cases[] = {{"abc def", false}, {"", false}, {" ;:\r\n", false}, {nullptr, false},
                          {"abc 1.5", true},  {"-2e3", true}, {"nan", true},  {"x;inf", true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.holds, DoubleArray::HoldsNumbers(c.text)) << (c.text ? c.text : "(null)");
}

TEST_F(DoubleArrays, AsciiFileOfThreeValues)
{
    // The third value is the invalid value, which text output writes as "nan".
    DoubleArray a = ArrayOf({1.5, 2, theInvalidValue});
    std::string file = WriteToBytes(a, FILE_ASCII);
    // The ASCII header is the id, the count and the format, followed by one value per line.
    EXPECT_EQ("1D 3 %.6g\n1.5\n2\nnan\n", file);
    DoubleArray back = ReadBytes(file);
    ASSERT_EQ(3, back.length);
    EXPECT_EQ(1.5, back.items[0]);
    EXPECT_EQ(2, back.items[1]);
    EXPECT_EQ(BitsOf(theInvalidValue), BitsOf(back.items[2]));
    EXPECT_STREQ("%.6g", back.GetFormat());

    // Raw ASCII has no header. A substitute text replaces each invalid value, while an empty
    // substitute keeps "nan".
    EXPECT_EQ("1.5\n2\n---\n", WriteToBytes(a, FILE_RAW_ASCII, "%.6g", "---"));
    EXPECT_EQ("1.5\n2\nnan\n", WriteToBytes(a, FILE_RAW_ASCII, "%.6g", ""));
}

TEST_F(DoubleArrays, TheLongestNumbersReadBackWholeAndLongerTokensFail)
{
    // "%.3f" of DBL_MAX prints 313 characters.
    DoubleArray a = ArrayOf({DBL_MAX, -DBL_MAX, 5});
    // DBL_MAX written with "%.3f" is the longest token a valid file can hold, and it must read
    // back exactly.
    EXPECT_EQ((std::vector<double>{DBL_MAX, -DBL_MAX, 5}),
              ValuesOf(ReadBytes(WriteToBytes(a, FILE_ASCII, "%.3f"))));
    // Tokens of kMaxNumberTokenLength + 1 and of 600 characters each make the whole read fail,
    // leaving an empty array.
    for (size_t n : {kMaxNumberTokenLength + 1, size_t(600)}) {
        // This builds n characters: a 1 followed by n - 1 zeros.
        std::string file = "1D 2 %.6g\n1" + std::string(n - 1, '0') + "\n5\n";
        EXPECT_TRUE(ReadBytes(file).IsEmpty()) << n;
    }
}

TEST_F(DoubleArrays, EveryKindAndByteOrderReadsBackBitExact)
{
    // The values cover a third, negative zero, the extremes, the smallest denormal and four
    // special values, and each is tried for every kind and both byte orders.
    const std::vector<double> values = {1.0 / 3, -0.0, DBL_MAX, -DBL_MIN, 5e-324,
                                        theInvalidValue, theIndefiniteValue,
                                        thePlusInfinity, theMinusInfinity};
    const struct {
        int kind;
        const char* binaryId;
        const char* asciiId;
    } kinds[] = {{KIND_1D_DATA, "1d", "1D"},
                 {KIND_PROJECTION, "pj", "PJ"},
                 {KIND_ABEL_INTEGRAL, "ab", "AB"},
                 {KIND_ABEL_RECONSTRUCTION, "ar", "AR"}};
    for (const auto& k : kinds)
        for (bool little : {true, false}) {
            // Both preferences change together, so each file is read in the byte order it was
            // written in.
            SetFileOrder(little, little);
            DoubleArray a = ArrayOf(values, k.kind);
            std::string binary = WriteToBytes(a, FILE_BINARY);
            // The binary header is the lower-case id, the count and a newline.
            EXPECT_EQ(std::string(k.binaryId) + " 9\n", binary.substr(0, 5));
            // 5 header bytes plus 9 values of 8 bytes each make 77 bytes.
            EXPECT_EQ(5 + 9 * 8u, binary.size());
            DoubleArray b = ReadBytes(binary);
            EXPECT_EQ(k.kind, b.kind);
            ASSERT_EQ(9, b.length) << k.binaryId;
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(BitsOf(values[i]), BitsOf(b.items[i])) << k.binaryId << " " << i;

            // Text keeps every finite value with 17 digits; NaNs come back
            // as the invalid value.
            std::string text = WriteToBytes(a, FILE_ASCII, "%.17g");
            // The ASCII header is the upper-case id, the count and the format: 11 characters with
            // "%.17g".
            EXPECT_EQ(std::string(k.asciiId) + " 9 %.17g\n", text.substr(0, 11));
            DoubleArray t = ReadBytes(text);
            EXPECT_EQ(k.kind, t.kind);
            EXPECT_STREQ("%.17g", t.GetFormat());
            ASSERT_EQ(9, t.length) << k.asciiId;
            for (int i = 0; i < 9; ++i) {
                // Any NaN pattern, including the indefinite value, is expected back with the
                // invalid value's bits.
                double expected = std::isnan(values[i]) ? theInvalidValue : values[i];
                EXPECT_EQ(BitsOf(expected), BitsOf(t.items[i])) << k.asciiId << " " << i;
            }
        }
}

TEST_F(DoubleArrays, BinaryValuesFollowTheByteOrderPreferences)
{
    // The expected file is built byte by byte, so it does not depend on the host's byte order.
    const std::string bigEndianFile = "1d 2\n" + BigEndianBytesOf(1.5) + BigEndianBytesOf(-2);
    SetFileOrder(true, false);  // save big-endian
    // With saving set to big-endian, both the binary body and the raw binary output match these
    // bytes.
    EXPECT_EQ(bigEndianFile, WriteToBytes(ArrayOf({1.5, -2}), FILE_BINARY));
    EXPECT_EQ(BigEndianBytesOf(1.5) + BigEndianBytesOf(-2),
              WriteToBytes(ArrayOf({1.5, -2}), FILE_RAW_BINARY));

    SetFileOrder(false, true);  // open big-endian
    EXPECT_EQ((std::vector<double>{1.5, -2}), ValuesOf(ReadBytes(bigEndianFile)));

    SetFileOrder(true, true);  // the same file taken as little-endian
    DoubleArray swapped = ReadBytes(bigEndianFile);
    ASSERT_EQ(2, swapped.length);
    // Read as little-endian, the same bytes give each value with its eight bytes reversed.
    EXPECT_EQ(__builtin_bswap64(BitsOf(1.5)), BitsOf(swapped.items[0]));
    EXPECT_EQ(BytesOf(1.5) + BytesOf(-2), WriteToBytes(ArrayOf({1.5, -2}), FILE_RAW_BINARY));
}

TEST_F(DoubleArrays, TheKindDecidesTheIdWhateverTheCodeSays)
{
    DoubleArray a = ArrayOf({1}, KIND_ABEL_INTEGRAL);
    // Only the binary-or-ASCII choice in the code matters; its other flags are ignored, and the id
    // comes from the array's kind.
    EXPECT_EQ("ab", WriteToBytes(a, FILE_BINARY | FILE_2D | FILE_PHASE).substr(0, 2));
    EXPECT_EQ("AB", WriteToBytes(a, FILE_ASCII | FILE_GREY_IMAGE).substr(0, 2));
    FilePtr f(tmpfile());
    // Write fails for FILE_2D alone, for an empty array and for a null file.
    EXPECT_FALSE(a.Write(f.File(), FILE_2D, "%g", '\n', nullptr));
    EXPECT_FALSE(DoubleArray().Write(f.File(), FILE_BINARY, "%g", '\n', nullptr));
    EXPECT_FALSE(a.Write(nullptr, FILE_BINARY, "%g", '\n', nullptr));
}

TEST_F(DoubleArrays, ProjectionBlocksHaveNoId)
{
    FilePtr f(tmpfile());
    // Text is written first so that the block lands in the middle of the file, after another
    // writer's output.
    fputs("to header\n", f.File());
    long start = ftell(f.File());
    // WriteBlock writes the count line and the values with no id, and leaves the position after
    // them, so the next text follows directly.
    ASSERT_TRUE(ArrayOf({4, 5}).WriteBlock(f.File()));
    fputs("next", f.File());
    EXPECT_EQ("to header\n 2\n" + BytesOf(4.0) + BytesOf(5.0) + "next", ContentsOf(f.File()));

    fseek(f.File(), start, SEEK_SET);
    // The FILE* constructor reads one block from the current position and gives it the projection
    // kind.
    DoubleArray p(f.File());
    EXPECT_EQ(KIND_PROJECTION, p.kind);
    EXPECT_EQ((std::vector<double>{4, 5}), ValuesOf(p));
}

TEST_F(DoubleArrays, BadBinaryFilesReadAsEmptyArrays)
{
    // Short bodies, counts that are zero, negative or missing, and counts that are too large are
    // all refused. For example, 536870913 values of 8 bytes make 4294967304 bytes, just past 2^32.
    const std::string bodies[] = {
        "1d 3\n" + std::string(16, '\0'),          // one value short
        "1d 900000032\n" + std::string(16, '\0'),  // a huge claim is never allocated
        "1d 536870913\n" + std::string(16, '\0'),  // length x 8 beyond 32 bits
        "1d 0\n",
        "1d -1\n" + std::string(8, '\0'),
        "1d 1",
        "1d\n" + std::string(8, '\0'),
    };
    for (const std::string& body : bodies) {
        DoubleArray a = ReadBytes(body);
        // Each failure leaves both the data and the length at zero.
        EXPECT_TRUE(a.IsEmpty()) << body.substr(0, 14);
        EXPECT_EQ(0, a.length);
    }
}

TEST_F(DoubleArrays, AsciiHeadersWithoutOrWithUnsafeFormats)
{
    // Written with no format, the file names the default and reads back.
    DoubleArray a = ArrayOf({0.25, 8});
    // An empty format and a null format both fall back to "%.6g" in the header.
    for (const char* given : {"", static_cast<const char*>(nullptr)}) {
        std::string file = WriteToBytes(a, FILE_ASCII, given);
        EXPECT_EQ("1D 2 %.6g\n0.25\n8\n", file);
        EXPECT_EQ((std::vector<double>{0.25, 8}), ValuesOf(ReadBytes(file)));
    }
    // An unsafe format is never used for writing.
    EXPECT_EQ("1D 2 %.6g\n0.25\n8\n", WriteToBytes(a, FILE_ASCII, "%s%n"));
    // Raw ASCII with an integer conversion still prints the doubles the way the default format
    // would.
    EXPECT_EQ("0.25\n8\n", WriteToBytes(a, FILE_RAW_ASCII, "%d"));

    // The format in each header is checked on reading. A missing format, a string conversion, %n,
    // a star, two conversions or a huge width all give "%.6g", while "%12.4e" and "%.3f" are kept.
    // Trailing spaces, CRLF and tabs are accepted as separators.
    const struct {
        const char* file;
        const char* format;
    } headers[] = {
        {"1D 2\n0.25\n8\n", "%.6g"},
        {"1D 2\r\n0.25\r\n8\r\n", "%.6g"},
        {"1D 2   \n0.25 8", "%.6g"},
        {"1D 2 %s\n0.25\n8\n", "%.6g"},
        {"1D 2 %n%n%n\n0.25\n8\n", "%.6g"},
        {"1D 2 %*g\n0.25\n8\n", "%.6g"},
        {"1D 2 %g %g\n0.25\n8\n", "%.6g"},
        {"1D 2 %9999g\n0.25\n8\n", "%.6g"},
        {"1D 2 %12.4e\n0.25\n8\n", "%12.4e"},
        {"1D\t2\t%.3f\n0.25;8\n", "%.3f"},
    };
    for (const auto& h : headers) {
        DoubleArray r = ReadBytes(h.file);
        EXPECT_EQ((std::vector<double>{0.25, 8}), ValuesOf(r)) << h.file;
        EXPECT_STREQ(h.format, r.GetFormat()) << h.file;
    }
    // A long header line is cut, and its rest is no value.
    std::string longHeader = "1D 2 %.6g" + std::string(300, ' ') + "x\n1\n2\n";
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(ReadBytes(longHeader)));
}

TEST_F(DoubleArrays, AsciiValueTokens)
{
    // The comma gives 1.5. Once three values are read, the 4 and 5 left on the line are ignored.
    EXPECT_EQ((std::vector<double>{1.5, 2, 3}), ValuesOf(ReadBytes("1D 3\n1,5\n2 3 4 5\n")));
    // Special tokens are read regardless of case. Both NaN spellings become the invalid value, and
    // the infinities keep their signs.
    DoubleArray special = ReadBytes("1D 4\nNaN -inf +INF -nan\n");
    ASSERT_EQ(4, special.length);
    EXPECT_EQ(BitsOf(theInvalidValue), BitsOf(special.items[0]));
    EXPECT_EQ(theMinusInfinity, special.items[1]);
    EXPECT_EQ(thePlusInfinity, special.items[2]);
    EXPECT_EQ(BitsOf(theInvalidValue), BitsOf(special.items[3]));

    // Each of these fails and gives an empty array: a missing value, a non-numeric token, a count
    // beyond the bytes present, or a count that is zero, negative, missing or not a number.
    const char* bad[] = {
        "1D 3\n1\n2\n",              // a value missing
        "1D 2\n1\nabc\n",            // no number
        "1D 900000000\n1\n2\n",      // more values claimed than bytes
        "1D 0\n",
        "1D -4\n1\n",
        "1D\n",
        "1D x\n1\n",
    };
    for (const char* b : bad)
        EXPECT_TRUE(ReadBytes(b).IsEmpty()) << b;

    // A refused huge count is logged with the count the header claimed.
    ProtocolCapture protocol;
    ReadBytes("1D 900000033\n1\n");
    EXPECT_EQ("\nInvalid Dimension Encountered for 1D Data (length = 900000033)", protocol.text());
}

TEST_F(DoubleArrays, SaveFiltersByKind)
{
    // An empty array offers no save filter. Otherwise the first two entries name the array's kind,
    // and the raw entries are the same for every kind.
    EXPECT_EQ(nullptr, DoubleArray().GetFileFilter());
    DoubleArray a = ArrayOf({1}, KIND_ABEL_RECONSTRUCTION);
    EXPECT_STREQ("1D Binary Abel Reconstruction (*.abr)|*.abr|1D Ascii Abel Reconstruction (*.dat)|"
                 "*.dat|1D Raw Binary Data (*.b1d)|*.b1d|1D Raw Ascii Data (*.asc)|*.asc",
                 a.GetFileFilter());
    a.kind = KIND_1D_DATA;
    EXPECT_STREQ("1D Binary Data (*.bin)|*.bin|1D Ascii Data (*.dat)|*.dat|"
                 "1D Raw Binary Data (*.b1d)|*.b1d|1D Raw Ascii Data (*.asc)|*.asc",
                 a.GetFileFilter());
}

TEST_F(DoubleArrays, TheStaticResultIsOnePerClass)
{
    // Result gives one static array, the same object on every call, and it is empty here.
    DoubleArray& r = DoubleArray::Result();
    EXPECT_EQ(&r, &DoubleArray::Result());
    EXPECT_TRUE(r.IsEmpty());
}

namespace {

// Every box and dialog must be scripted, and every scripted answer used.
class LoadingDoubleArrays : public DoubleArrays {
protected:
    void SetUp() override
    {
        DoubleArrays::SetUp();
        BeginStrictSeams();
    }
    void TearDown() override
    {
        EndStrictSeams();
        DoubleArrays::TearDown();
    }
    TempFolder tmp;
};

} // namespace

TEST_F(LoadingDoubleArrays, LoadTakesKindAndBodyFromTheFile)
{
    std::string binary = tmp.File("p.pjn", WriteToBytes(ArrayOf({1, 2}, KIND_PROJECTION),
                                                          FILE_BINARY));
    std::string text = tmp.File("r.dat", "AR 3 %.2f\n1\n2\n3\n");

    // Load and the name constructor take the char* by reference. With a readable file, the pointer
    // is left as the caller's.
    char* name = &binary[0];
    DoubleArray p(name, nullptr);
    EXPECT_EQ(&binary[0], name);
    EXPECT_EQ(KIND_PROJECTION, p.kind);
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(p));

    // Without a name the dialog asks, in the 1D filter.
    std::string filters;
    // The scripted dialog answers with the text file and records the filter string the dialog was
    // opened with.
    ScriptFileDialog(text.c_str(), 0,
                     [&filters](const FileDialogRequest& r) { filters = r.filters; });
    // A null name makes Load ask through the dialog; afterwards the name points to the chosen
    // path.
    char* asked = nullptr;
    p.Load(asked, nullptr);
    EXPECT_EQ(Data1DFileFilter(), filters);
    ASSERT_NE(nullptr, asked);
    EXPECT_EQ(text, asked);
    EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, p.kind);
    // The kind and the format come from the file's AR header.
    EXPECT_STREQ("%.2f", p.GetFormat());
    EXPECT_EQ((std::vector<double>{1, 2, 3}), ValuesOf(p));

    // A cancelled dialog empties the array and leaves the name as an empty string, not null.
    ScriptFileDialogCancel();
    char* cancelled = nullptr;
    p.Load(cancelled, nullptr);
    EXPECT_TRUE(p.IsEmpty());
    ASSERT_NE(nullptr, cancelled);
    EXPECT_STREQ("", cancelled);
}

TEST_F(LoadingDoubleArrays, FilesOfOtherKindsOrBadBodiesClearTheName)
{
    const std::string files[] = {
        tmp.File("a.bin", "2d 1 1\n" + BytesOf(1.0)),  // 2D data, not 1D
        tmp.File("b.bin", "1d 2\n" + BytesOf(1.0)),     // one value short
        tmp.File("c.dat", "1D 2\n1\n"),
    };
    // The kind comes from a 1D id even when the body fails; another id
    // leaves it as it was.
    const int kinds[] = {KIND_ABEL_INTEGRAL, KIND_1D_DATA, KIND_1D_DATA};
    for (int i = 0; i < 3; ++i) {
        std::string f = files[i];
        // Every load starts from an Abel integral, so a kind left unchanged can be told apart from
        // one taken from the file.
        DoubleArray a = ArrayOf({5}, KIND_ABEL_INTEGRAL);
        char* name = &f[0];
        a.Load(name, nullptr);
        EXPECT_TRUE(a.IsEmpty()) << f;
        // A failed load sets the name to null.
        EXPECT_EQ(nullptr, name) << f;
        EXPECT_EQ(kinds[i], a.kind) << f;
    }

    std::string missing = tmp.path + "/missing.bin";
    // The missing file must raise exactly this error box, which is answered with OK.
    ScriptMessageBox(MSG_ERROR, missing.c_str(),
                     "Cannot Open the Specified File: File Does not Exist.", ANSWER_OK);
    char* name = &missing[0];
    DoubleArray a(name, nullptr);
    EXPECT_TRUE(a.IsEmpty());
}

TEST_F(LoadingDoubleArrays, ReadInfoProbesWithoutLoading)
{
    std::string binary = tmp.File("p.abl", WriteToBytes(ArrayOf({1, 2, 3}, KIND_ABEL_INTEGRAL),
                                                         FILE_BINARY));
    std::string text = tmp.File("t.dat", "1D 4 %.6g\n1\n2\n3\n4\n");
    std::string field = tmp.File("f.bin", "2d 1 1\n" + BytesOf(1.0));
    std::string badHeader = tmp.File("h.bin", "pj x\n");

    // The length starts at -1, so a probe that writes 0 can be seen.
    int length = -1;
    // ReadInfo returns the id code and the count from the header alone, without reading the
    // values.
    EXPECT_EQ(0x10089, DoubleArray::ReadInfo(binary.c_str(), &length));
    EXPECT_EQ(3, length);
    EXPECT_EQ(0x8A, DoubleArray::ReadInfo(text.c_str(), &length));
    EXPECT_EQ(4, length);
    // A 2D file is refused with code 0 and length 0.
    EXPECT_EQ(0, DoubleArray::ReadInfo(field.c_str(), &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(0, DoubleArray::ReadInfo(badHeader.c_str(), &length));
    // When no length is asked for, the bad count is never examined and the id code still comes
    // back; when a length is asked for, the same file gives 0.
    EXPECT_EQ(0x8089, DoubleArray::ReadInfo(badHeader.c_str(), nullptr));
}

TEST_F(LoadingDoubleArrays, MaskFilesLoadByName)
{
    // The two-byte mask is written by ByteArray itself, so the good file has exactly the header
    // the reader expects.
    ByteArray m(2, false);
    m.data[0] = 0x12;
    m.data[1] = 0x34;
    FilePtr out(tmpfile());
    ASSERT_TRUE(m.Write(out.File()));
    std::string good = tmp.File("m.msk", ContentsOf(out.File()));
    // One failing file has a header that claims 4 bytes but only 3 follow; the other carries a 1D
    // id.
    std::string shortFile = tmp.File("s.msk", "ms 4\n\x01\x02\x03");
    std::string other = tmp.File("o.msk", "1d 2\n\x01\x02");

    char* name = &good[0];
    ByteArray loaded(name, nullptr);
    EXPECT_EQ(&good[0], name);
    ASSERT_EQ(2, loaded.length);
    EXPECT_EQ(0x34, loaded.data[1]);

    // Each failed load empties the mask and nulls the name.
    for (std::string bad : {shortFile, other}) {
        char* n = &bad[0];
        loaded.Load(n, nullptr);
        EXPECT_TRUE(loaded.IsEmpty()) << bad;
        EXPECT_EQ(nullptr, n) << bad;
    }

    int length = -1;
    EXPECT_EQ(0x205, ByteArray::ReadInfo(good.c_str(), &length));
    EXPECT_EQ(2, length);
    EXPECT_EQ(0x205, ByteArray::ReadInfo(shortFile.c_str(), &length));
    EXPECT_EQ(4, length);  // the header alone is probed
    EXPECT_EQ(0, ByteArray::ReadInfo(other.c_str(), &length));
    EXPECT_EQ(0, length);
}
