// The image window's frame: menus fitted to the window's kind, the area,
// zero-phase and start-point questions, the arming of two-window
// operations, and ids that no family carries.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "imaging/commandfamilies.h"

#include <wx/radiobox.h>
#include <wx/statusbr.h>

#include <functional>
#include <string>
#include <vector>

using ImageFrame = GuiTest;

namespace {

// Reads field 0 of the main frame's status bar as UTF-8. The arming tests expect their prompt to
// appear there and to be emptied again on disarm.
std::string StatusField0()
{
    return std::string(theMainWindow->frame->GetStatusBar()->GetStatusText(0).utf8_str());
}

// The radio box of the open question.
wxRadioBox* Radio(DialogDriver& d)
{
    // Returns the first radio box among the dialog's items, or null when there is none. The
    // area-question tests use it to check the proposed choice and both labels before answering.
    for (const ThisDialogBox::Item& item : d.box.Items())
        if (auto* radio = dynamic_cast<wxRadioBox*>(item.control))
            return radio;
    return nullptr;
}

} // namespace

// Each case builds one window, activates its frame and checks the shared menu bar: every id in on
// must be enabled and every id in off disabled. The enabled set thus depends on the window's kind,
// its sides and what is attached to it.
TEST_F(ImageFrame, ActivationFitsTheMenusToTheWindowKind)
{
    // what names the case in the trace, make builds the window inside the given folder, and on and
    // off list the menu ids expected enabled and disabled after activation.
    struct Case {
        const char* what;
        std::function<DataBitmapWindow*(const std::string&)> make;
        std::vector<int> on, off;
    };
    // The same id can flip with the sides alone. For example, 6700 is on for a 10 by 6 mod-2-pi
    // window but off for a 16 by 8 one, and 6100 goes the other way. Likewise 1400 is on for a
    // picture read from .bmp but off for one read from .gif.
    const std::vector<Case> cases = {
        {"mod 2 pi, sides not powers of two",
         [](const std::string& f) { return MakeDataWindow(10, 6, KIND_PHASE_MOD_2PI, f + "/a.m2p"); },
         {6700, 9130, 9610, 1701, 1400, 1500, 2551, 24330}, {9700, 6100, 9510, 9310, 14700}},
        {"mod 2 pi, powers of two",
         [](const std::string& f) { return MakeDataWindow(16, 8, KIND_PHASE_MOD_2PI, f + "/a.m2p"); },
         {6100, 9700, 9620}, {6700}},
        {"image, powers of two",
         [](const std::string& f) { return MakeImageWindow(16, 8, f + "/a.img"); },
         {6605, 6100, 16100, 2551, 2553, 24330, 8900, 6430, 1400}, {16300, 16400, 6700, 9130, 2251, 1701, 10800}},
        {"image with a Hooks window attached",
         [](const std::string& f) {
             // The Hooks case reuses the window's own address as a non-null hooksWindow pointer.
             // The loop sets it back to null before closing, so teardown never sees the borrowed
             // pointer.
             DataBitmapWindow* w = MakeImageWindow(16, 8, f + "/a.img");
             // Only compared with null by the frame.
             w->hooksWindow = reinterpret_cast<HooksWindow*>(w);
             return w;
         },
         {1400}, {2700, 2640, 3510, 3530, 1620, 3100, 24330, 6605, 16100}},
        {"image, sides not powers of two",
         [](const std::string& f) { return MakeImageWindow(10, 6, f + "/a.img"); },
         {6700}, {6605, 6100}},
        {"frequency data",
         [](const std::string& f) { return MakeDataWindow(16, 8, KIND_FREQUENCY, f + "/a.frq"); },
         {6210, 6810, 1630, 10300, 10700, 3540, 24110, 24330}, {1610, 6100, 6430, 2700, 24520, 1701}},
        {"step function",
         [](const std::string& f) {
             // Assigning a ramp image to a mod-2-pi data window gives the step-function case. Its
             // menus differ from the plain mod-2-pi cases: 9130 and 24330 go off and 2700 comes
             // on.
             DataBitmapWindow* w = MakeDataWindow(10, 6, KIND_PHASE_MOD_2PI, f + "/a.m2p");
             w->image = Ramp(10, 6);
             return w;
         },
         {2700, 10110, 10120}, {24110, 9130, 9610, 24330, 1701}},
        {"picture",
         [](const std::string& f) { return MakePictureWindow(10, 6, f + "/a.bmp"); },
         {1610, 2553, 2552, 10110, 1400}, {8900, 1630, 24330, 2551}},
        {"picture read from a GIF cannot be saved",
         [](const std::string& f) { return MakePictureWindow(10, 6, f + "/a.gif"); },
         {1610}, {1400, 1500}},
        {"phase",
         [](const std::string& f) { return MakeDataWindow(10, 6, KIND_PHASE, f + "/a.pha"); },
         {9510, 9520, 9800, 9900, 16300, 1701, 6700}, {9130, 9700, 16100, 5600, 6100}},
        {"square 2D data, powers of two",
         [](const std::string& f) { return MakeDataWindow(8, 8, KIND_2D_DATA, f + "/a.bin"); },
         {5600, 6100, 3520, 2251}, {9510, 9800, 16300, 6700}},
    };
    // Each case gets a fresh window, closed at the end of its iteration, so the menu state of one
    // case cannot carry into the next.
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = c.make(workFolder);
            // A failed ASSERT returns from the lambda, so the remaining cases are not run.
            ASSERT_TRUE(w && w->IsOk());
            w->Show(true);
            // Activation must succeed before the bar is read, since the bar is shared by all
            // frames and reflects whichever frame was activated last.
            ASSERT_TRUE(ActivateFrame(w->frame));
            w->frame->OnActivate(true);  // the kind may have changed after it was made
            MainMenuBar* bar = theMainWindow->menuBar;
            for (int id : c.on)
                EXPECT_TRUE(bar->IsEnabled(id)) << id;
            for (int id : c.off)
                EXPECT_FALSE(bar->IsEnabled(id)) << id;
            // Cleared before closing, so the borrowed pointer from the Hooks case is never treated
            // as a real Hooks window while the window is torn down.
            w->hooksWindow = nullptr;
            CloseWindow(w);
        }
    });
}

// Checks that each activation copies the window's own pen and sub-scan settings, and whether it is
// the armed subtract source, into the check marks of the shared menu bar.
TEST_F(ImageFrame, ActivationChecksPensSubScanAndTheArmedOperation)
{
    Run([&] {
        // Two mod-2-pi windows of equal size. Only a's squarePen and subScan2D are set to 0, so b
        // keeps what MakeDataWindow gave it, which the checks on b expect to be the square pen and
        // 2D sub-scan.
        DataBitmapWindow* a = MakeDataWindow(10, 6, KIND_PHASE_MOD_2PI, workFolder + "/a.m2p");
        DataBitmapWindow* b = MakeDataWindow(10, 6, KIND_PHASE_MOD_2PI, workFolder + "/b.m2p");
        a->squarePen = 0;
        a->subScan2D = 0;
        a->Show(true);
        b->Show(true);
        MainMenuBar* bar = theMainWindow->menuBar;

        ASSERT_TRUE(ActivateFrame(a->frame));
        EXPECT_TRUE(bar->IsChecked(M_MASK_CIRCULAR_PEN));
        EXPECT_FALSE(bar->IsChecked(M_MASK_SQUARE_PEN));
        EXPECT_TRUE(bar->IsChecked(M_PHASE_SUB_SCAN_SPIRAL));
        EXPECT_FALSE(bar->IsChecked(M_PHASE_SUB_SCAN_2D));
        // Arming subtract from a makes a the source and checks the item. Activating b must uncheck
        // it because b is not the source.
        ASSERT_TRUE(SendCommand(M_EDIT_SUBTRACT));
        EXPECT_TRUE(bar->IsChecked(M_EDIT_SUBTRACT));

        ASSERT_TRUE(ActivateFrame(b->frame));
        EXPECT_TRUE(bar->IsChecked(M_MASK_SQUARE_PEN));
        EXPECT_TRUE(bar->IsChecked(M_PHASE_SUB_SCAN_2D));
        EXPECT_FALSE(bar->IsChecked(M_EDIT_SUBTRACT));

        // Returning to a checks subtract again, so the mark follows the source window rather than
        // the last command sent.
        ASSERT_TRUE(ActivateFrame(a->frame));
        EXPECT_TRUE(bar->IsChecked(M_EDIT_SUBTRACT));
        EXPECT_EQ(a, theSubtractSource);
    });
}

// For each two-window operation, sending the id once arms it with the active window as source,
// checks the item and shows a prompt. Sending the same id again disarms all three.
TEST_F(ImageFrame, ArmingTogglesTheGlobalTheCheckAndThePrompt)
{
    // global points at the source variable the id sets, so one table covers every operation.
    // prompt is the exact status-bar text expected while armed.
    struct Case {
        int id;
        DataBitmapWindow** global;
        const char* prompt;
    };
    const Case cases[] = {
        {2251, &theAddSource, "Click on 2D-Data to Add"},
        {2252, &theMultiplySource, "Click on 2D-Data to Multiply"},
        {2253, &theDivideSource, "Click on 2D-Data to Divide"},
        {2551, &theSubtractSource, "Click on Image/2D-Data to Subtract"},
        {2552, &theInsertSource, "Click on Image/Picture/2D-Data to Insert"},
        {3530, &thePaletteCopySource, "Click on Window from which to Copy the Palette"},
        {24105, &theMaskCopySource, "Click on Image/2D-Data from which to Copy the Mask"},
    };
    Run([&] {
        // One 2D-data window serves as the source for all seven ids.
        DataBitmapWindow* w = MakeDataWindow(10, 6, KIND_2D_DATA, workFolder + "/a.bin");
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        MainMenuBar* bar = theMainWindow->menuBar;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // The second send of the same id acts as a toggle. Each pass leaves its global null
            // again, so the next case starts unarmed.
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(w, *c.global);
            EXPECT_TRUE(bar->IsChecked(c.id));
            EXPECT_EQ(c.prompt, StatusField0());
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(nullptr, *c.global);
            EXPECT_FALSE(bar->IsChecked(c.id));
            // An empty status field after disarming shows the prompt was cleared, not left
            // standing.
            EXPECT_EQ("", StatusField0());
        }
    });
}

// Calls the arming family's run directly for window kinds its ids do not accept, and expects the
// source variable to stay null.
TEST_F(ImageFrame, ArmingRefusesWindowsOfOtherKindsSilently)
{
    Run([&] {
        // The menus never offer these ids to such windows; the test reaches
        // the family the way a program-sent id would.
        DataBitmapWindow* image = MakeImageWindow(10, 6, workFolder + "/a.img");
        DataBitmapWindow* spectrum = MakeDataWindow(8, 8, KIND_FREQUENCY, workFolder + "/a.frq");
        DataBitmapWindow* picture = MakePictureWindow(8, 8, workFolder + "/a.bmp");
        // Each row pairs a window with an id its kind may not arm. For example, an image gets
        // 2251, whose prompt in the previous test names only 2D data.
        struct { DataBitmapWindow* w; int id; DataBitmapWindow** global; } cases[] = {
            {image, 2251, &theAddSource},
            {spectrum, 2551, &theSubtractSource},
            {spectrum, 2552, &theInsertSource},
            {picture, 24105, &theMaskCopySource},
        };
        for (auto& c : cases) {
            // run takes a DataBitmapFrame and a CommandState built for the same frame and id, so
            // the frame is cast and the state made from it first.
            auto& frame = *static_cast<DataBitmapFrame*>(c.w->frame);
            CommandState state(frame, c.id);
            ArmingFamily().run(frame, state, c.id);
            EXPECT_EQ(nullptr, *c.global) << c.id;
        }
    });
}

// Arms the operations from w, points theAddSource at another window, then closes w. The sources
// still naming w must become null, while the one naming other survives.
TEST_F(ImageFrame, DeletingAWindowClearsEveryOperationItArmed)
{
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(10, 6, KIND_2D_DATA, workFolder + "/a.bin");
        DataBitmapWindow* other = MakeDataWindow(10, 6, KIND_2D_DATA, workFolder + "/b.bin");
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        for (int id : {2251, 2252, 2253, 2551, 2552, 3530})
            ASSERT_TRUE(SendCommand(id));
        ASSERT_TRUE(SendCommand(24105));
        // Overwriting theAddSource shows that closing clears only the sources equal to the closing
        // window, not every source.
        theAddSource = other;  // another window's operation stays armed
        CloseWindow(w);
        for (DataBitmapWindow* g : {theSubtractSource, theMultiplySource, theDivideSource,
                                    theInsertSource, theMaskCopySource, thePaletteCopySource})
            EXPECT_EQ(nullptr, g);
        EXPECT_EQ(other, theAddSource);
    });
}

// Sends refresh, copy and an id no menu item carries, then checks for side effects: no new child
// frame, unchanged data, saved still 1, and unchanged protocol text.
TEST_F(ImageFrame, IdsOfNoFamilyDoWhatTheBitmapFrameDoesAndNothingElse)
{
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(10, 6, KIND_PHASE, workFolder + "/a.pha");
        w->Show(true);
        // saved is set to 1, so any command that marked the window modified would show as a
        // change.
        w->saved = 1;
        ASSERT_TRUE(ActivateFrame(w->frame));
        // Snapshots taken before the commands: a deep copy of the data, the child-frame count and
        // the protocol text, each compared after pumping events.
        DoubleField before = w->data.Copy();
        size_t windows = ChildFrames().size();
        std::string protocol = ProtocolText();

        ASSERT_TRUE(SendCommand(M_VIEW_REFRESH));
        ASSERT_TRUE(SendCommand(M_EDIT_COPY));
        // No menu item carries 3202 (a negative zoom factor): sent as the
        // program could, it makes no zoom window and no box.
        w->frame->OnMenuCommand(3202);  // no menu item: neither enabled nor disabled
        // No scripted box is left waiting, so the unhandled id opened no dialog.
        EXPECT_EQ(0u, PendingScriptedBoxes());

        // Pumping lets any deferred work from the commands run before the counts and data are
        // compared.
        Pump(20);
        EXPECT_EQ(windows, ChildFrames().size());
        EXPECT_TRUE(SameField(before, w->data));
        EXPECT_EQ(1, w->saved);
        EXPECT_EQ(protocol, ProtocolText());
    });
}

// AskOperationMode fills four inclusive corners with either the whole picture or the selected
// rectangle. It asks only when the data-in-selection preference is checked and a rectangle exists,
// and it returns false on Cancel.
TEST_F(ImageFrame, AreaQuestionAsksOnlyWithThePreferenceAndARectangle)
{
    Run([&] {
        DataBitmapWindow* data = MakeDataWindow(20, 10, KIND_PHASE, workFolder + "/a.pha");
        DataBitmapWindow* image = MakeImageWindow(20, 10, workFolder + "/a.img");
        // Corners are inclusive: the whole 20 by 10 picture is reported as 0, 0 to 19, 9.
        int x0, y0, x1, y1;

        // Unchecked: the whole picture, without a question, rectangle or not.
        theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, false);
        // The rectangle is set before the first call, so that call shows an unchecked preference
        // wins over a present selection.
        ASSERT_TRUE(data->canvas->SetRectangle(2, 3, 8, 7));
        ASSERT_TRUE(data->AskOperationMode(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{0, 0, 19, 9}), (std::vector<int>{x0, y0, x1, y1}));

        theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, true);
        // Checked but nothing selected: still the whole picture.
        ASSERT_TRUE(image->AskOperationMode(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{0, 0, 19, 9}), (std::vector<int>{x0, y0, x1, y1}));

        // The data window's dialog is titled for 2D data. Entry 0 selects the rectangle and is the
        // one proposed on this first question.
        ScriptDialog("2D Data Operation", [](DialogDriver& d) {
            ASSERT_NE(nullptr, Radio(d));
            EXPECT_EQ(0, Radio(d)->GetSelection());
            EXPECT_EQ("Apply 2D-Data Operation to SELECTED Area Only", Radio(d)->GetString(0));
            EXPECT_EQ("Apply 2D-Data Operation to WHOLE 2D-Data", Radio(d)->GetString(1));
            d.SetRadio("Mode", 0, 0);
            d.PressButton(DIALOG_OK);
        });
        // Answer 0 returns the rectangle exactly as set: 2, 3 to 8, 7.
        ASSERT_TRUE(data->AskOperationMode(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{2, 3, 8, 7}), (std::vector<int>{x0, y0, x1, y1}));

        ScriptDialog("2D Data Operation", [](DialogDriver& d) {
            d.SetRadio("Mode", 0, 1);
            d.PressButton(DIALOG_OK);
        });
        // Answer 1 gives the whole picture even though the rectangle is still set.
        ASSERT_TRUE(data->AskOperationMode(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{0, 0, 19, 9}), (std::vector<int>{x0, y0, x1, y1}));

        // The whole-area answer is proposed next time, for an image too;
        // Cancel gives false.
        ASSERT_TRUE(image->canvas->SetRectangle(1, 1, 4, 4));
        // The image has never been asked, yet entry 1 is expected as the proposal, following the
        // answer last given on the data window. The last choice is therefore not kept per window.
        ScriptDialog("Image Operation", [](DialogDriver& d) {
            ASSERT_NE(nullptr, Radio(d));
            EXPECT_EQ(1, Radio(d)->GetSelection());
            EXPECT_EQ("Apply Image Operation to WHOLE Image", Radio(d)->GetString(1));
            d.PressButton(DIALOG_CANCEL);
        });
        // Only the false return is checked after Cancel; the outputs are not.
        EXPECT_FALSE(image->AskOperationMode(&x0, &y0, &x1, &y1));
    });
}

// GetZeroPhasePoint asks for coordinates, proposing the last point. It accepts max and min,
// truncates fractions and remembers the answer; with a crosshair drawn it answers without asking.
TEST_F(ImageFrame, ZeroPhasePointTakesTheCrosshairOrAsksWithTheLastPoint)
{
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(20, 10, KIND_PHASE, workFolder + "/a.pha");
        // Starting at -1 makes a call that wrote nothing visible.
        int x = -1, y = -1;
        const char kTitle[] = "Point Coordinates for Zero Phase";

        // A new window proposes 0, 0; "max" and "min" stand for the last
        // column and the first row.
        ScriptDialog(kTitle, [](DialogDriver& d) {
            EXPECT_EQ("0", d.GetText("x-Coordinate"));
            EXPECT_EQ("0", d.GetText("y-Coordinate"));
            d.SetText("x-Coordinate", 0, "max");
            d.SetText("y-Coordinate", 0, "min");
            d.PressButton(DIALOG_OK);
        });
        // In a 20 by 10 window, max in x is 19 and min in y is 0.
        ASSERT_TRUE(w->GetZeroPhasePoint(&x, &y));
        EXPECT_EQ(19, x);
        EXPECT_EQ(0, y);

        // The previous answer 19 comes back as the proposal. Then 4.9 truncates to 4, and max in y
        // gives 9, the last row.
        ScriptDialog(kTitle, [](DialogDriver& d) {
            EXPECT_EQ("19", d.GetText("x-Coordinate"));
            d.SetText("x-Coordinate", 0, "4.9");
            d.SetText("y-Coordinate", 0, "max");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(w->GetZeroPhasePoint(&x, &y));
        EXPECT_EQ(4, x);
        EXPECT_EQ(9, y);

        // A cancelled question is checked only through the false return.
        ScriptDialog(kTitle, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        EXPECT_FALSE(w->GetZeroPhasePoint(&x, &y));

        // A crosshair answers without a question and becomes the last point.
        w->drawRectangle = 0;
        w->drawCrosshair = 1;
        ASSERT_TRUE(w->canvas->SetCrosshair(7, 3));
        ASSERT_TRUE(w->GetZeroPhasePoint(&x, &y));
        EXPECT_EQ(7, x);
        EXPECT_EQ(3, y);
        // zeroPhaseX and zeroPhaseY hold the point proposed next time, so the crosshair answer
        // replaces 4, 9.
        EXPECT_EQ(7, w->zeroPhaseX);
        EXPECT_EQ(3, w->zeroPhaseY);
    });
}

// Each case places the crosshair, answers the value editor, and checks whether
// GetUnwrapStartPoints returns one point with its value, or refuses with an error box and empty
// results.
TEST_F(ImageFrame, UnwrapStartPointsRefuseInvalidValuesAndInvalidData)
{
    struct Case {
        const char* what;
        int x, y;
        const char* value;
        // Nonzero means the point is refused, and an error box naming startpoint 1 is scripted.
        int refusedPoint;  // 0: accepted
    };
    // "nan" is refused as a value. The 0, 0 case is refused despite the valid 1.5, which relies on
    // the window made below holding invalid data at that corner.
    const Case cases[] = {
        {"valid point and value", 3, 2, "1.5", 0},
        {"invalid value", 3, 2, "nan", 1},
        {"point on invalid data", 0, 0, "1.5", 1},
    };
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(12, 8, KIND_PHASE_MOD_2PI, workFolder + "/a.m2p");
        w->drawRectangle = 0;
        w->drawCrosshair = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(w->canvas->SetCrosshair(c.x, c.y));
            // The first text field must show the crosshair x, and field 2 takes the value.
            ScriptDialog("Define Values at Coordinates X,Y", [&](DialogDriver& d) {
                EXPECT_EQ(std::to_string(c.x), d.GetText("", 0));
                if (c.value)
                    d.SetText("", 2, c.value);
                d.PressButton(DIALOG_OK);
            });
            // The error box is scripted after the value dialog, in the order both open during the
            // one call below.
            if (c.refusedPoint)
                ScriptMessageBox(MSG_ERROR, "Unwrap Startpoint Error",
                                 "Invalid Phase z at Startpoint 1", ANSWER_OK);
            DoubleArray values;
            // points has one row per start point, with x in column 0 and y in column 1. values has
            // one entry per row.
            IntField points = w->GetUnwrapStartPoints(values);
            if (c.refusedPoint) {
                EXPECT_TRUE(points.IsEmpty());
                EXPECT_TRUE(values.IsEmpty());
            } else {
                ASSERT_EQ(1, points.height);
                EXPECT_EQ(c.x, points.rows[0][0]);
                EXPECT_EQ(c.y, points.rows[0][1]);
                ASSERT_EQ(1, values.length);
                EXPECT_EQ(1.5, values.items[0]);
            }
        }
        // Cancel of the value editor: nothing.
        ScriptDialog("Define Values at Coordinates X,Y",
                     [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        DoubleArray values;
        EXPECT_TRUE(w->GetUnwrapStartPoints(values).IsEmpty());
    });
}
