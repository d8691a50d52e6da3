// The dialogs of the display: the channel weights of a grey conversion,
// the palette of a window, and brightness and contrast with a live preview
// on the window's picture.
//
// The preview dialogs are given the window's canvas, its memory device
// context, its display bytes and a rectangle (negative corners stand for
// the picture's edges; the corners are ordered and clipped).  Whenever
// the control moves, a trial palette maps the rectangle's display bytes
// into the window's backing store, and the rectangle is refreshed.  The
// display bytes and the window's palette are never changed here, and the
// preview stays when the dialog closes: the caller applies the setting
// after OK and rebuilds the window's bitmap after Cancel.  Without canvas,
// context or display bytes nothing is previewed.
//
// Each returns 1 on OK and 0 on Cancel, when it writes nothing.
#pragma once

class BitmapCanvas;
class BitmapFrame;
class ByteField;
class DoubleArray;
class wxMemoryDC;
class wxWindow;

// "Greyscale Converter": the weights of red, green and blue.  The
// converter chosen is remembered at once, the weights at OK; both are the
// defaults of the next call.  Weights are 0 .. INT_MAX.
int GreyscaleConverterDialog(BitmapFrame* parent, unsigned* red, unsigned* green, unsigned* blue);

// "Select Palette": one of the built-in palettes or one read from a file,
// into palette (769 bytes, in and out), and with minimum (and maximum,
// both or neither) the mapping range of 2D data.  The palette is previewed
// on the whole picture when canvas, context and display bytes are given.
int SelectPaletteDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                        const ByteField* display, unsigned char* palette, double* minimum,
                        double* maximum);

// "Brightness": the grey offset chosen with a slider.
int BrightnessDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                     const ByteField* display, int* offset, int x0, int y0, int x1, int y1);

// "Adjust Contrast Manually": the grey values of the two markers on the
// histogram (256 bins) of the rectangle.
int ContrastManualDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                         const ByteField* display, const DoubleArray& histogram, int* lower,
                         int* upper, int x0, int y0, int x1, int y1);

// "Contrast": the threshold, a percentage of the highest bin of the
// histogram (256 bins, normalised to the pixel count), which the dialog
// takes over; the caller's array is left empty.
int ContrastThresholdDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                            const ByteField* display, DoubleArray& histogram, double* threshold,
                            int x0, int y0, int x1, int y1);
