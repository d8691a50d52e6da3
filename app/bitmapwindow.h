// The picture-window family: a window that shows an 8-bit display image
// through a palette (or a picture the toolkit loaded), its frame with the
// commands every picture window has, and the scrolled canvas on which the
// user draws a selection.
//
// The backing store is an RGB copy of the picture kept by the window.
// Selections are drawn in XOR on those pixels (GTK device contexts have
// no bitwise XOR), then the dirty rectangle goes to the memory context and
// the screen; drawing a shape twice therefore restores the store exactly.
#pragma once

#include "app/childwindow.h"
#include "data/bytefield.h"
#include "data/intfield.h"
#include "data/lines.h"
#include "data/palette.h"
#include "data/pictures.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/scrolwin.h>

#include <functional>
#include <vector>

class BitmapCanvas;

// The drawing mode of new selections, one flag set.
enum DrawModeIndex { DRAW_LINE, DRAW_RECTANGLE, DRAW_CROSSHAIR, DRAW_POLYGON, DRAW_POINTS,
                     DRAW_MODE_COUNT };
extern int theDrawModes[DRAW_MODE_COUNT];
// Makes mode the only one set.
void SetDrawMode(int mode);

// The dialog that asks an area by its two corners belongs to the parameter
// dialogs, which are built on this library: the program registers it
// before the toolkit starts.  The four ints come in as the admitted area
// and go out as the corners typed, unordered; 1 on OK, 0 on Cancel with
// the ints untouched.
using AreaDialog = int (*)(wxWindow* parent, int* x0, int* y0, int* x1, int* y1);
void RegisterAreaDialog(AreaDialog dialog);

// The paged point editor (MultiPointDialog), registered the same way: the
// parent, the points (2 columns) and values in and out, the image-values
// and edit flags, and the bounds minX, minY, maxX, maxY; 1 on OK.
class DoubleArray;
using MultiPointDialogHook = int (*)(wxWindow* parent, IntField& points, DoubleArray& values,
                                     int imageValues, int edit, int minX, int minY, int maxX,
                                     int maxY);
void RegisterMultiPointDialog(MultiPointDialogHook dialog);

class BitmapWindow;
// The window that waits for the selection of the next window clicked.
extern BitmapWindow* theSelectionSource;
extern int theMaskModeChoice;
extern int theGraphicFilterIndex;

class BitmapWindow : public ChildWindow {
public:
    // A picture the toolkit loads from a file; not ok when it cannot.  A
    // GIF must pass IsSoundGif first.
    BitmapWindow(const char* fileName, wxBitmapType type);
    // A colour picture drawn from its w x h rows; not ok for a size
    // beyond the field limits.
    BitmapWindow(RgbPixel* const* rows, int w, int h);
    // Takes the display image over and draws it through a copy of palette.
    BitmapWindow(ByteField& display, const unsigned char* palette, ChildWindow* parent);
    // The w x h region of source's backing store at (x, y), clamped to the
    // source picture.
    BitmapWindow(BitmapWindow* source, int x, int y, int w, int h);
    ~BitmapWindow() override;

    virtual void Layout(bool resize);
    virtual void RecreateBitmap(bool resize);
    virtual bool GetMaskArea(int* x0, int* y0, int* x1, int* y1);

    // The mode the window works in (index of its set flag).
    int DrawMode() const;
    // The RGB of backing-store pixel (x, y); the picture must hold it.
    const unsigned char* StorePixel(int x, int y) const { return &store[3 * (size_t(y) * width + x)]; }
    // Copies the rectangle (clipped) of the store into the memory context
    // and refreshes it on the canvas.
    void FlushStore(int x0, int y0, int x1, int y1);
    // The whole store as a toolkit image (what Copy puts on the clipboard).
    wxImage StoreImage() const;

    wxBitmap* bitmap = nullptr;
    int width = 0, height = 0;
    bool sized = false;
    wxMemoryDC* memoryDC = nullptr;
    ByteField displayBytes;
    unsigned char palette[PALETTE_SIZE];
    int drawLine = 0, drawRectangle = 1, drawCrosshair = 0, drawPolygon = 0, drawPoints = 0;
    BitmapCanvas* canvas = nullptr;
    std::vector<unsigned char> store;  // RGB, row after row

protected:
    void CopyDrawModes();
    // Makes the picture w x h from its colours: colours writes them (red,
    // green, blue for each pixel, row after row) straight into the store,
    // from which the one toolkit bitmap and its memory context are then
    // drawn.  False (not ok, no store, bitmap and memory context null)
    // when memory or the toolkit refuses the size.
    bool AttachBitmap(int w, int h, const std::function<void(unsigned char* rgb)>& colours);
    // Builds the picture of displayBytes through palette; false (bitmap
    // and memory context null) when the toolkit refuses it.
    bool BuildBitmap();
    void ReleaseBitmap();

private:
    wxDECLARE_CLASS(BitmapWindow);
};

class BitmapFrame : public ChildFrame {
public:
    explicit BitmapFrame(BitmapWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;
    int GetPictureWidth() const;
    int GetPictureHeight() const;
    BitmapWindow* Picture() const { return static_cast<BitmapWindow*>(window); }
};

// At most this many pixels in one DrawPixels call.
enum { PIXEL_LIST_SIZE = 2000 };
struct PixelList {
    int count;
    int x[PIXEL_LIST_SIZE];
    int y[PIXEL_LIST_SIZE];
};

struct ThreePoints {
    int x;
    int y;
    double value;
};

// A canvas's whole selection state, so that a window can rebuild its
// canvas and keep the selection.
struct CanvasSettings {
    int selX0 = -1, selY0 = -1, selX1 = -1, selY1 = -1;
    int curX0 = -1, curY0 = -1, curX1 = -1, curY1 = -1;
    int listGrowth = 2;
    int threeX[3] = {-1, -1, -1}, threeY[3] = {-1, -1, -1};
    char statusSuffix[20] = "";
    double markValue = 0, mouseValue = 0;
    IntField points;
    int pointCount = 0;
    bool polygonClosed = false, rectangleFollowing = false, lineFollowing = false;
    int markerX = -1, markerY = -1;
};

class BitmapCanvas : public wxScrolledCanvas {
public:
    BitmapCanvas(BitmapFrame* frame, BitmapWindow* window);
    ~BitmapCanvas() override;

    virtual void DrawSelectionRectangle(int x0, int y0, int x1, int y1);
    virtual void DrawPixels(const PixelList* list);
    virtual void DrawPolygon(const IntField& list, bool closed);
    virtual void DrawPointMarks(const IntField& list);
    virtual void DrawMark(int x, int y, int dx, int dy);
    virtual void RemoveLines();
    virtual void ToggleLines();
    // The plain pen of the mark colour with the selection hidden, until
    // the matching RestorePen shows it again in XOR.  Pens nest: only the
    // outermost pair hides and shows the selection.
    virtual void SetMarkPen();
    virtual void RestorePen();
    // Around a rebuild of the backing store: the selection off the old
    // store and onto the new one, unless a mark pen keeps it hidden.
    void HideLinesForRebuild();
    void ShowLinesAfterRebuild();
    virtual void ToData(int* x, int* y);
    virtual void FromData(int* x, int* y);
    virtual void ToDataRect(int* x0, int* y0, int* x1, int* y1);
    virtual void FromDataRect(int* x0, int* y0, int* x1, int* y1);
    virtual void SyncDrawMode();
    virtual void OnEvent(wxMouseEvent& event);
    virtual bool AllowMouseEvent(wxMouseEvent& event);

    // Drawing on the store and the screen with the current pen.
    void DrawLine(int x0, int y0, int x1, int y1);
    void DrawPoint(int x, int y);
    void CrossHair(int x, int y);
    void SetMyScrollbars();
    void ShowPosition(int x, int y);

    // Marks that stay in the picture until its bitmap is rebuilt: each
    // pixel is set to the pen's colour, never combined with what is there,
    // first in the backing store, then on the screen; pixels outside the
    // picture are left out.  Between BeginDrawing and EndDrawing the screen
    // is brought up to date once, at the end.
    void BeginDrawing();
    void EndDrawing();
    void DrawPointList(const PolylineSamples& list);
    void DrawRectangleOutline(int x0, int y0, int x1, int y1);

    bool GetRectangle(int* x0, int* y0, int* x1, int* y1);
    bool GetLine(int* x0, int* y0, int* x1, int* y1);
    bool GetCrosshair(int* x, int* y);
    bool GetThreePoints(int* x0, int* y0, int* x1, int* y1, int* x2, int* y2);
    IntField& GetPointList();
    bool HasCrosshair();
    bool HasRectangle();
    bool HasLine();
    IntField& GetSelectionPoints();
    // Asks the area in the registered area dialog: the whole picture, in
    // data positions and ordered, is both the proposal and the admitted
    // range; the corners typed come back in canvas positions, unordered.
    // False on Cancel (and when no dialog is registered).
    bool AskArea(int* x0, int* y0, int* x1, int* y1);
    bool GetRectangleOrAsk(int* x0, int* y0, int* x1, int* y1);
    bool GetLineOrAsk(int* x0, int* y0, int* x1, int* y1);
    // The picked points; when there are none the user types them in the
    // registered point editor, bounded by the picture's last column and
    // row.  A cancel (or no editor) gives an empty field.
    IntField& GetPickedPoints();

    // Masks the polygon of the points (the rows before the last; the last
    // is the seed) in the display image and rebuilds the bitmap when
    // anything was marked; false when nothing was.
    bool ApplyPointsToImage(const IntField& points);

    bool SetRectangle(int x0, int y0, int x1, int y1);
    bool SetLine(int x0, int y0, int x1, int y1);
    bool SetCrosshair(int x, int y);
    bool SetPolygon(const IntField& list);
    bool SetPoints(const IntField& list);
    bool SetPointList(const IntField& list);
    bool SetLineOrRectangle(int x0, int y0, int x1, int y1);
    bool SetSelection(const IntField& list);
    void GetSettings(CanvasSettings* out);
    void SetSettings(const CanvasSettings& in);
    // Copies this canvas's selection into the waiting window's canvas;
    // false (with the message) when it does not fit there.
    bool CopySelectionTo(BitmapWindow* destination);
    // The whole picture, without the selection, into the collecting slide
    // show, which then comes to the front.
    void AddToSlideShow();

    BitmapWindow* window;
    bool dragActive = false;
    int selX0 = -1, selX1 = -1, selY0 = -1, selY1 = -1;
    int curX0 = -1, curX1 = -1, curY0 = -1, curY1 = -1;
    int listGrowth = 2;
    ThreePoints* threePoints = nullptr;
    char statusSuffix[20] = "";
    double markValue, mouseValue;
    IntField points;
    int pointCount = 0;
    bool polygonClosed = false, lineFollowing = false, rectangleFollowing = false;
    int markerX = -1, markerY = -1;

protected:
    void UpdateMouseCapture(wxMouseEvent& event);
    void OnPaintEvent(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnCharEvent(wxKeyEvent& event);
    void ReleaseMouseIfCaptured();
    // Sets one pixel of the store by the current pen: XOR or plain colour.
    void PutPixel(int x, int y);
    // Sets one pixel of the store to the pen's colour, whatever the pen.
    void SetPixel(long long x, long long y);
    void Dirty(int x, int y);
    void FlushDirty();
    void RectangleMode(wxMouseEvent& event, int mx, int my);
    void LineMode(wxMouseEvent& event, int mx, int my);
    void CrosshairMode(wxMouseEvent& event, int mx, int my);
    void PolygonMode(wxMouseEvent& event, int mx, int my);
    void PointsMode(wxMouseEvent& event, int mx, int my);
    // The list one row longer (or shorter) with the first rows copied.
    void ResizePoints(int rows);

    // The plain pen of the palette's mark colour.
    void TakeMarkColour();

    bool xorMode = true;
    unsigned char penColour[3];
    int dirtyX0, dirtyY0, dirtyX1, dirtyY1;
    int drawDepth = 0;
    int markPenDepth = 0;  // mark pens not yet restored
};
