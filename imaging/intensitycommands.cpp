// The intensity commands of the image window: brightness and contrast
// with a live preview on the picture, histogram equalisation,
// quantisation, inversion, the remapping onto a new range, the squared
// grey values as 2D data and the two fields of an interlaced frame.  They
// accept image windows only and work on the asked area; the interlace
// commands ask it too but work on the whole image.
#include "imaging/commandfamilies.h"

#include "app/commondialogs.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "base/floatingpoint.h"
#include "dialogs/displaydialogs.h"
#include "dialogs/generaldialogs.h"

#include <climits>
#include <cstdlib>

namespace {

enum IntensityId {
    BRIGHTNESS = 2110,
    CONTRAST_MANUAL = 2121,
    CONTRAST_THRESHOLD = 2122,
    EQUALIZE = 2123,
    QUANTIZE = 2124,
    INVERT = 2130,
    REMAP = 2140,
    SQUARE = 2160,
    FIELD_1 = 2170,
    FIELD_2 = 2180,
};

// 2110, 2121, 2122: the dialog works on the image's grey values and
// previews them through the window's display range and palette, as the
// result will show.  Cancel removes the preview; OK removes it first when
// the result goes into a new window, so that the source shows its own
// image again.
void WithPreview(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    DataBitmapWindow& w = state.window;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    GreyImageView view = ViewOverRange(w.image, int(w.displayMin), int(w.displayMax));
    int offset = 0, lower = 0, upper = 255;
    double threshold = 0.0;
    int answer = 0;
    if (id == BRIGHTNESS) {
        answer = BrightnessDialog(&frame, w.canvas, w.memoryDC, &view, &offset, x0, y0, x1, y1);
    } else {
        DoubleArray histogram = w.image.HistogramRect(x0, y0, x1, y1);
        if (id == CONTRAST_MANUAL)
            answer = ContrastManualDialog(&frame, w.canvas, w.memoryDC, &view, histogram, &lower,
                                          &upper, x0, y0, x1, y1);
        else
            answer = ContrastThresholdDialog(&frame, w.canvas, w.memoryDC, &view, histogram,
                                             &threshold, x0, y0, x1, y1);
    }
    if (!answer || state.imageNewWindow)
        w.RecreateBitmap(false);
    if (!answer)
        return;
    state.ShowBusy();
    ByteField& image = DetachImage(state);
    if (id == BRIGHTNESS)
        image.AddOffsetRect(offset, x0, y0, x1, y1);
    else if (id == CONTRAST_MANUAL)
        image.ContrastStretchRect(lower, upper, x0, y0, x1, y1);
    else
        image.StretchByHistogramRect(threshold, x0, y0, x1, y1);
}

// 2123, 2130: equalisation and inversion (255 - v) of the area.
void InPlace(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    state.ShowBusy();
    ByteField& image = DetachImage(state);
    if (id == EQUALIZE)
        image.EqualizeRect(state.x0, state.y0, state.x1, state.y1);
    else
        image.InvertRect(state.x0, state.y0, state.x1, state.y1);
}

// 2124: n grey classes of about equal population; the text typed is
// remembered for the next call.
void Quantize(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    static NewString remembered;
    if (!remembered.data)
        remembered = StrDupReserve("1", 0);
    char* answer = ThisGetTextFromUser(&frame, "Enter the Number of Intervals  (>0)", "Contrast",
                                       remembered.data, 3);
    if (!answer)
        return;
    remembered = StrDupReserve(answer, 0);
    long n = atol(remembered.data);
    if (n < 1) {
        ThisMessageBox(&frame, "Number of Intervals must be > 0", "Contrast", MSG_ERROR);
        return;
    }
    state.ShowBusy();
    state.image = state.window.image.QuantizeRect(int(n > INT_MAX ? INT_MAX : n), state.x0, state.y0,
                                                  state.x1, state.y1);
}

// 2140: the area mapped onto lo..hi; "min" and "max" stand for the area's
// own extremes, and the bounds used are proposed the next time.
void Remap(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    static double lo = 0.0, hi = 255.0;
    if (!TwoValuesDialog(&frame, &lo, &hi, 0, 255, 0, 255, "New Minimum    ", "New Maximum    ",
                         "Remap Intensity"))
        return;
    state.ShowBusy();
    const ByteField& image = state.window.image;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    int l = SentinelSign(lo) ? image.MinRect(x0, y0, x1, y1) : int(lo);
    int u = SentinelSign(hi) ? image.MaxRect(x0, y0, x1, y1) : int(hi);
    lo = l;
    hi = u;
    state.image = image.NormalizeRect((unsigned char)l, (unsigned char)u, x0, y0, x1, y1);
}

// 2160: the squared grey values of the area as 2D data in a new window,
// shown through the source's display range with its mask.
void Square(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    state.ShowBusy();
    DataBitmapWindow& w = state.window;
    state.data = w.image.SquareRect(state.x0, state.y0, state.x1, state.y1);
    if (state.data.IsEmpty())
        return;
    state.image = state.data.ToByteField(w.displayMin, w.displayMax);
    ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    if (state.image.IsOk() && mask.IsOk())
        state.image.SetMasked(mask, GREY_MARK);
}

// 2170, 2180: one field of an interlaced frame, of half the height.  The
// area is asked only so that a cancel ends the command.
void InterlaceField(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    state.ShowBusy();
    const ByteField& image = state.window.image;
    state.image = id == FIELD_1 ? image.EvenLines() : image.OddLines();
    state.resize = true;
}

void IntensityCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case BRIGHTNESS:
    case CONTRAST_MANUAL:
    case CONTRAST_THRESHOLD:
        WithPreview(frame, state, id);
        break;
    case EQUALIZE:
    case INVERT:
        InPlace(state, id);
        break;
    case QUANTIZE:
        Quantize(frame, state);
        break;
    case REMAP:
        Remap(frame, state);
        break;
    case SQUARE:
        Square(state);
        break;
    case FIELD_1:
    case FIELD_2:
        InterlaceField(state, id);
        break;
    default:
        break;
    }
}

const IdRange kIntensityIds[] = {{2110, 2110}, {2121, 2124}, {2130, 2130}, {2140, 2140},
                                 {2160, 2160}, {2170, 2170}, {2180, 2180}, {0, 0}};

} // namespace

const CommandFamily& IntensityFamily()
{
    static const CommandFamily family = {"image intensity", kIntensityIds, IntensityCommand};
    return family;
}
