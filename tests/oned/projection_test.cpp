// The projection window: naming and menus by kind, the panel and status
// read-outs, painting on the backing store, the marker rules of the
// setters and of the mouse, saving by extension, and the clicks that
// collect a distribution or subtract one from another.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "oned/multiline.h"
#include "oned/projection.h"
#include "oned/tomoinput.h"

#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Invalid and infinite samples are planted in the data below to check how the read-outs, the plot
// and the saved files treat them.
const double NaN = std::nan("");
const double Inf = INFINITY;

// Gives a fixed, non-flat signal, sin(0.1 i) + 0.01 i, so neighbouring samples differ; for
// example, Wave(3) is {0, sin(0.1) + 0.01, sin(0.2) + 0.02}.
std::vector<double> Wave(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::sin(0.1 * i) + 0.01 * i);
    return v;
}

ProjectionWindow* ShowProjection(const std::vector<double>& v, int kind, const std::string& name,
                                 wxColour* colour = nullptr)
{
    DoubleArray values = Values(v, kind);
    auto* w = new ProjectionWindow(values, name.c_str(), colour);
    // The constructor must leave the caller's array empty, so the samples belong to the window
    // from here on.
    EXPECT_TRUE(values.IsEmpty()) << "the window takes the data over";
    EXPECT_TRUE(w->IsOk());
    w->Show(true);
    w->saved = 1;
    EXPECT_TRUE(ActivateFrame(w->frame));
    // The pixel checks below read rows down to 285, which exist only once the canvas has been laid
    // out at least 300 pixels high.
    EXPECT_TRUE(PumpUntil([w] { return w->canvas->GetClientSize().GetHeight() >= 300; }));
    return w;
}

// Reads one field of the top main frame's status bar as UTF-8. These tests use field 0 for
// prompts, 1 for the marker values, 2 for the size and 3 for the pointer read-out.
std::string Status(int field)
{
    return std::string(TopMainFrame()->GetStatusBar()->GetStatusText(field).utf8_str().data());
}

// A mouse event as the toolkit delivers it, at plot sample index j.
void Mouse(ProjectionCanvas* canvas, wxEventType type, int j, bool left, bool right, int y = 100)
{
    wxMouseEvent e(type);
    e.SetEventObject(canvas);
    // Sample 0 lies at client x 80, so sample j is at column 80 + j; for example, j = 3 is x = 83,
    // the same mapping the store checks use.
    e.m_x = 80 + j;
    e.m_y = y;
    // A wx mouse event carries the held buttons only in these flags, so a motion sent with left
    // set reads as a left-button drag and not as a plain move.
    e.m_leftDown = left;
    e.m_rightDown = right;
    // The event is processed synchronously by the canvas's own handler, so its effects can be
    // checked as soon as this returns, without pumping the loop.
    canvas->GetEventHandler()->ProcessEvent(e);
}

// Makes a drag of one press at from, a single motion to to and a release at to; the release
// carries no held buttons, as after a real button-up.
void Drag(ProjectionCanvas* canvas, bool leftButton, int from, int to)
{
    Mouse(canvas, leftButton ? wxEVT_LEFT_DOWN : wxEVT_RIGHT_DOWN, from, leftButton, !leftButton);
    Mouse(canvas, wxEVT_MOTION, to, leftButton, !leftButton);
    Mouse(canvas, leftButton ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP, to, false, false);
}

void Type(ProjectionWindow* w, int field, const std::string& typed)
{
    wxTextCtrl* text = w->panel->fields[field];
    // ChangeValue emits no text-changed event, so the window reads the field only on the
    // synthesised Enter, as when a user types and then presses Enter.
    text->ChangeValue(typed);
    wxCommandEvent e(wxEVT_TEXT_ENTER, text->GetId());
    e.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(e);
}

void Type(ProjectionWindow* w, int field, int value)
{
    Type(w, field, std::to_string(value));
}

// Returns the markers in left, centre, right order, the same order as the expected vectors of the
// cases.
std::vector<int> Markers(const ProjectionWindow* w)
{
    return {w->canvas->markerLeft, w->canvas->markerCentre, w->canvas->markerRight};
}

bool IsCursor(wxWindow* window, int entry)
{
    return window->GetCursor().IsSameAs(*theCursors[entry]);
}

} // namespace

// Path puts every file a test names inside workFolder, so saved and loaded files stay in the
// fixture's folder.
class ProjectionTest : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

// For each kind, the name given with .dat gets the kind's extension. The title is a prefix plus
// the base name, and the numbered Abel menu items are enabled or disabled by kind.
TEST_F(ProjectionTest, NameTitleAndMenusFollowTheKind)
{
    struct Case {
        int kind;
        const char* prefix;
        const char* file;
        int enabled, disabled;  // Abel menu items after activation
    };
    const Case cases[] = {
        {KIND_PROJECTION, "Projection:  ", "p.pjn", 2381, 2382},
        {KIND_ABEL_INTEGRAL, "Integral Abel:  ", "p.abl", 7210, 7100},
        {KIND_ABEL_RECONSTRUCTION, "Abel Reconstruction:  ", "p.abr", 7600, 7210},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prefix);
            ProjectionWindow* w = ShowProjection(Wave(20), c.kind, Path("p.dat"));
            EXPECT_EQ(Path(c.file), w->fileName.data) << "the extension follows the kind";
            // The title shows only the base name, while fileName keeps the full path that was
            // checked above.
            EXPECT_EQ(std::string(c.prefix) + c.file, w->DisplayedTitle().utf8_str().data());
            EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(c.enabled));
            EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(c.disabled));
            EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(M_EDIT_COPY));
            EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(2395));
            // Both expected widths in these tests are the sample count plus 162: 20 gives 182
            // here, and 1500 gives 1662 in the wide test.
            EXPECT_EQ(182, w->width);
        }
        // An empty array gives a window that reports not ok. It is discarded without ever being
        // shown.
        DoubleArray none;
        auto* empty = new ProjectionWindow(none, nullptr, nullptr);
        EXPECT_FALSE(empty->IsOk());
        DiscardWindow(empty);
    });
}

// The start rule puts the left marker at 0, the centre at (n-1)/2 and the right at twice the
// centre. With 11 samples that is 0, 5 and 10, which lands on the planted Inf, NaN and 1.23456.
TEST_F(ProjectionTest, PanelAndStatusShowMarkersAndTheirValues)
{
    Run([this] {
        std::vector<double> v = Wave(11);
        v[0] = Inf;
        v[5] = NaN;
        v[10] = 1.23456;
        v[3] = -Inf;
        ProjectionWindow* w = ShowProjection(v, KIND_PROJECTION, Path("s.pjn"));
        EXPECT_EQ("0", w->panel->fields[0]->GetValue());
        EXPECT_EQ("5", w->panel->fields[1]->GetValue());
        EXPECT_EQ("10", w->panel->fields[2]->GetValue());
        EXPECT_EQ("11x256", Status(2));
        // The marker read-out rounds values to four significant digits (1.23456 becomes 1.235),
        // writes infinities as signed words and writes NaN as Invalid.
        EXPECT_EQ("(0, +Infinity)  (5, Invalid)  (10, 1.235)", Status(1));

        Mouse(w->canvas, wxEVT_MOTION, 3, false, false, 70);
        // The pointer read-out gives the sample index and a row value, then the sample at full
        // precision, unlike the rounded marker line.
        EXPECT_EQ("(3:40)  -Infinity", Status(3));
        Mouse(w->canvas, wxEVT_MOTION, 10, false, false, 70);
        EXPECT_EQ("(10:40)  1.23456", Status(3));
        // Sample 500 is far past the 11 samples, so the read-out stays on sample 10 instead of
        // reading beyond the data.
        Mouse(w->canvas, wxEVT_MOTION, 500, false, false, 70);
        EXPECT_EQ("(10:40)  1.23456", Status(3)) << "x is clamped to the last sample";
    });
}

// A green curve makes curve pixels easy to pick out. With 61 samples the markers sit at 0, 30 and
// 60, sample 20 is NaN and sample 40 is +Infinity.
TEST_F(ProjectionTest, CurveLiesAtItsDisplayValuesBrokenByNaNWithInfinityOnTheTopRow)
{
    Run([this] {
        std::vector<double> v = Wave(61);
        v[20] = NaN;
        v[40] = Inf;
        wxColour green(0, 255, 0);
        ProjectionWindow* w = ShowProjection(v, KIND_PROJECTION, Path("c.pjn"), &green);
        ProjectionCanvas* canvas = w->canvas;
        canvas->Redraw();
        // StorePixel returns null for points outside the backing store, otherwise the pixel as
        // red, green and blue bytes.
        auto isCurve = [canvas](int x, int y) {
            const unsigned char* p = canvas->StorePixel(x, y);
            return p && p[0] == 0 && p[1] == 255 && p[2] == 0;
        };
        // The markers lie at 0, 30 and 60, in exclusive-or over the curve.
        for (int j = 1; j < 60; ++j) {
            // Sample 20 is NaN and is not drawn, and sample 30 sits under the exclusive-or centre
            // marker, which changes the curve's colour there.
            if (j == 20 || j == 30)
                continue;
            // The row is 285 minus the display value, so display 0 is row 285 and display 255 is
            // row 30.
            EXPECT_TRUE(isCurve(80 + j, 285 - w->display.data[j])) << "sample " << j;
        }
        // +Infinity takes the top display value 255, which puts it on row 30 at column 80 + 40 =
        // 120.
        EXPECT_EQ(255, w->display.data[40]);
        EXPECT_TRUE(isCurve(120, 30)) << "+Infinity on the top row";
        // The NaN sample's column x = 100 must hold no curve pixel on any plot row from 30 to 285.
        for (int y = 30; y <= 285; ++y)
            EXPECT_FALSE(isCurve(100, y)) << "the NaN sample's column is empty, row " << y;
        // The plot rectangle's background by kind, the frame around it.
        const unsigned char* inside = canvas->StorePixel(85, 31);
        // Point (85, 31) lies inside the plot just below its top row, and column 79 is the frame
        // one pixel left of sample 0.
        ASSERT_NE(nullptr, inside);
        EXPECT_EQ((std::vector<int>{225, 240, 255}), (std::vector<int>{inside[0], inside[1], inside[2]}));
        const unsigned char* frame = canvas->StorePixel(79, 100);
        EXPECT_EQ((std::vector<int>{0, 0, 0}), (std::vector<int>{frame[0], frame[1], frame[2]}));
        // The centre marker: red over the background in exclusive-or, on a
        // row away from the curve and the middle tick.
        const int row = 285 - w->display.data[30] > 150 ? 60 : 250;
        // The check row is 60 when the curve at sample 30 lies low (below row 150), else 250. The
        // red marker over background 225, 240, 255 gives 225 ^ 255 = 30 on red and leaves green
        // and blue unchanged.
        const unsigned char* marker = canvas->StorePixel(110, row);
        EXPECT_EQ((std::vector<int>{225 ^ 255, 240, 255}),
                  (std::vector<int>{marker[0], marker[1], marker[2]}));
    });
}

TEST_F(ProjectionTest, WideDistributionsScrollAndTheStoreCoversOnlyTheVisibleArea)
{
    Run([this] {
        wxColour green(0, 255, 0);
        ProjectionWindow* w = ShowProjection(Wave(1500), KIND_PROJECTION, Path("w.pjn"), &green);
        ProjectionCanvas* canvas = w->canvas;
        EXPECT_EQ(1662, w->width);
        // The virtual width must reach the full plot width of 1500 + 162 before the scroll below
        // means anything.
        ASSERT_TRUE(PumpUntil([canvas] { return canvas->GetVirtualSize().GetWidth() == 1662; }));
        const wxSize client = canvas->GetClientSize();
        ASSERT_LT(client.GetWidth(), 1662) << "the plot is wider than the window";

        // Scrolled to the end, the store holds the visible part alone and
        // the far samples are drawn into it.
        canvas->Scroll(1662 - client.GetWidth(), 0);
        // After scrolling fully right, StorePixel still takes plot coordinates, so sample 1450 is
        // addressed as x = 1530.
        const int j = 1450;
        const unsigned char* p = canvas->StorePixel(80 + j, 285 - w->display.data[j]);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ((std::vector<int>{0, 255, 0}), (std::vector<int>{p[0], p[1], p[2]}));
        // The store holds three bytes per visible client pixel, so its size depends on the window
        // and not on the 1662-wide plot.
        EXPECT_EQ(size_t(client.GetWidth()) * client.GetHeight() * 3, canvas->Store().size());
        // Column 80 is scrolled out of view, so the store has no pixel for it.
        EXPECT_EQ(nullptr, canvas->StorePixel(80, 100)) << "the start is out of view";
    });
}

namespace {

enum Op { NONE, TYPE_LEFT, TYPE_CENTRE, TYPE_RIGHT, DRAG_LEFT_BUTTON, DRAG_RIGHT_BUTTON };

struct MarkerCase {
    const char* what;
    int kind;
    int n;
    Op op;
    int from;  // the marker's index to grab (drags)
    int to;    // the index typed or dragged to
    std::vector<int> expected;
};

const int PJN = KIND_PROJECTION, ABL = KIND_ABEL_INTEGRAL, ABR = KIND_ABEL_RECONSTRUCTION;

// Worked rules from the rows below. A projection keeps the left and right markers mirrored about
// the centre, so left 3 gives right 2*49 - 3 = 95, and right 90 gives left 8. Typing C = 50 shifts
// the whole triple by one. C = 60 would push the right marker to 109, past the last index 99, and
// is refused. An Abel left marker may be typed up to centre - 5 (44) but dragged only to centre -
// 6 (43). An Abel right marker must be at least centre + 5: 53 is refused, 54 accepted.
const MarkerCase kMarkerCases[] = {
    {"100 samples start at 0/49/98", PJN, 100, NONE, 0, 0, {0, 49, 98}},
    {"101 samples start at 0/50/100", ABL, 101, NONE, 0, 0, {0, 50, 100}},
    {"left drag of 3 moves the right marker (projection)", PJN, 100, DRAG_LEFT_BUTTON, 0, 3, {3, 49, 95}},
    {"left drag of 3 moves the right marker (integral)", ABL, 100, DRAG_LEFT_BUTTON, 0, 3, {3, 49, 95}},
    {"left drag of 3 moves the right marker (reconstruction)", ABR, 100, DRAG_LEFT_BUTTON, 0, 3, {3, 49, 95}},
    {"right drag stops 6 before the centre", ABL, 100, DRAG_RIGHT_BUTTON, 0, 44, {0, 49, 98}},
    {"right drag to centre - 6 moves the left marker alone", ABL, 100, DRAG_RIGHT_BUTTON, 0, 43, {43, 49, 98}},
    {"typing allows centre - 5", ABL, 100, TYPE_LEFT, 0, 44, {44, 49, 98}},
    {"typing 2 into C with left 0 changes nothing", ABL, 100, TYPE_CENTRE, 0, 2, {0, 49, 98}},
    {"typing C moves the whole projection triple", PJN, 100, TYPE_CENTRE, 0, 50, {1, 50, 99}},
    {"typing C past the end is refused", PJN, 100, TYPE_CENTRE, 0, 60, {0, 49, 98}},
    {"typing L keeps the projection symmetric", PJN, 100, TYPE_LEFT, 0, 10, {10, 49, 88}},
    {"typing R keeps the projection symmetric", PJN, 100, TYPE_RIGHT, 0, 90, {8, 49, 90}},
    {"typing R too near the centre is refused", ABL, 100, TYPE_RIGHT, 0, 53, {0, 49, 98}},
    {"typing R moves an Abel marker alone", ABL, 100, TYPE_RIGHT, 0, 54, {0, 49, 54}},
    {"typing L below 0 is refused", ABR, 100, TYPE_LEFT, 0, -1, {0, 49, 98}},
    {"left drag of the right marker mirrors the left one", PJN, 100, DRAG_LEFT_BUTTON, 98, 90, {8, 49, 90}},
    {"right drag moves the Abel centre alone", ABL, 100, DRAG_RIGHT_BUTTON, 49, 60, {0, 60, 98}},
    {"right drag of a projection moves nothing", PJN, 100, DRAG_RIGHT_BUTTON, 0, 3, {0, 49, 98}},
    {"left drag of the centre past the start is refused", PJN, 100, DRAG_LEFT_BUTTON, 49, 45, {0, 49, 98}},
};

} // namespace

TEST_F(ProjectionTest, MarkersFollowTheRulesOfSettersAndDrags)
{
    Run([this] {
        for (const MarkerCase& c : kMarkerCases) {
            SCOPED_TRACE(c.what);
            ProjectionWindow* w = ShowProjection(Wave(c.n), c.kind, Path("m.pjn"));
            switch (c.op) {
            case NONE:
                break;
            case TYPE_LEFT:
            case TYPE_CENTRE:
            case TYPE_RIGHT:
                // TYPE_LEFT, TYPE_CENTRE and TYPE_RIGHT are consecutive, so the difference gives
                // field 0, 1 or 2.
                Type(w, c.op - TYPE_LEFT, c.to);
                break;
            case DRAG_LEFT_BUTTON:
            case DRAG_RIGHT_BUTTON:
                Drag(w->canvas, c.op == DRAG_LEFT_BUTTON, c.from, c.to);
                break;
            }
            // Each case runs on a fresh window, so cases cannot affect one another's markers.
            EXPECT_EQ(c.expected, Markers(w));
            EXPECT_EQ(std::to_string(c.expected[0]), w->panel->fields[0]->GetValue().utf8_str().data());
            // Whatever the outcome, the release must have freed the mouse capture taken on the
            // press.
            EXPECT_FALSE(w->canvas->HasCapture());
            DiscardWindow(w);
        }
    });
}

TEST_F(ProjectionTest, MarkerFieldsRefuseTextsThatAreNoNumber)
{
    Run([this] {
        ProjectionWindow* w = ShowProjection(Wave(100), KIND_PROJECTION, Path("m.pjn"));
        // Away from the ends, where a text read as 0 would move them.
        Type(w, 0, 10);
        // Every refused text below must leave all three markers at these values.
        const std::vector<int> before = Markers(w);
        ASSERT_EQ(10, before[0]);
        // The empty string is included so that a blank field is refused too, rather than read as
        // 0.
        for (const char* typed : {"abc", "", "x5"})
            for (int field = 0; field < 3; ++field) {
                SCOPED_TRACE(std::string(typed) + " in field " + std::to_string(field));
                // After a refused text the field shows the marker's current index again.
                Type(w, field, typed);
                EXPECT_EQ(before, Markers(w));
                EXPECT_EQ(std::to_string(before[field]),
                          w->panel->fields[field]->GetValue().utf8_str().data());
            }
        DiscardWindow(w);
    });
}

// The toolkit allocates the L, C and R fields first at the frame's own
// client size, before the tab gives the frame the size of the main
// frame's client area: even a distribution whose plot is narrower than
// the row of fields gets each field at its 60 pixels every time.
TEST_F(ProjectionTest, MarkerFieldsAreAllocatedTheirWidthFromTheFirstLayout)
{
    struct Case {
        int samples, kind;
    };
    const Case cases[] = {{20, KIND_PROJECTION}, {50, KIND_ABEL_INTEGRAL}, {61, KIND_ABEL_RECONSTRUCTION}};
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.samples) + " samples");
            DoubleArray values = Values(Wave(c.samples), c.kind);
            auto* w = new ProjectionWindow(values, Path("w.pjn").c_str(), nullptr);
            ASSERT_TRUE(w->IsOk());
            // Every width the toolkit gives each field, as it gives it.
            std::vector<int> widths[3];
            // The handlers are attached to the native GTK widgets before Show, so the first
            // allocation is recorded as well.
            gulong handlers[3];
            for (int k = 0; k < 3; ++k)
                handlers[k] = g_signal_connect(
                    w->panel->fields[k]->GetHandle(), "size-allocate",
                    G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer seen) {
                        // The unary plus turns the captureless lambda into a plain function
                        // pointer for G_CALLBACK. The user data is the field's own widths vector.
                        static_cast<std::vector<int>*>(seen)->push_back(a->width);
                    }),
                    &widths[k]);
            w->Show(true);
            w->saved = 1;
            ASSERT_TRUE(ActivateFrame(w->frame));
            wxWindow* client = TopMainFrame()->GetClientWindow();
            // Layout counts as settled once the frame spans the main client area (within 2 pixels)
            // and the right field's latest allocation matches its wx size.
            EXPECT_TRUE(PumpUntil([&] {
                return w->frame->GetSize().GetWidth() >= client->GetClientSize().GetWidth() - 2 &&
                       !widths[2].empty() &&
                       widths[2].back() == w->panel->fields[2]->GetSize().GetWidth();
            }));
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE("field " + std::to_string(k));
                // The handler is disconnected before the window is discarded and before widths
                // goes out of scope at the end of the iteration, so no later allocation writes
                // into a dead vector.
                g_signal_handler_disconnect(w->panel->fields[k]->GetHandle(), handlers[k]);
                ASSERT_FALSE(widths[k].empty());
                // A minimum of 60 shows that no allocation, not even the first, made a field
                // narrower.
                EXPECT_EQ(60, *std::min_element(widths[k].begin(), widths[k].end()));
                EXPECT_EQ(60, widths[k].back());
            }
            DiscardWindow(w);
        }
    });
}

TEST_F(ProjectionTest, MovedMarkersLeaveNoTraceOnTheStore)
{
    Run([this] {
        ProjectionWindow* w = ShowProjection(Wave(100), KIND_ABEL_INTEGRAL, Path("t.abl"));
        ProjectionCanvas* canvas = w->canvas;
        canvas->Redraw();
        // Setting markers changes the store in place by exclusive-or drawing, so this copy is
        // compared against the results of later moves.
        const std::vector<unsigned char> start = canvas->Store();
        canvas->SetLeft(20);
        canvas->SetCentre(60);
        EXPECT_FALSE(start == canvas->Store());
        canvas->SetCentre(49);
        canvas->SetLeft(0);
        // Drawing a marker twice at one place cancels out, so returning each marker to its start
        // must restore every byte.
        EXPECT_TRUE(start == canvas->Store()) << "XOR moves back give the picture back";
        // What a fresh paint of the same markers gives.
        canvas->SetLeft(20);
        // The result of an in-place marker move must equal a full repaint with the same markers.
        const std::vector<unsigned char> moved = canvas->Store();
        canvas->Redraw();
        EXPECT_TRUE(moved == canvas->Store());
    });
}

TEST_F(ProjectionTest, SynthesisedDragsMoveTheMarkersOnTheScreen)
{
    Run([this] {
        struct Row {
            int kind;
            int button;
            int from, to;
            std::vector<int> expected;
        };
        const Row rows[] = {
            {KIND_PROJECTION, wxMOUSE_BTN_LEFT, 0, 3, {3, 49, 95}},
            {KIND_ABEL_INTEGRAL, wxMOUSE_BTN_RIGHT, 0, 43, {43, 49, 98}},
        };
        for (const Row& r : rows) {
            ProjectionWindow* w = ShowProjection(Wave(100), r.kind, Path("d.pjn"));
            ProjectionCanvas* canvas = w->canvas;
            // Lets the window map before the pointer is moved, since the simulator works in screen
            // coordinates.
            Pump(200);
            wxUIActionSimulator sim;
            // Converts a sample index to the screen point over it, on client row 100, as Mouse
            // does in client coordinates.
            auto at = [canvas](int j) { return canvas->ClientToScreen(wxPoint(80 + j, 100)); };
            sim.MouseMove(at(r.from));
            Pump(50);
            sim.MouseDown(r.button);
            Pump(50);
            // The pointer moves one sample at a time with pumps between steps, so the toolkit
            // delivers a stream of motion events as in a real drag.
            for (int j = r.from; j != r.to; j += r.to > r.from ? 1 : -1) {
                sim.MouseMove(at(j));
                Pump(10);
            }
            sim.MouseMove(at(r.to));
            Pump(50);
            sim.MouseUp(r.button);
            // The expected triples match the kMarkerCases rows for the same drags: a left drag 0
            // to 3 and an Abel right drag to 43.
            EXPECT_TRUE(PumpUntil([&] { return Markers(w) == r.expected; }));
            EXPECT_EQ(r.expected, Markers(w));
            // The release arrives through the event loop, so the capture is polled for rather than
            // checked at once.
            EXPECT_TRUE(PumpUntil([canvas] { return !canvas->HasCapture(); }));
            DiscardWindow(w);
            // Lets the discarded window's pending events run before the next row opens its window.
            Pump(100);
        }
    });
}

TEST_F(ProjectionTest, SavingByExtension)
{
    Run([this] {
        // The last two samples check that NaN and Inf survive each format.
        std::vector<double> v = {1.5, -2.25, 1e-3, 42, NaN, Inf};
        ProjectionWindow* w = ShowProjection(v, KIND_PROJECTION, Path("save.pjn"));
        MainMenuBar* bar = theMainWindow->menuBar;
        // Each save scripts the file dialog's answer first, then sends Save As, which reads the
        // scripted path.
        auto saveAs = [&](const std::string& path) {
            ScriptFileDialog(path.c_str());
            ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        };
        auto load = [](const std::string& path) {
            std::string copy = path;
            // The loader is handed a writable char* into a local copy, so the caller's path is
            // untouched.
            char* name = &copy[0];
            return DoubleArray(name, nullptr);
        };

        // Binary with the id of the data's kind, whatever the extension;
        // upper-case extensions count.
        for (const char* file : {"b.pjn", "b.abl", "b.ABR"}) {
            // Even b.abl and b.ABR store KIND_PROJECTION: the binary carries the data's kind, not
            // the extension's.
            SCOPED_TRACE(file);
            saveAs(Path(file));
            DoubleArray back = load(Path(file));
            EXPECT_EQ(KIND_PROJECTION, back.kind);
            EXPECT_TRUE(SameSamples(v, back));
            EXPECT_EQ(Path(file), w->fileName.data);
            // Each binary save becomes the window's file name and the first recent file.
            EXPECT_STREQ(Path(file).c_str(), bar->RecentFilePath(M_FILE_RECENT_FIRST));
        }

        // Raw binary: the values alone; not a recent file.
        saveAs(Path("r.b1d"));
        // The raw file is exactly the samples, 6 * 8 = 48 bytes, matching the window's buffer byte
        // for byte.
        std::string raw = FileContents(Path("r.b1d"));
        ASSERT_EQ(v.size() * sizeof(double), raw.size());
        EXPECT_EQ(0, memcmp(raw.data(), w->data.items, raw.size()));
        // The recent list still starts with the last binary save, so a raw save adds no entry.
        EXPECT_STREQ(Path("b.ABR").c_str(), bar->RecentFilePath(M_FILE_RECENT_FIRST));

        // ASCII: the format asked first; a safe one becomes the data's.
        ScriptDialog("Saving File", [](DialogDriver& d) {
            // The dialog offers the data's current format, first %.6g and later the %.3f accepted
            // here.
            EXPECT_EQ("%.6g", d.GetText("", 0));
            d.SetText("", 0, "%.3f");
            d.PressButton(DIALOG_OK);
        });
        saveAs(Path("a.dat"));
        DoubleArray text = load(Path("a.dat"));
        // Read back at %.3f, 1e-3 becomes 0.001, and NaN and Inf come back as themselves.
        EXPECT_TRUE(SameSamples({1.5, -2.25, 0.001, 42, NaN, Inf}, text));
        EXPECT_STREQ("%.3f", w->data.GetFormat());

        // Formats that would read memory or write through a pointer are
        // refused: the current format stays and writes the file.
        int k = 0;
        // Each refused format is tried on its own file, raw0.asc to raw2.asc, numbered by k.
        for (const char* bad : {"%s", "%n", "%*g"}) {
            SCOPED_TRACE(bad);
            ScriptDialog("Saving File", [bad](DialogDriver& d) {
                EXPECT_EQ("%.3f", d.GetText("", 0));
                d.SetText("", 0, bad);
                d.PressButton(DIALOG_OK);
            });
            const std::string file = Path(("raw" + std::to_string(k++) + ".asc").c_str());
            saveAs(file);
            EXPECT_STREQ("%.3f", w->data.GetFormat());
            // The file must start with what %.3f makes of the first four samples, which shows the
            // kept format wrote it.
            EXPECT_EQ(0u, FileContents(file).find("1.500\n-2.250\n0.001\n42.000\n"));
        }

        // Any other extension writes nothing and the caller reports it.
        std::string title = w->DisplayedTitle().utf8_str().data();
        // The scripted error box is answered with OK. Its title is the window's displayed title at
        // this point.
        ScriptMessageBox(MSG_ERROR, title.c_str(), "An Error Occurred While Saving the File!",
                         ANSWER_OK);
        saveAs(Path("x.txt"));
        // A .txt path leaves the file empty or absent, since FileContents then returns nothing.
        EXPECT_TRUE(FileContents(Path("x.txt")).empty());
        // The file name stays raw2.asc, the last successful save, after the failed one.
        EXPECT_EQ(Path("raw2.asc"), w->fileName.data);
    });
}

TEST_F(ProjectionTest, CollectClickGivesEachTargetItsOwnCopyAndEndsTheirModes)
{
    Run([this] {
        auto* graph = new MultiLineWindow;
        auto* tomo = new TomoInputWindow;
        graph->saved = tomo->saved = 1;
        graph->Show(true);
        tomo->Show(true);
        ProjectionWindow* w = ShowProjection({1, 2, 3, 4, 5}, KIND_PROJECTION, Path("k.pjn"));
        // Both globals are set after the windows exist, so the projection window's canvas enters
        // collect mode on the next event.
        theMultiLineTarget = graph;
        theTomoInputTarget = tomo;

        // A motion alone only sets the prompt and the hand cursor; the graph still holds no curve.
        Mouse(w->canvas, wxEVT_MOTION, 2, false, false);
        EXPECT_EQ("Left Click to Add 1D-Data to Other Window(s)", Status(0));
        EXPECT_TRUE(IsCursor(w->canvas, CURSOR_HAND));
        EXPECT_EQ(0, graph->count);

        // A single press delivers the data to both targets before any release is sent.
        Mouse(w->canvas, wxEVT_LEFT_DOWN, 2, true, false);
        ASSERT_EQ(1, graph->count);
        ASSERT_EQ(1, tomo->set.projections.Count());
        EXPECT_TRUE(SameSamples({1, 2, 3, 4, 5}, graph->curves.items[0].data));
        EXPECT_TRUE(SameSamples({1, 2, 3, 4, 5}, tomo->set.projections.items[0].projection));
        // The two targets get separate sample buffers, so changing one cannot change the other.
        EXPECT_NE(graph->curves.items[0].data.items, tomo->set.projections.items[0].projection.items);
        EXPECT_EQ(Path("k.pjn"), graph->curves.items[0].legend->name.data);
        EXPECT_EQ(Path("k.pjn"), std::string(tomo->AbsoluteName(tomo->set.projections.items[0].name.data).data));
        EXPECT_TRUE(SameSamples({1, 2, 3, 4, 5}, w->data)) << "the source keeps its data";
        // The click clears both target globals, which ends collect mode for every target at once.
        EXPECT_EQ(nullptr, theMultiLineTarget);
        EXPECT_EQ(nullptr, theTomoInputTarget);
        EXPECT_FALSE(w->canvas->HasCapture());
        // The release completes the click that collect mode consumed.
        Mouse(w->canvas, wxEVT_LEFT_UP, 2, false, false);

        // Collect mode over: a click is a marker click again.
        Mouse(w->canvas, wxEVT_LEFT_DOWN, 2, true, false);
        Mouse(w->canvas, wxEVT_LEFT_UP, 2, false, false);
        // A second click now goes to the marker handling, so the graph's count stays at 1.
        EXPECT_EQ(1, graph->count);
    });
}

TEST_F(ProjectionTest, ClickSubtractsFromTheWaitingSourceOnlyAtEqualLength)
{
    Run([this] {
        // The source and target have six samples and the other window nine, so only the target can
        // be subtracted.
        ProjectionWindow* source = ShowProjection({5, 7, 9, 11, 13, 15}, KIND_PROJECTION, Path("s.pjn"));
        ProjectionWindow* other = ShowProjection(Wave(9), KIND_PROJECTION, Path("o.pjn"));
        ProjectionWindow* target = ShowProjection({1, 2, 3, 4, 5, 6}, KIND_PROJECTION, Path("t.pjn"));

        // The subtract command takes the active window as the waiting source, so the source frame
        // is activated first.
        ASSERT_TRUE(ActivateFrame(source->frame));
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ(source, theSubtractSource1D);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ("Click on 1D-Data to Subtract", Status(0));
        // Hovering over the waiting source itself prompts for another window and shows the cross
        // cursor.
        Mouse(source->canvas, wxEVT_MOTION, 40, false, false);
        EXPECT_EQ("Left Click on another Distribution you want to Subtract", Status(0));
        EXPECT_TRUE(IsCursor(source->canvas, CURSOR_CROSS));

        // Different lengths: cursor and status text only, never a box.
        size_t frames = FrameCount();
        // The length check happens on motion: only the cursor and status text change, and no frame
        // is opened.
        Mouse(other->canvas, wxEVT_MOTION, 40, false, false);
        EXPECT_TRUE(IsCursor(other->canvas, CURSOR_NO_ENTRY));
        EXPECT_EQ("Cannot Subtract this 1D-Data because of Different Size", Status(0));
        Mouse(other->canvas, wxEVT_LEFT_DOWN, 40, true, false);
        Mouse(other->canvas, wxEVT_LEFT_UP, 40, false, false);
        EXPECT_EQ(frames, FrameCount());
        EXPECT_EQ(source, theSubtractSource1D);

        // Equal lengths give the hand cursor and the plain subtract prompt.
        Mouse(target->canvas, wxEVT_MOTION, 40, false, false);
        EXPECT_TRUE(IsCursor(target->canvas, CURSOR_HAND));
        EXPECT_EQ("Left Click on 1D-Data to Subtract", Status(0));
        Mouse(target->canvas, wxEVT_LEFT_DOWN, 40, true, false);
        ASSERT_EQ(frames + 1, FrameCount());
        auto* difference = NewestWindow<ProjectionWindow>();
        ASSERT_NE(nullptr, difference);
        // The new window holds source minus clicked, element by element, for example 5 - 1 = 4 and
        // 15 - 6 = 9.
        EXPECT_TRUE(SameSamples({4, 5, 6, 7, 8, 9}, difference->data));
        // The result starts with the Noname path inside the work folder.
        EXPECT_EQ(0u, std::string(difference->fileName.data).rfind(Path("Noname"), 0));
        // Both inputs keep their samples, while the mode itself ends with the one subtraction.
        EXPECT_EQ(nullptr, theSubtractSource1D) << "a subtraction ends the mode";
        EXPECT_TRUE(SameSamples({5, 7, 9, 11, 13, 15}, source->data));
        EXPECT_TRUE(SameSamples({1, 2, 3, 4, 5, 6}, target->data));

        // Closing the waiting source ends the mode.
        ASSERT_TRUE(ActivateFrame(source->frame));
        // The mode is started again so that closing the source can be seen to end it.
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ(source, theSubtractSource1D);
        ChildFrame* sourceFrame = source->frame;
        ASSERT_TRUE(SendCommand(M_FILE_CLOSE));
        // Closing completes through the event loop, so the frame's disappearance is polled for
        // before the global is checked.
        EXPECT_TRUE(PumpUntil([sourceFrame] { return !IsChildFrame(sourceFrame); }));
        EXPECT_EQ(nullptr, theSubtractSource1D);
    });
}

TEST_F(ProjectionTest, CommandsLandInAProjectionWindowOfTheSameKind)
{
    Run([this] {
        // With this setting on, the command's result opens in a new window instead of replacing
        // the current data.
        SetNewWindowFor1D(true);
        ProjectionWindow* w = ShowProjection({1, 2, 3, 4, 5, 6, 7}, KIND_ABEL_INTEGRAL, Path("l.abl"));
        // The command sent here yields the samples in reverse order in a new window.
        ASSERT_TRUE(SendCommand(2350));
        auto* made = NewestWindow<ProjectionWindow>();
        ASSERT_NE(nullptr, made);
        ASSERT_NE(w, made);
        // The new window keeps the Abel integral kind, and its Noname name carries the .abl
        // extension.
        EXPECT_TRUE(SameSamples({7, 6, 5, 4, 3, 2, 1}, made->data));
        EXPECT_EQ(KIND_ABEL_INTEGRAL, made->data.kind);
        EXPECT_EQ(0u, std::string(made->fileName.data).rfind(Path("Noname"), 0));
        EXPECT_NE(std::string::npos, std::string(made->fileName.data).find(".abl"));

        // With the setting off, the scaling command changes w itself.
        SetNewWindowFor1D(false);
        ASSERT_TRUE(ActivateFrame(w->frame));
        // The dialog is scripted before the command that opens it; radio entry 1 chooses scaling
        // to a new length, given as 4.
        ScriptDialog("Scaling Value", [](DialogDriver& d) {
            d.SetRadio("Scaling Method", 0, 1);  // the new length
            d.SetText("", 0, "4");
            d.PressButton(DIALOG_OK);
        });
        // After scaling, w shows 4 samples and is marked unsaved (saved is 0).
        ASSERT_TRUE(SendCommand(2365));
        EXPECT_EQ(4, w->displayLength);
        EXPECT_EQ(0, w->saved);
        // Markers that no longer fit start again; the plot keeps its rectangle.
        EXPECT_EQ((std::vector<int>{0, 1, 2}), Markers(w));
        // The markers restart by the start rule for 4 samples: centre (4-1)/2 = 1 and right 2. The
        // canvas keeps the width it had for 7 samples.
        EXPECT_EQ(7, w->canvas->width);
    });
}
