/*
 * Runs three parameter dialogs of the Hooks evaluation, each over a function-local static state.
 * That state holds widget pointers that are set only while its box runs, a result that is reset to
 * 0 on each call, and the values accepted last, which seed the next showing. Each box's button
 * callback passes OK and Cancel to OkOrCancel with an accept function. That function reads the
 * fields, refuses the first bad one with a message and stores nothing until all pass. After the
 * box has run, the widget pointers are cleared and, on a nonzero result, the stored values are
 * copied into the caller's non-null pointers.
 */
#include "dialogs/hooksdialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "data/filekinds.h"
#include "data/hooks.h"
#include "processing/oned/hooksfit.h"

namespace {

// Gap used by the Sellmeier layout: the fields are two gaps narrower than the content, and the
// button row leaves four gaps around and between its three buttons.
const int kSpacing = 5;

// ---- Line centres ----------------------------------------------------------------

const char kSupportNodes[] = "Support Nodes [4-10]";
// Indexed by radio selection: entry k offers k+1 lines, which AcceptLineCenter turns back into a
// count by adding 1.
const char* const kLineChoices[HOOKS_MAX_LINES] = {
    " 1  Spectral Line  ", " 2  Spectral Lines ", " 3  Spectral Lines ", " 4  Spectral Lines ",
    " 5  Spectral Lines ",
};

// State of the line-count dialog; lines and nodes hold the last accepted values and seed the next
// showing, starting at 2 lines and 4 nodes.
struct LCD {
    ThisDialogBox* box = nullptr;
    wxRadioBox* linesRadio = nullptr;
    wxTextCtrl* nodesText = nullptr;
    int result = 0;
    int lines = 2;
    int nodes = 4;
};

// A function-local static, so the state lasts from first use to program end and keeps accepted
// values from one call to the next.
LCD& TheLCD()
{
    static LCD state;
    return state;
}

// Checks the node count before reading the radio, so a refused OK changes neither stored value; a
// field that does not parse as an integer is refused just like an out-of-range one.
bool AcceptLineCenter(ThisDialogBox& box)
{
    LCD& s = TheLCD();
    int nodes = 0;
    if (!ReadIntField(s.nodesText, nodes) || nodes < HOOKS_MIN_NODES || nodes > HOOKS_MAX_NODES) {
        RefuseValue(box, "Error in Determine Line Center",
                    "Number of Support Nodes per Line must be >= 4 and <= %d", HOOKS_MAX_NODES);
        return false;
    }
    s.nodes = nodes;
    // Selection 0 means one line: e.g. the third choice, index 2, stores 3.
    s.lines = s.linesRadio->GetSelection() + 1;
    return true;
}

void LineCenterButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheLCD().result, AcceptLineCenter);
}

// ---- Sellmeier input ----------------------------------------------------------------

const char kSellmeierTitle[] = "Sellmeier Input";
const char kOffsetX[] = "Offset X";
const char kOffsetY[] = "Offset Y";
const char kLineCenterFile[] = "Hooks Line Center File";
const char* const kDegreeLabels[HOOKS_DEGREES] = {
    "  Calculate Sellmeier Fit of Degree 1",
    "  Calculate Sellmeier Fit of Degree 2",
    "  Calculate Sellmeier Fit of Degree 3",
};

// State of the Sellmeier dialog; degrees holds one 0/1 flag per degree (all three set at first),
// and fileName holds the text that SellmeierDialog returns.
struct SMID {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* fileText = nullptr;
    wxTextCtrl* offsetXText = nullptr;
    wxTextCtrl* offsetYText = nullptr;
    wxCheckBox* degreeChecks[HOOKS_DEGREES] = {};
    int result = 0;
    NewString fileName;
    int offsetX = 0;
    int offsetY = 0;
    int degrees[HOOKS_DEGREES] = {1, 1, 1};
    NewString browseFolder;  // where Browse started the last time it found a file
};

SMID& TheSMID()
{
    static SMID state;
    return state;
}

// At least one degree stays chosen: the box that would leave none checks
// itself again.
void KeepOneDegree(wxCommandEvent& event)
{
    SMID& s = TheSMID();
    if (event.IsChecked())
        return;
    // The sender already reads false here, so the uncheck stands only if another box is checked;
    // e.g. with only degree 1 checked, unchecking it finds none and checks it again. Null entries
    // are skipped.
    for (wxCheckBox* check : s.degreeChecks)
        if (check && check->GetValue())
            return;
    if (auto* check = dynamic_cast<wxCheckBox*>(event.GetEventObject()))
        check->SetValue(true);
}

void BrowseLineCenterFile(ThisDialogBox& box)
{
    SMID& s = TheSMID();
    if (!BrowseIntoField(box, s.fileText, "Select Line Center File", s.browseFolder.data,
                         HooksFileFilter(), nullptr, true))
        return;
    // The folder is remembered only when a file was taken, and it is derived from the field's text
    // rather than from where the browser stood.
    s.browseFolder = GetDirectory(PathFieldText(s.fileText).c_str());
}

// Reads one offset field as an integer and refuses with the field's label when it does not parse;
// offsets get no range check.
bool ReadOffset(ThisDialogBox& box, const wxTextCtrl* field, const char* label, int& value)
{
    if (ReadIntField(field, value))
        return true;
    RefuseNotANumber(box, kSellmeierTitle, label);
    return false;
}

// Checks the file, then the X offset, then the Y offset, stopping at the first failure; only when
// all pass are the file name, offsets and degree flags stored.
bool AcceptSellmeier(ThisDialogBox& box)
{
    SMID& s = TheSMID();
    const std::string name = PathFieldText(s.fileText);
    // The id carries the body coding beside the kind: only the kind counts.
    if (!IsExistingFile(name.c_str()) || !(ThisFileReadIdByName(name.c_str()) & FILE_HOOKS)) {
        RefuseValue(box, kSellmeierTitle, "Invalid Line Center File Selected");
        return false;
    }
    int offsetX = 0, offsetY = 0;
    if (!ReadOffset(box, s.offsetXText, kOffsetX, offsetX) ||
        !ReadOffset(box, s.offsetYText, kOffsetY, offsetY))
        return false;
    // The name is copied into the state's own text, so the pointer SellmeierDialog returns refers
    // to the dialog's copy, not to this local string.
    SetOwnedText(s.fileName, name.c_str());
    s.offsetX = offsetX;
    s.offsetY = offsetY;
    for (int k = 0; k < HOOKS_DEGREES; ++k)
        s.degrees[k] = s.degreeChecks[k]->GetValue() ? 1 : 0;
    return true;
}

void SellmeierButtonCallback(ThisDialogBox& box, int clientId)
{
    if (clientId == BUTTON_BROWSE)
        BrowseLineCenterFile(box);
    else
        OkOrCancel(box, clientId, TheSMID().result, AcceptSellmeier);
}

// ---- Fit preferences -----------------------------------------------------------------

const char kHooksPreferencesError[] = "Error in Hooks Preferences";
const int kMinIterations = 5;
const int kMaxIterations = 200;

// State of the preferences dialog, starting at 50 iterations, epsilon 1e-05 and deviation 0.314;
// these seed the first showing.
struct HPD {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    wxTextCtrl* epsilonText = nullptr;
    wxTextCtrl* deviationText = nullptr;
    wxCheckBox* propagationCheck = nullptr;
    int result = 0;
    int iterations = 50;
    double epsilon = 1e-05;
    double deviation = 0.314;
    int errorPropagation = 0;
};

HPD& TheHPD()
{
    static HPD state;
    return state;
}

// All three numbers are checked before any is stored, so a refused OK keeps every previous value.
bool AcceptHooksPreferences(ThisDialogBox& box)
{
    HPD& s = TheHPD();
    int iterations = 0;
    if (!ReadIntField(s.iterationsText, iterations) || iterations < kMinIterations ||
        iterations > kMaxIterations) {
        RefuseValue(box, kHooksPreferencesError, "Number of Iterations be >= %d and <= %d",
                    kMinIterations, kMaxIterations);
        return false;
    }
    // A text that is no number reads as NaN, which "> 0" refuses.
    const double epsilon = ReadCheckedDoubleField(s.epsilonText);
    if (!(epsilon > 0.0)) {
        RefuseValue(box, kHooksPreferencesError, "Epsilon must be > 0");
        return false;
    }
    const double deviation = ReadCheckedDoubleField(s.deviationText);
    if (!(deviation > 0.0)) {
        RefuseValue(box, kHooksPreferencesError, "Standard Deviation must be > 0");
        return false;
    }
    s.iterations = iterations;
    s.epsilon = epsilon;
    s.deviation = deviation;
    s.errorPropagation = s.propagationCheck->GetValue() ? 1 : 0;
    return true;
}

void HooksPreferencesButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheHPD().result, AcceptHooksPreferences);
}

} // namespace

int LineCenterDialog(wxWindow* parent, int* lines, int* nodes)
{
    LCD& s = TheLCD();
    // Needed because the state is static: without the reset, a result left by the previous run
    // would be returned when this one ends without an accepted OK.
    s.result = 0;
    s.box = NewParameterDialog(parent, "Determine Line Center", LineCenterButtonCallback);
    s.linesRadio = s.box->AddRadioBox("Number of Lines", HOOKS_MAX_LINES, kLineChoices,
                                      s.lines - 1, 1);
    // The node count with OK and Cancel under it, right of the line count.
    s.box->BeginColumn();
    s.nodesText = s.box->AddText(kSupportNodes, IntText(s.nodes).c_str(), 130);
    s.box->NewLine();
    s.box->AddButton("OK", DIALOG_OK, 130);
    s.box->NewLine();
    s.box->AddButton("Cancel", DIALOG_CANCEL, 130);
    s.box->EndColumn();
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);
    // These pointers refer to controls of the box that has just run; they are cleared so that
    // nothing reaches them afterwards.
    s.linesRadio = nullptr;
    s.nodesText = nullptr;

    if (s.result) {
        if (lines)
            *lines = s.lines;
        if (nodes)
            *nodes = s.nodes;
    }
    return s.result;
}

const char* SellmeierDialog(wxWindow* parent, int* offsetX, int* offsetY, int flags[4])
{
    SMID& s = TheSMID();
    s.result = 0;
    s.box = NewParameterDialog(parent, kSellmeierTitle, SellmeierButtonCallback);
    for (int k = 0; k < HOOKS_DEGREES; ++k) {
        if (k > 0)
            s.box->NewLine();
        s.degreeChecks[k] = s.box->AddCheckBox(kDegreeLabels[k], s.degrees[k] != 0);
        s.degreeChecks[k]->Bind(wxEVT_CHECKBOX, KeepOneDegree);
    }
    // Fields are two gaps narrower than the box content.
    const int width = s.box->ContentWidth() - 2 * kSpacing;
    s.box->NewLine();
    s.offsetXText = s.box->AddText(kOffsetX, IntText(s.offsetX).c_str(), width);
    s.box->NewLine();
    s.offsetYText = s.box->AddText(kOffsetY, IntText(s.offsetY).c_str(), width);
    s.box->NewLine();
    s.box->NewLine();
    s.fileText = s.box->AddPathText(kLineCenterFile, OwnedText(s.fileName), width);
    s.box->NewLine();
    s.box->NewLine();
    // Three buttons and four gaps fill the content width: with a content width of 320, width is
    // 310 and each button is (310 + 10 - 20) / 3 = 100.
    const int buttonWidth = (width + 2 * kSpacing - 4 * kSpacing) / 3;
    s.box->AddButton("OK", DIALOG_OK, buttonWidth);
    s.box->AddButton("Cancel", DIALOG_CANCEL, buttonWidth);
    s.box->AddButton("Browse ...", BUTTON_BROWSE, buttonWidth);
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);
    s.fileText = s.offsetXText = s.offsetYText = nullptr;
    for (wxCheckBox*& check : s.degreeChecks)
        check = nullptr;

    // On Cancel nothing is written and null is returned, so the caller's offsets and flags stay as
    // they were.
    if (!s.result)
        return nullptr;
    if (offsetX)
        *offsetX = s.offsetX;
    if (offsetY)
        *offsetY = s.offsetY;
    // flags[0] is never touched: the box for degree k+1 goes to flags[k+1], e.g. degree 2 to
    // flags[2].
    if (flags)
        for (int k = 0; k < HOOKS_DEGREES; ++k)
            flags[k + 1] = s.degrees[k];
    // The returned name is the state's stored copy, which the next accepted OK replaces.
    return OwnedText(s.fileName);
}

int HooksPreferencesDialog(wxWindow* parent, int* iterations, double* epsilon, double* deviation,
                           int* errorPropagation)
{
    HPD& s = TheHPD();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Hooks Preferences", HooksPreferencesButtonCallback);
    s.iterationsText = s.box->AddText("Number of Iterations", IntText(s.iterations).c_str());
    s.box->NewLine();
    s.epsilonText =
        s.box->AddText("Relative Epsilon    ", FormattedDouble("%g", s.epsilon).c_str());
    s.box->NewLine();
    s.deviationText =
        s.box->AddText("Standard Devation   ", FormattedDouble("%g", s.deviation).c_str());
    s.box->NewLine();
    s.propagationCheck = s.box->AddCheckBox("Use Error Propagation", s.errorPropagation != 0);
    s.box->AddOkCancel();
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);
    s.iterationsText = s.epsilonText = s.deviationText = nullptr;
    s.propagationCheck = nullptr;

    if (s.result) {
        if (iterations)
            *iterations = s.iterations;
        if (epsilon)
            *epsilon = s.epsilon;
        if (deviation)
            *deviation = s.deviation;
        if (errorPropagation)
            *errorPropagation = s.errorPropagation;
    }
    return s.result;
}

void RunHooksFitPreferences(wxWindow* frame)
{
    // Seeds iterations, epsilon and error propagation from the current fit settings, but the
    // dialog shows its own last accepted values and writes these only on OK. The deviation goes
    // straight into theHooksDeviation, the other three through their setters; on Cancel none of
    // them changes.
    int iterations = theFitIterations;
    double epsilon = theFitEpsilon;
    int errorPropagation = theFitErrorPropagation;
    if (!HooksPreferencesDialog(frame, &iterations, &epsilon, &theHooksDeviation,
                                &errorPropagation))
        return;
    SetFitIterations(iterations);
    SetFitEpsilon(epsilon);
    SetFitErrorPropagation(errorPropagation);
}
