// The window of an 8-bit image, a 256-colour picture or 2D data.  Its kind
// follows from which of data, image and the display image are present;
// every change of data or display settings ends in a new display image and
// RecreateBitmap.  Masked pixels are those of display value 255 and are
// carried from each display image into the next.
#pragma once

#include "app/bitmapwindow.h"
#include "data/doublefield.h"
#include "data/intfield.h"

class ByteArray;
class DoubleArray;

class HooksWindow;

enum DataBitmapKind {
    DBW_ERROR,
    DBW_IMAGE,
    DBW_PICTURE,
    DBW_DATA,
    DBW_STEP_FUNCTION,
};

class DataBitmapWindow : public BitmapWindow {
public:
    DataBitmapWindow(ByteField& image, ByteField& display, const char* name, const unsigned char* palette);
    DataBitmapWindow(DoubleField& data, ByteField& display, const char* name, const unsigned char* palette);
    DataBitmapWindow(ByteField& image, ByteField& display, BitmapWindow* source, int x, int y, int w,
                     int h, const char* name, const unsigned char* palette);
    DataBitmapWindow(DoubleField& data, ByteField& display, BitmapWindow* source, int x, int y, int w,
                     int h, const char* name, const unsigned char* palette);
    ~DataBitmapWindow() override;

    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    bool CanSave() override;
    void SetName(const char* name, bool replaceExtension) override;
    void RecreateBitmap(bool resize) override;
    void RemapImage(int saved);
    void RemapData(int saved);

    int Kind() const;

    // The inclusive rectangle an operation works on: the selected rectangle
    // or the whole picture, as preference 1927 and the user's answer say;
    // false when the user cancelled.
    bool AskOperationMode(int* x0, int* y0, int* x1, int* y1);
    // The crosshair point, else the point typed (proposed: the last one);
    // kept as the last zero-phase point.  False when cancelled.
    bool GetZeroPhasePoint(int* x, int* y);
    // The start points of a scan or an unwrapping, 2 columns (x, y), one
    // row per point: the zero-phase point in crosshair mode, else the
    // picked points (asked when there are none).  False, points empty,
    // on cancel.
    bool GetStartPoints(IntField& points);
    // The start points of an unwrapping (2 columns, one row per point) with
    // the phase each must receive in values; empty on cancel or refusal.
    // The points are picked and typed in the picture's pixels and moved by
    // (dx, dy) into the data, which may hold the picture padded; cancelled,
    // when given, tells a cancel (no error) from a refusal.
    IntField& GetUnwrapStartPoints(DoubleArray& values, int dx = 0, int dy = 0,
                                   bool* cancelled = nullptr);

    DoubleField data;
    ByteField image;
    double displayMin = 0, displayMax = 255;
    int squarePen = 1;
    int subScan2D = 1;
    int displayType = 0;
    int spectrumOption = 1;
    int penWidth = 13;
    int zeroPhaseX = 0, zeroPhaseY = 0;
    HooksWindow* hooksWindow = nullptr;

private:
    void CreateFrame();
    // The region constructors show the source's selection, moved by minus
    // the region's origin.
    void DrawSourceSelection(BitmapWindow* source, int x, int y);
    // The new display image in place of the old one, with the old mask.
    void ReplaceDisplay(ByteField& display);
    wxDECLARE_CLASS(DataBitmapWindow);
};

class DataBitmapFrame : public BitmapFrame {
public:
    explicit DataBitmapFrame(DataBitmapWindow* window);
    // Fits the shared menu bar and tool bar to the kind of the window.
    void OnActivate(bool active) override;
    // Dispatches by id to the command families (imaging/command.h) and
    // ends every command in the common end.
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    DataBitmapWindow* Window() const { return static_cast<DataBitmapWindow*>(window); }

    // Unwraps the window's phase modulo 2 pi by the method of command
    // (9130 spiral scan, 9610 / 9620 / 9630 branch cuts, 9700 DCT) into
    // result, its display image and the "Fenk" palette; false after a
    // cancel or the method's own message.  With result holding a wrapped
    // phase and the window no data, the phase is borrowed into the window
    // for the run.  useMask with an empty mask uses the window's mask.  The
    // window's data never change.
    bool Unwrap(bool useMask, ByteArray& mask, int command, DoubleField& result,
                ByteField& display, unsigned char* palette);
    // A shown image window of image, named after this window with text and
    // ".img", displayed between low and high with mask marked; null when
    // it could not be made.
    DataBitmapWindow* NewImageWindow(ByteField& image, const char* text,
                                     const unsigned char* palette, unsigned char low,
                                     unsigned char high, ByteArray& mask);
};

// The windows that armed a two-window operation, completed by a left click
// in a second window; null when none is armed.  A window clears the ones
// naming it when it is deleted.
extern DataBitmapWindow* theSubtractSource;
extern DataBitmapWindow* theAddSource;
extern DataBitmapWindow* theMultiplySource;
extern DataBitmapWindow* theDivideSource;
extern DataBitmapWindow* theInsertSource;
extern DataBitmapWindow* theMaskCopySource;
extern DataBitmapWindow* thePaletteCopySource;
// The phase jump of the scan methods is thePi (base/floatingpoint.h).

// Whether the main frame's preferences 1920, 1921 and 1927 are checked now.
bool IsImageNewWindow();
bool IsDataNewWindow();
bool IsAreaOperationEnabled();

// The canvas of the image and 2D-data window: besides the selection of
// BitmapCanvas it completes the pending two-window operations, paints the
// mask with the right button, unwraps a region of a step function by a
// right click, records the last three crosshair points, shows frequency
// data in centred coordinates and writes the mode and values of the
// status line.
class DataBitmapCanvas : public BitmapCanvas {
public:
    DataBitmapCanvas(DataBitmapFrame* frame, DataBitmapWindow* window);

    void OnEvent(wxMouseEvent& event) override;
    // Frequency data are shown with the zero frequency at (0, 0).
    void ToData(int* x, int* y) override;
    void FromData(int* x, int* y) override;

    // Mark the rectangle, the disc of radius n (the pixel for n = 0) as
    // masked in the display image and draw exactly the pixels that were
    // marked, in the mark colour and under the selection as a redraw
    // shows them, whatever pen the caller holds.
    void MaskRect(int x, int y, int w, int h);
    void MaskPoint(int x, int y, int n);

    // Refreshes the status texts for the event's position, or for none
    // (after a command changed the window's mode or kind).
    void ShowStatus(wxMouseEvent& event);
    void ShowStatus();
    // The label after the picture size, the three-point values and the
    // values under the cursor and at the reference point; a status
    // without a position leaves both values unset.
    void UpdateStatusLabel(wxMouseEvent& event, bool hasPosition);

    // The values of the status line under the cursor (x, y) and at the
    // reference point (rx, ry), pixels of this window: the window's own
    // values, the data and phase orders of a step function, else the
    // display; DBL_MAX where there is none.
    void StatusValues(int x, int y, int rx, int ry, double* atCursor, double* atReference) const;

    // The sub-scan unwrapping of a step function: the fringe order picked
    // in the order dialog over parent grows from the seed (x, y) through
    // the area x0..y1 (both in this window's pixels) by the 2D scan or the
    // spiral; a failure is told in a box captioned with parent's title.
    // The display then shows the orders with the mask and the window is
    // unsaved.  False when nothing was done (the picker closed, the seed
    // outside the fields).
    bool SubScanUnwrap(int x, int y, int x0, int y0, int x1, int y1, bool scan2D,
                       ChildFrame* parent);

    DataBitmapWindow* Window() const { return static_cast<DataBitmapWindow*>(window); }

private:
    // The handling of a click in a window that no pending operation of
    // another window claims: the three-point record, the mask pen and the
    // sub-scan unwrapping.
    void OwnEvent(wxMouseEvent& event, int x, int y);
    void PaintMask(int x, int y);
    // Draws the pixels of the rectangle x0..x1, y0..y1 (inside the
    // picture) that are masked now and were not in before (same size).
    void DrawNewlyMasked(const ByteField& before, int x0, int y0);
};

// Looks at the pending two-window operations for an event in the canvas:
// the request text over the armed window, the hint or the reason over
// another, and on a left press in a compatible window the operation
// itself.  True when an operation ran; armedElsewhere tells whether one is
// armed in another window.
bool CompleteTwoWindowOperation(DataBitmapCanvas& canvas, wxMouseEvent& event,
                                bool* armedElsewhere);

// Opens a BMP, XPM or GIF picture (a dialog when name is null) into an
// image, 256-colour picture or colour picture window, not yet shown; null
// after "Invalid Graphic File Encountered" or a cancel.
BitmapWindow* LoadGraphicFile(const char* name);

// Registers with the main frame the windows of this library that File > New
// and Open make: grey images (1210), 2D data (1220), pictures (1260) and
// the scale bar (1160).  Called once before the toolkit starts.
void RegisterImagingWindows();
