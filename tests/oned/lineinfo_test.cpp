// The line graph: its geometry on a display 1024 pixels wide, the picture
// in the canvas's store, the marker and the read-outs under the mouse, the
// x zoom and its undo, re-typing, saving by extension and the checked
// save format.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "oned/lineinfo.h"
#include "oned/multiline.h"
#include "oned/projection.h"

#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Drives line graph windows on a simulated 1024 by 768 display. Show builds a LineInfoWindow from
// a vector, waits for the canvas's first layout and hands the window to the test. The tests then
// act in one of three ways: they pass hand-built mouse events to the canvas's OnEvent, send menu
// commands through the main window, or queue dialog and file-chooser answers before the command
// that shows them. Results are read from the window's fields, the canvas's pixel store, the main
// frame's status fields and the files written. Scripted answers must be queued first, because the
// dialogs open while the command runs.
const double NaN = std::nan("");
const double Inf = std::numeric_limits<double>::infinity();

// The display size set here feeds the window's width limits: 870 is 0.85 of the 1024-pixel width,
// truncated. Path puts every file the tests write into the fixture's work folder.
class LineGraph : public GuiTest {
protected:
    int DisplayWidth() override { return 1024; }
    int DisplayHeight() override { return 768; }
    std::string Path(const char* name) const { return workFolder + "/" + name; }

    // The window takes over the array's samples, so the local array ends up empty. Waiting for a
    // client height above 300 keeps a test from reading the geometry or the store before the first
    // layout.
    LineInfoWindow* Show(const std::vector<double>& v, const char* name)
    {
        DoubleArray values = Values(v);
        auto* w = new LineInfoWindow(values, Path(name).c_str());
        EXPECT_TRUE(w->IsOk());
        EXPECT_TRUE(values.IsEmpty()) << "the data are taken over";
        w->Show(true);
        EXPECT_TRUE(ActivateFrame(w->frame));
        EXPECT_TRUE(PumpUntil([w] { return w->canvas->GetClientSize().GetHeight() > 300; }));
        return w;
    }
};

// Reads status field i of the main frame. In these tests field 0 holds hints, field 1 the marker
// read-out, field 2 the plot size and field 3 the read-out under the mouse.
std::string StatusField(int i)
{
    return std::string(theMainWindow->frame->GetStatusBar()->GetStatusText(i).utf8_str());
}

std::string Title(LineInfoWindow* w)
{
    return std::string(w->frame->GetTitle().utf8_str());
}

// m_leftDown is set for a press, or when leftHeld is set, so that a motion event counts as a drag
// with the button down.
wxMouseEvent Mouse(wxEventType type, int x, int y, bool leftHeld = false)
{
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = type == wxEVT_LEFT_DOWN || leftHeld;
    return e;
}

// The mouse at sample i of the plot (the canvas not scrolled).
void MouseAt(LineInfoPanelCanvas* c, wxEventType type, int i, int y = 100, bool held = false)
{
    // Adding c->left makes i count samples from the plot's left edge. With left at 80, i = 16 is
    // client x 96.
    wxMouseEvent e = Mouse(type, c->left + i, y, held);
    c->OnEvent(e);
}

bool Is(const unsigned char* p, const wxColour& c)
{
    // Compares the first three bytes with the colour as red, green and blue. A null pointer gives
    // false.
    return p && p[0] == c.Red() && p[1] == c.Green() && p[2] == c.Blue();
}

std::vector<double> Ramp(int n)
{
    // Samples 0 to n-1, each equal to its index.
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST_F(LineGraph, CanvasAndFrameFollowTheLengthAndTheDisplayWidth)
{
    Run([this] {
        // The expected width is the sample count plus 162: 500 gives 662, which fits within 870.
        // 1000 gives 1162, which does not, so the client width drops to 696, that is 0.8 of 870.
        struct { int samples, width, clientWidth, clientHeight; } cases[] = {
            {500, 662, 665, 321},   // shown whole: 662 <= 0.85 x 1024 = 870
            {1000, 1162, 696, 338}, // 0.8 x 870, with room for the scroll bar
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.samples);
            LineInfoWindow* w = Show(Ramp(c.samples), "geometry.dat");
            EXPECT_EQ(870, w->maximumWidth);
            EXPECT_EQ(c.width, w->width);
            EXPECT_EQ(318, w->height);
            // The virtual canvas (the toolkit reports at least the client size).
            wxSize client = w->canvas->GetClientSize();
            // The virtual size is compared with the larger of the plot size and the client size,
            // because the toolkit never reports a virtual size smaller than the client.
            EXPECT_EQ(std::max(c.width, client.GetWidth()), w->canvas->GetVirtualSize().GetWidth());
            EXPECT_EQ(std::max(318, client.GetHeight()), w->canvas->GetVirtualSize().GetHeight());
            EXPECT_EQ(c.clientWidth, w->clientWidth);
            EXPECT_EQ(c.clientHeight, w->clientHeight);
            EXPECT_EQ(KIND_1D_DATA, w->data.kind);
            EXPECT_EQ(1, w->saved);
            EXPECT_EQ("Line Graph:  geometry.dat", Title(w));
            // The plot rectangle: one pixel per sample from x 80, y 30 to 285.
            EXPECT_EQ(80 + c.samples - 1, w->canvas->right);
            EXPECT_EQ(285, w->canvas->bottom);
            // After the redraw, field 2 reads the sample count times 256, the number of rows from
            // y 30 to 285 inclusive.
            w->canvas->Redraw();
            EXPECT_EQ(std::to_string(c.samples) + "x256", StatusField(2));
            // The store covers the visible part only, never the whole width.
            EXPECT_LE(w->canvas->Store().size(),
                      size_t(w->canvas->GetClientSize().GetWidth()) *
                          w->canvas->GetClientSize().GetHeight() * 3);
        }
    });
}

TEST_F(LineGraph, PictureShowsTheCurveWithAGapAtNaNAndTheMarkerInTheMiddle)
{
    Run([this] {
        std::vector<double> v = Ramp(256);
        v[100] = NaN;
        LineInfoWindow* w = Show(v, "ramp.dat");
        LineInfoPanelCanvas* c = w->canvas;
        ASSERT_EQ(127, c->marker) << "(length - 1) / 2";
        c->Redraw();
        Screenshot(Path("ramp.png"));
        const wxColour bg(255, 245, 235);
        for (int i : {3, 50, 98, 102, 200, 254}) {
            SCOPED_TRACE(i);
            ASSERT_EQ(i, w->display.data[i]) << "a ramp of 0..255 quantises to itself";
            // Value i is drawn i rows above the bottom line at 285, so value 3 is the pixel at
            // (83, 282).
            EXPECT_TRUE(Is(c->StorePixel(80 + i, 285 - i), *wxBLACK));
        }
        // No curve through the column of the NaN, nor between it and its
        // neighbours (the segment from 99 to 101 is not drawn).
        for (int y = 31; y < 285; ++y) {
            if (y > 282 || y < 33)
                continue;  // the tick marks of the middle rows
            // Column 180 is 80 plus 100, the column of the NaN sample.
            EXPECT_TRUE(Is(c->StorePixel(180, y), bg)) << y;
        }
        // The marker is XORed over the background on the whole height.
        wxColour pink = *theColours[COLOUR_PINK];
        // The expected colour is the background XORed with pink channel by channel. XORing it a
        // second time gives the background back, which is why a moved marker can be erased.
        wxColour marked(bg.Red() ^ pink.Red(), bg.Green() ^ pink.Green(), bg.Blue() ^ pink.Blue());
        for (int y : {40, 100, 200, 270})
            EXPECT_TRUE(Is(c->StorePixel(80 + 127, y), marked)) << y;
        // Field 1 names the marker's sample and its value.
        EXPECT_EQ("Data at x = 127:  127", StatusField(1));
    });
}

TEST_F(LineGraph, MarkerIsPickedWithinFourPixelsAndTheReadOutNamesEverySample)
{
    Run([this] {
        std::vector<double> v = Ramp(41);
        v[5] = Inf;
        v[6] = -Inf;
        v[7] = NaN;
        v[30] = 1.25;
        LineInfoWindow* w = Show(v, "marker.dat");
        LineInfoPanelCanvas* c = w->canvas;
        // (41 - 1) / 2 = 20.
        ASSERT_EQ(20, c->marker);
        c->Redraw();

        // Five pixels off: no pick, the drag moves nothing.
        MouseAt(c, wxEVT_LEFT_DOWN, 25);
        // The press at 25 is five pixels from the marker at 20, outside the four-pixel pick range,
        // so no drag starts.
        EXPECT_FALSE(c->dragging);
        MouseAt(c, wxEVT_MOTION, 30, 100, true);
        MouseAt(c, wxEVT_LEFT_UP, 30);
        EXPECT_EQ(20, c->marker);

        // Four pixels off: picked, dragged and let go.
        const std::vector<unsigned char> before = c->Store();
        // The press at 16 is four pixels from 20, within range, so the marker is picked.
        MouseAt(c, wxEVT_LEFT_DOWN, 16);
        EXPECT_TRUE(c->dragging);
        MouseAt(c, wxEVT_MOTION, 30, 100, true);
        EXPECT_EQ(30, c->marker);
        EXPECT_EQ("Data at x = 30:  1.25", StatusField(1));
        MouseAt(c, wxEVT_LEFT_UP, 30);
        EXPECT_FALSE(c->dragging);
        // Once the button is released, a motion without it held no longer moves the marker.
        MouseAt(c, wxEVT_MOTION, 2);
        EXPECT_EQ(30, c->marker);
        // The store is compared byte by byte. Putting the marker back at 20 and redrawing
        // reproduces it exactly, so the XOR drawing removed every trace of the marker at 30.
        EXPECT_NE(before, c->Store());
        c->marker = 20;
        c->Redraw();
        EXPECT_EQ(before, c->Store()) << "the dragged marker left no trace";

        // The second number of each read-out is y minus the plot's top at 30, so y 100 gives 70.
        // The first number is the sample, clamped to 0..40. Infinities and NaN are named in words.
        struct { int i; const char* text; } readOuts[] = {
            {3, "(3:70)  3"},
            {5, "(5:70)  +Infinity"},
            {6, "(6:70)  -Infinity"},
            {7, "(7:70)  Invalid"},
            {-10, "(0:70)  0"},   // left of the plot: the first sample
            {400, "(40:70)  40"}, // right of it: the last
        };
        for (auto& r : readOuts) {
            MouseAt(c, wxEVT_MOTION, r.i);
            EXPECT_EQ(r.text, StatusField(3));
        }
        c->marker = 7;
        // ShowMarker updates field 1 for the marker just set. Sample 7 holds NaN and reads as
        // Invalid.
        c->ShowMarker();
        EXPECT_EQ("Data at x = 7:  Invalid", StatusField(1));
    });
}

// Block means do not give every value back: (x + x + x) / 3 differs from
// x in its last bit for some x.  The data kept at the zoom do.
TEST_F(LineGraph, ZoomAndBackToOneToOneRestoresEveryValueBitForBit)
{
    Run([this] {
        // The fixed seed gives the same values on every run, so the assertion below about block
        // means holds from run to run.
        std::mt19937_64 random(46);
        std::uniform_real_distribution<double> uniform(-1000, 1000);
        std::vector<double> v;
        for (int i = 0; i < 100; ++i)
            v.push_back(uniform(random));
        // Counts the values whose mean of three copies differs from the value itself.
        int meansDiffer = 0;
        for (double x : v)
            meansDiffer += (x + x + x) / 3 != x;
        ASSERT_GT(meansDiffer, 0) << "the values must show the fault of block means";

        LineInfoWindow* w = Show(v, "zoom.dat");
        // Command 3103 repeats each sample three times: 100 samples become 300 and the width
        // becomes 300 + 162 = 462. Sample 7 fills items 21 to 23, and the last of these is
        // checked.
        ASSERT_TRUE(SendCommand(3103));
        EXPECT_EQ(300, w->data.length);
        EXPECT_EQ(300, w->displayLength);
        EXPECT_EQ(462, w->width);
        EXPECT_EQ(v[7], w->data.items[3 * 7 + 2]);
        EXPECT_EQ("Line Graph [3:1]:  zoom.dat", Title(w));
        ASSERT_TRUE(SendCommand(3104));
        EXPECT_EQ(400, w->data.length);
        EXPECT_EQ("Line Graph [4:1]:  zoom.dat", Title(w));
        // At 4:1, plot index 399 maps back to sample 399 / 4 = 99 in the read-out.
        w->canvas->marker = 399;
        w->canvas->Redraw();
        EXPECT_EQ("Data at x = 99:  " + SampleText(v[99]), StatusField(1));
        ASSERT_TRUE(SendCommand(3101));
        EXPECT_EQ("Line Graph:  zoom.dat", Title(w));
        ASSERT_EQ(100, w->data.length);
        // memcmp compares bit patterns, so a value that differs only in its last bit fails the
        // test.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(0, memcmp(&v[i], &w->data.items[i], sizeof(double))) << i;
    });
}

TEST_F(LineGraph, ZoomOfChangedDataIsUndoneByBlockMeans)
{
    Run([this] {
        // With new windows switched off, the mirror changes this window's own data, so the results
        // are read from w.
        SetNewWindowFor1D(false);
        LineInfoWindow* w = Show({1, 2, 3, 4}, "changed.dat");
        // Command 3102 doubles every sample, as the eight values after the mirror show.
        ASSERT_TRUE(SendCommand(3102));
        ASSERT_TRUE(SendCommand(2350));  // mirror: the kept data no longer match
        EXPECT_TRUE(SameSamples({4, 4, 3, 3, 2, 2, 1, 1}, w->data));
        // Block means of pairs: (4 + 4) / 2 = 4, and so on, giving 4, 3, 2, 1.
        ASSERT_TRUE(SendCommand(3101));
        EXPECT_TRUE(SameSamples({4, 3, 2, 1}, w->data));

        // A sample changed in place (as the value editor does) counts too.
        ASSERT_TRUE(SendCommand(3102));
        w->data.items[0] = 10;
        ASSERT_TRUE(SendCommand(3101));
        // The first pair is now 10 and 4, whose mean is 7. The rest are unchanged.
        EXPECT_TRUE(SameSamples({7, 3, 2, 1}, w->data));
    });
}

TEST_F(LineGraph, RetypingOpensACopyOfTheNewKind)
{
    Run([this] {
        LineInfoWindow* w = Show({1, 2, 3}, "kinds.dat");
        // Each retype command with the kind and the file extension that the copy must carry.
        struct { int id, kind; const char* extension; } cases[] = {
            {1706, KIND_PROJECTION, ".pjn"},
            {1707, KIND_ABEL_INTEGRAL, ".abl"},
            {1708, KIND_ABEL_RECONSTRUCTION, ".abr"},
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.id);
            ASSERT_TRUE(ActivateFrame(w->frame));
            size_t frames = FrameCount();
            ASSERT_TRUE(SendCommand(c.id));
            // Each command opens exactly one new frame.
            ASSERT_EQ(frames + 1, FrameCount());
            auto* made = NewestWindow<ProjectionWindow>();
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(c.kind, made->data.kind);
            EXPECT_TRUE(SameSamples({1, 2, 3}, made->data));
            // The projection window names the copy by its kind.
            std::string expected = std::string(w->fileName.data);
            // Drops the last four characters, ".dat", and appends the kind's extension, so
            // kinds.dat becomes kinds.pjn.
            expected = expected.substr(0, expected.size() - 4) + c.extension;
            EXPECT_EQ(expected, made->fileName.data);
            // The source window keeps its own kind.
            EXPECT_EQ(KIND_1D_DATA, w->data.kind);
        }
    });
}

TEST_F(LineGraph, MenusOfAnActiveLineGraph)
{
    Run([this] {
        LineInfoWindow* w = Show({1, 2, 3}, "menus.dat");
        // Activating the frame makes the main menu bar follow this window. The first list must be
        // enabled and the second disabled.
        ASSERT_TRUE(ActivateFrame(w->frame));
        MainMenuBar* bar = theMainWindow->menuBar;
        for (int id : {1400, 1500, 1706, 2010, 2020, 2310, 2350, 3101, 3120, 3600, 10110, 10120, 10400})
            EXPECT_TRUE(bar->IsEnabled(id)) << id;
        for (int id : {1701, 1705, 2365, 2395, 3200, 10200})
            EXPECT_FALSE(bar->IsEnabled(id)) << id;
    });
}

TEST_F(LineGraph, ALeftClickWhileCollectingAddsACopyToTheMultilineGraph)
{
    Run([this] {
        LineInfoWindow* w = Show({1, 2, 3}, "collect.dat");
        auto* graph = new MultiLineWindow;
        graph->saved = 1;
        MultiLineWindow& target = *graph;
        // The collect target is set by hand here, without going through a menu command.
        theMultiLineTarget = graph;
        MouseAt(w->canvas, wxEVT_MOTION, 1);
        // While a target is set, a motion over the line graph shows the collect hint in field 0.
        EXPECT_EQ("Left Click to Add 1D-Data to Multiple Graph Window", StatusField(0));
        MouseAt(w->canvas, wxEVT_LEFT_DOWN, 1);
        theMultiLineTarget = nullptr;
        // The click adds one curve carrying the copied samples and the window's file name as its
        // legend. The source data stay as they were, and no drag or mouse capture starts.
        ASSERT_EQ(1, target.count);
        EXPECT_TRUE(SameSamples({1, 2, 3}, target.curves.items[0].data));
        EXPECT_STREQ(w->fileName.data, target.curves.items[0].legend->name.data);
        EXPECT_TRUE(SameSamples({1, 2, 3}, w->data));
        EXPECT_FALSE(w->canvas->dragging);
        EXPECT_FALSE(w->canvas->HasCapture());
    });
}

namespace {

// Answers the format prompt of an ASCII save with text.
void AnswerFormat(const char* text, const char* offered)
{
    // Queues the answer for the next dialog. Because the offered text must equal the format passed
    // in, each call also checks which format the window kept from the last save.
    ScriptDialog(nullptr, [text, offered](DialogDriver& d) {
        EXPECT_EQ(offered, d.GetText("", 0));
        d.SetText("", 0, text);
        d.PressButton(DIALOG_OK);
    });
}

void SaveAs(LineInfoWindow* w, const std::string& path)
{
    // The chooser's answer is queued first. The frame is then activated so that the save command
    // goes to this window.
    ScriptFileDialog(path.c_str());
    ASSERT_TRUE(ActivateFrame(w->frame));
    ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
}

bool Exists(const std::string& path)
{
    // The file counts as existing when it can be opened for reading.
    FILE* f = fopen(path.c_str(), "rb");
    if (f)
        fclose(f);
    return f != nullptr;
}

} // namespace

TEST_F(LineGraph, SavesByExtensionAndOnlyTheseEnterTheRecentFiles)
{
    Run([this] {
        LineInfoWindow* w = Show({1.5, -2, NaN, 4}, "save.dat");
        // For each extension, the case records whether it asks for a number format and whether it
        // enters the recent files. b.ASC checks that an upper-case extension still writes text.
        struct { const char* name; bool asksFormat; bool recent; } cases[] = {
            {"a.dat", true, true},
            {"b.ASC", true, false},
            {"c.b1d", false, false},
            {"d.bin", false, true},
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::string path = Path(c.name);
            if (c.asksFormat)
                AnswerFormat("%.3f", w->data.GetFormat());
            SaveAs(w, path);
            ASSERT_TRUE(Exists(path));
            // The path is checked for null first, because comparing a std::string with a null
            // pointer is undefined.
            EXPECT_EQ(c.recent, theMainWindow->menuBar->RecentFilePath(1951) &&
                                    path == theMainWindow->menuBar->RecentFilePath(1951));
            // Each successful save renames the window after the new file.
            EXPECT_STREQ(path.c_str(), w->fileName.data);
        }
        std::string asc = FileContents(Path("b.ASC"));
        EXPECT_NE(std::string::npos, asc.find("1.500\n-2.000\n")) << asc;
        EXPECT_NE(std::string::npos, asc.find("4.000\n")) << asc;
        std::string dat = FileContents(Path("a.dat"));
        EXPECT_NE(std::string::npos, dat.find("1.500\n-2.000\n")) << dat;

        // The binary files read back as they were written.
        std::string raw = FileContents(Path("c.b1d"));
        // The .b1d file holds the raw doubles with nothing else: 4 × 8 = 32 bytes.
        ASSERT_EQ(4 * sizeof(double), raw.size());
        double back[4];
        memcpy(back, raw.data(), sizeof back);
        EXPECT_EQ(1.5, back[0]);
        EXPECT_EQ(-2.0, back[1]);
        // NaN is checked with isnan, because NaN never compares equal to itself.
        EXPECT_TRUE(std::isnan(back[2]));
        EXPECT_EQ(4.0, back[3]);
        std::string bin = FileContents(Path("d.bin"));
        ASSERT_GE(bin.size(), 4 * sizeof(double));
        // The .bin file may hold more than the samples. The samples are read from its last 32
        // bytes.
        memcpy(back, bin.data() + bin.size() - sizeof back, sizeof back);
        EXPECT_EQ(1.5, back[0]);
        EXPECT_EQ(4.0, back[3]);

        // Any other extension writes nothing and fails.
        ScriptMessageBox(MSG_ERROR, nullptr, "An Error Occurred While Saving the File!", ANSWER_OK);
        SaveAs(w, Path("e.txt"));
        EXPECT_FALSE(Exists(Path("e.txt")));
        EXPECT_STREQ(Path("d.bin").c_str(), w->fileName.data);
    });
}

TEST_F(LineGraph, ATypedFormatThatIsNotOneDoubleConversionKeepsThePreviousFormat)
{
    Run([this] {
        LineInfoWindow* w = Show({1.5, 2}, "format.dat");
        // A format with exactly one floating conversion is kept and used for the save.
        AnswerFormat("%.2e", w->data.GetFormat());
        SaveAs(w, Path("good.asc"));
        EXPECT_EQ("1.50e+00\n2.00e+00\n", FileContents(Path("good.asc")));
        int k = 0;
        // Rejected in turn: a string conversion, %n, two conversions, a star width, an integer
        // conversion, a precision of 99, text around the conversion, and a width of 1000.
        for (const char* bad : {"%s", "%n%g", "%g %g", "%*g", "%d", "%.99g", "value %g", "%1000f"}) {
            SCOPED_TRACE(bad);
            AnswerFormat(bad, "%.2e");
            // Each case writes its own numbered file, bad0.asc upward.
            std::string path = Path(("bad" + std::to_string(k++) + ".asc").c_str());
            SaveAs(w, path);
            // The file is still written, using the last accepted format, "%.2e".
            EXPECT_EQ("1.50e+00\n2.00e+00\n", FileContents(path));
            EXPECT_STREQ("%.2e", w->data.GetFormat());
        }
    });
}

// The same pick through the display's own input: the toolkit delivers the
// press, the motion with the button held and the release.
TEST_F(LineGraph, SynthesisedMouseDragsTheMarkerOnlyFromWithinFourPixels)
{
    Run([this] {
        LineInfoWindow* w = Show(Ramp(41), "synthesised.dat");
        LineInfoPanelCanvas* c = w->canvas;
        ASSERT_EQ(20, c->marker);
        c->Redraw();
        wxUIActionSimulator input;
        // The simulator moves the real pointer, so plot positions are turned into screen
        // coordinates first. Pump(100) after each step lets the toolkit deliver that event before
        // the next one is sent.
        auto drag = [&](int from, int to) {
            wxPoint a = c->ClientToScreen(wxPoint(c->left + from, 100));
            wxPoint b = c->ClientToScreen(wxPoint(c->left + to, 100));
            input.MouseMove(a);
            Pump(100);
            input.MouseDown();
            Pump(100);
            input.MouseMove(b);
            Pump(100);
            input.MouseUp();
            Pump(100);
        };
        // The drag starts at 25, five pixels from 20, so the marker stays.
        drag(25, 35);
        EXPECT_EQ(20, c->marker) << "five pixels off";
        // The drag starts at 24, four pixels from 20, so the marker follows to 35. The release
        // ends the drag and frees the mouse capture.
        drag(24, 35);
        EXPECT_EQ(35, c->marker) << "four pixels off";
        EXPECT_FALSE(c->dragging);
        EXPECT_FALSE(c->HasCapture());
        EXPECT_EQ("Data at x = 35:  35", StatusField(1));
    });
}
