// The dialogs of the display: the channel weights of a grey conversion,
// the palette of a window, and brightness and contrast with a live preview
// on the window's picture.
//
// The preview dialogs are given the window's canvas, its memory device
// context, what to preview and a rectangle (negative corners stand for the
// picture's edges; the corners are ordered and clipped).  Whenever the
// control moves, the rectangle of the window's backing store is redrawn
// and refreshed: the palette dialog maps the display bytes through the
// trial palette; brightness and contrast map each grey value of the
// window's image through the adjustment, then through the window's
// display mapping and palette, so that the preview shows what OK will
// give (masked pixels stay as shown).  The window's image, display bytes
// and palette are never changed here, and the preview stays when the
// dialog closes: the caller applies the setting after OK and rebuilds the
// window's bitmap after Cancel.  Without canvas, context or picture
// nothing is previewed.
//
// Each returns 1 on OK and 0 on Cancel, when it writes nothing.
#pragma once

class BitmapCanvas;
class BitmapFrame;
class ByteField;
class DoubleArray;
class wxMemoryDC;
class wxWindow;

// The grey image of a window as the brightness and contrast dialogs see
// it: the image, and the window's display mapping as the display index of
// each grey value.
struct GreyImageView {
    const ByteField* image = nullptr;
    unsigned char displayMap[256] = {};
};
// The view of an image window shown over the display range lo..hi, mapped
// as ByteField::Stretch maps it.
GreyImageView ViewOverRange(const ByteField& image, int lo, int hi);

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

// "Brightness": the grey offset chosen with a slider, from the smallest
// and the largest grey value of the rectangle.
int BrightnessDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                     const GreyImageView* view, int* offset, int x0, int y0, int x1, int y1);

// "Adjust Contrast Manually": the grey values of the two markers on the
// histogram (256 bins) of the rectangle.
int ContrastManualDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                         const GreyImageView* view, const DoubleArray& histogram, int* lower,
                         int* upper, int x0, int y0, int x1, int y1);

// "Contrast": the threshold, a percentage of the highest bin of the
// histogram (256 bins, normalised to the pixel count), which the dialog
// takes over; the caller's array is left empty.
int ContrastThresholdDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                            const GreyImageView* view, DoubleArray& histogram, double* threshold,
                            int x0, int y0, int x1, int y1);
