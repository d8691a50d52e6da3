// The batch commands for images and 2D data alike, sent to a pool as the
// user sends them: turns of both kinds in one run, the filters with the
// dialogs they ask, Clip's range, masked substitution, the subtraction of
// a chosen file, the subtraction within groups and the slide show of the
// pool's files.  Results are read back from the files written, the result
// pool and the protocol.
#include "batchtesting.h"

#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "data/arrays.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace batchtest;

namespace {

// Title of the dialog that asks how invalid data is treated; the same string also names that
// dialog's radio group in SetRadio, so both must match what the dialog shows.
const char kInvalidTreatment[] = "Invalid Data Treatment";

// Path joins workFolder and a file name; every file the tests write, read or check lives in that
// folder unless a test makes a subfolder.
class BatchImageOr2D : public GuiTest {
protected:
    std::string Path(const std::string& name) const { return workFolder + "/" + name; }
};

// True when stat succeeds; used where a test only needs to know whether a command wrote a file,
// not what it holds.
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Gives "" when the entry's name data is null, so EXPECT_EQ against a std::string never builds a
// string from a null pointer.
std::string EntryName(FilePoolWindow* pool, int i)
{
    const char* name = pool->pool.entries.At(i).name.data;
    return name ? name : "";
}

// The pools shown now.
int PoolCount()
{
    // Counts the child frames whose window is a FilePoolWindow; tests take this before and after a
    // command to prove the command opened no result pool.
    int n = 0;
    for (ChildFrame* frame : ChildFrames())
        if (dynamic_cast<FilePoolWindow*>(frame->window))
            ++n;
    return n;
}

// A 2D field that is 10 at the centre (2, 2) of 5 x 5 and 0 elsewhere.
DoubleField FieldSpike()
{
    // The highpass test reads the spike at (2, 2) and its eight neighbours, rows and columns 1 to
    // 3.
    return FieldOf(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 10.0 : 0.0; });
}

// The byte-image twin of FieldSpike: only (2, 2) is set to 10 here, and the highpass expectations
// rely on every other pixel being 0.
ByteField ImageSpike()
{
    ByteField image(5, 5, true);
    image.rows[2][2] = 10;
    return image;
}

}  // namespace

// A 512 x 256 image and a 300 x 200 field share one pool, so a single command must turn both
// kinds; each turned file swaps width and height.
TEST_F(BatchImageOr2D, RotateLeftTurnsImagesAnd2DDataOfOnePoolAlike)
{
    Run([&] {
        ByteField image = Ramp(512, 256);
        DoubleField field = FieldOf(300, 200, [](int x, int y) { return x + 1000.0 * y; });
        ASSERT_TRUE(WriteImageFile(Path("a.img"), image));
        ASSERT_TRUE(WriteFieldFile(Path("b.bin"), field));
        FilePoolWindow* pool = ShownPool(workFolder, {"a.img", "b.bin"});

        ScriptSavingOptions(1, 0);
        ASSERT_TRUE(SendCommand(3310));

        ByteField turned = ReadImageFile(Path("aRotate.img"));
        ASSERT_EQ(256, turned.width);
        ASSERT_EQ(512, turned.height);
        DoubleField turnedField = ReadFieldFile(Path("bRotate.bin"));
        ASSERT_EQ(200, turnedField.width);
        ASSERT_EQ(300, turnedField.height);
        // Left: (x, y) to (y, W-1-x), the same for both kinds.
        for (int x : {0, 17, 299})
            for (int y : {0, 101, 199}) {
                // Worked case x = 17, y = 101: the image value moves to row 511 - 17 = 494, column
                // 101; the field value moves to row 299 - 17 = 282, column 101.
                EXPECT_EQ(image.rows[y][x], turned.rows[511 - x][y]);
                EXPECT_EQ(field.rows[y][x], turnedField.rows[299 - x][y]);
            }
        // The loop stops at x = 299 to stay inside the field, so the image's last column, x = 511,
        // is checked here; it lands in row 0.
        EXPECT_EQ(image.rows[255][511], turned.rows[0][255]);

        // The command writes a new pool for its outputs, so the newest pool must differ from the
        // source pool.
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        // The result pool is the one in view and the one commands reach.
        EXPECT_TRUE(PumpUntil([&] {
            // Activation goes through the event loop, so the test pumps events until the MDI
            // parent reports the result frame as its active child.
            return theMainWindow->frame->GetActiveChild() == static_cast<wxMDIChildFrame*>(result->frame);
        }));
        EXPECT_EQ(result->frame, theApp().theActiveFrame);
        // The result pool is named after the command and saved in the work folder; the first
        // result of a run gets the suffix 0, and the highpass test sees 1 after its second result.
        EXPECT_EQ(Path("Rotate-Left0.fpl"), result->fileName.data);
        ASSERT_EQ(2, result->Count());
        EXPECT_EQ("aRotate.img", EntryName(result, 0));
        // The pool records the turned sizes: the image entry is 256 wide and the 2D entry is 300
        // high.
        EXPECT_EQ(FILE_GREY_IMAGE | FILE_BINARY, result->pool.entries.At(0).type);
        EXPECT_EQ(256, result->pool.entries.At(0).width);
        EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, result->pool.entries.At(1).type);
        EXPECT_EQ(300, result->pool.entries.At(1).height);
        // The protocol has one "Working on File" line per source and one "Created File" line per
        // output, each with its full path.
        const std::string protocol = ProtocolText();
        EXPECT_NE(std::string::npos,
                  protocol.find("\nRotate Left: Working on File \"" + Path("b.bin") + "\""));
        EXPECT_NE(std::string::npos,
                  protocol.find("\n  Created File: \"" + Path("bRotate.bin") + "\""));
    });
}

// The expected values fit a kernel of 9 at the centre and -1 around it: 9 * 10 = 90 at the spike
// and -1 * 10 = -10 beside it. The 2D data keeps that -10, while the image holds 10 there.
TEST_F(BatchImageOr2D, HighpassKeepsTheSignOf2DDataAndTakesTheSizeForImagesInEitherOrder)
{
    Run([&] {
        ASSERT_TRUE(WriteImageFile(Path("s.img"), ImageSpike()));
        ASSERT_TRUE(WriteFieldFile(Path("s.bin"), FieldSpike()));
        // Both orders are run, so the kind of the first entry cannot decide how the others are
        // filtered.
        for (const std::vector<std::string>& files :
             {std::vector<std::string>{"s.bin", "s.img"}, std::vector<std::string>{"s.img", "s.bin"}}) {
            SCOPED_TRACE(files[0]);
            // Outputs of the first pass are removed, so the second pass must write its own files
            // for the reads to succeed.
            unlink(Path("sFilter.img").c_str());
            unlink(Path("sFilter.bin").c_str());
            // Each order gets its own pool file name, so the second pool is new and not the one
            // the first pass showed.
            ShownPool(workFolder, files, files[0] + ".fpl");
            ScriptSavingOptions(1, 0);
            ASSERT_TRUE(SendCommand(14200));
            ByteField image = ReadImageFile(Path("sFilter.img"));
            DoubleField field = ReadFieldFile(Path("sFilter.bin"));
            ASSERT_FALSE(image.IsEmpty());
            ASSERT_FALSE(field.IsEmpty());
            EXPECT_EQ(90, image.rows[2][2]);
            EXPECT_EQ(90.0, field.rows[2][2]);
            for (int y = 1; y <= 3; ++y)
                for (int x = 1; x <= 3; ++x)
                    if (x != 2 || y != 2) {
                        EXPECT_EQ(10, image.rows[y][x]);
                        EXPECT_EQ(-10.0, field.rows[y][x]);
                    }
        }
        // Two filter results were made in this run, so the second result pool carries the suffix
        // 1.
        EXPECT_NE(nullptr, strstr(NewestPool()->fileName.data, "Convolution-Filter1.fpl"));
    });
}

// A constant field keeps its value under a mean, and only the interior is read (rows 1 to 3,
// columns 1 to 4 of the 6 x 5 field), because border values depend on the treatment chosen.
TEST_F(BatchImageOr2D, KernelsOfOnesAskTheInvalidTreatmentOnlyWith2DDataInThePool)
{
    Run([&] {
        ASSERT_TRUE(WriteImageFile(Path("c.img"), Ramp(6, 5, 40)));
        ASSERT_TRUE(WriteFieldFile(Path("c.bin"), FieldOf(6, 5, [](int, int) { return 3.25; })));
        FilePoolWindow* pool = ShownPool(workFolder, {"c.img", "c.bin"});

        // Lowpass 3x3 is a kernel of ones: asked, answered rigorous.
        ScriptSavingOptions(1, 0);
        ScriptDialog(kInvalidTreatment, [](DialogDriver& d) {
            // Radio option 0 of the treatment group is the one the comment above calls rigorous.
            d.SetRadio(kInvalidTreatment, 0, 0);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(14110));
        // No scripted dialog is left over, which proves the command really asked the treatment.
        EXPECT_EQ(0u, PendingScriptedDialogs());
        DoubleField mean = ReadFieldFile(Path("cFilter.bin"));
        ASSERT_EQ(6, mean.width);
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 4; ++x)
                EXPECT_NEAR(3.25, mean.rows[y][x], 1e-12);
        // The mean of a ramp is its centre value.
        ByteField ramp = Ramp(6, 5, 40);
        ByteField smooth = ReadImageFile(Path("cFilter.img"));
        ASSERT_EQ(6, smooth.width);
        // The check sits at an interior pixel, so the whole 3 x 3 neighbourhood of the ramp is
        // inside the image.
        EXPECT_EQ(ramp.rows[2][3], smooth.rows[2][3]);

        // Gauss is not: nothing more is asked (strict mode fails on it).
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 0);
        // No dialog is scripted, so this command passes only if it asks nothing beyond the saving
        // options.
        ASSERT_TRUE(SendCommand(14140));

        // The user's kernel is asked for, and as ones it asks the treatment.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 0);
        ScriptDialog("Filter Kernel", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        ScriptDialog(kInvalidTreatment, [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        // The kernel dialog is answered first and then the treatment dialog; both are consumed in
        // that order.
        ASSERT_TRUE(SendCommand(14300));
        EXPECT_EQ(0u, PendingScriptedDialogs());

        // The median in its "Median Filter" form, and with 2D data the
        // treatment; a cancel there ends the command before any file.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        // A snapshot of the folder is taken before the median, so any file the cancelled command
        // wrote would show up in Changed.
        auto before = Snapshot(workFolder);
        // The extra argument "Median" is what the outputs are named with; the image-only test
        // below reads cMedian.img.
        ScriptSavingOptions(1, 0, 0, 1, "Median");
        ScriptDialog("Median Filter", [](DialogDriver& d) {
            EXPECT_TRUE(d.IsShown("Repeat"));
            EXPECT_FALSE(HasItem(d, "Smooth Limit"));
            d.PressButton(DIALOG_OK);
        });
        // Cancelling the treatment dialog must end the command before any output is written.
        ScriptDialog(kInvalidTreatment, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(14400));
        EXPECT_TRUE(Changed(before, Snapshot(workFolder)).empty());
    });
}

// Only the median's dialog is scripted, so both commands must run on a pool of images without
// asking the treatment.
TEST_F(BatchImageOr2D, ImagePoolsAskNoTreatment)
{
    Run([&] {
        ASSERT_TRUE(WriteImageFile(Path("c.img"), Ramp(6, 5, 40)));
        FilePoolWindow* pool = ShownPool(workFolder, {"c.img"});
        ScriptSavingOptions(1, 0);
        ASSERT_TRUE(SendCommand(14110));
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 0, 0, 1, "Median");
        ScriptDialog("Median Filter", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        ASSERT_TRUE(SendCommand(14400));
        // The lowpass output carries the Filter suffix and the median output carries the Median
        // suffix given to ScriptSavingOptions.
        EXPECT_TRUE(Exists(Path("cFilter.img")));
        EXPECT_TRUE(Exists(Path("cMedian.img")));
    });
}

// The dialog's bounds come from the smaller image: 320 - 1 = 319 and 240 - 1 = 239.
TEST_F(BatchImageOr2D, ClipOffersTheSmallestSizeOfThePool)
{
    Run([&] {
        ByteField big = Ramp(640, 480), small = Ramp(320, 240, 7);
        ASSERT_TRUE(WriteImageFile(Path("big.img"), big));
        ASSERT_TRUE(WriteImageFile(Path("small.img"), small));
        ShownPool(workFolder, {"big.img", "small.img"});
        ScriptSavingOptions(1, 0);
        // The corners are given in reverse, (12, 21) and then (10, 20); the command orders them
        // and keeps both ends, so the clip is x 10..12 and y 20..21, which is 3 x 2.
        ScriptDialog("Point Coordinates", [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Valid Coordinates:  [0:0] [319:239]"));
            d.SetText("x1", 0, "12");
            d.SetText("y1", 0, "21");
            d.SetText("x2", 0, "10");
            d.SetText("y2", 0, "20");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2700));
        // Each file is clipped with the same range, and the clip is compared with its own source
        // at offset (10, 20).
        for (auto [name, source] : {std::pair<const char*, ByteField*>{"bigClip.img", &big},
                                    std::pair<const char*, ByteField*>{"smallClip.img", &small}}) {
            ByteField clip = ReadImageFile(Path(name));
            ASSERT_EQ(3, clip.width) << name;
            ASSERT_EQ(2, clip.height) << name;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(source->rows[20 + y][10 + x], clip.rows[y][x]);
        }
        // One clip result in this run, so the result pool has the suffix 0.
        EXPECT_NE(nullptr, strstr(NewestPool()->fileName.data, "Clip0.fpl"));
    });
}

TEST_F(BatchImageOr2D, SubstitutionSetsTheMaskedPixelsAndRefusesFilesOfAnotherSize)
{
    Run([&] {
        // 8 x 6 pixels: 6 mask bytes; bits 0, 9 and 47 set.
        std::string bytes(6, '\0');
        bytes[0] = 0x01;
        bytes[1] = 0x02;
        bytes[5] = char(0x80);
        ASSERT_TRUE(WriteWith(Path("m.msk"), [&](FILE* f) {
            // The mask file is a text header giving the byte count, then the 6 raw bytes.
            return fprintf(f, "ms %zu\n", bytes.size()) > 0 && fwrite(bytes.data(), 1, 6, f) == 6;
        }));
        ByteField image = Ramp(8, 6, 50);
        DoubleField field = FieldOf(8, 6, [](int x, int y) { return x - 0.5 * y; });
        ASSERT_TRUE(WriteImageFile(Path("a.img"), image));
        ASSERT_TRUE(WriteFieldFile(Path("b.bin"), field));
        ASSERT_TRUE(WriteImageFile(Path("c.img"), image));
        FilePoolWindow* pool = ShownPool(workFolder, {"a.img", "b.bin", "c.img"});
        // c.img changes its size after the pool probed it.
        ASSERT_TRUE(WriteImageFile(Path("c.img"), Ramp(4, 3)));

        ScriptSavingOptions(1, 0);
        ScriptDialog("Substitute Masked Values", [&](DialogDriver& d) {
            d.SetText("Substitution Value", 0, "7");
            // The item label holds trailing spaces and must be given exactly as the dialog names
            // it.
            d.SetText("Mask File         ", 0, Path("m.msk").c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(24520));
        ByteField masked = ReadImageFile(Path("aSubst.img"));
        DoubleField maskedField = ReadFieldFile(Path("bSubst.bin"));
        ASSERT_EQ(8, masked.width);
        ASSERT_EQ(8, maskedField.width);
        for (int k = 0; k < 48; ++k) {
            const int x = k % 8, y = k / 8;
            const bool set = k == 0 || k == 9 || k == 47;
            // Set bits take the value 7 and every other pixel keeps its source value; the 2D data
            // is masked the same way as the image.
            EXPECT_EQ(set ? 7 : image.rows[y][x], masked.rows[y][x]) << k;
            EXPECT_EQ(set ? 7.0 : field.rows[y][x], maskedField.rows[y][x]) << k;
        }
        // The file that is no longer the mask's size is invalid, not masked.
        EXPECT_FALSE(Exists(Path("cSubst.img")));
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\n  Invalid Image \"" + Path("cSubst.img") + "\""));
        // Only the two outputs that were written enter the result pool.
        EXPECT_EQ(2, NewestPool()->Count());

        // Entries of different stored sizes end the command at its box.
        ASSERT_TRUE(WriteImageFile(Path("d.img"), Ramp(8, 5)));
        pool = ShownPool(workFolder, {"a.img", "b.bin", "d.img"}, "other.fpl");
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Substitute Masked Values",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"d.img\".\n"
                         "The Images/2D-Data do not have all the Same Size",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(24520));
        wxArrayInt marked;
        // After the box the offending entry, index 2, is the only one selected in the pool's list.
        ASSERT_EQ(1, pool->panel->listBox->GetSelections(marked));
        EXPECT_EQ(2, marked[0]);
    });
}

// other.img is 5 x 4 against the pool's 6 x 4, so it is refused after being chosen.
TEST_F(BatchImageOr2D, SubtractAsksAFileOfThePoolsKindAndRefusesAnUnfitOne)
{
    Run([&] {
        ASSERT_TRUE(WriteImageFile(Path("a.img"), Ramp(6, 4, 100)));
        ASSERT_TRUE(WriteImageFile(Path("b.img"), Ramp(6, 4, 30)));
        ASSERT_TRUE(WriteImageFile(Path("other.img"), Ramp(5, 4)));
        ShownPool(workFolder, {"a.img", "b.img"});
        auto before = Snapshot(workFolder);

        // An image of another size: its box, nothing written.
        ScriptFileDialog(Path("other.img").c_str(), 0, [&](const FileDialogRequest& r) {
            EXPECT_STREQ("Choose an Image File to Subtract", r.title);
            EXPECT_EQ(workFolder, r.initialFolder ? r.initialFolder : "");
        });
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Subtract Image",
                         "The Image to Subtract is not Valid or does not have the Same Size",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(2551));
        // After the refusal the command's menu item is left unchecked.
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(2551));
        EXPECT_TRUE(Changed(before, Snapshot(workFolder)).empty());

        // One of the same size: |a - b| with the image type offered.
        ScriptFileDialog(Path("b.img").c_str());
        ScriptDialog("Saving Options For File Pool", [](DialogDriver& d) {
            d.SetRadio("Saving Mode", 0, 1);
            d.SetRadio("Saving Format", 0, 1);
            // For a pool of images the binary image type is offered; the group test below sees it
            // disabled for 2D data.
            EXPECT_TRUE(d.IsEnabled("Binary Image File Type", 0));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2551));
        ByteField difference = ReadImageFile(Path("aSub.img"));
        ASSERT_EQ(6, difference.width);
        EXPECT_EQ(70, difference.rows[3][5]);
        EXPECT_EQ(0, ReadImageFile(Path("bSub.img")).rows[1][1]);
        EXPECT_NE(nullptr, strstr(NewestPool()->fileName.data, "Subtract0.fpl"));
    });
}

// The spectrum has the pool's 4 x 3 size, so it is refused for its kind alone.
TEST_F(BatchImageOr2D, SubtractRefusesASpectrumAndAPoolOfBothKinds)
{
    Run([&] {
        ASSERT_TRUE(WriteFieldFile(Path("a.bin"), FieldOf(4, 3, [](int x, int) { return x; })));
        ASSERT_TRUE(WriteFieldFile(Path("f.frq"),
                                   FieldOf(4, 3, [](int, int) { return 1.0; }, KIND_FREQUENCY)));
        ASSERT_TRUE(WriteImageFile(Path("i.img"), Ramp(4, 3)));
        ShownPool(workFolder, {"a.bin"});
        auto before = Snapshot(workFolder);
        ScriptFileDialog(Path("f.frq").c_str(), 0, [](const FileDialogRequest& r) {
            EXPECT_STREQ("Choose a 2D-Data File to Subtract", r.title);
        });
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Subtract 2D-Data",
                         "The 2D-Data to Subtract is not Valid or does not have the Same Size",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(2551));

        // A pool mixing images and 2D data is refused before any file dialog, which is why none is
        // scripted.
        ShownPool(workFolder, {"a.bin", "i.img"}, "both.fpl");
        ScriptMessageBox(MSG_ERROR, "Filepool Error",
                         "Selected Operation can be Applied either to Images or to 2D-Data",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(2551));
        EXPECT_TRUE(Changed(before, Snapshot(workFolder)).empty());
    });
}

// One run of the group subtraction: count entries, the group size, and the radio choice for the
// argument position. In outputs, each pair gives the entry an output is named after and the entry
// subtracted from it.
struct GroupCase {
    int count, groupSize, position;
    // Per output: the entry it is named after and the reference.
    std::vector<std::pair<int, int>> outputs;
};

TEST_F(BatchImageOr2D, GroupSubtractionWorksOnWholeGroupsAndNamesEachOutputAfterItsEntry)
{
    Run([&] {
        // With position 0 the last entry of a group is the reference; with position 1 it is the
        // first. Entries that do not fill a whole group get no output, such as entry 6 with groups
        // of 3, and 8 and 9 with groups of 4.
        const GroupCase cases[] = {
            {6, 2, 0, {{0, 1}, {2, 3}, {4, 5}}},
            {6, 2, 1, {{1, 0}, {3, 2}, {5, 4}}},
            {7, 3, 0, {{0, 2}, {1, 2}, {3, 5}, {4, 5}}},
            {10, 4, 0, {{0, 3}, {1, 3}, {2, 3}, {4, 7}, {5, 7}, {6, 7}}},
        };
        int counter = 0;
        for (const GroupCase& c : cases) {
            // Each case works in its own folder, so the snapshot holds only that case's outputs;
            // the counter also gives each case's result-pool suffix.
            const std::string folder = Path("g" + std::to_string(counter));
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
            std::vector<std::string> files;
            for (int k = 0; k < c.count; ++k) {
                files.push_back("a" + std::to_string(k) + ".bin");
                ASSERT_TRUE(WriteFieldFile(folder + "/" + files.back(),
                                           FieldOf(3, 2, [k](int x, int) { return k * k + x; })));
            }
            ShownPool(folder, files);
            auto before = Snapshot(folder);
            ScriptDialog("In-FilePool Subtraction", [&](DialogDriver& d) {
                d.SetText("Subtraction Group Size (i)", 0, std::to_string(c.groupSize).c_str());
                d.SetRadio("Argument Position", 0, c.position);
                d.PressButton(DIALOG_OK);
            });
            ScriptDialog("Saving Options For File Pool", [](DialogDriver& d) {
                d.SetRadio("Saving Mode", 0, 1);
                d.SetRadio("Saving Format", 0, 1);
                // For a 2D-data pool the binary image type is disabled.
                EXPECT_FALSE(d.IsEnabled("Binary Image File Type", 0));
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(25621));

            std::vector<std::string> expected;
            for (auto [entry, reference] : c.outputs) {
                const std::string name = "a" + std::to_string(entry) + "Subi.bin";
                expected.push_back(name);
                DoubleField d = ReadFieldFile(folder + "/" + name);
                ASSERT_EQ(3, d.width) << name;
                EXPECT_EQ(double(entry * entry - reference * reference), d.rows[1][2]) << name;
            }
            std::vector<std::string> written = Changed(before, Snapshot(folder));
            // The expected names are sorted so they can equal the list Changed returns, which must
            // hold these outputs and nothing else.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, written);
            FilePoolWindow* result = NewestPool();
            EXPECT_EQ(folder + "/GroupSubtract" + std::to_string(counter) + ".fpl",
                      result->fileName.data);
            // The result pool lists the outputs in group order, each named after its entry.
            ASSERT_EQ(int(c.outputs.size()), result->Count());
            for (size_t i = 0; i < c.outputs.size(); ++i)
                EXPECT_EQ("a" + std::to_string(c.outputs[i].first) + "Subi.bin",
                          EntryName(result, int(i)));
            ++counter;
        }
        // In the first case, entry a4 of g0 appears as a file worked on.
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nSubtract: Working on File \"" + Path("g0/a4.bin") + "\""));
    });
}

TEST_F(BatchImageOr2D, GroupSubtractionWritesNothingForAnUnreadableReference)
{
    Run([&] {
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(WriteImageFile(Path("i" + std::to_string(k) + ".img"), Ramp(4, 3, 10 * k)));
        // The dialog is accepted with its defaults; the invalid names i0Subi and i2Subi show pairs
        // (0, 1) and (2, 3), with the second entry of each pair as the reference.
        ShownPool(workFolder, {"i0.img", "i1.img", "i2.img", "i3.img"});
        // The reference of the second group is gone; that of the first has
        // another size.
        ASSERT_EQ(0, unlink(Path("i3.img").c_str()));
        ASSERT_TRUE(WriteImageFile(Path("i1.img"), Ramp(5, 3)));
        auto before = Snapshot(workFolder);
        ScriptDialog("In-FilePool Subtraction", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        ScriptSavingOptions(1, 0);
        // The box is titled with the path of the missing reference; its text is not checked.
        ScriptMessageBox(MSG_ERROR, Path("i3.img").c_str(), nullptr, ANSWER_OK);
        const int pools = PoolCount();
        ASSERT_TRUE(SendCommand(25621));
        // Neither group yields a file, one for a missing reference and one for a size mismatch,
        // and no result pool is opened.
        EXPECT_TRUE(Changed(before, Snapshot(workFolder)).empty());
        EXPECT_EQ(pools, PoolCount());
        const std::string protocol = ProtocolText();
        EXPECT_NE(std::string::npos, protocol.find("\n  Invalid Image \"" + Path("i0Subi.img") + "\""));
        EXPECT_NE(std::string::npos, protocol.find("\n  Invalid Image \"" + Path("i2Subi.img") + "\""));
    });
}

TEST_F(BatchImageOr2D, GroupSubtractionNeedsOneKindOfData)
{
    Run([&] {
        ASSERT_TRUE(WriteImageFile(Path("i.img"), Ramp(4, 3)));
        ASSERT_TRUE(WriteFieldFile(Path("d.bin"), FieldOf(4, 3, [](int, int) { return 1.0; })));
        ASSERT_TRUE(WriteArrayFile(Path("p.pjn"), ArrayOf({1, 2, 3})));
        auto before = Snapshot(workFolder);
        ShownPool(workFolder, {"i.img", "d.bin"});
        ScriptDialog("In-FilePool Subtraction", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        ScriptMessageBox(MSG_ERROR, "Filepool Error",
                         "Selected Operation can be Applied either to Images or to 2D-Data",
                         ANSWER_OK);
        // The dialog comes first, and the mixed kinds are refused after it.
        ASSERT_TRUE(SendCommand(25621));

        // 1D data only: the dialog, then nothing at all.
        ShownPool(workFolder, {"p.pjn"}, "oned.fpl");
        ScriptDialog("In-FilePool Subtraction", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        const int pools = PoolCount();
        // With 1D data only, the dialog is followed by no box, no file and no pool.
        ASSERT_TRUE(SendCommand(25621));
        EXPECT_EQ(pools, PoolCount());
        EXPECT_TRUE(Changed(before, Snapshot(workFolder)).empty());
    });
}

namespace {

// These are kept at namespace scope because the handler is a plain function with no other place to
// put what it captured.
std::vector<std::string> theShownPaths;
wxWindow* theShowParent = nullptr;

// Copies the request's parent and each path until an entry whose data is null or empty; it returns
// nullptr, so no window is made.
ChildWindow* CaptureSlideShow(SlideShowRequest& request)
{
    theShowParent = request.parent;
    for (const NewString* p = request.paths; p->data && *p->data; ++p)
        theShownPaths.push_back(p->data);
    return nullptr;
}

}  // namespace

TEST_F(BatchImageOr2D, AddToSlideShowHandsEveryEntryInListOrderAndWritesNothing)
{
    Run([&] {
        // The slide-show role is routed to the capture, so the command's request is recorded
        // instead of opening a window.
        RegisterRole<SlideShowRequest>(Role::SlideShowOfFiles, CaptureSlideShow);
        std::vector<std::string> files = {"i0.img", "d0.bin", "i1.img", "d1.bin", "i2.img"};
        for (const std::string& f : files)
            ASSERT_TRUE(f[0] == 'i' ? WriteImageFile(Path(f), Ramp(4, 3))
                                    : WriteFieldFile(Path(f), FieldOf(4, 3, [](int, int) { return 0.0; })));
        FilePoolWindow* pool = ShownPool(workFolder, files);
        auto before = Snapshot(workFolder);
        const int pools = PoolCount();
        ASSERT_TRUE(SendCommand(3702));
        // Every entry is handed over in list order, with images and 2D data interleaved as in the
        // pool.
        ASSERT_EQ(files.size(), theShownPaths.size());
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(Path(files[i]), theShownPaths[i]);
        // The slide show gets the pool's frame as its parent.
        EXPECT_EQ(pool->frame, theShowParent);
        EXPECT_EQ(pools, PoolCount());
        EXPECT_TRUE(Changed(before, Snapshot(workFolder)).empty());

        // 1D data cannot be shown: the type check's box.
        ASSERT_TRUE(WriteArrayFile(Path("p.pjn"), ArrayOf({1, 2, 3})));
        ShownPool(workFolder, {"i0.img", "p.pjn"}, "oned.fpl");
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Add to Flipping Window",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"p.pjn\".\n",
                         ANSWER_OK);
        // Paths from the first run are cleared, so an empty list afterwards proves the type check
        // stopped the command before the handler.
        theShownPaths.clear();
        ASSERT_TRUE(SendCommand(3702));
        EXPECT_TRUE(theShownPaths.empty());
    });
}
