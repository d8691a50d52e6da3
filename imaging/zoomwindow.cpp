/*
 * Shows an n-times enlargement of one rectangular area of a source DataBitmapWindow's display
 * bytes and lets masks be drawn on it that land in the source. ZoomWindow keeps the area's origin,
 * the factor and the area's size. ZoomCanvas maps every zoom pixel to a source pixel by integer
 * division by the factor plus the origin, and then through the source canvas. ZoomFrame decides,
 * by the source's kind, which commands it carries out itself and passes the rest to BitmapFrame. A
 * mask drawn here is marked both in the zoom's display and, through the source canvas, in the
 * source. ZoomCanvas::Update then reads the source's display into the view again, but only while
 * the frame's updateEnabled is set.
 */
#include "imaging/zoomwindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/preferences.h"
#include "base/shell.h"
#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/lines.h"
#include "dialogs/maskdialogs.h"
#include "imaging/command.h"
#include "imaging/databitmap.h"

#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

wxIMPLEMENT_CLASS(ZoomWindow, BitmapWindow);

// The pen width shared by all zooms: the mask width command sets it, and each zoom copies it when
// it is made and each time its frame is activated.
int theZoomPenWidth = 1;

// When set, a zoom frame coming to the front reads its view from the source again.
bool IsZoomAutoUpdate() { return PreferenceChecked(PREF_ZOOM_UPDATE); }

ZoomWindow::ZoomWindow(DataBitmapWindow* from, ByteField& zoomed, int x0, int y0, int n,
                       const unsigned char* palette)
    : BitmapWindow(zoomed, palette, from)
{
    // The zoomed bitmap must be a whole number of n-by-n blocks. For example, 300x200 with n = 4
    // gives a 75x50 source area, while a width of 302 is refused because 302 % 4 = 2. Without a
    // source the window is refused too.
    if (!ok || !from || n < 1 || width < n || height < n || width % n || height % n) {
        ok = false;
        return;
    }
    source = from;
    originX = x0;
    originY = y0;
    factor = n;
    areaWidth = width / n;
    areaHeight = height / n;
    squarePen = 1;
    subScan2D = from->subScan2D;
    displayType = from->displayType;
    spectrumOption = from->spectrumOption;
    penWidth = theZoomPenWidth;
    // The canvas is made after the frame, and Layout runs only once both exist.
    auto* f = new ZoomFrame(this);
    frame = f;
    canvas = new ZoomCanvas(f, this);
    Layout(true);
    // The title prefix uses the origin, factor and area set above, so it is built only after them.
    SetName(from->fileName.data, false);
    saved = 1;
    named = 1;
}

ZoomWindow::~ZoomWindow() { source = nullptr; }

ZoomCanvas* ZoomWindow::Canvas() const { return static_cast<ZoomCanvas*>(canvas); }

void ZoomWindow::SetName(const char* name, bool replaceExtension)
{
    int x0 = originX, y0 = originY;
    int x1 = originX + areaWidth - 1, y1 = originY + areaHeight - 1;
    // The corners are the first and last source pixels of the area. They are given in the source's
    // data coordinates when the source has a canvas, else in its display pixels.
    if (source && source->canvas) {
        source->canvas->ToData(&x0, &y0);
        source->canvas->ToData(&x1, &y1);
    }
    char text[128];
    snprintf(text, sizeof text, "Zoom %d:1 [%d:%d][%d:%d]:  ", factor, x0, y0, x1, y1);
    // The pointer is taken only after the assignment, because assigning may move the string's
    // buffer.
    prefix = text;
    titlePrefix = prefix.c_str();
    ChildWindow::SetName(name, replaceExtension);
}

void ZoomWindow::RecreateBitmap(bool resize)
{
    // A new size starts a new canvas; the selection of the old one does
    // not fit it.
    bool rebuild = resize && !sized && canvas && frame;
    // The old canvas is destroyed before the base class rebuilds the bitmap, and the frame's sizer
    // is dropped so that it holds no pointer to the destroyed canvas; a new canvas is then laid
    // out for the new size.
    if (rebuild) {
        canvas->Destroy();
        canvas = nullptr;
        frame->SetSizer(nullptr);
    }
    BitmapWindow::RecreateBitmap(resize);
    if (rebuild) {
        canvas = new ZoomCanvas(static_cast<ZoomFrame*>(frame), this);
        Layout(resize);
    }
}

// Activation is run once at construction so that the menu checks and enabled items are right from
// the start.
ZoomFrame::ZoomFrame(ZoomWindow* w) : BitmapFrame(w) { OnActivate(true); }

namespace {

// The command ids handled in this file; the same numbers appear in the enable lists of OnActivate.
enum {
    ID_PICTURE_FROM_ZOOM = 1620,
    ID_ZOOM_GROUP = 3100,
    ID_CONVERT = 3510,
    ID_PROJECTION = 5100,
    ID_ABEL_INTEGRAL = 7100,
    ID_PHASE_JUMP = 9200,
    ID_SUB_SCAN_SINGLE = 9320,
    ID_LINE_TABLE = 10110,
    ID_LINE_GRAPH = 10120,
    ID_MASK_WIDTH = 24230,
    ID_MASK_POINTS = 24315,
    ID_MASK_MINIMUM = 24410,
    ID_MASK_MAXIMUM = 24420,
    ID_MASK_INVALID = 24430,
    ID_MASK_INTERVAL = 24440,
};

// The source kinds whose values the mask commands work on.
bool MasksValues(const DataBitmapWindow& w) { return w.Kind() == DBW_IMAGE || w.Kind() == DBW_DATA; }
// Data windows whose field is of the frequency kind; most value-based commands leave them out.
bool IsFrequency(const DataBitmapWindow& w)
{
    return w.Kind() == DBW_DATA && w.data.kind == KIND_FREQUENCY;
}

// The commands that the zoom carries out itself, by the source's kind.
bool ZoomCarriesOut(const DataBitmapWindow& source, int id)
{
    // Commands not listed here return false and go to BitmapFrame. For example, the line commands
    // are refused for error windows and frequency data, and the jump command is accepted only for
    // a step function.
    switch (id) {
    case ID_PICTURE_FROM_ZOOM:
    case M_VIEW_REFRESH:
    case M_PHASE_SUB_SCAN_2D:
    case ID_SUB_SCAN_SINGLE:
    case M_MASK_SQUARE_PEN:
    case M_MASK_CIRCULAR_PEN:
        return true;
    case ID_PROJECTION:
    case ID_ABEL_INTEGRAL:
    case ID_LINE_TABLE:
    case ID_LINE_GRAPH:
        return source.Kind() != DBW_ERROR && !IsFrequency(source);
    case ID_PHASE_JUMP:
        return source.Kind() == DBW_STEP_FUNCTION;
    case M_MASK_REMOVE:
    case M_MASK_INVERT:
    case ID_MASK_WIDTH:
    case M_MASK_OUTSIDE:
    case M_MASK_INSIDE:
    case M_MASK_LINE:
    case ID_MASK_POINTS:
    case M_MASK_POLYGON:
        return MasksValues(source);
    case ID_MASK_MINIMUM:
    case ID_MASK_MAXIMUM:
    case ID_MASK_INTERVAL:
        return MasksValues(source) && !IsFrequency(source);
    case ID_MASK_INVALID:
        return source.Kind() == DBW_DATA && !IsFrequency(source);
    default:
        return false;
    }
}

// A window a command made: shown when it came out whole, else deleted.
void ShowOrDelete(ChildWindow* made)
{
    if (!made)
        return;
    if (made->IsOk())
        made->Show(true);
    else
        delete made;
}

} // namespace

void ZoomFrame::OnActivate(bool active)
{
    ZoomWindow* zoom = Zoom();
    if (!zoom || !zoom->source)
        return;
    // The toolkit reports a frame's coming to the front with a varying
    // number of activations (the showing of a new zoom with several), and
    // reading a large view again takes seconds: it is read once each time
    // the frame comes to the front from another, never again for a report
    // while it is in front already.
    const bool comesToFront = active && theApp().theActiveFrame != this;
    // comesToFront is read before the base class handles the activation.
    BitmapFrame::OnActivate(active);
    if (!active)
        return;
    DataBitmapWindow& source = *zoom->source;
    if (zoom->canvas) {
        // A new name of the source reaches the title.
        zoom->SetName(source.fileName.data, false);
        if (comesToFront) {
            // GetMaskArea clears updateEnabled before asking for an area, so this activation only
            // re-enables updates and reads nothing. The next activation from another frame reads
            // again.
            if (!updateEnabled)
                updateEnabled = true;  // the activation after a mask question
            else if (IsZoomAutoUpdate())
                zoom->Canvas()->Update(true);
        }
    }
    // A pen width typed in another zoom takes effect here on activation.
    zoom->penWidth = theZoomPenWidth;
    if (!menuBar)
        return;
    menuBar->Check(M_MASK_SQUARE_PEN, true);
    menuBar->Check(M_MASK_CIRCULAR_PEN, false);
    menuBar->Check(M_PHASE_SUB_SCAN_2D, zoom->subScan2D != 0);
    menuBar->Check(ID_SUB_SCAN_SINGLE, zoom->subScan2D == 0);
    menuBar->EnableItems(ID_PICTURE_FROM_ZOOM);
    for (int id : {int(M_EDIT_CLIP), int(M_DRAW_SELECTION_BY_COORDINATES), int(ID_CONVERT),
                   int(M_MASK), int(M_PHASE)})
        menuBar->DisableItems(id);
    // While the source has hooks, no kind-specific items are enabled.
    if (source.hooksWindow)
        return;
    // By the source's kind, the items enabled here are among those that ZoomCarriesOut accepts for
    // that kind.
    switch (source.Kind()) {
    case DBW_STEP_FUNCTION:
        for (int id : {9200, 9310, 9320, 10110, 10120})
            menuBar->EnableItems(id);
        break;
    case DBW_PICTURE:
        for (int id : {10110, 10120})
            menuBar->EnableItems(id);
        break;
    case DBW_IMAGE:
    case DBW_DATA:
        for (int id : {24130, 24210, 24230, 24310, 24315, 24320, 24330, 24340, 24140})
            menuBar->EnableItems(id);
        if (source.Kind() == DBW_DATA && !IsFrequency(source))
            menuBar->EnableItems(24430);
        if (!IsFrequency(source))
            for (int id : {24410, 24420, 24440, 10110, 10120, 5100, 7100})
                menuBar->EnableItems(id);
        break;
    default:
        break;
    }
}

bool ZoomFrame::HandlesCommand(int id) const
{
    ZoomWindow* zoom = Zoom();
    // The zoom claims the ids it carries out for its current source; every other id is decided by
    // BitmapFrame.
    if (zoom && zoom->source && ZoomCarriesOut(*zoom->source, id))
        return true;
    return BitmapFrame::HandlesCommand(id);
}

void ZoomFrame::OnMenuCommand(int id)
{
    ZoomWindow* zoom = Zoom();
    if (!zoom || !zoom->source)
        return;
    DataBitmapWindow& source = *zoom->source;
    ZoomCanvas* canvas = zoom->Canvas();
    // Ids the zoom does not carry out, or any id while there is no canvas, go to BitmapFrame
    // unchanged.
    if (!ZoomCarriesOut(source, id) || !canvas) {
        BitmapFrame::OnMenuCommand(id);
        return;
    }
    wxBusyCursor busy;
    // The title is copied, so its text stays valid while the dialogs below use it as their
    // caption.
    const std::string title(GetTitle().utf8_str());
    switch (id) {
    case M_VIEW_REFRESH:
        // The frame is in front: its activation reads nothing, the view
        // is read here once, with automatic update or without.
        BitmapFrame::OnMenuCommand(id);
        updateEnabled = true;
        // With this frame already active, this call refreshes the title and the menus but reads no
        // view.
        OnActivate(true);
        canvas->Update(true);
        break;
    case M_PHASE_SUB_SCAN_2D:
    case ID_SUB_SCAN_SINGLE:
        // 1 selects the 2D sub-scan and 0 the single one; the status suffix shows "2D" or "SP"
        // accordingly.
        zoom->subScan2D = id == M_PHASE_SUB_SCAN_2D;
        if (menuBar) {
            menuBar->Check(M_PHASE_SUB_SCAN_2D, zoom->subScan2D != 0);
            menuBar->Check(ID_SUB_SCAN_SINGLE, zoom->subScan2D == 0);
        }
        canvas->ShowStatus();
        break;
    case M_MASK_SQUARE_PEN:
    case M_MASK_CIRCULAR_PEN:
        // The status suffix shows "S" or "C" before the pen width, according to this flag.
        zoom->squarePen = id == M_MASK_SQUARE_PEN;
        if (menuBar) {
            menuBar->Check(M_MASK_SQUARE_PEN, zoom->squarePen != 0);
            menuBar->Check(M_MASK_CIRCULAR_PEN, zoom->squarePen == 0);
        }
        canvas->ShowStatus();
        break;
    case ID_MASK_WIDTH: {
        char proposal[16];
        snprintf(proposal, sizeof proposal, "%d", theZoomPenWidth);
        char* text = ThisGetTextFromUser(this, "Please Enter a Pen Width for the Mask (Must be >0)",
                                         title.c_str(), proposal, 3);
        if (!text)
            break;
        int n = 0;
        // Only a width that parses and is above zero is taken. It is stored both in this zoom and
        // in the shared width, so that other zooms take it on their next activation.
        if (ReadPenWidth(text, &n) && n > 0)
            zoom->penWidth = theZoomPenWidth = n;
        else
            ThisMessageBox(this, "Invalid Pen Width for the Mask Entered! Must be >0!", title.c_str(),
                           MSG_ERROR);
        canvas->ShowStatus();
        break;
    }
    case ID_PICTURE_FROM_ZOOM:
        PictureOfView();
        break;
    case ID_PROJECTION:
    case ID_ABEL_INTEGRAL:
    case ID_LINE_TABLE:
    case ID_LINE_GRAPH:
        LineData(id);
        break;
    case ID_PHASE_JUMP:
        AskPhaseJump(this, "Please Enter a New Jump Value for Phase Order Determination",
                     "Input Jump value", "pi");
        break;
    case ID_MASK_POINTS:
        MaskPoints();
        break;
    case M_MASK_POLYGON:
        MaskPolygon();
        break;
    case ID_MASK_INVALID:
        MaskInvalid();
        break;
    case ID_MASK_INTERVAL:
        MaskInterval();
        break;
    case M_MASK_REMOVE:
    // The area comes back in source display pixels. The source's grey marks become a mask, and its
    // bits are cleared or inverted over the area, with the source width as the row length. With
    // remap set, the source's display is made afresh and the remaining mask is laid on it.
    case M_MASK_INVERT: {
        int x0, y0, x1, y1;
        if (!zoom->GetMaskArea(&x0, &y0, &x1, &y1))
            break;
        ByteArray mask = source.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
        if (id == M_MASK_REMOVE)
            mask.ClearBitsRect(x0, y0, x1, y1, source.width);
        else
            mask.InvertBitsRect(x0, y0, x1, y1, source.width);
        zoom->ApplyMaskToSource(mask, true, x0, y0, x1, y1);
        break;
    }
    case M_MASK_LINE: {
        int x0, y0, x1, y1;
        if (!canvas->GetLineOrAsk(&x0, &y0, &x1, &y1))
            break;
        // Each line point is one source pixel. The ends are divided to block indices, and each
        // point is scaled back to its block's top-left corner; for example, with n = 4, x0 = 13
        // becomes block 3 and then pen position 12.
        const int n = zoom->factor;
        int count = 0;
        std::unique_ptr<IntPoint[]> line(LinePoints(x0 / n, y0 / n, x1 / n, y1 / n, &count));
        if (!line)
            break;
        canvas->SetMarkPen();
        for (int i = 0; i < count; ++i)
            canvas->MaskPen(line[i].x * n, line[i].y * n);
        canvas->RestorePen();
        // The view is read from the source again as a whole, so that the marks made through the
        // source canvas show up.
        updateEnabled = true;
        canvas->Update(true);
        break;
    }
    case ID_MASK_MINIMUM:
    case ID_MASK_MAXIMUM: {
        int x0, y0, x1, y1;
        if (!zoom->GetMaskArea(&x0, &y0, &x1, &y1))
            break;
        ByteArray mask;
        // These marks are added to the source's current display, with no remap.
        if (ExtremeMaskRect(source, x0, y0, x1, y1, id == ID_MASK_MINIMUM, mask))
            zoom->ApplyMaskToSource(mask, false, x0, y0, x1, y1);
        break;
    }
    case M_MASK_INSIDE:
    case M_MASK_OUTSIDE: {
        int x0, y0, x1, y1;
        if (!canvas->GetRectangleOrAsk(&x0, &y0, &x1, &y1))
            break;
        // The rectangle is in zoom pixels. Each width passed to MaskRect is the span minus n, and
        // MaskRect rounds it up to whole blocks. For example, with n = 4, x0 = 8 and x1 = 16 give
        // w = 4; MaskRect makes that bw = 8, marking view columns 8 to 15, which are source blocks
        // 2 and 3.
        const int n = zoom->factor, W = zoom->width, H = zoom->height;
        canvas->SetMarkPen();
        if (id == M_MASK_INSIDE) {
            canvas->MaskRect(x0, y0, x1 - x0 - n, y1 - y0 - n);
        } else {
            // For an outside mask, four strips are marked: the rows above the rectangle, the
            // columns left and right of it, and the rows below it. Each strip is drawn only when
            // the rectangle leaves room on that side.
            if (y0 > 0)
                canvas->MaskRect(0, 0, W - 1, y0 - n);
            if (x0 > 0)
                canvas->MaskRect(0, y0, x0 - n, y1 - y0 - n);
            if (x1 < W - 1)
                canvas->MaskRect(x1 + 1, y0, W - 1 - n - x1, y1 - y0 - n);
            if (y1 < H - 1)
                canvas->MaskRect(0, y1 + 1, W - 1 - n, H - n - y1 - 1);
        }
        canvas->RestorePen();
        updateEnabled = true;
        canvas->Update(true);
        break;
    }
    default:
        break;
    }
}

void ZoomFrame::PictureOfView()
{
    ZoomWindow* zoom = Zoom();
    // The picture is made from a copy of the zoom's display as it is now, with the zoom's palette
    // and no image values.
    ByteField display = zoom->displayBytes.Copy();
    if (display.IsEmpty())
        return;
    ByteField none;
    auto* made = new (std::nothrow) DataBitmapWindow(none, display, nullptr, zoom->palette);
    // The full file name, not the displayed title with its prefix.
    if (made && made->IsOk())
        made->SetName(zoom->fileName.data, true);
    ShowOrDelete(made);
}

void ZoomFrame::LineData(int id)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow& source = *zoom->source;
    ZoomCanvas* canvas = zoom->Canvas();
    int x0, y0, x1, y1;
    if (!source.canvas || !canvas->GetLineOrAsk(&x0, &y0, &x1, &y1))
        return;
    // The line's ends go from zoom pixels to data coordinates, and then to pixels of the source
    // canvas, where the profile is taken.
    canvas->ToData(&x0, &y0);
    canvas->ToData(&x1, &y1);
    source.canvas->FromData(&x0, &y0);
    source.canvas->FromData(&x1, &y1);
    DoubleArray profile(ShownProfile(source, x0, y0, x1, y1));
    if (profile.IsEmpty())
        return;
    ShowOrDelete(OpenLineData(id, profile, source.fileName.data, zoom->fileName.data));
}

void ZoomFrame::MaskPoints()
{
    ZoomWindow* zoom = Zoom();
    ZoomCanvas* canvas = zoom->Canvas();
    IntField points;
    // Each picked point is moved to the top-left corner of its block, so that each point marks
    // exactly one source pixel.
    int count = PickedPoints(*canvas, points);
    if (count == 0)
        return;
    const int n = zoom->factor;
    canvas->SetMarkPen();
    for (int i = 0; i < count; ++i)
        canvas->MaskPen(n * (points.rows[i][0] / n), n * (points.rows[i][1] / n));
    canvas->RestorePen();
    updateEnabled = true;
    canvas->Update(true);
}

void ZoomFrame::MaskPolygon()
{
    ZoomCanvas* canvas = Zoom()->Canvas();
    IntField points = canvas->GetPointList();
    if (!points.IsEmpty())
        canvas->MaskPolygon(points);
}

void ZoomFrame::MaskInvalid()
{
    ZoomWindow* zoom = Zoom();
    int x0, y0, x1, y1;
    if (!zoom->GetMaskArea(&x0, &y0, &x1, &y1))
        return;
    // Every value that is no number or infinite.
    ByteArray mask = zoom->source->data.MaskNonFiniteRect(x0, y0, x1, y1, true, true, true);
    zoom->ApplyMaskToSource(mask, false, x0, y0, x1, y1);
}

void ZoomFrame::MaskInterval()
{
    ZoomWindow* zoom = Zoom();
    int x0, y0, x1, y1;
    if (!zoom->GetMaskArea(&x0, &y0, &x1, &y1))
        return;
    DataBitmapWindow& source = *zoom->source;
    bool image = source.Kind() == DBW_IMAGE;
    // For an image, the interval starts as 0 to 255 and is bounded there, in mode 0. For data, it
    // starts as the source's display range, is unbounded, and uses mode 1.
    double first = image ? 0.0 : source.displayMin, second = image ? 255.0 : source.displayMax;
    int mode = image ? 0 : 1;
    if (!MaskIntervalDialog(this, &first, &second, &mode, image ? 0.0 : -DBL_MAX,
                            image ? 255.0 : DBL_MAX))
        return;
    ByteArray mask = IntervalMaskRect(source, x0, y0, x1, y1, first, second, mode == 1);
    zoom->ApplyMaskToSource(mask, false, x0, y0, x1, y1);
}

bool ZoomWindow::GetMaskArea(int* x0, int* y0, int* x1, int* y1)
{
    // Updates are cleared before the area is asked for, so the activation after the question reads
    // nothing; ApplyMaskToSource or OnActivate turns them back on.
    if (frame)
        static_cast<ZoomFrame*>(frame)->updateEnabled = false;
    if (!BitmapWindow::GetMaskArea(x0, y0, x1, y1) || !canvas || !source || !source->canvas)
        return false;
    // The rectangle goes from zoom pixels to data coordinates and then to source canvas pixels,
    // and it is sorted so that the first corner is the top-left one.
    Canvas()->ToDataRect(x0, y0, x1, y1);
    source->canvas->FromData(x0, y0);
    source->canvas->FromData(x1, y1);
    if (*x0 > *x1)
        std::swap(*x0, *x1);
    if (*y0 > *y1)
        std::swap(*y0, *y1);
    return true;
}

void ZoomWindow::ApplyMaskToSource(const ByteArray& mask, bool remap, int x0, int y0, int x1, int y1)
{
    if (!source)
        return;
    // When any step fails, the source keeps its display and bitmap, and updates stay off.
    ByteField display = remap ? FreshDisplay(*source) : source->displayBytes.Copy();
    if (display.IsEmpty() || mask.IsEmpty() || !display.SetMasked(mask, GREY_MARK))
        return;  // the source keeps its display
    source->displayBytes = display;
    source->RecreateBitmap(false);
    auto* f = static_cast<ZoomFrame*>(frame);
    if (f)
        f->updateEnabled = true;
    // When the rectangle is exactly this zoom's area, the whole view is read again; otherwise only
    // the blocks under the zoom's selected rectangle are read.
    bool whole = x0 == originX && y0 == originY && x1 == originX + areaWidth - 1 &&
                 y1 == originY + areaHeight - 1;
    if (canvas)
        Canvas()->Update(whole);
}

ZoomCanvas::ZoomCanvas(ZoomFrame* frame, ZoomWindow* w) : BitmapCanvas(frame, w) {}

void ZoomCanvas::ToData(int* x, int* y)
{
    // Integer division picks the block, and the origin moves it into the source. For example, with
    // n = 4 and origin (100, 50), zoom pixel (13, 7) becomes source pixel (103, 51) before the
    // source canvas converts it.
    ZoomWindow* zoom = Zoom();
    *x = *x / zoom->factor + zoom->originX;
    *y = *y / zoom->factor + zoom->originY;
    if (zoom->source && zoom->source->canvas)
        zoom->source->canvas->ToData(x, y);
}

void ZoomCanvas::FromData(int* x, int* y)
{
    ZoomWindow* zoom = Zoom();
    // This is the inverse of ToData, and it lands on a block's top-left pixel: with the origin and
    // factor above, (103, 51) becomes (12, 4).
    if (zoom->source && zoom->source->canvas)
        zoom->source->canvas->FromData(x, y);
    *x = (*x - zoom->originX) * zoom->factor;
    *y = (*y - zoom->originY) * zoom->factor;
}

void ZoomCanvas::ToDataRect(int* x0, int* y0, int* x1, int* y1)
{
    ZoomWindow* zoom = Zoom();
    int n = zoom->factor;
    int* farX = *x1 >= *x0 ? x1 : x0;
    int* nearX = farX == x1 ? x0 : x1;
    int* farY = *y1 >= *y0 ? y1 : y0;
    int* nearY = farY == y1 ? y0 : y1;
    // Never before the near corner: a rectangle narrower than a block
    // still covers the source pixel it lies in.
    if (*farX != zoom->width - 1)
        *farX = std::max(*nearX, *farX - n);
    if (*farY != zoom->height - 1)
        *farY = std::max(*nearY, *farY - n);
    ToData(x0, y0);
    ToData(x1, y1);
}

void ZoomCanvas::Update(bool whole)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow* source = zoom->source;
    auto* frame = static_cast<ZoomFrame*>(zoom->frame);
    if (!source || !frame || !frame->updateEnabled)
        return;
    // This counts every read that passes the checks above.
    ++zoom->viewReads;
    int n = zoom->factor;
    int x0, y0, x1, y1;
    // A rectangle with a negative corner reads the whole view instead of a part of it.
    if (!whole && GetRectangle(&x0, &y0, &x1, &y1) && x0 >= 0 && y0 >= 0) {
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        // Whole blocks: from the block of the near corner to that of the far one.
        int bx0 = x0 / n, by0 = y0 / n;
        // For example, with n = 4, a rectangle from (5, 0) to (13, 3) reads blocks 1 to 3 across
        // and block 0 down. These are clamped to the area and then zoomed and pasted at view pixel
        // (4, 0).
        int bx1 = std::min(x1 / n, zoom->areaWidth - 1), by1 = std::min(y1 / n, zoom->areaHeight - 1);
        ByteField part = source->displayBytes.CopyRect(zoom->originX + bx0, zoom->originY + by0,
                                                       bx1 - bx0 + 1, by1 - by0 + 1);
        if (part.IsEmpty() || !part.Zoom(n, n, false))
            return;
        zoom->displayBytes.Paste(part, bx0 * n, by0 * n, 0, 0, part.width, part.height);
    } else {
        ByteField area = source->displayBytes.CopyRect(zoom->originX, zoom->originY, zoom->areaWidth,
                                                       zoom->areaHeight);
        if (area.IsEmpty())
            return;
        // The view keeps its size: it is written over, so that a large
        // zoom never holds its old and its new view at once.
        if (!area.ZoomInto(n, n, zoom->displayBytes)) {
            if (!area.Zoom(n, n, false))
                return;
            zoom->displayBytes = area;
        }
    }
    // The source's palette is copied into the zoom on every read.
    Palette::Copy(zoom->palette, source->palette);
    zoom->RecreateBitmap(false);
}

void ZoomCanvas::FillRect(int x0, int y0, int x1, int y1)
{
    // Rows are drawn from y0 to y1 inclusive, each from x0 to x1.
    for (int y = y0; y <= y1; ++y)
        DrawLine(x0, y, x1, y);
}

void ZoomCanvas::MaskRect(int x, int y, int w, int h)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow* source = zoom->source;
    const int n = zoom->factor, W = zoom->width, H = zoom->height;
    if (!source || W < 1 || H < 1)
        return;
    // One extra pixel is added on each side that does not reach the view's last pixel. bx and by
    // round the corner down to its block.
    int ex = x + w < W - 1 ? 1 : 0, ey = y + h < H - 1 ? 1 : 0;
    int bx = std::clamp(n * (x / n), 0, W - 1), by = std::clamp(n * (y / n), 0, H - 1);
    if (w + bx >= W)
        w = W - 1 - bx;
    if (h + by >= H)
        h = H - 1 - by;
    // A rectangle clipped to nothing marks nothing, neither here nor in the source.
    if (w + ex < 0 || h + ey < 0)
        return;
    // Whole blocks, and never past the view.
    int bw = std::min(n * ((w + ex) / n + 1), W - bx), bh = std::min(n * ((h + ey) / n + 1), H - by);
    // The marks are drawn on the canvas only when the zoom's display accepted them. The source is
    // marked in any case, over the source pixels of the same blocks.
    if (zoom->displayBytes.MarkRect(bx, by, bw, bh)) {
        SetMarkPen();
        FillRect(bx, by, bx + bw - 1, by + bh - 1);
        RestorePen();
    }
    int sx0 = bx, sy0 = by, sx1 = bx + bw - 1, sy1 = by + bh - 1;
    ToData(&sx0, &sy0);
    ToData(&sx1, &sy1);
    if (!source->canvas)
        return;
    source->canvas->FromData(&sx0, &sy0);
    source->canvas->FromData(&sx1, &sy1);
    // A source canvas that is not a DataBitmapCanvas is left unmarked.
    if (auto* sourceCanvas = dynamic_cast<DataBitmapCanvas*>(source->canvas))
        sourceCanvas->MaskRect(std::min(sx0, sx1), std::min(sy0, sy1), std::abs(sx1 - sx0) + 1,
                               std::abs(sy1 - sy0) + 1);
}

void ZoomCanvas::MaskPen(int x, int y)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow* source = zoom->source;
    const long long n = zoom->factor, W = zoom->width, H = zoom->height;
    auto* sourceCanvas = source ? dynamic_cast<DataBitmapCanvas*>(source->canvas) : nullptr;
    if (!sourceCanvas || W < 1 || H < 1)
        return;
    // A typed width may be as large as an int: the side would overflow.
    // Limited to twice the view, a pen anywhere in the view still reaches
    // every edge it would reach unlimited.
    long long side = std::min((std::max(zoom->penWidth, 1) - 1LL) * n + 1, 2 * std::max(W, H) + 1);
    // The pen covers (width - 1) * n + 1 zoom pixels centred on the point, rounded out to blocks.
    // For example, width 3, n = 4 and x = 10 give columns 6 to 14, which become blocks 1 to 3,
    // view columns 4 to 15, and three source pixels.
    long long zx0 = std::clamp(x - side / 2, 0LL, W - 1), zy0 = std::clamp(y - side / 2, 0LL, H - 1);
    long long zx1 = std::clamp(x - side / 2 + side - 1, 0LL, W - 1);
    long long zy1 = std::clamp(y - side / 2 + side - 1, 0LL, H - 1);
    // Whole blocks in the view, as the source shows them.
    int bx0 = int(n * (zx0 / n)), by0 = int(n * (zy0 / n));
    int bx1 = int(std::min(n * (zx1 / n) + n - 1, W - 1)), by1 = int(std::min(n * (zy1 / n) + n - 1, H - 1));
    if (zoom->displayBytes.MarkRect(bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1)) {
        SetMarkPen();
        FillRect(bx0, by0, bx1, by1);
        RestorePen();
    }
    int sx0 = int(zx0 / n) + zoom->originX, sy0 = int(zy0 / n) + zoom->originY;
    int sx1 = int(zx1 / n) + zoom->originX, sy1 = int(zy1 / n) + zoom->originY;
    sourceCanvas->MaskRect(sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1);
}

void ZoomCanvas::MaskPolygon(const IntField& list)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow* source = zoom->source;
    // The list needs at least two columns, x and y.
    if (!source || !source->canvas || list.IsEmpty() || list.width < 2)
        return;
    IntField points = list.Copy();
    if (points.IsEmpty())
        return;
    const int n = zoom->factor;
    for (int i = 0; i < points.height; ++i) {
        // Each vertex is moved to its block's corner and then mapped to source canvas pixels, so
        // the source fills the polygon in its own pixels.
        int x = n * (points.rows[i][0] / n), y = n * (points.rows[i][1] / n);
        ToData(&x, &y);
        source->canvas->FromData(&x, &y);
        points.rows[i][0] = x;
        points.rows[i][1] = y;
    }
    source->canvas->ApplyPointsToImage(points);
    if (auto* frame = static_cast<ZoomFrame*>(zoom->frame))
        frame->updateEnabled = true;
    Update(true);
}

// ---- Mouse road and status line ------------------------------------------------

void ZoomCanvas::SubScan(int x, int y)
{
    // Both the rectangle and the clicked point are mapped to source canvas pixels before the
    // source carries out the sub-scan. Only the rectangle's blocks are read back into the view.
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow& source = *zoom->source;
    auto* sourceCanvas = dynamic_cast<DataBitmapCanvas*>(source.canvas);
    int x0, y0, x1, y1;
    if (!sourceCanvas || !GetRectangleOrAsk(&x0, &y0, &x1, &y1))
        return;
    ToDataRect(&x0, &y0, &x1, &y1);
    sourceCanvas->FromData(&x0, &y0);
    sourceCanvas->FromData(&x1, &y1);
    int sx = x, sy = y;
    ToData(&sx, &sy);
    sourceCanvas->FromData(&sx, &sy);
    auto* frame = static_cast<ZoomFrame*>(zoom->frame);
    if (sourceCanvas->SubScanUnwrap(sx, sy, x0, y0, x1, y1, zoom->subScan2D != 0, frame)) {
        // The new orders of the area, at the rectangle's corner.
        frame->updateEnabled = true;
        Update(false);
    }
    // The picker moved the pointer away from the click.
    wxPoint back = CalcScrolledPosition(wxPoint(x, y));
    WarpPointer(back.x, back.y);
}

void ZoomCanvas::OnEvent(wxMouseEvent& event)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow* source = zoom->source;
    const int n = zoom->factor, W = zoom->width, H = zoom->height;
    if (!source || W <= 0 || H <= 0)
        return;
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    // Positions outside the view are clamped to its edge pixels.
    int x = std::clamp(p.x, 0, W - 1), y = std::clamp(p.y, 0, H - 1);
    UpdateStatusLabel(event, true);
    if (source->hooksWindow) {
        ShowPosition(x, y);
        return;
    }
    int mode = zoom->DrawMode();
    // Within 3 pixels around the view, rectangle and polygon points are moved down to a block
    // border. Division rounds toward minus infinity: with n = 4, 5 becomes 4 and -1 becomes -4.
    if ((mode == DRAW_RECTANGLE || mode == DRAW_POLYGON) && p.x >= -3 && p.x <= W + 2 &&
        p.y >= -3 && p.y <= H + 2) {
        // Down to the block border, so that a selection covers whole
        // source pixels.
        auto down = [n](int v) { return v >= 0 ? n * (v / n) : -n * ((n - 1 - v) / n); };
        wxPoint snapped = CalcScrolledPosition(wxPoint(down(p.x), down(p.y)));
        event.m_x = snapped.x;
        event.m_y = snapped.y;
    }
    if (event.Entering() && !wxIsBusy() && theCursors[CURSOR_CROSS])
        SetCursor(*theCursors[CURSOR_CROSS]);
    if (!AllowMouseEvent(event))
        return;
    bool rightEvent = event.RightDown() || event.RightUp() || event.RightDClick() ||
                      (event.Dragging() && event.RightIsDown());
    int kind = source->Kind();
    // Right-button events are ignored while another frame is active.
    if (rightEvent && theApp().theActiveFrame != zoom->frame) {
        return;
    } else if (event.RightDown() && kind == DBW_STEP_FUNCTION) {
        SubScan(x, y);
    } else if ((event.RightDown() || (event.Dragging() && event.RightIsDown())) &&
               (kind == DBW_IMAGE || kind == DBW_DATA) && !dragActive && mode != DRAW_POINTS &&
               (mode != DRAW_POLYGON || polygonClosed)) {
        SetMarkPen();
        MaskPen(x, y);
        RestorePen();
    }
    if (event.GetEventType() == wxEVT_MOTION && !wxIsBusy() && theCursors[CURSOR_CROSS])
        SetCursor(*theCursors[CURSOR_CROSS]);
    BitmapCanvas::OnEvent(event);
}

void ZoomCanvas::UpdateStatusLabel(wxMouseEvent& event, bool hasPosition)
{
    ZoomWindow* zoom = Zoom();
    DataBitmapWindow* source = zoom->source;
    const int W = zoom->width, H = zoom->height;
    // Both values stay DBL_MAX when there is no source, no data canvas or no position.
    mouseValue = markValue = DBL_MAX;
    if (!source || W <= 0 || H <= 0)
        return;
    // The letter reports the drawing mode, and the suffix then adds hooks, pen shape and width, or
    // sub-scan mode, according to the source's kind.
    const char* letter = zoom->drawRectangle  ? "R"
                         : zoom->drawLine     ? "L"
                         : zoom->drawCrosshair ? "C"
                         : zoom->drawPolygon  ? "P"
                                              : " ";
    int kind = source->Kind();
    if ((kind == DBW_IMAGE || kind == DBW_DATA) && source->hooksWindow)
        snprintf(statusSuffix, sizeof statusSuffix, "  Hooks");
    else if (kind == DBW_IMAGE || kind == DBW_DATA)
        snprintf(statusSuffix, sizeof statusSuffix, zoom->squarePen ? "  %s  S%d" : "  %s  C%d",
                 letter, zoom->penWidth);
    else if (kind == DBW_STEP_FUNCTION)
        snprintf(statusSuffix, sizeof statusSuffix, zoom->subScan2D ? "  %s  2D" : "  %s  SP",
                 letter);
    else
        snprintf(statusSuffix, sizeof statusSuffix, "  %s", letter);
    auto* sourceCanvas = dynamic_cast<DataBitmapCanvas*>(source->canvas);
    if (!hasPosition || !sourceCanvas)
        return;
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    int x = std::clamp(p.x, 0, W - 1), y = std::clamp(p.y, 0, H - 1);
    // The reference point follows the cursor while it is being placed.
    bool placing = event.Dragging() || event.LeftDown();
    // While the pointer is dragged or the left button goes down, the reference point is the
    // pointer itself; otherwise it is the stored point. A reference outside the view is sent as
    // -1, -1.
    int rx = placing ? x : curX1, ry = placing ? y : curY1;
    bool refInside = rx >= 0 && ry >= 0 && rx < W && ry < H;
    ToData(&x, &y);
    sourceCanvas->FromData(&x, &y);
    if (refInside) {
        ToData(&rx, &ry);
        sourceCanvas->FromData(&rx, &ry);
    } else {
        rx = ry = -1;
    }
    sourceCanvas->StatusValues(x, y, rx, ry, &mouseValue, &markValue);
}

void ZoomCanvas::ShowStatus(wxMouseEvent& event)
{
    if (window->width <= 0 || window->height <= 0)
        return;
    UpdateStatusLabel(event, true);
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    ShowPosition(p.x, p.y);
}

void ZoomCanvas::ShowStatus()
{
    if (window->width <= 0 || window->height <= 0 || !Zoom()->source)
        return;
    // A made-up motion event with no position refreshes only the status suffix.
    wxMouseEvent event(wxEVT_MOTION);
    UpdateStatusLabel(event, false);
    ShowPosition(INT_MIN, INT_MIN);
}
