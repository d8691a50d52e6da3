// Reading the pictures of BMP, XPM and GIF files: one road for the picture
// windows and the slide show.  BMP and XPM pictures are decoded by the
// program's own readers; a GIF goes to the toolkit, which allocates each
// image by the size the file states and fills what the data leave out with
// whatever the memory held, so only a GIF that IsSoundGif accepts is given
// to it.
#pragma once

#include "data/pictures.h"

#include <wx/bitmap.h>
#include <wx/image.h>

// The toolkit's decoding of the file as a picture of type; false when the
// file cannot be read (for a GIF also when it is not sound).
bool LoadToolkitPicture(const char* path, wxBitmapType type, wxImage& image);

// The rows of a BMP or XPM picture (kind is the file's refined kind): 8-bit
// rows with their palette (769 bytes), where greyRows says that they hold
// grey levels and the palette is the plain grey ramp, or colour rows.  No
// rows for any other kind and for a file that does not read; the caller
// takes the rows over.
PictureRows ReadGraphicRows(const char* path, int kind, int* width, int* height, bool* greyRows,
                            unsigned char* palette);

// The picture of a BMP, XPM or GIF file as a bitmap of the screen, the
// 8-bit pictures drawn through their own palettes; null when the file
// gives none.
wxBitmap* LoadGraphicBitmap(const char* path, int kind);
