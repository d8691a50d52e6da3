// The display-free half of a batch run: how outputs are named and typed,
// the refusal of plans whose outputs clash, and the per-file read and
// write (atomic, idempotent, failures reported instead of shown).
#include "filepool/batch.h"

#include "base/paths.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starting value for every status out-parameter, so a row can only pass if the call under test
// actually wrote a status; a status left untouched stays -1 and matches neither BATCH_NAME_OK nor
// BATCH_NAME_POSITION.
const int kNone = -1;

// One row of NewFileName arguments and the path it must produce; a null expected marks a row that
// must return no name and report BATCH_NAME_POSITION.
struct NameCase {
    const char* in;
    const char* folder;
    bool saveAsNew;
    int type;
    int namePos;
    const char* extra;
    const char* expected;  // null: no name
};

TEST(BatchNaming, OutputNamesFollowPositionFolderAndKind)
{
    const int pha = KIND_PHASE | FILE_BINARY;
    // Read off the rows: position 0 puts the tag after the stem ("run07" gives "run07Add.pha"), 1
    // before it, and 2 or -1 give no name. A folder replaces the input's directory with or without
    // a trailing slash. The extra text follows the tag, and a BMP image type changes the extension
    // to ".bmp". With saveAsNew false the input path comes back unchanged even when a folder is
    // given.
    const NameCase cases[] = {
        {"/data/run07.pha", "", true, pha, 0, "", "/data/run07Add.pha"},
        {"/data/run07.pha", "", true, pha, 1, "", "/data/Addrun07.pha"},
        {"/data/run07.pha", "/out", true, pha, 0, "", "/out/run07Add.pha"},
        {"/data/run07.pha", "/out/", true, pha, 1, "", "/out/Addrun07.pha"},
        {"/data/run07.pha", "", true, pha, 0, "Integral", "/data/run07AddIntegral.pha"},
        {"/data/run07.pha", "", true, FILE_GREY_IMAGE | FILE_BINARY | FILE_BMP, 0, "", "/data/run07Add.bmp"},
        {"/data/run07.pha", "/out", false, pha, 0, "", "/data/run07.pha"},
        {"/data/run07.pha", "", true, pha, 2, "", nullptr},
        {"/data/run07.pha", "", true, pha, -1, "", nullptr},
        // A name without an extension gets the kind's own.
        {"/data/plain", "", true, pha, 0, "", "/data/plainAdd.pha"},
    };
    for (const NameCase& c : cases) {
        // Names the failing row by input, position and folder, since several rows share the same
        // input path.
        SCOPED_TRACE(std::string(c.in) + " pos " + std::to_string(c.namePos) + " folder " + c.folder);
        int status = kNone;
        NewString name;
        // Every row uses "Add" as the tag, so the expected names differ only by position, folder,
        // extra text and type.
        name = NewFileName(c.in, c.folder, c.saveAsNew, c.type, c.namePos, "Add", c.extra, &status);
        if (c.expected) {
            ASSERT_NE(nullptr, name.data);
            EXPECT_STREQ(c.expected, name.data);
            EXPECT_EQ(BATCH_NAME_OK, status);
        } else {
            EXPECT_EQ(nullptr, name.data);
            EXPECT_EQ(BATCH_NAME_POSITION, status);
        }
    }
}

// One row of NewFileType arguments with the type and status it must give.
struct TypeCase {
    int t;
    bool saveAsNew;
    int format;
    int imageType;
    int newKind;
    int expected;
    int status;
};

TEST(BatchNaming, OutputKindsFollowFormatImageTypeAndNewKind)
{
    const int img = FILE_GREY_IMAGE;
    const int d2 = KIND_2D_DATA;
    const int rawBits = FILE_RAW_BINARY | FILE_RAW_ASCII;
    // Read off the rows: without saveAsNew the input type comes back whatever the format. With it,
    // format 0 keeps the input's binary or ASCII bit, 1 to 4 pick binary, ASCII, raw binary and
    // raw ASCII, and 9 leaves no format bit. For images, imageType 0 keeps the ITEX bit, 1 drops
    // the picture bits, and 2 adds BMP but only to binary output. A nonzero newKind replaces the
    // kind.
    const TypeCase cases[] = {
        // The input's kind in the chosen format.
        {d2 | FILE_BINARY, false, 2, 1, 0, d2 | FILE_BINARY, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 0, 1, 0, d2 | FILE_BINARY, BATCH_NAME_OK},
        {d2 | FILE_ASCII, true, 1, 0, 0, d2 | FILE_BINARY, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 2, 1, 0, d2 | FILE_ASCII, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 3, 1, 0, d2 | FILE_RAW_BINARY, BATCH_NAME_OK},
        {d2 | FILE_RAW_BINARY, true, 4, 1, 0, d2 | FILE_RAW_ASCII, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 9, 1, 0, d2, BATCH_NAME_OK},
        {img | FILE_BINARY | FILE_ITEX, true, 1, 0, 0, img | FILE_BINARY | FILE_ITEX, BATCH_NAME_OK},
        {img | FILE_BINARY | FILE_ITEX, true, 1, 1, 0, img | FILE_BINARY, BATCH_NAME_OK},
        {img | FILE_BINARY, true, 1, 2, 0, img | FILE_BINARY | FILE_BMP, BATCH_NAME_OK},
        {img | FILE_BMP | FILE_BINARY, true, 2, 2, 0, img | FILE_ASCII, BATCH_NAME_OK},
        // Another kind: the input's format unless one is chosen.
        {d2 | FILE_BINARY, true, 0, 2, 16, 16 | FILE_BINARY | FILE_BMP, BATCH_NAME_OK},
        {d2 | FILE_ASCII, true, 0, 2, 16, 16 | FILE_ASCII, BATCH_NAME_OK},
        {d2 | FILE_BINARY, false, 0, 1, 72, 72 | FILE_BINARY, BATCH_NAME_OK},
        {img | FILE_ASCII, true, 0, 1, 4168, 4168 | FILE_ASCII, BATCH_NAME_OK},
        {d2 | FILE_ASCII, true, 1, 0, 33025, 33025 | FILE_BINARY, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 2, 1, 72, 72 | FILE_ASCII, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 3, 1, 72, 72 | FILE_RAW_BINARY, BATCH_NAME_OK},
        {d2 | FILE_BINARY, true, 4, 1, 72, 72 | FILE_RAW_ASCII, BATCH_NAME_OK},
        // An image kind asked for drops its own picture bits for the chosen.
        {d2 | FILE_BINARY, true, 1, 0, 16 | FILE_BMP, 16 | FILE_BINARY | FILE_ITEX, BATCH_NAME_OK},
        // Neither binary nor ASCII: no format to keep.
        {d2 | FILE_RAW_BINARY, true, 0, 2, 16, 16 | d2 | FILE_RAW_BINARY | FILE_BMP, BATCH_TYPE_FORMAT},
        {d2 | rawBits, true, 0, 1, 72, 72 | d2 | rawBits, BATCH_TYPE_FORMAT},
    };
    // An index loop, so that SCOPED_TRACE can name the failing row by its place in the table.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const TypeCase& c = cases[i];
        SCOPED_TRACE(i);
        int status = kNone;
        EXPECT_EQ(c.expected, NewFileType(c.t, c.saveAsNew, c.format, c.imageType, c.newKind, &status));
        EXPECT_EQ(c.status, status);
    }
}

// Gives each test its own empty folder from mkdtemp and removes the whole folder afterwards.
class BatchFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fenk-batch-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        // Switched off before the folder is removed, so that a test that stops while the failure
        // switch is on does not pass it to the next test.
        SetTemporaryFileFailure(false);
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Path(const char* name) const { return folder + "/" + name; }

    std::string folder;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so later
// checks cannot tell it from an empty file.
std::string Contents(const std::string& path)
{
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        fclose(f);
    }
    return text;
}

// Builds a plan item with one input and one output and entry 0, which is enough for the
// single-file runs below.
BatchItem Item(const std::string& in, const std::string& out, int inType, int outType)
{
    BatchItem item;
    item.entry = 0;
    item.inputType = inType;
    item.inputs.push_back(in);
    item.outputs.push_back({out, outType});
    return item;
}

TEST_F(BatchFiles, PlansWhoseOutputsMeetAnotherFileAreFound)
{
    // The folder is created so that the "sub/.." path in the second item runs through a folder
    // that exists.
    ASSERT_EQ(0, mkdir(Path("sub").c_str(), 0755));
    BatchPlan plan;
    // a.pha and a.m2p both to ASCII 2D data with the tag "Tag".
    plan.items.push_back(Item(Path("a.pha"), Path("aTag.dat"), 0, 0));
    plan.items.push_back(Item(Path("a.m2p"), Path("sub/../aTag.dat"), 0, 0));
    std::string clash;
    ASSERT_TRUE(FindPlanClash(plan, &clash));
    // The reported clash is the later output exactly as it was written, not the form after its
    // ".." is resolved.
    EXPECT_EQ(Path("sub/../aTag.dat"), clash);

    // An output that is a later input.
    plan.items.clear();
    plan.items.push_back(Item(Path("run1.bin"), Path("run2.bin"), 0, 0));
    plan.items.push_back(Item(Path("run2.bin"), Path("run3.bin"), 0, 0));
    // The first item's output is the second item's input, so running the items in order would
    // overwrite a file before it is read.
    EXPECT_TRUE(FindPlanClash(plan, &clash));
    EXPECT_EQ(Path("run2.bin"), clash);

    // Overwriting each input in place is no clash.
    plan.items.clear();
    plan.items.push_back(Item(Path("run1.bin"), Path("run1.bin"), 0, 0));
    plan.items.push_back(Item(Path("run2.bin"), Path("./run2.bin"), 0, 0));
    // A path that differs only by "./" is still the item's own input, so writing it in place is
    // accepted.
    EXPECT_FALSE(FindPlanClash(plan, &clash));
}

TEST_F(BatchFiles, ConvertWritesTheSameDataInTheChosenFormatAndAgainTheSameBytes)
{
    DoubleField field(3, 2, true);
    field.kind = KIND_2D_DATA;
    // Extreme, tiny and signed values test whether the ASCII round trip through "%.17g" keeps
    // every double exactly.
    const double values[] = {0.5, -1.25, 3e-7, 1e300, -0.0, 42};
    for (int i = 0; i < 6; ++i)
        field.rows[i / 3][i % 3] = values[i];
    FILE* f = fopen(Path("f.bin").c_str(), "wb");
    ASSERT_TRUE(field.Write(f, KIND_2D_DATA | FILE_BINARY, nullptr, ' ', nullptr));
    fclose(f);

    BatchPlan plan;
    TakeWriterSettings(plan, "%.17g");
    plan.baseFolder = folder;
    plan.work = ConvertWork();
    plan.items.push_back(Item(Path("f.bin"), Path("fC.dat"), KIND_2D_DATA | FILE_BINARY, KIND_2D_DATA | FILE_ASCII));
    BatchOutcome outcome = RunBatchItem(plan, 0);
    EXPECT_EQ(BatchOutcome::DONE, outcome.status);
    // A successful item reports one "Created File" line that names the output path.
    EXPECT_EQ("\n  Created File: \"" + Path("fC.dat") + "\"", outcome.protocol);
    ASSERT_EQ(1u, outcome.results.size());
    EXPECT_EQ(3, outcome.results[0].width);
    EXPECT_EQ(2, outcome.results[0].height);
    EXPECT_EQ(KIND_2D_DATA | FILE_ASCII, outcome.results[0].type);
    EXPECT_FALSE(outcome.formatReplaced);

    NewString name;
    name = StrDupReserve(Path("fC.dat").c_str(), 0);
    char* n = name.data;
    // Reads the written ASCII file back into a new field, so the comparison is made against what
    // is on disk.
    DoubleField back(n, nullptr);
    ASSERT_FALSE(back.IsEmpty());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], back.rows[i / 3][i % 3]) << i;

    // The same plan again writes the same bytes.
    std::string first = Contents(Path("fC.dat"));
    // Repeats the item on an output that already exists. The bytes must be identical, so a rerun
    // neither appends to nor alters the file.
    RunBatchItem(plan, 0);
    EXPECT_EQ(first, Contents(Path("fC.dat")));

    // An image-only format text for doubles: the writer's default, and the
    // outcome says so.
    TakeWriterSettings(plan, "%3d");
    outcome = RunBatchItem(plan, 0);
    EXPECT_TRUE(outcome.formatReplaced);
    EXPECT_EQ(BatchOutcome::DONE, outcome.status);
}

TEST_F(BatchFiles, FailuresAreReportedAndLeaveTheFilesAsTheyWere)
{
    // A 4 x 3 image with one nonzero pixel, so its bytes can be compared after the failed runs.
    ByteField image(4, 3, true);
    image.rows[1][2] = 200;
    FILE* f = fopen(Path("i.img").c_str(), "wb");
    ASSERT_TRUE(image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' '));
    fclose(f);
    std::string before = Contents(Path("i.img"));

    BatchPlan plan;
    TakeWriterSettings(plan, "%3d");
    plan.work = ConvertWork();
    const int type = FILE_GREY_IMAGE | FILE_BINARY;

    // A missing input: the opening box for the program to show, then the
    // invalid-data line with the output's name.
    plan.items.push_back(Item(Path("gone.img"), Path("goneC.img"), type, type));
    BatchOutcome outcome = RunBatchItem(plan, 0);
    EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
    EXPECT_EQ("Cannot Open the Specified File: File Does not Exist.", outcome.boxText);
    EXPECT_EQ(Path("gone.img"), outcome.boxCaption);
    EXPECT_EQ("\n  Invalid Image \"" + Path("goneC.img") + "\"", outcome.protocol);

    // Overwriting in place when no temporary file can be made: the input
    // stays whole and the failure is the program's.
    plan.items[0] = Item(Path("i.img"), Path("i.img"), type, type);
    // Forces temporary-file creation to fail for this run only, and is switched off right after so
    // that the next case writes normally.
    SetTemporaryFileFailure(true);
    outcome = RunBatchItem(plan, 0);
    SetTemporaryFileFailure(false);
    EXPECT_EQ(BatchOutcome::FAILED, outcome.status);
    EXPECT_EQ("\n  Error Creating File \"" + Path("i.img") + "\"", outcome.protocol);
    EXPECT_EQ("Cannot Write to Specified File: Open Error", outcome.boxText);
    EXPECT_TRUE(outcome.results.empty());
    // The bytes match those read before, so the failed in-place write left the input whole.
    EXPECT_EQ(before, Contents(Path("i.img")));

    // A size fixed by the plan that the file does not have.
    plan.width = 5;
    plan.height = 3;
    plan.items[0] = Item(Path("i.img"), Path("iC.img"), type, type);
    outcome = RunBatchItem(plan, 0);
    EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
    EXPECT_TRUE(outcome.boxText.empty());
    EXPECT_EQ("\n  Invalid Image \"" + Path("iC.img") + "\"", outcome.protocol);
    struct stat st;
    EXPECT_NE(0, stat(Path("iC.img").c_str(), &st));
}

}  // namespace
