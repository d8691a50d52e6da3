#include "plot/histogrampanel.h"

#include "app/app.h"
#include "base/floatingpoint.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace {

// The heights run from 0 to 200: the plot has one row for each, 201 rows,
// with the largest count on the top row and the smallest on the bottom one.
const int kCurveHeight = 200;
const int kCurveRows = kCurveHeight + 1;
// Markers closer than this many bins cannot be dragged onto each other.
const int kMarkerGap = 5;
// How near (in bins) the mouse must be to take a marker.
const int kMarkerReach = 4;
// The least room between the two marker fields, in pixels.
const int kMarkerTextGap = 16;
wxColour Background() { return wxColour(255, 245, 230); }

// The borders and padding of a one-line field, as its style gives them.
// Until the panel is first shown, the best sizes of its fields and labels
// (and a field's GetSizeFromTextSize) are those of the toolkit's default
// font and of a field never allocated, 8 pixels too narrow for the text:
// the panel measures its texts in their own font (GetTextExtent) and the
// fields' frames from their style, the same before and after.
GtkBorder FieldFrame(wxTextCtrl* field)
{
    auto* entry = static_cast<GtkWidget*>(field->GetHandle());
    GtkStyleContext* style = gtk_widget_get_style_context(entry);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder padding, border;
    gtk_style_context_get_padding(style, state, &padding);
    gtk_style_context_get_border(style, state, &border);
    return {gint16(padding.left + border.left), gint16(padding.right + border.right),
            gint16(padding.top + border.top), gint16(padding.bottom + border.bottom)};
}

} // namespace

// ---- HistogramPanelCanvas -------------------------------------------------------

HistogramPanelCanvas::HistogramPanelCanvas(HistogramPanel* p)
    : TickCanvas(p, -1, -1, -1, -1, wxBORDER_SIMPLE, 0, 0, 256, kCurveRows, "tickcanvas"),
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
        DrawLine(i - 1, kCurveHeight - h.data[i - 1], i, kCurveHeight - h.data[i]);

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
        text = new wxTextCtrl(this, wxID_ANY, "");
        text->SetFont(font);
        text->SetEditable(false);
    }
    // The counts never change, so the widest text is known now: measured
    // in the fields' own font, since a width in pixels holds only for the
    // font it was taken with.
    int widest = markerTexts[0]->GetTextExtent(MarkerText(0)).GetWidth();
    for (int bin = 1; bin < bins; ++bin)
        widest = std::max(widest, markerTexts[0]->GetTextExtent(MarkerText(bin)).GetWidth());
    const GtkBorder frame = FieldFrame(markerTexts[0]);
    int natural = 0;
    gtk_widget_get_preferred_height(static_cast<GtkWidget*>(markerTexts[0]->GetHandle()), nullptr,
                                    &natural);
    markerTextSize = wxSize(widest + frame.left + frame.right,
                            std::max(natural, GetCharHeight() + frame.top + frame.bottom));
    for (wxStaticText*& label : labels)
        label = new wxStaticText(this, wxID_ANY, "0");
    canvas = new HistogramPanelCanvas(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        SetLayout();
        event.Skip();
    });
    SetLabels();
    SetMinSize(LeastSize());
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
    // The heights run from the smallest count (0) to the largest (200):
    // the value labels name the counts at the bottom, top and middle of
    // that range, so a curve on the middle line reads as the middle count.
    // Without any valid count the bottom stays "0".
    const double maximum = counts.Max();
    double minimum = counts.Min();
    if (!IsValid(minimum))
        minimum = 0.0;
    snprintf(text, sizeof text, "%.3g", minimum);
    labels[2]->SetLabel(text);
    snprintf(text, sizeof text, "%.3g", maximum);
    labels[3]->SetLabel(text);
    snprintf(text, sizeof text, "%.3g", (minimum + maximum) / 2);
    labels[4]->SetLabel(text);
}

bool HistogramPanel::MarkerTextsBesideBinLabels() const
{
    // The left field from 15 pixels into the curve, the right one ending
    // 15 pixels before the label of the last bin.
    const int lastHalf = labels[1]->GetTextExtent(labels[1]->GetLabel()).GetWidth() / 2;
    return (bins + 2 - lastHalf - 15) - 15 - 2 * markerTextSize.GetWidth() >= kMarkerTextGap;
}

int HistogramPanel::BelowCurveHeight() const
{
    if (MarkerTextsBesideBinLabels())
        return 12 + markerTextSize.GetHeight();
    return 6 + GetCharHeight() + 4 + markerTextSize.GetHeight();
}

wxSize HistogramPanel::LeastSize() const
{
    const int cw = bins + 2, ch = kCurveRows + 2;
    // The curve's middle is 15 pixels right of the panel's.
    const int width =
        std::max(2 * (15 + cw - cw / 2), 30 + kMarkerTextGap + 2 * markerTextSize.GetWidth());
    return wxSize(width, GetCharHeight() / 2 + ch + BelowCurveHeight());
}

void HistogramPanel::SetLayout()
{
    if (!canvas)
        return;
    const wxSize size = GetClientSize();
    const int cw = bins + 2, ch = kCurveRows + 2;
    const int cx = size.GetWidth() / 2 + 15 - cw / 2;
    // Centred a little above the middle, but never so low that the marker
    // fields leave the panel, nor so high that the top value label does.
    const int lowest = size.GetHeight() - ch - BelowCurveHeight();
    const int cy =
        std::max(GetCharHeight() / 2, std::min(size.GetHeight() / 2 - 15 - ch / 2, lowest));
    canvas->SetSize(cx, cy, cw, ch);
    const int below = cy + ch;

    auto extent = [](wxStaticText* label) { return label->GetTextExtent(label->GetLabel()); };
    const wxSize first = extent(labels[0]), last = extent(labels[1]);
    labels[0]->SetSize(cx + 4 - first.GetWidth() / 2, below + 6, first.GetWidth(),
                       first.GetHeight());
    const int lastX = cx + cw - last.GetWidth() / 2;
    labels[1]->SetSize(lastX, below + 6, last.GetWidth(), last.GetHeight());

    // The marker fields sit beside the bin labels under the ends of the
    // curve; fields too wide for that go to a row of their own below the
    // labels, apart symmetrically about the middle of the curve.
    const int w = markerTextSize.GetWidth();
    int leftX = cx + 15, rightX = lastX - 15 - w, textY = below + 12;
    if (!MarkerTextsBesideBinLabels()) {
        leftX = cx + cw / 2 - kMarkerTextGap / 2 - w;
        rightX = leftX + w + kMarkerTextGap;
        textY = below + 6 + GetCharHeight() + 4;
    }
    markerTexts[0]->SetSize(leftX, textY, w, markerTextSize.GetHeight());
    markerTexts[1]->SetSize(rightX, textY, w, markerTextSize.GetHeight());

    // The value labels end at the canvas's left edge, centred on its
    // bottom, top and middle.
    const int rows[3] = {cy + ch, cy, cy + ch / 2};
    for (int k = 0; k < 3; ++k) {
        const wxSize s = extent(labels[2 + k]);
        labels[2 + k]->SetSize(cx - s.GetWidth(), rows[k] - s.GetHeight() / 2, s.GetWidth(),
                               s.GetHeight());
    }
}

void HistogramPanel::UpdateMarkerTexts()
{
    if (!canvas)
        return;
    const int marks[2] = {canvas->markerLeft, canvas->markerRight};
    for (int k = 0; k < 2; ++k)
        markerTexts[k]->ChangeValue(MarkerText(marks[k]));
    if (callback)
        callback(this);
}

std::string HistogramPanel::MarkerText(int bin) const
{
    const double count = counts.IsOk() && bin >= 0 && bin < counts.length ? counts.items[bin] : 0;
    char text[64];
    snprintf(text, sizeof text, "%d/%.6g", bin, count);
    return text;
}
