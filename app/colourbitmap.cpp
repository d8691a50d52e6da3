/*
 * Keeps a true-colour picture's pixels as RGB rows beside the bitmap that the base window draws,
 * and builds new windows from them. When the base window is ok, each constructor ends in
 * CreateFrame, which makes the frame and canvas and lays them out. SetName then applies the RGB
 * title prefix and the ".bmp" extension. The frame adds two commands in front of the bitmap chain:
 * clipping a rectangle into a new colour picture, and grey conversion through a dialog hook
 * registered at startup, whose result opens through MakeForRole.
 */
#include "app/colourbitmap.h"

#include "app/commandids.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/containers.h"
#include "base/paths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A function-local static, so the hook is null until registration; ConvertToImage reports the
// command as not available while it stays null.
GreyscaleConverterHook& TheGreyscaleConverter()
{
    static GreyscaleConverterHook dialog = nullptr;
    return dialog;
}

} // namespace

void RegisterGreyscaleConverterDialog(GreyscaleConverterHook dialog)
{
    TheGreyscaleConverter() = dialog;
}

ColourBitmapWindow::ColourBitmapWindow(const char* fileName, wxBitmapType type)
    : BitmapWindow(fileName, type)
{
    if (ok) {
        // A failed allocation leaves rgbRows null; the clip command then returns without a copy.
        tMatrix(rgbRows, width, height);
        if (rgbRows)
            memcpy(rgbRows[0], store.data(), store.size());
    }
    if (ok)
        CreateFrame();
    SetName(fileName, false);
}

ColourBitmapWindow::ColourBitmapWindow(const char* fileName, RgbPixel** rows, int w, int h)
    : BitmapWindow(rows, w, h), rgbRows(rows)
{
    if (ok)
        CreateFrame();
    SetName(fileName, false);
}

ColourBitmapWindow::ColourBitmapWindow(RgbPixel** rows, BitmapWindow* source, int x, int y, int w, int h)
    : BitmapWindow(source, x, y, w, h), rgbRows(rows)
{
    if (!ok)
        return;
    CreateFrame();
    // The region gets no name here; the clip command names it afterwards in the source's folder.
    SetName(nullptr, true);
}

ColourBitmapWindow::~ColourBitmapWindow()
{
    // The window owns its rows, including those handed in by the other two constructors.
    tFreeMatrix(rgbRows);
}

void ColourBitmapWindow::CreateFrame()
{
    auto* f = new ColourBitmapFrame(this);
    frame = f;
    canvas = new ColourBitmapCanvas(f, this);
    saved = named = 1;
    Layout(true);
}

void ColourBitmapWindow::SetName(const char* name, bool replaceExtension)
{
    titlePrefix = "RGB Colour Picture:  ";
    defaultExtension = ".bmp";
    ChildWindow::SetName(name, replaceExtension);
    // A colour picture counts as saved and named after every renaming, in keeping with Save and
    // SaveAs doing nothing.
    saved = named = 1;
}

ColourBitmapFrame::ColourBitmapFrame(ColourBitmapWindow* window) : BitmapFrame(window)
{
    // Enables the convert item for the new frame at once, before any activation event arrives.
    OnActivate(true);
}

void ColourBitmapFrame::OnActivate(bool active)
{
    BitmapFrame::OnActivate(active);
    if (active && menuBar)
        menuBar->EnableItems(M_FILE_CONVERT_TO_IMAGE);
}

bool ColourBitmapFrame::HandlesCommand(int id) const
{
    // Must list the same two ids that OnMenuCommand handles itself, or the chain would report them
    // as not carried out.
    return id == M_EDIT_CLIP || id == M_FILE_CONVERT_TO_IMAGE || BitmapFrame::HandlesCommand(id);
}

void ColourBitmapFrame::OnMenuCommand(int id)
{
    auto* picture = static_cast<ColourBitmapWindow*>(window);
    if (id == M_FILE_CONVERT_TO_IMAGE) {
        ConvertToImage();
        return;
    }
    if (id != M_EDIT_CLIP) {
        BitmapFrame::OnMenuCommand(id);
        return;
    }
    int x0, y0, x1, y1;
    if (!picture->canvas || !picture->canvas->GetRectangleOrAsk(&x0, &y0, &x1, &y1))
        return;
    // A rectangle copied from another window may reach past this picture.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    // For a 100 x 50 picture, the rectangle (-5,10)-(120,60) becomes (0,10)-(99,49), giving w =
    // 100 and h = 40.
    x1 = std::min(x1, picture->width - 1), y1 = std::min(y1, picture->height - 1);
    // A rectangle lying wholly outside the picture ends up reversed after clamping and is dropped
    // here.
    if (x1 < x0 || y1 < y0 || !picture->rgbRows)
        return;
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    RgbPixel** rows = nullptr;
    tMatrix(rows, w, h);
    if (!rows)
        return;
    for (int i = 0; i < h; ++i)
        memcpy(rows[i], picture->rgbRows[y0 + i] + x0, sizeof(RgbPixel) * w);
    // The lines are toggled before the construction and toggled back after it, whether or not the
    // copy is built.
    picture->canvas->ToggleLines();
    auto* copy = new (std::nothrow) ColourBitmapWindow(rows, picture, x0, y0, w, h);
    picture->canvas->ToggleLines();
    // Until a window takes the rows over, they are freed here; once constructed, the copy's
    // destructor frees them.
    if (!copy) {
        tFreeMatrix(rows);
        return;
    }
    if (!copy->IsOk()) {
        delete copy;
        return;
    }
    NewString folder;
    folder = GetDirectory(picture->fileName.data);
    // Replacing the extension gives the copy a name in the picture's folder.
    copy->SetName(folder.data, true);
    copy->Show(true);
}

void ColourBitmapFrame::ConvertToImage()
{
    auto* picture = static_cast<ColourBitmapWindow*>(window);
    GreyscaleConverterHook dialog = TheGreyscaleConverter();
    if (!dialog) {
        roles_detail::ShowNotAvailable(nullptr);
        return;
    }
    unsigned red = 0, green = 0, blue = 0;
    // A zero weight sum is refused before GreyFromRgb; the sum is taken in 64 bits so that large
    // weights do not wrap.
    if (!dialog(this, &red, &green, &blue) || uint64_t(red) + green + blue == 0)
        return;
    wxBusyCursor busy;
    ByteField grey;
    grey = GreyFromRgb(picture->rgbRows, picture->width, picture->height, red, green, blue);
    if (grey.IsEmpty())
        return;
    ByteField display;
    // The image window gets both the grey data and this copy stretched to 0..255 for display.
    display = grey.Stretch(0, 255);
    if (display.IsEmpty())
        return;
    ImageWindowRequest request{grey, display, theBuiltinPalettes(PALETTE_GREY), nullptr};
    ChildWindow* image = MakeForRole(Role::ImageOfBytes, request);
    if (!image)
        return;
    // The picture's name with the image window's extension.
    image->SetName(picture->fileName.data, true);
    image->Show(true);
}

ColourBitmapCanvas::ColourBitmapCanvas(ColourBitmapFrame* frame, ColourBitmapWindow* window)
    : BitmapCanvas(frame, window)
{
}

void ColourBitmapCanvas::OnEvent(wxMouseEvent& event)
{
    static const char letters[DRAW_MODE_COUNT] = {'L', 'R', 'C', 'P', 0};
    int mode = window->DrawMode();
    // The suffix is two spaces, then the mode letter, then the terminator.
    statusSuffix[0] = statusSuffix[1] = ' ';
    // In points mode the letter of the previous mode stays.
    if (letters[mode]) {
        statusSuffix[2] = letters[mode];
        statusSuffix[3] = 0;
    }
    BitmapCanvas::OnEvent(event);
}

ByteField& GreyFromRgb(RgbPixel* const* rows, int w, int h, unsigned r, unsigned g, unsigned b)
{
    ByteField& result = ByteField::Result();
    result.Clear();
    uint64_t sum = uint64_t(r) + g + b;
    if (!rows || sum == 0)
        return result;
    result.Create(w, h, true);
    if (result.IsEmpty())
        return result;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RgbPixel& p = rows[y][x];
            // A pixel (200, 100, 50) with weights 1, 1, 2 gives (200 + 100 + 100) / 4 = 100.
            result.rows[y][x] = (unsigned char)((uint64_t(p.red) * r + uint64_t(p.green) * g +
                                                 uint64_t(p.blue) * b) / sum);
        }
    return result;
}
