// The filter commands of the image and 2D-data window: convolution with a
// preset or a user kernel, the median, selective median and adaptive
// median filters, the trigonometric filter of phase modulo 2 pi, selective
// smoothing and local enhancement.  Each filters the area of the window
// as a long calculation: its dialogs first (a cancel ends the command
// before anything changes), then the frame disabled and the progress
// window up while the field operation runs.
#include "imaging/command.h"
#include "imaging/commandfamilies.h"

#include "dialogs/filterdialogs.h"

#include <cfloat>

namespace {

const unsigned IMAGE_OR_DATA = WK_IMAGE | WK_DATA;

// The replacement flag of the invalid-value dialog keeps invalid pixels
// invalid when it is off.
bool KeepInvalid(int replace) { return replace == 0; }

// The operation's result goes into the state unless the user aborted it.
// An operation that refused its input leaves the field that the command
// detached as the result, with the success flag cleared: the window keeps
// its data and no box is shown.
void TakeData(CommandState& state, LongCalculation& calc, DoubleField& result)
{
    if (calc.Aborted())
        return;
    if (result.IsEmpty())
        state.ok = false;
    else
        state.data = result;
}

void TakeImage(CommandState& state, LongCalculation& calc, ByteField& result)
{
    if (calc.Aborted())
        return;
    if (result.IsEmpty())
        state.ok = false;
    else
        state.image = result;
}

// How a filter of a window of elements treats invalid data: asked only
// when the data hold invalid values.  False when the user cancelled.
struct InvalidTreatment {
    bool flexible = false;
    int replace = 0;
    int mode = 0;
    int minValid = 1;

    bool Ask(CommandState& state, int elements)
    {
        if (!state.window.data.HasInvalid())
            return true;
        if (!InvalidTreatmentDialog(&state.frame, elements, &replace, &mode, &minValid))
            return false;
        flexible = mode == 1;
        return true;
    }
};

// 14110 to 14200 apply their preset kernel without a dialog; 14300 asks
// for the kernel, the repeat count, the offset and the absolute flag.
void Convolution(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, IMAGE_OR_DATA, true))
        return;
    if (const FilterKernel* preset = PresetKernel(id))
        state.kernel = preset->Copy();
    int repeat = 1;
    double offset = 0.0;
    char absolute = 0;
    if (state.kernel.IsEmpty() &&
        !FilterKernelDialog(&frame, &state.kernel, &repeat, &offset, &absolute))
        return;
    const FilterKernel& kernel = state.kernel;
    const int x = state.x0, y = state.y0, w = state.areaWidth, h = state.areaHeight;

    if (state.window.Kind() == DBW_IMAGE) {
        // The high-pass sum of an image is taken by its size: an edge of
        // either sign shows bright.
        bool sumAbsolute = absolute != 0 || id == 14200;
        ByteField& image = DetachImage(state);
        LongCalculation calc(state, "Convolution Filter");
        TakeImage(state, calc,
                  image.ConvolveRect(kernel, x, y, w, h, OffsetAsInt(offset), sumAbsolute, repeat,
                                     calc.Handle()));
        return;
    }

    // Only the mean of a window of ones can do with its valid neighbours.
    InvalidTreatment treatment;
    if (kernel.IsAllOnes() && !treatment.Ask(state, kernel.width * kernel.height))
        return;
    DoubleField& data = DetachData(state);
    LongCalculation calc(state, "Convolution Filter");
    if (treatment.flexible)
        TakeData(state, calc,
                 data.ConvolveValidRect(kernel, x, y, w, h, OffsetAsInt(offset), absolute != 0,
                                        repeat, KeepInvalid(treatment.replace),
                                        treatment.minValid, calc.Handle()));
    else
        TakeData(state, calc,
                 data.ConvolveRect(kernel, x, y, w, h, OffsetAsInt(offset), absolute != 0, repeat,
                                   calc.Handle()));
}

void Median(DataBitmapFrame& frame, CommandState& state, int)
{
    if (!OpenCommand(state, IMAGE_OR_DATA, true))
        return;
    int size = 3, repeat = 1;
    if (!SelectiveFilterDialog(&frame, &size, &repeat, nullptr, nullptr, nullptr))
        return;
    const int x = state.x0, y = state.y0, w = state.areaWidth, h = state.areaHeight;

    if (state.window.Kind() == DBW_IMAGE) {
        ByteField& image = DetachImage(state);
        LongCalculation calc(state, "Median Filter");
        TakeImage(state, calc,
                  image.MedianFilterRect(size, size, x, y, w, h, repeat, calc.Handle()));
        return;
    }

    InvalidTreatment treatment;
    if (!treatment.Ask(state, size * size))
        return;
    DoubleField& data = DetachData(state);
    LongCalculation calc(state, "Median Filter");
    if (treatment.flexible)
        TakeData(state, calc,
                 data.MedianFilterValidRect(size, size, x, y, w, h, repeat,
                                            KeepInvalid(treatment.replace), treatment.minValid,
                                            calc.Handle()));
    else
        TakeData(state, calc,
                 data.MedianFilterRect(size, size, x, y, w, h, repeat, calc.Handle()));
}

void SelectiveMedian(DataBitmapFrame& frame, CommandState& state, int)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    int size = 3, repeat = 1, relative = 0;
    double limit = 0.0;
    if (!SelectiveFilterDialog(&frame, &size, &repeat, &limit, &relative, nullptr))
        return;
    DoubleField& data = DetachData(state);
    LongCalculation calc(state, "Selective Median Filter");
    TakeData(state, calc,
             data.SelectiveMedianRect(size, limit, relative, state.x0, state.y0,
                                      state.areaWidth, state.areaHeight, repeat, calc.Handle()));
}

void AdaptiveMedian(DataBitmapFrame& frame, CommandState& state, int)
{
    if (!OpenCommand(state, WK_MOD_2PI, true))
        return;
    int size = 3, repeat = 1, minValid = 1;
    double width = 0.0, beta = 0.0, gamma = 0.0, deviation = 0.0;
    if (!AdaptiveMedianDialog(&frame, &size, &repeat, &width, &beta, &gamma, &minValid,
                              &deviation))
        return;
    DoubleField& data = DetachData(state);
    LongCalculation calc(state, "Adaptive Median Filter");
    // The dialog shows the whole centre interval; the filter splits the
    // phases at plus and minus half of it.
    TakeData(state, calc,
             data.AdaptiveMedianRect(size, width * 0.5, beta, gamma, minValid, deviation,
                                     state.x0, state.y0, state.areaWidth, state.areaHeight,
                                     repeat, calc.Handle()));
}

// Selection 0 smooths sine and cosine by the mean of a window, 1 by its
// median, 2 by a user kernel.
void Trigonometric(DataBitmapFrame& frame, CommandState& state, int)
{
    if (!OpenCommand(state, WK_MOD_2PI, true))
        return;
    int selection = 0, width = 3, height = 3, iterations = 1, mode = 0, minValid = 1;
    int alwaysReplace = 0, lastOnly = 0;
    if (!TrigonometricFilterDialog(&frame, &selection, &width, &height, &iterations, &mode,
                                   &minValid, &alwaysReplace, &lastOnly))
        return;
    bool lastIteration = lastOnly == 1;
    bool keepInvalid = alwaysReplace != 1;
    FilterKernel kernel;
    if (selection == 2) {
        double offset = 0.0;  // the trigonometric filter adds no offset
        char absolute = 0;
        if (!FilterKernelDialog(&frame, &kernel, &iterations, &offset, &absolute))
            return;
        if (kernel.IsAllOnes() && state.window.data.HasInvalid()) {
            keepInvalid = false;
            if (!InvalidTreatmentDialog(&frame, kernel.width * kernel.height, &alwaysReplace,
                                        &mode, &minValid))
                return;
            if (alwaysReplace == 0)
                keepInvalid = true;
        }
    } else {
        kernel.Create(unsigned(width), unsigned(height));
        if (selection == 1) {
            // The factor that the filter reads as "take the median".
            kernel.SetFactor(DBL_MAX, DBL_MAX);
        } else {
            kernel.Fill(1.0);
            kernel.SetFactor(1.0, double(width) * double(height));
        }
    }
    DoubleField& data = DetachData(state);
    LongCalculation calc(state, "Trigonometric Filter");
    DoubleField& result =
        data.TrigonometricFilterRect(kernel, state.x0, state.y0, state.areaWidth,
                                     state.areaHeight, iterations, mode != 0, minValid,
                                     keepInvalid, lastIteration, calc.Handle());
    if (result.IsOk())
        result.kind = KIND_PHASE_MOD_2PI;
    TakeData(state, calc, result);
}

void SelectiveSmoothing(DataBitmapFrame& frame, CommandState& state, int)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    int size = 3, relative = 0, strict = 0;
    double limit = 0.0;
    if (!SelectiveFilterDialog(&frame, &size, nullptr, &limit, &relative, &strict))
        return;
    DoubleField& data = DetachData(state);
    LongCalculation calc(state, "Selective Smoothing Filter");
    TakeData(state, calc,
             data.SelectiveSmoothingRect(size, limit, relative, strict, state.x0, state.y0,
                                         state.areaWidth, state.areaHeight, calc.Handle()));
}

void LocalEnhancement(DataBitmapFrame& frame, CommandState& state, int)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    int size = 3;
    double factor = 0.0;
    if (!SelectiveFilterDialog(&frame, &size, nullptr, &factor, nullptr, nullptr))
        return;
    ByteField& image = DetachImage(state);
    LongCalculation calc(state, "Local Pixel Enhancement");
    TakeImage(state, calc,
              image.LocalEnhanceRect(size, factor, state.x0, state.y0, state.areaWidth,
                                     state.areaHeight, calc.Handle()));
}

void FilterCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case 14110:
    case 14120:
    case 14130:
    case 14140:
    case 14150:
    case 14200:
    case 14300:
        Convolution(frame, state, id);
        break;
    case 14400:
        Median(frame, state, id);
        break;
    case 14500:
        SelectiveMedian(frame, state, id);
        break;
    case 14550:
        AdaptiveMedian(frame, state, id);
        break;
    case 14560:
        Trigonometric(frame, state, id);
        break;
    case 14600:
        SelectiveSmoothing(frame, state, id);
        break;
    case 14700:
        LocalEnhancement(frame, state, id);
        break;
    default:
        break;
    }
}

const IdRange kFilterIds[] = {{14110, 14110}, {14120, 14120}, {14130, 14130}, {14140, 14140},
                              {14150, 14150}, {14200, 14200}, {14300, 14300}, {14400, 14400},
                              {14500, 14500}, {14550, 14550}, {14560, 14560}, {14600, 14600},
                              {14700, 14700}, {0, 0}};

} // namespace

const CommandFamily& FilterFamily()
{
    static const CommandFamily family = {"filters", kFilterIds, FilterCommand};
    return family;
}
