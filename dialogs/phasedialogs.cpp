/*
 * Builds four parameter dialogs of the phase unit on one pattern. Each dialog has a static state
 * record reached through its own accessor. The public function resets the result, creates the box
 * with a button callback, adds fields whose pointers go into that record, runs the box and then
 * nulls every widget pointer. The button callback passes the record's result and an accept
 * function to OkOrCancel; the accept function reads and checks the fields and copies values into
 * the record only when all of them pass. The public function copies the record to the caller's
 * pointers only when the result is nonzero, so the record also carries each dialog's last accepted
 * values into its next opening.
 */
#include "dialogs/phasedialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/floatingpoint.h"
#include "base/paths.h"
#include "data/filekinds.h"

#include <climits>
#include <cmath>

namespace {

// ---- Interferogram -----------------------------------------------------------------

const char kInterferogramError[] = "Error in Interferogram";
const char kFringesLabel[] = "Number of Fringes";
const char kWidthLabel[] = "Width of Interferogram";
const char kHeightLabel[] = "Height of Interferogram";
const char kIminLabel[] = "Minimum Intensity Imin  [0-254]";
const char kImaxLabel[] = "Maximum Intensity Imax  (Imin-255]";
const char kPhaseShiftLabel[] = "Phi Shift  ( \u00b0 )";
const char kDensityLabel[] = "Noise Density  (0-1]";
const char kAmplitudeLabel[] = "(Relative/Absolute)  Noise Amplitude";
const char kAbsoluteLabel[] = "Use Absolute Noise Level";
const char kShapeLabel[] = "Fringe Shape";
const char* const kShapes[] = {"  Vertical", "  Horizontal   ", "  Circular"};
const int kShapeCount = 3;
// The width of the fields of the short form, which has no radio box to
// take it from.
const int kShortFormWidth = 355;

// Lives for the whole program through TheInterferogram. The widget pointers are valid only while
// the box runs. The value fields start at the defaults shown here, then hold what the last OK
// accepted, and the next opening shows them.
struct Interferogram {
    ThisDialogBox* box = nullptr;
    // Null in the short form: a null fringes field is how the callback
    // tells the short form.
    wxTextCtrl* fringesText = nullptr;
    wxTextCtrl* widthText = nullptr;
    wxTextCtrl* heightText = nullptr;
    wxTextCtrl* iminText = nullptr;
    wxTextCtrl* imaxText = nullptr;
    wxTextCtrl* phaseShiftText = nullptr;
    wxTextCtrl* densityText = nullptr;
    wxTextCtrl* amplitudeText = nullptr;
    wxRadioBox* shapeRadio = nullptr;
    wxCheckBox* absoluteCheck = nullptr;
    // Reset to 0 before each run and returned by InterferogramDialog; the button callback hands it
    // to OkOrCancel together with AcceptInterferogram.
    int result = 0;
    double fringes = 20.0;
    int width = 512;
    int height = 512;
    int imin = 0;
    int imax = 255;
    // Every accepted OK sets it to 0; it exists only to fill the caller's visibility output.
    double visibility = 0.0;
    // The value of the last OK; the field shows the caller's.
    double phaseShift = 0.0;
    double noiseAmplitude = 0.0;
    double noiseDensity = 1.0;
    // Index of the fringe-shape radio button, 0 to 2 in the order of kShapes.
    int shape = 0;
    // 1 when the noise amplitude is absolute, 0 when relative; it decides whether
    // CheckFringesAndNoise caps the amplitude at 1.
    int absoluteNoise = 1;
};

// A function-local static is built on the first call, so the defaults in Interferogram apply only
// to the first opening.
Interferogram& TheInterferogram()
{
    static Interferogram state;
    return state;
}

// A size typed as an int, taken as its absolute value.  The most negative
// int has no absolute value as an int, so the value is taken in a wider
// type and saturated at the largest int; the fringe kernel then refuses a
// size that it cannot make.
int AbsoluteSize(int typed)
{
    long long value = typed;
    if (value < 0)
        value = -value;
    // For example, a typed -512 gives 512, while INT_MIN becomes 2147483648 in long long, which is
    // above INT_MAX and so yields INT_MAX.
    return value > INT_MAX ? INT_MAX : int(value);
}

// The checks of the full form only: the fringes, the noise density and
// amplitude.  NaN fails each.
bool CheckFringesAndNoise(ThisDialogBox& box, double fringes, double density, double amplitude,
                          bool absolute)
{
    // The first failing test shows its box and ends the check, so an OK shows at most one message
    // here. A density of 0 fails and 1 passes; an amplitude of 1.5 passes only when it is
    // absolute.
    if (!(fringes > 0.0)) {
        RefuseValue(box, kInterferogramError, "Number of Fringes Must be > 0");
        return false;
    }
    if (!(density > 0.0 && density <= 1.0)) {
        RefuseValue(box, kInterferogramError, "Noise Density Must be > 0 and <= 1");
        return false;
    }
    if (!(amplitude >= 0.0)) {
        RefuseValue(box, kInterferogramError, "Noise Amplitude Must be >= 0");
        return false;
    }
    if (!absolute && amplitude > 1.0) {
        RefuseValue(box, kInterferogramError, "Relative Noise Amplitude Must be <= 1");
        return false;
    }
    return true;
}

bool AcceptInterferogram(ThisDialogBox& box)
{
    Interferogram& s = TheInterferogram();
    // The short form leaves fringesText null, so that pointer alone decides which fields exist.
    // InterferogramDialog nulls it after each run, so a short form opened after a full one is
    // still seen as short.
    const bool full = s.fringesText != nullptr;
    double fringes = 0.0, density = 0.0, amplitude = 0.0;
    bool absolute = false;
    if (full) {
        fringes = ReadCheckedDoubleField(s.fringesText);
        density = ReadCheckedDoubleField(s.densityText);
        amplitude = ReadCheckedDoubleField(s.amplitudeText);
        absolute = s.absoluteCheck->GetValue();
        // The full-form checks come first, so with several wrong fields the fringe and noise
        // messages appear before the intensity ones.
        if (!CheckFringesAndNoise(box, fringes, density, amplitude, absolute))
            return false;
    }
    int imin = 0, imax = 0;
    // Imin stops at 254 so that some Imax above it still fits under 255; with Imin 254, 255 is the
    // only Imax accepted.
    if (!ReadIntField(s.iminText, imin) || imin < 0 || imin > 254) {
        RefuseValue(box, kInterferogramError, "Minimum Intensity must be >= 0 and <= 254");
        return false;
    }
    if (!ReadIntField(s.imaxText, imax) || imax <= imin || imax > 255) {
        RefuseValue(box, kInterferogramError, "Maximum Intensity must be > %d and <= 255", imin);
        return false;
    }
    // The sizes and the phase shift have no range, only the need to be
    // numbers.
    int width = 0, height = 0;
    double phaseShift = 0.0;
    // The conditional chain stops at the first field that is not a number, so width is reported
    // before height and height before the phase shift. In the short form both size reads are
    // skipped because full is false.
    const char* refused = full && !ReadIntField(s.widthText, width)    ? kWidthLabel
                          : full && !ReadIntField(s.heightText, height) ? kHeightLabel
                          : !ReadDoubleField(s.phaseShiftText, phaseShift) ? kPhaseShiftLabel
                                                                            : nullptr;
    if (refused) {
        RefuseNotANumber(box, kInterferogramError, refused);
        return false;
    }
    // Nothing is stored until every check has passed, so a refused OK leaves the remembered values
    // as they were.
    if (full) {
        s.fringes = fringes;
        s.width = AbsoluteSize(width);
        s.height = AbsoluteSize(height);
        s.noiseDensity = density;
        s.noiseAmplitude = amplitude;
        s.absoluteNoise = absolute ? 1 : 0;
        s.shape = s.shapeRadio->GetSelection();
    }
    s.imin = imin;
    s.imax = imax;
    // The visibility output is 0 in both forms.
    s.visibility = 0.0;
    s.phaseShift = phaseShift;
    return true;
}

// Every button of the box arrives here and goes to OkOrCancel with this dialog's result field and
// AcceptInterferogram.
void InterferogramButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheInterferogram().result, AcceptInterferogram);
}

// ---- Spatial phase shifting -----------------------------------------------------------

const char kSpatialPhaseShiftError[] = "Phase-Shift: Mask";

// Same pattern as Interferogram: two text fields that exist while the box runs, and the two
// thresholds accepted last, which the next opening shows again.
struct SpatialPhaseShift {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* visibilityText = nullptr;
    wxTextCtrl* rangeText = nullptr;
    int minimalRange = 0;
    double minimalVisibility = 0.0;
    int result = 0;
};

SpatialPhaseShift& TheSpatialPhaseShift()
{
    static SpatialPhaseShift state;
    return state;
}

// Both values are checked even after the first fails, so that a user sees
// every wrong value at once.
bool AcceptSpatialPhaseShift(ThisDialogBox& box)
{
    SpatialPhaseShift& s = TheSpatialPhaseShift();
    // ReadCheckedDoubleField gives a value, not a pass flag, so the range test below is what
    // refuses a bad entry; it is written as a negation so that NaN fails.
    double visibility = ReadCheckedDoubleField(s.visibilityText);
    int range = 0;
    bool pass = true;
    if (!(visibility >= 0.0 && visibility <= 100.0)) {
        RefuseValue(box, kSpatialPhaseShiftError,
                    "The Minimal Visibility must be in the Range 0-100%%");
        pass = false;
    }
    // A range of 0 is accepted; a non-number or a negative value is refused.
    if (!ReadIntField(s.rangeText, range) || range < 0) {
        RefuseValue(box, kSpatialPhaseShiftError, "The Minimal Value for Imax-Imin must be > 0");
        pass = false;
    }
    // The two values are stored together or not at all.
    if (pass) {
        s.minimalVisibility = visibility;
        s.minimalRange = range;
    }
    return pass;
}

void SpatialPhaseShiftButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheSpatialPhaseShift().result, AcceptSpatialPhaseShift);
}

// ---- Remove fitted ramp -----------------------------------------------------------------

struct RRD {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* maskText = nullptr;
    int result = 0;
    // Filled by OK and moved out to the caller at once.
    ByteArray mask;
    NewString maskName;
    // The data size passed by RemoveRampDialog; the mask is counted over the rectangle from (0,0)
    // to (width-1,height-1).
    int width = 0;
    int height = 0;
};

RRD& TheRRD()
{
    static RRD state;
    return state;
}

// Runs on the box's main Browse button, as routed by RemoveRampButtonCallback, with the remembered
// name passed along.
void BrowseFitMask(ThisDialogBox& box)
{
    RRD& s = TheRRD();
    BrowseMaskIntoField(box, s.maskText, "Please Specify a Fit Mask File", s.maskName, true);
}

// The mask reader shows its own box for a file that does not open; a mask
// that does not cover the data is refused here as well.
bool AcceptRemoveRamp(ThisDialogBox& box)
{
    RRD& s = TheRRD();
    NewString typed;
    // The field's text is copied into owned storage because the mask reader gets a writable name.
    SetOwnedText(typed, PathFieldText(s.maskText).c_str());
    char* name = typed.data;
    ByteArray mask(name, nullptr);
    // The whole data rectangle is counted, and a negative count is taken to mean that the mask
    // does not cover the data.
    if (mask.CountBitsRect(0, 0, s.width - 1, s.height - 1, s.width, s.height) < 0) {
        RefuseValue(box, "Error in Remove Fitted Ramp Dialog", "No Overlap with Mask");
        return false;
    }
    // The reader may have asked for the file: name is the one it read.
    SetOwnedText(s.maskName, name);
    // Stored only after the overlap test passes; RemoveRampDialog hands it to the caller's mask
    // when the result is nonzero.
    s.mask = mask;
    return true;
}

void RemoveRampButtonCallback(ThisDialogBox& box, int clientId)
{
    // The Browse button has its own id; every other id goes to OkOrCancel.
    if (clientId == BUTTON_BROWSE_MAIN_FILE)
        BrowseFitMask(box);
    else
        OkOrCancel(box, clientId, TheRRD().result, AcceptRemoveRamp);
}

// ---- Step-function unwrapping -------------------------------------------------------------

const char kPhaseJumpLabel[] = "Phase  Jump    ";

// State of the step-function unwrapping box. The fields exist only while it runs, the zero-phase
// ones only when the caller passed those pointers, and the phase jump is remembered both as typed
// text and as its value.
struct UID {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* startXText = nullptr;
    wxTextCtrl* startYText = nullptr;
    wxTextCtrl* zeroXText = nullptr;  // null when left out
    wxTextCtrl* zeroYText = nullptr;
    wxTextCtrl* phaseJumpText = nullptr;
    int result = 0;
    int startX = 0;
    int startY = 0;
    int zeroX = 0;
    int zeroY = 0;
    int width = 0;
    int height = 0;
    NewString phaseJumpTyped;
    double phaseJump = M_PI;

    // The typed text starts as "Pi", so the first opening shows that word; later openings show
    // whatever text the last OK accepted.
    UID() { SetOwnedText(phaseJumpTyped, "Pi"); }
};

UID& TheUID()
{
    static UID state;
    return state;
}

// A coordinate counted from 0 up to largest; a field left out reads 0.
bool CheckCoordinate(ThisDialogBox& box, const wxTextCtrl* field, const char* name, int largest,
                     int& value)
{
    // value is cleared first so that a null field counts as 0. That 0 must still be in range, so
    // with a size of 0 even a missing field is refused. For width 512, largest is 511: 511 passes
    // and 512 is refused.
    value = 0;
    if ((!field || ReadIntField(field, value)) && value >= 0 && value <= largest)
        return true;
    RefuseValue(box, "Invalid Point", "Value of %s must be >= 0 and <= %d", name, largest);
    return false;
}

bool AcceptStepFunctionUnwrap(ThisDialogBox& box)
{
    UID& s = TheUID();
    int startX, startY, zeroX, zeroY;
    // The || chain stops at the first bad coordinate, so only one message is shown, checked in the
    // order start x, start y, zero x, zero y.
    if (!CheckCoordinate(box, s.startXText, "Unwrap Start x", s.width - 1, startX) ||
        !CheckCoordinate(box, s.startYText, "Unwrap Start y", s.height - 1, startY) ||
        !CheckCoordinate(box, s.zeroXText, "Zero Phase x", s.width - 1, zeroX) ||
        !CheckCoordinate(box, s.zeroYText, "Zero Phase y", s.height - 1, zeroY))
        return false;
    double phaseJump = 0.0;
    // The phase jump has no range; it only has to be a number.
    if (!ReadDoubleField(s.phaseJumpText, phaseJump)) {
        RefuseNotANumber(box, "Invalid Value", kPhaseJumpLabel);
        return false;
    }
    s.startX = startX;
    s.startY = startY;
    s.zeroX = zeroX;
    s.zeroY = zeroY;
    // The field's text is kept rather than the number, so the next opening shows exactly what was
    // typed.
    SetOwnedText(s.phaseJumpTyped, FieldText(s.phaseJumpText).c_str());
    s.phaseJump = phaseJump;
    return true;
}

void StepFunctionUnwrapButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheUID().result, AcceptStepFunctionUnwrap);
}

} // namespace

// Returns 0 without showing anything when any of the four outputs used by both forms is null.
int InterferogramDialog(wxWindow* parent, int* imin, int* imax, double* visibility,
                        double* phaseShift, double* fringes, int* width, int* height, int* shape,
                        double* noiseAmplitude, double* noiseDensity, int* absoluteNoise)
{
    if (!imin || !imax || !visibility || !phaseShift)
        return 0;
    Interferogram& s = TheInterferogram();
    // A null fringes pointer alone selects the short form; width, height and the later pointers
    // are then not looked at.
    const bool full = fringes != nullptr;
    s.result = 0;
    s.box = NewParameterDialog(parent, "Interferogram", InterferogramButtonCallback);
    // The short form has no radio box to size its fields by, so it uses the fixed width; the full
    // form starts narrow and is widened below.
    const int firstWidth = full ? 100 : kShortFormWidth;
    if (full) {
        s.fringesText = s.box->AddText(kFringesLabel, FormattedDouble("%.6g", s.fringes).c_str(),
                                       firstWidth);
        s.box->NewLine();
        s.widthText = s.box->AddText(kWidthLabel, IntText(s.width).c_str(), firstWidth);
        s.box->NewLine();
        s.heightText = s.box->AddText(kHeightLabel, IntText(s.height).c_str(), firstWidth);
        s.box->NewLine();
    }
    s.iminText = s.box->AddText(kIminLabel, IntText(s.imin).c_str(), firstWidth);
    s.box->NewLine();
    s.imaxText = s.box->AddText(kImaxLabel, IntText(s.imax).c_str(), firstWidth);
    s.box->NewLine();
    s.phaseShiftText = s.box->AddText(kPhaseShiftLabel,
                                      FormattedDouble("%.16g", *phaseShift).c_str(), firstWidth);
    if (full) {
        s.box->NewLine();
        s.densityText = s.box->AddText(kDensityLabel,
                                       FormattedDouble("%.6g", s.noiseDensity).c_str(),
                                       firstWidth);
        s.box->NewLine();
        s.amplitudeText = s.box->AddText(kAmplitudeLabel,
                                         FormattedDouble("%.6g", s.noiseAmplitude).c_str(),
                                         firstWidth);
        s.box->NewLine();
        s.absoluteCheck = s.box->AddCheckBox(kAbsoluteLabel, s.absoluteNoise != 0);
        s.box->NewLine();
        s.shapeRadio = s.box->AddRadioBox(kShapeLabel, kShapeCount, kShapes, s.shape,
                                          kShapeCount);
        // Every field is as wide as the fringe-shape radio box.
        const wxSize fieldSize(s.shapeRadio->GetBestSize().GetWidth(), -1);
        // The loop covers all eight text fields, which exist together only in the full form, so it
        // must stay inside this branch.
        for (wxTextCtrl* field : {s.fringesText, s.widthText, s.heightText, s.iminText,
                                  s.imaxText, s.phaseShiftText, s.densityText, s.amplitudeText})
            field->SetMinSize(fieldSize);
    }
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // Cleared because the record outlives the box: the next opening, and AcceptInterferogram's
    // short-form test, must not see these widgets.
    s.fringesText = s.widthText = s.heightText = s.iminText = s.imaxText = nullptr;
    s.phaseShiftText = s.densityText = s.amplitudeText = nullptr;
    s.shapeRadio = nullptr;
    s.absoluteCheck = nullptr;

    // Outputs are written only on OK; in the short form only the first four pointers are touched.
    if (s.result) {
        *imin = s.imin;
        *imax = s.imax;
        *visibility = s.visibility;
        *phaseShift = s.phaseShift;
        if (full) {
            *fringes = s.fringes;
            if (width)
                *width = s.width;
            if (height)
                *height = s.height;
            if (shape)
                *shape = s.shape;
            if (noiseAmplitude)
                *noiseAmplitude = s.noiseAmplitude;
            if (noiseDensity)
                *noiseDensity = s.noiseDensity;
            if (absoluteNoise)
                *absoluteNoise = s.absoluteNoise;
        }
    }
    return s.result;
}

// Unlike the other dialogs it takes null outputs without refusing: each null one is skipped on OK.
int SpatialPhaseShiftDialog(wxWindow* parent, double* minimalVisibility, int* minimalRange)
{
    SpatialPhaseShift& s = TheSpatialPhaseShift();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Spatial Phase Shifting", SpatialPhaseShiftButtonCallback);
    s.visibilityText = s.box->AddText("Minimal Required Visibilility (%)",
                                      FormattedDouble("%g", s.minimalVisibility).c_str(), 300);
    s.box->NewLine();
    s.rangeText = s.box->AddText("Minimal Value for Imax-Imin", IntText(s.minimalRange).c_str(),
                                 300);
    // Two empty rows before the buttons.
    s.box->NewLine();
    s.box->NewLine();
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // Cleared because the record outlives the box.
    s.visibilityText = s.rangeText = nullptr;

    if (s.result) {
        if (minimalVisibility)
            *minimalVisibility = s.minimalVisibility;
        if (minimalRange)
            *minimalRange = s.minimalRange;
    }
    return s.result;
}

int RemoveRampDialog(wxWindow* parent, ByteArray* mask, int width, int height)
{
    // The mask is the only output, so a null pointer returns 0 before the box is built.
    if (!mask)
        return 0;
    RRD& s = TheRRD();
    s.result = 0;
    // Stored for AcceptRemoveRamp, which tests the mask against this size.
    s.width = width;
    s.height = height;
    s.box = NewParameterDialog(parent, "Remove Fitted Ramp", RemoveRampButtonCallback);
    // The field starts with the mask file name accepted last.
    s.maskText = s.box->AddPathText("Fit Mask", OwnedText(s.maskName), 420);
    AddBrowseButton(*s.box, s.maskText, BUTTON_BROWSE_MAIN_FILE);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.maskText = nullptr;

    if (s.result)
        *mask = s.mask;
    return s.result;
}

int StepFunctionUnwrapDialog(wxWindow* parent, int* startX, int* startY, double* phaseJump,
                             int* zeroX, int* zeroY, int width, int height)
{
    if (!startX || !startY || !phaseJump)
        return 0;
    UID& s = TheUID();
    s.result = 0;
    s.width = width;
    s.height = height;
    // The title tells the two uses apart by zeroX alone; zeroY adds its own field independently.
    s.box = NewParameterDialog(parent, zeroX ? "Unwrap with Step Function" : "Determine Orders",
                               StepFunctionUnwrapButtonCallback);
    s.phaseJumpText = s.box->AddText(kPhaseJumpLabel, OwnedText(s.phaseJumpTyped), 200);
    s.box->NewLine();
    s.startXText = s.box->AddText("Unwrap Start  x", IntText(*startX).c_str(), 200);
    s.box->NewLine();
    s.startYText = s.box->AddText("Unwrap Start  y", IntText(*startY).c_str(), 200);
    if (zeroX) {
        s.box->NewLine();
        s.zeroXText = s.box->AddText("Zero Phase  x  ", IntText(*zeroX).c_str(), 200);
    }
    if (zeroY) {
        s.box->NewLine();
        s.zeroYText = s.box->AddText("Zero Phase  y  ", IntText(*zeroY).c_str(), 200);
    }
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // CheckCoordinate treats a null zero-phase field as left out, so these must be nulled, or a
    // later run without zero-phase pointers would read widgets from an earlier box.
    s.startXText = s.startYText = s.zeroXText = s.zeroYText = s.phaseJumpText = nullptr;

    if (s.result) {
        *startX = s.startX;
        *startY = s.startY;
        *phaseJump = s.phaseJump;
        if (zeroX)
            *zeroX = s.zeroX;
        if (zeroY)
            *zeroY = s.zeroY;
    }
    return s.result;
}
