#include "plot/histogrampanel.h"

#include "app/app.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace {

const int kCurveHeight = 200;
// Markers closer than this many bins cannot be dragged onto each other.
const int kMarkerGap = 5;
// How near (in bins) the mouse must be to take a marker.
const int kMarkerReach = 4;
wxColour Background() { return wxColour(255, 245, 230); }

} // namespace

// ---- HistogramPanelCanvas -------------------------------------------------------

HistogramPanelCanvas::HistogramPanelCanvas(HistogramPanel* p)
    : TickCanvas(p, -1, -1, -1, -1, wxBORDER_SIMPLE, 0, 0, 256, kCurveHeight, "tickcanvas"),
      panel(p), markerRight(std::max(0, p->bins - 1))
{
    SetClearColour(Background());
}

HistogramPanelCanvas::~HistogramPanelCanvas()
{
    if (HasCapture())
        ReleaseMouse();
}

void HistogramPanelCanvas::Paint()
{
    Clear();
    // Any marker left in the picture goes first.
    SetDrawMode(MODE_COPY);
    SetPen(Background());
    DrawMarker(markerLeft);
    DrawMarker(markerRight);

    SetPen(thePens[COLOUR_BLACK]->GetColour());
    DrawTicks();

    SetPen(thePens[COLOUR_BLUE]->GetColour());
    const IntArray& h = panel->heights;
    const int n = h.IsOk() ? std::min(panel->bins, h.length) : 0;
    for (int i = 1; i < n; ++i)
        DrawLine(i - 1, kCurveHeight - 1 - h.data[i - 1], i, kCurveHeight - 1 - h.data[i]);

    SetDrawMode(MODE_XOR);
    SetPen(thePens[COLOUR_RED]->GetColour());
    DrawMarker(markerLeft);
    DrawMarker(markerRight);
}

void HistogramPanelCanvas::MoveMarker(int& marker, int bin)
{
    const DrawMode oldMode = GetDrawMode();
    const wxColour oldPen = GetPen();
    SetDrawMode(MODE_XOR);
    SetPen(thePens[COLOUR_RED]->GetColour());
    DrawMarker(marker);
    marker = bin;
    DrawMarker(marker);
    SetDrawMode(oldMode);
    SetPen(oldPen);
    Flush();
    panel->UpdateMarkerTexts();
}

void HistogramPanelCanvas::OnEvent(wxMouseEvent& event)
{
    TickCanvas::OnEvent(event);
    if (panel->heights.IsEmpty() || panel->bins <= 0)
        return;
    const int x = CalcUnscrolledPosition(event.GetPosition()).x;
    const int bin = std::clamp(x, 0, panel->bins - 1);

    if (event.LeftUp())
        draggingLeft = draggingRight = false;

    const bool dragging = event.Dragging() && event.LeftIsDown();
    if (draggingLeft && dragging) {
        if (bin != markerLeft && bin < markerRight - kMarkerGap)
            MoveMarker(markerLeft, bin);
    } else if (draggingRight && dragging) {
        if (bin != markerRight && bin > markerLeft + kMarkerGap)
            MoveMarker(markerRight, bin);
    } else if (abs(bin - markerLeft) <= kMarkerReach) {
        if (!wxIsBusy())
            SetCursor(*theCursors[CURSOR_SIZEWE]);
        if (event.LeftIsDown())
            draggingLeft = true;
    } else if (abs(bin - markerRight) <= kMarkerReach) {
        if (!wxIsBusy())
            SetCursor(*theCursors[CURSOR_SIZEWE]);
        if (event.LeftIsDown())
            draggingRight = true;
    } else {
        if (!wxIsBusy())
            SetCursor(*theCursors[CURSOR_ARROW]);
        draggingLeft = draggingRight = false;
    }
}

// ---- HistogramPanel ---------------------------------------------------------------

HistogramPanel::HistogramPanel(wxWindow* parent, DoubleArray& values, MarkerCallback cb)
    : wxPanel(parent, wxID_ANY), counts(values)
{
    // -DBL_MAX and +DBL_MAX stand for the smallest and largest count.
    heights = counts.Quantize(kCurveHeight, -DBL_MAX, DBL_MAX);
    bins = counts.IsOk() ? counts.length : 0;
    callback = std::move(cb);
    counts.kind = KIND_1D_DATA;
    const wxFont& font = *theFonts[FONT_LABEL];
    SetFont(font);

    for (wxTextCtrl*& text : markerTexts) {
        text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(100, -1));
        text->SetEditable(false);
    }
    for (wxStaticText*& label : labels)
        label = new wxStaticText(this, wxID_ANY, "0");
    canvas = new HistogramPanelCanvas(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        SetLayout();
        event.Skip();
    });
    SetLabels();
    SetLayout();
    UpdateMarkerTexts();
}

HistogramPanel::~HistogramPanel()
{
    for (wxTextCtrl* text : markerTexts)
        if (text)
            text->SetEditable(true);
    // The children go while the counts they read still exist.
    DestroyChildren();
    canvas = nullptr;
}

DoubleArray& HistogramPanel::GetData() const
{
    static DoubleArray copy;
    copy = counts.Copy();
    return copy;
}

void HistogramPanel::SetLabels()
{
    char text[64];
    snprintf(text, sizeof text, "%u", unsigned(bins - 1));
    labels[1]->SetLabel(text);
    const double maximum = counts.Max();
    snprintf(text, sizeof text, "%.3g", maximum);
    labels[3]->SetLabel(text);
    snprintf(text, sizeof text, "%.3g", maximum / 2);
    labels[4]->SetLabel(text);
}

void HistogramPanel::SetLayout()
{
    if (!canvas)
        return;
    const wxSize size = GetClientSize();
    const int cw = bins + 2, ch = kCurveHeight + 2;
    const int cx = size.GetWidth() / 2 + 15 - cw / 2;
    const int cy = size.GetHeight() / 2 - 15 - ch / 2;
    canvas->SetSize(cx, cy, cw, ch);
    const int below = cy + ch;

    auto best = [](wxWindow* w) { return w->GetBestSize(); };
    const wxSize first = best(labels[0]), last = best(labels[1]);
    labels[0]->SetSize(cx + 4 - first.GetWidth() / 2, below + 6, first.GetWidth(),
                       first.GetHeight());
    const int lastX = cx + cw - last.GetWidth() / 2;
    labels[1]->SetSize(lastX, below + 6, last.GetWidth(), last.GetHeight());

    const int textHeight = best(markerTexts[0]).GetHeight();
    markerTexts[0]->SetSize(cx + 15, below + 12, 100, textHeight);
    markerTexts[1]->SetSize(lastX - 15 - 100, below + 12, 100, textHeight);

    // The value labels end at the canvas's left edge, centred on its
    // bottom, top and middle.
    const int rows[3] = {cy + ch, cy, cy + ch / 2};
    for (int k = 0; k < 3; ++k) {
        const wxSize s = best(labels[2 + k]);
        labels[2 + k]->SetSize(cx - s.GetWidth(), rows[k] - s.GetHeight() / 2, s.GetWidth(),
                               s.GetHeight());
    }
}

void HistogramPanel::UpdateMarkerTexts()
{
    if (!canvas)
        return;
    const int marks[2] = {canvas->markerLeft, canvas->markerRight};
    char text[64];
    for (int k = 0; k < 2; ++k) {
        const int bin = marks[k];
        const double count = counts.IsOk() && bin >= 0 && bin < counts.length ? counts.items[bin] : 0;
        snprintf(text, sizeof text, "%d/%.6g", bin, count);
        markerTexts[k]->ChangeValue(text);
    }
    if (callback)
        callback(this);
}
