// The arithmetic and tilt commands of 2D data (not frequency data): a
// constant added or multiplied, invalid values substituted, the modulus,
// the minimum, maximum or mid-range shifted to zero, a linear tilt removed
// through three points or fitted through the masked pixels, and the
// derivatives along x and y in a window of their own.
#include "imaging/commandfamilies.h"

#include "app/commondialogs.h"
#include "base/floatingpoint.h"
#include "base/progress.h"
#include "base/shell.h"
#include "base/strings.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/pointdialogs.h"

#include <cfloat>

namespace {

enum ArithmeticId {
    ADD_CONSTANT = 2211,
    MULTIPLY_CONSTANT = 2212,
    SUBSTITUTE_INVALID = 2213,
    MODULUS = 2214,
    SHIFT_MINIMUM = 2221,
    SHIFT_MAXIMUM = 2222,
    SHIFT_MID_RANGE = 2223,
    REMOVE_TILT = 2231,
    REMOVE_FITTED_TILT = 2232,
    DERIVATIVE_X = 2233,
    DERIVATIVE_Y = 2234,
    REMOVE_PHASE_SHIFT = 9800,
    REMOVE_FITTED_PHASE_SHIFT = 9900,
};

// The substitution modes of the invalid-value dialog.
enum SubstituteMode { BY_MEAN = 0, BY_MEDIAN = 1, BY_FIXED_VALUES = 2 };

// The last accepted texts of the two constant prompts, for the whole run.
NewString& RememberedConstant(int id)
{
    static NewString constant, factor;
    NewString& text = id == ADD_CONSTANT ? constant : factor;
    if (!text.data)
        text = StrDupReserve(id == ADD_CONSTANT ? "0" : "1", 0);
    return text;
}

// 2211, 2212: the constant is typed; "max" and "min" stand for the area's
// extremes, and phase modulo 2 pi stays inside -pi..pi.  A text that is no
// number changes nothing and is not remembered.
void Constant(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    const char* caption = state.window.fileName.data;
    NewString& remembered = RememberedConstant(id);
    char* answer = ThisGetTextFromUser(
        &frame, id == ADD_CONSTANT ? "Enter a Constant to Add" : "Enter a Factor to Multiply",
        caption, remembered.data, 3);
    if (!answer || !IsNumberAnswer(&frame, answer, caption))
        return;
    remembered = StrDupReserve(answer, 0);
    double c = vmAtod(remembered.data);
    state.ShowBusy();
    DoubleField& data = DetachData(state);
    state.ok = id == ADD_CONSTANT ? data.AddConstantRect(c, state.x0, state.y0, state.x1, state.y1)
                                  : data.MultiplyConstantRect(c, state.x0, state.y0, state.x1,
                                                              state.y1);
}

// The result of a substitution replaces the detached field only when
// there is one: a refused or failed substitution leaves the field as it
// was, so the window never loses its data.
void TakeSubstitution(CommandState& state, DoubleField& result)
{
    if (result.IsEmpty())
        state.ok = false;
    else
        state.data = result;
}

// 2213: by the mean or median of the valid neighbours, or by fixed values
// (the sentinels "max" and "min" for the area's extremes).
void SubstituteInvalid(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    double forPlusInf = 0.0, forMinusInf = 0.0, forNaN = 0.0;
    int width = 3, height = 3, iterations = 1, minValid = 1, mode = BY_MEAN;
    if (!SubstituteInvalidDialog(&frame, &forPlusInf, &forMinusInf, &forNaN, &width, &height,
                                 &iterations, &minValid, &mode))
        return;
    state.ShowBusy();
    DoubleField& data = DetachData(state);
    const int x = state.x0, y = state.y0, w = state.areaWidth, h = state.areaHeight;
    switch (mode) {
    case BY_MEAN: {
        FilterKernel& kernel = state.kernel.Create(unsigned(width), unsigned(height));
        if (kernel.IsEmpty()) {
            state.ok = false;
            return;
        }
        kernel.Fill(1.0);
        kernel.SetFactor(1.0, double(width) * double(height));
        DoubleField& result =
            data.SubstituteInvalidMeanRect(kernel, x, y, w, h, iterations, minValid, nullptr);
        if (result.IsEmpty())
            ProtocolPrintf("\n Mean Field Creation error");
        TakeSubstitution(state, result);
        break;
    }
    case BY_MEDIAN:
        TakeSubstitution(state, data.SubstituteInvalidMedianRect(x, y, w, h, width, height,
                                                                 iterations, minValid, nullptr));
        break;
    default:
        state.ok = data.ReplaceInvalidRect(forPlusInf, forMinusInf, forNaN, state.x0, state.y0,
                                           state.x1, state.y1);
        break;
    }
}

// 2214.
void Modulus(CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    state.ShowBusy();
    state.ok = DetachData(state).AbsRect(state.x0, state.y0, state.x1, state.y1);
}

// 2221, 2222, 2223: the extreme or the mid-range (not the mean) of the
// finite values of the whole field, subtracted inside the area.  A field
// without finite values gives NaN, which the addition refuses.
void ShiftToZero(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    const DoubleField& field = state.window.data;
    double m = id == SHIFT_MINIMUM   ? field.Min()
               : id == SHIFT_MAXIMUM ? field.Max()
                                     : (field.Min() + field.Max()) * 0.5;
    state.ShowBusy();
    state.ok = DetachData(state).AddConstantRect(-m, state.x0, state.y0, state.x1, state.y1);
}

// A plane subtracted into a copy: an empty copy is a refused input or a
// lack of memory, which the common end reports.
void TakePlaneResult(CommandState& state, DoubleField& result)
{
    state.data = result;
    if (state.data.IsEmpty())
        state.ok = false;
}

// 2231, 9800: the plane through the values at three points, proposed from
// the last three crosshair points and checked by the dialog.
void RemoveTilt(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    DataBitmapWindow& w = state.window;
    int px[3] = {-1, -1, -1}, py[3] = {-1, -1, -1};
    if (w.canvas)
        w.canvas->GetThreePoints(&px[0], &py[0], &px[1], &py[1], &px[2], &py[2]);
    if (!Plane3PointsDialog(&frame, &px[0], &py[0], &px[1], &py[1], &px[2], &py[2],
                            w.width - 1, w.height - 1))
        return;
    state.ShowBusy();
    TakePlaneResult(state, w.data.SubtractPlane3Rect(px[0], py[0], px[1], py[1], px[2], py[2],
                                                     state.x0, state.y0, state.x1, state.y1));
}

const char* FittedTiltError(int error)
{
    switch (error) {
    case 1:
        return "Less than three pixels masked.";
    case 2:
        return "Less than three valid pixels masked.";
    case 3:
        return "The three masked pixels are on a line.";
    case 4:
        return "Invalid pixel selection - plane parameters could not be calculated.";
    default:
        return "Unspecified error occured.";
    }
}

// 2232, 9900: the least-squares plane through the masked finite pixels.
// A fit that cannot be made says why and changes nothing.
void RemoveFittedTilt(CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, true))
        return;
    DataBitmapWindow& w = state.window;
    ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    state.ShowBusy();
    int error = 0;
    DoubleField& result =
        w.data.SubtractPlanarRegressionRect(mask, state.x0, state.y0, state.x1, state.y1, &error);
    if (error != 0) {
        ThisMessageBox(nullptr, FittedTiltError(error), "Error in Remove Fitted Ramp", MSG_ERROR);
        return;
    }
    TakePlaneResult(state, result);
}

// 2233, 2234: the derivative of the whole field in a new window after the
// source, shown over its whole range through "Jet".
void Derivative(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_DATA, false))
        return;
    state.ShowBusy();
    const DoubleField& field = state.window.data;
    state.data = id == DERIVATIVE_X ? field.DerivativeX() : field.DerivativeY();
    if (state.data.IsEmpty()) {
        state.ok = false;
        return;
    }
    state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
    Palette::Assign(state.palette, theBuiltinPalettes(PALETTE_JET));
}

void ArithmeticCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case ADD_CONSTANT:
    case MULTIPLY_CONSTANT:
        Constant(frame, state, id);
        break;
    case SUBSTITUTE_INVALID:
        SubstituteInvalid(frame, state);
        break;
    case MODULUS:
        Modulus(state);
        break;
    case SHIFT_MINIMUM:
    case SHIFT_MAXIMUM:
    case SHIFT_MID_RANGE:
        ShiftToZero(state, id);
        break;
    case REMOVE_TILT:
    case REMOVE_PHASE_SHIFT:
        RemoveTilt(frame, state);
        break;
    case REMOVE_FITTED_TILT:
    case REMOVE_FITTED_PHASE_SHIFT:
        RemoveFittedTilt(state);
        break;
    case DERIVATIVE_X:
    case DERIVATIVE_Y:
        Derivative(state, id);
        break;
    default:
        break;
    }
}

const IdRange kArithmeticIds[] = {{2211, 2214},
                                  {2221, 2223},
                                  {2231, 2234},
                                  {9800, 9800},
                                  {9900, 9900},
                                  {0, 0}};

} // namespace

const CommandFamily& ArithmeticFamily()
{
    static const CommandFamily family = {"arithmetic and tilt", kArithmeticIds, ArithmeticCommand};
    return family;
}
