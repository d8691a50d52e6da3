/*
 * Runs three masking dialogs the same way. Each keeps a function-local static state holding widget
 * pointers while its box runs, a result reset to 0 per call, and the values accepted last, which
 * seed the next showing. OK and Cancel go through OkOrCancel with an accept function, which
 * refuses the first bad field with a message and otherwise stores the fields. Afterwards the
 * pointers are cleared and, on a nonzero result, the stored values reach the caller's outputs.
 */
#include "dialogs/maskdialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/floatingpoint.h"
#include "base/paths.h"
#include "data/filekinds.h"

namespace {

// ---- Invalid values ------------------------------------------------------------

struct MaskInvalid {
    ThisDialogBox* box = nullptr;
    wxCheckBox* plusCheck = nullptr;  // null when not asked
    wxCheckBox* minusCheck = nullptr;
    wxCheckBox* nanCheck = nullptr;
    int result = 0;
    // All three flags start at 1; OK updates only the flags whose box was shown, and the rest keep
    // their stored value.
    int plusInfinity = 1;
    int minusInfinity = 1;
    int notANumber = 1;
};

MaskInvalid& TheMaskInvalid()
{
    static MaskInvalid state;
    return state;
}

// Reads only the boxes that exist, so asking about one kind leaves the other two stored flags as
// they were.
bool AcceptMaskInvalid(ThisDialogBox&)
{
    MaskInvalid& s = TheMaskInvalid();
    if (s.plusCheck)
        s.plusInfinity = s.plusCheck->GetValue() ? 1 : 0;
    if (s.minusCheck)
        s.minusInfinity = s.minusCheck->GetValue() ? 1 : 0;
    if (s.nanCheck)
        s.notANumber = s.nanCheck->GetValue() ? 1 : 0;
    return true;
}

void MaskInvalidButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheMaskInvalid().result, AcceptMaskInvalid);
}

// ---- Value interval --------------------------------------------------------------

const char kFirstLimit[] = "1st Limit";
const char kSecondLimit[] = "2nd Limit";
const char kSubstitutionValue[] = "Substitution Value";
const char kSubstituteMaskedError[] = "Error in Substitute Masked Values";
const char* const kIntervalModes[] = {"Mask Values OUTSIDE of Range",
                                      "Mask Values WITHIN the Range"};

struct MID {
    ThisDialogBox* box = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxTextCtrl* firstText = nullptr;
    wxTextCtrl* secondText = nullptr;
    int result = 0;
    double first = 0.0;
    double second = 0.0;
    // As typed at the last OK, so that "max" and "min" show again.
    NewString firstTyped;
    NewString secondTyped;
    // Radio index: 0 masks values outside the range, 1 values within it; the default is 1.
    int mode = 1;
    // Bounds set by each MaskIntervalDialog call and used by CheckLimit for both limits.
    double maximum = 0.0;
    double minimum = 0.0;
};

MID& TheMID()
{
    static MID state;
    return state;
}

// Refuses a field that does not parse or fails PassesDoubleRange against this call's bounds,
// naming the field in the message; e.g. with bounds 0 and 100, a typed 150 is refused.
bool CheckLimit(ThisDialogBox& box, const char* label, const wxTextCtrl* field, double& value)
{
    MID& s = TheMID();
    if (ReadDoubleField(field, value) && PassesDoubleRange(value, s.minimum, s.maximum))
        return true;
    RefuseValue(box, "Invalid Range", "Value of %s must be >= %g and <= %g", label, s.minimum,
                s.maximum);
    return false;
}

// Both limits are checked before anything is stored; their order is not checked, so a first limit
// above the second is kept as given.
bool AcceptMaskInterval(ThisDialogBox& box)
{
    MID& s = TheMID();
    double first = 0.0, second = 0.0;
    if (!CheckLimit(box, kFirstLimit, s.firstText, first) ||
        !CheckLimit(box, kSecondLimit, s.secondText, second))
        return false;
    s.first = first;
    s.second = second;
    SetOwnedText(s.firstTyped, FieldText(s.firstText).c_str());
    SetOwnedText(s.secondTyped, FieldText(s.secondText).c_str());
    s.mode = s.modeRadio->GetSelection();
    return true;
}

void MaskIntervalButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheMID().result, AcceptMaskInterval);
}

// ---- Substitute masked values ------------------------------------------------------

struct SMD {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* valueText = nullptr;  // null when the value is not asked
    wxTextCtrl* maskText = nullptr;
    int result = 0;
    double substitute = 0.0;
    // Length the chosen mask must have, set by each SubstituteMaskedDialog call.
    int requiredLength = 0;
    // Filled by OK and moved out to the caller at once.
    ByteArray mask;
    NewString valueTyped;
    NewString maskName;

    // The value field first shows this text, until an OK stores what was typed.
    SMD() { SetOwnedText(valueTyped, "invalid"); }
};

SMD& TheSMD()
{
    static SMD state;
    return state;
}

void BrowseSubstituteMask(ThisDialogBox& box)
{
    SMD& s = TheSMD();
    BrowseMaskIntoField(box, s.maskText, "Please Specify a Mask File", s.maskName, true);
}

bool AcceptSubstituteMasked(ThisDialogBox& box)
{
    SMD& s = TheSMD();
    // The value is kept even when the mask is refused below.
    if (s.valueText) {
        double substitute = 0.0;
        if (!ReadDoubleField(s.valueText, substitute)) {
            RefuseNotANumber(box, kSubstituteMaskedError, kSubstitutionValue);
            return false;
        }
        s.substitute = substitute;
        SetOwnedText(s.valueTyped, FieldText(s.valueText).c_str());
    }
    ByteArray mask;
    NewString name;
    ReadMaskField(s.maskText, mask, name);
    // Refused when the read mask is empty or its length differs from the required one; e.g. a
    // 512-entry mask is refused when 1024 entries are required.
    if (mask.IsEmpty() || mask.length != s.requiredLength) {
        RefuseValue(box, kSubstituteMaskedError, "Mask File is not Valid or has Invalid Length");
        return false;
    }
    // The mask and its name are stored only after the check, so a refused mask keeps the previous
    // name for the next showing.
    s.mask = mask;
    s.maskName = name;
    return true;
}

void SubstituteMaskedButtonCallback(ThisDialogBox& box, int clientId)
{
    if (clientId == BUTTON_BROWSE_MAIN_FILE)
        BrowseSubstituteMask(box);
    else
        OkOrCancel(box, clientId, TheSMD().result, AcceptSubstituteMasked);
}

} // namespace

int MaskInvalidDialog(wxWindow* parent, int* plusInfinity, int* minusInfinity, int* notANumber)
{
    MaskInvalid& s = TheMaskInvalid();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Mask Invalid Values", MaskInvalidButtonCallback);
    if (plusInfinity) {
        s.plusCheck = s.box->AddCheckBox("Mask  \"+Infinity\"  Values", s.plusInfinity != 0);
        s.box->NewLine();
    }
    if (minusInfinity) {
        s.minusCheck = s.box->AddCheckBox("Mask  \"-Infinity\"  Values", s.minusInfinity != 0);
        s.box->NewLine();
    }
    if (notANumber)
        s.nanCheck = s.box->AddCheckBox("Mask  \"Not a Number\"  Values", s.notANumber != 0);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.plusCheck = s.minusCheck = s.nanCheck = nullptr;

    if (s.result) {
        if (plusInfinity)
            *plusInfinity = s.plusInfinity;
        if (minusInfinity)
            *minusInfinity = s.minusInfinity;
        if (notANumber)
            *notANumber = s.notANumber;
    }
    return s.result;
}

int MaskIntervalDialog(wxWindow* parent, double* first, double* second, int* mode,
                       double minimum, double maximum)
{
    // Any null output makes the call return 0 without showing a box.
    if (!first || !second || !mode)
        return 0;
    MID& s = TheMID();
    s.result = 0;
    // The bounds are stored before the box is built, since CheckLimit reads them during the run.
    s.minimum = minimum;
    s.maximum = maximum;
    s.box = NewParameterDialog(parent, "Interval Ranges for Mask", MaskIntervalButtonCallback);
    s.modeRadio = s.box->AddRadioBox("Mask Mode", 2, kIntervalModes, s.mode, 1);
    s.box->NewLine();
    s.firstText = s.box->AddText(kFirstLimit, OwnedText(s.firstTyped), 100);
    s.box->NewLine();
    s.secondText = s.box->AddText(kSecondLimit, OwnedText(s.secondTyped), 100);
    // The fields are as wide as the radio box.
    const wxSize fieldSize(s.modeRadio->GetBestSize().GetWidth(), -1);
    s.firstText->SetMinSize(fieldSize);
    s.secondText->SetMinSize(fieldSize);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.modeRadio = nullptr;
    s.firstText = s.secondText = nullptr;

    if (s.result) {
        *first = s.first;
        *second = s.second;
        *mode = s.mode;
    }
    return s.result;
}

int SubstituteMaskedDialog(wxWindow* parent, ByteArray& mask, int requiredLength,
                           double* substitute)
{
    SMD& s = TheSMD();
    s.result = 0;
    s.requiredLength = requiredLength;
    s.box = NewParameterDialog(parent, "Substitute Masked Values", SubstituteMaskedButtonCallback);
    // Without a substitute pointer there is no value field: valueText stays null and OK checks
    // only the mask.
    if (substitute) {
        s.valueText = s.box->AddText(kSubstitutionValue, OwnedText(s.valueTyped), 400);
        s.box->NewLine();
    }
    s.maskText = s.box->AddPathText("Mask File         ", OwnedText(s.maskName), 400);
    AddBrowseButton(*s.box, s.maskText, BUTTON_BROWSE_MAIN_FILE);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.valueText = s.maskText = nullptr;

    if (s.result) {
        if (substitute)
            *substitute = s.substitute;
        // The caller's mask is replaced only on OK; on Cancel it is left untouched.
        mask = s.mask;
    }
    return s.result;
}
