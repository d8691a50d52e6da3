/*
 * Builds and runs the three branch-cut unwrap parameter dialogs: local minimum cost matching,
 * minimum cost matching and nearest neighbour. Each dialog keeps a static record. During a call
 * the record holds the live items; between calls it holds the last accepted values, which are
 * shown as the next defaults. OK reaches the method's Accept function through OkOrCancel. Accept
 * reads and checks every field into locals first and stores them, together with the output check
 * boxes through StoreOutputSwitches, only when all of them pass. After the dialog has run, the
 * public function nulls the item pointers. Only on a nonzero result does it copy the stored values
 * to each non-null caller pointer.
 */
#include "dialogs/branchcutdialogs.h"

#include "dialogs/dialogpattern.h"

#include <algorithm>
#include <cmath>

namespace {

const char kBranchcutError[] = "Error in Branchcut Unwrap";

// The substitute of invalid phases is itself a phase: -pi..pi, both ends
// included, so that "Pi" and "-Pi" pass.  NaN never does.
bool CheckSubstitute(ThisDialogBox& box, double substitute)
{
    if (substitute >= -M_PI && substitute <= M_PI)
        return true;
    RefuseValue(box, kBranchcutError,
                "The Substitution Value for Invalids must be between -Pi and +Pi");
    return false;
}

std::string SubstituteText(double substitute)
{
    // Six significant digits: pi is shown as 3.14159, which lies inside the accepted range when it
    // is read back.
    return FormattedDouble("%.6g", substitute);
}

bool CheckCostFactor(ThisDialogBox& box, const wxTextCtrl* field, int& costFactor)
{
    // Any integer of 1 or more passes; text that does not read as an integer gets the same
    // message.
    if (ReadIntField(field, costFactor) && costFactor >= 1)
        return true;
    RefuseValue(box, kBranchcutError, "The Cost Factor for Connection to Border Must be >0");
    return false;
}

// The three switches of the output that every branch-cut dialog asks.
struct OutputSwitches {
    // The item pointers are valid only while a dialog runs; the int fields are the remembered
    // states, 1 or 0.
    wxCheckBox* setInvalidCheck = nullptr;
    wxCheckBox* showResiduesCheck = nullptr;
    wxCheckBox* createMaskCheck = nullptr;
    int setInvalid = 1;
    int createMask = 0;
    int showResidues = 0;
};

// One row each.  A file pool's batch has no window to show residues in or
// to put a mask on: those two switches keep their remembered values.
void AddOutputSwitches(ThisDialogBox& box, OutputSwitches& o, char filePool)
{
    box.NewLine();
    o.setInvalidCheck = box.AddCheckBox("Set Branchcuts to Invalid", o.setInvalid != 0);
    box.NewLine();
    o.showResiduesCheck = box.AddCheckBox("Show Residues in Extra Image", o.showResidues != 0);
    box.NewLine();
    o.createMaskCheck = box.AddCheckBox("Create Mask to Show Branchcuts", o.createMask != 0);
    // Disabled boxes still show their remembered state and return it, so StoreOutputSwitches
    // writes those values back unchanged.
    if (filePool) {
        o.showResiduesCheck->Enable(false);
        o.createMaskCheck->Enable(false);
    }
}

void StoreOutputSwitches(OutputSwitches& o)
{
    // Called only from an accepted OK, so clicks in a cancelled dialog leave the remembered states
    // as they were.
    o.setInvalid = o.setInvalidCheck->GetValue() ? 1 : 0;
    o.showResidues = o.showResiduesCheck->GetValue() ? 1 : 0;
    o.createMask = o.createMaskCheck->GetValue() ? 1 : 0;
}

void ForgetOutputSwitches(OutputSwitches& o)
{
    // Called after each run so the record keeps no pointers into a dialog that has closed.
    o.setInvalidCheck = o.showResiduesCheck = o.createMaskCheck = nullptr;
}

void WriteOutputSwitches(const OutputSwitches& o, int* setInvalid, int* createMask,
                         int* showResidues)
{
    if (setInvalid)
        *setInvalid = o.setInvalid;
    if (createMask)
        *createMask = o.createMask;
    if (showResidues)
        *showResidues = o.showResidues;
}

// ---- Local minimum cost matching -------------------------------------------------

struct BCL {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* substituteText = nullptr;
    wxTextCtrl* partnersText = nullptr;
    wxTextCtrl* costFactorText = nullptr;
    int result = 0;
    double substitute = 0.0;
    int partners = 7;
    int costFactor = 2;
    OutputSwitches outputs;
};

BCL& TheBCL()
{
    static BCL state;
    return state;
}

bool AcceptBranchcutLocal(ThisDialogBox& box)
{
    BCL& s = TheBCL();
    int partners = 0;
    // The checks run in the order partners, cost factor, substitute; the first failure stops with
    // its own message.
    if (!ReadIntField(s.partnersText, partners) || partners < 1) {
        RefuseValue(box, kBranchcutError, "The Number of Partners to Scan for Must be >0");
        return false;
    }
    int costFactor = 0;
    if (!CheckCostFactor(box, s.costFactorText, costFactor))
        return false;
    double substitute = ReadCheckedDoubleField(s.substituteText);
    if (!CheckSubstitute(box, substitute))
        return false;
    // Stored only after all three checks, so a refused OK changes no remembered value.
    s.substitute = substitute;
    s.partners = partners;
    s.costFactor = costFactor;
    StoreOutputSwitches(s.outputs);
    return true;
}

void BranchcutLocalButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheBCL().result, AcceptBranchcutLocal);
}

// ---- Minimum cost matching -----------------------------------------------------------

const char* const kBorderReductionModes[] = {
    "Keep Borderpixels within Neighbourhood of any Residuum",
    "Keep Nearest Borderpixels to any Residuum", "Keep all Borderpixels"};
// Must match the number of strings in kBorderReductionModes, since AddRadioBox receives both.
const int kBorderReductionModeCount = 3;
// Only this mode scans a number of neighbours.
const int kNeighbourhoodMode = 0;

struct BCG {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* substituteText = nullptr;
    wxTextCtrl* neighboursText = nullptr;
    wxTextCtrl* costFactorText = nullptr;
    wxRadioBox* modeRadio = nullptr;
    int result = 0;
    double substitute = 0.0;
    int costFactor = 2;
    // Index into kBorderReductionModes; kNeighbourhoodMode is the only one that uses neighbours.
    int mode = 0;
    int neighbours = 7;
    OutputSwitches outputs;
};

BCG& TheBCG()
{
    static BCG state;
    return state;
}

void BorderReductionModeCallback(wxCommandEvent&)
{
    BCG& s = TheBCG();
    // Follows the selection live, so the neighbour count can be edited only in the mode that uses
    // it.
    s.neighboursText->Enable(s.modeRadio->GetSelection() == kNeighbourhoodMode);
}

bool AcceptBranchcutGlobal(ThisDialogBox& box)
{
    BCG& s = TheBCG();
    int costFactor = 0;
    if (!CheckCostFactor(box, s.costFactorText, costFactor))
        return false;
    double substitute = ReadCheckedDoubleField(s.substituteText);
    if (!CheckSubstitute(box, substitute))
        return false;
    int mode = s.modeRadio->GetSelection();
    // In the other modes the field is disabled and not read, so the remembered count is kept and
    // returned unchanged.
    int neighbours = s.neighbours;
    if (mode == kNeighbourhoodMode) {
        if (!ReadIntField(s.neighboursText, neighbours) || neighbours < 1) {
            RefuseValue(box, kBranchcutError,
                        "The Number of Border Pixels to Scan for Must be >0");
            return false;
        }
    }
    s.substitute = substitute;
    s.costFactor = costFactor;
    s.mode = mode;
    s.neighbours = neighbours;
    StoreOutputSwitches(s.outputs);
    return true;
}

void BranchcutGlobalButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheBCG().result, AcceptBranchcutGlobal);
}

// ---- Nearest neighbour -------------------------------------------------------------------

struct BCN {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* substituteText = nullptr;
    wxTextCtrl* scanXText = nullptr;
    wxTextCtrl* scanYText = nullptr;
    wxCheckBox* lastPointCheck = nullptr;
    int result = 0;
    double substitute = 0.0;
    // The accepted scan start, within 0..width-1 and 0..height-1 of the call that accepted it.
    int scanX = 0;
    int scanY = 0;
    // The caller's bounds of the current call.
    int width = 0;
    int height = 0;
    OutputSwitches outputs;
    // 1 when the scan starts at the last point of a multiple selection; scanX and scanY are then
    // not read from the fields.
    int lastPoint = 0;
};

BCN& TheBCN()
{
    static BCN state;
    return state;
}

// A remembered scan start that lies outside the data of this call starts
// at 0 instead.
void ClampScanStart(BCN& s)
{
    // Example: width 100 and a remembered scanX of 150 give 0, while 99 stays.
    if (s.scanX > s.width - 1)
        s.scanX = 0;
    if (s.scanY > s.height - 1)
        s.scanY = 0;
}

void EnableScanStart(BCN& s, bool enable)
{
    s.scanXText->Enable(enable);
    s.scanYText->Enable(enable);
}

// Unchecking shows the remembered scan start again, in place of what was
// typed.
void ScanStartIsLastCallback(wxCommandEvent&)
{
    BCN& s = TheBCN();
    // Checking disables both fields and keeps their text; unchecking enables them and replaces the
    // text.
    bool last = s.lastPointCheck->GetValue();
    EnableScanStart(s, !last);
    if (last)
        return;
    ClampScanStart(s);
    // ChangeValue sets the text without sending a text-changed event.
    s.scanXText->ChangeValue(IntText(s.scanX));
    s.scanYText->ChangeValue(IntText(s.scanY));
}

bool AcceptBranchcutNearest(ThisDialogBox& box)
{
    BCN& s = TheBCN();
    double substitute = ReadCheckedDoubleField(s.substituteText);
    if (!CheckSubstitute(box, substitute))
        return false;
    bool last = s.lastPointCheck->GetValue();
    // Starts from the remembered start, which is returned unchanged when the last point is used.
    int scanX = s.scanX, scanY = s.scanY;
    if (!last) {
        // x must lie in 0..width-1 of this call; width 640 accepts 0..639.
        if (!ReadIntField(s.scanXText, scanX) || scanX < 0 || scanX > s.width - 1) {
            RefuseValue(box, kBranchcutError, "Scan Start Point Coordinate x must be >0 and <%d",
                        s.width);
            return false;
        }
        if (!ReadIntField(s.scanYText, scanY) || scanY < 0 || scanY > s.height - 1) {
            RefuseValue(box, kBranchcutError, "Scan Start Point Coordinate y must be >0 and <%d",
                        s.height);
            return false;
        }
    }
    s.substitute = substitute;
    s.scanX = scanX;
    s.scanY = scanY;
    s.lastPoint = last ? 1 : 0;
    StoreOutputSwitches(s.outputs);
    return true;
}

void BranchcutNearestButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheBCN().result, AcceptBranchcutNearest);
}

} // namespace

int BranchcutLocalDialog(wxWindow* parent, double* substitute, int* partners, int* costFactor,
                         int* setInvalid, int* createMask, int* showResidues, char filePool)
{
    BCL& s = TheBCL();
    const int width = 290;
    // Cleared so that a 1 from an earlier call cannot carry over into this one.
    s.result = 0;
    s.box = NewParameterDialog(parent, "Branchcut: Local Minimum Cost Matching",
                               BranchcutLocalButtonCallback);
    s.substituteText = s.box->AddText("Invalids Substitute", SubstituteText(s.substitute).c_str(),
                                      width);
    s.box->NewLine();
    s.partnersText = s.box->AddText("Number of Partners", IntText(s.partners).c_str(), width);
    s.box->NewLine();
    s.costFactorText = s.box->AddText("Border-Costfactor", IntText(s.costFactor).c_str(), width);
    AddOutputSwitches(*s.box, s.outputs, filePool);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // The dialog has run, so none of its items may be reached through the record any more.
    s.substituteText = s.partnersText = s.costFactorText = nullptr;
    ForgetOutputSwitches(s.outputs);

    // On 0 no caller pointer is written; on 1 each non-null pointer receives its accepted value.
    if (s.result) {
        if (substitute)
            *substitute = s.substitute;
        if (partners)
            *partners = s.partners;
        if (costFactor)
            *costFactor = s.costFactor;
        WriteOutputSwitches(s.outputs, setInvalid, createMask, showResidues);
    }
    return s.result;
}

int BranchcutGlobalDialog(wxWindow* parent, double* substitute, int* costFactor, int* mode,
                          int* neighbours, int* setInvalid, int* createMask, int* showResidues,
                          char filePool)
{
    BCG& s = TheBCG();
    const int width = 310;
    s.result = 0;
    s.box = NewParameterDialog(parent, "Branchcut: Minimum Cost Matching",
                               BranchcutGlobalButtonCallback);
    s.substituteText = s.box->AddText("Invalids Substitute ",
                                      SubstituteText(s.substitute).c_str(), width);
    s.box->NewLine();
    s.costFactorText = s.box->AddText("Border-Costfactor ", IntText(s.costFactor).c_str(), width);
    s.box->NewLine();
    s.modeRadio = s.box->AddRadioBox("Border Reduction Mode", kBorderReductionModeCount,
                                     kBorderReductionModes, s.mode, 1);
    // As wide as the fields, unless its choices need more.
    s.modeRadio->SetMinSize(wxSize(std::max(width, s.modeRadio->GetBestSize().GetWidth()), -1));
    s.modeRadio->Bind(wxEVT_RADIOBOX, BorderReductionModeCallback);
    s.box->NewLine();
    s.neighboursText = s.box->AddText("Number of Neighbours ", IntText(s.neighbours).c_str(),
                                      width);
    // The field starts in the state the remembered mode calls for; the radio callback keeps it in
    // step afterwards.
    s.neighboursText->Enable(s.mode == kNeighbourhoodMode);
    AddOutputSwitches(*s.box, s.outputs, filePool);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.substituteText = s.neighboursText = s.costFactorText = nullptr;
    s.modeRadio = nullptr;
    ForgetOutputSwitches(s.outputs);

    if (s.result) {
        if (substitute)
            *substitute = s.substitute;
        if (costFactor)
            *costFactor = s.costFactor;
        if (mode)
            *mode = s.mode;
        if (neighbours)
            *neighbours = s.neighbours;
        WriteOutputSwitches(s.outputs, setInvalid, createMask, showResidues);
    }
    return s.result;
}

int BranchcutNearestDialog(wxWindow* parent, double* substitute, int* lastPoint, int* scanX,
                           int* scanY, int* setInvalid, int* createMask, int* showResidues,
                           int width, int height, int points, char filePool)
{
    BCN& s = TheBCN();
    const int fieldWidth = 260;
    s.result = 0;
    // These bounds apply to this call only; clamping and the Accept checks use them.
    s.width = width;
    s.height = height;
    // The scan cannot start at the last of a selection of one point or
    // none.
    if (points <= 1)
        s.lastPoint = 0;
    // With the last point in use the remembered start is kept, since its fields are disabled;
    // otherwise a start outside this data falls back to 0.
    if (!s.lastPoint)
        ClampScanStart(s);

    s.box = NewParameterDialog(parent, "Branchcut: Nearest Neighbour",
                               BranchcutNearestButtonCallback);
    s.substituteText = s.box->AddText("Invalids Substitute ",
                                      SubstituteText(s.substitute).c_str(), fieldWidth);
    s.box->NewLine();
    s.lastPointCheck = s.box->AddCheckBox("Scan-Startpoint is Last in Multiple Points Selection",
                                          s.lastPoint != 0);
    // With a selection of one point or none, the box is unchecked and cannot be changed.
    s.lastPointCheck->Enable(points > 1);
    s.lastPointCheck->Bind(wxEVT_CHECKBOX, ScanStartIsLastCallback);
    s.box->NewLine();
    s.scanXText = s.box->AddText("Scan Start X ", IntText(s.scanX).c_str(), fieldWidth);
    s.box->NewLine();
    s.scanYText = s.box->AddText("Scan Start Y ", IntText(s.scanY).c_str(), fieldWidth);
    // The fields can be edited only while the scan does not start at the last point.
    EnableScanStart(s, !s.lastPoint);
    AddOutputSwitches(*s.box, s.outputs, filePool);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.substituteText = s.scanXText = s.scanYText = nullptr;
    s.lastPointCheck = nullptr;
    ForgetOutputSwitches(s.outputs);

    if (s.result) {
        if (substitute)
            *substitute = s.substitute;
        if (lastPoint)
            *lastPoint = s.lastPoint;
        if (scanX)
            *scanX = s.scanX;
        if (scanY)
            *scanY = s.scanY;
        WriteOutputSwitches(s.outputs, setInvalid, createMask, showResidues);
    }
    return s.result;
}
