// The canvas of the image and 2D-data window, driven by mouse events as the
// toolkit delivers them: the two-window operations armed by a command and
// completed by a click in a second window, the mask pen, the three-point
// record of crosshair clicks, the sub-scan unwrapping of a step function
// and the status line.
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
#include "dialogs/pointdialogs.h"
#include "imaging/command.h"

#include <wx/statusbr.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using ImageCanvas = GuiTest;

namespace {

// A click as the canvas receives it: a left press and a left release at the same point, with
// nothing between them.
void LeftClick(DataBitmapWindow* w, int x, int y)
{
    Mouse(w, wxEVT_LEFT_DOWN, x, y);
    Mouse(w, wxEVT_LEFT_UP, x, y);
}

// A rectangle selected by a drag from (x0, y0) to (x1, y1).
void SelectRectangle(DataBitmapWindow* w, int x0, int y0, int x1, int y1)
{
    // The draw mode is set before the press because a window takes a new draw mode only at its
    // next left press. The motion passes true as the left-button flag, so it arrives as a drag
    // rather than a hover.
    SetDrawMode(DRAW_RECTANGLE);
    Mouse(w, wxEVT_LEFT_DOWN, x0, y0);
    Mouse(w, wxEVT_MOTION, x1, y1, true);
    Mouse(w, wxEVT_LEFT_UP, x1, y1);
}

void PlaceCrosshair(DataBitmapWindow* w, int x, int y)
{
    // The crosshair mode must be in place before the click so that this click places the crosshair
    // instead of starting a rectangle.
    SetDrawMode(DRAW_CROSSHAIR);
    LeftClick(w, x, y);
}

// Fills the field row by row: value i goes to row i / w, column i % w, so with w = 3 value 4 lands
// at (1, 1). values must hold at least w * h numbers. The display maps the whole range from minus
// to plus infinity. The window is shown but not brought to the front; callers use Arm or
// ActivateFrame for that.
DataBitmapWindow* DataWindowOf(int w, int h, int kind, const std::vector<double>& values,
                               const std::string& name)
{
    DoubleField data(w, h, false);
    for (int i = 0; i < w * h; ++i)
        data.rows[i / w][i % w] = values[size_t(i)];
    data.kind = kind;
    ByteField display = data.ToByteField(theMinusInfinity, thePlusInfinity);
    auto* made = new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    made->Show(true);
    return made;
}

// Each int is converted to unsigned char, so values must lie in 0..255 to arrive unchanged. The
// display is the image stretched over 0..255, as a new image window's would be.
DataBitmapWindow* ImageWindowOf(int w, int h, const std::vector<int>& values, const std::string& name)
{
    ByteField image(w, h, false);
    for (int i = 0; i < w * h; ++i)
        image.rows[i / w][i % w] = (unsigned char)values[size_t(i)];
    ByteField display = image.Stretch(0, 255);
    auto* made = new DataBitmapWindow(image, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    made->Show(true);
    return made;
}

// Passes the window through once it is shown, so a Make*Window call can be wrapped in one
// expression.
DataBitmapWindow* Shown(DataBitmapWindow* w)
{
    w->Show(true);
    return w;
}

// The window made last.
DataBitmapWindow* Newest()
{
    // Relies on ChildFrames() listing frames in the order they were made. The result is null when
    // the newest window is not a DataBitmapWindow, so callers assert on its kind or pointer before
    // using it.
    return dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
}

std::string Status(int field)
{
    // Reads a field of the main frame's status bar, which every canvas writes to, as UTF-8 so that
    // it compares with plain string literals.
    return std::string(theMainWindow->frame->GetStatusBar()->GetStatusText(field).utf8_str());
}

bool CursorIs(DataBitmapWindow* w, int cursor)
{
    // True only when the canvas's current cursor is the very one stored in theCursors at that
    // index.
    return w->canvas->GetCursor().IsSameAs(*theCursors[cursor]);
}

// Arms the operation in w as the user does: w in front, the command sent.
void Arm(DataBitmapWindow* w, int id)
{
    // These are ASSERTs inside a void helper, so a failure returns from Arm alone and the calling
    // test goes on. The last check requires that the command recorded w as its armed source, which
    // is what a later click in a second window completes.
    ASSERT_TRUE(ActivateFrame(w->frame));
    ASSERT_TRUE(SendCommand(id));
    ASSERT_EQ(w, *ArmedSource(id));
}

std::vector<double> Values(const DoubleField& f)
{
    // Flattens the field row by row, matching the index order of DataWindowOf, so results compare
    // against one literal vector.
    std::vector<double> v;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            v.push_back(f.rows[y][x]);
    return v;
}

std::vector<int> Values(const ByteField& f)
{
    // The byte counterpart, widened to int so that gtest prints numbers instead of characters.
    std::vector<int> v;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            v.push_back(f.rows[y][x]);
    return v;
}

bool SamePalette(const unsigned char* a, const unsigned char* b)
{
    // Compares the whole table, PALETTE_SIZE bytes, so two palettes match only when every colour
    // matches.
    return memcmp(a, b, PALETTE_SIZE) == 0;
}

} // namespace

// ---- Subtract, add, multiply, divide ----------------------------------------

TEST_F(ImageCanvas, SubtractingTwoImagesMakesAWindowOfTheStretchedAbsoluteDifference)
{
    Run([&] {
        DataBitmapWindow* a = ImageWindowOf(3, 3, {0, 10, 200, 255, 5, 7, 1, 2, 3}, workFolder + "/a.img");
        DataBitmapWindow* b = ImageWindowOf(3, 3, {10, 0, 50, 0, 5, 9, 1, 1, 1}, workFolder + "/b.img");
        // The source gets a round pen of width 7 so that the new window can be seen to take over
        // the source's pen settings.
        a->penWidth = 7;
        a->squarePen = 0;
        Arm(a, M_EDIT_SUBTRACT);
        ASSERT_TRUE(ActivateFrame(b->frame));
        size_t before = ChildFrames().size();
        // This click in the second window completes the armed subtraction; the result is |a - b|
        // pixel by pixel, for example |200 - 50| = 150.
        LeftClick(b, 1, 1);
        // Exactly one new window: the result never overwrites either operand.
        ASSERT_EQ(before + 1, ChildFrames().size());
        DataBitmapWindow* made = Newest();
        EXPECT_EQ(DBW_IMAGE, made->Kind());
        EXPECT_EQ((std::vector<int>{10, 10, 150, 255, 0, 2, 0, 1, 2}), Values(made->image));
        // 0..255 onto 0..251: v * 252 / 255, truncated; 255 itself 251.
        EXPECT_EQ((std::vector<int>{9, 9, 148, 251, 0, 1, 0, 0, 1}), Values(made->displayBytes));
        EXPECT_TRUE(SamePalette(a->palette, made->palette));
        EXPECT_EQ(7, made->penWidth);
        EXPECT_EQ(0, made->squarePen);
        // A find result of 0 means the new window's name starts with the work folder followed by
        // "/Noname".
        EXPECT_EQ(0u, std::string(made->fileName.data).find(workFolder + "/Noname"));
        // Completing the operation disarms it: the source pointer is cleared and the menu item
        // loses its check mark.
        EXPECT_EQ(nullptr, theSubtractSource);
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(M_EDIT_SUBTRACT));
    });
}

TEST_F(ImageCanvas, ArithmeticOfTwoFieldsGivesThePerPixelAnswerInANewWindow)
{
    // For the wrapped case, 3 - (-3) = 6 exceeds pi, so the expected answer is 6 - 2 pi, about
    // -0.283.
    const double p = M_PI;
    struct Case {
        const char* what;
        int id, kind;
        std::vector<double> a, b;
        std::function<double(double, double)> answer;
        bool diffPalette;
    };
    const std::vector<Case> cases = {
        {"a field minus itself", M_EDIT_SUBTRACT, KIND_2D_DATA, {1, -2, 3.5, 4, 5, 6, 7, 8, 9},
         {1, -2, 3.5, 4, 5, 6, 7, 8, 9}, [](double, double) { return 0.0; }, true},
        {"mod 2 pi minus mod 2 pi is wrapped", M_EDIT_SUBTRACT, KIND_PHASE_MOD_2PI,
         {3, -3, 1, 0.5, -0.5, 2, -2, 0, 3}, {-3, 3, 0.5, 1, 0.5, -2, 2, 0, -1},
         [p](double a, double b) {
             double d = a - b;
             return d > p ? d - 2 * p : d < -p ? d + 2 * p : d;
         },
         true},
        {"add", 2251, KIND_2D_DATA, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0.5, -2, 10, 1, 1, 1, 2, 2, 2},
         [](double a, double b) { return a + b; }, false},
        {"multiply", M_EDIT_2D_MULTIPLY, KIND_2D_DATA, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0.5, -2, 10, 1, 1, 1, 2, 2, 2},
         [](double a, double b) { return a * b; }, false},
        {"divide", M_EDIT_2D_DIVIDE, KIND_2D_DATA, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0.5, -2, 10, 1, 1, 1, 2, 2, 2},
         [](double a, double b) { return a / b; }, false},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both operands use the same size and kind so that the click is accepted; the size and
            // kind refusals are covered by the hovering test.
            DataBitmapWindow* a = DataWindowOf(3, 3, c.kind, c.a, workFolder + "/a.bin");
            DataBitmapWindow* b = DataWindowOf(3, 3, c.kind, c.b, workFolder + "/b.bin");
            Arm(a, c.id);
            ASSERT_TRUE(ActivateFrame(b->frame));
            size_t before = ChildFrames().size();
            // The click at (2, 0) in b completes the command armed in a.
            LeftClick(b, 2, 0);
            ASSERT_EQ(before + 1, ChildFrames().size());
            DataBitmapWindow* made = Newest();
            ASSERT_EQ(DBW_DATA, made->Kind());
            std::vector<double> got = Values(made->data);
            // m is the largest magnitude in the result, the half width of the symmetric display
            // range expected for a difference. For a field minus itself m is 0, and the range
            // collapses to 0..0.
            double m = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(c.answer(c.a[i], c.b[i]), got[i], 1e-12) << "pixel " << i;
                m = std::max(m, std::fabs(got[i]));
            }
            // Only a subtraction switches to the difference palette over -m..m; add, multiply and
            // divide keep a's palette.
            if (c.diffPalette) {
                EXPECT_TRUE(SamePalette(theBuiltinPalettes(PALETTE_DIFF), made->palette));
                EXPECT_EQ(-m, made->displayMin);
                EXPECT_EQ(m, made->displayMax);
            } else {
                EXPECT_TRUE(SamePalette(a->palette, made->palette));
            }
            EXPECT_EQ(nullptr, *ArmedSource(c.id));
            // Closed newest first, so the result window goes before its two operands.
            for (DataBitmapWindow* w : {made, b, a})
                CloseWindow(w);
        }
    });
}

TEST_F(ImageCanvas, HoveringTellsWhetherAClickWouldWorkAndARefusedClickDoesNothing)
{
    using Make = std::function<DataBitmapWindow*(const std::string&)>;
    // Factories rather than windows, so that each case makes fresh windows of the sizes and kinds
    // it needs and closes them at its end.
    const Make data4 = [](const std::string& f) { return Shown(MakeDataWindow(4, 4, KIND_2D_DATA, f + "/d4.bin")); };
    const Make data5 = [](const std::string& f) { return Shown(MakeDataWindow(5, 4, KIND_2D_DATA, f + "/d5.bin")); };
    const Make image4 = [](const std::string& f) { return Shown(MakeImageWindow(4, 4, f + "/i4.img")); };
    const Make image5 = [](const std::string& f) { return Shown(MakeImageWindow(5, 4, f + "/i5.img")); };
    const Make picture = [](const std::string& f) { return Shown(MakePictureWindow(4, 4, f + "/p.bmp")); };
    struct Case {
        int id;
        Make armed, hovered;
        const char* text;  // null: the status line is left alone
        int cursor;        // -1: the cursor is left alone
    };
    const std::vector<Case> cases = {
        {M_EDIT_SUBTRACT, data4, data5, "Cannot Subtract this Image/2D-Data because of Different Size", CURSOR_NO_ENTRY},
        // Type before size.
        {M_EDIT_SUBTRACT, data4, image5, "Cannot Subtract this Image/2D-Data because of Different Type", CURSOR_NO_ENTRY},
        {M_EDIT_SUBTRACT, image4, image4, "Left Click on Image/2D-Data to Subtract", CURSOR_HAND},
        // Size before type.
        {2251, data4, image5, "Cannot Add this 2D-Data because of Different Size", CURSOR_NO_ENTRY},
        {2251, data4, image4, "Invalid Window Selected for Add", CURSOR_NO_ENTRY},
        {M_EDIT_2D_MULTIPLY, data4, data5, "Cannot Multiply this 2D-Data because of Different Size", CURSOR_NO_ENTRY},
        {M_EDIT_2D_DIVIDE, data4, data4, "Click on 2D-Data to Divide", CURSOR_HAND},
        {M_EDIT_INSERT, image4, picture, "Cannot Insert this Image/Picture/2D-Data because of Different Type", CURSOR_NO_ENTRY},
        {M_MASK_COPY, image4, picture, nullptr, -1},
        {M_VIEW_COPY_PALETTE, image4, picture, "Left Click on Window to Copy Palette", CURSOR_HAND},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            DataBitmapWindow* a = c.armed(workFolder);
            DataBitmapWindow* h = c.hovered(workFolder);
            // Only the armed window is brought to the front here; the hovered one follows below.
            Arm(a, c.id);
            // Over the armed window itself: the request and the cross.
            Mouse(a, wxEVT_MOTION, 1, 1);
            // Over its own source the canvas asks for another window and shows the cross cursor.
            EXPECT_TRUE(CursorIs(a, CURSOR_CROSS));
            EXPECT_EQ(0u, Status(0).find("Left Click on another "));

            ASSERT_TRUE(ActivateFrame(h->frame));
            // A known cursor and a known status text are set first, so a case that leaves them
            // alone can be told apart from one that writes them.
            h->canvas->SetCursor(*theCursors[CURSOR_ARROW]);
            theMainWindow->frame->SetStatusText("before", 0);
            Mouse(h, wxEVT_MOTION, 1, 1);
            EXPECT_EQ(c.text ? c.text : "before", Status(0));
            EXPECT_TRUE(CursorIs(h, c.cursor < 0 ? CURSOR_ARROW : c.cursor));
            if (c.cursor >= 0) {
                // Under the busy cursor the canvas's cursor stays.
                h->canvas->SetCursor(*theCursors[CURSOR_ARROW]);
                // With the busy cursor up, a motion over the canvas must not replace its cursor;
                // the arrow set just before must survive.
                wxBeginBusyCursor();
                Mouse(h, wxEVT_MOTION, 2, 1);
                wxEndBusyCursor();
                EXPECT_TRUE(CursorIs(h, CURSOR_ARROW));
            }
            // The hand cursor means the click would be accepted and would complete the operation,
            // so only the refused cases are clicked. A refused click makes no window and leaves
            // the source armed.
            if (c.cursor != CURSOR_HAND) {
                size_t before = ChildFrames().size();
                LeftClick(h, 1, 1);
                EXPECT_EQ(before, ChildFrames().size());
                EXPECT_EQ(a, *ArmedSource(c.id));
            }
            // Disarmed again as the user does it.
            ASSERT_TRUE(ActivateFrame(a->frame));
            // Sending the armed command again from its own window toggles its check item off and
            // disarms it, so the next case starts unarmed.
            ASSERT_TRUE(SendCommand(c.id));
            CloseWindow(h);
            CloseWindow(a);
        }
    });
}

// ---- Insert, copy mask, copy palette --------------------------------------------

TEST_F(ImageCanvas, InsertPastesTheSourceAreaAtTheCrosshairByTheMode)
{
    // Source 4 x 3 with values 100 + i, its pixels (1, 0) and (2, 1) masked;
    // the area (1, 0)..(2, 1) goes to the crosshair (2, 1) of a 5 x 4 image
    // of zeros whose pixel (0, 0) is masked.
    struct Case {
        // Worked numbers: the source area holds 101, 102 over 105, 106, with 101 and 106 masked.
        // The crosshair (2, 1) puts them at indices 7, 8, 12 and 13 of the 5 x 4 image. The
        // masked-values mode therefore writes only 7 and 13, and the unmasked mode only 8 and 12.
        int mode;
        std::vector<int> image;    // the armed image afterwards (5 x 4)
        std::vector<int> masked;   // display pixels at 255, row-major indices
    };
    const std::vector<Case> cases = {
        {INSERT_WHOLE_AREA, {0, 0, 0, 0, 0, 0, 0, 101, 102, 0, 0, 0, 105, 106, 0, 0, 0, 0, 0, 0}, {0}},
        {INSERT_MASKED_VALUES, {0, 0, 0, 0, 0, 0, 0, 101, 0, 0, 0, 0, 0, 106, 0, 0, 0, 0, 0, 0}, {0}},
        {INSERT_UNMASKED_VALUES, {0, 0, 0, 0, 0, 0, 0, 0, 102, 0, 0, 0, 105, 0, 0, 0, 0, 0, 0, 0}, {0}},
        {INSERT_MASK_ONLY, std::vector<int>(20, 0), {0, 7, 13}},
        {INSERT_INVERTED_MASK_ONLY, std::vector<int>(20, 0), {0, 8, 12}},
    };
    Run([&] {
        // With new windows for images switched off, the insert writes into a itself, which the
        // unchanged window count below checks.
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            DataBitmapWindow* a = ImageWindowOf(5, 4, std::vector<int>(20, 0), workFolder + "/a.img");
            std::vector<int> source(12);
            for (int i = 0; i < 12; ++i)
                source[size_t(i)] = 100 + i;
            DataBitmapWindow* s = ImageWindowOf(4, 3, source, workFolder + "/s.img");
            // A mark placed before the insert; every case expects index 0 still masked afterwards,
            // whichever mode runs.
            a->displayBytes.rows[0][0] = GREY_MARK;
            s->displayBytes.rows[0][1] = GREY_MARK;
            s->displayBytes.rows[1][2] = GREY_MARK;
            ASSERT_TRUE(ActivateFrame(s->frame));
            // The order matters: the rectangle is drawn in the source while the source is in
            // front, the crosshair goes into the target, then the target arms the command.
            SelectRectangle(s, 1, 0, 2, 1);
            ASSERT_TRUE(ActivateFrame(a->frame));
            PlaceCrosshair(a, 2, 1);
            Arm(a, M_EDIT_INSERT);
            ASSERT_TRUE(ActivateFrame(s->frame));
            ScriptDialog("Insert Image/Picture/2D-Data", [&c](DialogDriver& d) {
                // The fields propose the crosshair and the rectangle.
                EXPECT_EQ("1", d.GetText("x", 0));
                EXPECT_EQ("2", d.GetText("w", 0));
                EXPECT_EQ("2", d.GetText("x", 1));
                EXPECT_EQ("1", d.GetText("y", 1));
                d.SetRadio("Insert Mode of Source Area", 0, c.mode);
                d.PressButton(DIALOG_OK);
            });
            size_t before = ChildFrames().size();
            // The dialog answers on the left press alone, and the insert is done by the time the
            // press returns, so no release is sent.
            Mouse(s, wxEVT_LEFT_DOWN, 3, 2);
            EXPECT_EQ(0u, PendingScriptedDialogs());
            EXPECT_EQ(before, ChildFrames().size());
            EXPECT_EQ(c.image, Values(a->image));
            std::vector<int> masked;
            for (int i = 0; i < 20; ++i)
                if (a->displayBytes.rows[i / 5][i % 5] == GREY_MARK)
                    masked.push_back(i);
            EXPECT_EQ(c.masked, masked);
            EXPECT_EQ(nullptr, theInsertSource);
            // The saved flag is checked only for the modes up to INSERT_UNMASKED_VALUES in the
            // enum's order, the ones that write pixel values; the two mask modes change only the
            // display.
            if (c.mode <= INSERT_UNMASKED_VALUES) {
                EXPECT_EQ(0, a->saved);
            }
            CloseWindow(s);
            CloseWindow(a);
        }
    });
}

TEST_F(ImageCanvas, InsertIntoANewWindowAndCancelLeavesItArmed)
{
    Run([&] {
        DataBitmapWindow* a = DataWindowOf(3, 2, KIND_2D_DATA, {0, 0, 0, 0, 0, 0}, workFolder + "/a.bin");
        DataBitmapWindow* s = DataWindowOf(2, 2, KIND_2D_DATA, {1, 2, 3, 4}, workFolder + "/s.bin");
        a->saved = 1;
        Arm(a, M_EDIT_INSERT);
        ASSERT_TRUE(ActivateFrame(s->frame));
        // Cancelling the dialog must leave the insert armed, so the second try below needs no new
        // Arm.
        ScriptDialog("Insert Image/Picture/2D-Data", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        Mouse(s, wxEVT_LEFT_DOWN, 0, 0);
        Mouse(s, wxEVT_LEFT_UP, 0, 0);
        EXPECT_EQ(a, theInsertSource);

        // With 2D results now going to a new window, the target a must keep its zeros and its
        // saved flag of 1.
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, true);
        ASSERT_TRUE(ActivateFrame(s->frame));
        // Source column 1, two rows high, holds 2 and 4; placed at destination (2, 0) of the 3 x 2
        // target, they land at indices 2 and 5.
        ScriptDialog("Insert Image/Picture/2D-Data", [](DialogDriver& d) {
            d.SetText("x", 0, "1");
            d.SetText("y", 0, "0");
            d.SetText("w", 0, "1");
            d.SetText("h", 0, "2");
            d.SetText("x", 1, "2");
            d.SetText("y", 1, "0");
            d.SetRadio("Insert Mode of Source Area", 0, INSERT_WHOLE_AREA);
            d.PressButton(DIALOG_OK);
        });
        size_t before = ChildFrames().size();
        Mouse(s, wxEVT_LEFT_DOWN, 0, 0);
        ASSERT_EQ(before + 1, ChildFrames().size());
        DataBitmapWindow* made = Newest();
        EXPECT_EQ((std::vector<double>{0, 0, 2, 0, 0, 4}), Values(made->data));
        EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0, 0}), Values(a->data));
        EXPECT_EQ(1, a->saved);
        EXPECT_EQ(nullptr, theInsertSource);

        // A picture always gets a new window, whatever the preferences say;
        // its dialog asks no mode.
        DataBitmapWindow* p = Shown(MakePictureWindow(3, 2, workFolder + "/p.bmp"));
        DataBitmapWindow* q = Shown(MakePictureWindow(2, 2, workFolder + "/q.bmp"));
        ByteField original = p->displayBytes.Copy();
        // Both new-window preferences are switched off to show that a picture gets a new window in
        // spite of them.
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, false);
        Arm(p, M_EDIT_INSERT);
        ASSERT_TRUE(ActivateFrame(q->frame));
        // Source row 1 of q, two pixels wide, goes to destination (1, 0) of p, that is p's display
        // indices 1 and 2; the expected vector is built from q's own display bytes.
        ScriptDialog("Insert Image/Picture/2D-Data", [](DialogDriver& d) {
            d.SetText("x", 0, "0");
            d.SetText("y", 0, "1");
            d.SetText("w", 0, "2");
            d.SetText("h", 0, "1");
            d.SetText("x", 1, "1");
            d.SetText("y", 1, "0");
            d.PressButton(DIALOG_OK);
        });
        before = ChildFrames().size();
        Mouse(q, wxEVT_LEFT_DOWN, 0, 0);
        ASSERT_EQ(before + 1, ChildFrames().size());
        made = Newest();
        EXPECT_EQ(DBW_PICTURE, made->Kind());
        std::vector<int> expected = Values(original);
        expected[1] = q->displayBytes.rows[1][0];
        expected[2] = q->displayBytes.rows[1][1];
        EXPECT_EQ(expected, Values(made->displayBytes));
        EXPECT_TRUE(SameBytes(original, p->displayBytes));
    });
}

TEST_F(ImageCanvas, CopyMaskLandsAtTheCrosshairCutAtTheEdgeOrAtTheOrigin)
{
    // The clicked mask: (0, 0), (1, 0), (2, 0) and (0, 1) of a 5 x 5 image.
    const std::vector<int> clickedMask = {0, 1, 2, 5};
    struct Case {
        bool crosshair;
        std::vector<int> masked;  // of the armed 5 x 5 display
    };
    const std::vector<Case> cases = {
        {true, {3, 4, 8}},         // corner at (3, 0): the third pixel falls outside
        {false, {0, 1, 2, 5}},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.crosshair);
            DataBitmapWindow* a = Shown(MakeImageWindow(5, 5, workFolder + "/a.img"));
            // The mask comes from phase data and goes into an image: copying a mask crosses window
            // kinds.
            DataBitmapWindow* s = Shown(MakeDataWindow(5, 5, KIND_PHASE, workFolder + "/s.pha"));
            for (int i : clickedMask)
                s->displayBytes.rows[i / 5][i % 5] = GREY_MARK;
            ASSERT_TRUE(ActivateFrame(a->frame));
            // Without a crosshair, in rectangle mode, the mask is expected to land at the origin
            // unshifted.
            if (c.crosshair)
                PlaceCrosshair(a, 3, 0);
            else
                SetDrawMode(DRAW_RECTANGLE);
            Arm(a, M_MASK_COPY);
            ASSERT_TRUE(ActivateFrame(s->frame));
            Mouse(s, wxEVT_LEFT_DOWN, 4, 4);
            std::vector<int> masked;
            for (int i = 0; i < 25; ++i)
                if (a->displayBytes.rows[i / 5][i % 5] == GREY_MARK)
                    masked.push_back(i);
            EXPECT_EQ(c.masked, masked);
            EXPECT_EQ(nullptr, theMaskCopySource);
            // After the copy the armed window must end up as the active frame again, which may
            // take some event processing.
            EXPECT_TRUE(PumpUntil([a] { return theApp().theActiveFrame == a->frame; }));
            CloseWindow(s);
            CloseWindow(a);
        }
    });
}

TEST_F(ImageCanvas, CopyPaletteTakesThePaletteAndRangeAndRemapsTheDisplay)
{
    Run([&] {
        DataBitmapWindow* a = DataWindowOf(2, 2, KIND_2D_DATA, {0, 1, 2, 3}, workFolder + "/a.bin");
        DataBitmapWindow* s = DataWindowOf(2, 2, KIND_2D_DATA, {0, 0, 0, 0}, workFolder + "/s.bin");
        // The source's palette and display range both differ from a's, so each can be seen to
        // arrive.
        Palette::Copy(s->palette, theBuiltinPalettes(PALETTE_JET));
        s->displayMin = 1;
        s->displayMax = 2;
        // The mark sits on the pixel whose value 3 lies above the copied range, so a surviving
        // mark shows that the remap skips masked pixels.
        a->displayBytes.rows[1][1] = GREY_MARK;
        Arm(a, M_VIEW_COPY_PALETTE);
        ASSERT_TRUE(ActivateFrame(s->frame));
        Mouse(s, wxEVT_LEFT_DOWN, 0, 0);
        EXPECT_TRUE(SamePalette(theBuiltinPalettes(PALETTE_JET), a->palette));
        EXPECT_EQ(1, a->displayMin);
        EXPECT_EQ(2, a->displayMax);
        // 0 below the range, 1 its bottom, 2 its top; the mask kept.
        EXPECT_EQ((std::vector<int>{GREY_BELOW, 0, GREY_LEVELS - 1, GREY_MARK}), Values(a->displayBytes));
        EXPECT_EQ(nullptr, thePaletteCopySource);
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(M_VIEW_COPY_PALETTE));
    });
}

// ---- The mask pen -------------------------------------------------------------

TEST_F(ImageCanvas, TheSquarePenMarksExactlyItsSquaresAlongARightDrag)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* w = Shown(MakeImageWindow(12, 10, workFolder + "/a.img"));
        ASSERT_TRUE(ActivateFrame(w->frame));
        // A square pen of width 3 reaches one pixel on each side of its centre. Dragged from (5,
        // 5) to (7, 5), it covers x 4..8 and y 4..6.
        w->squarePen = 1;
        w->penWidth = 3;
        ByteField before = w->displayBytes.Copy();
        Mouse(w, wxEVT_RIGHT_DOWN, 5, 5);
        // The fifth argument flags the right button as held, which makes this motion part of a pen
        // stroke.
        Mouse(w, wxEVT_MOTION, 7, 5, false, true);
        Mouse(w, wxEVT_RIGHT_UP, 7, 5);
        // The palette is read with red, green and blue tables at offsets 1, 257 and 513. Each
        // marked pixel's colour in the bitmap store must be the mark's entry in those tables.
        const unsigned char* mark = &w->palette[0];
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                bool inside = x >= 4 && x <= 8 && y >= 4 && y <= 6;
                int expected = inside ? int(GREY_MARK) : int(before.rows[y][x]);
                ASSERT_EQ(expected, w->displayBytes.rows[y][x]) << x << "," << y;
                if (inside) {
                    const unsigned char* rgb = w->StorePixel(x, y);
                    EXPECT_EQ(mark[1 + GREY_MARK], rgb[0]) << x << "," << y;
                    EXPECT_EQ(mark[257 + GREY_MARK], rgb[1]);
                    EXPECT_EQ(mark[513 + GREY_MARK], rgb[2]);
                }
            }
    });
}

TEST_F(ImageCanvas, TheDiscPenNearTheBorderAndRightClicksInAnInactiveFrameMarkNothing)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* w = Shown(MakeImageWindow(20, 20, workFolder + "/a.img"));
        DataBitmapWindow* other = Shown(MakeImageWindow(20, 20, workFolder + "/b.img"));
        ASSERT_TRUE(ActivateFrame(w->frame));
        w->squarePen = 0;
        // At (3, 10) a disc of radius 6 would reach x = -3, past the left edge, and the
        // expectations require such a stroke to mark nothing.
        w->penWidth = 13;  // radius 6
        ByteField display = w->displayBytes.Copy();
        // A copy of the bitmap store: an edge stroke must leave the screen bytes unchanged as well
        // as the mask.
        std::vector<unsigned char> store = w->store;
        Mouse(w, wxEVT_RIGHT_DOWN, 3, 10);
        Mouse(w, wxEVT_MOTION, 4, 10, false, true);
        Mouse(w, wxEVT_RIGHT_UP, 4, 10);
        EXPECT_TRUE(SameBytes(display, w->displayBytes));
        EXPECT_EQ(store, w->store) << "a mask on the screen that the window does not have";

        // Inside, the disc is marked and drawn.
        Mouse(w, wxEVT_RIGHT_DOWN, 10, 10);
        Mouse(w, wxEVT_RIGHT_UP, 10, 10);
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[10][10]);
        // Radius 6 from row 10 reaches row 4, so row 4 is marked and row 3, seven rows away, is
        // not.
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[4][10]);
        EXPECT_NE(GREY_MARK, w->displayBytes.rows[3][10]);
        EXPECT_NE(store, w->store);

        // The other window is not in front: its right clicks paint nothing.
        ByteField otherDisplay = other->displayBytes.Copy();
        // These right clicks go to a window that is not the active frame, and they must paint
        // nothing.
        Mouse(other, wxEVT_RIGHT_DOWN, 10, 10);
        Mouse(other, wxEVT_MOTION, 11, 10, false, true);
        Mouse(other, wxEVT_RIGHT_UP, 11, 10);
        EXPECT_TRUE(SameBytes(otherDisplay, other->displayBytes));
    });
}

TEST_F(ImageCanvas, ThePenKeepsOutOfSelectionsPointListsAndOpenPolygons)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(20, 20, KIND_PHASE, workFolder + "/a.pha"));
        ASSERT_TRUE(ActivateFrame(w->frame));
        w->penWidth = 1;
        // With a pen of width 1, a right click that paints marks exactly the clicked pixel, so the
        // lambda checks only that pixel.
        auto paints = [w](int x, int y) {
            Mouse(w, wxEVT_RIGHT_DOWN, x, y);
            Mouse(w, wxEVT_RIGHT_UP, x, y);
            return w->displayBytes.rows[y][x] == GREY_MARK;
        };
        // A window takes the new draw mode at its next left press.
        SetDrawMode(DRAW_POINTS);
        // This click starts a point list, and while it is open the pen must not paint.
        LeftClick(w, 15, 15);
        EXPECT_FALSE(paints(1, 1));
        SetDrawMode(DRAW_POLYGON);
        // Two polygon clicks leave the polygon open, which also blocks the pen.
        LeftClick(w, 5, 5);
        LeftClick(w, 9, 5);
        EXPECT_FALSE(paints(2, 2));
        SetDrawMode(DRAW_RECTANGLE);
        Mouse(w, wxEVT_LEFT_DOWN, 10, 10);  // a selection in progress
        EXPECT_FALSE(paints(3, 3));
        // Once the rectangle is released the selection is complete, and the pen paints again.
        Mouse(w, wxEVT_LEFT_UP, 12, 12);
        EXPECT_TRUE(paints(4, 4));
    });
}

TEST_F(ImageCanvas, MarksDrawnWhileASelectionShowsAreWhatARedrawShows)
{
    // Marks of pixels under the XOR selection, masked already or not:
    // drawn by a caller that holds no pen, and by nested pens with a
    // rebuild between them, the store must equal a redraw of the mask.
    Run([&] {
        for (int mode : {DRAW_RECTANGLE, DRAW_LINE, DRAW_CROSSHAIR}) {
            SCOPED_TRACE(mode);
            SetDrawMode(mode);
            DataBitmapWindow* w = Shown(MakeImageWindow(16, 12, workFolder + "/a.img"));
            DataBitmapCanvas* c = static_cast<DataBitmapCanvas*>(w->canvas);
            // The chain stops at the first setter that takes a selection; the assertion needs one
            // of them to succeed in each draw mode.
            ASSERT_TRUE(c->SetRectangle(2, 3, 12, 9) || c->SetLine(2, 3, 12, 9) ||
                        c->SetCrosshair(7, 3));
            // Row 3 lies on each selection; (6, 3) and (7, 3) are masked.
            w->displayBytes.rows[3][6] = w->displayBytes.rows[3][7] = GREY_MARK;
            // The marks were written straight into the display bytes, so the bitmap is rebuilt
            // first, making the store reflect them before any drawing.
            w->RecreateBitmap(false);
            // Whatever path drew the marks, a full rebuild from the data and mask must reproduce
            // the store byte for byte.
            auto redrawShowsTheSame = [w](const char* road) {
                std::vector<unsigned char> shown = w->store;
                w->RecreateBitmap(false);
                EXPECT_EQ(shown, w->store) << road;
            };
            c->MaskRect(5, 2, 4, 3);
            redrawShowsTheSame("no pen");
            // Two nested SetMarkPen calls, each paired with a RestorePen, with a rebuild while the
            // outer pen is held.
            c->SetMarkPen();
            c->MaskPoint(10, 3, 0);
            w->RecreateBitmap(false);
            c->SetMarkPen();
            c->MaskRect(3, 3, 2, 1);
            c->RestorePen();
            c->RestorePen();
            redrawShowsTheSame("nested pens and a rebuild");
            // The selection still comes off exactly.
            c->RemoveLines();
            redrawShowsTheSame("selection removed");
            CloseWindow(w);
        }
    });
}

TEST_F(ImageCanvas, MaskingAPolygonMarksItsInsideAndRebuildsTheBitmap)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(10, 10, workFolder + "/a.img"));
        // Two columns (x, y) and one row per point: the first four rows are the corners of the
        // square (1, 1)..(8, 8), and the last is the seed, as the later change to it shows.
        IntField points(2, 5, false, 0);
        const int xy[5][2] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {4, 4}};
        for (int i = 0; i < 5; ++i)
            points.rows[i][0] = xy[i][0], points.rows[i][1] = xy[i][1];
        std::vector<unsigned char> store = w->store;
        // Marks the polygon's inside, (4, 4) and (7, 2) among it while the corner (0, 0) stays
        // clear, and rebuilds the bitmap, so the store changes.
        EXPECT_TRUE(w->canvas->ApplyPointsToImage(points));
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[4][4]);
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[2][7]);
        EXPECT_NE(GREY_MARK, w->displayBytes.rows[0][0]);
        EXPECT_NE(store, w->store);
        points.rows[4][0] = 20;  // a seed outside
        // A seed at x = 20 lies outside the 10-pixel-wide image, and the call reports failure.
        EXPECT_FALSE(w->canvas->ApplyPointsToImage(points));
    });
}

// ---- Three-point record, coordinates, status line ------------------------------

TEST_F(ImageCanvas, CrosshairReleasesFillTheThreePointRecordNewestFirst)
{
    Run([&] {
        // A picture turned into 2D data in place keeps its canvas: its
        // record is there all the same.
        DataBitmapWindow* w = Shown(MakePictureWindow(8, 8, workFolder + "/a.bmp"));
        ASSERT_NE(nullptr, w->canvas->threePoints);
        // The expectations read the plane's value at (x, y) as 0.25 x - 0.5 y + 0.125; the record
        // stores that value with each point.
        w->data = Plane(8, 8, KIND_2D_DATA);
        ASSERT_TRUE(ActivateFrame(w->frame));
        SetDrawMode(DRAW_CROSSHAIR);
        const int clicks[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 1}};
        // Only the first three clicks here: the record lists them newest first, so (5, 6) comes
        // before (3, 4) and (1, 2).
        for (int i = 0; i < 3; ++i)
            LeftClick(w, clicks[i][0], clicks[i][1]);
        int p[6];
        ASSERT_TRUE(w->canvas->GetThreePoints(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5]));
        EXPECT_EQ((std::vector<int>{5, 6, 3, 4, 1, 2}), std::vector<int>(p, p + 6));
        EXPECT_EQ(0.25 * 5 - 0.5 * 6 + 0.125, w->canvas->threePoints[0].value);
        // A fourth click pushes out the oldest point, (1, 2), and becomes the newest entry.
        LeftClick(w, clicks[3][0], clicks[3][1]);
        ASSERT_TRUE(w->canvas->GetThreePoints(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5]));
        EXPECT_EQ((std::vector<int>{7, 1, 5, 6, 3, 4}), std::vector<int>(p, p + 6));
        EXPECT_EQ(0.25 * 7 - 0.5 + 0.125, w->canvas->threePoints[0].value);
    });
}

TEST_F(ImageCanvas, FrequencyDataHaveTheirZeroFrequencyAtTheOrigin)
{
    Run([&] {
        DataBitmapWindow* f = Shown(MakeDataWindow(8, 6, KIND_FREQUENCY, workFolder + "/a.frq"));
        DataBitmapWindow* d = Shown(MakeDataWindow(8, 6, KIND_2D_DATA, workFolder + "/a.bin"));
        // The spectrum's picture has the sides of the centred power image.
        const int cx = f->width / 2, cy = f->height / 2;
        int x = cx, y = cy;
        f->canvas->ToData(&x, &y);
        EXPECT_EQ(0, x);
        EXPECT_EQ(0, y);
        x = 1, y = 2;
        f->canvas->ToData(&x, &y);
        EXPECT_EQ(1 - cx, x);
        EXPECT_EQ(2 - cy, y);
        // FromData undoes ToData. For plain 2D data ToData changes nothing, which the next check
        // shows on the restored (1, 2).
        f->canvas->FromData(&x, &y);
        EXPECT_EQ(1, x);
        EXPECT_EQ(2, y);
        d->canvas->ToData(&x, &y);
        EXPECT_EQ(1, x);
        EXPECT_EQ(2, y);
        ASSERT_TRUE(ActivateFrame(f->frame));
        SetDrawMode(DRAW_RECTANGLE);
        Mouse(f, wxEVT_MOTION, 1, 2);
        std::string position = "(" + std::to_string(1 - cx) + ":" + std::to_string(2 - cy) + ")";
        // Field 3 must begin with the frequency position, in the form "(u:v)".
        EXPECT_EQ(0u, Status(3).find(position)) << Status(3);
    });
}

TEST_F(ImageCanvas, TheStatusLineShowsModePenAndValuesByKind)
{
    using Make = std::function<DataBitmapWindow*(const std::string&)>;
    struct Case {
        const char* what;
        Make make;
        int mode;
        // Field 2 holds the size, the draw mode's letter and then the pen as S or C with its
        // width. For a step function it holds the sub-scan mode, 2D or SP, instead of the pen, and
        // for a picture nothing after the mode.
        std::string size, value;  // status fields 2 and 3 over (2, 1)
    };
    const std::vector<Case> cases = {
        {"image, square pen", [](const std::string& f) { return MakeImageWindow(6, 4, f + "/a.img"); },
         DRAW_RECTANGLE, "6x4  R  S13", "(2:1)  11"},
        {"2D data, circular pen",
         [](const std::string& f) {
             DataBitmapWindow* w = MakeDataWindow(6, 4, KIND_PHASE, f + "/a.pha");
             w->squarePen = 0;
             w->penWidth = 5;
             return w;
         },
         DRAW_LINE, "6x4  L  C5", "(2:1)  0.125"},
        {"step function, sub-scan 2D",
         [](const std::string& f) {
             DataBitmapWindow* w = MakeDataWindow(6, 4, KIND_PHASE_MOD_2PI, f + "/a.m2p");
             // Giving the wrapped phase an order image makes it a step function, which puts the
             // sub-scan mode in place of the pen.
             w->image = Ramp(6, 4);
             return w;
         },
         DRAW_CROSSHAIR, "6x4  C  2D", "(2:1)  0.125"},
        {"step function, spiral",
         [](const std::string& f) {
             DataBitmapWindow* w = MakeDataWindow(6, 4, KIND_PHASE_MOD_2PI, f + "/a.m2p");
             w->image = Ramp(6, 4);
             // subScan2D = 0 selects the spiral scan, shown as SP.
             w->subScan2D = 0;
             return w;
         },
         DRAW_POLYGON, "6x4  P  SP", "(2:1)  0.125"},
        {"picture: display values",
         [](const std::string& f) { return MakePictureWindow(6, 4, f + "/a.bmp"); }, DRAW_POINTS,
         "6x4  M", "(2:1)  11"},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SetDrawMode(c.mode);
            DataBitmapWindow* w = Shown(c.make(workFolder));
            ASSERT_TRUE(ActivateFrame(w->frame));
            Mouse(w, wxEVT_MOTION, 2, 1);
            EXPECT_EQ(c.size, Status(2));
            EXPECT_EQ(c.value, Status(3));

            // Without a position the values are left out and field 3 stays.
            theMainWindow->frame->SetStatusText("kept", 3);
            auto* canvas = dynamic_cast<DataBitmapCanvas*>(w->canvas);
            ASSERT_NE(nullptr, canvas);
            canvas->ShowStatus();
            // With no position the canvas keeps DBL_MAX as its mouse value.
            EXPECT_EQ(DBL_MAX, canvas->mouseValue);
            EXPECT_EQ("kept", Status(3));
            EXPECT_EQ(c.size, Status(2));
            CloseWindow(w);
        }
    });
}

// ---- Sub-scan unwrapping -------------------------------------------------------

TEST_F(ImageCanvas, ARightClickInAStepFunctionGrowsThePickedOrderInsideTheRectangle)
{
    // Two plateaus of wrapped phase, -3 left of column 4 and 3 from it on:
    // the step between them is -0.28 rad, one fringe order down.
    const int W = 8, H = 6;
    auto make = [&](const std::string& f) {
        std::vector<double> values;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                values.push_back(x < 4 ? -3.0 : 3.0);
        DataBitmapWindow* w = DataWindowOf(W, H, KIND_PHASE_MOD_2PI, values, f + "/a.m2p");
        // The order image starts at 0 on every pixel, so anything outside the rectangle must stay
        // 0.
        w->image = ByteField(W, H, true);
        return w;
    };
    Run([&] {
        DataBitmapWindow* w = make(workFolder);
        // A value of 1 selects the 2D sub-scan, the mode shown as 2D in the status line.
        w->subScan2D = 1;
        // A mark outside the rectangle, which the display must still show once the orders are
        // drawn.
        w->displayBytes.rows[0][0] = GREY_MARK;
        ASSERT_TRUE(ActivateFrame(w->frame));
        SelectRectangle(w, 1, 1, 6, 4);
        // Proposed 127 (the order image holds 0): the bars run from 119;
        // the twelfth, order 130, is picked.
        ScriptCanvasDialog("Order", [](CanvasDialogDriver& d) { d.Mouse(wxEVT_LEFT_DOWN, 60, 11 * 25 + 12); });
        Mouse(w, wxEVT_RIGHT_DOWN, 2, 2);
        Mouse(w, wxEVT_RIGHT_UP, 2, 2);
        EXPECT_EQ(0u, PendingScriptedCanvasDialogs());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 4;
                // The left plateau takes the picked order 130. Crossing the -0.28 rad step into
                // the right plateau drops one order, giving 129 there.
                int expected = !inside ? 0 : x < 4 ? 130 : 129;
                ASSERT_EQ(expected, w->image.rows[y][x]) << x << "," << y;
            }
        // The display shows the orders with the mask.
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[0][0]);
        // The display now shows the order values themselves: 130 at (2, 2), inside the left
        // plateau.
        EXPECT_EQ(130, w->displayBytes.rows[2][2]);
        EXPECT_EQ(0, w->saved);

        // Closing the picker changes nothing.
        ByteField orders = w->image.Copy();
        ByteField display = w->displayBytes.Copy();
        w->saved = 1;
        // Closing the picker by its close box chooses no order, so the orders, the display and the
        // saved flag must all stay as they were.
        ScriptCanvasDialog("Order", [](CanvasDialogDriver& d) { d.PressCloseBox(); });
        Mouse(w, wxEVT_RIGHT_DOWN, 5, 3);
        Mouse(w, wxEVT_RIGHT_UP, 5, 3);
        EXPECT_TRUE(SameBytes(orders, w->image));
        EXPECT_TRUE(SameBytes(display, w->displayBytes));
        EXPECT_EQ(1, w->saved);
    });
}

TEST_F(ImageCanvas, AFailedSubScanSaysSoAndStillShowsTheOrders)
{
    Run([&] {
        std::vector<double> values(16, 0.5);
        DataBitmapWindow* w = DataWindowOf(4, 4, KIND_PHASE_MOD_2PI, values, workFolder + "/a.m2p");
        // All orders start at 0 except (3, 3), which holds 9, so the display can be checked for
        // showing the orders after the failure.
        w->image = ByteField(4, 4, true);
        w->image.rows[3][3] = 9;
        ASSERT_TRUE(ActivateFrame(w->frame));
        // A rectangle one pixel high cannot be scanned.
        SelectRectangle(w, 0, 1, 3, 1);
        ScriptCanvasDialog("Order", [](CanvasDialogDriver& d) { d.Mouse(wxEVT_LEFT_DOWN, 60, 8 * 25 + 12); });
        // The error box is captioned with the window's displayed title, read before the click that
        // raises it.
        std::string title(w->DisplayedTitle().utf8_str());
        ScriptMessageBox(MSG_ERROR, title.c_str(), "An Error Occured During Unwrapping", ANSWER_OK);
        Mouse(w, wxEVT_RIGHT_DOWN, 1, 1);
        Mouse(w, wxEVT_RIGHT_UP, 1, 1);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        // The scan fails, but the display still shows the orders: 9 appears at (3, 3), outside the
        // one-row rectangle. The saved flag is cleared all the same.
        EXPECT_EQ(9, w->displayBytes.rows[3][3]);
        EXPECT_EQ(0, w->saved);
    });
}
