// The histogram window and its panel: heights and labels, the two
// markers dragged with the mouse, the panel embedded on its own with a
// callback, the commands and saving by extension.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "base/seams.h"
#include "base/shell.h"
#include "imaging/databitmap.h"
#include "oned/datawindow1d.h"
#include "dialogs/griddialogs.h"
#include "oned/histogram.h"
#include "oned/lineinfo.h"
#include "plot/histogrampanel.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class HistogramTest : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

HistogramWindow* ShowHistogram(const std::vector<double>& counts, const std::string& name)
{
    DoubleArray values = Values(counts);
    auto* w = new HistogramWindow(values, name.c_str());
    EXPECT_TRUE(values.IsEmpty()) << "the counts are moved in";
    EXPECT_TRUE(w->IsOk());
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    EXPECT_TRUE(PumpUntil([w] { return w->panel->canvas->GetClientSize().GetHeight() >= 200; }));
    return w;
}

std::string Label(wxStaticText* label)
{
    return label->GetLabel().utf8_str().data();
}

std::string Text(wxTextCtrl* text)
{
    return text->GetValue().utf8_str().data();
}

// A mouse event at bin x of the canvas, as the toolkit delivers it.
void Mouse(HistogramPanelCanvas* canvas, wxEventType type, int x, bool leftDown)
{
    wxMouseEvent e(type);
    e.SetEventObject(canvas);
    e.m_x = x;
    e.m_y = 100;
    e.m_leftDown = leftDown;
    canvas->GetEventHandler()->ProcessEvent(e);
}

// Presses at from, drags step by step to to and releases there.
void Drag(HistogramPanelCanvas* canvas, int from, int to)
{
    Mouse(canvas, wxEVT_MOTION, from, false);
    Mouse(canvas, wxEVT_LEFT_DOWN, from, true);
    for (int x = from; x != to; x += to > from ? 1 : -1)
        Mouse(canvas, wxEVT_MOTION, x, true);
    Mouse(canvas, wxEVT_MOTION, to, true);
    Mouse(canvas, wxEVT_LEFT_UP, to, false);
}

std::pair<int, int> Markers(HistogramPanelCanvas* canvas)
{
    return {canvas->markerLeft, canvas->markerRight};
}

// Once the toolkit has laid the panel out: each marker field shows its
// whole text, the left marker's on the left, the two apart, clear of the
// curve and of the bin labels, inside the panel.
void ExpectWholeMarkerTexts(HistogramPanel* p)
{
    wxTextCtrl* left = p->markerTexts[0];
    wxTextCtrl* right = p->markerTexts[1];
    PumpUntil([=] { return ShowsItsWholeText(*left) && ShowsItsWholeText(*right); });
    for (wxTextCtrl* field : {left, right}) {
        SCOPED_TRACE(Text(field));
        EXPECT_TRUE(ShowsItsWholeText(*field));
        const wxRect r = field->GetRect();
        const wxWindow* others[] = {p->canvas, p->labels[0], p->labels[1]};
        for (const wxWindow* other : others)
            EXPECT_FALSE(r.Intersects(other->GetRect()));
        EXPECT_TRUE(wxRect(p->GetClientSize()).Contains(r));
    }
    EXPECT_LT(left->GetRect().GetRight(), right->GetRect().GetLeft());
}

} // namespace

TEST_F(HistogramTest, WindowHoldsTheCountsWithHeightsLabelsAndMarkerTexts)
{
    Run([this] {
        // Equal counts have no range: every height is the middle, 100.
        HistogramWindow* flat = ShowHistogram(std::vector<double>(256, 3.0), Path("flat"));
        HistogramPanel* p = flat->panel;
        ASSERT_EQ(256, p->heights.length);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(100, p->heights.data[i]) << i;
        const int curveRow = 200 - 100;
        const unsigned char* px = p->canvas->StorePixel(128, curveRow);
        ASSERT_NE(nullptr, px);
        const wxColour blue = thePens[COLOUR_BLUE]->GetColour();
        EXPECT_EQ(blue.Red(), px[0]);
        EXPECT_EQ(blue.Blue(), px[2]);
        EXPECT_EQ(1, flat->saved);
        EXPECT_EQ(wxSize(400, 270), flat->frame->GetClientSize());
        EXPECT_EQ("Histogram:  ", std::string(flat->titlePrefix));

        HistogramWindow* w = ShowHistogram({0, 2, 4, 1, 6, 2, 3, 5e7}, Path("h.dat"));
        p = w->panel;
        EXPECT_EQ(KIND_1D_DATA, p->counts.kind);
        EXPECT_EQ(0, p->heights.data[0]) << "the smallest count";
        EXPECT_EQ(200, p->heights.data[7]) << "the largest count";
        EXPECT_EQ("0", Label(p->labels[0]));
        EXPECT_EQ("7", Label(p->labels[1]));
        EXPECT_EQ("0", Label(p->labels[2]));
        EXPECT_EQ("5e+07", Label(p->labels[3]));
        EXPECT_EQ("2.5e+07", Label(p->labels[4]));
        EXPECT_EQ(std::make_pair(0, 7), Markers(p->canvas));
        EXPECT_EQ("0/0", Text(p->markerTexts[0]));
        EXPECT_EQ("7/5e+07", Text(p->markerTexts[1]));
        EXPECT_FALSE(p->markerTexts[0]->IsEditable());
        EXPECT_EQ(Path("h.dat"), w->fileName.data) << "the extension is kept";

        // Activation: Save, Copy, Refresh and the two views among the
        // menus it disables.
        MainMenuBar* bar = theMainWindow->menuBar;
        const std::pair<int, bool> items[] = {
            {M_FILE_SAVE, true},      {M_FILE_SAVE_AS, true},    {M_EDIT_COPY, true},
            {M_EDIT_PASTE, false},    {M_VIEW_REFRESH, true},    {M_INFO_LINE_DATA, true},
            {M_INFO_LINE_GRAPH, true}, {M_INFO_SUM, false}};
        for (auto [id, enabled] : items)
            EXPECT_EQ(enabled, bar->IsEnabled(id)) << id;

        // Refresh paints the picture afresh: a stray line goes.
        Pump(200);
        p->canvas->Redraw();
        const std::vector<unsigned char> before = p->canvas->Store();
        p->canvas->SetPen(*wxGREEN);
        p->canvas->DrawLine(0, 50, 7, 50);
        ASSERT_FALSE(before == p->canvas->Store());
        ASSERT_TRUE(SendCommand(M_VIEW_REFRESH));
        EXPECT_TRUE(before == p->canvas->Store());
    });
}

// Heights run from 0 to 200, and the curve is drawn at both ends: where
// the counts are at their largest (the top row) and at their smallest
// (the bottom row), also over a first half of equal largest counts
// (the markers stand on the first and the last bin).
TEST_F(HistogramTest, TheCurveIsDrawnAtTheLargestAndTheSmallestCount)
{
    Run([this] {
        std::vector<double> counts(256, 1.0);
        std::fill(counts.begin(), counts.begin() + 128, 9.0);
        HistogramWindow* w = ShowHistogram(counts, Path("halves"));
        HistogramPanelCanvas* canvas = w->panel->canvas;
        ASSERT_EQ(200, w->panel->heights.data[0]);
        ASSERT_EQ(0, w->panel->heights.data[255]);
        const wxColour blue = thePens[COLOUR_BLUE]->GetColour();
        for (auto [x, y] : {std::pair{1, 0}, {64, 0}, {127, 0}, {129, 200}, {200, 200}, {254, 200}}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const unsigned char* px = canvas->StorePixel(x, y);
            ASSERT_NE(nullptr, px);
            EXPECT_EQ(blue, wxColour(px[0], px[1], px[2]));
        }
    });
}

// The value labels name the counts that the curve's bottom, top and
// middle stand for: the smallest count, the largest and their mean, also
// when no bin is empty.
TEST_F(HistogramTest, ValueLabelsNameTheCountsAtTheCurvesBottomTopAndMiddle)
{
    Run([this] {
        struct Case {
            std::vector<double> counts;
            const char* bottom;
            const char* top;
            const char* middle;
        };
        const Case cases[] = {
            {{0.002, 0.0035, 0.004, 0.003}, "0.002", "0.004", "0.003"},
            // Every grey value equally often: a flat curve on the middle line.
            {std::vector<double>(256, 0.00390625), "0.00391", "0.00391", "0.00391"},
        };
        for (const Case& c : cases) {
            HistogramPanel* p = ShowHistogram(c.counts, Path("labels"))->panel;
            SCOPED_TRACE(c.bottom);
            EXPECT_EQ(c.bottom, Label(p->labels[2]));
            EXPECT_EQ(c.top, Label(p->labels[3]));
            EXPECT_EQ(c.middle, Label(p->labels[4]));
        }
    });
}

// Markers stay more than 5 bins apart; with 8 bins the left one can only
// reach bin 1.  A press within 4 bins of both takes the left marker.
TEST_F(HistogramTest, MarkersAreDraggedButKeptMoreThanFiveBinsApart)
{
    Run([this] {
        HistogramWindow* small = ShowHistogram({1, 2, 3, 4, 5, 6, 7, 8}, Path("small"));
        HistogramPanelCanvas* c = small->panel->canvas;
        Drag(c, 0, 7);
        EXPECT_EQ(std::make_pair(1, 7), Markers(c)) << "the left marker taken first, stopped at 1";
        EXPECT_EQ("1/2", Text(small->panel->markerTexts[0]));
        Drag(c, 7, 0);
        EXPECT_EQ(std::make_pair(1, 7), Markers(c)) << "the right marker cannot come nearer";

        HistogramWindow* w = ShowHistogram(std::vector<double>(256, 1.0), Path("wide"));
        c = w->panel->canvas;
        const std::vector<unsigned char> clean = c->Store();
        Drag(c, 0, 255);
        EXPECT_EQ(std::make_pair(249, 255), Markers(c)) << "stopped 6 bins before the right";
        Drag(c, 252, 100);
        EXPECT_EQ(std::make_pair(100, 255), Markers(c)) << "within reach of both: the left is taken";
        Drag(c, 255, 0);
        EXPECT_EQ(std::make_pair(100, 106), Markers(c)) << "the right stopped 6 bins after";
        EXPECT_EQ("100/1", Text(w->panel->markerTexts[0]));
        EXPECT_EQ("106/1", Text(w->panel->markerTexts[1]));
        EXPECT_FALSE(c->draggingLeft || c->draggingRight) << "the release ends dragging";

        // A press away from both markers drags nothing.
        Drag(c, 30, 60);
        EXPECT_EQ(std::make_pair(100, 106), Markers(c));

        // Moving them back leaves the picture as it was painted: the old
        // lines were removed.
        Drag(c, 106, 255);
        Drag(c, 100, 0);
        EXPECT_EQ(std::make_pair(0, 255), Markers(c));
        EXPECT_TRUE(clean == c->Store());
    });
}

// The marker fields take their width from the widest text a marker can
// show in their font: a normalised histogram's "0/0.00390625" shows whole.
TEST_F(HistogramTest, MarkerFieldsShowTheirWholeTextsApart)
{
    struct Case {
        const char* what;
        std::vector<double> counts;
        const char* firstText;  // of the left marker at bin 0
        int left, right;        // the markers set then
        const char* leftText;
        const char* rightText;
    };
    std::vector<double> normalised(256, 1.0 / 256);
    normalised[200] = 0.000123457;
    const Case cases[] = {
        {"normalised", normalised, "0/0.00390625", 200, 255, "200/0.000123457", "255/0.00390625"},
        {"short texts", std::vector<double>(256, 1.0), "0/1", 10, 250, "10/1", "250/1"},
        {"eight bins", {0, 2, 4, 1, 6, 2, 3, 5e7}, "0/0", 1, 7, "1/2", "7/5e+07"},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            HistogramWindow* w = ShowHistogram(c.counts, Path("h"));
            HistogramPanel* p = w->panel;
            ASSERT_EQ(c.firstText, Text(p->markerTexts[0]));
            ExpectWholeMarkerTexts(p);
            p->canvas->markerLeft = c.left;
            p->canvas->markerRight = c.right;
            p->UpdateMarkerTexts();
            ASSERT_EQ(c.leftText, Text(p->markerTexts[0]));
            ASSERT_EQ(c.rightText, Text(p->markerTexts[1]));
            ExpectWholeMarkerTexts(p);
        }
    });
}

// A dialog embeds the panel with a callback and reads the marker bins.
TEST_F(HistogramTest, EmbeddedPanelCallsBackOnceAtBuildAndOncePerMove)
{
    Run([] {
        wxDialog dialog(theMainWindow->frame, wxID_ANY, "embedded");
        DoubleArray counts = Values(std::vector<double>(64, 2.0));
        std::vector<std::pair<int, int>> heard;
        auto* panel = new HistogramPanel(&dialog, counts, [&heard](HistogramPanel* p) {
            heard.push_back({p->canvas->markerLeft, p->canvas->markerRight});
        });
        EXPECT_TRUE(counts.IsEmpty());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        dialog.SetSizer(sizer);
        dialog.SetClientSize(400, 270);
        dialog.Show();
        EXPECT_TRUE(PumpUntil([panel] { return panel->canvas->GetClientSize().GetWidth() >= 64; }));
        ASSERT_EQ(1u, heard.size());
        EXPECT_EQ(std::make_pair(0, 63), heard[0]);

        Drag(panel->canvas, 0, 10);
        ASSERT_EQ(11u, heard.size()) << "one call per bin moved";
        EXPECT_EQ(std::make_pair(10, 63), heard.back());
        Drag(panel->canvas, 63, 16);
        EXPECT_EQ(std::make_pair(10, 16), heard.back());
        EXPECT_EQ(11u + 47u, heard.size());
        dialog.Hide();
    });
}

TEST_F(HistogramTest, CopyAndViewsWorkOnCopiesOfTheCounts)
{
    ClipboardLock clipboard;
    Run([this] {
        HistogramWindow* w = ShowHistogram({1.5, 0, 12345678, 4}, Path("h.dat"));
        ASSERT_TRUE(SendCommand(M_EDIT_COPY));
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTextDataObject text;
        EXPECT_TRUE(wxTheClipboard->GetData(text));
        wxTheClipboard->Close();
        EXPECT_EQ("1.5\r\n0\r\n12345678\r\n4\r\n", std::string(text.GetText().utf8_str().data()));
        EXPECT_STREQ(Path("h.dat").c_str(), GetClipboardName());

        size_t frames = FrameCount();
        ASSERT_TRUE(SendCommand(M_INFO_LINE_GRAPH));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* graph = NewestWindow<LineInfoWindow>();
        ASSERT_NE(nullptr, graph);
        EXPECT_TRUE(SameSamples({1.5, 0, 12345678, 4}, graph->data));
        EXPECT_EQ(Path("h.dat"), graph->fileName.data);
        EXPECT_TRUE(SameSamples({1.5, 0, 12345678, 4}, w->panel->counts)) << "counts kept";

        // The table shows a copy of the counts.
        ASSERT_TRUE(ActivateFrame(w->frame));
        frames = FrameCount();
        ASSERT_TRUE(SendCommand(M_INFO_LINE_DATA));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* table = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ("12345678", std::string(table->panel->grid->GetCellValue(2, 0).utf8_str().data()));
        EXPECT_EQ(Path("h.dat"), table->fileName.data);
        EXPECT_TRUE(SameSamples({1.5, 0, 12345678, 4}, w->panel->counts));
    });
}

TEST_F(HistogramTest, SavingByExtension)
{
    Run([this] {
        const std::vector<double> v = {3, 0, 17.25, 1e-3};
        HistogramWindow* w = ShowHistogram(v, Path("h"));
        auto saveAs = [](const std::string& path) {
            ScriptFileDialog(path.c_str());
            ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        };
        auto load = [](const std::string& path) {
            std::string copy = path;
            char* name = &copy[0];
            return DoubleArray(name, nullptr);
        };

        // The binary file with its header, whatever the case of BIN.
        saveAs(Path("h.BIN"));
        DoubleArray back = load(Path("h.BIN"));
        EXPECT_EQ(KIND_1D_DATA, back.kind);
        EXPECT_TRUE(SameSamples(v, back));
        EXPECT_EQ(Path("h.BIN"), w->fileName.data);

        saveAs(Path("r.b1d"));
        std::string raw = FileContents(Path("r.b1d"));
        ASSERT_EQ(v.size() * sizeof(double), raw.size());
        EXPECT_EQ(0, memcmp(raw.data(), w->panel->counts.items, raw.size()));

        // Text with header in the asked format.
        ScriptDialog("Saving File", [](DialogDriver& d) {
            EXPECT_EQ("%.6g", d.GetText("", 0));
            d.SetText("", 0, "%.2f");
            d.PressButton(DIALOG_OK);
        });
        saveAs(Path("t.dat"));
        EXPECT_TRUE(SameSamples({3, 0, 17.25, 0}, load(Path("t.dat"))));

        // A format that would read memory or write through a pointer is
        // refused: the counts' own format writes the file.
        int k = 0;
        for (const char* bad : {"%s", "%n", "%g%g"}) {
            SCOPED_TRACE(bad);
            ScriptDialog("Saving File", [bad](DialogDriver& d) {
                d.SetText("", 0, bad);
                d.PressButton(DIALOG_OK);
            });
            const std::string file = Path(("a" + std::to_string(k++) + ".asc").c_str());
            saveAs(file);
            EXPECT_EQ("3\n0\n17.25\n0.001\n", FileContents(file));
        }

        // Any other extension writes nothing and the caller reports it.
        std::string title = w->DisplayedTitle().utf8_str().data();
        ScriptMessageBox(MSG_ERROR, title.c_str(), "An Error Occurred While Saving the File!",
                         ANSWER_OK);
        saveAs(Path("x.TXT"));
        EXPECT_TRUE(FileContents(Path("x.TXT")).empty());
        EXPECT_EQ(Path("a2.asc"), w->fileName.data);
    });
}

// Information > Histogram of an image window: the normalised histogram of
// the whole image, or of the selected area when the user asks for it, in a
// histogram window named after the image.
TEST_F(HistogramTest, ImageWindowOpensTheHistogramOfTheAreaAsked)
{
    Run([this] {
        // Grey value x + 10 y on 8 x 4 pixels: 32 values, each once.
        ByteField image(8, 4, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                image.rows[y][x] = (unsigned char)(x + 10 * y);
        ByteField display = image.Stretch(0, 255);
        const std::string name = Path("grey.bmp");
        auto* w = new DataBitmapWindow(image, display, name.c_str(),
                                       theBuiltinPalettes(PALETTE_GREY));
        ASSERT_TRUE(w->IsOk());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        for (bool area : {false, true}) {
            SCOPED_TRACE(area ? "selected area" : "whole image");
            theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, area);
            std::vector<double> expected(256, 0.0);
            if (area) {
                ASSERT_TRUE(w->canvas->SetRectangle(2, 1, 5, 2));
                for (int y = 1; y <= 2; ++y)
                    for (int x = 2; x <= 5; ++x)
                        expected[x + 10 * y] = 1.0 / 8;
                ScriptDialog("Image Operation", [](DialogDriver& d) {
                    d.SetRadio("Mode", 0, 0);
                    d.PressButton(DIALOG_OK);
                });
            } else {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 8; ++x)
                        expected[x + 10 * y] = 1.0 / 32;
            }
            ASSERT_TRUE(ActivateFrame(w->frame));
            const size_t frames = FrameCount();
            ASSERT_TRUE(SendCommand(M_INFO_HISTOGRAM));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            ASSERT_EQ(frames + 1, FrameCount());
            auto* histogram = NewestWindow<HistogramWindow>();
            ASSERT_NE(nullptr, histogram);
            EXPECT_TRUE(histogram->frame->IsShown());
            EXPECT_EQ(name, histogram->fileName.data);
            EXPECT_TRUE(SameSamples(expected, histogram->panel->counts, 1e-15));
        }
    });
}
