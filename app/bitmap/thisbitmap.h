// ThisBitmap: the display bitmap of a picture window, drawn once from an
// 8-bit image through a palette.  Drawing it later does not consult the
// palette again, so showing the image through another palette needs a new
// ThisBitmap.
#pragma once

#include <wx/bitmap.h>

class ByteField;

class ThisBitmap : public wxBitmap {
public:
    // A bitmap of the image's size whose pixel (x, y) has the palette's
    // colour of entry image.rows[y][x].  Not ok (IsOk) for an empty image
    // or when the toolkit cannot make a bitmap of that size.
    ThisBitmap(const ByteField& image, const unsigned char* palette);

private:
    wxDECLARE_CLASS(ThisBitmap);
};
