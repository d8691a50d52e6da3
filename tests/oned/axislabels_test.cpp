// The axis labels of the line graph, the projection window and the
// multiline graph: every label whole inside the canvas, the value labels
// left of the plot and true to their value, the index labels of a narrow
// plot apart from each other.
#include "onedwindows.h"

#include "oned/lineinfo.h"
#include "oned/multiline.h"
#include "oned/projection.h"
#include "plot/tickcanvas.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// One plot as the test reads it: its canvas, the virtual canvas size and
// the column of the plot frame's left line.
struct Plot {
    TickCanvas* canvas;
    int width, height;
    int frameLeft;
};

enum Kind { LINE_GRAPH, PROJECTION, MULTILINE };
const char* const kKindNames[] = {"line graph", "projection", "multiline graph"};

class AxisLabels : public GuiTest {
protected:
    int DisplayWidth() override { return 1024; }
    int DisplayHeight() override { return 768; }
    std::string Path(const char* name) const { return workFolder + "/" + name; }

    // The plot of v in a shown and active window of the kind, painted.
    Plot Open(Kind kind, const std::vector<double>& v)
    {
        Plot plot{};
        ChildWindow* window = nullptr;
        if (kind == LINE_GRAPH) {
            DoubleArray values = Values(v);
            auto* w = new LineInfoWindow(values, Path("labels.dat").c_str());
            plot = {w->canvas, w->width, w->height, w->canvas->left};
            window = w;
        } else if (kind == PROJECTION) {
            DoubleArray values = Values(v, KIND_PROJECTION);
            auto* w = new ProjectionWindow(values, Path("labels.pjn").c_str(), nullptr);
            plot = {w->canvas, w->width, w->height, w->canvas->left - 1};
            window = w;
        } else {
            auto* w = new MultiLineWindow;
            DoubleArray values = Values(v);
            EXPECT_EQ(1, w->AddLine(values, "labels"));
            plot = {w->canvas, w->width, w->height, w->canvas->left - 1};
            window = w;
        }
        window->Show(true);
        EXPECT_TRUE(ActivateFrame(window->frame));
        TickCanvas* canvas = plot.canvas;
        EXPECT_TRUE(PumpUntil([canvas] { return canvas->GetClientSize().GetHeight() > 300; }));
        canvas->Redraw();
        return plot;
    }
};

// Every pixel of the label's characters in the store is the pixel of the
// text drawn alone (its trailing blanks may lie under a later label).
::testing::AssertionResult WholeInTheStore(TickCanvas* c, const TickCanvas::Label& label,
                                           const wxFont& font)
{
    const wxRect& r = label.rect;
    std::string glyphs = label.text.substr(0, label.text.find_last_not_of(' ') + 1);
    int glyphWidth = 0, h = 0;
    c->TextExtent(glyphs.c_str(), font, &glyphWidth, &h);
    const unsigned char* at = c->StorePixel(r.x, r.y);
    if (!at)
        return ::testing::AssertionFailure() << "not in the store";
    // The background is the store's colour at the label's first pixel,
    // where no character begins.
    const wxColour bg(at[0], at[1], at[2]);
    wxBitmap picture(r.width, r.height, 24);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(bg));
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.SetTextBackground(bg);
        dc.DrawText(wxString::FromUTF8(label.text), 0, 0);
    }
    wxImage alone = picture.ConvertToImage();
    int differing = 0;
    for (int row = 0; row < r.height; ++row)
        for (int col = 0; col < glyphWidth; ++col) {
            const unsigned char* p = c->StorePixel(r.x + col, r.y + row);
            differing += !p || p[0] != alone.GetRed(col, row) || p[1] != alone.GetGreen(col, row) ||
                         p[2] != alone.GetBlue(col, row);
        }
    if (differing)
        return ::testing::AssertionFailure() << differing << " pixels differ";
    return ::testing::AssertionSuccess();
}

bool Inside(const wxRect& r, const Plot& plot)
{
    return r.x >= 0 && r.y >= 0 && r.GetRight() < plot.width && r.GetBottom() < plot.height;
}

} // namespace

TEST_F(AxisLabels, EveryLabelIsWholeInsideTheCanvasAndReadsAsItsValue)
{
    Run([this] {
        // Ramps between the two ends: values whose "%g" and two blanks are
        // wider than the room left of the plot, and a wide one that fits.
        const std::pair<double, double> ranges[] = {
            {-0.00796517, 0.745952}, {-3.68353e-05, 3.68353e-05}, {-1.23456789e-300, 1.6e4}};
        for (Kind kind : {LINE_GRAPH, PROJECTION, MULTILINE})
            for (const auto& range : ranges) {
                ::testing::Message trace;
                trace << kKindNames[kind] << " " << range.first;
                SCOPED_TRACE(trace);
                std::vector<double> v;
                for (int i = 0; i < 200; ++i)
                    v.push_back(range.first + (range.second - range.first) * i / 199);
                Plot plot = Open(kind, v);
                const wxFont& font = *theFonts[FONT_LABEL];
                const std::vector<TickCanvas::Label>& labels = plot.canvas->Labels();
                std::vector<double> values;
                for (const TickCanvas::Label& label : labels) {
                    SCOPED_TRACE(label.text);
                    const wxRect& r = label.rect;
                    EXPECT_TRUE(Inside(r, plot))
                        << r.x << " " << r.y << " " << r.width << "x" << r.height;
                    EXPECT_TRUE(WholeInTheStore(plot.canvas, label, font));
                    if (r.y < plot.canvas->bottom) {
                        EXPECT_LT(r.GetRight(), plot.frameLeft) << "left of the plot";
                        values.push_back(strtod(label.text.c_str(), nullptr));
                    }
                }
                // The minimum and the maximum (and the projection's and
                // the multiline graph's mean), their signs and magnitudes
                // and at least two digits (three-digit exponents leave no
                // room for more).
                const double lo = *std::min_element(v.begin(), v.end());
                const double hi = *std::max_element(v.begin(), v.end());
                std::vector<double> expected = {lo, hi};
                if (kind != LINE_GRAPH)
                    expected.push_back((hi + lo) * 0.5);
                std::sort(values.begin(), values.end());
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(expected.size(), values.size());
                for (size_t k = 0; k < values.size(); ++k)
                    EXPECT_NEAR(expected[k], values[k], std::fabs(expected[k]) * 0.05) << k;
            }
    });
}

TEST_F(AxisLabels, IndexLabelsOfANarrowPlotStayApart)
{
    Run([this] {
        for (Kind kind : {LINE_GRAPH, PROJECTION, MULTILINE})
            for (int n : {2, 31}) {
                SCOPED_TRACE(std::string(kKindNames[kind]) + " " + std::to_string(n));
                std::vector<double> v;
                for (int i = 0; i < n; ++i)
                    v.push_back(i % 7);
                Plot plot = Open(kind, v);
                std::vector<TickCanvas::Label> under;
                for (const TickCanvas::Label& label : plot.canvas->Labels())
                    if (label.rect.y > plot.canvas->bottom)
                        under.push_back(label);
                // The ends of the axis are always there.
                ASSERT_GE(under.size(), 2u);
                EXPECT_EQ("0", under[0].text);
                EXPECT_EQ(std::to_string(n - 1), under[1].text);
                for (size_t a = 0; a < under.size(); ++a) {
                    EXPECT_TRUE(Inside(under[a].rect, plot)) << under[a].text;
                    EXPECT_TRUE(WholeInTheStore(plot.canvas, under[a], *theFonts[FONT_LABEL]))
                        << under[a].text;
                    for (size_t b = a + 1; b < under.size(); ++b) {
                        // A column between them at least.
                        wxRect wider = under[a].rect;
                        wider.Inflate(1, 0);
                        EXPECT_FALSE(wider.Intersects(under[b].rect))
                            << under[a].text << " and " << under[b].text;
                    }
                }
            }
    });
}
