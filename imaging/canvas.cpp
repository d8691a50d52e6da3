// The canvas of the image and 2D-data window: its mouse road (pending
// two-window operations first, then the three-point record, the mask pen
// and the sub-scan unwrapping), the centred coordinates of frequency data
// and the status line.
#include "imaging/databitmap.h"

#include "app/app.h"
#include "data/arrays.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "dialogs/orderdialog.h"
#include "imaging/hookswindow.h"

#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

// Images and 2D data other than spectra carry values of their own at each
// pixel; pictures, spectra and step functions show display values.
bool HasPixelValues(const DataBitmapWindow& w)
{
    int kind = w.Kind();
    return kind == DBW_IMAGE || (kind == DBW_DATA && w.data.kind != KIND_FREQUENCY);
}

// True only for 2D data of the frequency kind. This is the one case where ToData and FromData
// shift coordinates and where StatusValues gives a reference value from the display bytes.
bool IsFrequency(const DataBitmapWindow& w)
{
    return w.Kind() == DBW_DATA && w.data.kind == KIND_FREQUENCY;
}

// The value of an image or 2D-data window at (x, y); +DBL_MAX (no value)
// while a command holds the field or outside it.
double PixelValue(const DataBitmapWindow& w, int x, int y)
{
    // Each branch checks the bounds against the field's own width and height, not the window's. A
    // field that is smaller than the window, or empty, therefore gives DBL_MAX instead of being
    // read out of range.
    if (w.Kind() == DBW_IMAGE && x >= 0 && y >= 0 && x < w.image.width && y < w.image.height)
        return w.image.rows[y][x];
    if (w.Kind() == DBW_DATA && x >= 0 && y >= 0 && x < w.data.width && y < w.data.height)
        return w.data.rows[y][x];
    return DBL_MAX;
}

// IsOk is tested before the bounds, so an empty or failed field never has its rows indexed.
// DBL_MAX is the same no-value marker that PixelValue returns.
double ByteValue(const ByteField& f, int x, int y)
{
    if (f.IsOk() && x >= 0 && y >= 0 && x < f.width && y < f.height)
        return f.rows[y][x];
    return DBL_MAX;
}

// Used for the step-function window, where the cursor value comes from the double field and the
// reference value comes from the byte image.
double DataValue(const DoubleField& f, int x, int y)
{
    if (f.IsOk() && x >= 0 && y >= 0 && x < f.width && y < f.height)
        return f.rows[y][x];
    return DBL_MAX;
}

// wxIsBusy is true while a busy cursor is active, as during the unwrapping scan. The callers use
// it to avoid replacing the hourglass with the cross cursor.
bool Busy() { return wxIsBusy(); }

} // namespace

DataBitmapCanvas::DataBitmapCanvas(DataBitmapFrame* frame, DataBitmapWindow* w)
    : BitmapCanvas(frame, w)
{
    Bind(wxEVT_ENTER_WINDOW, &DataBitmapCanvas::OnMouseEvent, this);
    // Every window gets the record: a window whose kind changes in place
    // keeps its canvas, and the tilt and phase-shift removals read it.
    threePoints = new (std::nothrow) ThreePoints[3];
    double value = PixelValue(*w, 0, 0);
    // A failed nothrow allocation leaves threePoints null. The loop is then skipped, and OwnEvent
    // and UpdateStatusLabel both test the pointer before using the record.
    for (int i = 0; threePoints && i < 3; ++i)
        threePoints[i] = {0, 0, value};
}

// Frequency data is shown with zero frequency at the centre. For a width of 256, canvas x 128
// becomes 0 and x 0 becomes -128. For a width of 5, the half is 2, so 0..4 map to -2..2. FromData
// adds the same integer half back, so the two are exact inverses.
void DataBitmapCanvas::ToData(int* x, int* y)
{
    if (!IsFrequency(*Window()))
        return;
    *x -= window->width / 2;
    *y -= window->height / 2;
}

void DataBitmapCanvas::FromData(int* x, int* y)
{
    if (!IsFrequency(*Window()))
        return;
    *x += window->width / 2;
    *y += window->height / 2;
}

// ---- Mask pen -----------------------------------------------------------------

void DataBitmapCanvas::DrawNewlyMasked(const ByteField& before, int x0, int y0)
{
    // The precondition is that `before` is a copy taken before marking, lying inside the display
    // with its corner at (x0, y0). Only pixels that are marked now but were not marked before are
    // drawn.
    const ByteField& now = window->displayBytes;
    // If the list cannot be allocated, the mask is already changed but nothing is drawn. The
    // unique_ptr frees the list on every path.
    std::unique_ptr<PixelList> list(new (std::nothrow) PixelList);
    if (!list)
        return;
    // The marks in the mark colour under a hidden selection, whatever pen
    // the caller holds: the screen shows what a redraw of the mask shows.
    SetMarkPen();
    list->count = 0;
    for (int j = 0; j < before.height; ++j)
        for (int i = 0; i < before.width; ++i) {
            int x = x0 + i, y = y0 + j;
            if (now.rows[y][x] != GREY_MARK || before.rows[j][i] == GREY_MARK)
                continue;
            list->x[list->count] = x, list->y[list->count] = y;
            // When the list fills, it is drawn and reused. The call after the loops draws whatever
            // remains.
            if (++list->count == PIXEL_LIST_SIZE) {
                DrawPixels(list.get());
                list->count = 0;
            }
        }
    DrawPixels(list.get());
    RestorePen();
}

void DataBitmapCanvas::MaskRect(int x, int y, int w, int h)
{
    ByteField& display = window->displayBytes;
    if (display.IsEmpty() || w <= 0 || h <= 0)
        return;
    // The part inside the picture, in 64 bits: x + w may pass INT_MAX.
    long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
    // Clipping example: x -3, w 10 on a width of 5 gives x0 0 and x1 min(7,5)-1 = 4, so the copy
    // is 5 columns. MarkRect still receives the unclipped rectangle.
    long long x1 = std::min<long long>((long long)x + w, display.width) - 1;
    long long y1 = std::min<long long>((long long)y + h, display.height) - 1;
    // A rectangle lying wholly outside the picture changes and draws nothing.
    if (x0 > x1 || y0 > y1)
        return;
    ByteField before = display.CopyRect(int(x0), int(y0), int(x1 - x0 + 1), int(y1 - y0 + 1));
    // The copy must come before MarkRect, because DrawNewlyMasked finds the new marks by comparing
    // against it. If the copy fails or MarkRect refuses, nothing is drawn.
    if (before.IsEmpty() || !display.MarkRect(x, y, w, h))
        return;
    DrawNewlyMasked(before, int(x0), int(y0));
}

void DataBitmapCanvas::MaskPoint(int x, int y, int n)
{
    ByteField& display = window->displayBytes;
    if (display.IsEmpty() || n < 0)
        return;
    if (n == 0) {
        if (x < 0 || y < 0 || x >= display.width || y >= display.height)
            return;
        // Freshness is taken before marking, so a pixel that was already marked is not drawn
        // again.
        bool fresh = display.rows[y][x] != GREY_MARK;
        if (display.MarkPoint(x, y) && fresh) {
            SetMarkPen();
            DrawPoint(x, y);
            RestorePen();
        }
        return;
    }
    // The disc is marked whole or not at all; only a marked one is drawn,
    // so that the screen never shows a mask the window does not have.
    if ((long long)x - n < 0 || (long long)y - n < 0 || (long long)x + n >= display.width ||
        (long long)y + n >= display.height)
        return;
    // The bounds test above keeps this (2n+1)-square inside the display. With n 2, a centre at
    // (2,2) copies the box from (0,0), while a centre at (1,2) is refused.
    ByteField before = display.CopyRect(x - n, y - n, 2 * n + 1, 2 * n + 1);
    if (before.IsEmpty() || !display.MarkDisc(x, y, n))
        return;
    DrawNewlyMasked(before, x - n, y - n);
}

void DataBitmapCanvas::PaintMask(int x, int y)
{
    DataBitmapWindow& w = *Window();
    SetMarkPen();
    // Pen example: p 5 at x 10 gives a square over columns 8..12 and a disc of radius 2 over
    // 8..12. For p 4, the square covers 8..11 but the disc still covers 8..12.
    int p = w.penWidth;
    if (w.squarePen)
        MaskRect(x - p / 2, y - p / 2, p, p);
    else
        MaskPoint(x, y, p / 2);
    RestorePen();
}

// ---- Sub-scan unwrapping of a step function --------------------------------

bool DataBitmapCanvas::SubScanUnwrap(int x, int y, int x0, int y0, int x1, int y1, bool scan2D,
                                     ChildFrame* parent)
{
    DataBitmapWindow& w = *Window();
    // The marked pixels are taken before the scan so they can be laid back onto the new display
    // after it.
    ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    if (mask.IsEmpty())
        return false;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // The seed must lie inside both the order image and the data, since the order is read from the
    // image at the click.
    if (x < 0 || y < 0 || x >= w.image.width || y >= w.image.height || x >= w.data.width ||
        y >= w.data.height)
        return false;
    // An order of zero at the click is proposed as 127. A negative result from the dialog means
    // nothing is scanned and false is returned.
    int proposed = w.image.rows[y][x] ? w.image.rows[y][x] : 127;
    int order = OrderDialog(parent, proposed, w.palette);
    if (order < 0)
        return false;
    bool grown;
    {
        // The busy cursor lasts only for the scan, so it is gone before any error box opens.
        wxBusyCursor busy(wxHOURGLASS_CURSOR);
        // The window's subScan2D flag chooses the rectangular scan; otherwise the spiral is used.
        // The status line shows this choice as "2D" or "SP".
        grown = scan2D
                    ? w.data.StepFunctionScanRect(w.image, mask, x, y, x0, y0, x1, y1, order, thePi)
                    : w.data.StepFunctionSpiralRect(w.image, mask, x, y, x0, y0, x1, y1, order,
                                                    thePi);
    }
    if (!grown)
        ThisMessageBox(parent, "An Error Occured During Unwrapping",
                       parent->window->DisplayedTitle().utf8_str(), MSG_ERROR);
    // The scan may have changed part of the orders before it failed: the
    // display shows what the window holds now.
    ByteField display = w.image.Copy();
    // From here on the result is true even when the scan failed. False means only that nothing was
    // attempted: no mask, the seed was outside, or the dialog was cancelled.
    if (display.IsEmpty())
        return true;
    display.SetMasked(mask, GREY_MARK);
    w.displayBytes = display;
    w.RecreateBitmap(false);
    w.saved = 0;
    return true;
}

// ---- Mouse road ---------------------------------------------------------------

void DataBitmapCanvas::OwnEvent(wxMouseEvent& event, int x, int y)
{
    DataBitmapWindow& w = *Window();
    if (!AllowMouseEvent(event))
        return;
    int kind = w.Kind();
    bool rightEvent = event.RightDown() || event.RightUp() || event.RightDClick() ||
                      (event.Dragging() && event.RightIsDown());
    // The branches are tried in order. First, a crosshair drag released with the left button
    // records a point. Then right-button events in an inactive frame are dropped. Then a right
    // press on a step function unwraps. Finally, a right press or drag paints the mask.
    if (event.LeftUp() && dragActive && w.DrawMode() == DRAW_CROSSHAIR && HasPixelValues(w)) {
        if (threePoints) {
            // The newest point goes into slot 0 and the oldest one is dropped.
            threePoints[2] = threePoints[1];
            threePoints[1] = threePoints[0];
            threePoints[0] = {x, y, PixelValue(w, x, y)};
        }
    } else if (rightEvent && theApp().theActiveFrame != w.frame) {
        // Returning here skips the base handler as well, so the inactive frame ignores the right
        // button entirely.
        return;
    } else if (event.RightDown() && kind == DBW_STEP_FUNCTION) {
        int x0, y0, x1, y1;
        if (GetRectangleOrAsk(&x0, &y0, &x1, &y1)) {
            SubScanUnwrap(x, y, x0, y0, x1, y1, w.subScan2D != 0, w.frame);
            // The picker moved the pointer away from the click.
            wxPoint back = CalcScrolledPosition(wxPoint(x, y));
            // The pointer is put back at the clicked pixel, converted to scrolled window
            // coordinates.
            WarpPointer(back.x, back.y);
        }
    } else if ((event.RightDown() || (event.Dragging() && event.RightIsDown())) &&
               (kind == DBW_IMAGE || kind == DBW_DATA) && !dragActive &&
               w.DrawMode() != DRAW_POINTS && (w.DrawMode() != DRAW_POLYGON || polygonClosed)) {
        // The mask is not painted while a drag is active, in points mode, or while a polygon is
        // still open.
        PaintMask(x, y);
    }
    if (event.GetEventType() == wxEVT_MOTION && !Busy() && theCursors[CURSOR_CROSS])
        SetCursor(*theCursors[CURSOR_CROSS]);
    BitmapCanvas::OnEvent(event);
}

void DataBitmapCanvas::OnEvent(wxMouseEvent& event)
{
    DataBitmapWindow& w = *Window();
    // An empty window handles no mouse events at all, not even in the base class.
    if (w.width <= 0 || w.height <= 0)
        return;
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    // Positions are clamped to the picture, so a drag past the edge acts on the edge pixel. With a
    // width of 100, 130 becomes 99 and -5 becomes 0.
    int x = std::min(std::max(p.x, 0), w.width - 1);
    int y = std::min(std::max(p.y, 0), w.height - 1);
    UpdateStatusLabel(event, true);
    if (w.hooksWindow) {
        // The attached Hooks window takes every event.
        ShowPosition(x, y);
        w.hooksWindow->OnCanvasEvent(event);
        return;
    }
    bool armedElsewhere = false;
    // An event that completes a pending operation goes no further. When the flag is set instead,
    // only the base handling runs, without this canvas's own mouse road.
    if (CompleteTwoWindowOperation(*this, event, &armedElsewhere))
        return;
    if (armedElsewhere) {
        BitmapCanvas::OnEvent(event);
        return;
    }
    bool armedHere = false;
    // True when this window is itself the source of a pending two-window operation. Entering it
    // then does not set the cross cursor.
    for (DataBitmapWindow* source : {theSubtractSource, theAddSource, theMultiplySource,
                                     theDivideSource, theInsertSource, theMaskCopySource,
                                     thePaletteCopySource})
        armedHere |= source == &w;
    if (event.Entering() && !armedHere && !Busy() && theCursors[CURSOR_CROSS])
        SetCursor(*theCursors[CURSOR_CROSS]);
    OwnEvent(event, x, y);
}

// ---- Status line --------------------------------------------------------------

void DataBitmapCanvas::UpdateStatusLabel(wxMouseEvent& event, bool hasPosition)
{
    DataBitmapWindow& w = *Window();
    if (w.width <= 0 || w.height <= 0)
        return;
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    int x = std::min(std::max(p.x, 0), w.width - 1);
    int y = std::min(std::max(p.y, 0), w.height - 1);

    // The first flag that is set wins, in the order rectangle, line, crosshair, polygon, points.
    const char* letter = w.drawRectangle  ? "R"
                         : w.drawLine     ? "L"
                         : w.drawCrosshair ? "C"
                         : w.drawPolygon  ? "P"
                         : w.drawPoints   ? "M"
                                          : " ";
    int kind = w.Kind();
    // Example: a crosshair with a square pen of 5 gives "  C  S5", and with a round pen "  C  C5".
    if ((kind == DBW_IMAGE || kind == DBW_DATA) && w.hooksWindow)
        snprintf(statusSuffix, sizeof statusSuffix, "  Hooks");
    else if (kind == DBW_IMAGE || kind == DBW_DATA)
        snprintf(statusSuffix, sizeof statusSuffix, w.squarePen ? "  %s  S%d" : "  %s  C%d",
                 letter, w.penWidth);
    else if (kind == DBW_STEP_FUNCTION)
        snprintf(statusSuffix, sizeof statusSuffix, w.subScan2D ? "  %s  2D" : "  %s  SP", letter);
    else if (kind == DBW_PICTURE)
        snprintf(statusSuffix, sizeof statusSuffix, "  %s", letter);

    // The record is clamped to the current size and its values are read again on each update. It
    // therefore follows a field that has changed or been resized.
    if (threePoints) {
        if (HasPixelValues(w)) {
            for (int i = 0; i < 3; ++i) {
                ThreePoints& t = threePoints[i];
                t.x = std::min(std::max(t.x, 0), w.width - 1);
                t.y = std::min(std::max(t.y, 0), w.height - 1);
                t.value = PixelValue(w, t.x, t.y);
            }
        } else {
            threePoints[0].value = DBL_MAX;
        }
    }

    // Both values start as no value. When there is no position, for example when called from
    // ShowStatus(), they stay that way.
    mouseValue = markValue = DBL_MAX;
    if (!hasPosition)
        return;
    // The reference point follows the cursor while it is being placed.
    bool placing = event.Dragging() || event.LeftDown();
    StatusValues(x, y, placing ? x : curX1, placing ? y : curY1, &mouseValue, &markValue);
}

void DataBitmapCanvas::StatusValues(int x, int y, int rx, int ry, double* atCursor,
                                    double* atReference) const
{
    const DataBitmapWindow& w = *static_cast<const DataBitmapWindow*>(window);
    *atCursor = *atReference = DBL_MAX;
    bool refInside = rx >= 0 && ry >= 0 && rx < w.width && ry < w.height;
    // Frequency data and pictures fall to the last branch and show display bytes. Only frequency
    // data also gets a reference value there.
    if (HasPixelValues(w)) {
        *atCursor = PixelValue(w, x, y);
        if (refInside)
            *atReference = PixelValue(w, rx, ry);
    } else if (w.Kind() == DBW_STEP_FUNCTION) {
        *atCursor = DataValue(w.data, x, y);
        if (refInside)
            *atReference = ByteValue(w.image, rx, ry);
    } else {
        *atCursor = ByteValue(w.displayBytes, x, y);
        if (IsFrequency(w) && refInside)
            *atReference = ByteValue(w.displayBytes, rx, ry);
    }
}

void DataBitmapCanvas::ShowStatus(wxMouseEvent& event)
{
    if (window->width <= 0 || window->height <= 0)
        return;
    UpdateStatusLabel(event, true);
    // Unlike OnEvent, this path passes the unclamped position to ShowPosition.
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    ShowPosition(p.x, p.y);
}

void DataBitmapCanvas::ShowStatus()
{
    if (window->width <= 0 || window->height <= 0)
        return;
    // A synthetic motion event with no position refreshes the suffix and the record. INT_MIN for
    // both coordinates lies outside every picture.
    wxMouseEvent event(wxEVT_MOTION);
    UpdateStatusLabel(event, false);
    ShowPosition(INT_MIN, INT_MIN);
}
