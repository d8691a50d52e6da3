/*
 * Checks how files are told apart by their leading id. Each code the program writes is written as
 * two characters and read back, reading needs the exact text at the stream's start, and ids map to
 * default extensions and dialog filter texts. Ids are read from in-memory streams made by
 * StreamWith and written to tmpfile streams, which ContentsOf reads back. Picture and camera files
 * are refined by probes installed process-wide; the probe test swaps these for fakes and then
 * restores them. The last test runs each reader on a FIFO and on /dev/zero in a bounded child
 * process and expects every one to refuse.
 */
#include "data/filekinds.h"
#include "data/doublefield.h"
#include "data/intfield.h"
#include "data/palette.h"
#include "data/pictures.h"
#include "base/strings.h"
#include "data/tomodata.h"
#include "base/containers.h"

#include "boundedchild.h"
#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include <string>

namespace {

// Every id that the program writes, with its code.
const struct {
    const char* id;
    int code;
} kWrittenIds[] = {
    {"ig", 0x11},       {"IG", 0x12},         {"IM", 0x80011},      {"BM", 0x100001},
    {"GI", 0x400021},   {"/*", 0x200022},     {"2d", 0x49},         {"2D", 0x4A},
    {"ph", 0x849},      {"PH", 0x84A},        {"m2", 0x1049},       {"M2", 0x104A},
    {"fr", 0x2049},     {"FR", 0x204A},       {"tr", 0xC049},       {"TR", 0xC04A},
    {"1d", 0x89},       {"1D", 0x8A},         {"pj", 0x8089},       {"PJ", 0x808A},
    {"ab", 0x10089},    {"AB", 0x1008A},      {"ar", 0x14089},      {"AR", 0x1408A},
    {"to", 0x8101},     {"ms", 0x205},        {"or", 0x405},        {"FL", 0x80000A},
    {"PO", 0x1000002},  {"HL", 0x8000002},    {"i2", 0x10000001},   {"I2", 0x10000002},
};

// Returns the code read from a stream holding bytes and, if asked, where reading stopped. For a
// two-character id followed by " 3\n" that position is 2, so the reader takes just the id.
int ReadIdOf(const std::string& bytes, long* positionAfter = nullptr)
{
    FilePtr f(StreamWith(bytes));
    int code = ThisFileReadId(f.File());
    if (positionAfter)
        *positionAfter = ftell(f.File());
    return code;
}

} // namespace

TEST(FileIds, EveryWrittenIdReadsBackAsItsCode)
{
    for (const auto& c : kWrittenIds) {
        FilePtr f(tmpfile());
        // Writing an id must produce exactly its two characters and nothing after them.
        ASSERT_TRUE(ThisFileWriteId(f.File(), c.code)) << c.id;
        EXPECT_EQ(c.id, ContentsOf(f.File())) << c.id;
        long after = 0;
        // The appended " 3\n" makes the bytes look like the start of a header.
        EXPECT_EQ(c.code, ReadIdOf(std::string(c.id) + " 3\n", &after)) << c.id;
        EXPECT_EQ(2, after) << c.id;
    }
}

TEST(FileIds, ReadingComparesExactlyAndCaseSensitively)
{
    EXPECT_EQ(0x849, ReadIdOf("ph 1 1\n"));
    // Case matters: "Ph" and "pH" have no code.
    EXPECT_EQ(0, ReadIdOf("Ph 1 1\n"));
    EXPECT_EQ(0, ReadIdOf("pH 1 1\n"));
    // Two different leading texts, an XPM comment and a C declaration, read as one code.
    EXPECT_EQ(0x200022, ReadIdOf("/* XPM */"));
    EXPECT_EQ(0x200022, ReadIdOf("static char*"));
    // "PCO-" is read as a code that the writing test below never writes.
    EXPECT_EQ(0x20000001, ReadIdOf("PCO-"));
    EXPECT_EQ(0, ReadIdOf("zz"));
}

TEST(FileIds, ShortStreamsAndStreamsNotAtTheirStartHaveNoId)
{
    // A null stream, an empty stream and a one-character stream all give 0.
    EXPECT_EQ(0, ThisFileReadId(nullptr));
    EXPECT_EQ(0, ReadIdOf(""));
    EXPECT_EQ(0, ReadIdOf("p"));

    FilePtr f(StreamWith("ph 1 1\n"));
    ASSERT_EQ(0x849, ThisFileReadId(f.File()));
    // After the first read the stream stands at position 2, and an id is read only from a stream's
    // start.
    EXPECT_EQ(0, ThisFileReadId(f.File()));  // already read from
}

TEST(FileIds, WritingRewindsAndWritesOnlyIdsOfTheTable)
{
    FilePtr f(tmpfile());
    fputs("old content", f.File());
    // The write rewinds and overwrites the first two bytes without truncating, so "old content"
    // becomes "phd content".
    ASSERT_TRUE(ThisFileWriteId(f.File(), 0x849));
    EXPECT_EQ("phd content", ContentsOf(f.File()));

    struct {
        int code;
        bool result;
    } const nothingWritten[] = {
        {FILE_RAW_BINARY | FILE_2D, true},
        {FILE_RAW_ASCII | FILE_1D, true},
        {0x100011, false},    // a refined BMP code has no id of its own
        {0x20000001, false},  // PCO files are read only
        {0, false},
    };
    for (const auto& c : nothingWritten) {
        FilePtr g(tmpfile());
        EXPECT_EQ(c.result, ThisFileWriteId(g.File(), c.code)) << std::hex << c.code;
        EXPECT_EQ("", ContentsOf(g.File())) << std::hex << c.code;
    }
    EXPECT_FALSE(ThisFileWriteId(nullptr, 0x849));
}

TEST(FileIds, DefaultExtensions)
{
    const struct {
        int code;
        const char* extension;
    } cases[] = {
        {0x49, "bin"},     {0x89, "bin"},    {0x4A, "dat"},    {0x84A, "dat"},
        {0x8A, "dat"},     {0x12, "dat"},    {0x10000002, "dat"},
        {FILE_RAW_BINARY | FILE_2D, "b2d"},  {FILE_RAW_ASCII | FILE_2D, "asc"},
        {FILE_RAW_BINARY | FILE_1D, "b1d"},  {FILE_RAW_ASCII | FILE_1D, "asc"},
        {FILE_RAW_BINARY | FILE_GREY_IMAGE, "bim"}, {FILE_RAW_ASCII | FILE_GREY_IMAGE, "aim"},
        {0x80011, "pic"},  {0x100011, "bmp"}, {0x100021, "bmp"}, {0x11, "img"},
        {0x205, "msk"},    {0x8089, "pjn"},   {0x10089, "abl"},  {0x14089, "abr"},
        {0xC049, "tor"},   {0x8101, "tom"},   {0x80000A, "flt"}, {0x1000002, "fpl"},
        {0x400021, nullptr}, {0x20000001, nullptr}, {0, nullptr},
    };
    for (const auto& c : cases) {
        // Codes without a default extension give null, among them the one whose id is "GI".
        const char* e = ThisFileExtension(c.code);
        if (c.extension)
            EXPECT_STREQ(c.extension, e) << std::hex << c.code;
        else
            EXPECT_EQ(nullptr, e) << std::hex << c.code;
    }
}

namespace {

// What the probe read from the stream it was given.
std::string probedHead;
// Records up to six bytes read from where the stream stands and reports a 3 x 2 size when both
// pointers are given. It always returns the same refined code.
int FakePictureProbe(FILE* file, int* width, int* height)
{
    char head[7] = {};
    // The string is cut to the bytes fread actually got, so a shorter stream gives a shorter head;
    // a null stream leaves it empty.
    probedHead = file ? std::string(head, fread(head, 1, 6, file)) : "";
    if (width && height) {
        *width = 3;
        *height = 2;
    }
    return 0x100011;
}
int FakePcoProbe(FILE*, int*, int*)
{
    // Returns a code different from the one "PCO-" reads as, so a refinement by the probe can be
    // seen.
    return 0x30000001;
}

} // namespace

TEST(FileKinds, PicturesAndCameraFilesAreRefinedByTheirProbes)
{
    TempFolder tmp;
    std::string bmp = tmp.File("a.bmp", "BM....");
    std::string pco = tmp.File("a.b16", "PCO-....");
    std::string phase = tmp.File("a.pha", "ph 1 1\n");

    // Without probes the id alone decides.
    SetPictureProbe(nullptr);
    // With both probes null, the kind is just the id's code.
    SetPcoProbe(nullptr);
    EXPECT_EQ(0x100001, ThisFileKindOf(bmp.c_str()));
    EXPECT_EQ(0x20000001, ThisFileKindOf(pco.c_str()));

    // The probes read the stream already open, from its start, and their
    // size is passed on.
    SetPictureProbe(FakePictureProbe);
    SetPcoProbe(FakePcoProbe);
    // Cleared so the checks see only what this call's probe read.
    probedHead.clear();
    EXPECT_EQ(0x100011, ThisFileKindOf(bmp.c_str()));
    EXPECT_EQ("BM....", probedHead);
    {
        FilePtr f(bmp.c_str(), "rb");
        int w = 0, h = 0;
        // The size the probe reports reaches the caller's width and height.
        EXPECT_EQ(0x100011, ThisFileKindOfOpen(f.File(), &w, &h));
        EXPECT_EQ(3, w);
        EXPECT_EQ(2, h);
    }
    EXPECT_EQ(0x30000001, ThisFileKindOf(pco.c_str()));
    probedHead.clear();
    EXPECT_EQ(0x849, ThisFileKindOf(phase.c_str()));
    // A phase file does not call the picture probe, so the head stays empty.
    EXPECT_EQ("", probedHead);
    // The probes are process-wide settings; restoring the built-in ones keeps later tests from
    // using the fakes. The checks above are non-fatal, so this always runs.
    SetPictureProbe(ProbeBmpFrom);
    SetPcoProbe(ProbePcoFrom);

    EXPECT_EQ(0x849, ThisFileReadIdByName(phase.c_str()));
    EXPECT_EQ(0, ThisFileReadIdByName("/nonexistent/fenk/file"));
    EXPECT_EQ(0, ThisFileKindOf(nullptr));
    EXPECT_EQ(0, ThisFileReadIdByName(nullptr));
}

TEST(FileFilters, TextsOfTheDialogs)
{
    // Each filter is made of description and pattern pairs, separated by "|".
    EXPECT_STREQ("Integer-Daten(*.int,*.dat)|*.int", IntFieldFileFilter());
    EXPECT_STREQ("Image (*.pic,*.img,*.dat,*.bmp)|*.pic;*.img;*.dat;*.bmp", ImageFileFilter());
    EXPECT_STREQ("2D-Data (*.pha,*.m2p,*.frq,*.tor,*.bin,*.dat)|*.pha;*.m2p;*.frq;*.tor;*.bin;*.dat",
                 Data2DFileFilter());
    EXPECT_STREQ("2D Real Data (*.pha,*.m2p,*.tor,*.bin,*.dat)|*.pha;*.m2p;*.tor;*.bin;*.dat",
                 Data2DRealFileFilter());
    EXPECT_STREQ("1D-Data (*.pjn,*.abl,*.abr,*.bin,*.dat)|*.pjn;*.abl;*.abr;*.bin;*.dat",
                 Data1DFileFilter());
    EXPECT_STREQ("Binary Mask (*.msk)|*.msk", MaskFileFilter());

    EXPECT_STREQ("2D Binary Tomographic Reconstruction (*.tor)|*.tor|"
                 "2D Ascii Tomographic Reconstruction  (*.dat)|*.dat|"
                 "2D Raw Binary Data (*.b2d)|*.b2d|2D Raw Ascii Data (*.asc)|*.asc|"
                 "256 Colour Palette Bitmap (*.bmp)|*.bmp",
                 SaveFileFilter(49224));
    EXPECT_STREQ("1D Binary Integral Data - Abel Transform (*.abl)|*.abl|"
                 "1D Ascii Integral Data - Abel Transform (*.dat)|*.dat|"
                 "1D Raw Binary Data (*.b1d)|*.b1d|1D Raw Ascii Data (*.asc)|*.asc",
                 SaveFileFilter(65672));
    // Each save filter begins with the binary form of its own extension.
    const struct {
        int kind;
        const char* start;
    } firsts[] = {
        {72, "2D Binary Data (*.bin)|*.bin|"},       {2120, "2D Binary Phase (*.pha)|*.pha|"},
        {4168, "2D Binary Phase mod 2Pi (*.m2p)|"}, {8264, "2D Binary Frequency (*.frq)|"},
        {136, "1D Binary Data (*.bin)|*.bin|"},
        {32904, "1D Binary Integral Data - Tomography (*.pjn)|"},
        {82056, "1D Binary Abel Reconstruction (*.abr)|"},
    };
    for (const auto& f : firsts) {
        ASSERT_NE(nullptr, SaveFileFilter(f.kind)) << f.kind;
        // find returning 0 means the filter starts with the expected text.
        EXPECT_EQ(0u, std::string(SaveFileFilter(f.kind)).find(f.start)) << f.kind;
    }
    EXPECT_EQ(nullptr, SaveFileFilter(0x89));  // a file code, not a kind
}

TEST(FileFilters, CombinedFiltersAndTheFilterOfATypeMask)
{
    const std::string all =
        "All Supported Formats|*.pha;*.m2p;*.frq;*.tor;*.bin;*.dat;*.pic;*.img;*.bmp;*.xpm|"
        "Image (*.pic,*.img,*.dat,*.bmp)|*.pic;*.img;*.dat;*.bmp|"
        "2D-Data (*.pha,*.m2p,*.frq,*.tor,*.bin,*.dat)|*.pha;*.m2p;*.frq;*.tor;*.bin;*.dat|"
        "Supported Graphic Formats (*.bmp;*.xpm)|*.bmp;*.xpm";
    const std::string pool =
        "All Supported Formats|*.pic;*.img;*.bmp;*.pha;*.m2p;*.tor;*.bin;*.dat;*.abl;*.abr;*.pjn;"
        "*.tom|Image (*.pic,*.img,*.dat,*.bmp)|*.pic;*.img;*.dat;*.bmp|"
        "2D Real Data (*.pha,*.m2p,*.tor,*.bin,*.dat)|*.pha;*.m2p;*.tor;*.bin;*.dat|"
        "1D-Data (*.pjn,*.abl,*.abr,*.bin,*.dat)|*.pjn;*.abl;*.abr;*.bin;*.dat|"
        "Tomographic Input (*.tom)|*.tom";
    // The combined filters list every pattern under "All Supported Formats" first, then the single
    // filters.
    EXPECT_EQ(all, FileSelectorFilterAll());
    EXPECT_EQ(pool, GetFilePoolAddFilter());
    const struct {
        int mask;
        std::string filter;
    } cases[] = {
        {112, all},
        {128, Data1DFileFilter()},
        {464, pool},
        {64, Data2DRealFileFilter()},
        {16, Data2DRealFileFilter()},
        {0, Data2DRealFileFilter()},
    };
    // Several masks share one filter, and a mask of 0 falls back to the 2D real-data filter.
    for (const auto& c : cases)
        EXPECT_EQ(c.filter, SelectFilesFilter(c.mask)) << c.mask;
}

TEST(FileKinds, NoReaderWaitsForAFifoOrReadsADevice)
{
    TempFolder tmp;
    std::string fifo = tmp.path + "/data.tom";
    // The FIFO has no writer, so opening it for reading would wait.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Each is refused: the open of a FIFO would wait for a writer, and
    // /dev/zero would be read for ever.
    const struct {
        const char* what;
        std::function<bool(const char* name)> refused;
    } readers[] = {
        {"kind probe", [](const char* n) { return ThisFileKindOf(n) == 0; }},
        {"XPM", [](const char* n) {
             int w, h;
             bool grey;
             unsigned char palette[PALETTE_SIZE];
             PictureRows rows = ReadXpm(n, &w, &h, &grey, palette);
             // A reader that got neither grey bytes nor colours has refused the file.
             return !rows.bytes && !rows.colours;
         }},
        {"tomographic input", [](const char* n) {
             int points, count;
             return ProbeTomoFile(n, &points, &count) == 0;
         }},
        {"2D data", [](const char* n) {
             // Load takes a non-const name, so a writable copy is passed.
             std::string owned = n;
             char* name = &owned[0];
             DoubleField f;
             f.Load(name, nullptr);
             return f.IsEmpty();
         }},
    };
    for (const std::string& name : {fifo, std::string("/dev/zero")})
        for (const auto& r : readers)
            EXPECT_EXIT(_exit(BoundedChild(10, 0, 0, [&] { return r.refused(name.c_str()) ? 0 : 1; })),
                        ::testing::ExitedWithCode(0), "")
                << r.what << " " << name;
}
