/*
 * A scrolled canvas that keeps its picture in an RGB store, three bytes per pixel, covering only
 * the visible part of the scroll area at the current view offset. Points, lines, rectangles, text,
 * labels, ticks and markers are written into the store in scroll-area coordinates, clipped to it,
 * and they grow one dirty rectangle that Flush turns into a repaint of just that area. A paint
 * event refits the store and calls the virtual Paint when the canvas is stale or the view has
 * moved or resized, then copies the whole store to the window. Subclasses override Paint and
 * OnEvent.
 */
#include "plot/tickcanvas.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "base/shell.h"
#include "data/lines.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// right and bottom are inclusive edges: the histogram canvas passes l = 0, t = 0, wd = 256, ht =
// 201, giving right = 255 and bottom = 200. owner is the parent's parent, where the refresh key
// starts its search.
TickCanvas::TickCanvas(wxWindow* parent, int x, int y, int w, int h, long style, int l, int t,
                       int wd, int ht, const char* name)
    : wxScrolledCanvas(parent, wxID_ANY, wxPoint(x, y), wxSize(w, h),
                       style | wxHSCROLL | wxVSCROLL, wxString::FromUTF8(name ? name : "")),
      owner(parent ? parent->GetParent() : nullptr), width(wd), height(ht), left(l), top(t),
      right(l + wd - 1), bottom(t + ht - 1)
{
    // The paint handler covers the whole client area from the store, so the background is never
    // erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One scroll unit is one pixel; StoreFits and FitStore still multiply the view start by the
    // pixels per unit.
    SetScrollRate(1, 1);
    Bind(wxEVT_PAINT, &TickCanvas::OnPaintEvent, this);
    Bind(wxEVT_LEFT_DOWN, &TickCanvas::OnMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &TickCanvas::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DCLICK, &TickCanvas::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DOWN, &TickCanvas::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_UP, &TickCanvas::OnMouseEvent, this);
    Bind(wxEVT_MOTION, &TickCanvas::OnMouseEvent, this);
    Bind(wxEVT_CHAR, &TickCanvas::OnCharEvent, this);
    Bind(wxEVT_SIZE, &TickCanvas::OnSizeEvent, this);
    // Capture is taken on button presses, so a lost capture must be handled; nothing needs undoing
    // here.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    ProtocolPrintf("\n left = %d, right = %d, top = %d, bottom = %d, w = %d, h = %d", left, right,
                   top, bottom, width, height);
}

TickCanvas::~TickCanvas()
{
    if (HasCapture())
        ReleaseMouse();
}

// ---- Events ------------------------------------------------------------------

void TickCanvas::OnMouseEvent(wxMouseEvent& event)
{
    // Forwarded to the virtual OnEvent; overrides call the base version first so that capture is
    // still kept.
    OnEvent(event);
}

void TickCanvas::OnEvent(wxMouseEvent& event)
{
    // Capturing on either button press keeps motion events coming while a drag leaves the canvas,
    // until the button is released.
    if (event.LeftDown() || event.RightDown()) {
        if (!HasCapture())
            CaptureMouse();
    } else if (event.LeftUp() || event.RightUp()) {
        if (HasCapture())
            ReleaseMouse();
    }
}

void TickCanvas::OnCharEvent(wxKeyEvent& event)
{
    OnChar(event);
}

void TickCanvas::OnChar(wxKeyEvent& event)
{
    int code = event.GetKeyCode();
    // The range check keeps tolower within the values it accepts; 'r' or 'R' sends a refresh to
    // the first MainFrame found going up from owner.
    if (code >= 0 && code < 256 && tolower(code) == 'r') {
        for (wxWindow* w = owner; w; w = w->GetParent())
            if (MainFrame* main = dynamic_cast<MainFrame*>(w)) {
                main->OnMenuCommand(M_VIEW_REFRESH);
                break;
            }
    }
    // Skipped so that other handlers still see the key.
    event.Skip();
}

// Room for two scroll bars and a little of the picture.
static const int kRoomForScrollBars = 64;

// The wanted virtual size is kept even when the canvas is below 64 pixels either way; OnSizeEvent
// applies it once the canvas is big enough.
void TickCanvas::SetScrollArea(int w, int h)
{
    scrollArea = wxSize(w, h);
    wxSize size = GetSize();
    if (size.GetWidth() >= kRoomForScrollBars && size.GetHeight() >= kRoomForScrollBars)
        SetVirtualSize(scrollArea);
}

void TickCanvas::OnSizeEvent(wxSizeEvent& event)
{
    wxSize size = event.GetSize();
    // Only when a scroll area was set and the virtual size differs, so a resize does not reset it
    // needlessly.
    if (scrollArea.GetWidth() > 0 && size.GetWidth() >= kRoomForScrollBars &&
        size.GetHeight() >= kRoomForScrollBars && GetVirtualSize() != scrollArea)
        SetVirtualSize(scrollArea);
    event.Skip();
}

void TickCanvas::OnPaintEvent(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The store is rebuilt only when stale or when the view has scrolled or resized; otherwise it
    // already holds the picture, incremental drawing included. painting makes Flush do nothing
    // inside Paint, and the dirty rectangle is then emptied because the whole store is shown
    // below.
    if (stale || !StoreFits()) {
        FitStore();
        painting = true;
        Paint();
        painting = false;
        stale = false;
        dirtyX1 = dirtyX0 - 1;
    }
    if (storeW <= 0 || storeH <= 0)
        return;
    // The image uses the store's bytes without owning them; the store's row-major RGB layout is
    // what wxImage expects.
    wxImage image(storeW, storeH, store.data(), true);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

// ---- The store -----------------------------------------------------------------

bool TickCanvas::StoreFits() const
{
    // max(ux, 1) keeps the origin at 0 when no pixels per unit are set.
    int vx = 0, vy = 0, ux = 1, uy = 1, w = 0, h = 0;
    GetViewStart(&vx, &vy);
    GetScrollPixelsPerUnit(&ux, &uy);
    GetClientSize(&w, &h);
    return storeX == vx * std::max(ux, 1) && storeY == vy * std::max(uy, 1) && storeW == w &&
           storeH == h;
}

void TickCanvas::FitStore()
{
    int vx = 0, vy = 0, ux = 1, uy = 1, w = 0, h = 0;
    GetViewStart(&vx, &vy);
    GetScrollPixelsPerUnit(&ux, &uy);
    GetClientSize(&w, &h);
    storeX = vx * std::max(ux, 1);
    storeY = vy * std::max(uy, 1);
    storeW = std::max(w, 0);
    storeH = std::max(h, 0);
    // A refitted store starts black; Paint must cover it, as the default Paint does through Clear.
    store.assign(size_t(storeW) * size_t(storeH) * 3, 0);
}

void TickCanvas::Paint()
{
    Clear();
}

// The paint path forced from outside a paint event, followed by a refresh that does not erase.
void TickCanvas::Redraw()
{
    FitStore();
    painting = true;
    Paint();
    painting = false;
    stale = false;
    dirtyX1 = dirtyX0 - 1;
    Refresh(false);
}

// The store is brought up to date before reading, so a caller sees the current picture; points
// outside the visible part give null.
const unsigned char* TickCanvas::StorePixel(int x, int y)
{
    if (stale || !StoreFits())
        Redraw();
    x -= storeX;
    y -= storeY;
    if (x < 0 || y < 0 || x >= storeW || y >= storeH)
        return nullptr;
    return &store[3 * (size_t(y) * storeW + x)];
}

void TickCanvas::MarkDirty(int x0, int y0, int x1, int y1)
{
    // An empty dirty rectangle is marked by dirtyX1 < dirtyX0; the first mark sets it and later
    // ones grow the union.
    if (dirtyX1 < dirtyX0) {
        dirtyX0 = x0, dirtyY0 = y0, dirtyX1 = x1, dirtyY1 = y1;
        return;
    }
    dirtyX0 = std::min(dirtyX0, x0);
    dirtyY0 = std::min(dirtyY0, y0);
    dirtyX1 = std::max(dirtyX1, x1);
    dirtyY1 = std::max(dirtyY1, y1);
}

void TickCanvas::Flush()
{
    if (painting || dirtyX1 < dirtyX0)
        return;
    // Store coordinates become client coordinates: dirty x from 100 to 102 with storeX = 40
    // refreshes x = 60, width 3.
    RefreshRect(wxRect(dirtyX0 - storeX, dirtyY0 - storeY, dirtyX1 - dirtyX0 + 1,
                       dirtyY1 - dirtyY0 + 1),
                false);
    dirtyX1 = dirtyX0 - 1;
}

void TickCanvas::PutPixel(int x, int y)
{
    int sx = x - storeX, sy = y - storeY;
    if (sx < 0 || sy < 0 || sx >= storeW || sy >= storeH)
        return;
    unsigned char* p = &store[3 * (size_t(sy) * storeW + sx)];
    const unsigned char c[3] = {pen.Red(), pen.Green(), pen.Blue()};
    // In exclusive-or mode a second draw with the same pen restores the pixel, which is how the
    // histogram moves its markers.
    for (int k = 0; k < 3; ++k)
        p[k] = mode == MODE_XOR ? (unsigned char)(p[k] ^ c[k]) : c[k];
    MarkDirty(x, y, x, y);
}

void TickCanvas::DrawPoint(int x, int y)
{
    PutPixel(x, y);
    Flush();
}

void TickCanvas::DrawLine(int x0, int y0, int x1, int y1)
{
    // Horizontal and vertical lines are clipped first; a line wholly outside the store leaves the
    // loops empty.
    if (x0 == x1 || y0 == y1) {
        // Rows and columns directly, clipped to the store first: marker
        // lines may reach far outside the visible part.
        int ax = std::max(std::min(x0, x1), storeX), bx = std::min(std::max(x0, x1), storeX + storeW - 1);
        int ay = std::max(std::min(y0, y1), storeY), by = std::min(std::max(y0, y1), storeY + storeH - 1);
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x)
                PutPixel(x, y);
    } else {
        int n = 0;
        // LinePoints returns an array made with new[], released below.
        IntPoint* points = LinePoints(x0, y0, x1, y1, &n);
        if (!points)
            return;
        for (int i = 0; i < n; ++i)
            PutPixel(points[i].x, points[i].y);
        delete[] points;
    }
    Flush();
}

void TickCanvas::FillRectangle(int x, int y, int w, int h, const wxColour& colour)
{
    // Fills with the given colour, ignoring pen and mode; widths or heights of zero or less draw
    // nothing.
    int ax = std::max(x, storeX), bx = std::min(x + w - 1, storeX + storeW - 1);
    int ay = std::max(y, storeY), by = std::min(y + h - 1, storeY + storeH - 1);
    if (ax > bx || ay > by)
        return;
    for (int row = ay; row <= by; ++row) {
        unsigned char* p = &store[3 * (size_t(row - storeY) * storeW + (ax - storeX))];
        for (int col = ax; col <= bx; ++col, p += 3) {
            p[0] = colour.Red();
            p[1] = colour.Green();
            p[2] = colour.Blue();
        }
    }
    MarkDirty(ax, ay, bx, by);
    Flush();
}

void TickCanvas::DrawRectangle(int x, int y, int w, int h, const wxColour& fill)
{
    if (w <= 0 || h <= 0)
        return;
    // For w = h = 3 at (0, 0): the 1 by 1 interior at (1, 1), rows y = 0 and y = 2, then the sides
    // at x = 0 and x = 2 for y = 1. With h of 2 or less the two rows already cover everything.
    FillRectangle(x + 1, y + 1, w - 2, h - 2, fill);
    DrawLine(x, y, x + w - 1, y);
    DrawLine(x, y + h - 1, x + w - 1, y + h - 1);
    if (h > 2) {
        DrawLine(x, y + 1, x, y + h - 2);
        DrawLine(x + w - 1, y + 1, x + w - 1, y + h - 2);
    }
}

void TickCanvas::TextExtent(const char* text, const wxFont& font, int* w, int* h)
{
    GetTextExtent(wxString::FromUTF8(text ? text : ""), w, h, nullptr, nullptr, &font);
}

void TickCanvas::DrawText(const char* text, int x, int y, const wxFont& font, const wxColour& fg,
                          const wxColour& bg)
{
    int w = 0, h = 0;
    TextExtent(text, font, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    int ax = std::max(x, storeX), bx = std::min(x + w - 1, storeX + storeW - 1);
    int ay = std::max(y, storeY), by = std::min(y + h - 1, storeY + storeH - 1);
    if (ax > bx || ay > by)
        return;
    // The text is drawn on bg into a bitmap of its own extent, and only its visible rows are
    // copied into the store; pen and mode play no part.
    wxBitmap picture(w, h, 24);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(bg));
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(fg);
        dc.SetTextBackground(bg);
        dc.DrawText(wxString::FromUTF8(text), 0, 0);
    }
    wxImage image = picture.ConvertToImage();
    const unsigned char* pixels = image.GetData();
    if (!pixels)
        return;
    for (int row = ay; row <= by; ++row)
        memcpy(&store[3 * (size_t(row - storeY) * storeW + (ax - storeX))],
               pixels + 3 * (size_t(row - y) * w + (ax - x)), size_t(bx - ax + 1) * 3);
    MarkDirty(ax, ay, bx, by);
    Flush();
}

// ---- Axis labels ---------------------------------------------------------------------

namespace {

// Pixels kept free between two index labels, so that they do not read as
// one number.
const int kLabelGap = 4;

// An exponent notation as short as it reads: no trailing zeros of the
// mantissa, no plus sign and no leading zeros of the exponent ("1.60e+04"
// becomes "1.6e4").  Other texts as they are.
std::string CompactExponent(const std::string& text)
{
    size_t e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    // Trailing zeros go only after a decimal point, so "100" keeps its zeros; "2e+04" becomes
    // "2e4".
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-')
            sign = "-";
        exponent.erase(0, 1);
    }
    size_t digits = exponent.find_first_not_of('0');
    // An exponent of only zeros stays as "0": "1.5e+00" becomes "1.5e0".
    exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
    return mantissa + "e" + sign + exponent;
}

std::string Printed(const char* format, int precision, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, precision, value);
    return text;
}

} // namespace

// First the six-digit %g form with two blanks; then, from 6 digits down to 1, the %g form and the
// %e form with the same digit count, both compacted. 16000 with little room tries "16000", then
// "1.60000e+04" shortened to "1.6e4". When nothing fits, the narrowest form comes back without
// blanks and may be wider than room.
std::string TickCanvas::FitNumber(double value, int room, const wxFont& font)
{
    const std::string blanks = "  ";
    int w = 0, h = 0;
    std::string text = Printed("%.*g", 6, value) + blanks;
    TextExtent(text.c_str(), font, &w, &h);
    if (w <= room)
        return text;
    std::string narrowest;
    int narrowestWidth = 0;
    for (int digits = 6; digits >= 1; --digits) {
        // The same digits both ways: the plain one when it fits.
        for (const std::string& form : {CompactExponent(Printed("%.*g", digits, value)),
                                        CompactExponent(Printed("%.*e", digits - 1, value))}) {
            text = form + blanks;
            TextExtent(text.c_str(), font, &w, &h);
            if (w <= room)
                return text;
            TextExtent(form.c_str(), font, &w, &h);
            if (narrowest.empty() || w < narrowestWidth) {
                narrowest = form;
                narrowestWidth = w;
            }
        }
    }
    return narrowest;
}

void TickCanvas::DrawLabel(const std::string& text, int x, int y, int w, int h,
                           const wxFont& font, const wxColour& fg, const wxColour& bg)
{
    DrawText(text.c_str(), x, y, font, fg, bg);
    labels.push_back(Label{text, wxRect(x, y, w, h)});
}

void TickCanvas::DrawValueLabel(double value, int end, int y, const wxFont& font,
                                const wxColour& fg, const wxColour& bg)
{
    // The room is everything left of end; the label is right-aligned at end, never left of 0, and
    // centred on y.
    std::string text = FitNumber(value, end, font);
    int w = 0, h = 0;
    TextExtent(text.c_str(), font, &w, &h);
    DrawLabel(text, std::max(end - w, 0), y - h / 2, w, h, font, fg, bg);
}

void TickCanvas::DrawIndexLabels(const std::vector<std::pair<int, int>>& indices, int y,
                                 const wxFont& font, const wxColour& fg, const wxColour& bg)
{
    std::vector<wxRect> placed;
    for (size_t k = 0; k < indices.size(); ++k) {
        char text[32];
        snprintf(text, sizeof text, "%d", indices[k].first);
        int w = 0, h = 0;
        TextExtent(text, font, &w, &h);
        // The first label is centred on its pixel and the second is pushed right until it clears
        // the first by the gap.
        int x = std::max(indices[k].second - w / 2, 0);
        if (k == 1 && !placed.empty())
            x = std::max(x, placed[0].GetRight() + 1 + kLabelGap);
        // While exactly two are placed, a further label is dropped if it would come within the gap
        // of the first or run into the second.
        if (k >= 2 && placed.size() == 2 &&
            (x < placed[0].GetRight() + 1 + kLabelGap || x + w + kLabelGap > placed[1].GetLeft()))
            continue;
        placed.push_back(wxRect(x, y, w, h));
        DrawLabel(text, x, y, w, h, font, fg, bg);
    }
}

// ---- The picture of every plot -----------------------------------------------------

void TickCanvas::Clear()
{
    // Forgets the labels, since the picture is redrawn, and fills the whole store with the clear
    // colour.
    labels.clear();
    DrawMode kept = mode;
    mode = MODE_COPY;
    FillRectangle(storeX, storeY, storeW, storeH, clearColour);
    mode = kept;
}

void TickCanvas::DrawTicks()
{
    // Integer divisions truncating toward zero, the product formed first.
    const int ym = top + height / 2;
    // For the histogram (left 0, top 0, width 256, height 201): ym = 100 and xm = 127; the middle
    // ticks are 6 pixels long, in the current pen.
    const int xm = left + (width - 1) / 2;
    DrawLine(left, ym, left + 5, ym);
    DrawLine(right - 5, ym, right, ym);
    DrawLine(xm, top, xm, top + 5);
    DrawLine(xm, bottom - 5, xm, bottom);

    wxColour kept = pen;
    // Grey is used when no grey pen exists; the short ticks at the eighths are 3 pixels long, and
    // for i = 1 they fall at y = 25 and x = 31.
    pen = thePens[COLOUR_GREY] ? thePens[COLOUR_GREY]->GetColour() : wxColour(128, 128, 128);
    for (int i : {1, 2, 3, 5, 6, 7}) {
        const int y = top + i * height / 8;
        const int x = left + i * (width - 1) / 8;
        DrawLine(left, y, left + 2, y);
        DrawLine(right - 2, y, right, y);
        DrawLine(x, top, x, top + 2);
        DrawLine(x, bottom - 2, x, bottom);
    }
    // The caller's pen is put back after the grey ticks.
    pen = kept;
}

void TickCanvas::DrawMarker(int i)
{
    // A full-height column at left + i in the current pen and mode; drawing it twice in
    // exclusive-or removes it.
    DrawLine(left + i, top, left + i, bottom);
}
