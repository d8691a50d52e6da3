// The zoom window: a magnified view of a rectangle of an image or 2D-data
// window's display image.  It is a child of that window (its source),
// closes with it, and reads its view again from the source on activation
// when the main frame's automatic update is checked.
#pragma once

#include "app/bitmapwindow.h"

#include <string>

class DataBitmapWindow;
class ZoomCanvas;

// The mask pen width of every zoom window; 1 at start.
extern int theZoomPenWidth;

// Whether the main frame's "Zoom Window:  Automatically Update" is checked.
bool IsZoomAutoUpdate();

class ZoomWindow : public BitmapWindow {
public:
    // The view zoomed (taken over) shows the rectangle at x0, y0 of source
    // magnified by factor; its size divided by factor is the area's size.
    // Not ok when the bitmap could not be made or the view is no whole
    // number of blocks.
    ZoomWindow(DataBitmapWindow* source, ByteField& zoomed, int x0, int y0, int factor,
               const unsigned char* palette);
    ~ZoomWindow() override;

    // A zoom is never written: both report success and do nothing.
    bool Save() override { return true; }
    bool SaveAs() override { return true; }
    // The title: the factor and the area's corners (in the source's data
    // coordinates) before the name.
    void SetName(const char* name, bool replaceExtension) override;
    void RecreateBitmap(bool resize) override;
    // The mask area asked in the zoom (selection or whole view), given in
    // source pixels; the activation that follows the question does not
    // refresh the view.
    bool GetMaskArea(int* x0, int* y0, int* x1, int* y1) override;
    // The mask (of the source's size) marked into the source's display
    // image, made anew from its values first with remap; then the source
    // is rebuilt and the view read again, all of it when x0..y1 (source
    // pixels) is the zoomed area, else the zoom's selection.
    void ApplyMaskToSource(const ByteArray& mask, bool remap, int x0, int y0, int x1, int y1);

    ZoomCanvas* Canvas() const;

    int originX = 0, originY = 0;
    int areaWidth = 0, areaHeight = 0;  // in source pixels
    int factor = 1;
    DataBitmapWindow* source = nullptr;  // not owned; null once detached
    int squarePen = 1;
    int subScan2D = 1;
    int displayType = 0;
    int spectrumOption = 1;
    int penWidth = 1;
    // How often the view was read again from the source since it was
    // made: each read of a large view takes seconds, and the toolkit's
    // repeated activations must not add reads.
    unsigned viewReads = 0;

private:
    std::string prefix;  // titlePrefix points into it
    wxDECLARE_CLASS(ZoomWindow);
};

class ZoomFrame : public BitmapFrame {
public:
    explicit ZoomFrame(ZoomWindow* window);
    void OnActivate(bool active) override;
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    ZoomWindow* Zoom() const { return static_cast<ZoomWindow*>(window); }

    // Cleared while a mask area is asked: the one activation that follows
    // the question leaves the view as it is and sets it again.
    bool updateEnabled = true;

private:
    // 1620: a picture window of the view.
    void PictureOfView();
    // 5100, 7100, 10110, 10120: the profile along the zoom's line (or the
    // area asked) in source pixels, in a 1D window.
    void LineData(int id);
    // 24315, 24340: the pen at the picked points, the polygon of the list.
    void MaskPoints();
    void MaskPolygon();
    // 24430, 24440: invalid values, values within or outside an interval.
    void MaskInvalid();
    void MaskInterval();
};

class ZoomCanvas : public BitmapCanvas {
public:
    ZoomCanvas(ZoomFrame* frame, ZoomWindow* window);

    // A zoom pixel is the source pixel of its block, then the source's own
    // data coordinates; back the other way to the block's top-left pixel.
    void ToData(int* x, int* y) override;
    void FromData(int* x, int* y) override;
    // Corner by corner; a far corner that lies on a block border (selections
    // are snapped to them) ends in the block before it, except on the view's
    // last column or row.
    void ToDataRect(int* x0, int* y0, int* x1, int* y1) override;

    // The view read again from the source's display image: all of it, or
    // only the selected rectangle when whole is false and one is selected.
    void Update(bool whole);
    // Marks the rectangle x, y, w, h of the view widened to whole blocks,
    // in the view and as source pixels in the source.
    void MaskRect(int x, int y, int w, int h);
    // The square mask pen at view pixel x, y: (pen width - 1) x factor + 1
    // view pixels wide, in whole blocks, marked in the view and the source;
    // the side is worked out in 64 bits and limited to the view.
    void MaskPen(int x, int y);
    // The polygon of points (zoom pixels, the last row the seed), each
    // moved to the top-left pixel of its block, masked in the source; then
    // the whole view read again.
    void MaskPolygon(const IntField& points);

    // The mouse: selections in rectangle and polygon mode fall on block
    // borders, the right button paints the mask pen into the source or
    // unwraps a region of a step-function source; nothing once the source
    // has gone.
    void OnEvent(wxMouseEvent& event) override;
    // The status line: the zoom's mode, pen and sub-scan, the source's kind,
    // and the values of the source under the cursor and at the reference
    // point; without a position (after a command) no values.
    void ShowStatus(wxMouseEvent& event);
    void ShowStatus();

    ZoomWindow* Zoom() const { return static_cast<ZoomWindow*>(window); }

private:
    void UpdateStatusLabel(wxMouseEvent& event, bool hasPosition);
    // The right-button press on a step-function source.
    void SubScan(int x, int y);
    // The view's rectangle x0..x1, y0..y1 (inside it) drawn in the current
    // pen.
    void FillRect(int x0, int y0, int x1, int y1);
};
