// The phase commands of the image and 2D-data window, sent as a user sends
// them: phase from one carrier fringe image against the known phase, the
// step function made by scan, used for unwrapping and removed again with
// the window's kind, title and extension at each step, the loading of a
// step function and its refusals, the phase jump and its refusals, the
// sub-scan check marks, and the conversions of phase data.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/pictures.h"

#include <wx/statusbr.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using PhaseCommands = GuiTest;

namespace {

// This is the width and height of every window that the helpers below build.
const int kSide = 16;

// A smooth phase spanning several turns, neighbours less than pi apart.
double TruePhase(int x, int y) { return 0.35 * x + 0.25 * y + 0.02 * x * y; }

// atan2 of the sine and cosine brings any angle into (-pi, pi]. For example, 4 becomes 4 - 2pi,
// about -2.283.
double Wrap(double p) { return atan2(sin(p), cos(p)); }

// The difference is taken modulo 2pi, so 3.1 and -3.1 lie about 0.083 apart, not 6.2.
double AngleDistance(double a, double b) { return fabs(Wrap(a - b)); }

// The window holds the wrapped phase with kind KIND_PHASE_MOD_2PI. It is shown but not activated,
// so callers activate it themselves.
DataBitmapWindow* WrappedWindow(const std::string& name)
{
    DoubleField data(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            data.rows[y][x] = Wrap(TruePhase(x, y));
    data.kind = KIND_PHASE_MOD_2PI;
    // The display is built from the data over the range -pi to pi.
    ByteField display = data.ToImage(0, -M_PI, M_PI, 1);
    auto* w = new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    w->Show(true);
    return w;
}

// The window holds the unwrapped phase with one invalid value at x = 6, y = 5. Later checks expect
// that pixel masked or invalid.
DataBitmapWindow* PhaseWindow(const std::string& name)
{
    DoubleField data(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            data.rows[y][x] = TruePhase(x, y);
    data.rows[5][6] = theInvalidValue;
    data.kind = KIND_PHASE;
    ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
    auto* w = new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    w->Show(true);
    return w;
}

// The other selection flags are cleared, so the crosshair is the window's only selection. An
// ASSERT failure inside this void helper returns only from the helper.
void Crosshair(DataBitmapWindow* w, int x, int y)
{
    w->drawRectangle = 0;
    w->drawPoints = 0;
    w->drawCrosshair = 1;
    ASSERT_TRUE(w->canvas->SetCrosshair(x, y));
}

void Points(DataBitmapWindow* w, const std::vector<std::pair<int, int>>& xy)
{
    w->drawRectangle = 0;
    w->drawCrosshair = 0;
    w->drawPoints = 1;
    // Each row holds one point, x then y.
    IntField list(2, int(xy.size()), false, 0);
    for (size_t i = 0; i < xy.size(); ++i)
        list.rows[i][0] = xy[i].first, list.rows[i][1] = xy[i].second;
    ASSERT_TRUE(w->canvas->SetPoints(list));
}

// The start values typed in the point editor, one per point.
void TypeValues(const std::vector<std::string>& values)
{
    // The value of point i goes into text field 3*i + 2, so the first point uses field 2 and the
    // second uses field 5.
    ScriptDialog("Define Values at Coordinates X,Y", [values](DialogDriver& d) {
        for (size_t i = 0; i < values.size(); ++i)
            d.SetText("", int(3 * i + 2), values[i].c_str());
        d.PressButton(DIALOG_OK);
    });
}

// Callers pass the number of frames counted before a command. The last frame's window is returned
// only if the count grew, and dynamic_cast gives null when that window is no DataBitmapWindow.
DataBitmapWindow* NewestSince(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    return frames.size() > count ? dynamic_cast<DataBitmapWindow*>(frames.back()->window) : nullptr;
}

std::string FileName(const DataBitmapWindow* w)
{
    std::string path = w->fileName.data ? w->fileName.data : "";
    // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    // A null file name gives "".
    return path.substr(path.rfind('/') + 1);
}

// The first PALETTE_SIZE bytes are compared with the built-in palette.
bool SamePalette(const unsigned char* a, int builtin)
{
    return memcmp(a, theBuiltinPalettes(builtin), PALETTE_SIZE) == 0;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    // If the file cannot be opened, the ASSERT returns from this helper and the case goes on to
    // meet a missing or empty file.
    ASSERT_NE(nullptr, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void WriteBmp(const std::string& path, const ByteField& image)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(WriteBmp8(f, image, theBuiltinPalettes(PALETTE_GREY)));
    fclose(f);
}

// Bytes are appended low byte first: Put(s, 54, 4) appends 54, 0, 0, 0.
void Put(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xff));
}

// An uncompressed 24-bit BMP of the given size, all black.
std::string Bmp24(int w, int h)
{
    // Each pixel row is padded to a multiple of 4 bytes: a width of 16 gives 48 bytes, and a width
    // of 5 gives 15 rounded up to 16.
    int row = (3 * w + 3) / 4 * 4;
    std::string s = "BM";
    Put(s, uint32_t(54 + row * h), 4);
    Put(s, 0, 4);
    Put(s, 54, 4);
    Put(s, 40, 4);
    Put(s, uint32_t(w), 4);
    Put(s, uint32_t(h), 4);
    Put(s, 1, 2);
    Put(s, 24, 2);
    Put(s, 0, 4);
    Put(s, uint32_t(row * h), 4);
    // The header ends with four zero words. The pixel bytes that follow are all zero.
    for (int i = 0; i < 4; ++i)
        Put(s, 0, 4);
    s.append(size_t(row * h), '\0');
    return s;
}

// Restores the phase jump that a test changed.
struct KeepPhaseJump {
    // The jump is read when the guard is made, and it is written back when the guard goes out of
    // scope, so a changed jump does not carry into later tests.
    double kept = thePi;
    ~KeepPhaseJump() { thePi = kept; }
};

} // namespace

TEST_F(PhaseCommands, SpatialPhaseShiftingGivesTheCarrierPhaseWithRejectedPixelsMasked)
{
    struct Case {
        int id;
        double step;       // carrier phase between neighbours
        int first, last;   // columns with a full window
    };
    const int W = 32, H = 8;
    // With W = 32, the compared columns are 0..28 for the first case and 1..30 for the second.
    const Case cases[] = {{8910, M_PI / 2, 0, W - 4}, {8900, 2 * M_PI / 3, 1, W - 2}};
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            auto phase = [&](int x, int y) { return c.step * x + 0.2 * y; };
            // Fringes with a flat patch at columns 20..27, whose visibility
            // is 0.
            ByteField image(W, H, false);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    image.rows[y][x] = (unsigned char)(x >= 20 && x <= 27
                                                           ? 128
                                                           : lround(128 + 100 * cos(phase(x, y))));
            ByteField display = image.Stretch(0, 255);
            // Setting this byte to 255 makes (5, 2) start out masked in the window.
            display.rows[2][5] = 255;  // masked in the window
            auto* w = new DataBitmapWindow(image, display, (workFolder + "/fringes.img").c_str(),
                                           theBuiltinPalettes(PALETTE_GREY));
            w->Show(true);
            ASSERT_TRUE(ActivateFrame(w->frame));
            // Across the flat patch both the visibility and Imax-Imin are 0, below the thresholds
            // of 10 and 20, so its pixels are rejected.
            ScriptDialog("Spatial Phase Shifting", [](DialogDriver& d) {
                d.SetText("Minimal Required Visibilility (%)", 0, "10");
                d.SetText("Minimal Value for Imax-Imin", 0, "20");
                d.PressButton(DIALOG_OK);
            });
            // The frame count before the command lets NewestSince find the window it opens.
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(c.id));
            DataBitmapWindow* result = NewestSince(windows);
            ASSERT_NE(nullptr, result);
            EXPECT_EQ("fringes.m2p", FileName(result));
            EXPECT_EQ(KIND_PHASE_MOD_2PI, result->data.kind);
            int compared = 0;
            for (int y = 0; y < H; ++y)
                for (int x = c.first; x <= c.last; ++x) {
                    SCOPED_TRACE(::testing::Message() << x << "," << y);
                    bool masked = result->displayBytes.rows[y][x] == 255;
                    bool flat = x >= 22 && x <= 24;  // every window pixel flat
                    // Windows over the window's masked pixel hold no phase.
                    bool fringes = x <= 12 && y != 2;
                    // Columns 22..24 and the pixel that was already masked must come out masked.
                    if (flat || (x == 5 && y == 2)) {
                        EXPECT_TRUE(masked);
                    }
                    if (fringes) {
                        EXPECT_FALSE(masked);
                        // The phase is compared modulo 2pi, within 0.02.
                        EXPECT_LT(AngleDistance(result->data.rows[y][x], phase(x, y)), 0.02);
                        ++compared;
                    }
                }
            // The first case compares columns 0..12 of the 7 rows other than y = 2, which is 91
            // pixels. The second compares columns 1..12, which is 84 pixels. Both counts exceed
            // 80.
            EXPECT_GT(compared, 80);
            CloseWindow(result);
            CloseWindow(w);
        }
    });
}

TEST_F(PhaseCommands, StepFunctionByScanUnwrapsToTheStartValueAndIsRemovedAgain)
{
    Run([&] {
        // Both scan commands go through the same checks.
        for (int id : {9110, 9120}) {
            SCOPED_TRACE(id);
            DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
            ASSERT_TRUE(ActivateFrame(w->frame));
            DoubleField wrapped = w->data.Copy();
            // Both flags are set to 1, so the checks after the scan show that it cleared them.
            w->saved = 1;
            w->named = 1;
            Crosshair(w, 3, 4);

            // The scan leaves the data as it was and turns the window into a step function, with
            // its own title prefix, a .bmp name and the PALETTE_ORDER palette.
            ASSERT_TRUE(SendCommand(id));
            EXPECT_EQ(DBW_STEP_FUNCTION, w->Kind());
            EXPECT_STREQ("Step Function:  ", w->titlePrefix);
            EXPECT_EQ("smooth.bmp", FileName(w));
            EXPECT_EQ(0, w->saved);
            EXPECT_EQ(0, w->named);
            EXPECT_TRUE(SamePalette(w->palette, PALETTE_ORDER));
            EXPECT_TRUE(SameField(wrapped, w->data));
            // The menus of a step-function window.
            EXPECT_TRUE(w->frame->menuBar->IsEnabled(9530));
            EXPECT_FALSE(w->frame->menuBar->IsEnabled(9110));

            // 1.5 is the start value given at the crosshair point (3, 4).
            TypeValues({"1.5"});
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(9530));
            DataBitmapWindow* result = NewestSince(windows);
            ASSERT_NE(nullptr, result);
            EXPECT_EQ("smooth.pha", FileName(result));
            EXPECT_EQ(KIND_PHASE, result->data.kind);
            EXPECT_EQ(1.5, result->data.rows[4][3]);
            EXPECT_TRUE(SamePalette(result->palette, PALETTE_FENK));
            int valid = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    double v = result->data.rows[y][x];
                    if (!IsValid(v))
                        continue;
                    ++valid;
                    // TruePhase(3, 4) = 1.05 + 1 + 0.24 = 2.29, so (0, 0) must hold 0 - 2.29 + 1.5
                    // = -0.79.
                    EXPECT_NEAR(TruePhase(x, y) - TruePhase(3, 4) + 1.5, v, 1e-9)
                        << x << "," << y;
                }
            // At least 14 * 14 = 196 of the 256 pixels must come out valid.
            EXPECT_GE(valid, (kSide - 2) * (kSide - 2));
            // The window keeps its step function.
            EXPECT_EQ(DBW_STEP_FUNCTION, w->Kind());
            CloseWindow(result);

            ASSERT_TRUE(ActivateFrame(w->frame));
            // This command turns the window back into a data window, with the .m2p name, the grey
            // palette and the wrapped data unchanged.
            ASSERT_TRUE(SendCommand(9420));
            EXPECT_EQ(DBW_DATA, w->Kind());
            EXPECT_STREQ("Phase Mod 2Pi:  ", w->titlePrefix);
            EXPECT_EQ("smooth.m2p", FileName(w));
            EXPECT_TRUE(SamePalette(w->palette, PALETTE_GREY));
            EXPECT_TRUE(SameField(wrapped, w->data));
            EXPECT_TRUE(w->frame->menuBar->IsEnabled(9110));
            CloseWindow(w);
        }
    });
}

TEST_F(PhaseCommands, UnwrapWithSeveralStartPointsKeepsTheStepFunction)
{
    Run([&] {
        DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
        ASSERT_TRUE(ActivateFrame(w->frame));
        Crosshair(w, 3, 4);
        ASSERT_TRUE(SendCommand(9110));
        ASSERT_EQ(DBW_STEP_FUNCTION, w->Kind());
        // The step function image is copied so the test can show that unwrapping leaves it as it
        // was.
        ByteField orders = w->image.Copy();

        Points(w, {{3, 4}, {10, 12}});
        TypeValues({"1.5", "-2"});
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(9530));
        DataBitmapWindow* result = NewestSince(windows);
        ASSERT_NE(nullptr, result);
        // One region: the first point sets the offset, the second starts
        // nothing.
        EXPECT_EQ(1.5, result->data.rows[4][3]);
        // TruePhase(10, 12) = 3.5 + 3 + 2.4 = 8.9, so the expected value is 8.9 - 2.29 + 1.5 =
        // 8.11, and the -2 typed for that point has no effect.
        EXPECT_NEAR(TruePhase(10, 12) - TruePhase(3, 4) + 1.5, result->data.rows[12][10], 1e-9);
        EXPECT_TRUE(SameBytes(orders, w->image));
        CloseWindow(result);
        CloseWindow(w);
    });
}

TEST_F(PhaseCommands, InvalidSecondStartValueShowsItsNumberAndChangesNothing)
{
    Run([&] {
        DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
        ASSERT_TRUE(ActivateFrame(w->frame));
        Crosshair(w, 3, 4);
        ASSERT_TRUE(SendCommand(9110));
        ByteField orders = w->image.Copy();
        DoubleField wrapped = w->data.Copy();
        Points(w, {{3, 4}, {10, 12}});
        // The second value, nan, is refused. The box names point 2, and no window is opened.
        TypeValues({"1.5", "nan"});
        ScriptMessageBox(MSG_ERROR, "Unwrap Startpoint Error", "Invalid Phase z at Startpoint 2",
                         ANSWER_OK);
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(9530));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(windows, ChildFrames().size());
        EXPECT_TRUE(SameBytes(orders, w->image));
        EXPECT_TRUE(SameField(wrapped, w->data));
        CloseWindow(w);
    });
}

TEST_F(PhaseCommands, AddStepFunctionLoadsAnEightBitBmpOfTheWindowsSizeOrRefusesIt)
{
    struct Case {
        const char* what;
        std::string file;
        std::function<void(const std::string&)> make;
        const char* text;  // null: loaded
        bool captionIsFile;
    };
    // The orders step up by one every 5 columns: 127 in columns 0..4, 128 in 5..9, 129 in 10..14
    // and 130 in column 15.
    ByteField orders(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            orders.rows[y][x] = (unsigned char)(127 + x / 5);
    // The first two refusals name the file in the box caption, and the other two name the window's
    // file. Only the last case loads.
    const Case cases[] = {
        {"text file", "orders.txt", [](const std::string& p) { WriteFile(p, "127 127 128\n"); },
         "Filetype Not Supported", true},
        {"truncated BMP", "cut.bmp",
         [&](const std::string& p) {
             WriteBmp(p, orders);
             // The file is cut to its first 60 bytes.
             WriteFile(p, FileContents(p).substr(0, 60));
         },
         "Cannot Open BMP-File", true},
        {"24-bit BMP", "colour.bmp", [](const std::string& p) { WriteFile(p, Bmp24(kSide, kSide)); },
         "Selected Order File Cannot be Applied to Data Field", false},
        {"8-bit BMP of another size", "small.bmp",
         [](const std::string& p) { WriteBmp(p, Ramp(kSide, kSide - 2)); },
         "Selected Order File Cannot be Applied to Data Field", false},
        {"8-bit BMP of the window's size", "orders.bmp",
         [&](const std::string& p) { WriteBmp(p, orders); }, nullptr, false},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::string path = workFolder + "/" + c.file;
            c.make(path);
            DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
            ASSERT_TRUE(ActivateFrame(w->frame));
            ByteField display = w->displayBytes.Copy();
            // The file dialog and any error box are scripted before the command is sent.
            ScriptFileDialog(path.c_str());
            if (c.text)
                ScriptMessageBox(MSG_ERROR, c.captionIsFile ? c.file.c_str() : w->fileName.data,
                                 c.text, ANSWER_OK);
            ASSERT_TRUE(SendCommand(9410));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            // A refused file leaves the window a data window, with its display, palette and name
            // as they were. A loaded file makes the orders the window's image.
            if (c.text) {
                EXPECT_EQ(DBW_DATA, w->Kind());
                EXPECT_TRUE(SameBytes(display, w->displayBytes));
                EXPECT_TRUE(SamePalette(w->palette, PALETTE_GREY));
                EXPECT_EQ("smooth.m2p", FileName(w));
            } else {
                EXPECT_EQ(DBW_STEP_FUNCTION, w->Kind());
                EXPECT_TRUE(SameBytes(orders, w->image));
                EXPECT_STREQ("Step Function:  ", w->titlePrefix);
                EXPECT_EQ("smooth.bmp", FileName(w));
                EXPECT_EQ(0, w->saved);
                EXPECT_TRUE(w->frame->menuBar->IsEnabled(9530));
            }
            CloseWindow(w);
        }
    });
}

// A jump that is no number, or not finite and above 0, keeps the old one
// and says so in one box.
TEST_F(PhaseCommands, PhaseJumpIsProposedAndKeptUnlessFiniteAndPositive)
{
    struct Case {
        const char* typed;
        bool refused;
        const char* next;  // proposal of the following call
    };
    // Each case gives the text typed, or null for Cancel, whether one error box follows, and the
    // proposal the next call must show. "Pi" is proposed until 2.5 is taken.
    const Case cases[] = {
        {nullptr, false, "Pi"},  // cancelled
        {"0", true, "Pi"},
        {"-1", true, "Pi"},
        {"abc", true, "Pi"},
        {"", true, "Pi"},
        {"nan", true, "Pi"},
        {"max", true, "Pi"},
        {"2.5", false, "2.5"},
        {"-inf", true, "2.5"},
        {"x2", true, "2.5"},
    };
    Run([&] {
        KeepPhaseJump keep;
        DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
        ASSERT_TRUE(ActivateFrame(w->frame));
        Crosshair(w, 3, 4);
        ASSERT_TRUE(SendCommand(9110));
        std::string proposal = "Pi";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed ? c.typed : "cancel");
            ScriptDialog(nullptr, [&](DialogDriver& d) {
                EXPECT_EQ(proposal, d.GetText("", 0));
                if (c.typed) {
                    d.SetText("", 0, c.typed);
                    d.PressButton(DIALOG_OK);
                } else {
                    d.PressButton(DIALOG_CANCEL);
                }
            });
            // Only a refused entry raises the box. PendingScriptedBoxes then shows that no box was
            // left unused.
            if (c.refused)
                ScriptMessageBox(MSG_ERROR, "Invalid Jump Value",
                                 "The Jump Value Must be a Number > 0!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(9200));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            proposal = c.next;
        }
        // This last call is cancelled just to read the proposal, which must be "2.5".
        ScriptDialog(nullptr, [&](DialogDriver& d) {
            EXPECT_EQ(proposal, d.GetText("", 0));
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(9200));
        // The guard made at the start of the lambda restores the jump when the lambda ends.
        EXPECT_EQ(2.5, thePi);
        CloseWindow(w);
    });
}

TEST_F(PhaseCommands, SubScanChoiceChecksItsItem)
{
    Run([&] {
        DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
        ASSERT_TRUE(ActivateFrame(w->frame));
        Crosshair(w, 3, 4);
        ASSERT_TRUE(SendCommand(9110));
        MainMenuBar* bar = w->frame->menuBar;
        // Sending 9320 both before and after 9310 shows that the choice moves back and forth.
        for (int id : {9320, 9310, 9320}) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(SendCommand(id));
            // Only 9310 sets subScan2D, and each item checks only itself.
            EXPECT_EQ(id == 9310, w->subScan2D != 0);
            EXPECT_EQ(id == 9310, bar->IsChecked(9310));
            EXPECT_EQ(id == 9320, bar->IsChecked(9320));
            // The status label of the step function shows the choice at once.
            std::string label(theMainWindow->frame->GetStatusBar()->GetStatusText(2).utf8_str());
            EXPECT_EQ(id == 9310 ? "2D" : "SP", label.substr(label.size() - 2)) << label;
        }
        CloseWindow(w);
    });
}

TEST_F(PhaseCommands, InterferogramsAndWrappedPhaseFromPhaseData)
{
    Run([&] {
        // 9500: the phase at the crosshair, pi / 2, proposed in degrees.
        DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p");
        // The crosshair pixel is set to pi / 2, which the dialog proposes as 90 degrees.
        w->data.rows[4][3] = M_PI / 2;
        ASSERT_TRUE(ActivateFrame(w->frame));
        Crosshair(w, 3, 4);
        ScriptDialog("Interferogram", [](DialogDriver& d) {
            EXPECT_NEAR(90, atof(d.GetText("Phi Shift  ( \u00b0 )").c_str()), 1e-9);
            d.SetText("Minimum Intensity Imin  [0-254]", 0, "0");
            d.SetText("Maximum Intensity Imax  (Imin-255]", 0, "200");
            // A shift of 0 lets the result be compared with FringeImage(0, 200, 0, 0) computed
            // directly.
            d.SetText("Phi Shift  ( \u00b0 )", 0, "0");
            d.PressButton(DIALOG_OK);
        });
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(9500));
        DataBitmapWindow* fringes = NewestSince(windows);
        ASSERT_NE(nullptr, fringes);
        EXPECT_EQ(DBW_IMAGE, fringes->Kind());
        EXPECT_EQ("smooth.img", FileName(fringes));
        EXPECT_TRUE(SameBytes(w->data.FringeImage(0, 200, 0, 0), fringes->image));
        CloseWindow(fringes);
        CloseWindow(w);

        // 9510: cosine fringes, the invalid pixel masked.
        DataBitmapWindow* p = PhaseWindow(workFolder + "/plane.pha");
        ASSERT_TRUE(ActivateFrame(p->frame));
        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(9510));
        fringes = NewestSince(windows);
        ASSERT_NE(nullptr, fringes);
        EXPECT_EQ("plane.img", FileName(fringes));
        // The invalid pixel comes out masked with 255 in the display.
        EXPECT_EQ(255, fringes->displayBytes.rows[5][6]);
        // TruePhase(2, 3) = 0.7 + 0.75 + 0.12 = 1.57, whose cosine is about 0.0008. That gives
        // (1.0008) * 127.5, about 127.6, which rounds to 128.
        EXPECT_EQ(lround((cos(TruePhase(2, 3)) + 1) * 127.5), fringes->image.rows[3][2]);
        EXPECT_TRUE(SamePalette(fringes->palette, PALETTE_GREY));
        CloseWindow(fringes);

        // 9520: wrapped relative to the zero-phase point.
        ASSERT_TRUE(ActivateFrame(p->frame));
        // The crosshair marks the zero-phase point, (9, 7).
        Crosshair(p, 9, 7);
        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(9520));
        DataBitmapWindow* wrapped = NewestSince(windows);
        ASSERT_NE(nullptr, wrapped);
        EXPECT_EQ("plane.m2p", FileName(wrapped));
        EXPECT_EQ(KIND_PHASE_MOD_2PI, wrapped->data.kind);
        EXPECT_NEAR(0, wrapped->data.rows[7][9], 1e-12);
        // Every valid pixel equals the true difference to (9, 7) modulo 2pi.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (!(x == 6 && y == 5)) {
                    EXPECT_LT(AngleDistance(wrapped->data.rows[y][x],
                                            TruePhase(x, y) - TruePhase(9, 7)),
                              1e-9);
                }
        // The invalid input pixel stays invalid in the wrapped result.
        EXPECT_FALSE(IsValid(wrapped->data.rows[5][6]));
        CloseWindow(wrapped);
        CloseWindow(p);
    });
}
