// The batch commands on 2D data through the menus of a shown pool: the
// files they write (known answers on small fields), the result pools and
// their titles, the remembered answers, the checks before the first file,
// and the two Mean Value windows.
#include "poolwindow/batchtesting.h"

#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/progress.h"
#include "data/arrays.h"
#include "data/palette.h"
#include "filepool/batch.h"

#include <wx/stattext.h>

#include <cmath>
#include <limits>

using namespace batchtest;

namespace {

// Command ids of the 2D batch commands that the tests send.
const int kAddConstant = 2211;
const int kShiftMinimum = 2221, kShiftMaximum = 2222, kShiftAverage = 2223;
const int kRemoveTilt = 2231, kRemoveFittedTilt = 2232, kDerivativeX = 2233;
const int kAddData = 2251, kMultiplyData = 2252;
const int kMeanValue = 2260;
const int kSelectiveMedian = 14500, kAdaptiveMedian = 14550, kTrigonometric = 14560,
          kSelectiveSmoothing = 14600;

// Every value of the file at path is expected(x, y).
void ExpectValues(const std::string& path, int w, int h,
                  const std::function<double(int, int)>& expected, double tolerance = 1e-12)
{
    SCOPED_TRACE(path);
    DoubleField back = ReadFieldFile(path);
    ASSERT_EQ(w, back.width);
    ASSERT_EQ(h, back.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(expected(x, y), back.rows[y][x], tolerance) << x << "," << y;
}

// A null entry name becomes the empty string, so the comparisons never get a null pointer.
std::string EntryName(FilePoolWindow* pool, int i)
{
    const char* name = pool->pool.entries.At(i).name.data;
    return name ? name : "";
}

// The lines selected in the pool's list box, as indices from 0.
std::vector<int> MarkedLines(FilePoolWindow* pool)
{
    wxArrayInt marked;
    pool->panel->listBox->GetSelections(marked);
    return std::vector<int>(marked.begin(), marked.end());
}

// Searches depth first through all descendants of window for a static text whose UTF-8 label
// equals text exactly.
bool HasMessage(wxWindow* window, const std::string& text)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            if (std::string(label->GetLabel().utf8_str()) == text)
                return true;
        if (HasMessage(child, text))
            return true;
    }
    return false;
}

// Scripts the next dialog with this title (null when none is given) to be accepted unchanged.
void PressOk(const char* title)
{
    ScriptDialog(title, [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
}

// The titles of the progress windows that a run opens, without a window.
std::vector<std::string>& ProgressTitles()
{
    static std::vector<std::string> titles;
    return titles;
}

// Progress implementation installed by the filter test. It returns 1 on a finish and 0 otherwise,
// and sets the handle to null when a progress finishes.
int RecordingProgress(ProgressFrame** handle, const char* title, int mode, int, int,
                      const char* const*)
{
    static int window;
    if (IsProgressFinish(mode)) {
        *handle = nullptr;
        return 1;
    }
    // Only the call that opens a progress, while the handle is still null, records its title, so
    // each run adds one title however often it updates.
    if (!*handle && title)
        ProgressTitles().push_back(title);
    *handle = reinterpret_cast<ProgressFrame*>(&window);
    return 0;
}

// The fields that the Mean Value command hands to the 2D-data role.
struct ShownField {
    std::string title;
    const unsigned char* palette;
    int kind;
    DoubleField field;
};

// Filled in the order the fields are handed over; the mean tests expect the mean first and the
// deviation second.
std::vector<ShownField>& ShownFields()
{
    static std::vector<ShownField> shown;
    return shown;
}

// Records the title (empty when null), the palette, the kind and field.Copy(), and returns null
// instead of a window.
ChildWindow* CaptureField(FieldWindowRequest& request)
{
    ShownFields().push_back({request.title ? request.title : "", request.palette, request.kind,
                             request.field.Copy()});
    return nullptr;
}

}  // namespace

class Batch2DTest : public GuiTest {};

TEST_F(Batch2DTest, AddConstantWritesTaggedCopiesAndRemembersTheTypedText)
{
    Run([&] {
        const std::string d = workFolder;
        // run2 holds -f, so run2's values run from -1 down to -12.
        auto f = [](int x, int y) { return 1.0 + x + 4.0 * y; };  // 1 .. 12
        ASSERT_TRUE(WriteFieldFile(d + "/run1.pha", FieldOf(4, 3, f, KIND_PHASE)));
        ASSERT_TRUE(WriteFieldFile(d + "/run2.pha",
                                   FieldOf(4, 3, [&](int x, int y) { return -f(x, y); }, KIND_PHASE)));
        FilePoolWindow* pool = ShownPool(d, {"run1.pha", "run2.pha"});
        const int counter = theFilePoolCounter;

        // No tag is given, so the outputs are named with Add: run1.pha becomes run1Add.pha.
        ScriptSavingOptions(1, 1, 0);
        // The first run proposes "0".
        ScriptDialog("Filepool Input: Add Constant", [](DialogDriver& dd) {
            EXPECT_EQ("0", dd.GetText("", 0));
            dd.SetText("", 0, "2.5");
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kAddConstant));
        ExpectValues(d + "/run1Add.pha", 4, 3, [&](int x, int y) { return f(x, y) + 2.5; });
        ExpectValues(d + "/run2Add.pha", 4, 3, [&](int x, int y) { return 2.5 - f(x, y); });
        // The written file keeps the phase kind and carries the binary flag.
        EXPECT_EQ(KIND_PHASE | FILE_BINARY, ThisFileKindOf((d + "/run1Add.pha").c_str()));

        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        // The result pool's name ends with the counter as it was before the run, and the counter
        // then rises by one.
        EXPECT_EQ(d + "/2D-Add-Constant" + std::to_string(counter) + ".fpl", result->fileName.data);
        EXPECT_EQ(counter + 1, theFilePoolCounter);
        ASSERT_EQ(2, result->Count());
        EXPECT_EQ("run1Add.pha", EntryName(result, 0));
        EXPECT_EQ(KIND_PHASE | FILE_BINARY, result->pool.entries.At(1).type);
        std::string protocol = ProtocolText();
        EXPECT_NE(std::string::npos,
                  protocol.find("\nAdd Constant: Working on File \"" + d + "/run2.pha\"" +
                                "\n  Created File: \"" + d + "/run2Add.pha\""));

        // The next run proposes the text typed last; "MAX" adds each
        // file's own maximum.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0);
        ScriptDialog("Filepool Input: Add Constant", [](DialogDriver& dd) {
            EXPECT_EQ("2.5", dd.GetText("", 0));
            dd.SetText("", 0, "MAX");
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kAddConstant));
        // run1's maximum is f(3, 2) = 12, so 12 is added. run2's maximum is -f(0, 0) = -1, so its
        // values become -f - 1.
        ExpectValues(d + "/run1Add.pha", 4, 3, [&](int x, int y) { return f(x, y) + 12.0; });
        ExpectValues(d + "/run2Add.pha", 4, 3, [&](int x, int y) { return -f(x, y) - 1.0; });
    });
}

// "nan" is a word of the number notation, so the prompt takes it; the
// addition refuses it for every file, and no file may then be reported
// as created with its data unchanged.
TEST_F(Batch2DTest, AConstantThatIsNoValueWritesNoFile)
{
    Run([&] {
        const std::string d = workFolder;
        ASSERT_TRUE(WriteFieldFile(d + "/a.pha", FieldOf(4, 3, [](int x, int) { return x; }, KIND_PHASE)));
        FilePoolWindow* pool = ShownPool(d, {"a.pha"});
        const int counter = theFilePoolCounter;
        // Comparing the snapshots shows that no file in the folder was written or altered.
        auto before = Snapshot(d);
        ScriptSavingOptions(1, 1, 0);
        ScriptDialog("Filepool Input: Add Constant", [](DialogDriver& dd) {
            dd.SetText("", 0, "nan");
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kAddConstant));
        EXPECT_TRUE(Changed(before, Snapshot(d)).empty());
        EXPECT_EQ(pool, NewestPool());
        EXPECT_EQ(counter, theFilePoolCounter);
        std::string protocol = ProtocolText();
        // The file is logged as invalid under the name it would have had, and no file is reported
        // as created.
        EXPECT_NE(std::string::npos, protocol.find("\n  Invalid 2D-Data \"" + d + "/aAdd.pha\""));
        EXPECT_EQ(std::string::npos, protocol.find("Created File"));
    });
}

// id is the command, tag is appended to output names, and title is the result pool's base name.
struct ShiftCase {
    int id;
    const char* tag;
    const char* title;
    double shift;  // subtracted from every value
};

// Values from 2 to 10, most of them near 2: the average shift moves the
// middle of the range, not the mean, to zero.
TEST_F(Batch2DTest, ShiftsMoveTheExtremesOrTheMiddleOfTheRangeToZero)
{
    // f runs from 2 where x * y = 0 up to 10 at x = 3, y = 2. The average shift is (2 + 10) / 2 =
    // 6, while the mean of the twelve values is 2 + 8 * 1.5 / 6 = 4.
    const ShiftCase cases[] = {
        {kShiftMinimum, "Min0", "2D-Data-Minimum-Zero", 2.0},
        {kShiftMaximum, "Max0", "2D-Data-Maximum-Zero", 10.0},
        {kShiftAverage, "Avg0", "2D-Data-Average-Zero", 6.0},
    };
    Run([&] {
        const std::string d = workFolder;
        auto f = [](int x, int y) { return 2.0 + 8.0 * x * y / 6.0; };
        ASSERT_TRUE(WriteFieldFile(d + "/run1.bin", FieldOf(4, 3, f)));
        FilePoolWindow* pool = ShownPool(d, {"run1.bin"});
        for (const ShiftCase& c : cases) {
            SCOPED_TRACE(c.tag);
            // Read before each run, because the result pool's name uses the counter as it was
            // then.
            const int counter = theFilePoolCounter;
            ASSERT_TRUE(ActivateFrame(pool->frame));
            ScriptSavingOptions(1, 1, 0);
            ASSERT_TRUE(SendCommand(c.id));
            FilePoolWindow* result = NewestPool();
            ASSERT_NE(pool, result);
            EXPECT_EQ(d + "/" + c.title + std::to_string(counter) + ".fpl", result->fileName.data);
            ASSERT_EQ(1, result->Count());
            std::string name = EntryName(result, 0);
            // Compares the name up to the dot after the tag; the extension is not checked.
            EXPECT_EQ(std::string("run1") + c.tag + ".", name.substr(0, 5 + strlen(c.tag)));
            ExpectValues(d + "/" + name, 4, 3, [&](int x, int y) { return f(x, y) - c.shift; });
        }
    });
}

// The points must lie in the smallest file of the pool; each file loses
// the plane through its own values there.
TEST_F(Batch2DTest, RemoveLinearTiltAsksPointsInTheSmallestFileAndRemovesPlanes)
{
    Run([&] {
        const std::string d = workFolder;
        // small holds twice the plane, so each file has a plane of its own to remove.
        auto plane = [](int x, int y) { return 5.0 + 0.3 * x - 0.2 * y; };
        ASSERT_TRUE(WriteFieldFile(d + "/big.bin", FieldOf(120, 90, plane)));
        ASSERT_TRUE(WriteFieldFile(d + "/small.bin", FieldOf(100, 80, [&](int x, int y) {
                                       return 2.0 * plane(x, y);
                                   })));
        ShownPool(d, {"big.bin", "small.bin"});
        ScriptSavingOptions(1, 1, 0);
        ScriptDialog("Plane 3 Points", [](DialogDriver& dd) {
            // The valid range comes from small's 100 x 80 size, not from big's.
            EXPECT_TRUE(HasMessage(&dd.box, "Valid Range:  [0:0] [99:79]"));
            // The points are (100, 79), (0, 0) and (99, 0). x1 = 100 is one past the range, so OK
            // brings up the scripted error box and the dialog stays open; x1 is then set to 99 and
            // OK accepted.
            const char* outside[6] = {"100", "79", "0", "0", "99", "0"};
            for (int i = 0; i < 6; ++i)
                dd.SetText((std::string(i % 2 ? "y" : "x") + std::to_string(i / 2 + 1)).c_str(), 0,
                           outside[i]);
            ScriptMessageBox(MSG_ERROR, nullptr, nullptr, ANSWER_OK);
            dd.PressButton(DIALOG_OK);
            EXPECT_TRUE(dd.IsOpen());
            dd.SetText("x1", 0, "99");
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kRemoveTilt));
        // No scripted box is left waiting, so the error box did appear.
        EXPECT_EQ(0u, PendingScriptedBoxes());
        ExpectValues(d + "/bigTilt.bin", 120, 90, [](int, int) { return 0.0; }, 1e-9);
        ExpectValues(d + "/smallTilt.bin", 100, 80, [](int, int) { return 0.0; }, 1e-9);
    });
}

// The fit mask has the size of the smallest file: it is used as it is
// there, and a larger file gets it in its top-left corner.
TEST_F(Batch2DTest, RemoveFittedTiltFitsTheMaskedCornerOfEachFile)
{
    Run([&] {
        const std::string d = workFolder;
        auto plane = [](int x, int y) { return 2.0 + 0.5 * x - 1.5 * y; };
        ASSERT_TRUE(WriteFieldFile(d + "/a.bin", FieldOf(4, 3, plane)));
        ASSERT_TRUE(WriteFieldFile(d + "/b.bin", FieldOf(6, 5, [&](int x, int y) {
                                       return plane(x, y) + (x < 4 && y < 3 ? 0.0 : 100.0);
                                   })));
        // A 4 x 3 mask needs 12 bits, which round up to (12 + 7) / 8 = 2 bytes; 0xFF and 0x0F
        // together set 12 bits, as many as a has pixels.
        ByteArray mask;
        mask.Create((4 * 3 + 7) / 8, true);
        mask.data[0] = 0xFF;
        mask.data[1] = 0x0F;
        ASSERT_TRUE(WriteWith(d + "/fit.msk", [&](FILE* file) { return mask.Write(file); }));
        ShownPool(d, {"a.bin", "b.bin"});
        ScriptSavingOptions(1, 1, 0);
        ScriptDialog("Remove Fitted Ramp", [&](DialogDriver& dd) {
            dd.SetText("Fit Mask", 0, (d + "/fit.msk").c_str());
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kRemoveFittedTilt));
        ExpectValues(d + "/aFTilt.bin", 4, 3, [](int, int) { return 0.0; }, 1e-9);
        // In b the top-left 4 x 3 corner holds the plane, so fitting and removing it there leaves
        // 0 there and 100 everywhere else.
        ExpectValues(d + "/bFTilt.bin", 6, 5,
                     [](int x, int y) { return x < 4 && y < 3 ? 0.0 : 100.0; }, 1e-9);
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nRemove Fitted Linear Tilt: Working on File \"" + d + "/b.bin\""));
    });
}

// The derivative of a phase file keeps the file's name and format but
// holds general 2D data, and the result pool lists it as such.  The id
// has no menu entry: it is handed to the pool's frame as the menus would.
TEST_F(Batch2DTest, DerivativeOfARampIsItsSlopeAsGeneral2DData)
{
    Run([&] {
        const std::string d = workFolder;
        // The derivative along x of 0.75x is 0.75 everywhere, edge columns included.
        ASSERT_TRUE(WriteFieldFile(d + "/run.pha", FieldOf(4, 3, [](int x, int) { return 0.75 * x; }, KIND_PHASE)));
        FilePoolWindow* pool = ShownPool(d, {"run.pha"});
        const int counter = theFilePoolCounter;
        ScriptSavingOptions(1, 0, 0);
        pool->frame->OnMenuCommand(kDerivativeX);  // no menu item: neither enabled nor disabled
        ExpectValues(d + "/runDiff.pha", 4, 3, [](int, int) { return 0.75; });
        EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, ThisFileKindOf((d + "/runDiff.pha").c_str()));
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        ASSERT_EQ(1, result->Count());
        EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, result->pool.entries.At(0).type);
        EXPECT_EQ(d + "/Differentiate" + std::to_string(counter) + ".fpl", result->fileName.data);
    });
}

// The Mean Value windows are read where the command hands them over.
class Batch2DMeanTest : public Batch2DTest {
protected:
    // The capture is registered after the base SetUp, so the Mean Value fields reach CaptureField.
    void SetUp() override
    {
        Batch2DTest::SetUp();
        RegisterRole<FieldWindowRequest>(Role::DataOfField, CaptureField);
    }
};

// Values 1, 2 and 6 at one pixel, 10 at every other: mean 3 and deviation
// sqrt(7) there, 10 and 0 elsewhere; nothing written, no pool.
TEST_F(Batch2DMeanTest, MeanValueShowsMeanAndSampleDeviationInTwoWindows)
{
    Run([&] {
        const std::string d = workFolder;
        const double at[3] = {1.0, 2.0, 6.0};
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            names.push_back("m" + std::to_string(i + 1) + ".bin");
            ASSERT_TRUE(WriteFieldFile(d + "/" + names.back(), FieldOf(4, 3, [&](int x, int y) {
                                           return x == 1 && y == 1 ? at[i] : 10.0;
                                       })));
        }
        FilePoolWindow* pool = ShownPool(d, names);
        const int counter = theFilePoolCounter;
        // The snapshot shows that Mean Value writes no file.
        auto before = Snapshot(d);
        ASSERT_TRUE(SendCommand(kMeanValue));
        EXPECT_TRUE(Changed(before, Snapshot(d)).empty());
        EXPECT_EQ(pool, NewestPool());
        EXPECT_EQ(counter, theFilePoolCounter);
        ASSERT_EQ(2u, ShownFields().size());
        const ShownField& mean = ShownFields()[0];
        const ShownField& sigma = ShownFields()[1];
        EXPECT_EQ(d + "/m1-Mean.bin", mean.title);
        EXPECT_EQ(d + "/m1-Sigma.bin", sigma.title);
        // The mean is handed over with the order palette and the deviation with the grey palette;
        // both are compared by pointer.
        EXPECT_EQ(theBuiltinPalettes(PALETTE_ORDER), mean.palette);
        EXPECT_EQ(theBuiltinPalettes(PALETTE_GREY), sigma.palette);
        EXPECT_EQ(KIND_2D_DATA, mean.kind);
        ASSERT_EQ(4, mean.field.width);
        ASSERT_EQ(3, sigma.field.height);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                bool pixel = x == 1 && y == 1;
                EXPECT_DOUBLE_EQ(pixel ? 3.0 : 10.0, mean.field.rows[y][x]);
                EXPECT_NEAR(pixel ? std::sqrt(7.0) : 0.0, sigma.field.rows[y][x], 1e-14);
            }
        // The protocol names the third file too, so all three were worked on.
        EXPECT_NE(std::string::npos, ProtocolText().find("\nMean Value: Working on File \"" + d + "/m3.bin\""));
    });
}

// A file that no longer reads is passed over: the mean and deviation of
// the other four; over one file the deviation is +infinity everywhere.
TEST_F(Batch2DMeanTest, MeanValuePassesOverAnUnreadableFileAndGivesInfinityForOne)
{
    Run([&] {
        const std::string d = workFolder;
        std::vector<std::string> names;
        for (int i = 1; i <= 5; ++i) {
            names.push_back("v" + std::to_string(i) + ".bin");
            ASSERT_TRUE(WriteFieldFile(d + "/" + names.back(), FieldOf(4, 3, [i](int, int) { return double(i); })));
        }
        FilePoolWindow* pool = ShownPool(d, names);
        // v3 is cut short after the pool recorded its size.
        std::string text = FileText(d + "/v3.bin");
        ASSERT_TRUE(WriteWith(d + "/v3.bin", [&](FILE* file) {
            return fwrite(text.data(), 1, text.size() / 2, file) == text.size() / 2;
        }));
        ASSERT_TRUE(SendCommand(kMeanValue));
        ASSERT_EQ(2u, ShownFields().size());
        // 1, 2, 4, 5: mean 3, sample variance 10 / 3.
        EXPECT_DOUBLE_EQ(3.0, ShownFields()[0].field.rows[2][3]);
        EXPECT_NEAR(std::sqrt(10.0 / 3.0), ShownFields()[1].field.rows[0][0], 1e-14);
        // The unreadable file is passed over without being logged as invalid data.
        EXPECT_EQ(std::string::npos, ProtocolText().find("Invalid 2D-Data"));

        ShownFields().clear();
        // A pool of one file; with a single value the deviation has nothing to divide by.
        FilePoolWindow* one = ShownPool(d, {"v1.bin"}, "one.fpl");
        ASSERT_TRUE(ActivateFrame(one->frame));
        ASSERT_TRUE(SendCommand(kMeanValue));
        ASSERT_EQ(2u, ShownFields().size());
        EXPECT_EQ(d + "/v1-Sigma.bin", ShownFields()[1].title);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(std::numeric_limits<double>::infinity(), ShownFields()[1].field.rows[y][x]);
        (void)pool;
    });
}

TEST_F(Batch2DTest, AddDataWithTheSameSizeAddsTheOperandToEveryFile)
{
    Run([&] {
        const std::string d = workFolder;
        // b holds 3f, so each file's sum is checked with its own factor.
        auto f = [](int x, int y) { return x - 2.0 * y; };
        auto g = [](int x, int y) { return 0.5 * x * y; };
        ASSERT_TRUE(WriteFieldFile(d + "/a.bin", FieldOf(4, 3, f)));
        ASSERT_TRUE(WriteFieldFile(d + "/b.bin", FieldOf(4, 3, [&](int x, int y) { return 3.0 * f(x, y); })));
        ASSERT_TRUE(WriteFieldFile(d + "/op.bin", FieldOf(4, 3, g)));
        FilePoolWindow* pool = ShownPool(d, {"a.bin", "b.bin"});
        const int counter = theFilePoolCounter;
        // The operand is chosen through the file dialog, whose title is checked in the callback.
        ScriptFileDialog((d + "/op.bin").c_str(), 1, [](const FileDialogRequest& r) {
            EXPECT_STREQ("Choose a 2D-Data File to Add", r.title);
        });
        ScriptSavingOptions(1, 1, 0);
        ASSERT_TRUE(SendCommand(kAddData));
        // The menu item is left unchecked after the run.
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(kAddData));
        ExpectValues(d + "/aAdd.bin", 4, 3, [&](int x, int y) { return f(x, y) + g(x, y); });
        ExpectValues(d + "/bAdd.bin", 4, 3, [&](int x, int y) { return 3.0 * f(x, y) + g(x, y); });
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        EXPECT_EQ(d + "/Add" + std::to_string(counter) + ".fpl", result->fileName.data);
    });
}

// A spectrum of the right size is no operand: its box, nothing asked
// after it, nothing written, and the menu item left unchecked.
TEST_F(Batch2DTest, AddDataRefusesASpectrumAsOperand)
{
    Run([&] {
        const std::string d = workFolder;
        ASSERT_TRUE(WriteFieldFile(d + "/a.bin", FieldOf(4, 3, [](int x, int) { return x; })));
        // Same 4 x 3 size, but of spectrum kind.
        ASSERT_TRUE(WriteFieldFile(d + "/spectrum.bin", FieldOf(4, 3, [](int, int) { return 1.0; }, KIND_FREQUENCY)));
        FilePoolWindow* pool = ShownPool(d, {"a.bin"});
        auto before = Snapshot(d);
        ScriptFileDialog((d + "/spectrum.bin").c_str());
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Add 2D-Data",
                         "The 2D-Data to Add is not Valid or does not have the Same Size", ANSWER_OK);
        ASSERT_TRUE(SendCommand(kAddData));
        // The scripted error box was shown.
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(kAddData));
        EXPECT_TRUE(Changed(before, Snapshot(d)).empty());
        EXPECT_EQ(pool, NewestPool());
    });
}

// Files of different recorded sizes: the box names the first that
// differs, whose line is then the only one marked; no file is asked for.
TEST_F(Batch2DTest, MultiplyDataRefusesFilesOfDifferentSizes)
{
    Run([&] {
        const std::string d = workFolder;
        ASSERT_TRUE(WriteFieldFile(d + "/a.bin", FieldOf(4, 3, [](int, int) { return 1.0; })));
        ASSERT_TRUE(WriteFieldFile(d + "/b.bin", FieldOf(4, 3, [](int, int) { return 1.0; })));
        ASSERT_TRUE(WriteFieldFile(d + "/c.bin", FieldOf(5, 3, [](int, int) { return 1.0; })));
        ASSERT_TRUE(WriteFieldFile(d + "/e.bin", FieldOf(4, 2, [](int, int) { return 1.0; })));
        // c differs in width and e in height; the box names only c, the first that differs.
        FilePoolWindow* pool = ShownPool(d, {"a.bin", "b.bin", "c.bin", "e.bin"});
        pool->panel->listBox->SetSelection(0);
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Multiply",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"c.bin\".\n"
                         "The 2D-Data Files do not have all the Same Size",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(kMultiplyData));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(std::vector<int>{2}, MarkedLines(pool));
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(kMultiplyData));
    });
}

// phaseOnly marks a filter that refuses general 2D data.
struct FilterCase {
    int id;
    const char* progressTitle;
    bool phaseOnly;
};

// The filters run under their own progress titles; the two phase filters
// leave every file of general 2D data invalid, so no pool follows.
TEST_F(Batch2DTest, FiltersRunUnderTheirTitlesAndPhaseFiltersRefuseGeneralData)
{
    const FilterCase cases[] = {
        {kSelectiveMedian, "Filepool: Selective Median Filter", false},
        {kAdaptiveMedian, "Filepool: Adaptive Median Filter", true},
        {kTrigonometric, "Filepool: Trigonometric Filter", true},
        {kSelectiveSmoothing, "Filepool: Selective Smoothing Filter", false},
    };
    Run([&] {
        // Progress is recorded for the whole run; SetProgressImpl(nullptr) at the end removes the
        // replacement.
        SetProgressImpl(RecordingProgress);
        const std::string d = workFolder;
        ASSERT_TRUE(WriteFieldFile(d + "/a.bin", FieldOf(8, 6, [](int x, int y) { return x * y; })));
        ASSERT_TRUE(WriteFieldFile(d + "/b.bin", FieldOf(8, 6, [](int x, int y) { return x + y; })));
        FilePoolWindow* pool = ShownPool(d, {"a.bin", "b.bin"});
        for (const FilterCase& c : cases) {
            SCOPED_TRACE(c.progressTitle);
            // Cleared so that each case sees only the titles of its own run.
            ProgressTitles().clear();
            const int counter = theFilePoolCounter;
            FilePoolWindow* newest = NewestPool();
            ASSERT_TRUE(ActivateFrame(pool->frame));
            size_t protocolBefore = ProtocolText().size();
            ScriptSavingOptions(1, 1, 0);
            // Accepts the filter's dialog without naming its title.
            PressOk(nullptr);
            ASSERT_TRUE(SendCommand(c.id));
            // Exactly one progress title per run.
            EXPECT_EQ(std::vector<std::string>{c.progressTitle}, ProgressTitles());
            std::string protocol = ProtocolText().substr(protocolBefore);
            if (c.phaseOnly) {
                EXPECT_EQ(newest, NewestPool());
                EXPECT_EQ(counter, theFilePoolCounter);
                // Each output is named with the tag Filter and is logged as invalid, not created.
                EXPECT_NE(std::string::npos, protocol.find("\n  Invalid 2D-Data \"" + d + "/aFilter.bin\""));
                EXPECT_NE(std::string::npos, protocol.find("\n  Invalid 2D-Data \"" + d + "/bFilter.bin\""));
            } else {
                EXPECT_NE(newest, NewestPool());
                EXPECT_EQ(counter + 1, theFilePoolCounter);
                EXPECT_NE(std::string::npos, protocol.find("\n  Created File: \"" + d + "/bFilter.bin\""));
            }
        }
        SetProgressImpl(nullptr);
    });
}

// Phase modulo 2 pi: the two phase filters run and are written.  A
// checkerboard of +3.1 and -3.1 lies across the jump at pi: filtered
// through sine and cosine it stays near pi, where a plain mean would give
// about 0.  The adaptive median gets half the centre interval that its
// dialog shows, as in the data window.
TEST_F(Batch2DTest, PhaseFiltersWorkAcrossTheJumpOfWrappedPhase)
{
    Run([&] {
        const std::string d = workFolder;
        // Neighbours alternate between 3.1 and -3.1, both near the jump at pi.
        auto board = [](int x, int y) { return (x + y) % 2 ? 3.1 : -3.1; };
        auto wrapped = [](int x, int y) {
            // std::remainder wraps each phase into the range -pi..pi.
            return std::remainder(1.7 * x + 2.3 * y + 0.9 * x * y, 2 * M_PI);
        };
        ASSERT_TRUE(WriteFieldFile(d + "/board.m2p", FieldOf(8, 6, board, KIND_PHASE_MOD_2PI)));
        ASSERT_TRUE(WriteFieldFile(d + "/wrapped.m2p", FieldOf(8, 6, wrapped, KIND_PHASE_MOD_2PI)));
        FilePoolWindow* pool = ShownPool(d, {"board.m2p", "wrapped.m2p"});

        ScriptSavingOptions(1, 1, 0, 1, "Trig");
        PressOk("Trigonometric Filter");
        ASSERT_TRUE(SendCommand(kTrigonometric));
        DoubleField filtered = ReadFieldFile(d + "/boardTrig.m2p");
        ASSERT_EQ(8, filtered.width);
        EXPECT_EQ(KIND_PHASE_MOD_2PI, filtered.kind);
        // Only the interior is checked, x = 1..6 and y = 1..4, leaving the border out. Values
        // above 3.1 in magnitude stay at the jump.
        for (int y = 1; y < 5; ++y)
            for (int x = 1; x < 7; ++x)
                EXPECT_GT(std::fabs(filtered.rows[y][x]), 3.1) << x << "," << y;

        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0, 1, "Adapt");
        ScriptDialog("Adaptive Median Filter", [](DialogDriver& dd) {
            EXPECT_EQ("2.0944", dd.GetText("Width of Center Inverval"));
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kAdaptiveMedian));
        DoubleField input = FieldOf(8, 6, wrapped, KIND_PHASE_MOD_2PI);
        // half and whole are computed directly from the same input with the same other arguments;
        // the written file must match half.
        DoubleField half = input.AdaptiveMedian(3, 2.0944 * 0.5, 1.0, 0.7, 3, 0.0, 1, nullptr);
        DoubleField whole = input.AdaptiveMedian(3, 2.0944, 1.0, 0.7, 3, 0.0, 1, nullptr);
        DoubleField written = ReadFieldFile(d + "/wrappedAdapt.m2p");
        ASSERT_EQ(8, written.width);
        ASSERT_EQ(8, half.width);
        ASSERT_EQ(8, whole.width);
        bool differ = false;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_NEAR(half.rows[y][x], written.rows[y][x], 1e-6) << x << "," << y;
                differ = differ || std::fabs(whole.rows[y][x] - half.rows[y][x]) > 1e-3;
            }
        // Guards the fixture: if half and whole agreed everywhere, matching half would prove
        // nothing.
        EXPECT_TRUE(differ) << "the fixture does not tell the two interval widths apart";
    });
}

// Fixed values, then the mean of the valid neighbours (a linear field's
// neighbourhood mean is its value at the centre); the protocol names the
// mode once per run.
TEST_F(Batch2DTest, SubstituteInvalidValuesByFixedValuesOrByTheNeighbourhoodMean)
{
    Run([&] {
        const std::string d = workFolder;
        const double inf = std::numeric_limits<double>::infinity();
        auto f = [](int x, int y) { return 1.0 + x + 4.0 * y; };
        // NaN at (1, 1), +infinity at (2, 1) and -infinity at (3, 0).
        ASSERT_TRUE(WriteFieldFile(d + "/gaps.bin", FieldOf(4, 3, [&](int x, int y) {
                                       if (y == 1 && x == 1)
                                           return std::nan("");
                                       if (y == 1 && x == 2)
                                           return inf;
                                       if (y == 0 && x == 3)
                                           return -inf;
                                       return f(x, y);
                                   })));
        FilePoolWindow* pool = ShownPool(d, {"gaps.bin"});
        ScriptSavingOptions(1, 1, 0, 1, "Fixed");
        ScriptDialog("Substitute Invalid Values", [](DialogDriver& dd) {
            // Mode 2 substitutes the fixed values typed below, one for each kind of invalid value.
            dd.SetRadio("Substitution Mode", 0, 2);
            dd.SetText("Substitution for  \"+Infinity\"   ", 0, "7");
            dd.SetText("Substitution for  \"-Infinity\"   ", 0, "-7");
            dd.SetText("Substitution for  \"Not a Number\"", 0, "0.5");
            dd.PressButton(DIALOG_OK);
        });
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(2213));
        // Searching from the mark and subtracting it gives 0 only if the mode line is the first
        // text this run writes.
        EXPECT_EQ(0u, ProtocolText().find("\n mode = 2", mark) - mark);
        ExpectValues(d + "/gapsFixed.bin", 4, 3, [&](int x, int y) {
            // The three invalid pixels take 0.5, 7 and -7; every other pixel keeps f.
            return y == 1 && x == 1 ? 0.5 : y == 1 && x == 2 ? 7.0 : y == 0 && x == 3 ? -7.0 : f(x, y);
        });

        // Only the NaN: the infinities have no full neighbourhood inside.
        ASSERT_TRUE(WriteFieldFile(d + "/gaps.bin", FieldOf(4, 3, [&](int x, int y) {
                                       return y == 1 && x == 1 ? std::nan("") : f(x, y);
                                   })));
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0, 1, "Mean");
        ScriptDialog("Substitute Invalid Values", [](DialogDriver& dd) {
            dd.SetRadio("Substitution Mode", 0, 0);
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2213));
        // Searched in the whole protocol, since the earlier run wrote mode 2 before it.
        EXPECT_NE(std::string::npos, ProtocolText().find("\n mode = 0"));
        ExpectValues(d + "/gapsMean.bin", 4, 3, f);
    });
}

// Enlarging by 2 across and 3 down repeats each value in a 2 x 3 block.
TEST_F(Batch2DTest, ResizeZoomsEveryFileByTheChosenFactors)
{
    Run([&] {
        const std::string d = workFolder;
        auto f = [](int x, int y) { return 1.0 + x + 4.0 * y; };
        ASSERT_TRUE(WriteFieldFile(d + "/s.bin", FieldOf(4, 3, f)));
        ShownPool(d, {"s.bin"});
        const int counter = theFilePoolCounter;
        ScriptSavingOptions(1, 1, 0);
        ScriptDialog("Resize 2D Data", [](DialogDriver& dd) {
            // Radio index 0 picks the mode; indices 1 and 2 of the factor groups give the factors
            // 2 and 3.
            dd.SetRadio("Resize Mode", 0, 0);
            dd.SetRadio("Horizontal Factor", 0, 1);
            dd.SetRadio("Vertical Factor", 0, 2);
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2240));
        // 4 x 3 becomes 8 x 9, and the value at (x, y) is f(x / 2, y / 3) with integer division:
        // (5, 7) gives f(2, 2) = 11.
        ExpectValues(d + "/sScale.bin", 8, 9, [&](int x, int y) { return f(x / 2, y / 3); });
        FilePoolWindow* result = NewestPool();
        ASSERT_EQ(1, result->Count());
        EXPECT_EQ(d + "/Rescaled-2D-Data" + std::to_string(counter) + ".fpl", result->fileName.data);
        // The pool entry records the new size, not the size of the source file.
        EXPECT_EQ(8, result->pool.entries.At(0).width);
        EXPECT_EQ(9, result->pool.entries.At(0).height);
    });
}
