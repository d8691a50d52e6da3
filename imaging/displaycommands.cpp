// How a window is displayed: the mapping of 2D data, the palette with the
// display range (also after a palette was copied into the window), the
// range extended to the values and the palette inverted.  None of them
// changes the values, and none changes whether the window is saved.
#include "imaging/commandfamilies.h"

#include "dialogs/displaydialogs.h"
#include "dialogs/fftdialogs.h"

#include <cfloat>
#include <cstdlib>

namespace {

enum DisplayId {
    DISPLAY_MODE = 3500,
    CHANGE_PALETTE = 3510,
    EXTEND_PALETTE = 3520,
    INVERT_PALETTE = 3540,
    PALETTE_COPIED = 13000,
};

bool IsFrequency(const DataBitmapWindow& w)
{
    return w.Kind() == DBW_DATA && w.data.kind == KIND_FREQUENCY;
}

// 3500: the mapping of 2D data; frequency data are not offered the linear
// one.  The common end keeps the mask.
void DisplayMode(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_ANY_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    int mode = IsFrequency(w) ? -w.displayType : w.displayType;
    if (!FFTDisplayDialog(&frame, "Display Mode", nullptr, &mode))
        return;
    w.displayType = std::abs(mode);
    state.displayType = w.displayType;
    state.ShowBusy();
    state.display = w.data.ToImage(w.displayType, w.displayMin, w.displayMax,
                                   w.spectrumOption ? 1 : -1);
    frame.OnActivate(true);
}

// Whether the window has a display range to choose: images, and 2D data
// (not spectra) shown linearly.
bool HasRange(const DataBitmapWindow& w)
{
    if (w.Kind() == DBW_IMAGE)
        return true;
    return w.Kind() == DBW_DATA && !IsFrequency(w) && w.displayType == 0;
}

// The range of 2D data: "min" and "max" become the data's extremes, and a
// range upside down the whole of the data.
void SetDataRange(DataBitmapWindow& w, double lo, double hi)
{
    if (lo == -DBL_MAX)
        lo = w.data.Min();
    if (hi == DBL_MAX)
        hi = w.data.Max();
    if (lo != -DBL_MAX && hi != DBL_MAX && lo > hi) {
        lo = w.data.Min();
        hi = w.data.Max();
    }
    w.displayMin = lo;
    w.displayMax = hi;
    w.RemapData(w.saved);
}

// The range of an image, kept inside 0..255.
void SetImageRange(DataBitmapWindow& w, double lo, double hi)
{
    if (lo == -DBL_MAX)
        lo = w.image.Min();
    if (hi == DBL_MAX)
        hi = w.image.Max();
    if (!(lo >= 0))
        lo = 0;
    if (!(hi <= 255))
        hi = 255;
    if (lo > hi) {
        lo = w.image.Min();
        hi = w.image.Max();
    }
    w.displayMin = lo;
    w.displayMax = hi;
    w.RemapImage(w.saved);
}

// 3510: the palette, previewed on the picture, with the range where the
// window has one.  13000: a palette and range copied into the window by
// the canvas, taken as if the dialog had been accepted.
void ChangePalette(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_EVERY, false))
        return;
    DataBitmapWindow& w = state.window;
    double lo = w.displayMin, hi = w.displayMax;
    const bool range = HasRange(w);
    int accepted = 1;
    if (id == CHANGE_PALETTE)
        accepted = SelectPaletteDialog(&frame, w.canvas, w.memoryDC, &w.displayBytes, w.palette,
                                       range ? &lo : nullptr, range ? &hi : nullptr);
    state.ShowBusy();
    if (!accepted || !range ||
        (id == CHANGE_PALETTE && lo == w.displayMin && hi == w.displayMax)) {
        w.RecreateBitmap(false);
        return;
    }
    if (w.Kind() == DBW_IMAGE)
        SetImageRange(w, lo, hi);
    else
        SetDataRange(w, lo, hi);
}

// 3520: the range extended to the values' extremes.
void ExtendPalette(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE | WK_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    if (w.Kind() == DBW_IMAGE) {
        w.displayMin = w.image.Min();
        w.displayMax = w.image.Max();
        w.RemapImage(w.saved);
    } else {
        w.displayMin = w.data.Min();
        w.displayMax = w.data.Max();
        w.RemapData(w.saved);
    }
}

// 3540: the display indices reversed; twice gives the display back.
void InvertPalette(CommandState& state)
{
    if (!OpenCommand(state, WK_EVERY & ~WK_IMAGE, false))
        return;
    state.ShowBusy();
    if (state.window.displayBytes.InvertScale())
        state.window.RecreateBitmap(false);
}

void DisplayCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case DISPLAY_MODE:
        DisplayMode(frame, state);
        break;
    case CHANGE_PALETTE:
    case PALETTE_COPIED:
        ChangePalette(frame, state, id);
        break;
    case EXTEND_PALETTE:
        ExtendPalette(state);
        break;
    case INVERT_PALETTE:
        InvertPalette(state);
        break;
    default:
        break;
    }
}

const IdRange kDisplayIds[] = {{3500, 3500}, {3510, 3510}, {3520, 3520},
                               {3540, 3540}, {13000, 13000}, {0, 0}};

} // namespace

const CommandFamily& DisplayFamily()
{
    static const CommandFamily family = {"display", kDisplayIds, DisplayCommand};
    return family;
}
