// The phase commands of the image and 2D-data window: phase modulo 2 pi
// from one carrier fringe image, the step function of a wrapped phase (by
// scan or loaded from a BMP) and its removal, unwrapping with it, the
// phase jump of the scan methods, the choice of the sub-scan, and
// interferograms and wrapped phase made from phase data.
#include "imaging/commandfamilies.h"

#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/menus.h"
#include "base/containers.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "data/pictures.h"
#include "dialogs/multipointdialog.h"
#include "dialogs/phasedialogs.h"

#include <cmath>
#include <cstdio>

void AskPhaseJump(wxWindow* parent, const char* prompt, const char* caption, const char* piText)
{
    char proposal[40];
    if (thePi == M_PI)
        snprintf(proposal, sizeof proposal, "%s", piText);
    else
        snprintf(proposal, sizeof proposal, "%.16g", thePi);
    char* text = ThisGetTextFromUser(parent, prompt, caption, proposal, 3);
    if (!text)
        return;
    // A text that is no number, and a jump that is not finite and above 0,
    // leave the jump as it was, with one box for both.
    double jump = 0.0;
    if (!ReadTypedDouble(text, &jump) || !SetPhaseJump(jump))
        ThisMessageBox(parent, "The Jump Value Must be a Number > 0!", "Invalid Jump Value",
                       MSG_ERROR);
}

namespace {

const double kPi = 3.141592653589793;

// The window's mask: the pixels shown at the mark value.
ByteArray& WindowMask(const DataBitmapWindow& w)
{
    return w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
}

// The status line after a command changed the window's mode or kind.
void RefreshStatus(DataBitmapWindow& w)
{
    if (auto* canvas = dynamic_cast<DataBitmapCanvas*>(w.canvas))
        canvas->ShowStatus();
}

// After the window's image changed in place: the title and extension of
// its new kind, unsaved and unnamed, the status line and the menus of that
// kind.
void AfterKindChange(DataBitmapFrame& frame, DataBitmapWindow& w)
{
    NewString name;
    name = StrDupReserve(w.fileName.data, 0);
    w.SetName(name.data, true);
    w.saved = 0;
    w.named = 0;
    RefreshStatus(w);
    frame.OnActivate(true);
}

// The image of orders with the mask set into it as the window's display,
// shown through palette.
void ShowOrders(DataBitmapWindow& w, const ByteArray& mask, const unsigned char* palette)
{
    ByteField display = w.image.Copy();
    if (display.IsEmpty())
        return;
    if (mask.IsOk())
        display.SetMasked(mask, GREY_MARK);
    w.displayBytes = display;
    Palette::Copy(w.palette, palette);
    w.RecreateBitmap(false);
}

// 8900, 8910: phase modulo 2 pi of a single frame with carrier fringes
// along x; the pixels rejected for low visibility or modulation masked.
void SpatialPhaseShift(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_IMAGE, false))
        return;
    double visibility = 0;
    int minDifference = 0;
    if (!SpatialPhaseShiftDialog(&state.frame, &visibility, &minDifference))
        return;
    DataBitmapWindow& w = state.window;
    ByteArray windowMask = WindowMask(w);
    ByteArray rejected;
    if (id == M_SPATIAL_PHASE_SHIFT_120)
        state.data = w.image.CarrierPhase2(windowMask, theInvalidValue, visibility, minDifference,
                                           rejected);
    else
        state.data = w.image.CarrierPhase(windowMask, theInvalidValue, visibility, minDifference,
                                          rejected);
    if (state.data.IsEmpty() || !rejected.IsOk()) {
        state.data.Clear();
        state.ok = false;
        return;
    }
    state.display = state.data.ToByteField(-kPi, kPi);
    rejected.Or(windowMask);
    state.display.SetMasked(rejected, GREY_MARK);
}

// 9110, 9120: the window becomes a step-function window, its image the
// phase order of every pixel grown from the start points.
void StepFunctionByScan(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_MOD_2PI, false))
        return;
    DataBitmapWindow& w = state.window;
    IntField points;
    if (!w.GetStartPoints(points))
        return;
    state.ShowBusy();
    ByteArray mask = WindowMask(w);
    ByteArray nonFinite = w.data.MaskNonFinite(true, true, true);
    if (mask.IsEmpty())
        return;
    if (nonFinite.IsOk())
        mask.Or(nonFinite);
    ByteArray scanned = mask.Copy();
    w.image = w.data.StepFunctionFromSeeds(points, scanned, thePi, id == 9120);
    if (w.image.IsEmpty())
        return;
    ShowOrders(w, mask, theBuiltinPalettes(PALETTE_ORDER));
    AfterKindChange(frame, w);
}

// 9200: the phase jump of the scan methods.
void PhaseJump(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_STEP_FUNCTION, false))
        return;
    AskPhaseJump(&frame, "Enter a New Jump Value for Phase Order Determination",
                 state.window.fileName.data, "Pi");
}

// 9310, 9320: the sub-scan the canvas uses when a region is unwrapped.
void SubScan(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_EVERY, false))
        return;
    DataBitmapWindow& w = state.window;
    w.subScan2D = id == M_PHASE_SUB_SCAN_2D;
    if (frame.menuBar) {
        frame.menuBar->Check(M_PHASE_SUB_SCAN_2D, w.subScan2D != 0);
        frame.menuBar->Check(M_PHASE_SUB_SCAN_SPIRAL, w.subScan2D == 0);
    }
    RefreshStatus(w);
}

// 9410: the step function loaded from an 8-bit BMP of the window's size.
void AddStepFunction(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_MOD_2PI, false))
        return;
    DataBitmapWindow& w = state.window;
    static int filterIndex = 1;
    char* chosen = nullptr;
    FILE* file = ThisFileOpen(&frame, &chosen, &filterIndex, PaletteBitmapFileFilter(), "rb",
                              w.fileName.data);
    if (!file)
        return;
    NewString path, bare;
    path = StrDupReserve(chosen, 0);
    bare = GetFileName(path.data);
    state.ShowBusy();
    int kind = ThisFileReadId(file);
    fclose(file);
    unsigned char palette[PALETTE_SIZE];
    Palette::Init(palette);
    if (kind != (FILE_BMP | FILE_BINARY)) {
        ThisMessageBox(&frame, "Filetype Not Supported", bare.data, MSG_ERROR);
        return;
    }
    int width = 0, height = 0;
    bool eightBit = false;
    PictureRows rows = ReadBmp(path.data, &width, &height, &eightBit, palette);
    if (!rows.bytes && !rows.colours) {
        ThisMessageBox(&frame, "Cannot Open BMP-File", bare.data, MSG_ERROR);
        return;
    }
    if (!rows.bytes || !eightBit || width != w.width || height != w.height) {
        tFreeMatrix(rows.bytes);
        tFreeMatrix(rows.colours);
        ThisMessageBox(&frame, "Selected Order File Cannot be Applied to Data Field",
                       w.fileName.data, MSG_ERROR);
        return;
    }
    ByteArray mask = WindowMask(w);
    w.image.Adopt(rows.bytes, width, height);
    if (w.image.IsEmpty() || mask.IsEmpty())
        return;
    ShowOrders(w, mask, palette);
    AfterKindChange(frame, w);
}

// 9420: back to a window of phase modulo 2 pi.
void RemoveStepFunction(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_STEP_FUNCTION, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    w.image.Clear();
    Palette::Copy(w.palette, theBuiltinPalettes(PALETTE_GREY));
    w.RemapData(false);
    AfterKindChange(frame, w);
}

// 9530: the phase unwrapped with the window's step function, from start
// values typed at the start points.
void UnwrapWithStepFunction(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_STEP_FUNCTION, false))
        return;
    DataBitmapWindow& w = state.window;
    IntField points;
    if (!w.GetStartPoints(points))
        return;
    DoubleArray values(0.0, points.height);
    if (values.IsEmpty())
        return;
    if (!MultiPointDialog(&frame, points, values, 0, 1, 0, 0, w.width - 1, w.height - 1))
        return;
    for (int i = 0; i < points.height; ++i)
        if (i >= values.length || !IsValid(values.items[i])) {
            char text[80];
            snprintf(text, sizeof text, "Invalid Phase z at Startpoint %d", i + 1);
            ThisMessageBox(&frame, text, "Unwrap Startpoint Error", MSG_ERROR);
            return;
        }
    state.ShowBusy();
    if (points.height == 1) {
        state.data = w.data.UnwrapByImage(w.image);
        int x = points.rows[0][0], y = points.rows[0][1];
        bool inside = x >= 0 && y >= 0 && x < state.data.width && y < state.data.height;
        if (state.data.IsOk() && inside && IsValid(state.data.rows[y][x])) {
            // Subtracting the value itself first makes the start pixel
            // read exactly the typed value.
            state.ok = state.data.AddConstant(-state.data.rows[y][x]) &&
                       state.data.AddConstant(values.items[0]);
        }
    } else {
        // The flood uses its order image up: it works on a copy, so that
        // the window keeps its step function.
        ByteField orders = w.image.Copy();
        if (orders.IsOk())
            state.data = orders.FloodUnwrap(points, w.data, values);
    }
    if (state.data.IsEmpty()) {
        state.ok = false;
        return;
    }
    state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
    Palette::Copy(state.palette, theBuiltinPalettes(PALETTE_FENK));
}

// 9500: the interferogram of the wrapped phase; the phase at the
// crosshair proposed as the shift.
void InterferogramFromMod2Pi(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_MOD_2PI, false))
        return;
    DataBitmapWindow& w = state.window;
    double shift = 0;
    int x = -1, y = -1;
    if (w.canvas && w.canvas->GetCrosshair(&x, &y) && x >= 0 && y >= 0 && x < w.data.width &&
        y < w.data.height)
        shift = w.data.rows[y][x] / (kPi / 180);
    int imin = 0, imax = 0;
    double visibility = 0;
    if (!InterferogramDialog(&frame, &imin, &imax, &visibility, &shift, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr))
        return;
    state.ShowBusy();
    state.image = w.data.FringeImage(imin, imax, visibility, shift);
    if (state.image.IsEmpty()) {
        state.ok = false;
        return;
    }
    state.display = state.image.Stretch(0, 255);
    state.display.SetMasked(WindowMask(w), GREY_MARK);
    Palette::Copy(state.palette, theBuiltinPalettes(PALETTE_GREY));
}

// 9510: the cosine fringes of unwrapped phase; its invalid pixels masked.
void InterferogramFromPhase(CommandState& state)
{
    if (!OpenCommand(state, WK_PHASE, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    ByteArray invalid;
    state.image = w.data.PhaseToByteFieldMasked(0, invalid);
    if (state.image.IsEmpty()) {
        state.ok = false;
        return;
    }
    state.display = state.image.Stretch(0, 255);
    state.display.SetMasked(WindowMask(w), GREY_MARK);
    state.display.SetMasked(invalid, GREY_MARK);
    Palette::Copy(state.palette, theBuiltinPalettes(PALETTE_GREY));
}

// 9520: the phase wrapped relative to the zero-phase point.
void Mod2PiFromPhase(CommandState& state)
{
    if (!OpenCommand(state, WK_PHASE, false))
        return;
    DataBitmapWindow& w = state.window;
    int x, y;
    if (!w.GetZeroPhasePoint(&x, &y))
        return;
    state.ShowBusy();
    state.data = w.data.WrapRelativeTo(x, y);
    if (state.data.IsEmpty()) {
        state.ok = false;
        return;
    }
    state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
    state.display.SetMasked(WindowMask(w), GREY_MARK);
    Palette::Copy(state.palette, theBuiltinPalettes(PALETTE_GREY));
}

void PhaseCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case 8900:
    case 8910:
        SpatialPhaseShift(state, id);
        break;
    case 9110:
    case 9120:
        StepFunctionByScan(frame, state, id);
        break;
    case 9200:
        PhaseJump(frame, state);
        break;
    case 9310:
    case 9320:
        SubScan(frame, state, id);
        break;
    case 9410:
        AddStepFunction(frame, state);
        break;
    case 9420:
        RemoveStepFunction(frame, state);
        break;
    case 9530:
        UnwrapWithStepFunction(frame, state);
        break;
    case 9500:
        InterferogramFromMod2Pi(frame, state);
        break;
    case 9510:
        InterferogramFromPhase(state);
        break;
    case 9520:
        Mod2PiFromPhase(state);
        break;
    default:
        break;
    }
}

const IdRange kPhaseIds[] = {{8900, 8900}, {8910, 8910}, {9110, 9110}, {9120, 9120},
                             {9200, 9200}, {9310, 9310}, {9320, 9320}, {9410, 9410},
                             {9420, 9420}, {9500, 9500}, {9510, 9510}, {9520, 9520},
                             {9530, 9530}, {0, 0}};

} // namespace

const CommandFamily& PhaseFamily()
{
    static const CommandFamily family = {"phase", kPhaseIds, PhaseCommand};
    return family;
}
