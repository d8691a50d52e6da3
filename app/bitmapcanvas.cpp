/*
 * Shows a picture window's backing store (window->store, three bytes a pixel, row after row) in a
 * scrolled canvas and draws the selection overlays into that same store. Each overlay (rectangle,
 * line, crosshair, polygon or points, picked by window->DrawMode()) is drawn by ToggleLines with
 * an XOR pen, so drawing it a second time gives the store back unchanged; RemoveLines and the
 * setters rely on this to erase before they redraw. Pixel writes go through Dirty, and the Batch
 * guard, BeginDrawing and EndDrawing gather them into one rectangle that is handed to
 * window->FlushStore once at the outermost level. SetMarkPen, RestorePen and the rebuild pair
 * share a depth counter so the overlay is hidden while an opaque mark colour is in use.
 * OnPaintEvent then blits from window->memoryDC.
 */
#include "app/app.h"
#include "app/bitmapwindow.h"
#include "app/commandids.h"
#include "base/floatingpoint.h"
#include "data/doublearray.h"
#include "data/lines.h"
#include "base/shell.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Crosshair arms reach this far to each side: past any picture.
const int CROSSHAIR_REACH = 2000;

// Writes v into out (size bytes) through FormatValue with four significant digits; used for each
// of the three crosshair values in the status line.
void ValueText(char* out, size_t size, double v)
{
    FormatValue(out, size, "%.4g", v);
}

// "  %.6g" or the names of the invalid values; "" when v is not set.
void ValueSuffix(char* out, size_t size, double v)
{
    // Tested in this order: the two unset markers give an empty suffix, a valid value prints with
    // six digits, the two named infinities print by name, and anything else prints as Invalid.
    if (v == DBL_MAX || v == -DBL_MAX)
        out[0] = 0;
    else if (IsValid(v))
        snprintf(out, size, "  %.6g", v);
    else if (v == thePlusInfinity)
        snprintf(out, size, "  +Infinity");
    else if (v == theMinusInfinity)
        snprintf(out, size, "  -Infinity");
    else
        snprintf(out, size, "  Invalid");
}

} // namespace

// markValue and mouseValue start at DBL_MAX, which ValueSuffix and ShowPosition read as not set,
// so no number is shown until one is stored.
BitmapCanvas::BitmapCanvas(BitmapFrame* frame, BitmapWindow* w)
    : wxScrolledCanvas(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE),
      window(w), markValue(DBL_MAX), mouseValue(DBL_MAX)
{
    // The paint handler blits every rectangle of the update region from the memory DC, so no
    // background erase is needed underneath it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Starts with the XOR pink pen that every overlay is drawn with; RestorePen also calls
    // ToggleLines once.
    RestorePen();
    if (theCursors[CURSOR_ARROW])
        SetCursor(*theCursors[CURSOR_ARROW]);
    Bind(wxEVT_PAINT, &BitmapCanvas::OnPaintEvent, this);
    Bind(wxEVT_LEFT_DOWN, &BitmapCanvas::OnMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &BitmapCanvas::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DCLICK, &BitmapCanvas::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DOWN, &BitmapCanvas::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_UP, &BitmapCanvas::OnMouseEvent, this);
    Bind(wxEVT_MOTION, &BitmapCanvas::OnMouseEvent, this);
    Bind(wxEVT_CHAR, &BitmapCanvas::OnCharEvent, this);
    // An empty handler still counts as handling the event: the toolkit asserts when a window that
    // held the mouse loses it and the event goes unhandled.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    // One scroll unit is one pixel and the virtual size is the picture's size, so a scroll
    // position is a picture coordinate, which OnPaintEvent relies on.
    SetScrollRate(1, 1);
    SetVirtualSize(window->width, window->height);
}

BitmapCanvas::~BitmapCanvas()
{
    // The canvas must give back a captured mouse before it is destroyed.
    ReleaseMouseIfCaptured();
    // threePoints is owned here and allocated with new[] in SetSettings; it may be null.
    delete[] threePoints;
}

void BitmapCanvas::ReleaseMouseIfCaptured()
{
    if (HasCapture())
        ReleaseMouse();
}

// ---- Pixels of the backing store ----------------------------------------

void BitmapCanvas::PutPixel(int x, int y)
{
    // Points outside the picture, or an empty store, are ignored, so callers can pass unclipped
    // line points.
    if (x < 0 || y < 0 || x >= window->width || y >= window->height || window->store.empty())
        return;
    // Row-major offset, three bytes a pixel: with width 100, pixel (2, 1) starts at byte 3 * 102 =
    // 306.
    unsigned char* p = &window->store[3 * (size_t(y) * window->width + x)];
    // In XOR mode each byte becomes b ^ c, and a second draw gives b ^ c ^ c = b back; otherwise
    // the pen colour simply replaces the byte.
    for (int c = 0; c < 3; ++c)
        p[c] = xorMode ? (unsigned char)(p[c] ^ penColour[c]) : penColour[c];
    Dirty(x, y);
}

// Takes long long so that DrawRectangleOutline can pass the far sides of a huge mark without
// overflow; it always paints the plain pen colour, never XOR.
void BitmapCanvas::SetPixel(long long x, long long y)
{
    if (x < 0 || y < 0 || x >= window->width || y >= window->height || window->store.empty())
        return;
    unsigned char* p = &window->store[3 * (size_t(y) * window->width + size_t(x))];
    for (int c = 0; c < 3; ++c)
        p[c] = penColour[c];
    Dirty(int(x), int(y));
}

// Outside any batch (depth 0) a single pixel is flushed at once; inside one, the pixel only grows
// the bounding box flushed later.
void BitmapCanvas::Dirty(int x, int y)
{
    if (drawDepth == 0) {
        window->FlushStore(x, y, x, y);
        return;
    }
    dirtyX0 = std::min(dirtyX0, x);
    dirtyY0 = std::min(dirtyY0, y);
    dirtyX1 = std::max(dirtyX1, x);
    dirtyY1 = std::max(dirtyY1, y);
}

// The box is reset to INT_MAX / INT_MIN when a batch starts, so dirtyX0 <= dirtyX1 holds only once
// some pixel was marked; an empty batch flushes nothing.
void BitmapCanvas::FlushDirty()
{
    if (dirtyX0 <= dirtyX1)
        window->FlushStore(dirtyX0, dirtyY0, dirtyX1, dirtyY1);
}

namespace {
// Collects the dirty rectangle of one shape and flushes it once.
struct Batch {
    // Only the outermost Batch resets the box and only its destructor flushes, so a DrawMark
    // nested in DrawPolygon nested in ToggleLines costs one FlushStore call.
    explicit Batch(BitmapCanvas* c, int& depth, int& x0, int& y0, int& x1, int& y1,
                   void (BitmapCanvas::*flush)())
        : canvas(c), depth(depth), flush(flush)
    {
        if (depth++ == 0)
            x0 = y0 = INT_MAX, x1 = y1 = INT_MIN;
    }
    ~Batch()
    {
        if (--depth == 0)
            (canvas->*flush)();
    }
    BitmapCanvas* canvas;
    int& depth;
    void (BitmapCanvas::*flush)();
};
} // namespace

// Declares a scoped Batch named batch on this canvas's dirty fields.
#define BATCH() Batch batch(this, drawDepth, dirtyX0, dirtyY0, dirtyX1, dirtyY1, &BitmapCanvas::FlushDirty)

// Records the line as the current shape in curX0..curY1 before drawing all its pixels, end points
// included.
void BitmapCanvas::DrawLine(int x0, int y0, int x1, int y1)
{
    curX0 = x0, curY0 = y0, curX1 = x1, curY1 = y1;
    BATCH();
    int n = 0;
    // LinePoints returns an array allocated with new[] and its count in n; the caller deletes it,
    // and a null result draws nothing.
    IntPoint* line = LinePoints(x0, y0, x1, y1, &n);
    if (!line)
        return;
    for (int i = 0; i < n; ++i)
        PutPixel(line[i].x, line[i].y);
    delete[] line;
}

void BitmapCanvas::DrawPoint(int x, int y)
{
    BATCH();
    PutPixel(x, y);
}

// Example: at x = 10 in a picture 50 wide the horizontal arm runs from 0 to 49; the vertical loop
// skips row y so the centre is toggled only once.
void BitmapCanvas::CrossHair(int x, int y)
{
    BATCH();
    // Both arms clipped to the picture; the point itself is drawn once so
    // that XOR leaves it marked.
    int left = std::max(0, x - CROSSHAIR_REACH), right = std::min(window->width - 1, x + CROSSHAIR_REACH);
    int top = std::max(0, y - CROSSHAIR_REACH), bottom = std::min(window->height - 1, y + CROSSHAIR_REACH);
    for (int i = left; i <= right; ++i)
        PutPixel(i, y);
    for (int j = top; j <= bottom; ++j)
        if (j != y)
            PutPixel(x, j);
}

// The same batching as the Batch guard, but across calls: each BeginDrawing needs one EndDrawing,
// and an EndDrawing at depth 0 is ignored.
void BitmapCanvas::BeginDrawing()
{
    if (drawDepth++ == 0)
        dirtyX0 = dirtyY0 = INT_MAX, dirtyX1 = dirtyY1 = INT_MIN;
}

void BitmapCanvas::EndDrawing()
{
    if (drawDepth > 0 && --drawDepth == 0)
        FlushDirty();
}

// The count is clamped to 0..POLYLINE_MAX_POINTS; the pixels are painted opaque through SetPixel,
// so a second call does not erase them.
void BitmapCanvas::DrawPointList(const PolylineSamples& list)
{
    BATCH();
    int n = std::min(std::max(list.count, 0), int(POLYLINE_MAX_POINTS));
    for (int i = 0; i < n; ++i)
        SetPixel(list.x[i], list.y[i]);
}

// Corners may arrive in any order and reach far outside the picture; they are sorted first.
void BitmapCanvas::DrawRectangleOutline(int x0, int y0, int x1, int y1)
{
    BATCH();
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Only the part of each side inside the picture is walked: a mark
    // around a point far outside costs nothing.
    long long left = std::max<long long>(x0, 0), right = std::min<long long>(x1, window->width - 1);
    long long top = std::max<long long>(y0, 0), bottom = std::min<long long>(y1, window->height - 1);
    // Example: x0 = -5000, x1 = 10 in a picture 100 wide walks x from 0 to 10 only, and SetPixel
    // drops the left side at -5000.
    for (long long x = left; x <= right; ++x) {
        SetPixel(x, y0);
        SetPixel(x, y1);
    }
    for (long long y = top; y <= bottom; ++y) {
        SetPixel(x0, y);
        SetPixel(x1, y);
    }
}

// All four coordinates negative means no rectangle is set, so nothing is drawn.
void BitmapCanvas::DrawSelectionRectangle(int x0, int y0, int x1, int y1)
{
    if (x0 < 0 && y0 < 0 && x1 < 0 && y1 < 0)
        return;
    BATCH();
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Each edge pixel once: XOR drawn twice must give the store back.
    for (int x = x0; x <= x1; ++x) {
        PutPixel(x, y0);
        if (y1 != y0)
            PutPixel(x, y1);
    }
    for (int y = y0 + 1; y < y1; ++y) {
        PutPixel(x0, y);
        if (x1 != x0)
            PutPixel(x1, y);
    }
}

// The count is clamped to 0..PIXEL_LIST_SIZE; a null list draws nothing.
void BitmapCanvas::DrawPixels(const PixelList* list)
{
    if (!list)
        return;
    BATCH();
    int n = std::min(std::max(list->count, 0), int(PIXEL_LIST_SIZE));
    for (int i = 0; i < n; ++i)
        PutPixel(list->x[i], list->y[i]);
}

// The X's corners are clipped to the picture, so near an edge the arms are uneven: at (2, 3) with
// dx = dy = 5 they come from x 0 and 7 and y 0 and 8.
void BitmapCanvas::DrawMark(int x, int y, int dx, int dy)
{
    BATCH();
    int xl = std::max(0, x - dx), xr = std::min(window->width - 1, x + dx);
    int yt = std::max(0, y - dy), yb = std::min(window->height - 1, y + dy);
    // Four arms that meet at the centre; the centre pixel is drawn by the
    // first arm only, so that a second X erases the first exactly.
    const int corners[4][2] = {{xl, yt}, {xr, yt}, {xl, yb}, {xr, yb}};
    for (int c = 0; c < 4; ++c) {
        int n = 0;
        IntPoint* line = LinePoints(corners[c][0], corners[c][1], x, y, &n);
        if (!line)
            continue;
        // Every arm but the first stops one pixel short, leaving out the centre where it ends.
        for (int i = 0; i < (c == 0 ? n : n - 1); ++i)
            PutPixel(line[i].x, line[i].y);
        delete[] line;
    }
}

// Each of the first pointCount rows (column 0 is x, column 1 is y) gets an X reaching 5 pixels
// each way.
void BitmapCanvas::DrawPointMarks(const IntField& list)
{
    if (list.IsEmpty())
        return;
    BATCH();
    for (int i = 0; i < pointCount && i < list.height; ++i)
        DrawMark(list.rows[i][0], list.rows[i][1], 5, 5);
}

// Draws the first min(pointCount, rows) vertices of list; an empty list or no points draws
// nothing.
void BitmapCanvas::DrawPolygon(const IntField& list, bool closed)
{
    if (list.IsEmpty() || pointCount <= 0)
        return;
    BATCH();
    int n = std::min(pointCount, list.height);
    // Each segment leaves out its first pixel so that shared vertices are
    // not drawn twice; the dots are then the only marks on the vertices.
    auto segment = [this](int x0, int y0, int x1, int y1) {
        int count = 0;
        IntPoint* line = LinePoints(x0, y0, x1, y1, &count);
        if (!line)
            return;
        // Both end pixels of each segment are skipped; every vertex pixel is drawn once by the
        // loops below.
        for (int i = 1; i < count - 1; ++i)
            PutPixel(line[i].x, line[i].y);
        delete[] line;
    };
    for (int i = 1; i < n; ++i)
        segment(list.rows[i - 1][0], list.rows[i - 1][1], list.rows[i][0], list.rows[i][1]);
    if (closed) {
        segment(list.rows[n - 1][0], list.rows[n - 1][1], list.rows[0][0], list.rows[0][1]);
        for (int i = 0; i < n; ++i)
            PutPixel(list.rows[i][0], list.rows[i][1]);
        // The marker is the extra last row that SetPolygon keeps beyond pointCount.
        if (markerX >= 0)
            DrawMark(markerX, markerY, 5, 5);
    } else {
        // An open polygon ends in a rubber-band segment from its last vertex to the current point
        // curX1, curY1.
        segment(list.rows[n - 1][0], list.rows[n - 1][1], curX1, curY1);
        for (int i = 0; i < n; ++i)
            PutPixel(list.rows[i][0], list.rows[i][1]);
    }
}

// The only place that draws the current overlay by draw mode; with the XOR pen the same call both
// shows and hides it, so the selection fields must still describe what is drawn when it is called
// to hide.
void BitmapCanvas::ToggleLines()
{
    BATCH();
    switch (window->DrawMode()) {
    case DRAW_RECTANGLE:
        DrawSelectionRectangle(curX0, curY0, curX1, curY1);
        break;
    case DRAW_LINE:
        // A line is drawn when either start coordinate is set; a crosshair below needs both.
        if (curX0 >= 0 || curY0 >= 0) {
            int x0 = curX0, y0 = curY0, x1 = curX1, y1 = curY1;
            // The start point sits on the line: drawing the line without
            // its first pixel and the point once keeps XOR reversible.
            int n = 0;
            IntPoint* line = LinePoints(x0, y0, x1, y1, &n);
            if (line) {
                for (int i = 1; i < n; ++i)
                    PutPixel(line[i].x, line[i].y);
                delete[] line;
            }
            PutPixel(x0, y0);
        }
        break;
    case DRAW_CROSSHAIR:
        if (curX1 >= 0 && curY1 >= 0)
            CrossHair(curX1, curY1);
        break;
    case DRAW_POLYGON:
        DrawPolygon(points, polygonClosed);
        break;
    case DRAW_POINTS:
        DrawPointMarks(points);
        break;
    }
}

// The overlay is toggled off while the fields still describe it; resetting them first would leave
// it in the store.
void BitmapCanvas::RemoveLines()
{
    ToggleLines();
    curX0 = curX1 = curY0 = curY1 = -1;
    selX0 = selX1 = selY0 = selY1 = -1;
    pointCount = 0;
    polygonClosed = false;
    markerX = markerY = -1;
    points.Clear();
}

// Only the outermost call hides the overlay; the mark colour is taken at every depth.
void BitmapCanvas::SetMarkPen()
{
    // Nested pens share the outer one's hidden selection: toggling the
    // lines again with the plain pen would paint them into the picture.
    if (markPenDepth++ == 0)
        ToggleLines();
    TakeMarkColour();
}

// Opaque pen in the palette colour of entry GREY_MARK, read from three 256-entry planes starting
// at offsets 1, 257 and 513.
void BitmapCanvas::TakeMarkColour()
{
    xorMode = false;
    penColour[0] = window->palette[1 + GREY_MARK];
    penColour[1] = window->palette[257 + GREY_MARK];
    penColour[2] = window->palette[513 + GREY_MARK];
}

// An inner call only unwinds one level; the outermost one returns to the XOR pen and redraws the
// overlay that SetMarkPen hid.
void BitmapCanvas::RestorePen()
{
    if (markPenDepth > 1) {
        --markPenDepth;
        return;
    }
    markPenDepth = 0;
    // Pen 9 has colour 12 in the application's pen table; the fixed pink is used while the pens
    // are not created.
    const wxColour pink = thePens[9] ? thePens[9]->GetColour() : wxColour(255, 128, 192);
    penColour[0] = pink.Red();
    penColour[1] = pink.Green();
    penColour[2] = pink.Blue();
    xorMode = true;
    ToggleLines();
}

// With a mark pen active the overlay is already hidden, and toggling it would draw it instead.
void BitmapCanvas::HideLinesForRebuild()
{
    if (markPenDepth == 0)
        ToggleLines();
}

// At depth 0 RestorePen sets the XOR pen again and draws the overlay into the new store.
void BitmapCanvas::ShowLinesAfterRebuild()
{
    if (markPenDepth == 0) {
        RestorePen();
        return;
    }
    // The selection stays hidden until the outer pen is restored; the
    // marks take the colour of the palette the new store was drawn with.
    TakeMarkColour();
}

// As defined here both leave the point unchanged: canvas pixels are the data coordinates.
void BitmapCanvas::ToData(int*, int*) {}
void BitmapCanvas::FromData(int*, int*) {}

void BitmapCanvas::ToDataRect(int* x0, int* y0, int* x1, int* y1)
{
    ToData(x0, y0);
    ToData(x1, y1);
}

void BitmapCanvas::FromDataRect(int* x0, int* y0, int* x1, int* y1)
{
    FromData(x0, y0);
    FromData(x1, y1);
}

// The five window flags are compared with the global theDrawModes; when any differ, the overlay is
// removed while the old flags still pick its shape, and only then are the flags copied.
void BitmapCanvas::SyncDrawMode()
{
    int* flags[DRAW_MODE_COUNT] = {&window->drawLine, &window->drawRectangle, &window->drawCrosshair,
                                   &window->drawPolygon, &window->drawPoints};
    bool differ = false;
    for (int i = 0; i < DRAW_MODE_COUNT; ++i)
        differ |= *flags[i] != theDrawModes[i];
    if (!differ)
        return;
    RemoveLines();
    for (int i = 0; i < DRAW_MODE_COUNT; ++i)
        *flags[i] = theDrawModes[i];
}

// Every mouse event is allowed here.
bool BitmapCanvas::AllowMouseEvent(wxMouseEvent&) { return true; }

// ---- Painting and sizing ----------------------------------------------------

void BitmapCanvas::OnPaintEvent(wxPaintEvent&)
{
    // The paint DC is made even when there is nothing to blit.
    wxPaintDC dc(this);
    if (!window->memoryDC)
        return;
    // Update rectangles are in window coordinates; adding the scroll origin gives store
    // coordinates, so scrolled to (100, 40) a rectangle at (0, 0) is blitted from (100, 40).
    wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
        wxRect r = it.GetRect();
        dc.Blit(r.x, r.y, r.width, r.height, window->memoryDC, r.x + origin.x, r.y + origin.y);
    }
}

// Client size is capped at 80% of the frame's largest client size per side. Example: largest
// 1000x800 and picture 1200x500 give limit 800x640, only the width is cut, and the final client
// size is 800x518.
void BitmapCanvas::SetMyScrollbars()
{
    ChildFrame* frame = window->frame;
    int maxW = 0, maxH = 0;
    frame->GetMaxClientSize(&maxW, &maxH);
    int limitW = int(maxW * 0.8), limitH = int(maxH * 0.8);
    int w = window->width, h = window->height;
    bool cutW = w > limitW, cutH = h > limitH;
    if (cutW)
        w = limitW;
    if (cutH)
        h = limitH;
    // 18 is added to the side that is not cut when exactly one side is cut; with both or neither
    // cut nothing is added.
    int addW = cutH && !cutW ? 18 : 0, addH = cutW && !cutH ? 18 : 0;
    frame->SetClientSize(w + 30, h + 30);
    SetScrollbars(1, 1, window->width, window->height, 0, 0);
    window->sized = true;
    frame->SetClientSize(w + addW, h + addH);
}

// ---- Selection getters ------------------------------------------------------

bool BitmapCanvas::GetRectangle(int* x0, int* y0, int* x1, int* y1)
{
    *x0 = *y0 = *x1 = *y1 = -1;
    // Outputs are -1 and the result false unless the frame is in rectangle mode and a selection is
    // set; corners come back sorted.
    if (!window->drawRectangle || selX0 < 0)
        return false;
    *x0 = std::min(selX0, selX1), *x1 = std::max(selX0, selX1);
    *y0 = std::min(selY0, selY1), *y1 = std::max(selY0, selY1);
    return true;
}

// Unlike the rectangle, the line keeps its direction: start and end are not sorted.
bool BitmapCanvas::GetLine(int* x0, int* y0, int* x1, int* y1)
{
    *x0 = *y0 = *x1 = *y1 = -1;
    if (!window->drawLine || selX0 < 0)
        return false;
    *x0 = selX0, *y0 = selY0, *x1 = selX1, *y1 = selY1;
    return true;
}

bool BitmapCanvas::GetCrosshair(int* x, int* y)
{
    *x = *y = -1;
    if (!window->drawCrosshair || selX1 < 0)
        return false;
    *x = selX1, *y = selY1;
    return true;
}

// All six outputs are -1 unless crosshair mode has three points; their values are not returned.
bool BitmapCanvas::GetThreePoints(int* x0, int* y0, int* x1, int* y1, int* x2, int* y2)
{
    int* out[6] = {x0, y0, x1, y1, x2, y2};
    for (int* p : out)
        *p = -1;
    if (!window->drawCrosshair || !threePoints)
        return false;
    for (int i = 0; i < 3; ++i)
        *out[2 * i] = threePoints[i].x, *out[2 * i + 1] = threePoints[i].y;
    return true;
}

// A copy of the points in polygon or points mode, otherwise the shared IntField::Result() emptied.
IntField& BitmapCanvas::GetPointList()
{
    if ((window->drawPolygon || window->drawPoints) && !points.IsEmpty())
        return points.Copy();
    IntField& result = IntField::Result();
    result.Clear();
    return result;
}

bool BitmapCanvas::HasCrosshair()
{
    int x, y;
    return GetCrosshair(&x, &y) && x >= 0 && y >= 0;
}

bool BitmapCanvas::HasRectangle()
{
    int x0, y0, x1, y1;
    // A rectangle of a single point does not count as one.
    return GetRectangle(&x0, &y0, &x1, &y1) && x0 >= 0 && y0 >= 0 && (x0 != x1 || y0 != y1);
}

bool BitmapCanvas::HasLine()
{
    int x0, y0, x1, y1;
    return GetLine(&x0, &y0, &x1, &y1) && x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 &&
           (x0 != x1 || y0 != y1);
}

// Rows of (x, y), tried in order: a rectangle gives its four corners (x0,y0), (x1,y0), (x0,y1),
// (x1,y1), a line its two ends, a crosshair its centre, and otherwise the picked points.
IntField& BitmapCanvas::GetSelectionPoints()
{
    int x0, y0, x1, y1;
    IntField& result = IntField::Result();
    if (GetRectangle(&x0, &y0, &x1, &y1)) {
        result.Create(2, 4, false);
        if (!result.IsEmpty()) {
            const int xy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
            for (int i = 0; i < 4; ++i)
                result.rows[i][0] = xy[i][0], result.rows[i][1] = xy[i][1];
        }
        return result;
    }
    if (GetLine(&x0, &y0, &x1, &y1)) {
        result.Create(2, 2, false);
        if (!result.IsEmpty())
            result.rows[0][0] = x0, result.rows[0][1] = y0, result.rows[1][0] = x1, result.rows[1][1] = y1;
        return result;
    }
    if (GetCrosshair(&x0, &y0)) {
        result.Create(2, 1, false);
        if (!result.IsEmpty())
            result.rows[0][0] = x0, result.rows[0][1] = y0;
        return result;
    }
    return GetPickedPoints();
}

// Set through RegisterAreaDialog; while null, AskArea returns false without asking.
static AreaDialog theAreaDialog = nullptr;

void RegisterAreaDialog(AreaDialog dialog)
{
    theAreaDialog = dialog;
}

bool BitmapCanvas::AskArea(int* x0, int* y0, int* x1, int* y1)
{
    if (!theAreaDialog)
        return false;
    // The dialog starts at the whole picture in data coordinates, sorted, and its answer is
    // converted back to canvas coordinates.
    int ax0 = 0, ay0 = 0, ax1 = window->width - 1, ay1 = window->height - 1;
    ToData(&ax0, &ay0);
    ToData(&ax1, &ay1);
    if (ax0 > ax1)
        std::swap(ax0, ax1);
    if (ay0 > ay1)
        std::swap(ay0, ay1);
    if (!theAreaDialog(window->frame, &ax0, &ay0, &ax1, &ay1))
        return false;
    FromData(&ax0, &ay0);
    FromData(&ax1, &ay1);
    *x0 = ax0, *y0 = ay0, *x1 = ax1, *y1 = ay1;
    return true;
}

bool BitmapCanvas::GetRectangleOrAsk(int* x0, int* y0, int* x1, int* y1)
{
    if (HasRectangle())
        return GetRectangle(x0, y0, x1, y1);
    if (!AskArea(x0, y0, x1, y1))
        return false;
    // Asked corners are sorted as a stored rectangle's are; GetLineOrAsk leaves them as typed.
    if (*x0 > *x1)
        std::swap(*x0, *x1);
    if (*y0 > *y1)
        std::swap(*y0, *y1);
    return true;
}

bool BitmapCanvas::GetLineOrAsk(int* x0, int* y0, int* x1, int* y1)
{
    if (HasLine())
        return GetLine(x0, y0, x1, y1);
    return AskArea(x0, y0, x1, y1);
}

static MultiPointDialogHook theMultiPointDialog = nullptr;

void RegisterMultiPointDialog(MultiPointDialogHook dialog)
{
    theMultiPointDialog = dialog;
}

// With no picked points and a dialog registered, asks for points bounded by the picture; a
// cancelled dialog gives an empty result.
IntField& BitmapCanvas::GetPickedPoints()
{
    IntField& picked = GetPointList();
    if (!picked.IsEmpty() || !theMultiPointDialog)
        return picked;
    IntField typed;
    DoubleArray noValues;
    int accepted = theMultiPointDialog(window->frame, typed, noValues, 0, 1, 0, 0,
                                       window->width - 1, window->height - 1);
    IntField& result = IntField::Result();
    result.Clear();
    if (accepted)
        result = typed;
    return result;
}

// ---- Selection setters ------------------------------------------------------

bool BitmapCanvas::SetRectangle(int x0, int y0, int x1, int y1)
{
    // Each setter refuses when its mode flag is off; otherwise it erases the old overlay, sets the
    // current shape, draws it in XOR, then records the selection.
    if (!window->drawRectangle)
        return false;
    RemoveLines();
    curX0 = x0, curY0 = y0, curX1 = x1, curY1 = y1;
    ToggleLines();
    selX0 = x0, selY0 = y0, selX1 = x1, selY1 = y1;
    return true;
}

bool BitmapCanvas::SetLine(int x0, int y0, int x1, int y1)
{
    if (!window->drawLine)
        return false;
    RemoveLines();
    curX0 = x0, curY0 = y0, curX1 = x1, curY1 = y1;
    ToggleLines();
    selX0 = x0, selY0 = y0, selX1 = x1, selY1 = y1;
    return true;
}

bool BitmapCanvas::SetCrosshair(int x, int y)
{
    if (!window->drawCrosshair)
        return false;
    RemoveLines();
    curX0 = curX1 = x, curY0 = curY1 = y;
    ToggleLines();
    selX0 = selX1 = x, selY0 = selY1 = y;
    return true;
}

bool BitmapCanvas::SetPolygon(const IntField& list)
{
    if (!window->drawPolygon)
        return false;
    RemoveLines();
    // An empty list or one narrower than two columns still clears the old selection and reports
    // success.
    if (list.IsEmpty() || list.width < 2)
        return true;
    points = list.Copy();
    // The last row is the marker, not a vertex: five rows give a closed polygon of four vertices
    // plus the marker at row 4.
    pointCount = points.height - 1;
    polygonClosed = true;
    markerX = points.rows[points.height - 1][0];
    markerY = points.rows[points.height - 1][1];
    ToggleLines();
    return true;
}

bool BitmapCanvas::SetPoints(const IntField& list)
{
    if (!window->drawPoints)
        return false;
    RemoveLines();
    if (list.IsEmpty() || list.width < 2)
        return true;
    points = list.Copy();
    // Unlike the polygon, every row is a point.
    pointCount = points.height;
    ToggleLines();
    return true;
}

bool BitmapCanvas::SetPointList(const IntField& list)
{
    return window->drawPoints ? SetPoints(list) : SetPolygon(list);
}

bool BitmapCanvas::SetLineOrRectangle(int x0, int y0, int x1, int y1)
{
    return window->drawLine ? SetLine(x0, y0, x1, y1) : SetRectangle(x0, y0, x1, y1);
}

// Picks the shape by draw mode: a crosshair uses the first row, and line or rectangle mode needs
// at least two rows.
bool BitmapCanvas::SetSelection(const IntField& list)
{
    if (list.IsEmpty() || list.width < 2)
        return false;
    switch (window->DrawMode()) {
    case DRAW_POINTS:
        return SetPoints(list);
    case DRAW_POLYGON:
        return SetPolygon(list);
    case DRAW_CROSSHAIR:
        return SetCrosshair(list.rows[0][0], list.rows[0][1]);
    default:
        if (list.height < 2)
            return false;
        return SetLineOrRectangle(list.rows[0][0], list.rows[0][1], list.rows[1][0], list.rows[1][1]);
    }
}

// Copies the whole selection state into out; of the three points only the positions are kept.
void BitmapCanvas::GetSettings(CanvasSettings* out)
{
    out->selX0 = selX0, out->selY0 = selY0, out->selX1 = selX1, out->selY1 = selY1;
    out->curX0 = curX0, out->curY0 = curY0, out->curX1 = curX1, out->curY1 = curY1;
    out->listGrowth = listGrowth;
    for (int i = 0; i < 3; ++i) {
        out->threeX[i] = threePoints ? threePoints[i].x : -1;
        out->threeY[i] = threePoints ? threePoints[i].y : -1;
    }
    memcpy(out->statusSuffix, statusSuffix, sizeof statusSuffix);
    out->markValue = markValue, out->mouseValue = mouseValue;
    if (points.IsEmpty())
        out->points.Clear();
    else
        out->points = points.Copy();
    out->pointCount = pointCount;
    out->polygonClosed = polygonClosed, out->rectangleFollowing = rectangleFollowing;
    out->lineFollowing = lineFollowing;
    out->markerX = markerX, out->markerY = markerY;
}

void BitmapCanvas::SetSettings(const CanvasSettings& in)
{
    selX0 = in.selX0, selY0 = in.selY0, selX1 = in.selX1, selY1 = in.selY1;
    curX0 = in.curX0, curY0 = in.curY0, curX1 = in.curX1, curY1 = in.curY1;
    listGrowth = in.listGrowth;
    // threeX[0] == -1 marks a record without three points.
    if (in.threeX[0] == -1) {
        delete[] threePoints;
        threePoints = nullptr;
    } else {
        if (!threePoints)
            threePoints = new (std::nothrow) ThreePoints[3];
        // The values are not part of the record: unset until the data
        // window sets them again, so the status line shows no stale number.
        for (int i = 0; threePoints && i < 3; ++i)
            threePoints[i] = {in.threeX[i], in.threeY[i], DBL_MAX};
    }
    memcpy(statusSuffix, in.statusSuffix, sizeof statusSuffix);
    // The copied suffix is cut at the buffer's end so that it always ends in NUL.
    statusSuffix[sizeof statusSuffix - 1] = 0;
    markValue = in.markValue, mouseValue = in.mouseValue;
    if (in.points.IsEmpty())
        points.Clear();
    else
        points = in.points.Copy();
    // pointCount is clamped to the rows actually copied, and is 0 for an empty list.
    pointCount = std::min(in.pointCount, points.IsEmpty() ? 0 : points.height);
    polygonClosed = in.polygonClosed, rectangleFollowing = in.rectangleFollowing;
    lineFollowing = in.lineFollowing;
    markerX = in.markerX, markerY = in.markerY;
}

// Copies this canvas's selection to destination's canvas after checking it fits; in points mode
// the points are added to the destination's own, otherwise they replace its selection.
bool BitmapCanvas::CopySelectionTo(BitmapWindow* destination)
{
    BitmapCanvas* d = destination ? destination->canvas : nullptr;
    if (!d)
        return false;
    auto refuse = [this] {
        ThisMessageBox(window->frame, "Selection does not fit to Destination",
                       window->DisplayedTitle().utf8_str(), MSG_ERROR);
        return false;
    };
    // A closed polygon also carries its marker row, so one row more is checked and copied.
    int n = points.IsEmpty() ? 0 : std::min(pointCount + (polygonClosed ? 1 : 0), points.height);
    for (int i = 0; i < n; ++i)
        if (points.rows[i][0] >= destination->width || points.rows[i][1] >= destination->height)
            return refuse();
    // Rectangles, lines and crosshairs are checked as well: a selection
    // beyond the destination would make its operations read outside it.
    const int xs[2] = {curX0, curX1}, ys[2] = {curY0, curY1};
    for (int i = 0; i < 2; ++i)
        if (xs[i] >= destination->width || ys[i] >= destination->height)
            return refuse();
    if (window->drawPoints) {
        int own = d->points.IsEmpty() ? 0 : std::min(d->pointCount, d->points.height);
        IntField joined(2, own + n, false, 0);
        if (joined.IsEmpty())
            return false;
        for (int i = 0; i < own; ++i)
            joined.rows[i][0] = d->points.rows[i][0], joined.rows[i][1] = d->points.rows[i][1];
        for (int i = 0; i < n; ++i)
            joined.rows[own + i][0] = points.rows[i][0], joined.rows[own + i][1] = points.rows[i][1];
        // RemoveLines erases the destination's overlay in its old mode, before the mode flags are
        // copied from this window below.
        d->RemoveLines();
        d->points = joined;
        d->pointCount = own + n;
    } else {
        d->RemoveLines();
        d->selX0 = selX0, d->selY0 = selY0, d->selX1 = selX1, d->selY1 = selY1;
        d->curX0 = curX0, d->curY0 = curY0, d->curX1 = curX1, d->curY1 = curY1;
        d->polygonClosed = polygonClosed;
        d->markerX = markerX, d->markerY = markerY;
        if (!points.IsEmpty())
            d->points = points.Copy();
        // The list is sized from the count, so that the next vertex added
        // there lands inside it.
        d->pointCount = d->points.IsEmpty() ? 0 : std::min(pointCount, d->points.height);
        // Example: a copied list of 30 rows gives a growth step of 6; an empty one gives 2.
        d->listGrowth = std::max(2, d->points.IsEmpty() ? 2 : d->points.height / 6 + 1);
    }
    destination->drawLine = window->drawLine;
    destination->drawRectangle = window->drawRectangle;
    destination->drawCrosshair = window->drawCrosshair;
    destination->drawPolygon = window->drawPolygon;
    destination->drawPoints = window->drawPoints;
    // The mode flags now match the source, so the copied selection is drawn in its shape.
    d->ToggleLines();
    return true;
}

bool BitmapCanvas::ApplyPointsToImage(const IntField& points)
{
    // The image is rebuilt only when MarkPolygon reports success.
    if (!window->displayBytes.MarkPolygon(points))
        return false;
    window->RecreateBitmap(false);
    return true;
}

// ---- Status line ------------------------------------------------------------

void BitmapCanvas::ShowPosition(int x, int y)
{
    // Status field 1 holds the shape, field 2 the picture size with statusSuffix, and field 3 the
    // mouse position unless x and y are both INT_MIN.
    char text[200];
    int mode = window->DrawMode();
    int x0 = curX0, y0 = curY0, x1 = curX1, y1 = curY1;
    if (mode == DRAW_RECTANGLE)
        ToDataRect(&x0, &y0, &x1, &y1);
    else
        ToData(&x0, &y0), ToData(&x1, &y1);
    if (mode == DRAW_CROSSHAIR) {
        // The three values are shown only when the first one is set; otherwise the crosshair
        // centre with markValue is shown.
        if (threePoints && threePoints[0].value != DBL_MAX && threePoints[0].value != -DBL_MAX) {
            char v[3][24];
            for (int i = 0; i < 3; ++i)
                ValueText(v[i], sizeof v[i], threePoints[i].value);
            snprintf(text, sizeof text, "[%d:%d, %s]  [%d:%d, %s]  [%d:%d, %s]", threePoints[0].x,
                     threePoints[0].y, v[0], threePoints[1].x, threePoints[1].y, v[1], threePoints[2].x,
                     threePoints[2].y, v[2]);
        } else {
            char suffix[40];
            ValueSuffix(suffix, sizeof suffix, markValue);
            snprintf(text, sizeof text, "[%d:%d]%s", x1, y1, suffix);
        }
    } else {
        const char* format = mode == DRAW_LINE ? "(%d:%d) (%d:%d)    (%d:%d) %dx%d"
                                               : "[%d:%d] [%d:%d]    [%d:%d] %dx%d";
        // Example in line mode: (2,3) to (10,7) gives middle (6:5) and size 9x5, both ends
        // counted.
        snprintf(text, sizeof text, format, x0, y0, x1, y1, (x0 + x1) / 2, (y0 + y1) / 2,
                 std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1);
    }
    window->SetStatusText(text, 1);
    snprintf(text, sizeof text, "%dx%d%s", window->width, window->height, statusSuffix);
    window->SetStatusText(text, 2);
    if (x == INT_MIN && y == INT_MIN)
        return;
    ToData(&x, &y);
    char suffix[40];
    ValueSuffix(suffix, sizeof suffix, mouseValue);
    snprintf(text, sizeof text, "(%d:%d)%s", x, y, suffix);
    window->SetStatusText(text, 3);
}

// ---- Keys -------------------------------------------------------------------

void BitmapCanvas::OnCharEvent(wxKeyEvent& event)
{
    ProtocolPrintf("\n in");
    int key = event.GetKeyCode();
    // 'r' or 'R' refreshes the view through the frame's menu command; Skip lets the key reach
    // other handlers as well.
    if ((key == 'r' || key == 'R') && window->frame)
        window->frame->OnMenuCommand(M_VIEW_REFRESH);
    event.Skip();
}
