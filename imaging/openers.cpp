// The image and 2D-data windows that the main frame's New and Open make.
#include "imaging/databitmap.h"
#include "imaging/newinterferogram.h"
#include "imaging/phaseshifting.h"

#include "app/commandids.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"

#include <cmath>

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

// A field that another window made, displayed over the range asked for.
// An infinite end stands for the field's own minimum or maximum; a range
// that holds no value (empty, reversed or no number) would map nothing,
// and the field's own range is taken instead.
ChildWindow* DataOfField(FieldWindowRequest& request)
{
    DoubleField& field = request.field;
    if (field.IsEmpty() || !field.SetKind(request.kind))
        return nullptr;
    const double minimum = field.Min(), maximum = field.Max();
    double low = IsInfinite(request.low) ? minimum : request.low;
    double high = IsInfinite(request.high) ? maximum : request.high;
    if (!(std::isfinite(low) && std::isfinite(high) && low < high)) {
        low = minimum;
        high = maximum;
    }
    ByteField display = field.ToByteField(low, high);
    if (display.IsEmpty())
        return nullptr;
    const unsigned char* palette =
        request.palette ? request.palette : theBuiltinPalettes(PALETTE_ORDER);
    auto* window = new (std::nothrow) DataBitmapWindow(field, display, request.title, palette);
    if (!window)
        return nullptr;
    if (!window->IsOk()) {
        DiscardWindow(window);
        return nullptr;
    }
    window->displayMin = low;
    window->displayMax = high;
    return window;
}

} // namespace

void RegisterImagingWindows()
{
    RegisterRole(Role::OpenImage, OpenImage);
    RegisterRole(Role::OpenData, OpenData);
    RegisterRole(Role::OpenPicture, OpenPicture);
    RegisterRole(Role::NewScaleBar, NewScaleBar);
    RegisterRole(Role::ImageOfBytes, ImageOfBytes);
    RegisterRole(Role::DataOfField, DataOfField);
    RegisterPhaseShifting();
    RegisterNewInterferogram();
}
