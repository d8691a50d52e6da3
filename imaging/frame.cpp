// The frame of the image and 2D-data window apart from its command
// handler: activation, which fits the shared menu bar and tool bar to the
// kind of the window, and the questions an operation asks before it runs
// (area, zero-phase point, unwrap start points).
#include "imaging/command.h"

#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/multipointdialog.h"

#include <cfloat>
#include <cmath>

// Each of these window pointers is shared by every window and starts out null.
DataBitmapWindow* theSubtractSource = nullptr;
DataBitmapWindow* theAddSource = nullptr;
DataBitmapWindow* theMultiplySource = nullptr;
DataBitmapWindow* theDivideSource = nullptr;
DataBitmapWindow* theInsertSource = nullptr;
DataBitmapWindow* theMaskCopySource = nullptr;
DataBitmapWindow* thePaletteCopySource = nullptr;

// Each reads its preference anew on every call. When the area preference is off, AskOperationMode
// always covers the whole picture without asking.
bool IsImageNewWindow() { return PreferenceChecked(PREF_IMAGE_NEW_WINDOW); }
bool IsDataNewWindow() { return PreferenceChecked(PREF_2D_NEW_WINDOW); }
bool IsAreaOperationEnabled() { return PreferenceChecked(PREF_DATA_IN_SELECTION); }

namespace {

// One step of the menu fitting of a window kind.  The conditional steps
// act only when their condition holds for the window.
enum MenuStepOp {
    // ON and OFF always act. Each other op acts only under its condition. Every conditional op
    // enables its item except the OFF_ ones. END ends a table.
    ON, OFF,
    ON_POW2, OFF_POW2,      // both sides powers of two
    ON_NOT_POW2, OFF_NOT_POW2,
    ON_LINEAR,              // displayType 0
    ON_SQUARE,              // square data
    ON_PHASE,               // data of KIND_PHASE
    END,
};
// The id is a single menu item or a group id, handed to EnableGroup as it stands.
struct MenuStep {
    MenuStepOp op;
    int id;
};

// The menu state of each kind, applied in order: a later step overrides an
// earlier one for the items they share (a group id stands for all its
// items).
const MenuStep kImageSteps[] = {
    {ON, 16000}, {OFF, 16300}, {OFF, 16400}, {ON, 24000}, {OFF, 24450}, {OFF, 24460},
    {OFF, 24430}, {ON, 8900}, {ON, 8910}, {ON, 1630}, {ON, 1610}, {ON, 2100}, {ON, 2700},
    {ON, 2551}, {ON, 2552}, {ON, 2553}, {ON, 2560}, {ON, 3520}, {ON, 3300}, {ON, 3400},
    {ON, 14000}, {OFF, 14500}, {OFF, 14550}, {OFF, 14560}, {OFF, 14600}, {ON_POW2, 6605},
    {ON_POW2, 6100}, {ON_POW2, 6940}, {ON_NOT_POW2, 6700}, {ON, 6410}, {ON, 6420},
    {ON, 6430}, {ON, 6440}, {ON, 6600}, {ON, 10000}, {OFF, 10200}, {ON, 5100}, {ON, 7100},
    {OFF, 10800}, {END, 0},
};
// No step here enables groups 14000, 7000 or 5000, so after OnActivate's broad disabling, those
// menus stay off for frequency data.
const MenuStep kFrequencySteps[] = {
    {OFF, 1610}, {ON, 1630}, {OFF, 2200}, {OFF, 2700}, {OFF, 2560}, {ON, 3540}, {ON, 3500},
    {ON, 6000}, {OFF, 6605}, {OFF, 6100}, {OFF, 6410}, {OFF, 6420}, {OFF, 6430}, {OFF, 6440},
    {OFF, 6700}, {OFF, 6600}, {OFF, 6940}, {OFF, 6930}, {OFF, 8900}, {OFF, 8910},
    {ON, 10300}, {ON, 10700}, {ON, 24000}, {OFF, 24520}, {OFF, 24440}, {OFF, 24410},
    {OFF, 24420}, {OFF, 24430}, {OFF, 10800}, {END, 0},
};
// 6930 takes two conditional steps and exactly one of them acts. A 256 by 512 window enables it; a
// 300 by 200 window disables it.
const MenuStep kMod2PiSteps[] = {
    {ON, 1610}, {ON, 1630}, {ON, 2200}, {ON, 2700}, {ON, 2551}, {ON, 2560}, {ON, 2552},
    {ON, 3540}, {ON, 3500}, {ON, 3300}, {ON, 3400}, {ON_LINEAR, 3520}, {ON, 14000},
    {OFF, 14700}, {ON, 9000}, {OFF, 9530}, {OFF, 9200}, {OFF, 9320}, {OFF, 9310},
    {OFF, 9420}, {OFF, 9510}, {OFF, 9520}, {OFF, 9900}, {OFF, 9800}, {ON_POW2, 6100},
    {ON_POW2, 6930}, {OFF_NOT_POW2, 9700}, {OFF_NOT_POW2, 6930}, {ON_NOT_POW2, 6700},
    {ON, 6600}, {ON, 6410}, {ON, 6420}, {ON, 6440}, {OFF, 6940}, {ON, 5100}, {ON, 7100},
    {ON, 10000}, {OFF, 10200}, {OFF, 10600}, {ON, 24000}, {OFF, 24450}, {OFF, 24460},
    {END, 0},
};
// The last step switches the whole group 24000 off again, after the earlier steps.
const MenuStep kStepFunctionSteps[] = {
    {ON, 2700}, {ON, 3540}, {ON, 3300}, {ON, 3400}, {ON, 10120}, {ON, 10110}, {ON, 9000},
    {OFF, 9110}, {OFF, 9120}, {OFF, 9130}, {OFF, 9410}, {OFF, 9500}, {OFF, 9510},
    {OFF, 9520}, {OFF, 9700}, {OFF, 9600}, {OFF, 9610}, {OFF, 9620}, {OFF, 9630},
    {OFF, 9800}, {OFF, 9900}, {OFF, 8900}, {OFF, 8910}, {OFF, 24000}, {END, 0},
};
const MenuStep kPictureSteps[] = {
    {ON, 1610}, {ON, 2700}, {ON, 2553}, {ON, 2552}, {ON, 3300}, {ON, 3400}, {ON, 3540},
    {ON, 10120}, {ON, 10110}, {OFF, 8900}, {OFF, 8910}, {END, 0},
};
// The ON_PHASE steps enable their items only for data of KIND_PHASE. For other data those items
// keep the state they had after the broad disabling in OnActivate.
const MenuStep kOtherDataSteps[] = {
    {ON, 1610}, {ON, 1630}, {ON, 2200}, {ON, 2700}, {ON, 2551}, {ON, 2560}, {ON, 2552},
    {ON_LINEAR, 3520}, {ON, 3500}, {ON, 3540}, {ON, 3300}, {ON, 3400}, {ON, 14000},
    {OFF, 14700}, {OFF, 14550}, {OFF, 14560}, {ON_SQUARE, 5600}, {ON, 5100}, {ON, 7100},
    {ON_POW2, 6100}, {ON_POW2, 6930}, {ON_NOT_POW2, 6700}, {ON, 6410}, {ON, 6420},
    {ON, 6440}, {ON, 6600}, {OFF, 6940}, {ON, 10000}, {OFF, 10200}, {OFF, 10600},
    {OFF, 10800}, {ON, 24000}, {OFF, 24450}, {OFF, 24460}, {ON_PHASE, 9510},
    {ON_PHASE, 9520}, {ON_PHASE, 9800}, {ON_PHASE, 9900}, {ON_PHASE, 16300},
    {ON_PHASE, 16400}, {END, 0},
};
// An image window with a Hooks window attached keeps its picture as the
// Hooks evaluation saw it: no clip, no palette change, no zoom.
const MenuStep kHooksImageSteps[] = {
    {OFF, 2700}, {OFF, 2640}, {OFF, 3510}, {OFF, 3530}, {OFF, 1620}, {OFF, 3100}, {END, 0},
};

// Walks the table up to END and applies each step that acts. pow2 is taken once from the window's
// own size, while ON_SQUARE compares the data's sides. For {ON_POW2, 6100}, a 512 by 256 window
// enables 6100, while a 512 by 300 window skips the step and 6100 keeps its earlier state.
void ApplySteps(MainMenuBar* bar, const MenuStep* steps, const DataBitmapWindow& w)
{
    bool pow2 = ArePowersOf2(w.width, w.height);
    for (; steps->op != END; ++steps) {
        bool on = true, act = true;
        switch (steps->op) {
        case ON: break;
        case OFF: on = false; break;
        case ON_POW2: act = pow2; break;
        // The comma operator sets both flags.
        case OFF_POW2: on = false, act = pow2; break;
        case ON_NOT_POW2: act = !pow2; break;
        case OFF_NOT_POW2: on = false, act = !pow2; break;
        case ON_LINEAR: act = w.displayType == 0; break;
        case ON_SQUARE: act = w.data.width == w.data.height; break;
        case ON_PHASE: act = w.data.kind == KIND_PHASE; break;
        case END: break;
        }
        if (act)
            bar->EnableGroup(steps->id, on);
    }
}

// The steps of the window's kind; the Hooks table for an image window
// with a Hooks window attached.
const MenuStep* KindSteps(const DataBitmapWindow& w)
{
    // A null return means there is no table, and OnActivate goes straight on to its closing steps.
    switch (w.Kind()) {
    case DBW_IMAGE:
        // The Hooks table replaces the image table entirely. It only switches items off, so the
        // image-only groups that OnActivate disabled beforehand stay disabled.
        return w.hooksWindow ? kHooksImageSteps : kImageSteps;
    case DBW_PICTURE:
        return kPictureSteps;
    case DBW_STEP_FUNCTION:
        return kStepFunctionSteps;
    case DBW_DATA:
        if (w.data.kind == KIND_FREQUENCY)
            return kFrequencySteps;
        if (w.data.kind == KIND_PHASE_MOD_2PI)
            return kMod2PiSteps;
        return kOtherDataSteps;
    default:
        return nullptr;
    }
}

// The last answer of the area question, shared by every kind of window:
// 0 the selected area, 1 the whole picture.
int theOperationModeChoice = 0;

} // namespace

// Fits the shared menu bar to this window as soon as the frame exists, without waiting for an
// activation event.
DataBitmapFrame::DataBitmapFrame(DataBitmapWindow* w) : BitmapFrame(w)
{
    OnActivate(true);
}

// The order matters. The broad disabling of whole groups clears what the previously active window
// had switched on, and the kind table then enables what this window allows. Applied the other way
// round, the disabling would undo the table. A Hooks image window returns right after its table
// and skips the closing steps.
void DataBitmapFrame::OnActivate(bool active)
{
    BitmapFrame::OnActivate(active);
    if (!active || !menuBar || !window)
        return;
    DataBitmapWindow& w = *Window();
    MainMenuBar* bar = menuBar;

    // Puts a check mark on every item whose armed source is this window. Other items are left as
    // they are.
    for (int id : {2551, 2251, 2252, 2253, 2552, 24105, 3530})
        if (*ArmedSource(id) == &w)
            bar->Check(id, true);
    bar->Check(M_MASK_SQUARE_PEN, w.squarePen != 0);
    bar->Check(M_MASK_CIRCULAR_PEN, w.squarePen == 0);
    bar->Check(M_PHASE_SUB_SCAN_2D, w.subScan2D != 0);
    bar->Check(M_PHASE_SUB_SCAN_SPIRAL, w.subScan2D == 0);

    if (w.CanSave()) {
        bar->EnableItems(M_FILE_SAVE);
        bar->EnableItems(M_FILE_SAVE_AS);
    }

    for (int group : {14000, 7000, 5000, 6000, 9000, 24000, 10000, 16000, 2260, 2150})
        bar->DisableItems(group);
    for (int id : {1620, 3100, 3510, 3530})
        bar->EnableItems(id);

    int kind = w.Kind();
    // Data windows other than frequency data get item 1700, but without 1706 to 1708.
    if (kind == DBW_DATA && w.data.kind != KIND_FREQUENCY) {
        bar->EnableItems(1700);
        for (int id : {1706, 1707, 1708})
            bar->DisableItems(id);
    }

    if (const MenuStep* steps = KindSteps(w)) {
        ApplySteps(bar, steps, w);
        if (steps == kHooksImageSteps)
            return;
    }

    bar->DisableItems(2260);
    bar->DisableItems(2150);
    // Image and data windows get these items last, so no table step can switch them off.
    if (kind == DBW_IMAGE || kind == DBW_DATA)
        for (int id : {24330, 24320, 24310, 24315, 24340})
            bar->EnableItems(id);
}

// Yields the inclusive corners of the rectangle to process. The question is skipped, and the whole
// window is used, when the preference is off or the selection has any negative coordinate. That
// includes having no canvas, since a to d then stay at -1. For a 640 by 480 window, the
// whole-window case gives 0, 0, 639, 479. theOperationModeChoice presets the radio buttons with
// the last answer given in any window. A negative choice is a cancel: the result is false and the
// outputs are left untouched.
bool DataBitmapWindow::AskOperationMode(int* x0, int* y0, int* x1, int* y1)
{
    int a = -1, b = -1, c = -1, d = -1;
    if (canvas)
        canvas->GetRectangle(&a, &b, &c, &d);
    if (!IsAreaOperationEnabled() || a < 0 || b < 0 || c < 0 || d < 0) {
        *x0 = 0, *y0 = 0, *x1 = width - 1, *y1 = height - 1;
        return true;
    }
    const char* caption;
    char first[64], second[64];
    int rows;
    switch (Kind()) {
    case DBW_DATA:
        caption = "2D Data Operation";
        snprintf(first, sizeof first, "Apply 2D-Data Operation to SELECTED Area Only");
        snprintf(second, sizeof second, "Apply 2D-Data Operation to WHOLE 2D-Data");
        rows = 1;  // side by side
        break;
    case DBW_IMAGE:
        caption = "Image Operation";
        snprintf(first, sizeof first, "Apply Image Operation to SELECTED Area Only");
        snprintf(second, sizeof second, "Apply Image Operation to WHOLE Image");
        rows = 2;  // one above the other
        break;
    default:
        caption = "Picture Operation";
        snprintf(first, sizeof first, "Apply Picture Operation to SELECTED Area Only");
        snprintf(second, sizeof second, "Apply Picture Operation to WHOLE Picture");
        rows = 2;
    }
    // Choice 0 is the selected area and choice 1 the whole picture, matching the order of these
    // labels.
    char* choices[] = {first, second};
    int choice = ThisGetRadioChoice(frame, caption, "Mode", 2, choices, &theOperationModeChoice,
                                    rows, 2);
    if (choice < 0)
        return false;
    if (choice == 1) {
        *x0 = 0, *y0 = 0, *x1 = width - 1, *y1 = height - 1;
    } else {
        *x0 = a, *y0 = b, *x1 = c, *y1 = d;
    }
    return true;
}

// Both crosshair coordinates must be non-negative to be used as they are. Without a canvas, px and
// py stay 0, so the point 0, 0 is taken without a dialog. Otherwise the dialog is preset with the
// last zero-phase point and limited to 0 to width-1 and 0 to height-1. The point found is stored
// back so that it presets the next question. A cancel stores nothing.
bool DataBitmapWindow::GetZeroPhasePoint(int* x, int* y)
{
    int px = 0, py = 0;
    if (canvas)
        canvas->GetCrosshair(&px, &py);
    if (px < 0 || py < 0) {
        double dx = zeroPhaseX, dy = zeroPhaseY;
        if (!TwoValuesDialog(frame, &dx, &dy, 0, width - 1, 0, height - 1, "x-Coordinate",
                             "y-Coordinate", "Point Coordinates for Zero Phase"))
            return false;
        px = TypedPixel(dx, width - 1);
        py = TypedPixel(dy, height - 1);
    }
    zeroPhaseX = px;
    zeroPhaseY = py;
    *x = px;
    *y = py;
    return true;
}

// In crosshair mode, the result is a single row holding x and then y. In any other mode it is the
// canvas's picked points, one row of x and y each. An empty result counts as failure.
bool DataBitmapWindow::GetStartPoints(IntField& points)
{
    points.Clear();
    if (DrawMode() == DRAW_CROSSHAIR) {
        int x, y;
        if (!GetZeroPhasePoint(&x, &y))
            return false;
        points.Create(2, 1, false);
        if (points.IsEmpty())
            return false;
        points.rows[0][0] = x;
        points.rows[0][1] = y;
        return true;
    }
    if (!canvas)
        return false;
    // A copy of the selection (or the points typed): ours to keep.
    points = canvas->GetPickedPoints();
    return !points.IsEmpty();
}

// Returns the shared IntField::Result(), which is cleared first, so an empty result means failure.
// The cancel flag is set only when the user backs out, either with no start points or in the
// dialog. It stays false when an error box is shown or values cannot be allocated. values gets one
// entry per point, preset to theIndefiniteValue, for the dialog to fill.
IntField& DataBitmapWindow::GetUnwrapStartPoints(DoubleArray& values, int dx, int dy,
                                                 bool* cancelled)
{
    IntField& result = IntField::Result();
    result.Clear();
    bool dummy;
    // A local stands in when the caller passes no flag, so the assignments below need no null
    // checks.
    bool& cancel = cancelled ? *cancelled : dummy;
    cancel = false;
    IntField points;
    if (!GetStartPoints(points)) {
        cancel = true;
        return result;
    }
    values.Create(theIndefiniteValue, points.height);
    if (values.IsEmpty())
        return result;
    if (!MultiPointDialog(frame, points, values, 0, 1, 0, 0, width - 1, height - 1)) {
        values.Clear();
        cancel = true;
        return result;
    }
    for (int i = 0; i < points.height; ++i) {
        // The shift is added to the points themselves, and the result keeps the shifted points. A
        // point at 10, 5 with dx -2 and dy 3 is checked, and returned, as 8, 8. The first point
        // whose value is invalid, or that lies outside the data or on invalid data, is reported by
        // its 1-based number and ends the call.
        int x = points.rows[i][0] += dx, y = points.rows[i][1] += dy;
        bool inside = x >= 0 && y >= 0 && x < data.width && y < data.height;
        if (i >= values.length || !IsValid(values.items[i]) || !inside ||
            !IsValid(data.rows[y][x])) {
            char text[80];
            snprintf(text, sizeof text, "Invalid Phase z at Startpoint %d", i + 1);
            ThisMessageBox(frame, text, "Unwrap Startpoint Error", MSG_ERROR);
            values.Clear();
            return result;
        }
    }
    result = points;
    return result;
}
