#include "app/graphicfiles.h"

#include "app/bitmap/thisbitmap.h"
#include "base/containers.h"
#include "base/strings.h"
#include "data/bytefield.h"
#include "data/filekinds.h"
#include "data/palette.h"

#include <wx/log.h>
#include <wx/wfstream.h>

#include <cstring>
#include <new>

bool LoadToolkitPicture(const char* path, wxBitmapType type, wxImage& image)
{
    if (!path || (type == wxBITMAP_TYPE_GIF && !IsSoundGif(path)))
        return false;
    // The program opens the file by its bytes and hands the toolkit the
    // stream, so that a name in any encoding reads as it does in the list.
    FILE* file = OpenRegularFile(path, "rb");
    if (!file)
        return false;
    wxFFileInputStream stream(file);  // closes the file
    wxLogNull quiet;  // a file the toolkit cannot read is reported by the caller
    return stream.IsOk() && image.LoadFile(stream, type) && image.IsOk();
}

PictureRows ReadGraphicRows(const char* path, int kind, int* width, int* height, bool* greyRows,
                            unsigned char* palette)
{
    PictureRows rows;
    bool flag = false;
    *greyRows = false;
    Palette::Init(palette);
    if ((kind & FILE_BMP) && (kind & FILE_BINARY)) {
        rows = ReadBmp(path, width, height, &flag, palette);
        // An 8-bit BMP whose colours are all grey holds grey levels.
        *greyRows = flag && palette[0];
    } else if ((kind & FILE_XPM) == FILE_XPM) {
        rows = ReadXpm(path, width, height, &flag, palette);
        *greyRows = flag;
    }
    return rows;
}

// A bitmap that the toolkit made, or null when it could not.
static wxBitmap* CheckedBitmap(wxBitmap* bitmap)
{
    if (bitmap && !bitmap->IsOk()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

wxBitmap* LoadGraphicBitmap(const char* path, int kind)
{
    if (!path)
        return nullptr;
    if ((kind & FILE_GIF) == FILE_GIF) {
        wxImage image;
        if (!LoadToolkitPicture(path, wxBITMAP_TYPE_GIF, image))
            return nullptr;
        return CheckedBitmap(new (std::nothrow) wxBitmap(image));
    }
    int w = 0, h = 0;
    bool greyRows = false;
    unsigned char palette[PALETTE_SIZE];
    PictureRows rows = ReadGraphicRows(path, kind, &w, &h, &greyRows, palette);
    if (rows.bytes) {
        ByteField picture(rows.bytes, w, h);
        if (picture.IsEmpty())
            return nullptr;
        return CheckedBitmap(new (std::nothrow) ThisBitmap(picture, palette));
    }
    if (!rows.colours)
        return nullptr;
    wxImage image(w, h, false);
    wxBitmap* bitmap = nullptr;
    if (image.IsOk()) {
        unsigned char* rgb = image.GetData();
        for (int y = 0; y < h; ++y)
            memcpy(rgb + 3 * size_t(y) * size_t(w), rows.colours[y], 3 * size_t(w));
        bitmap = CheckedBitmap(new (std::nothrow) wxBitmap(image));
    }
    tFreeMatrix(rows.colours);
    return bitmap;
}
