// The geometry commands of the image and 2D-data window: resizing 2D data
// by integer factors, rescaling images and pictures by real factors or to
// a size, clipping the selected rectangle into a new window, and turning
// and mirroring a window in steps of 90 degrees.  A result of another size
// carries the mask of the display made to that size.
#include "imaging/command.h"
#include "imaging/commandfamilies.h"

#include "base/paths.h"
#include "base/shell.h"
#include "data/basefield.h"
#include "dialogs/generaldialogs.h"

#include <cmath>

namespace {

enum {
    ID_RESIZE = 2240,
    ID_RESCALE = 2553,
    ID_CLIP = 2700,
    ID_ZOOM_BASE = 3100,
    ID_ZOOM_FIRST = 3101,
    ID_ZOOM_LAST = 3120,
    ID_SHRINK_BASE = 3200,
    ID_SHRINK_FIRST = 3202,
    ID_SHRINK_LAST = 3205,
    ID_TURN_LEFT = 3310,
    ID_TURN_RIGHT = 3320,
    ID_TURN_HALF = 3330,
    ID_MIRROR_TOP_BOTTOM = 3410,
    ID_MIRROR_LEFT_RIGHT = 3420,
};

// The mask of a display image: its pixels at the mark value.
ByteArray& MaskOf(const ByteField& display)
{
    return display.MakeMask(GREY_MARK, GREY_MARK, true);
}

// The name of a window made from this one: "Noname%u" in its folder.
NewString SourceFolder(const DataBitmapWindow& w)
{
    NewString folder;
    folder = GetDirectory(w.fileName.data);
    return folder;
}

// 2240: 2D data zoomed by integer factors, negative ones shrinking by
// block means.  The display is zoomed alongside without marks, so that a
// shrunk block stays masked only when all its pixels were.
void Resize(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, false))
        return;
    int fx = 1, fy = 1;
    if (!ResizeDialog(&frame, &fx, &fy))
        return;
    state.ShowBusy();
    state.resize = true;
    // The display copy first: its refusal leaves the window's data where
    // they are.
    ByteField display = state.window.displayBytes.Copy();
    if (!display.Zoom(fx, fy, false)) {
        state.ok = false;
        return;
    }
    DoubleField& data = DetachData(state);
    state.ok = data.Zoom(fx, fy);
    if (state.ok)
        state.mask = MaskOf(display);
}

// The resampling of one field by the dialog's answer; empty when refused.
ByteField& Resampled(const ByteField& field, double hv, double vv, int method, bool bilinear)
{
    if (method == 0)
        return field.Resample(hv, vv, bilinear);
    int w = 0, h = 0;
    if (!TypedFieldSize(hv, &w) || !TypedFieldSize(vv, &h))
        return ByteField::Result().Clear();
    return field.ResampleTo(w, h, bilinear);
}

// 2553: images and pictures resampled by real factors or to a size.  A
// picture always goes into a new window; an image by preference 1920, its
// mask following the display resampled without interpolation.  Only grey
// values are interpolated.
void Rescale(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE | WK_PICTURE, false))
        return;
    double hv = 1.0, vv = 1.0;
    int method = 0, interpolate = 1;
    if (!ScalingDialog2D(&frame, &hv, &vv, &method, &interpolate))
        return;
    state.ShowBusy();
    state.resize = true;
    DataBitmapWindow& w = state.window;
    bool bilinear = interpolate != 0;

    if (w.Kind() == DBW_PICTURE) {
        // A picture's bytes are indices into its palette, not intensities:
        // a value between two indices is an unrelated colour (or the mask
        // mark), so pictures take the nearest pixel whatever was asked.
        ByteField display = Resampled(w.displayBytes, hv, vv, method, false);
        if (display.IsEmpty()) {
            state.ok = false;
            return;
        }
        ByteField none;
        NewString folder = SourceFolder(w);
        state.show = new (std::nothrow) DataBitmapWindow(none, display, folder.data, w.palette);
        return;
    }

    state.image = Resampled(w.image, hv, vv, method, bilinear);
    if (state.image.IsEmpty()) {
        state.ok = false;
        return;
    }
    ByteField display = Resampled(w.displayBytes, hv, vv, method, false);
    if (display.IsEmpty()) {
        state.image.Clear();
        state.ok = false;
        return;
    }
    state.mask = MaskOf(display);
}

// 2700: the selected rectangle of every field the window has, in a new
// window of the window's kind that carries the selection over.
void Clip(CommandState& state)
{
    if (!OpenCommand(state, WK_EVERY & ~WK_FREQUENCY, false))
        return;
    DataBitmapWindow& w = state.window;
    int x0, y0, x1, y1;
    if (!w.canvas || !w.canvas->GetRectangleOrAsk(&x0, &y0, &x1, &y1))
        return;
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    state.ShowBusy();
    DoubleField data;
    ByteField image, display;
    if (w.data.IsOk())
        data = w.data.CopyRect(x0, y0, width, height);
    if (w.image.IsOk())
        image = w.image.CopyRect(x0, y0, width, height);
    display = w.displayBytes.CopyRect(x0, y0, width, height);

    DataBitmapWindow* made = nullptr;
    switch (w.Kind()) {
    case DBW_STEP_FUNCTION:
        if (data.IsOk() && image.IsOk() && display.IsOk()) {
            made = new (std::nothrow)
                DataBitmapWindow(data, display, &w, x0, y0, width, height, nullptr, w.palette);
            if (made && made->IsOk())
                made->image = image;
        }
        break;
    case DBW_DATA:
        if (data.IsOk() && display.IsOk())
            made = new (std::nothrow)
                DataBitmapWindow(data, display, &w, x0, y0, width, height, nullptr, w.palette);
        break;
    case DBW_IMAGE:
        if (image.IsOk() && display.IsOk())
            made = new (std::nothrow)
                DataBitmapWindow(image, display, &w, x0, y0, width, height, nullptr, w.palette);
        break;
    case DBW_PICTURE:
        if (display.IsOk())
            made = new (std::nothrow)
                DataBitmapWindow(image, display, &w, x0, y0, width, height, nullptr, w.palette);
        break;
    default:
        break;
    }
    if (!made)
        return;
    if (made->IsOk()) {
        NewString folder = SourceFolder(w);
        made->SetName(folder.data, true);
        made->displayMin = w.displayMin;
        made->displayMax = w.displayMax;
    }
    state.show = made;
}

// One turn or mirror of a field in place; false when refused.
template <class Field>
bool Turn(Field& field, int id)
{
    switch (id) {
    case ID_TURN_LEFT:
        return field.Rotate90();
    case ID_TURN_RIGHT:
        return field.Rotate270();
    case ID_TURN_HALF:
        return field.Rotate180();
    case ID_MIRROR_TOP_BOTTOM:
        return field.MirrorTopBottom();
    case ID_MIRROR_LEFT_RIGHT:
        return field.MirrorLeftRight();
    default:
        return false;
    }
}

// The turn that undoes id.
int Undoing(int id)
{
    return id == ID_TURN_LEFT ? ID_TURN_RIGHT : id == ID_TURN_RIGHT ? ID_TURN_LEFT : id;
}

// 3310 to 3420: data, image and display turned together in place,
// whatever the preferences.  A quarter turn of a field that runs out of
// memory undoes the fields already turned, so that the three always fit
// each other; the common end then reports the failure.
void TurnWindow(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_EVERY & ~WK_FREQUENCY, false))
        return;
    DataBitmapWindow& w = state.window;
    if (id == ID_TURN_LEFT)
        ProtocolPrintf("\n Rotating");
    state.ShowBusy();
    bool resize = (id == ID_TURN_LEFT || id == ID_TURN_RIGHT) && w.width != w.height;
    bool dataTurned = false, imageTurned = false;
    bool ok = (w.data.IsEmpty() || (dataTurned = Turn(w.data, id))) &&
              (w.image.IsEmpty() || (imageTurned = Turn(w.image, id))) &&
              Turn(w.displayBytes, id);
    if (!ok) {
        if (dataTurned)
            Turn(w.data, Undoing(id));
        if (imageTurned)
            Turn(w.image, Undoing(id));
        state.ok = false;
        return;
    }
    w.RecreateBitmap(resize);
    w.saved = 0;
}

void RunGeometry(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case ID_RESIZE:
        Resize(frame, state);
        break;
    case ID_RESCALE:
        Rescale(frame, state);
        break;
    case ID_CLIP:
        Clip(state);
        break;
    default:
        // The zoom factor: 1 to 20 for a zoom window, the shrinking
        // factors -2 to -5 make nothing in the common end.
        if (id >= ID_ZOOM_FIRST && id <= ID_ZOOM_LAST)
            state.zoom = id - ID_ZOOM_BASE;
        else if (id >= ID_SHRINK_FIRST && id <= ID_SHRINK_LAST)
            state.zoom = ID_SHRINK_BASE - id;
        else
            TurnWindow(state, id);
        break;
    }
}

const IdRange kGeometryIds[] = {{ID_RESIZE, ID_RESIZE},
                                {ID_ZOOM_FIRST, ID_ZOOM_LAST},
                                {ID_SHRINK_FIRST, ID_SHRINK_LAST},
                                {ID_RESCALE, ID_RESCALE},
                                {ID_CLIP, ID_CLIP},
                                {ID_TURN_LEFT, ID_TURN_LEFT},
                                {ID_TURN_RIGHT, ID_TURN_RIGHT},
                                {ID_TURN_HALF, ID_TURN_HALF},
                                {ID_MIRROR_TOP_BOTTOM, ID_MIRROR_TOP_BOTTOM},
                                {ID_MIRROR_LEFT_RIGHT, ID_MIRROR_LEFT_RIGHT},
                                {0, 0}};

} // namespace

const CommandFamily& GeometryFamily()
{
    static const CommandFamily family = {"geometry", kGeometryIds, RunGeometry};
    return family;
}
