/*
 * Dialogs for general questions: two bounded doubles, scaling in 2D and 1D, up to three strictly
 * increasing coordinates, substitution of invalid values (by a neighbourhood filter or fixed
 * values, or spline or fixed values), and resizing by a whole factor. Each dialog keeps its state
 * in a function-local static struct reached through its accessor. Its public function clears
 * result, builds the box, runs it with RunParameterDialog, clears the widget pointers and writes
 * outputs only when result is set. The button callback gives OkOrCancel the result field and an
 * Accept function that checks every field before storing any. A refused value therefore leaves the
 * last accepted values in place, and the next call shows those.
 */
#include "dialogs/generaldialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/floatingpoint.h"
#include "base/strings.h"

#include <cfloat>

namespace {

// Title shared by the range refusals of the two-values, scaling and coordinates dialogs.
const char kInvalidValue[] = "Invalid Value";

// ---- Two values ------------------------------------------------------------------

struct TVD {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* firstText = nullptr;
    wxTextCtrl* secondText = nullptr;
    // Set through OkOrCancel during the run; it is 0 unless Accept succeeded, and the public
    // function returns it.
    int result = 0;
    // Last accepted values. Each call first overwrites them with the caller's values, so they
    // matter only between OK and the write-back.
    double first = 0.0;
    double second = 0.0;
    // The caller's ranges and labels of the current call.
    double firstMin = 0.0;
    double firstMax = 0.0;
    double secondMin = 0.0;
    double secondMax = 0.0;
    NewString firstLabel;
    NewString secondLabel;
    // The texts typed at the last OK: a "max" or "min" shows again as typed.
    NewString firstAccepted;
    NewString secondAccepted;
};

// One state object for every call of TwoValuesDialog, built on first use; the widget pointers are
// valid only while the box runs.
TVD& TheTVD()
{
    static TVD state;
    return state;
}

bool AcceptTwoValues(ThisDialogBox& box)
{
    TVD& s = TheTVD();
    double first = 0.0;
    if (!ReadDoubleField(s.firstText, first) || !PassesDoubleRange(first, s.firstMin, s.firstMax)) {
        RefuseValue(box, kInvalidValue, "%s must be >= %g and <= %g", OwnedText(s.firstLabel),
                    s.firstMin, s.firstMax);
        return false;
    }
    double second = 0.0;
    if (!ReadDoubleField(s.secondText, second) ||
        !PassesDoubleRange(second, s.secondMin, s.secondMax)) {
        RefuseValue(box, kInvalidValue, "%s must be >= %g and <= %g", OwnedText(s.secondLabel),
                    s.secondMin, s.secondMax);
        return false;
    }
    s.first = first;
    s.second = second;
    // The typed texts are kept for DoubleText at the next call, which receives them next to the
    // value.
    SetOwnedText(s.firstAccepted, FieldText(s.firstText).c_str());
    SetOwnedText(s.secondAccepted, FieldText(s.secondText).c_str());
    return true;
}

void TwoValuesButtonCallback(ThisDialogBox& box, int clientId)
{
    // Every button press goes through here. Accept runs only for OK, and a false return keeps the
    // box open.
    OkOrCancel(box, clientId, TheTVD().result, AcceptTwoValues);
}

// ---- Scaling -----------------------------------------------------------------------

const char* const kScalingMethods2D[] = {"Rescale Using Scale-Factor",
                                          "Rescale to Total Width/Height"};
const char* const kScalingMethods1D[] = {"Rescale Using Scale-Factor", "Rescale to Total Width"};

// A scale factor (method 0) lies in 0.1 to 10; a new size (method 1) is
// above 0.  NaN fails both, and so does a text that is no number.
bool CheckScaling(ThisDialogBox& box, int method, const wxTextCtrl* field, double& value,
                  const char* factorName, const char* sizeName)
{
    // A method of 0 means factor and anything else means new size. Example: 12 as a factor is
    // refused, 12 as a width passes; 0 passes as a factor only if it were in 0.1..10, so it is
    // refused, and as a size it fails "> 0".
    value = ReadCheckedDoubleField(field);
    if (method == 0 && !(value >= 0.1 && value <= 10.0)) {
        RefuseValue(box, kInvalidValue, "%s must be >= 0.1 and <= 10", factorName);
        return false;
    }
    if (method != 0 && !(value > 0.0)) {
        RefuseValue(box, kInvalidValue, "%s must be > 0", sizeName);
        return false;
    }
    return true;
}

struct Scaling2D {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* horizontalText = nullptr;
    wxTextCtrl* verticalText = nullptr;
    wxCheckBox* interpolationCheck = nullptr;
    wxRadioBox* methodRadio = nullptr;
    int result = 0;
    // Shown at the first call: factor 1 in both directions.
    double horizontal = 1.0;
    double vertical = 1.0;
    // Index into kScalingMethods2D; it preselects the radio box at the next call.
    int method = 0;
    // Starts at 1, so the check box starts ticked; stored as 0 or 1.
    int interpolation = 1;
};

Scaling2D& TheScaling2D()
{
    static Scaling2D state;
    return state;
}

// The method is read from the radio box at OK time, and both fields are judged by that method. The
// horizontal field is checked first, so its error is the one shown when both are wrong.
bool AcceptScaling2D(ThisDialogBox& box)
{
    Scaling2D& s = TheScaling2D();
    double horizontal = 0.0, vertical = 0.0;
    int method = s.methodRadio->GetSelection();
    if (!CheckScaling(box, method, s.horizontalText, horizontal, "Scale Factor in x-Direction",
                      "New Width in x-Direction") ||
        !CheckScaling(box, method, s.verticalText, vertical, "Scale Factor in y-Direction",
                      "New Width in y-Direction"))
        return false;
    // Stored only after both checks, so a refusal keeps the previous pair and method together.
    s.horizontal = horizontal;
    s.vertical = vertical;
    s.method = method;
    s.interpolation = s.interpolationCheck->GetValue() ? 1 : 0;
    return true;
}

void ScalingButtonCallback2D(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheScaling2D().result, AcceptScaling2D);
}

struct Scaling1D {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* valueText = nullptr;
    wxRadioBox* methodRadio = nullptr;
    int result = 0;
    double value = 1.0;
    int method = 0;
};

Scaling1D& TheScaling1D()
{
    static Scaling1D state;
    return state;
}

// Same rule as the 2D form with a single field; the method again decides whether the value is a
// factor or a width.
bool AcceptScaling1D(ThisDialogBox& box)
{
    Scaling1D& s = TheScaling1D();
    double value = 0.0;
    int method = s.methodRadio->GetSelection();
    if (!CheckScaling(box, method, s.valueText, value, "Scale Factor", "New Width"))
        return false;
    s.value = value;
    s.method = method;
    return true;
}

void ScalingButtonCallback1D(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheScaling1D().result, AcceptScaling1D);
}

// A double shown as "%g"; these dialogs keep no typed text.
std::string PlainDoubleText(double value)
{
    // Passing no accepted text to DoubleText means the stored value itself is shown, not a text
    // typed before.
    return DoubleText(value, nullptr);
}

// ---- Coordinates -----------------------------------------------------------------

struct Coordinates {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* leftText = nullptr;
    wxTextCtrl* centerText = nullptr;
    wxTextCtrl* rightText = nullptr;
    int result = 0;
    int left = 0;
    int center = 0;
    int right = 0;
    // The caller's upper bound, shared by all three coordinates and used by CheckCoordinate.
    int largest = 0;
};

Coordinates& TheCoordinates()
{
    static Coordinates state;
    return state;
}

// Reads a present coordinate field and checks lower <= value <= largest;
// lower then becomes value + 1, so that the coordinates strictly increase.
bool CheckCoordinate(ThisDialogBox& box, const wxTextCtrl* field, const char* name,
                     long long& lower, int& value)
{
    // An absent field passes and does not raise lower. If left is missing, center is then checked
    // from 0 and not from left + 1.
    if (!field)
        return true;
    Coordinates& s = TheCoordinates();
    // Example with largest 100: left 10 makes lower 11, so a center of 10 is refused with "Center
    // Coordinate must be >= 11 and <= 100".
    if (!ReadIntField(field, value) || value < lower || value > s.largest) {
        RefuseValue(box, kInvalidValue, "%s must be >= %lld and <= %d", name, lower, s.largest);
        return false;
    }
    // Widened to long long, so value + 1 cannot overflow even at INT_MAX.
    lower = (long long)value + 1;
    return true;
}

bool AcceptCoordinates(ThisDialogBox& box)
{
    Coordinates& s = TheCoordinates();
    // The first shown coordinate must be at least 0.
    long long lower = 0;
    int left = 0, center = 0, right = 0;
    // Checked in left, center, right order; the chained bound depends on this order, and the first
    // failure stops the rest.
    if (!CheckCoordinate(box, s.leftText, "Left Coordinate", lower, left) ||
        !CheckCoordinate(box, s.centerText, "Center Coordinate", lower, center) ||
        !CheckCoordinate(box, s.rightText, "Right Coordinate", lower, right))
        return false;
    s.left = left;
    s.center = center;
    s.right = right;
    return true;
}

void CoordinatesButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheCoordinates().result, AcceptCoordinates);
}

// ---- Substitution of invalid values ---------------------------------------------

const char* const kSubstituteLabels[3] = {"Substitution for  \"+Infinity\"   ",
                                          "Substitution for  \"-Infinity\"   ",
                                          "Substitution for  \"Not a Number\""};
// Read by Atod: the maximum and minimum of the data, and 0.
const char* const kFirstSubstituteTexts[3] = {"max", "min", "0"};

// The fixed substitutes for +infinity, -infinity and NaN, as typed and as
// read.
struct Substitutes {
    // A null entry means that row was not shown in the current call; ForgetSubstituteFields resets
    // all of them after each run.
    wxTextCtrl* fields[3] = {};
    // One slot each for +infinity, -infinity and NaN, in the same order as the labels and the
    // caller's pointers.
    double values[3] = {DBL_MAX, -DBL_MAX, 0.0};
    // Shown in the fields and replaced by the typed text at OK, so a word such as "max" comes back
    // as typed.
    NewString texts[3];

    Substitutes()
    {
        for (int i = 0; i < 3; ++i)
            SetOwnedText(texts[i], kFirstSubstituteTexts[i]);
    }
};

// One row per substitute that the caller asks for.
void AddSubstituteFields(ThisDialogBox& box, Substitutes& s, double* const out[3], int width)
{
    // A row appears only when the caller gave the matching output pointer. Since WriteSubstitutes
    // tests the same pointers, each written value was read from a shown row.
    for (int i = 0; i < 3; ++i) {
        if (!out[i])
            continue;
        s.fields[i] = box.AddText(kSubstituteLabels[i], OwnedText(s.texts[i]), width);
        box.NewLine();
    }
}

const char kInvalidTreatmentError[] = "Error in Invalid Data Treatment";

// Kept as typed, without a range: "max" and "min" stand for the data's
// extremes.  Only a text that is no number is refused, and then none is
// stored.
bool StoreSubstitutes(ThisDialogBox& box, Substitutes& s)
{
    // All shown fields are read first, so a bad NaN entry leaves the +infinity text and value
    // unchanged as well.
    double values[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        if (s.fields[i] && !ReadDoubleField(s.fields[i], values[i])) {
            RefuseNotANumber(box, kInvalidTreatmentError, kSubstituteLabels[i]);
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!s.fields[i])
            continue;
        SetOwnedText(s.texts[i], FieldText(s.fields[i]).c_str());
        s.values[i] = values[i];
    }
    return true;
}

// Writes only where the caller gave a pointer; values kept from earlier calls are written for
// those rows alone.
void WriteSubstitutes(const Substitutes& s, double* const out[3])
{
    for (int i = 0; i < 3; ++i)
        if (out[i])
            *out[i] = s.values[i];
}

// Without this, a later call that omits a row would still hold that row's old pointer, and
// StoreSubstitutes and the enabling would act on it.
void ForgetSubstituteFields(Substitutes& s)
{
    for (wxTextCtrl*& field : s.fields)
        field = nullptr;
}

const char* const kSubstituteModes[] = {"Substitute by Neighbourhood Mean",
                                        "Substitute by Neighbourhood Median",
                                        "Substitute by Fixed Values"};
// Index of "Substitute by Fixed Values" in kSubstituteModes; the two neighbourhood modes share the
// filter group.
const int kFixedValuesMode = 2;
struct RIV {
    ThisDialogBox* box = nullptr;
    wxChoice* widthChoice = nullptr;
    wxChoice* heightChoice = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    wxTextCtrl* minimumText = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxStaticBox* filterGroup = nullptr;
    wxStaticBox* fixedGroup = nullptr;
    int result = 0;
    // Stored the moment it is selected: it drives the enabling and is the
    // mode that OK acts on.
    int mode = 0;
    int iterations = 1;
    // Filter sizes derived from the indexes through FilterSize; the indexes preselect the choices
    // at the next call.
    int width = 3;
    int height = 3;
    int widthIndex = 0;
    int heightIndex = 0;
    // Shown at the first call when the minimum field is asked for.
    int minimumValid = 5;
    Substitutes substitutes;
};

RIV& TheRIV()
{
    static RIV state;
    return state;
}

// Exactly one group is enabled: the fixed-value group in fixed mode, the filter group in either
// neighbourhood mode.
void EnableSubstituteInvalidGroups(RIV& s)
{
    s.filterGroup->Enable(s.mode != kFixedValuesMode);
    s.fixedGroup->Enable(s.mode == kFixedValuesMode);
}

// Bound to the radio box, so the enabling follows each click before OK.
void SubstituteInvalidModeSelected(wxCommandEvent&)
{
    RIV& s = TheRIV();
    s.mode = s.modeRadio->GetSelection();
    EnableSubstituteInvalidGroups(s);
}

// In fixed mode only the substitute texts are checked and stored; the filter fields are not read
// and keep their earlier values.
bool AcceptSubstituteInvalid(ThisDialogBox& box)
{
    RIV& s = TheRIV();
    if (s.mode == kFixedValuesMode)
        return StoreSubstitutes(box, s.substitutes);
    int widthIndex = s.widthChoice->GetSelection();
    int heightIndex = s.heightChoice->GetSelection();
    // The element count bounds the minimum of valid neighbours. If FilterSize gives 3 and 5,
    // elements is 15, and 16 is refused.
    int elements = FilterSize(widthIndex) * FilterSize(heightIndex);
    // Start from the stored values, so an absent iterations or minimum field leaves its stored
    // value unchanged.
    int iterations = s.iterations;
    int minimumValid = s.minimumValid;
    if (s.iterationsText) {
        if (!ReadIntField(s.iterationsText, iterations) || iterations < 1) {
            RefuseValue(box, "Error in Filter Kernel", "Number of Iterations must be > 0.");
            return false;
        }
    }
    if (s.minimumText) {
        if (!ReadIntField(s.minimumText, minimumValid) || minimumValid < 1) {
            RefuseValue(box, "Error in Invalid Treatment",
                        "Number of valid Neighbours must be > 0.");
            return false;
        }
        if (minimumValid > elements) {
            RefuseValue(box, kInvalidTreatmentError,
                        "Number of Valid Neighbours must be <= %d (Number of Filter Elements).",
                        elements);
            return false;
        }
    }
    // Reached only when every shown field passed, so indexes, sizes and counts change together.
    s.widthIndex = widthIndex;
    s.heightIndex = heightIndex;
    s.width = FilterSize(widthIndex);
    s.height = FilterSize(heightIndex);
    s.iterations = iterations;
    s.minimumValid = minimumValid;
    return true;
}

void SubstituteInvalidButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheRIV().result, AcceptSubstituteInvalid);
}

const char* const kFixedSubstituteModes[] = {"Substitute by Spline Interpolation",
                                             "Substitute by Fixed Values"};
const int kFixedValuesMode1D = 1;

struct RIV2 {
    ThisDialogBox* box = nullptr;
    wxRadioBox* modeRadio = nullptr;
    int result = 0;
    int mode = 0;  // stored the moment it is selected, as in RIV
    Substitutes substitutes;
};

RIV2& TheRIV2()
{
    static RIV2 state;
    return state;
}

// In spline mode the substitute rows stay visible but disabled.
void EnableSubstituteInvalidFixedFields(RIV2& s)
{
    for (wxTextCtrl* field : s.substitutes.fields)
        if (field)
            field->Enable(s.mode == kFixedValuesMode1D);
}

void SubstituteInvalidFixedModeSelected(wxCommandEvent&)
{
    RIV2& s = TheRIV2();
    s.mode = s.modeRadio->GetSelection();
    EnableSubstituteInvalidFixedFields(s);
}

bool AcceptSubstituteInvalidFixed(ThisDialogBox& box)
{
    RIV2& s = TheRIV2();
    // Spline mode accepts at once; only fixed mode reads and stores the texts.
    return s.mode != kFixedValuesMode1D || StoreSubstitutes(box, s.substitutes);
}

void SubstituteInvalidFixedButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheRIV2().result, AcceptSubstituteInvalidFixed);
}

// ---- Resize ------------------------------------------------------------------------

const char* const kResizeModes[] = {"  Enlarge  (Zoom in by f:1)   ",
                                    "  Shrink  (Zoom out by 1:f)"};
const int kShrinkMode = 1;
// The factor is the index plus 1, so the choices are 1 to 5.
const char* const kResizeFactors[] = {" 1", " 2", " 3", " 4", " 5"};
const int kResizeFactorCount = 5;

struct Resize {
    ThisDialogBox* box = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxRadioBox* horizontalRadio = nullptr;
    wxRadioBox* verticalRadio = nullptr;
    int mode = 0;
    int horizontalIndex = 0;
    int verticalIndex = 0;
    int result = 0;
};

Resize& TheResize()
{
    static Resize state;
    return state;
}

// Radio boxes always hold a selection, so there is nothing to refuse.
bool AcceptResize(ThisDialogBox&)
{
    Resize& s = TheResize();
    s.mode = s.modeRadio->GetSelection();
    s.horizontalIndex = s.horizontalRadio->GetSelection();
    s.verticalIndex = s.verticalRadio->GetSelection();
    return true;
}

void ResizeButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheResize().result, AcceptResize);
}

} // namespace

// Clamps a typed position into 0..last and truncates it. NaN and values <= 0 give 0; with last 5,
// 7.8 gives 5 and 3.9 gives 3.
int TypedPixel(double value, int last)
{
    if (!(value > 0))
        return 0;
    if (value >= last)
        return last;
    return int(value);
}

int TwoValuesDialog(wxWindow* parent, double* first, double* second, double firstMin,
                    double firstMax, double secondMin, double secondMax, const char* firstLabel,
                    const char* secondLabel, const char* title)
{
    // Both outputs are required; without them no dialog opens and 0 is returned.
    if (!first || !second)
        return 0;
    TVD& s = TheTVD();
    s.result = 0;
    // The caller's values are shown: each caller keeps the defaults of its
    // own question (the zero-phase point of a window, a remap range).
    s.first = *first;
    s.second = *second;
    s.firstMin = firstMin;
    s.firstMax = firstMax;
    s.secondMin = secondMin;
    s.secondMax = secondMax;
    SetOwnedText(s.firstLabel, firstLabel);
    SetOwnedText(s.secondLabel, secondLabel);

    // The box is built after the state is filled, because the fields take their texts and labels
    // from it.
    s.box = NewParameterDialog(parent, title, TwoValuesButtonCallback);
    s.firstText = s.box->AddText(OwnedText(s.firstLabel),
                                 DoubleText(s.first, OwnedText(s.firstAccepted)).c_str(), 350);
    s.box->NewLine();
    s.secondText = s.box->AddText(OwnedText(s.secondLabel),
                                  DoubleText(s.second, OwnedText(s.secondAccepted)).c_str(), 350);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // Cleared after the run so the pointers are not used outside it.
    s.firstText = s.secondText = nullptr;

    // Outputs change only after a successful OK; on Cancel the caller's values stay as they were.
    if (s.result) {
        *first = s.first;
        *second = s.second;
    }
    return s.result;
}

int ScalingDialog2D(wxWindow* parent, double* horizontal, double* vertical, int* method,
                    int* interpolation)
{
    Scaling2D& s = TheScaling2D();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Scaling Values", ScalingButtonCallback2D);
    // Preselects the method accepted last, like the field texts below.
    s.methodRadio = s.box->AddRadioBox("Scaling Method", 2, kScalingMethods2D, s.method, 1);
    // The two fields are made as wide as the radio box less 2 pixels.
    int width = s.methodRadio->GetBestSize().GetWidth() - 2;
    s.box->NewLine();
    s.horizontalText = s.box->AddText("Horizontal", PlainDoubleText(s.horizontal).c_str(), width);
    s.box->NewLine();
    s.verticalText = s.box->AddText("Vertical", PlainDoubleText(s.vertical).c_str(), width);
    s.box->NewLine();
    s.interpolationCheck = s.box->AddCheckBox("Apply Interpolation", s.interpolation != 0);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.horizontalText = s.verticalText = nullptr;
    s.interpolationCheck = nullptr;
    s.methodRadio = nullptr;

    // Every output is optional; a null pointer only skips that write.
    if (s.result) {
        if (horizontal)
            *horizontal = s.horizontal;
        if (vertical)
            *vertical = s.vertical;
        if (method)
            *method = s.method;
        if (interpolation)
            *interpolation = s.interpolation;
    }
    return s.result;
}

int ScalingDialog1D(wxWindow* parent, double* value, int* method)
{
    Scaling1D& s = TheScaling1D();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Scaling Value", ScalingButtonCallback1D);
    s.methodRadio = s.box->AddRadioBox("Scaling Method", 2, kScalingMethods1D, s.method, 1);
    s.box->NewLine();
    // The field has no label, and it is as wide as the radio box.
    s.valueText = s.box->AddText("", PlainDoubleText(s.value).c_str(),
                                 s.methodRadio->GetBestSize().GetWidth());
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.valueText = nullptr;
    s.methodRadio = nullptr;

    if (s.result) {
        if (value)
            *value = s.value;
        if (method)
            *method = s.method;
    }
    return s.result;
}

int CoordinatesDialog(wxWindow* parent, int* left, int* center, int* right, int largest,
                      const char* title)
{
    Coordinates& s = TheCoordinates();
    s.result = 0;
    s.largest = largest;
    s.box = NewParameterDialog(parent, title, CoordinatesButtonCallback);
    // The labels are padded to one length.
    const struct {
        int* value;
        const char* label;
        wxTextCtrl*& field;
    } rows[] = {{left, "Left Coordinate  ", s.leftText},
                {center, "Center Coordinate", s.centerText},
                {right, "Right Coordinate ", s.rightText}};
    for (const auto& row : rows) {
        // With a null output the field stays null, and CheckCoordinate then skips that coordinate.
        if (!row.value)
            continue;
        // Shows the caller's current value, not the one accepted last.
        row.field = s.box->AddText(row.label, IntText(*row.value).c_str(), 300);
        s.box->NewLine();
    }
    s.box->AddOkCancel();
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);

    // The field pointers mark which outputs were shown, so they are cleared only after the
    // write-back, unlike the other dialogs.
    if (s.result) {
        if (s.leftText)
            *left = s.left;
        if (s.centerText)
            *center = s.center;
        if (s.rightText)
            *right = s.right;
    }
    s.leftText = s.centerText = s.rightText = nullptr;
    return s.result;
}

int SubstituteInvalidDialog(wxWindow* parent, double* plusInfinity, double* minusInfinity,
                            double* notANumber, int* width, int* height, int* iterations,
                            int* minimumValid, int* mode)
{
    RIV& s = TheRIV();
    // Ordered as in kSubstituteLabels, so index i matches the same row in every helper.
    double* const substitutes[3] = {plusInfinity, minusInfinity, notANumber};
    s.result = 0;
    s.box = NewParameterDialog(parent, "Substitute Invalid Values",
                               SubstituteInvalidButtonCallback);
    s.modeRadio = s.box->AddRadioBox("Substitution Mode", 3, kSubstituteModes, s.mode, 1);
    s.modeRadio->SetMinSize(wxSize(340, -1));
    s.modeRadio->Bind(wxEVT_RADIOBOX, SubstituteInvalidModeSelected);

    s.filterGroup = s.box->BeginGroup("Filter Parameters");
    s.widthChoice = s.box->AddChoice("Filter Width ", FILTER_SIZE_COUNT, theFilterSizes,
                                     s.widthIndex);
    // The field exists only when the caller wants iterations; otherwise iterationsText stays null
    // from the last clearing and Accept skips it.
    if (iterations)
        s.iterationsText = s.box->AddText("Iterations ", IntText(s.iterations).c_str(), 60);
    s.box->NewLine();
    s.heightChoice = s.box->AddChoice("Filter Height", FILTER_SIZE_COUNT, theFilterSizes,
                                      s.heightIndex);
    if (minimumValid)
        s.minimumText = s.box->AddText("Minimum Number of Valid Neighbours ",
                                       IntText(s.minimumValid).c_str(), 60);
    s.box->EndGroup();

    s.fixedGroup = s.box->BeginGroup("Fixed Value Substitution");
    AddSubstituteFields(*s.box, s.substitutes, substitutes, 120);
    s.box->EndGroup();
    // Sets the enabling for the mode accepted last before the box is shown; later clicks go
    // through SubstituteInvalidModeSelected.
    EnableSubstituteInvalidGroups(s);

    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.widthChoice = s.heightChoice = nullptr;
    s.iterationsText = s.minimumText = nullptr;
    s.modeRadio = nullptr;
    s.filterGroup = s.fixedGroup = nullptr;
    // Clears the substitute rows so the next call starts with only the rows it asks for.
    ForgetSubstituteFields(s.substitutes);

    if (s.result) {
        if (mode)
            *mode = s.mode;
        // Only the outputs of the accepted mode are written; the other group's outputs are left as
        // the caller had them.
        if (s.mode == kFixedValuesMode) {
            WriteSubstitutes(s.substitutes, substitutes);
        } else {
            if (width)
                *width = s.width;
            if (height)
                *height = s.height;
            if (iterations)
                *iterations = s.iterations;
            if (minimumValid)
                *minimumValid = s.minimumValid;
        }
    }
    return s.result;
}

int SubstituteInvalidFixedDialog(wxWindow* parent, double* plusInfinity, double* minusInfinity,
                                 double* notANumber, int* mode)
{
    RIV2& s = TheRIV2();
    // Ordered as in kSubstituteLabels, so each pointer matches its row.
    double* const substitutes[3] = {plusInfinity, minusInfinity, notANumber};
    s.result = 0;
    s.box = NewParameterDialog(parent, "Substitute Invalid Values",
                               SubstituteInvalidFixedButtonCallback);
    s.modeRadio = s.box->AddRadioBox("Substitution Mode", 2, kFixedSubstituteModes, s.mode, 1);
    s.modeRadio->SetMinSize(wxSize(320, -1));
    s.modeRadio->Bind(wxEVT_RADIOBOX, SubstituteInvalidFixedModeSelected);
    s.box->NewLine();
    // Rows are added only for the given pointers, and their enabling follows the current mode at
    // once.
    AddSubstituteFields(*s.box, s.substitutes, substitutes, 320);
    EnableSubstituteInvalidFixedFields(s);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.modeRadio = nullptr;
    ForgetSubstituteFields(s.substitutes);

    if (s.result) {
        if (mode)
            *mode = s.mode;
        // In spline mode only the mode is written.
        if (s.mode == kFixedValuesMode1D)
            WriteSubstitutes(s.substitutes, substitutes);
    }
    return s.result;
}

int ResizeDialog(wxWindow* parent, int* horizontal, int* vertical)
{
    Resize& s = TheResize();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Resize 2D Data", ResizeButtonCallback);
    s.modeRadio = s.box->AddRadioBox("Resize Mode", 2, kResizeModes, s.mode, 1);
    s.box->NewLine();
    // One row of five buttons, one per factor.
    s.horizontalRadio = s.box->AddRadioBox("Horizontal Factor", kResizeFactorCount,
                                           kResizeFactors, s.horizontalIndex,
                                           kResizeFactorCount);
    s.box->NewLine();
    s.verticalRadio = s.box->AddRadioBox("Vertical Factor", kResizeFactorCount, kResizeFactors,
                                         s.verticalIndex, kResizeFactorCount);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.modeRadio = s.horizontalRadio = s.verticalRadio = nullptr;

    if (s.result) {
        // The factor is signed: positive to enlarge, negative to shrink. Shrink with index 2 gives
        // -3, meaning zoom out by 1:3.
        int sign = s.mode == kShrinkMode ? -1 : 1;
        if (horizontal)
            *horizontal = sign * (s.horizontalIndex + 1);
        if (vertical)
            *vertical = sign * (s.verticalIndex + 1);
    }
    return s.result;
}
