// Palettes: how the 8-bit values of an image become colours on the screen
// and in BMP files.
//
// A palette is a record of 769 bytes passed around by pointer: a grey flag
// (1 for a grey palette), then 256 red, 256 green and 256 blue values.
// Display images computed from data use the entries 0..251 for the value
// scale and the four entries above it for what lies outside the scale.
#pragma once

#include <cstdio>

class ByteField;
class DoubleArray;

const int PALETTE_SIZE = 769;

enum DisplayIndex {
    GREY_LEVELS = 252,   // entries 0..251: the value scale, low to high
    GREY_BELOW = 252,    // below the lower bound of the display range
    GREY_ABOVE = 253,    // above the upper bound
    GREY_INVALID = 254,  // invalid (non-finite) value
    GREY_MARK = 255,     // marked or drawn pixel
};

// The built-in palettes: the 22 named ones in the order the palette dialog
// offers them, then the plain grey ramp of BMP files written from images
// and of grey pictures read from files.
enum BuiltinPaletteIndex {
    PALETTE_GREY,
    PALETTE_ORDER,
    PALETTE_PRISM,
    PALETTE_DIFF,
    PALETTE_FENK,
    PALETTE_JET,
    PALETTE_JET2,
    PALETTE_HSV,
    PALETTE_SPECTRUM,
    PALETTE_HOT,
    PALETTE_COOL,
    PALETTE_REDSHADE,
    PALETTE_SPRING,
    PALETTE_SUMMER,
    PALETTE_AUTUMN,
    PALETTE_WINTER,
    PALETTE_BONE,
    PALETTE_COPPER,
    PALETTE_RED,
    PALETTE_GREEN,
    PALETTE_BLUE,
    PALETTE_PINK,
    PALETTE_PLAIN_GREY,
    NAMED_PALETTE_COUNT = PALETTE_PLAIN_GREY,
    BUILTIN_PALETTE_COUNT,
};

namespace Palette {

// Grey flag 1, every colour byte 0.
unsigned char* Init(unsigned char* palette);
// All 769 bytes.
unsigned char* Copy(unsigned char* destination, const unsigned char* source);
unsigned char* Assign(unsigned char* destination, const unsigned char* source);
// From three tables of 256 bytes.
unsigned char* Set(unsigned char* destination, const unsigned char* red,
                   const unsigned char* green, const unsigned char* blue, int grey);
// From one table of 768 bytes: 256 red, then 256 green, then 256 blue.
unsigned char* SetFromRgbTable(unsigned char* destination, const unsigned char* rgb, int grey);
// Same grey flag and same 768 colour bytes.
bool IsEqual(const unsigned char* a, const unsigned char* b);

// Brightness shift.  A grey palette becomes a fresh ramp shifted by offset
// (clamped to 0..255); a colour palette shifts every byte whose sum stays
// in 0..255, and a byte that would leave the range takes the channel's
// entry 0 (below) or entry 255 (above).
void Shift(unsigned char* palette, int offset);
// Grey stretch of a grey palette: 0 below first, 255 above last, and a
// ramp from 0 to just under 256 over first..last.  Nothing happens unless
// 0 <= first <= last <= 255.
void Ramp(unsigned char* palette, int first, int last);
// Ramp between the lowest and the highest entry of a histogram of 256
// values that reach level (0..1).
void RampByHistogram(unsigned char* palette, const DoubleArray& histogram, double level);

// Reads a ".pal" file: 256 entries of red, green and blue as decimal
// numbers, separated by any run of blanks, line ends, ':', ';' or ','.
// A null name asks with the open dialog.  The palette is cleared first;
// it is grey exactly when every entry has red = green = blue.  False when
// the file does not open, ends early or holds a token that is not a
// number; the entries read before stay.
bool Read(unsigned char* palette, const char* name);
// The same on an open stream at the start of the entries.
bool ReadFrom(unsigned char* palette, FILE* file);

} // namespace Palette

// A rectangle of pixels, corners included, inside its picture.
struct PixelRect {
    int x0, y0, x1, y1;
};

// The rectangle of a live preview on a picture of width x height: a
// negative x0 or y0 stands for the first column or row, a negative x1 or y1
// for the last; the corners are ordered and clipped to the picture.  False
// when nothing of it lies inside.
bool PreviewRectangle(int x0, int y0, int x1, int y1, int width, int height, PixelRect& rect);

// The live preview: the pixels of rect of display, mapped through palette,
// into rgb, the 3-byte pixels of a picture of display's size row after
// row.  Pixels outside rect are left alone; a rect that does not lie in
// display does nothing.
void MapThroughPalette(const unsigned char* palette, const ByteField& display, const PixelRect& rect,
                       unsigned char* rgb);

// "ASCII 256 Colour Palette (*.pal)|*.pal"
const char* PaletteFileFilter();

// A built-in palette (read-only for the whole run); null for an index out
// of range.
const unsigned char* theBuiltinPalettes(int index);
// The name the palette dialog shows; null for the plain grey ramp and out
// of range.
const char* BuiltinPaletteName(int index);

// Fills the computed built-in palettes; the start-up calls it before any
// window exists, and the first use of a built-in palette does so as well.
void InitDisplayPalettes();
