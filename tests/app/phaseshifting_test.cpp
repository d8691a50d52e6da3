// Phase shifting from image files through the main frame's Phase-Shift
// menu: frames synthesised from a known phase are written as image files,
// named in the dialogs as a user does, and the result window is read back.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "data/arrays.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/palette.h"
#include "dialogs/dialogpattern.h"
#include "imaging/databitmap.h"
#include "tests/fieldkernels/specklesynth.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using PhaseShifting = GuiTest;

namespace {

// Titles and labels are passed to ScriptDialog and the DialogDriver calls exactly as written,
// spaces included, as the trailing spaces of kMaskFile show.
const char kPlainTitle[] = "Phase-Shift";
const char kSpeckleTitle[] = "Phase Shifting for Speckle Interferometry";
// The caption of the error boxes the calculation raises; it has the same text as kPlainTitle but
// is matched against a message box, not a dialog.
const char kCaption[] = "Phase-Shift";
const char kSubtraction[] = "Preliminary Subtraction of Object Interferogram";
const char kApplyMask[] = "Apply Mask File";
const char kMaskFile[] = "Mask File      ";
const char kObject[] = "Object Frame";

// Writes image in its binary format to path. A failed open fails the test, and ASSERT_NE returns
// from this void function before anything is written.
void WriteImage(const std::string& path, const ByteField& image)
{
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out) << path;
    EXPECT_TRUE(image.WriteBinary(out));
    fclose(out);
}

// A mask file of w x h pixels with the given pixels set.
void WriteMask(const std::string& path, int w, int h, const std::vector<int>& pixels)
{
    // One bit per pixel, rounded up to whole bytes, and pixel index k sets bit k % 8 of byte k /
    // 8. For 24 x 16 that is 384 bits in 48 bytes, and pixel (3, 2), index 51, sets bit 3 of byte
    // 6.
    std::string bytes((size_t(w) * h + 7) / 8, '\0');
    for (int k : pixels)
        bytes[size_t(k / 8)] = char(bytes[size_t(k / 8)] | (1 << (k % 8)));
    std::ofstream out(path, std::ios::binary);
    // A header of "ms", the byte count and a newline, then the raw bits. A mask of 24 x 15 pixels
    // therefore holds 45 bytes, not 48.
    out << "ms " << bytes.size() << "\n" << bytes;
}

// The window of the frame made last, or null.
DataBitmapWindow* NewestWindow()
{
    // Null when no child frame is left. Otherwise the dynamic_cast gives null if the newest frame
    // holds some other kind of window.
    if (ChildFrames().empty())
        return nullptr;
    return dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
}

// The frames of a plain technique: I_k = 120 + 80 cos(phi + (k - centre)
// pi/2) rounded to bytes, with phi a tilt across the picture.
const int W = 24, H = 16;

// The phase in radians that the frames encode. For example Phi(5, 5) = 1.55 - 1.15 + 0.4 = 0.8.
double Phi(int x, int y)
{
    return 0.31 * x - 0.23 * y + 0.4;
}

// Frame k is shifted by (k - centre) pi/2. Centre 0 gives 0, pi/2, pi and 3 pi/2, while centre 2
// with five frames gives -pi through pi. The files are named one-based, frame1.img onward, and an
// existing stack in folder is overwritten.
std::vector<std::string> WriteStack(const std::string& folder, int count, int centre)
{
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) {
        ByteField frame(W, H, false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                frame.rows[y][x] = (unsigned char)std::lround(
                    120 + 80 * std::cos(Phi(x, y) + (k - centre) * kPi / 2));
        names.push_back(folder + "/frame" + std::to_string(k + 1) + ".img");
        WriteImage(names.back(), frame);
    }
    return names;
}

// The frames as the files hold them.
std::vector<ByteField> ReadStack(const std::vector<std::string>& names)
{
    // The expected phases are computed from these rounded bytes, not from Phi. This lets the test
    // demand agreement to 1e-9 instead of to the rounding error.
    std::vector<ByteField> frames(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        NewString copy;
        copy = StrDupReserve(names[k].c_str(), 0);
        char* name = copy.data;
        // Load is given a writable copy of the name, not names[k].c_str().
        frames[k].Load(name, nullptr);
    }
    return frames;
}

// The image dialog of a plain technique: the first row typed, the others
// numbered by Return.
void ScriptFrames(const char* firstLabel, const std::string& first,
                  const std::function<void(DialogDriver&)>& more = {})
{
    // The script is queued here and runs when the command opens the dialog. Capturing by value
    // keeps first and more alive after ScriptFrames returns. Return on the first row numbers the
    // other rows, so only one name is typed.
    ScriptDialog(kPlainTitle, [=](DialogDriver& d) {
        d.SetText(firstLabel, 0, first.c_str());
        d.PressReturn(firstLabel);
        if (more)
            more(d);
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

TEST_F(PhaseShifting, PlainTechniquesGiveTheFormulaOfTheirFrameBytes)
{
    // Each case gives a command id, its frame count, the label of the first row and the phase
    // formula that the result must reproduce from the frame bytes.
    const struct {
        int id;
        int count;
        const char* firstLabel;
        std::function<double(const std::vector<ByteField>&, int, int)> phase;
    } cases[] = {
        {8300, 4, "  0°",
         [](const std::vector<ByteField>& I, int x, int y) {
             // With shifts 0, pi/2, pi and 3 pi/2, I0 - I2 = 160 cos phi and I3 - I1 = 160 sin
             // phi, so atan2 returns phi.
             return std::atan2(double(I[3].rows[y][x]) - I[1].rows[y][x],
                               double(I[0].rows[y][x]) - I[2].rows[y][x]);
         }},
        {8400, 5, "-180°",
         [](const std::vector<ByteField>& I, int x, int y) {
             // With shifts -pi through pi, I1 - I3 = 160 sin phi and 2 I2 - I0 - I4 = 320 cos phi.
             // Doubling the numerator makes both 320, so atan2 returns phi.
             return std::atan2(2.0 * (double(I[1].rows[y][x]) - I[3].rows[y][x]),
                               2.0 * I[2].rows[y][x] - I[0].rows[y][x] - I[4].rows[y][x]);
         }},
    };
    const std::string folder = workFolder;
    Run([&] {
        // Two masked pixels: (3, 2) and (10, 7).
        const std::string mask = folder + "/valid.msk";
        // Indices are y * W + x: 2 * 24 + 3 = 51 and 7 * 24 + 10 = 178.
        WriteMask(mask, W, H, {2 * W + 3, 7 * W + 10});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            // Five frames are centred on the third so that the shifts match the five-frame formula
            // above. Four frames start at shift 0.
            const std::vector<std::string> names = WriteStack(folder, c.count, c.count == 5 ? 2 : 0);
            const std::vector<ByteField> bytes = ReadStack(names);
            ScriptFrames(c.firstLabel, names[0], [&](DialogDriver& d) {
                d.SetCheck(kApplyMask, 0, true);
                d.SetText(kMaskFile, 0, mask.c_str());
            });
            // Exactly one new frame must appear per command.
            const size_t before = ChildFrames().size();
            ASSERT_TRUE(SendCommand(c.id));
            ASSERT_EQ(before + 1, ChildFrames().size());
            DataBitmapWindow* w = NewestWindow();
            ASSERT_TRUE(w);
            ASSERT_EQ(W, w->data.width);
            ASSERT_EQ(H, w->data.height);
            EXPECT_EQ(KIND_PHASE_MOD_2PI, w->data.kind);
            // The display shows -pi..pi over the grey levels.
            ByteField shown(w->data.ToByteField(-kPi, kPi));
            ASSERT_FALSE(shown.IsEmpty());
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    SCOPED_TRACE(testing::Message() << x << ", " << y);
                    // Masked pixels are invalid (NaN) in the data and grey level 255 on the
                    // display.
                    if ((x == 3 && y == 2) || (x == 10 && y == 7)) {
                        EXPECT_TRUE(std::isnan(w->data.rows[y][x]));
                        EXPECT_EQ(255, w->displayBytes.rows[y][x]);
                    } else {
                        // A tolerance of 1e-9 means the same formula on the same bytes, not an
                        // estimate of Phi.
                        ASSERT_NEAR(c.phase(bytes, x, y), w->data.rows[y][x], 1e-9);
                        ASSERT_EQ(shown.rows[y][x], w->displayBytes.rows[y][x]);
                    }
                }
            // Grey, shown, unsaved and unnamed, named after the first frame.
            EXPECT_EQ(0, memcmp(w->palette, theBuiltinPalettes(PALETTE_GREY), 768));
            ASSERT_TRUE(w->frame);
            EXPECT_TRUE(w->frame->IsShown());
            EXPECT_EQ(0, w->saved);
            EXPECT_EQ(0, w->named);
            // The result takes the first frame's name with the extension replaced by .m2p. It is
            // marked neither saved nor named, so it has not been written there.
            EXPECT_STREQ((folder + "/frame1.m2p").c_str(), w->fileName.data);
        }
    });
}

TEST_F(PhaseShifting, SpecklePhaseOfDifferenceFindsTheDeformation)
{
    // n is the side of the 7 x 7 lowpass chosen below; the border it leaves is n / 2 = 3 pixels
    // wide.
    const int SW = 48, SH = 40, n = 7;
    const std::string folder = workFolder;
    Run([&] {
        Speckle s(SW, SH, 5);
        std::vector<std::string> names;
        for (int k = 0; k < 5; ++k) {
            names.push_back(folder + "/speckle" + std::to_string(k) + ".img");
            // Four reference frames stepped by pi/2, then a fifth object frame deformed by Tilt.
            WriteImage(names.back(), k < 4 ? s.Reference(k, kPi / 2) : s.Object(Tilt));
        }
        // The three dialogs are scripted in the order the command opens them: options, filter
        // kernel, then the frames.
        ScriptDialog("Speckle Phase-Of-Difference Filter Options", [](DialogDriver& d) {
            d.SetChoice("Phase Shift Mode   ", 0, 2);  // "Four Frame Technique"
            d.SetRadio("Filter Mode", 0, 1);            // a user kernel
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            d.SetChoice("Filter Kernel", 0, 4);  // "Lowpass (7x7)"
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
            // This command offers the subtraction, unlike the four-plus-one command below.
            EXPECT_TRUE(d.IsEnabled(kSubtraction));
            d.SetText("  0°", 0, names[0].c_str());
            d.PressReturn("  0°");
            d.SetCheck(kSubtraction, 0, true);
            // The file dialog's answer has to be queued before the browse button of row 4 opens
            // it.
            ScriptFileDialog(names[4].c_str());
            d.PressButton(BUTTON_BROWSE + 4);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_SPECKLE_PHASE_OF_DIFFERENCE));
        DataBitmapWindow* w = NewestWindow();
        ASSERT_TRUE(w);
        ASSERT_EQ(SW, w->data.width);
        double sum = 0, worst = 0;
        int count = 0;
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x) {
                // Pixels within n / 2 of any edge have no full 7 x 7 neighbourhood.
                bool border = x < n / 2 || x >= SW - n / 2 || y < n / 2 || y >= SH - n / 2;
                if (border) {
                    ASSERT_TRUE(std::isnan(w->data.rows[y][x]));
                    ASSERT_EQ(255, w->displayBytes.rows[y][x]);
                    continue;
                }
                // The result is compared with Tilt shifted by pi. remainder folds each difference
                // into -pi to pi, so a wrap of 2 pi counts as no error.
                double d = std::remainder(w->data.rows[y][x] - Tilt(x, y) - kPi, 2 * kPi);
                sum += d;
                worst = std::max(worst, std::fabs(d));
                ++count;
            }
        // The mean difference bounds any constant offset; the worst bounds the speckle noise left
        // after the lowpass.
        EXPECT_LT(std::fabs(sum / count), 0.06);
        EXPECT_LT(worst, 0.45);
        // Subtracted: named after the object frame.
        EXPECT_STREQ((folder + "/speckle4.m2p").c_str(), w->fileName.data);
        // The protocol records the end of the calculation on a line of its own.
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCalculation Finished"));
    });
}

TEST_F(PhaseShifting, SubtractionFringesSkipTheObjectFrameUnlessSubtracted)
{
    // Without the subtraction the object frame is neither asked nor read;
    // an abort of the calculation makes no window.
    const std::string folder = workFolder;
    Run([&] {
        const std::vector<std::string> names = WriteStack(folder, 4, 0);
        // The same inputs are run once through to a window and once aborted.
        for (bool abort : {false, true}) {
            SCOPED_TRACE(abort);
            ScriptDialog("Filter Options for Reference Phase Field", [](DialogDriver& d) {
                EXPECT_FALSE(d.IsEnabled("Phase Shift Mode   "));
                // Choice 0 of width and height gives the 3 x 3 kernel checked below.
                d.SetChoice("Filter Width    ", 0, 0);
                d.SetChoice("Filter Height   ", 0, 0);
                d.PressButton(DIALOG_OK);
            });
            ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
                d.SetText("  0°", 0, names[0].c_str());
                d.PressReturn("  0°");
                // Numbered on, though there is no such file.
                EXPECT_EQ(folder + "/frame5.img", d.GetText(kObject));
                EXPECT_FALSE(d.IsEnabled(kObject));
                d.PressButton(DIALOG_OK);
            });
            // The abort is queued before the command so that it answers the progress of that run.
            if (abort)
                ScriptProgressAbort(1);
            const size_t before = ChildFrames().size();
            ASSERT_TRUE(SendCommand(M_SPECKLE_SUBTRACTION));
            // An aborted run adds no frame, and only it logs the abort line.
            EXPECT_EQ(before + (abort ? 0 : 1), ChildFrames().size());
            EXPECT_EQ(abort, ProtocolText().find("\nCalculation Aborted") != std::string::npos);
            if (!abort) {
                DataBitmapWindow* w = NewestWindow();
                ASSERT_TRUE(w);
                // The 3 x 3 unit kernel leaves a border of one pixel.
                EXPECT_TRUE(std::isnan(w->data.rows[0][5]));
                EXPECT_FALSE(std::isnan(w->data.rows[1][5]));
                EXPECT_STREQ((folder + "/frame1.m2p").c_str(), w->fileName.data);
            }
        }
    });
}

// Each case breaks one input after the dialog has accepted it. The command must then report the
// fault in a box and make no window.
TEST_F(PhaseShifting, FilesThatChangedAfterTheDialogStopBeforeAnyComputation)
{
    const std::string folder = workFolder;
    Run([&] {
        const std::vector<std::string> names = WriteStack(folder, 3, 0);
        const std::string smallMask = folder + "/small.msk";
        const struct {
            const char* text;
            std::function<void()> change;
        } cases[] = {
            {"The Selected Images don't have the Same Size",
             [&] { WriteImage(names[2], ByteField(W, H - 1, true)); }},
            {"Error Reading Images into Memory",
             [&] {
                 // The header stays, the pixels are gone.
                 std::string bytes = FileContents(names[1]);
                 // The temporary ofstream truncates the file and is closed at the end of this
                 // statement, before the command reads it.
                 std::ofstream(names[1], std::ios::binary) << bytes.substr(0, bytes.size() / 2);
             }},
            {"The Mask File is too Small", [&] { WriteMask(smallMask, W, H - 1, {}); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            // Each case starts from intact frames and a full-size mask, so only its own change is
            // in effect.
            WriteStack(folder, 3, 0);
            WriteMask(smallMask, W, H, {});
            ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
                d.SetText(" 45°", 0, names[0].c_str());
                d.PressReturn(" 45°");
                d.SetCheck(kApplyMask, 0, true);
                d.SetText(kMaskFile, 0, smallMask.c_str());
                d.PressButton(DIALOG_OK);
                // Between the dialog and the loading.
                c.change();
            });
            ScriptMessageBox(MSG_ERROR, kCaption, c.text, ANSWER_OK);
            // No pending box afterwards means the expected error box was raised and answered.
            ASSERT_TRUE(SendCommand(8100));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(ChildFrames().empty());
        }
        // The dialog itself refuses frames of different sizes; a Cancel
        // ends the command.
        WriteImage(names[2], ByteField(W - 2, H, true));
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            d.SetText(" 45°", 0, names[0].c_str());
            d.PressReturn(" 45°");
            // The box is raised by the OK press itself, so it is queued inside the script, before
            // that press.
            ScriptMessageBox(MSG_ERROR, "Phase-Shift: Image Files",
                             "The Selected Images don't have the Same Size", ANSWER_OK);
            d.PressButton(DIALOG_OK);
            // The dialog stays open after refusing, and Cancel ends the command without a window.
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(8100));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_TRUE(ChildFrames().empty());
    });
}

TEST_F(PhaseShifting, FourPlusOneRunsWithItsNeighbourhoodAndStopsOnAbort)
{
    const int SW = 20, SH = 14;
    const std::string folder = workFolder;
    Run([&] {
        Speckle s(SW, SH, 7);
        std::vector<std::string> names;
        for (int k = 0; k < 5; ++k) {
            names.push_back(folder + "/ref" + std::to_string(k) + ".img");
            // The object frame has the constant phase 1.2 everywhere.
            WriteImage(names.back(), k < 4 ? s.Reference(k, kPi / 2)
                                           : s.Object([](int, int) { return 1.2; }));
        }
        // Abort runs first, so the frame counts checked below are absolute: none after it, one
        // after the full run.
        for (bool abort : {true, false}) {
            SCOPED_TRACE(abort);
            ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
                EXPECT_FALSE(d.IsEnabled(kSubtraction));
                d.SetText("Ref.   0°", 0, names[0].c_str());
                d.PressReturn("Ref.   0°");
                d.SetText(kObject, 0, names[4].c_str());
                // Choice 0 of the height gives the 5 x 3 neighbourhood, whose half-sizes of 2 and
                // 1 set the border checked below.
                d.SetChoice("Neighbourhood Height", 0, 0);  // 5 x 3
                d.SetText("Minimum Valid Phases in Neighbourhood", 0, "1");
                d.PressButton(DIALOG_OK);
            });
            if (abort)
                ScriptProgressAbort(2);
            ASSERT_TRUE(SendCommand(M_SPECKLE_FOUR_PLUS_ONE));
            EXPECT_EQ(abort ? 0u : 1u, ChildFrames().size());
        }
        DataBitmapWindow* w = NewestWindow();
        ASSERT_TRUE(w);
        // Only pixels with a whole 5 x 3 neighbourhood are compared: columns 2 to SW - 3 and rows
        // 1 to SH - 2.
        for (int y = 1; y < SH - 1; ++y)
            for (int x = 2; x < SW - 2; ++x)
                EXPECT_LT(std::fabs(std::remainder(w->data.rows[y][x] - 1.2, 2 * kPi)), 0.05)
                    << x << ", " << y;
        // Row 0 and column 1 lie in the border and stay invalid.
        EXPECT_TRUE(std::isnan(w->data.rows[0][5]));
        EXPECT_TRUE(std::isnan(w->data.rows[5][1]));
        EXPECT_STREQ((folder + "/ref0.m2p").c_str(), w->fileName.data);
    });
}

TEST_F(PhaseShifting, KernelsThatRefuseTheirParametersSayWhyAndMakeNoWindow)
{
    // The frames are 24 x 16: a 31 pixel wide filter, a 17 pixel high
    // filter and a 17 pixel high neighbourhood do not fit them.
    const struct {
        int id;
        const char* text;
        std::function<void()> options;
        const char* firstLabel;
    } cases[] = {
        {M_SPECKLE_PHASE_OF_DIFFERENCE, "The Filter Kernel (31 x 5) is Larger than the Images (24 x 16)",
         [] {
             ScriptDialog("Speckle Phase-Of-Difference Filter Options", [](DialogDriver& d) {
                 d.SetChoice("Phase Shift Mode   ", 0, 2);  // "Four Frame Technique"
                 // By the expected message, width choice 14 gives 31 pixels; height choice 7 gives
                 // 17 further down.
                 d.SetChoice("Filter Width    ", 0, 14);
                 d.PressButton(DIALOG_OK);
             });
         },
         "  0°"},
        {M_SPECKLE_SUBTRACTION, "The Filter Kernel (3 x 17) is Larger than the Images (24 x 16)",
         [] {
             ScriptDialog("Filter Options for Reference Phase Field", [](DialogDriver& d) {
                 d.SetChoice("Filter Width    ", 0, 0);
                 d.SetChoice("Filter Height   ", 0, 7);
                 d.PressButton(DIALOG_OK);
             });
         },
         "  0°"},
        {M_SPECKLE_FOUR_PLUS_ONE, "The Neighbourhood (5 x 17) is Larger than the Images (24 x 16)",
         [] {}, "Ref.   0°"},
    };
    const std::string folder = workFolder;
    Run([&] {
        // Five frames, so that the object row numbered after the fourth also finds a file.
        const std::vector<std::string> names = WriteStack(folder, 5, 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            // The options dialog opens before the frames dialog, so its script is queued first.
            c.options();
            const std::string label = c.firstLabel;
            const bool fit = c.id == M_SPECKLE_FOUR_PLUS_ONE;
            // label and fit are captured by value, and names by reference for the length of Run.
            ScriptDialog(kSpeckleTitle, [&, label, fit](DialogDriver& d) {
                d.SetText(label.c_str(), 0, names[0].c_str());
                d.PressReturn(label.c_str());
                if (fit)
                    d.SetChoice("Neighbourhood Height", 0, 7);
                d.PressButton(DIALOG_OK);
            });
            ScriptMessageBox(MSG_ERROR, kCaption, c.text, ANSWER_OK);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            // No dialog is left pending, so every one that was scripted, options included, was
            // opened.
            EXPECT_EQ(0u, PendingScriptedDialogs());
            EXPECT_TRUE(ChildFrames().empty());
        }
    });
}

TEST_F(PhaseShifting, CarreRunsOneRoundWhateverItsDisabledIterationsShow)
{
    // Four frames 90 degrees apart, evaluated by Carre after a 3 x 3 mean,
    // which keeps the phase of a tilt: the result is the negated tilt up to
    // a constant, inside the border of one pixel.
    const std::string folder = workFolder;
    Run([&] {
        const std::vector<std::string> names = WriteStack(folder, 4, 0);
        ScriptDialog("Speckle Phase-Of-Difference Filter Options", [](DialogDriver& d) {
            // Three iterations are typed in; the check below only asks for the tilt after one
            // filtering.
            d.SetText("Iterations       ", 0, "3");
            d.SetChoice("Phase Shift Mode   ", 0, 5);  // "Carre Technique"
            d.SetChoice("Filter Width    ", 0, 0);
            d.SetChoice("Filter Height   ", 0, 0);
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
            d.SetText("Image1 (phi-3a/2)", 0, names[0].c_str());
            d.PressReturn("Image1 (phi-3a/2)");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_SPECKLE_PHASE_OF_DIFFERENCE));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        DataBitmapWindow* w = NewestWindow();
        ASSERT_TRUE(w);
        ASSERT_EQ(W, w->data.width);
        // The offset is taken at one inner pixel, (5, 5) with Phi 0.8; every other inner pixel
        // must then give result + Phi equal to it modulo 2 pi.
        const double offset = w->data.rows[5][5] + Phi(5, 5);
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x)
                EXPECT_LT(std::fabs(std::remainder(w->data.rows[y][x] + Phi(x, y) - offset,
                                                   2 * kPi)),
                          0.05)
                    << x << ", " << y;
        // The 3 x 3 mean leaves row 0 invalid.
        EXPECT_TRUE(std::isnan(w->data.rows[0][5]));
    });
}
