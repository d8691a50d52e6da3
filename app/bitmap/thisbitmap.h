// ThisBitmap: the display bitmap of a picture window, drawn once from an
// 8-bit image through a palette, or from colours already made.  Drawing it
// later does not consult the palette again, so showing the image through
// another palette needs a new ThisBitmap.
#pragma once

#include <wx/bitmap.h>

#include <cstddef>

class ByteField;
class wxDC;

class ThisBitmap : public wxBitmap {
public:
    // A bitmap of the image's size whose pixel (x, y) has the palette's
    // colour of entry image.rows[y][x].  Not ok (IsOk) for an empty image
    // or when the toolkit cannot make a bitmap of that size.
    ThisBitmap(const ByteField& image, const unsigned char* palette);
    // A bitmap of w x h whose pixels are the colours rgb: red, green, blue
    // for each pixel, row after row.  Not ok for a size the toolkit cannot
    // draw.
    ThisBitmap(const unsigned char* rgb, int w, int h);

private:
    wxDECLARE_CLASS(ThisBitmap);
};

// Draws w x h colours (3 bytes a pixel, rows stride bytes apart) into dc
// with their top-left corner at (x, y).  The colours pass through the
// toolkit in bands of a few hundred kilobytes, so that a large picture is
// never copied whole on the way.
void DrawColours(wxDC& dc, const unsigned char* rgb, size_t stride, int x, int y, int w, int h);
