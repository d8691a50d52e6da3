// The zoom window, opened through the menus of an image or 2D-data window:
// the magnified view and its title, the mapping between zoom and source
// pixels, its life as a child of the source, and the Save road that does
// nothing.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/lines.h"
#include "imaging/zoomwindow.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ZoomWindowTest = GuiTest;

namespace {

// Gives the window of the newest child frame as a zoom only when the frame count has grown past
// count. It gives null when nothing was added or when the newest window is not a ZoomWindow.
ZoomWindow* NewestZoom(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    return frames.size() > count ? dynamic_cast<ZoomWindow*>(frames.back()->window) : nullptr;
}

// The zoom of the rectangle x0, y0 .. x1, y1 of w by the command id.
ZoomWindow* ZoomOf(DataBitmapWindow* w, int x0, int y0, int x1, int y1, int id)
{
    EXPECT_TRUE(ActivateFrame(w->frame));
    EXPECT_TRUE(w->canvas->SetRectangle(x0, y0, x1, y1));
    // The frames are counted before the command is sent, so NewestZoom can tell a window the
    // command added from the ones that were already open.
    size_t windows = ChildFrames().size();
    EXPECT_TRUE(SendCommand(id));
    return NewestZoom(windows);
}

// The frame title, converted from the toolkit string to UTF-8, so it can be compared with
// std::string expectations.
std::string Title(ChildWindow* w) { return std::string(w->frame->GetTitle().utf8_str()); }

void SetAutomaticUpdate(bool checked)
{
    // The menu check and the stored preference are both set, so the menu state and the preference
    // agree.
    theMainWindow->menuBar->Check(PREF_ZOOM_UPDATE, checked);
    SetPreferenceChecked(PREF_ZOOM_UPDATE, checked);
}

// The text prompt answered with text (Cancel for null).
void AnswerPrompt(const char* text)
{
    // Called before the command that opens the prompt, so the script waits for that prompt; the
    // single text field is addressed by the empty label and index 0.
    ScriptDialog(nullptr, [=](DialogDriver& d) {
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// Whether source pixel (x, y) is masked.
bool Masked(const DataBitmapWindow* w, int x, int y) { return w->displayBytes.rows[y][x] == GREY_MARK; }

// The name after the last '/'. With no '/', rfind gives npos, and npos + 1 wraps to 0, so the
// whole path comes back.
std::string Relative(ChildWindow* w)
{
    std::string path = w->fileName.data;
    return path.substr(path.rfind('/') + 1);
}

// A mouse event of the type at view position (x, y) of the zoom, through
// the canvas's handlers as a real one goes.
void Mouse(ZoomWindow* zoom, wxEventType type, int x, int y, bool leftHeld = false,
           bool rightHeld = false)
{
    // Built by hand and sent through the canvas's own event handler, so the zoom's real mouse code
    // runs.
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    // A button counts as held for its own down event, or when the caller says so; that is how a
    // motion event is made part of a drag.
    e.m_leftDown = type == wxEVT_LEFT_DOWN || leftHeld;
    e.m_rightDown = type == wxEVT_RIGHT_DOWN || rightHeld;
    e.SetEventObject(zoom->canvas);
    zoom->canvas->GetEventHandler()->ProcessEvent(e);
}

// What the 1D window makers of a test were given.
struct CapturedValues {
    // How many times a maker was called in all; the other fields hold only the last call.
    int calls = 0;
    int kind = 0;
    std::string name;
    std::vector<double> values;
};
// Function-local static, so it lasts between calls and between tests; a test resets it by
// assigning a fresh CapturedValues.
CapturedValues& Captured()
{
    static CapturedValues captured;
    return captured;
}
// Stands in for the line-graph, projection and table makers. It records the kind, the name (empty
// when null) and a copy of the values, makes no window and returns null.
ChildWindow* CaptureValues(ValuesWindowRequest& request)
{
    CapturedValues& c = Captured();
    ++c.calls;
    c.kind = request.values.kind;
    c.name = request.name ? request.name : "";
    c.values.assign(request.values.items, request.values.items + request.values.length);
    return nullptr;
}

// Mask commands of the zoom work on the whole view, without the question.
void MaskWholeView()
{
    // Turning this preference off makes the zoom's mask commands cover the whole view; the menu
    // check is cleared to match.
    SetPreferenceChecked(PREF_MASK_IN_SELECTION, false);
    theMainWindow->menuBar->Check(PREF_MASK_IN_SELECTION, false);
}

// Exactly the source pixels (x, y) for which inside holds are masked.
template <class Inside>
void ExpectMaskedExactly(const DataBitmapWindow* w, Inside inside)
{
    // ASSERT_EQ inside this void template returns at the first wrong pixel, so only one failure is
    // reported, with its x,y.
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x)
            ASSERT_EQ(inside(x, y), Masked(w, x, y)) << x << "," << y;
}

// Copies the array's length items into a vector, so profiles can be compared with EXPECT_EQ.
std::vector<double> Values(const DoubleArray& a) { return std::vector<double>(a.items, a.items + a.length); }

} // namespace

TEST_F(ZoomWindowTest, ZoomShowsTheMagnifiedAreaTitledWithItsCorners)
{
    Run([&] {
        struct Case {
            int id, factor;
        };
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(40, 36, workFolder + "/i.img"));
        // Command 3100 + n opens a zoom of factor n, so 3104 is factor 4, 3101 is factor 1 and
        // 3120 is factor 20.
        for (Case c : {Case{3104, 4}, Case{3101, 1}, Case{3120, 20}}) {
            SCOPED_TRACE(c.id);
            ZoomWindow* zoom = ZoomOf(w, 10, 20, 19, 29, c.id);
            ASSERT_NE(nullptr, zoom);
            EXPECT_EQ(c.factor, zoom->factor);
            EXPECT_EQ(w, zoom->source);
            // The corners are inclusive: 10..19 is 10 source pixels, so factor 4 gives a 40-pixel
            // side.
            EXPECT_EQ(10 * c.factor, zoom->width);
            EXPECT_EQ(10 * c.factor, zoom->height);
            // CopyRect takes an origin and a size, here the 10 x 10 selected pixels, and Zoom
            // repeats each pixel factor times in each direction.
            ByteField expected = w->displayBytes.CopyRect(10, 20, 10, 10);
            ASSERT_TRUE(expected.Zoom(c.factor, c.factor, false));
            EXPECT_TRUE(SameBytes(expected, zoom->displayBytes));
            char prefix[64];
            // The title gives the factor and the selection's corners, then two spaces and the
            // source's file name without its folder.
            snprintf(prefix, sizeof prefix, "Zoom %d:1 [10:20][19:29]:  ", c.factor);
            EXPECT_EQ(std::string(prefix) + Relative(w), Title(zoom));
            // Never written, and it says so.
            EXPECT_TRUE(zoom->Save());
            EXPECT_TRUE(zoom->SaveAs());
            // Both save calls report success, but the saved flag is still 1 afterwards.
            EXPECT_EQ(1, zoom->saved);
            CloseWindow(zoom);
        }
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ZoomOfFrequencyDataNamesCentredCorners)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeDataWindow(16, 12, KIND_FREQUENCY, workFolder + "/f.frq"));
        ZoomWindow* zoom = ZoomOf(w, 2, 3, 9, 7, 3102);
        ASSERT_NE(nullptr, zoom);
        int x0 = 2, y0 = 3, x1 = 9, y1 = 7;
        // The title's corners are the source canvas's data coordinates, not the raw selection
        // corners, so the expectation converts them the same way.
        w->canvas->ToData(&x0, &y0);
        w->canvas->ToData(&x1, &y1);
        ASSERT_NE(2, x0);  // the source shows centred coordinates
        char prefix[64];
        snprintf(prefix, sizeof prefix, "Zoom 2:1 [%d:%d][%d:%d]:  ", x0, y0, x1, y1);
        EXPECT_EQ(std::string(prefix) + Relative(w), Title(zoom));
        CloseWindow(zoom);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ClosingTheSourceClosesTheZoomAndClosingTheZoomLeavesTheSource)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeDataWindow(20, 16, KIND_PHASE, workFolder + "/d.pha"));
        DoubleField data = w->data.Copy();
        ByteField display = w->displayBytes.Copy();
        ZoomWindow* first = ZoomOf(w, 1, 1, 8, 8, 3103);
        ASSERT_NE(nullptr, first);
        // The zoom is kept as a child of its source, and closing it takes it off that list.
        ASSERT_EQ(1u, w->children.size());
        CloseWindow(first);
        EXPECT_TRUE(w->children.empty());
        // The zoom's life leaves the source's data and display untouched.
        EXPECT_TRUE(SameField(data, w->data));
        EXPECT_TRUE(SameBytes(display, w->displayBytes));
        // The source goes on working after its zoom has gone.
        ASSERT_TRUE(ActivateFrame(w->frame));
        // Sent twice after the zoom is gone, the command still works and the data ends as it
        // began.
        ASSERT_TRUE(SendCommand(3420));
        ASSERT_TRUE(SendCommand(3420));
        EXPECT_TRUE(SameField(data, w->data));
        ASSERT_TRUE(w->canvas->SetRectangle(2, 2, 4, 4));
        // Masks inside the selection 2..4 x 2..4, so pixel (3, 3) is marked.
        ASSERT_TRUE(SendCommand(24330));
        EXPECT_TRUE(Masked(w, 3, 3));

        size_t before = ChildFrames().size();
        // A factor-5 zoom adds exactly one frame; closing the source must then leave no zoom frame
        // at all.
        ASSERT_NE(nullptr, ZoomOf(w, 0, 0, 3, 3, 3105));
        ASSERT_EQ(before + 1, ChildFrames().size());
        CloseWindow(w);
        for (ChildFrame* f : ChildFrames())
            EXPECT_EQ(nullptr, dynamic_cast<ZoomWindow*>(f->window));
    });
}

TEST_F(ZoomWindowTest, ZoomAndSourcePixelsMapBlockByBlock)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(30, 30, workFolder + "/i.img"));
        struct Origin {
            int x0, y0;
        };
        for (int n = 1; n <= 5; ++n)
            for (Origin o : {Origin{0, 0}, Origin{3, 7}, Origin{22, 1}}) {
                SCOPED_TRACE(testing::Message() << "factor " << n << " at " << o.x0 << "," << o.y0);
                // The selection is 6 x 5 source pixels, so the view is 6n x 5n.
                ZoomWindow* zoom = ZoomOf(w, o.x0, o.y0, o.x0 + 5, o.y0 + 4, 3100 + n);
                ASSERT_NE(nullptr, zoom);
                ZoomCanvas* canvas = zoom->Canvas();
                for (int zy = 0; zy < zoom->height; ++zy)
                    for (int zx = 0; zx < zoom->width; ++zx) {
                        int x = zx, y = zy;
                        canvas->ToData(&x, &y);
                        // Each view pixel falls in the block of source pixel origin + z / n. For
                        // example, n = 3 and zx = 7 give o.x0 + 2.
                        ASSERT_EQ(o.x0 + zx / n, x);
                        ASSERT_EQ(o.y0 + zy / n, y);
                        canvas->FromData(&x, &y);
                        // Back from data coordinates, a pixel lands on the top-left corner of its
                        // block: zx = 7 at n = 3 gives 6.
                        ASSERT_EQ(zx - zx % n, x);
                        ASSERT_EQ(zy - zy % n, y);
                    }
                // A selection snapped to block borders covers the blocks
                // before its far corner; on the last column and row the
                // far corner's own block; never a far corner before the near one.
                struct Rect {
                    int x0, y0, x1, y1, sx0, sy0, sx1, sy1;
                };
                // W and H are the last column and row of the view, where the far corner keeps its
                // own block.
                int W = zoom->width - 1, H = zoom->height - 1;
                // Case 1 has its far corner at x = 3n, the border after block 2, so blocks 1..2
                // are covered; y = 2n gives block 1. Case 2 swaps the corners and gets the same
                // result. Case 3 covers the whole view, blocks 0..5 x 0..4. Case 4 is a single
                // point at block 1, 1.
                for (Rect r : {Rect{n, n, 3 * n, 2 * n, 1, 1, 2, 1}, Rect{3 * n, 2 * n, n, n, 2, 1, 1, 1},
                               Rect{0, 0, W, H, 0, 0, 5, 4}, Rect{n, n, n, n, 1, 1, 1, 1}}) {
                    SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1);
                    int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
                    canvas->ToDataRect(&x0, &y0, &x1, &y1);
                    EXPECT_EQ(o.x0 + r.sx0, x0);
                    EXPECT_EQ(o.y0 + r.sy0, y0);
                    EXPECT_EQ(o.x0 + r.sx1, x1);
                    EXPECT_EQ(o.y0 + r.sy1, y1);
                }
                CloseWindow(zoom);
            }
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ActivationRefreshesTheViewOnlyWithAutomaticUpdate)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 4, 4, 7, 7, 3102);
        ASSERT_NE(nullptr, zoom);
        for (bool automatic : {false, true}) {
            SCOPED_TRACE(automatic);
            SetAutomaticUpdate(automatic);
            // The source is activated first, so activating the zoom below is a real return to it.
            ASSERT_TRUE(ActivateFrame(w->frame));
            unsigned char shown = zoom->displayBytes.rows[2][2];
            // Each pass writes a different value, so a fresh read can be told from a stale view.
            w->displayBytes.rows[5][5] = automatic ? 200 : 100;
            w->RecreateBitmap(false);
            ASSERT_TRUE(ActivateFrame(zoom->frame));
            // Source pixel (5, 5) is the 2 x 2 block at (2, 2) of the view.
            for (int y : {2, 3})
                for (int x : {2, 3})
                    EXPECT_EQ(automatic ? 200 : shown, zoom->displayBytes.rows[y][x]);
        }
        // The activation that follows a mask-area question keeps the view;
        // the next one reads it again.
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        MaskWholeView();
        int x0, y0, x1, y1;
        // The mask-area query under test. The activations after it show the first return keeping
        // the view and the second reading it again.
        ASSERT_TRUE(zoom->GetMaskArea(&x0, &y0, &x1, &y1));
        ASSERT_TRUE(ActivateFrame(w->frame));
        w->displayBytes.rows[5][5] = 50;
        w->RecreateBitmap(false);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        // Still 200 from the automatic pass, not the 50 just written.
        EXPECT_EQ(200, zoom->displayBytes.rows[2][2]);
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        EXPECT_EQ(50, zoom->displayBytes.rows[2][2]);
        // Put back on, so later tests start with automatic update.
        SetAutomaticUpdate(true);
        CloseWindow(zoom);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, TheViewIsReadOnceWhenItsTabComesBackAndNotWhileItIsShown)
{
    // The toolkit reports the showing of a new zoom, and a tab that comes
    // to the front, with several activations; the view is made once and
    // read again, over itself, once per return, only with automatic
    // update, and once by Refresh either way.
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 20, workFolder + "/i.img"));
        for (bool automatic : {true, false}) {
            SCOPED_TRACE(automatic);
            SetAutomaticUpdate(automatic);
            ZoomWindow* zoom = ZoomOf(w, 4, 4, 7, 7, 3102);
            ASSERT_NE(nullptr, zoom);
            // Pumping lets the toolkit deliver the activations it sends when a frame is shown.
            Pump(200);
            // Showing the new zoom makes the view but does not count as a read.
            EXPECT_EQ(0u, zoom->viewReads) << "opened";
            // The first row's address is kept, to show a later read reuses the same buffer.
            const unsigned char* view = zoom->displayBytes.rows[0];
            ASSERT_TRUE(ActivateFrame(w->frame));
            ASSERT_TRUE(ActivateFrame(zoom->frame));
            Pump(200);
            EXPECT_EQ(automatic ? 1u : 0u, zoom->viewReads) << "its tab back";
            // Read again, the view is written over, never made beside the
            // old one.
            EXPECT_EQ(view, zoom->displayBytes.rows[0]);
            ASSERT_TRUE(SendCommand(M_VIEW_REFRESH));
            Pump(200);
            // Refresh adds one read whatever the setting.
            EXPECT_EQ(automatic ? 2u : 1u, zoom->viewReads) << "refreshed";
            CloseWindow(zoom);
        }
        SetAutomaticUpdate(true);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, MaskInsideTheZoomSelectionMarksWholeSourcePixels)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 4, 5, 11, 12, 3103);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        // Snapped to block borders as the mouse draws it: blocks (1, 1) to
        // (3, 2), the far corner being the border after them.
        ASSERT_TRUE(zoom->canvas->SetRectangle(3, 3, 12, 9));
        ASSERT_TRUE(SendCommand(24330));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                bool inside = x >= 5 && x <= 7 && y >= 6 && y <= 7;
                ASSERT_EQ(inside, Masked(w, x, y)) << x << "," << y;
            }
        // The view shows the source at once, block by block.
        ByteField expected = w->displayBytes.CopyRect(4, 5, 8, 8);
        ASSERT_TRUE(expected.Zoom(3, 3, false));
        EXPECT_TRUE(SameBytes(expected, zoom->displayBytes));
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, MaskOfTheMinimumTakesExactlyTheAreaPixelsEqualToIt)
{
    Run([&] {
        MaskWholeView();
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 20, workFolder + "/i.img"));
        // The minimum of the zoomed area 6..13 x 6..13 twice, and below it
        // outside the area.
        w->image.rows[8][9] = 1;
        w->image.rows[12][7] = 1;
        w->image.rows[2][2] = 0;
        w->RemapImage(1);
        ZoomWindow* zoom = ZoomOf(w, 6, 6, 13, 13, 3102);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        ASSERT_TRUE(SendCommand(24410));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ((x == 9 && y == 8) || (x == 7 && y == 12), Masked(w, x, y)) << x << "," << y;
        // Source (9, 8) is view block ((9 - 6) * 2, (8 - 6) * 2) = (6, 4).
        EXPECT_EQ(GREY_MARK, zoom->displayBytes.rows[2 * 2][2 * 3]);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, PenWidthIsSharedByEveryZoomAndRefusesWidthsOutOfRange)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 20, workFolder + "/i.img"));
        // The source's own pen width, which the zoom setting must leave alone.
        w->penWidth = 13;
        ZoomWindow* first = ZoomOf(w, 0, 0, 5, 5, 3102);
        ZoomWindow* second = ZoomOf(w, 6, 6, 11, 11, 3104);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(ActivateFrame(first->frame));
        // Zero, a negative, one past INT_MAX and text are each refused, and each refusal shows the
        // error box.
        for (const char* refused : {"0", "-2", "2147483648", "abc"}) {
            SCOPED_TRACE(refused);
            AnswerPrompt(refused);
            ScriptMessageBox(MSG_ERROR, nullptr, "Invalid Pen Width for the Mask Entered! Must be >0!",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(24230));
            // No scripted box is left over, so the error box was shown for this answer.
            EXPECT_EQ(0u, PendingScriptedBoxes());
        }
        AnswerPrompt("5");
        ASSERT_TRUE(SendCommand(24230));
        // The width lands in the global theZoomPenWidth and in the active zoom.
        EXPECT_EQ(5, theZoomPenWidth);
        EXPECT_EQ(5, first->penWidth);
        ASSERT_TRUE(ActivateFrame(second->frame));
        // The second zoom takes the shared width when it is activated.
        EXPECT_EQ(5, second->penWidth);
        EXPECT_EQ(13, w->penWidth);
        // Restored, because the global outlives this test.
        theZoomPenWidth = 1;
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, MenusOfTheZoomFollowTheSourceKind)
{
    Run([&] {
        struct Case {
            const char* what;
            bool frequency;
        };
        for (Case c : {Case{"frequency data", true}, Case{"phase", false}}) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = ShownSaved(MakeDataWindow(16, 12, c.frequency ? KIND_FREQUENCY : KIND_PHASE,
                                                       workFolder + "/d.dat"));
            ZoomWindow* zoom = ZoomOf(w, 2, 2, 9, 9, 3102);
            ASSERT_NE(nullptr, zoom);
            ASSERT_TRUE(ActivateFrame(zoom->frame));
            MainMenuBar* bar = theMainWindow->menuBar;
            // These ids stay enabled for both source kinds.
            for (int id : {24130, 24140, 24210, 24230, 24310, 24315, 24320, 24330, 24340})
                EXPECT_TRUE(bar->IsEnabled(id)) << id;
            // These ids are enabled only when the source is not frequency data.
            for (int id : {24410, 24420, 24430, 24440, 10110, 10120, 5100, 7100})
                EXPECT_EQ(!c.frequency, bar->IsEnabled(id)) << id;
            EXPECT_FALSE(bar->IsEnabled(2700));
            EXPECT_TRUE(bar->IsChecked(24210));
            CloseWindow(w);
        }
    });
}

TEST_F(ZoomWindowTest, MaskLineMarksTheSourcePixelsOfTheLineAndAWidePenStaysInTheView)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(30, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 4, 3, 13, 10, 3103);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        SetDrawMode(DRAW_LINE);
        zoom->canvas->SyncDrawMode();
        // At factor 3, view (1, 1) and (20, 8) are source (4 + 0, 3 + 0) and (4 + 6, 3 + 2), the
        // ends passed to LinePoints below.
        ASSERT_TRUE(zoom->canvas->SetLine(1, 1, 20, 8));
        ASSERT_TRUE(SendCommand(24310));
        int count = 0;
        std::unique_ptr<IntPoint[]> line(LinePoints(4, 3, 4 + 6, 3 + 2, &count));
        // The expected display is the source's ramp stretched to 0..255, with the line's pixels
        // marked.
        ByteField expected = Ramp(30, 20).Stretch(0, 255);
        for (int i = 0; i < count; ++i)
            expected.rows[line[i].y][line[i].x] = GREY_MARK;
        EXPECT_TRUE(SameBytes(expected, w->displayBytes));

        CloseWindow(w);

        // The widest pen there is covers the zoomed area and nothing else
        // (its side overflows an int at factor 2).
        w = ShownSaved(MakeImageWindow(30, 20, workFolder + "/j.img"));
        theZoomPenWidth = INT_MAX;
        // The source is put in rectangle mode, so ZoomOf's selection is a rectangle there.
        SetDrawMode(DRAW_RECTANGLE);
        w->canvas->SyncDrawMode();
        zoom = ZoomOf(w, 4, 3, 13, 10, 3102);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        SetDrawMode(DRAW_LINE);
        zoom->canvas->SyncDrawMode();
        // A short line with the widest pen; only the zoomed area 4..13 x 3..10 may be marked.
        ASSERT_TRUE(zoom->canvas->SetLine(0, 0, 3, 0));
        ASSERT_TRUE(SendCommand(24310));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(x >= 4 && x <= 13 && y >= 3 && y <= 10, Masked(w, x, y)) << x << "," << y;
        // The global pen and the draw mode are restored for later tests.
        theZoomPenWidth = 1;
        SetDrawMode(DRAW_RECTANGLE);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, LineDataTakeTheProfileOfTheSourceAlongTheLineInSourcePixels)
{
    Run([&] {
        // The three 1D window makers are replaced by the capture, so each command's request can be
        // checked.
        RegisterRole<ValuesWindowRequest>(Role::LineGraph, CaptureValues);
        RegisterRole<ValuesWindowRequest>(Role::Projection, CaptureValues);
        RegisterRole<ValuesWindowRequest>(Role::Table, CaptureValues);
        DataBitmapWindow* w = ShownSaved(MakeDataWindow(30, 20, KIND_PHASE, workFolder + "/d.pha"));
        ZoomWindow* zoom = ZoomOf(w, 4, 3, 13, 10, 3103);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        SetDrawMode(DRAW_LINE);
        zoom->canvas->SyncDrawMode();
        // View (1, 1)..(20, 8) lies in source pixels (4, 3)..(10, 5).
        ASSERT_TRUE(zoom->canvas->SetLine(1, 1, 20, 8));
        std::vector<double> expected = Values(w->data.GetProfile(4, 3, 10, 5));
        // From x 4 to 10 along the longer axis, the profile has 7 values.
        ASSERT_EQ(7u, expected.size());
        struct Case {
            int id, kind;
        };
        for (Case c : {Case{10110, KIND_PROJECTION}, Case{10120, KIND_PROJECTION},
                       Case{5100, KIND_PROJECTION}, Case{7100, KIND_ABEL_INTEGRAL}}) {
            SCOPED_TRACE(c.id);
            // Reset before each command, so calls counts only that command.
            Captured() = CapturedValues();
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(1, Captured().calls);
            EXPECT_EQ(c.kind, Captured().kind);
            // The 1D result is named after the source's file, not the zoom.
            EXPECT_EQ(std::string(w->fileName.data), Captured().name);
            EXPECT_EQ(expected, Captured().values);
        }
        SetDrawMode(DRAW_RECTANGLE);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, PictureOfTheViewAndPhaseJumpOfAStepFunction)
{
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(16, 12, KIND_PHASE_MOD_2PI, workFolder + "/s.m2p");
        // The ramp is set before ShownSaved, so the window is shown with it.
        w->image = Ramp(16, 12);
        ShownSaved(w);
        ZoomWindow* zoom = ZoomOf(w, 2, 2, 9, 9, 3102);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        size_t windows = ChildFrames().size();
        // Command 1620 makes a picture window of the view.
        ASSERT_TRUE(SendCommand(1620));
        ASSERT_EQ(windows + 1, ChildFrames().size());
        auto* picture = dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, picture);
        EXPECT_EQ(DBW_PICTURE, picture->Kind());
        // The picture holds the zoom's magnified bytes and has no parent. Its name is the source's
        // base name with the picture's default extension.
        EXPECT_TRUE(SameBytes(zoom->displayBytes, picture->displayBytes));
        EXPECT_EQ(nullptr, picture->parent);
        EXPECT_EQ(workFolder + "/s" + picture->defaultExtension, std::string(picture->fileName.data));
        CloseWindow(picture);

        ASSERT_TRUE(ActivateFrame(zoom->frame));
        std::string proposed;
        ScriptDialog(nullptr, [&](DialogDriver& d) {
            // The prompt proposes the current jump as text, read before the answer is typed.
            proposed = d.GetText("", 0);
            d.SetText("", 0, "2.5");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(9200));
        EXPECT_EQ("pi", proposed);
        EXPECT_EQ(2.5, thePi);
        // A jump that is no number above 0 leaves it.
        AnswerPrompt("-1");
        ScriptMessageBox(MSG_ERROR, nullptr, "The Jump Value Must be a Number > 0!", ANSWER_OK);
        ASSERT_TRUE(SendCommand(9200));
        // The refused -1 leaves the 2.5 set before.
        EXPECT_EQ(2.5, thePi);
        // Restores the jump for later tests.
        SetPhaseJump(M_PI);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, IntervalAndInvalidMasksTakeTheAreaPixelsOfTheSource)
{
    Run([&] {
        MaskWholeView();
        // Image: the grey values 40..60 of the zoomed area 5..12 x 4..11.
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 16, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 5, 4, 12, 11, 3102);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        // The interval dialog is scripted by title: mode 1 of "Mask Mode" with both limits, so 40
        // and 60 are themselves masked.
        ScriptDialog("Interval Ranges for Mask", [](DialogDriver& d) {
            d.SetRadio("Mask Mode", 0, 1);
            d.SetText("1st Limit", 0, "40");
            d.SetText("2nd Limit", 0, "60");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(24440));
        ExpectMaskedExactly(w, [w](int x, int y) {
            int v = w->image.rows[y][x];
            return x >= 5 && x <= 12 && y >= 4 && y <= 11 && v >= 40 && v <= 60;
        });
        // Source (9, 7) is view ((9 - 5) * 2, (7 - 4) * 2) = (8, 6), and the two must agree.
        EXPECT_EQ(w->displayBytes.rows[4 + 3][5 + 4], zoom->displayBytes.rows[2 * 3][2 * 4]);
        CloseWindow(w);

        // 2D data: the invalid values of the area, and no other.
        w = ShownSaved(MakeDataWindow(20, 16, KIND_2D_DATA, workFolder + "/d.bin"));
        // NaN and plus infinity both count as invalid. The NaN at (1, 1) lies outside 5..12 x
        // 4..11 and must stay unmasked.
        w->data.rows[6][7] = std::nan("");
        w->data.rows[10][12] = thePlusInfinity;
        w->data.rows[1][1] = std::nan("");  // outside the area, like (0, 0)
        zoom = ZoomOf(w, 5, 4, 12, 11, 3104);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        ASSERT_TRUE(SendCommand(24430));
        ExpectMaskedExactly(w, [](int x, int y) { return (x == 7 && y == 6) || (x == 12 && y == 10); });
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, PickedPointsAndPolygonMaskWholeSourcePixels)
{
    Run([&] {
        MaskWholeView();
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(24, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 2, 2, 13, 13, 3103);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        // Points anywhere in a block mask that block's source pixel.
        SetDrawMode(DRAW_POINTS);
        zoom->canvas->SyncDrawMode();
        IntField points(2, 2, false, 0);
        // At factor 3 with origin 2, 2: view (4, 8) is block (1, 2), so source (3, 4); view (20,
        // 2) is block (6, 0), so source (8, 2).
        points.rows[0][0] = 4, points.rows[0][1] = 8;    // source (3, 4)
        points.rows[1][0] = 20, points.rows[1][1] = 2;   // source (8, 2)
        ASSERT_TRUE(zoom->canvas->SetPoints(points));
        ASSERT_TRUE(SendCommand(24315));
        ExpectMaskedExactly(w, [](int x, int y) { return (x == 3 && y == 4) || (x == 8 && y == 2); });
        // View (4, 8) lies inside block (1, 2), whose source pixel (3, 4) was masked.
        EXPECT_EQ(GREY_MARK, zoom->displayBytes.rows[2 * 3 + 2][1 * 3 + 1]);

        // The polygon of view corners inside blocks (source 4, 4 .. 10, 10)
        // with its seed, filled inside its edges.
        ASSERT_TRUE(SendCommand(24130));
        SetDrawMode(DRAW_POLYGON);
        zoom->canvas->SyncDrawMode();
        IntField polygon(2, 5, false, 0);
        // The first four corners are blocks (2, 2), (8, 2), (8, 8) and (2, 8), so source 4..10.
        // The fifth point, in block (4, 4), is the seed. Only the inside, 5..9, is filled, not the
        // edge pixels.
        const int xy[5][2] = {{7, 7}, {25, 8}, {26, 26}, {8, 25}, {16, 16}};
        for (int i = 0; i < 5; ++i)
            polygon.rows[i][0] = xy[i][0], polygon.rows[i][1] = xy[i][1];
        ASSERT_TRUE(zoom->canvas->SetPolygon(polygon));
        ASSERT_TRUE(SendCommand(24340));
        ExpectMaskedExactly(w, [](int x, int y) { return x >= 5 && x <= 9 && y >= 5 && y <= 9; });
        ByteField expected = w->displayBytes.CopyRect(2, 2, 12, 12);
        ASSERT_TRUE(expected.Zoom(3, 3, false));
        EXPECT_TRUE(SameBytes(expected, zoom->displayBytes));
        SetDrawMode(DRAW_RECTANGLE);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, MouseSnapsSelectionsAndPaintsTheSourceOnlyWhileTheZoomIsActive)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(24, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 2, 3, 11, 12, 3103);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        SetDrawMode(DRAW_RECTANGLE);
        zoom->canvas->SyncDrawMode();
        // At factor 3 the drag from (4, 5) to (13, 11) snaps to block corners (3, 3) and the
        // borders (12, 9).
        Mouse(zoom, wxEVT_LEFT_DOWN, 4, 5);
        Mouse(zoom, wxEVT_MOTION, 13, 11, true);
        Mouse(zoom, wxEVT_LEFT_UP, 13, 11);
        int x0, y0, x1, y1;
        ASSERT_TRUE(zoom->canvas->GetRectangle(&x0, &y0, &x1, &y1));
        EXPECT_EQ(3, x0);
        EXPECT_EQ(3, y0);
        EXPECT_EQ(12, x1);
        EXPECT_EQ(9, y1);

        // The pen of width 1 paints the source pixel of the block, in the
        // view at once.
        ByteField before = w->displayBytes.Copy();
        // The right-button drag along view row 16 crosses blocks 2 and 3 of block row 5, which are
        // source x 4 and 5 at y 3 + 5 = 8.
        Mouse(zoom, wxEVT_RIGHT_DOWN, 7, 16);
        Mouse(zoom, wxEVT_MOTION, 10, 16, false, true);
        Mouse(zoom, wxEVT_RIGHT_UP, 10, 16);
        ExpectMaskedExactly(w, [](int x, int y) { return (x == 4 || x == 5) && y == 8; });
        // The two blocks' columns 6..11 of view row 15 show the marks at once, and column 12, in
        // the next block, does not.
        for (int x = 6; x < 12; ++x)
            EXPECT_EQ(GREY_MARK, zoom->displayBytes.rows[15][x]) << x;
        EXPECT_NE(GREY_MARK, zoom->displayBytes.rows[15][12]);

        // The status: the zoom's pen, the source's value under the cursor.
        Mouse(zoom, wxEVT_MOTION, 20, 2);
        EXPECT_EQ(std::string("  R  S1"), zoom->canvas->statusSuffix);
        EXPECT_EQ(double(w->image.rows[3][8]), zoom->canvas->mouseValue);

        // With the source active, right-button events leave everything.
        ASSERT_TRUE(ActivateFrame(w->frame));
        ByteField masked = w->displayBytes.Copy();
        Mouse(zoom, wxEVT_RIGHT_DOWN, 25, 25);
        Mouse(zoom, wxEVT_RIGHT_UP, 25, 25);
        EXPECT_TRUE(SameBytes(masked, w->displayBytes));
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, RightClickInAZoomOfAStepFunctionUnwrapsTheSourceArea)
{
    Run([&] {
        // Two plateaus of wrapped phase, -3 left of column 4 and 3 from it
        // on: one fringe order down across the step.
        const int W = 8, H = 6;
        DoubleField data(W, H, false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                data.rows[y][x] = x < 4 ? -3.0 : 3.0;
        data.kind = KIND_PHASE_MOD_2PI;
        // The display bytes are made from the data over the full range, between minus and plus
        // infinity.
        ByteField display = data.ToByteField(theMinusInfinity, thePlusInfinity);
        auto* w = new DataBitmapWindow(data, display, (workFolder + "/a.m2p").c_str(),
                                       theBuiltinPalettes(PALETTE_GREY));
        // The order image starts as its own W x H field, and the source's sub-scan is set to 0.
        w->image = ByteField(W, H, true);
        w->subScan2D = 0;
        ShownSaved(w);
        ZoomWindow* zoom = ZoomOf(w, 0, 0, W - 1, H - 1, 3102);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        // The zoom's own sub-scan: the 2D scan.
        ASSERT_TRUE(SendCommand(9310));
        EXPECT_EQ(std::string("  R  2D"), zoom->canvas->statusSuffix);
        // Source pixels 1..6 x 1..4.
        ASSERT_TRUE(zoom->canvas->SetRectangle(2, 2, 14, 10));
        // The order dialog is answered by one scripted click; the check below shows it was used.
        ScriptCanvasDialog("Order", [](CanvasDialogDriver& d) { d.Mouse(wxEVT_LEFT_DOWN, 60, 11 * 25 + 12); });
        Mouse(zoom, wxEVT_RIGHT_DOWN, 5, 5);
        Mouse(zoom, wxEVT_RIGHT_UP, 5, 5);
        EXPECT_EQ(0u, PendingScriptedCanvasDialogs());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 4;
                // Inside the area the left plateau gets order 130 and the right one 129; the
                // pixels outside stay 0.
                int expected = !inside ? 0 : x < 4 ? 130 : 129;
                ASSERT_EQ(expected, w->image.rows[y][x]) << x << "," << y;
            }
        // Unwrapping changes the source, so it is no longer marked saved.
        EXPECT_EQ(0, w->saved);
        // The view shows the new orders at once.
        EXPECT_EQ(130, zoom->displayBytes.rows[2 * 2][2 * 2]);
        EXPECT_EQ(129, zoom->displayBytes.rows[2 * 3][2 * 5]);
        // Set back to 1 before the source is closed.
        w->saved = 1;
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ZoomIdsOpenAtTheirFactorAndTheShrinkIdsMakeNothing)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(40, 36, workFolder + "/i.img"));
        ASSERT_TRUE(w->canvas->SetRectangle(3, 4, 6, 8));
        size_t windows = ChildFrames().size();
        static_cast<DataBitmapFrame*>(w->frame)->OnMenuCommand(3107);  // disabled: no menu item sends it, past the menu on purpose
        ZoomWindow* zoom = NewestZoom(windows);
        ASSERT_NE(nullptr, zoom);
        EXPECT_EQ(7, zoom->factor);
        // The selection 3..6 x 4..8 is 4 x 5 pixels, so factor 7 makes 28 x 35.
        EXPECT_EQ(4 * 7, zoom->width);
        EXPECT_EQ(5 * 7, zoom->height);
        CloseWindow(zoom);

        ByteField image = w->image.Copy();
        ByteField display = w->displayBytes.Copy();
        // Each of the four ids opens no window and changes neither the image nor the display, and
        // the source stays saved.
        for (int id = 3202; id <= 3205; ++id) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(ActivateFrame(w->frame));
            static_cast<DataBitmapFrame*>(w->frame)->OnMenuCommand(id);  // disabled: no menu item sends it, past the menu on purpose
            EXPECT_EQ(windows, ChildFrames().size());
            EXPECT_TRUE(SameBytes(image, w->image));
            EXPECT_TRUE(SameBytes(display, w->displayBytes));
            EXPECT_EQ(1, w->saved);
        }
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, AMaskOfPartOfTheZoomedAreaReadsOnlyTheZoomSelectionAgain)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(20, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 4, 4, 11, 11, 3102);
        ASSERT_NE(nullptr, zoom);
        ASSERT_TRUE(ActivateFrame(zoom->frame));
        // Blocks (1, 1) to (3, 3): source pixels 5..7.
        ASSERT_TRUE(zoom->canvas->SetRectangle(2, 2, 8, 8));
        // Changes of the source that the view has not read yet, outside and
        // inside the selection.
        w->displayBytes.rows[4][4] = 7;
        w->displayBytes.rows[6][6] = 9;
        // A non-empty mask built over the source at 5, 5.
        ByteArray mask = w->image.MakeMaskRect(5, 5, 5, 5, w->image.rows[5][5], w->image.rows[5][5], true);
        ASSERT_FALSE(mask.IsEmpty());
        unsigned char outside = zoom->displayBytes.rows[0][0];
        // Applied only to 5..7, this marks view (2, 2) and rereads view (4, 4), the source pixel
        // (6, 6) now at 9. View (0, 0) is source (4, 4), outside that range, so it keeps its old
        // byte.
        zoom->ApplyMaskToSource(mask, false, 5, 5, 7, 7);
        EXPECT_EQ(GREY_MARK, zoom->displayBytes.rows[2][2]);
        EXPECT_EQ(9, zoom->displayBytes.rows[4][4]);
        EXPECT_EQ(outside, zoom->displayBytes.rows[0][0]);
        // A mask of the whole zoomed area reads all of it.
        zoom->ApplyMaskToSource(mask, false, 4, 4, 11, 11);
        // Over the whole area 4..11, the change at source (4, 4) is read as well.
        EXPECT_EQ(7, zoom->displayBytes.rows[0][0]);
        CloseWindow(w);
    });
}
