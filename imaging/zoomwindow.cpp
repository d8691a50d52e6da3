#include "imaging/zoomwindow.h"

#include "base/preferences.h"
#include "imaging/databitmap.h"

#include <algorithm>
#include <cstdio>

wxIMPLEMENT_CLASS(ZoomWindow, BitmapWindow);

int theZoomPenWidth = 1;

bool IsZoomAutoUpdate() { return PreferenceChecked(PREF_ZOOM_UPDATE); }

ZoomWindow::ZoomWindow(DataBitmapWindow* from, ByteField& zoomed, int x0, int y0, int n,
                       const unsigned char* palette)
    : BitmapWindow(zoomed, palette, from)
{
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
    auto* f = new ZoomFrame(this);
    frame = f;
    canvas = new ZoomCanvas(f, this);
    Layout(true);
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
    if (source && source->canvas) {
        source->canvas->ToData(&x0, &y0);
        source->canvas->ToData(&x1, &y1);
    }
    char text[128];
    snprintf(text, sizeof text, "Zoom %d:1 [%d:%d][%d:%d]:  ", factor, x0, y0, x1, y1);
    prefix = text;
    titlePrefix = prefix.c_str();
    ChildWindow::SetName(name, replaceExtension);
}

void ZoomWindow::RecreateBitmap(bool resize)
{
    // A new size starts a new canvas; the selection of the old one does
    // not fit it.
    bool rebuild = resize && !sized && canvas && frame;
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

ZoomFrame::ZoomFrame(ZoomWindow* w) : BitmapFrame(w) { OnActivate(true); }

void ZoomFrame::OnActivate(bool active)
{
    ZoomWindow* zoom = Zoom();
    if (!zoom || !zoom->source)
        return;
    BitmapFrame::OnActivate(active);
    if (!active)
        return;
    if (zoom->canvas) {
        // A new name of the source reaches the title.
        zoom->SetName(zoom->source->fileName.data, false);
        if (IsZoomAutoUpdate())
            zoom->Canvas()->Update(true);
    }
    zoom->penWidth = theZoomPenWidth;
}

ZoomCanvas::ZoomCanvas(ZoomFrame* frame, ZoomWindow* w) : BitmapCanvas(frame, w) {}

void ZoomCanvas::ToData(int* x, int* y)
{
    ZoomWindow* zoom = Zoom();
    *x = *x / zoom->factor + zoom->originX;
    *y = *y / zoom->factor + zoom->originY;
    if (zoom->source && zoom->source->canvas)
        zoom->source->canvas->ToData(x, y);
}

void ZoomCanvas::FromData(int* x, int* y)
{
    ZoomWindow* zoom = Zoom();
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
    int n = zoom->factor;
    int x0, y0, x1, y1;
    if (!whole && GetRectangle(&x0, &y0, &x1, &y1) && x0 >= 0 && y0 >= 0) {
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        // Whole blocks: from the block of the near corner to that of the far one.
        int bx0 = x0 / n, by0 = y0 / n;
        int bx1 = std::min(x1 / n, zoom->areaWidth - 1), by1 = std::min(y1 / n, zoom->areaHeight - 1);
        ByteField part = source->displayBytes.CopyRect(zoom->originX + bx0, zoom->originY + by0,
                                                       bx1 - bx0 + 1, by1 - by0 + 1);
        if (part.IsEmpty() || !part.Zoom(n, n, false))
            return;
        zoom->displayBytes.Paste(part, bx0 * n, by0 * n, 0, 0, part.width, part.height);
    } else {
        ByteField view = source->displayBytes.CopyRect(zoom->originX, zoom->originY, zoom->areaWidth,
                                                       zoom->areaHeight);
        if (view.IsEmpty() || !view.Zoom(n, n, false))
            return;
        zoom->displayBytes = view;
    }
    Palette::Copy(zoom->palette, source->palette);
    zoom->RecreateBitmap(false);
}
