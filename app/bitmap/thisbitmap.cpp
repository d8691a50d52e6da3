#include "app/bitmap/thisbitmap.h"

#include "data/bytefield.h"

#include <wx/image.h>

#include <climits>

wxIMPLEMENT_CLASS(ThisBitmap, wxBitmap);

ThisBitmap::ThisBitmap(const ByteField& image, const unsigned char* palette)
{
    if (image.IsEmpty() || !palette)
        return;
    // The toolkit counts the bytes of a picture (4 per pixel on the screen)
    // in an int; larger pictures cannot be drawn at all.
    size_t w = size_t(image.width), h = size_t(image.height);
    if (w * h > size_t(INT_MAX) / 4)
        return;
    wxImage picture;
    if (!picture.Create(image.width, image.height, false))
        return;
    const unsigned char* red = palette + 1;
    const unsigned char* green = palette + 257;
    const unsigned char* blue = palette + 513;
    unsigned char* out = picture.GetData();
    for (size_t y = 0; y < h; ++y) {
        const unsigned char* row = image.rows[y];
        for (size_t x = 0; x < w; ++x, out += 3) {
            unsigned char v = row[x];
            out[0] = red[v];
            out[1] = green[v];
            out[2] = blue[v];
        }
    }
    wxBitmap drawn(picture);
    if (drawn.IsOk())
        wxBitmap::operator=(drawn);
}
