// Unwrapping from the image window: the five one-step methods against the
// true phase, branch cuts around an injected residue pair with the cut
// mask and the residue window, the error texts and real errors, the start
// points each method takes, and a phase borrowed into an image window.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "imaging/unwrap.h"
#include "fieldkernels/branchcut.h"

#include <cmath>
#include <functional>
#include <string>

using Unwrapping = GuiTest;

namespace {

// Side length of every square field in this file. Bit also uses it as the row length of a mask.
const int kSide = 16;

// A smooth phase whose neighbours differ by less than pi, spanning several
// turns; with a dipole, plus the angle around (ax, ay) minus that around
// (bx, by), whose jump lies on the segment between the two.
double TruePhase(int x, int y, bool dipole)
{
    // Neighbour steps are at most 0.35 + 0.02 * 15 = 0.65 along x and 0.25 + 0.02 * 15 = 0.55
    // along y, both well below pi.
    double p = 0.35 * x + 0.25 * y + 0.02 * x * y;
    if (dipole)
        p += atan2(y - 7.5, x - 6.5) - atan2(y - 7.5, x - 9.5);
    return p;
}

DoubleField Truth(bool dipole)
{
    DoubleField f(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            f.rows[y][x] = TruePhase(x, y, dipole);
    // This is the unwrapped reference, marked KIND_PHASE like the results it is compared with.
    f.kind = KIND_PHASE;
    return f;
}

DataBitmapWindow* WrappedWindow(const std::string& name, bool dipole)
{
    DoubleField data(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            double p = TruePhase(x, y, dipole);
            // Wrapping into (-pi, pi] with atan2 of sine and cosine gives the window the mod 2 pi
            // version of TruePhase.
            data.rows[y][x] = atan2(sin(p), cos(p));
        }
    data.kind = KIND_PHASE_MOD_2PI;
    ByteField display = data.ToImage(0, -M_PI, M_PI, 1);
    auto* w = new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    w->Show(true);
    return w;
}

// One start point by the crosshair, its value typed in the point editor.
void StartAt(DataBitmapWindow* w, int x, int y, const char* value)
{
    // Turns rectangle mode off and crosshair mode on, so the crosshair position serves as the one
    // start point.
    w->drawRectangle = 0;
    w->drawCrosshair = 1;
    ASSERT_TRUE(w->canvas->SetCrosshair(x, y));
    // The value is copied into a string because the lambda runs later, when the command opens the
    // point editor.
    std::string text = value;
    ScriptDialog("Define Values at Coordinates X,Y", [text](DialogDriver& d) {
        // Field 2 of the editor takes the value of the single point.
        d.SetText("", 2, text.c_str());
        d.PressButton(DIALOG_OK);
    });
}

// Several start points picked in point mode, with their values.
void StartAtPoints(DataBitmapWindow* w, const std::vector<std::pair<int, int>>& xy,
                   const std::vector<std::string>& values)
{
    w->drawRectangle = 0;
    w->drawPoints = 1;
    // Two columns, x then y, with one row per point.
    IntField list(2, int(xy.size()), false, 0);
    for (size_t i = 0; i < xy.size(); ++i)
        list.rows[i][0] = xy[i].first, list.rows[i][1] = xy[i].second;
    ASSERT_TRUE(w->canvas->SetPoints(list));
    ScriptDialog("Define Values at Coordinates X,Y", [values](DialogDriver& d) {
        for (size_t i = 0; i < values.size(); ++i)
            d.SetText("", int(3 * i + 2), values[i].c_str());
        d.PressButton(DIALOG_OK);
    });
}

DataBitmapWindow* NewestSince(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    // The last frame counts as the newest. If no frame was added, or the newest window is of
    // another type, the result is nullptr.
    return frames.size() > count ? dynamic_cast<DataBitmapWindow*>(frames.back()->window) : nullptr;
}

std::string FileName(const DataBitmapWindow* w)
{
    std::string path = w->fileName.data ? w->fileName.data : "";
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is kept.
    return path.substr(path.rfind('/') + 1);
}

// Largest |a - (truth - truth(sx, sy) + value)| over the pixels where
// skip is false; NaN counts as a miss.
double LargestError(const DoubleField& a, const DoubleField& truth, int sx, int sy, double value,
                    const std::function<bool(int, int)>& skip = nullptr)
{
    // Fields of different size fail any bound.
    if (a.width != truth.width || a.height != truth.height)
        return INFINITY;
    double worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (skip && skip(x, y))
                continue;
            // The expected value is the truth shifted so that the start pixel (sx, sy) holds
            // exactly value. For example, with start value 1.25 at (3, 4), truth(3, 4) maps to
            // 1.25.
            double e = fabs(a.rows[y][x] - (truth.rows[y][x] - truth.rows[sy][sx] + value));
            // Once worst is INFINITY, std::max keeps it there, so a single NaN fails the whole
            // field.
            worst = std::isnan(e) ? INFINITY : std::max(worst, e);
        }
    return worst;
}

bool Bit(const ByteArray& mask, int x, int y)
{
    // Bits run row by row, least significant bit first. Pixel (3, 1) is bit 19, which is bit 3 of
    // byte 2. An unset mask reads as no pixel set.
    size_t i = size_t(y) * kSide + size_t(x);
    return mask.IsOk() && (mask.data[i / 8] >> (i % 8) & 1);
}

} // namespace

TEST_F(Unwrapping, EveryOneStepMethodGivesTheTruePhaseWithTheStartValue)
{
    // 9130 is the spiral scan and 9700 the cosine transform, as the comments below say. 9610, 9620
    // and 9630 take their parameters through AnswerBranchcut.
    const int ids[] = {9130, 9610, 9620, 9630, 9700};
    Run([&] {
        DoubleField truth = Truth(false);
        for (int id : ids) {
            SCOPED_TRACE(id);
            DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p", false);
            ASSERT_TRUE(ActivateFrame(w->frame));
            // This copy of the wrapped data shows that the command leaves its source window
            // untouched.
            DoubleField before = w->data.Copy();
            if (id == 9700) {
                // The cosine transform unwraps through the mask and then
                // leaves the masked pixels invalid.
                w->displayBytes.rows[8][8] = 255;
                w->RecreateBitmap(false);
            }
            StartAt(w, 3, 4, "1.25");
            // Only the three branch cut methods open a parameter dialog, so only they get scripted
            // answers.
            if (id != 9130 && id != 9700)
                AnswerBranchcut(id, false, false);
            // The frame count is taken before the command so that NewestSince can find the result
            // window.
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(id));
            DataBitmapWindow* result = NewestSince(windows);
            ASSERT_NE(nullptr, result);
            // The result is named after the source, with the extension .pha in place of .m2p.
            EXPECT_EQ("smooth.pha", FileName(result));
            EXPECT_EQ(KIND_PHASE, result->data.kind);
            // The spiral scan never determines the outermost rows and
            // columns: every pixel it sets needs its eight neighbours.
            auto border = [&](int x, int y) {
                return (id == 9130 && (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1)) ||
                       (id == 9700 && x == 8 && y == 8);
            };
            // With start value 1.25 at (3, 4), every checked pixel must lie within 1e-9 of truth -
            // truth(3, 4) + 1.25.
            EXPECT_LT(LargestError(result->data, truth, 3, 4, 1.25, border), 1e-9);
            if (id == 9130) {
                // Pixel (5, 0) on the top row stands for the undetermined border.
                EXPECT_FALSE(IsValid(result->data.rows[0][5]));
            }
            if (id == 9700) {
                EXPECT_FALSE(IsValid(result->data.rows[8][8]));
            }
            // The result takes the FENK palette, not the grey palette of its source.
            EXPECT_EQ(0, memcmp(result->palette, theBuiltinPalettes(PALETTE_FENK), PALETTE_SIZE));
            EXPECT_TRUE(SameField(before, w->data));
            CloseWindow(result);
            CloseWindow(w);
        }
    });
}

TEST_F(Unwrapping, BranchCutsAroundAResiduePairMarkTheCutsAndShowTheResidues)
{
    const int ids[] = {9610, 9620, 9630};
    Run([&] {
        DoubleField truth = Truth(true);
        for (int id : ids) {
            SCOPED_TRACE(id);
            DataBitmapWindow* w = WrappedWindow(workFolder + "/dipole.m2p", true);
            ASSERT_TRUE(ActivateFrame(w->frame));

            // The cuts and residues the kernel finds, for reading back.
            ByteArray none(int((kSide * kSide + 7) / 8), true);
            // This is the same start point, (1, 1) with value 0.5, that StartAt gives the command
            // below. The kernel called here therefore predicts the command's cuts and residues.
            IntField start(2, 1, false, 0);
            start.rows[0][0] = 1, start.rows[0][1] = 1;
            DoubleArray startValue(0.5, 1);
            int error = 0, sum = 0;
            double rms = 0, per = 0;
            ByteField residues;
            ByteArray cuts;
            DoubleField expected =
                id == 9610 ? w->data.UnwrapBranchCutNearest(none, start, 0, 0, startValue, 0, 1e-12, true,
                                                            true, true, error, sum, rms, per, residues, cuts)
                : id == 9620 ? w->data.UnwrapBranchCutMatching(none, start, startValue, 1, 0, 1, 0, 1e-12,
                                                               true, true, true, error, sum, rms, per,
                                                               residues, cuts, nullptr)
                             : w->data.UnwrapBranchCutLocalMatching(none, start, startValue, 1, 1, 0,
                                                                    1e-12, true, true, true, error, sum,
                                                                    rms, per, residues, cuts, nullptr);
            ASSERT_EQ(0, error);
            // A positive sum of squared cut lengths, together with the count of set cut bits
            // below, shows that the dipole was actually cut.
            ASSERT_GT(sum, 0);
            int cutPixels = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    cutPixels += Bit(cuts, x, y);
            ASSERT_GT(cutPixels, 0);

            StartAt(w, 1, 1, "0.5");
            // Answered with true, true in this test. The command then adds exactly two frames, the
            // residue window first and the result after it.
            AnswerBranchcut(id, true, true);
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(id));
            ASSERT_EQ(windows + 2, ChildFrames().size());
            auto* residueWindow = dynamic_cast<DataBitmapWindow*>(ChildFrames()[windows]->window);
            auto* result = dynamic_cast<DataBitmapWindow*>(ChildFrames()[windows + 1]->window);
            ASSERT_TRUE(residueWindow && result);

            EXPECT_EQ("dipole.pha", FileName(result));
            // Cut pixels are skipped. Everywhere else the result must keep the 2 pi dipole jump
            // that the truth holds.
            EXPECT_LT(LargestError(result->data, truth, 1, 1, 0.5,
                                   [&](int x, int y) { return Bit(cuts, x, y); }),
                      1e-9);
            char stats[200];
            // The protocol must show the kernel's own sum, per-pixel value and RMS in this exact
            // wording.
            snprintf(stats, sizeof stats,
                     "\n Sum of Squared Branchcut Lengths: %d \n Per valid Pixel:                  %g"
                     "\n RMS of Branchcut Length:          %g",
                     sum, per, rms);
            EXPECT_NE(std::string::npos, ProtocolText().find(stats)) << stats;

            EXPECT_EQ("dipole-Residues.img", FileName(residueWindow));
            // The residue image must be shown with display bounds 1 to 251 and the DIFF palette,
            // and its bytes must equal the kernel's residue image.
            EXPECT_EQ(1, residueWindow->displayMin);
            EXPECT_EQ(251, residueWindow->displayMax);
            EXPECT_TRUE(SameBytes(residues, residueWindow->image));
            EXPECT_EQ(0, memcmp(residueWindow->palette, theBuiltinPalettes(PALETTE_DIFF), PALETTE_SIZE));
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    SCOPED_TRACE(::testing::Message() << x << "," << y);
                    // A pixel counts as a residue wherever the kernel's residue image is non-zero.
                    bool cut = Bit(cuts, x, y), residue = residues.rows[y][x] != 0;
                    // Every cut pixel, residues included, in the result.
                    EXPECT_EQ(cut, result->displayBytes.rows[y][x] == 255);
                    // In the residue window, 255 marks only cut pixels that are not residues, so
                    // residues keep their own values there.
                    EXPECT_EQ(cut && !residue, residueWindow->displayBytes.rows[y][x] == 255);
                }
            CloseWindow(result);
            CloseWindow(residueWindow);
            CloseWindow(w);
        }
    });
}

TEST_F(Unwrapping, BranchcutErrorTexts)
{
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {1, "Memory Allocation error"},
        {2, "Memory Allocation error"},
        {4, "Memory Allocation error"},
        {5, "Memory Allocation error"},
        {6, "Memory Allocation error"},
        {9, "Memory Allocation error"},
        {13, "Memory Allocation error"},
        {3, "Shame on me - Unspecified Error in Unwrap (id = 3)"},
        {12, "Shame on me - Unspecified Error in Unwrap (id = 12)"},
        {15, "Shame on me - Unspecified Error in Unwrap (id = 15)"},
        {7, "Bordercost overflow - reduce value"},
        {8, "Not Enough Partners Found - Change Parameters."},
        {10, "Startpoint(s) Error: Invalid or Masked"},
        {11, "Startpoint(s) Error: Located on Branchcut"},
        {14, "Calculation Aborted - Provisional Result Rejected"},
    };
    // Ids 1, 2, 4, 5, 6, 9 and 13 share the allocation text, while 3, 12 and 15 get the
    // unspecified text with their own id. No window is needed, so these checks run outside Run.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, BranchcutErrorText(c.id)) << c.id;
}

TEST_F(Unwrapping, KernelErrorsShowTheirBoxAndLeaveTheWindowAsItWas)
{
    struct Case {
        const char* what;
        int id;
        const char* text;
        std::function<void(DataBitmapWindow*)> arrange;
    };
    const Case cases[] = {
        {"masked start point", 9610, "Startpoint(s) Error: Invalid or Masked",
         [](DataBitmapWindow* w) {
             // Row 4, column 3 is the pixel (3, 4) that StartAt picks below, and display value 255
             // masks it.
             w->displayBytes.rows[4][3] = 255;
             w->RecreateBitmap(false);
         }},
        {"aborted", 9620, "Calculation Aborted - Provisional Result Rejected",
         [](DataBitmapWindow*) { ScriptProgressAbort(1); }},
        {"aborted", 9630, "Calculation Aborted - Provisional Result Rejected",
         [](DataBitmapWindow*) { ScriptProgressAbort(1); }},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = WrappedWindow(workFolder + "/dipole.m2p", true);
            ASSERT_TRUE(ActivateFrame(w->frame));
            // The case is arranged before the copy is taken, but only the display bytes change.
            c.arrange(w);
            DoubleField before = w->data.Copy();
            StartAt(w, 3, 4, "0");
            AnswerBranchcut(c.id, false, false);
            // The error box is scripted up front and must appear with this caption and the
            // kernel's text.
            ScriptMessageBox(MSG_ERROR, "Error in Branchcut", c.text, ANSWER_OK);
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(c.id));
            // After the error, no frame has been added, the data is unchanged and the frame is
            // enabled.
            EXPECT_EQ(windows, ChildFrames().size());
            EXPECT_TRUE(SameField(before, w->data));
            EXPECT_TRUE(w->frame->IsEnabled());
            CloseWindow(w);
        }
    });
}

TEST_F(Unwrapping, StartPointsAsEachMethodTakesThem)
{
    Run([&] {
        DoubleField truth = Truth(false);
        DataBitmapWindow* w = WrappedWindow(workFolder + "/smooth.m2p", false);
        ASSERT_TRUE(ActivateFrame(w->frame));
        // Default-constructed, so it holds no mask array.
        ByteArray none;

        // DCT: the second point and its value are ignored.
        StartAtPoints(w, {{3, 4}, {10, 12}}, {"1.25", "40"});
        DoubleField result;
        ByteField display;
        unsigned char palette[PALETTE_SIZE];
        // The frame's Unwrap is called directly. The result starts empty and holds the unwrapped
        // field afterwards, matched against the first point alone.
        ASSERT_TRUE(static_cast<DataBitmapFrame*>(w->frame)->Unwrap(true, none, 9700, result, display, palette));
        EXPECT_LT(LargestError(result, truth, 3, 4, 1.25), 1e-9);

        // Nearest neighbour with the last point as scan start: as the kernel
        // given the first two as start points and the third as scan start.
        // Masked columns 5 and 10 cut the field into three parts, one start
        // point in each: the part of the scan start gets no start point.
        for (int y = 0; y < kSide; ++y)
            w->displayBytes.rows[y][5] = w->displayBytes.rows[y][10] = 255;
        w->RecreateBitmap(false);
        StartAtPoints(w, {{2, 4}, {7, 12}, {13, 2}}, {"1.25", "-3", "7"});
        AnswerBranchcut(9610, false, false, true);
        // The result is emptied again, as it was before the first call.
        result.Clear();
        ASSERT_TRUE(static_cast<DataBitmapFrame*>(w->frame)->Unwrap(true, none, 9610, result, display, palette));

        IntField two(2, 2, false, 0);
        two.rows[0][0] = 2, two.rows[0][1] = 4, two.rows[1][0] = 7, two.rows[1][1] = 12;
        DoubleArray values(2, false);
        values.items[0] = 1.25;
        values.items[1] = -3;
        // Builds the same mask that the display value 255 gives the command.
        ByteArray mask = w->displayBytes.MakeMask(255, 255, true);
        int error = 0, sum = 0;
        double rms = 0, per = 0;
        ByteField residues;
        ByteArray cuts;
        // Calls the kernel directly, with the first two points as start points and the third, (13,
        // 2), as scan start.
        DoubleField direct = w->data.UnwrapBranchCutNearest(mask, two, 13, 2, values, 0, 1e-12, true, false,
                                                            false, error, sum, rms, per, residues, cuts);
        ASSERT_EQ(0, error);
        // Row 12, column 7 is the start point (7, 12), which keeps its typed value -3 exactly.
        EXPECT_EQ(-3, result.rows[12][7]);
        // The part holding the scan start has no start point, so that pixel stays invalid.
        EXPECT_FALSE(IsValid(result.rows[2][13]));
        EXPECT_TRUE(SameField(direct, result));
    });
}

TEST_F(Unwrapping, APhaseBorrowedIntoAnImageWindowLeavesItOnEveryRoad)
{
    struct Case {
        const char* what;
        int id;
        std::function<void()> script;
        bool succeeds;
    };
    const Case cases[] = {
        {"success", 9700, [] {}, true},
        {"start points cancelled", 9700, [] {}, false},
        {"start value refused", 9700,
         [] {
             ScriptMessageBox(MSG_ERROR, "Unwrap Startpoint Error",
                              "Invalid Phase z at Startpoint 1", ANSWER_OK);
         },
         false},
        {"dialog cancelled", 9610,
         [] {
             ScriptDialog("Branchcut: Nearest Neighbour",
                          [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
         },
         false},
        {"kernel error", 9620,
         [] {
             AnswerBranchcut(9620, false, false);
             ScriptProgressAbort(1);
             ScriptMessageBox(MSG_ERROR, "Error in Branchcut",
                              "Calculation Aborted - Provisional Result Rejected", ANSWER_OK);
         },
         false},
    };
    Run([&] {
        DoubleField truth = Truth(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A plain image window whose own data stays unset; the phase is passed in as a
            // separate field.
            DataBitmapWindow* image = MakeImageWindow(kSide, kSide, workFolder + "/fringes.img");
            image->Show(true);
            // The abort needs residues to pair: the kernel reports its
            // progress while it pairs them.
            DoubleField wrapped = Truth(c.id == 9620);
            DoubleField phase(kSide, kSide, false);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    phase.rows[y][x] = atan2(sin(wrapped.rows[y][x]), cos(wrapped.rows[y][x]));
            phase.kind = KIND_PHASE_MOD_2PI;
            // The cases are told apart by their text to pick the start point script.
            bool cancelled = std::string(c.what) == "start points cancelled";
            bool refused = std::string(c.what) == "start value refused";
            if (cancelled) {
                image->drawRectangle = 0;
                image->drawCrosshair = 1;
                ASSERT_TRUE(image->canvas->SetCrosshair(3, 4));
                // Cancelling the point editor means no start value reaches the unwrap.
                ScriptDialog("Define Values at Coordinates X,Y",
                             [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
            } else {
                // The value nan is refused, and the error box for it is scripted in that case.
                StartAt(image, 3, 4, refused ? "nan" : "1.25");
            }
            c.script();
            // Snapshot taken after all the scripting and before the call.
            std::string protocol = ProtocolText();
            ByteArray none;
            ByteField display;
            unsigned char palette[PALETTE_SIZE];
            bool ok = static_cast<DataBitmapFrame*>(image->frame)
                          ->Unwrap(false, none, c.id, phase, display, palette);
            EXPECT_EQ(c.succeeds, ok);
            // A cancel is no error; a refused start value is.
            if (cancelled) {
                EXPECT_EQ(protocol, ProtocolText());
            }
            if (refused) {
                // A refused value adds exactly one protocol line, while a cancel adds none.
                EXPECT_EQ(protocol + "\n xy-Creation error", ProtocolText());
            }
            // Whatever the outcome, the window keeps no data and stays an image window.
            EXPECT_FALSE(image->data.IsOk());
            EXPECT_EQ(DBW_IMAGE, image->Kind());
            if (c.succeeds) {
                EXPECT_LT(LargestError(phase, truth, 3, 4, 1.25), 1e-9);
            }
            CloseWindow(image);
        }
    });
}
