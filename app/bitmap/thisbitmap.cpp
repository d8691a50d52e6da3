#include "app/bitmap/thisbitmap.h"

#include "data/bytefield.h"
#include "data/palette.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

wxIMPLEMENT_CLASS(ThisBitmap, wxBitmap);

namespace {

// The bytes of colours that go through the toolkit at once.
constexpr size_t kBandBytes = 786432;

} // namespace

void DrawColours(wxDC& dc, const unsigned char* rgb, size_t stride, int x, int y, int w, int h)
{
    if (!rgb || w <= 0 || h <= 0)
        return;
    const size_t rowBytes = 3 * size_t(w);
    const int bandRows = int(std::max<size_t>(1, std::min<size_t>(size_t(h), kBandBytes / rowBytes)));
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        wxImage band(w, rows, false);
        if (!band.IsOk())
            return;
        for (int row = 0; row < rows; ++row)
            memcpy(band.GetData() + size_t(row) * rowBytes, rgb + size_t(top + row) * stride, rowBytes);
        dc.DrawBitmap(wxBitmap(band), x, y + top);
    }
}

ThisBitmap::ThisBitmap(const unsigned char* rgb, int w, int h)
{
    // The toolkit counts the bytes of a picture (4 per pixel on the screen)
    // in an int; larger pictures cannot be drawn at all.
    if (!rgb || w <= 0 || h <= 0 || size_t(w) * size_t(h) > size_t(INT_MAX) / 4)
        return;
    // A bitmap made empty and drawn into holds the screen's pixels only:
    // the colours are not kept a second time in the toolkit's own format.
    wxBitmap drawn;
    if (!drawn.Create(w, h, 24))
        return;
    {
        wxMemoryDC dc(drawn);
        if (!dc.IsOk())
            return;
        DrawColours(dc, rgb, 3 * size_t(w), 0, 0, w, h);
    }
    if (drawn.IsOk())
        wxBitmap::operator=(drawn);
}

ThisBitmap::ThisBitmap(const ByteField& image, const unsigned char* palette)
{
    if (image.IsEmpty() || !palette)
        return;
    size_t w = size_t(image.width), h = size_t(image.height);
    if (w * h > size_t(INT_MAX) / 4)
        return;
    std::unique_ptr<unsigned char[]> rgb(new (std::nothrow) unsigned char[3 * w * h]);
    if (!rgb)
        return;
    MapThroughPalette(palette, image, PixelRect{0, 0, image.width - 1, image.height - 1}, rgb.get());
    ThisBitmap drawn(rgb.get(), image.width, image.height);
    if (drawn.IsOk())
        wxBitmap::operator=(drawn);
}
