// The image and 2D-data windows that the main frame's New and Open make.
#include "imaging/databitmap.h"
#include "imaging/phaseshifting.h"

#include "app/commandids.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"

namespace {

// The box of a loader that cleared the name: the file was found but holds
// no data of the kind asked for.
void ReportInvalidFile(const char* text, const char* name)
{
    ThisMessageBox(nullptr, text, name && *name ? name : "Open Error", MSG_ERROR);
}

ChildWindow* OpenImage(FileWindowRequest& request)
{
    const char* name = request.name;
    NewString path;
    path = StrDupReserve(name, 0);
    char* loadName = path.data;
    ByteField image;
    image.Load(loadName, nullptr);
    if (image.IsEmpty()) {
        // A file that did not open has had its own box already.
        if (!loadName)
            ReportInvalidFile("Invalid Image Data File Encountered", name);
        return nullptr;
    }
    ByteField display = image.Stretch(0, 255);
    if (display.IsEmpty())
        return nullptr;
    return new (std::nothrow)
        DataBitmapWindow(image, display, loadName, theBuiltinPalettes(PALETTE_GREY));
}

ChildWindow* OpenData(FileWindowRequest& request)
{
    const char* name = request.name;
    NewString path;
    path = StrDupReserve(name, 0);
    char* loadName = path.data;
    DoubleField data;
    data.Load(loadName, nullptr);
    if (data.IsEmpty()) {
        if (!loadName)
            ReportInvalidFile("Invalid 2D-Data File Encountered", name);
        return nullptr;
    }
    // Spectra as their power image; phase modulo 2 pi over -pi..pi in grey;
    // everything else over its whole range in the palette "Order".
    ByteField display;
    const unsigned char* palette = theBuiltinPalettes(PALETTE_GREY);
    if (data.kind == KIND_FREQUENCY) {
        display = data.SpectrumImage(2, 1);
    } else {
        display = data.ToByteField(theMinusInfinity, thePlusInfinity);
        if (data.kind != KIND_PHASE_MOD_2PI)
            palette = theBuiltinPalettes(PALETTE_ORDER);
    }
    if (display.IsEmpty())
        return nullptr;
    return new (std::nothrow) DataBitmapWindow(data, display, loadName, palette);
}

ChildWindow* OpenPicture(FileWindowRequest& request)
{
    const char* name = request.name;
    return LoadGraphicFile(name);
}

// A 128 x 256 picture whose row y holds the grey value y: the scale of
// every palette, shown through the plain grey ramp.
ChildWindow* NewScaleBar(FileWindowRequest&)
{
    enum { BAR_WIDTH = 128, BAR_HEIGHT = 256 };
    ByteField bar(BAR_WIDTH, BAR_HEIGHT, false);
    if (bar.IsEmpty())
        return nullptr;
    for (int y = 0; y < BAR_HEIGHT; ++y)
        for (int x = 0; x < BAR_WIDTH; ++x)
            bar.rows[y][x] = (unsigned char)y;
    NewString name;
    name = BuildPath(theWorkingFolder.data, "bar.bmp", nullptr);
    ByteField none;
    return new (std::nothrow)
        DataBitmapWindow(none, bar, name.data, theBuiltinPalettes(PALETTE_PLAIN_GREY));
}


// The grey image that another window made (a colour picture converted).
ChildWindow* ImageOfBytes(ImageWindowRequest& request)
{
    auto* window = new (std::nothrow)
        DataBitmapWindow(request.image, request.display, request.name, request.palette);
    if (window && !window->IsOk()) {
        delete window;
        return nullptr;
    }
    return window;
}

// The 2D data that another window found or read, shown over the range
// the request gives.
ChildWindow* DataOfField(FieldWindowRequest& request)
{
    request.field.kind = request.kind;
    ByteField display = request.field.ToByteField(request.low, request.high);
    if (display.IsEmpty())
        return nullptr;
    const unsigned char* palette =
        request.palette ? request.palette : theBuiltinPalettes(PALETTE_ORDER);
    auto* window = new (std::nothrow)
        DataBitmapWindow(request.field, display, request.title, palette);
    if (window && !window->IsOk()) {
        delete window;
        return nullptr;
    }
    return window;
}

} // namespace

void RegisterImagingWindows()
{
    RegisterRole(Role::DataOfField, DataOfField);
    RegisterRole(Role::OpenImage, OpenImage);
    RegisterRole(Role::OpenData, OpenData);
    RegisterRole(Role::OpenPicture, OpenPicture);
    RegisterRole(Role::NewScaleBar, NewScaleBar);
    RegisterRole(Role::ImageOfBytes, ImageOfBytes);
    RegisterPhaseShifting();
}
