/*
 * Builds two parameter dialogs for phase shifting in speckle interferometry. The first names the
 * phase-stepped image files, the mask file and the mask thresholds, and, for one mode, the fit
 * neighbourhood. The second sets the phase-shift technique and the filter options. Each dialog
 * keeps a static record reached through its accessor; the public function fills the box from the
 * record, binds small callbacks that enable or disable fields as checks and choices change, runs
 * the box and then clears every widget pointer. The accept function checks the fields in turn,
 * stops at the first error and only then copies values into the record, and the caller's pointers
 * are written only when the result is nonzero.
 */
#include "dialogs/phaseshiftdialogs.h"

#include "dialogs/dialogpattern.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/filedialog.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "data/arrays.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "data/bytefield.h"
#include "data/filekinds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Image files, mask and neighbourhood ------------------------------------------------

const int kMaxRows = 8;
const int kFieldWidth = 340;
const char kImageCaption[] = "Phase-Shift: Image Files";
const char kMaskFileCaption[] = "Phase-Shift: Mask File";
const char kMaskCaption[] = "Phase-Shift: Mask";
const char kSubtractionLabel[] = "Preliminary Subtraction of Object Interferogram";
const char kApplyMaskLabel[] = "Apply Mask File";
const char kMaskFileLabel[] = "Mask File      ";
const char* const kSpecklePoolModes[] = {"  Phase Stepped Reference Interferograms are at top",
                                         "  Phase Stepped Reference Interferograms are at bottom"};

// Record of the image-file dialog. rowTexts and rowBrowse hold one entry per image row in the
// order the rows were added, so index i is row i and back() is the last row. names keeps the
// accepted file names between openings, while callerNames and labels point into the caller's
// arrays only during a run.
struct SFD {
    ThisDialogBox* box = nullptr;
    std::vector<wxBitmapButton*> rowBrowse;
    std::vector<wxTextCtrl*> rowTexts;
    wxCheckBox* applyMaskCheck = nullptr;
    wxTextCtrl* maskText = nullptr;
    wxBitmapButton* maskBrowse = nullptr;
    wxTextCtrl* visibilityText = nullptr;
    wxTextCtrl* rangeText = nullptr;
    wxRadioBox* poolRadio = nullptr;
    wxChoice* widthChoice = nullptr;
    wxChoice* heightChoice = nullptr;
    wxTextCtrl* minValidText = nullptr;
    wxCheckBox* subtractionCheck = nullptr;
    int result = 0;
    int rowCount = 0;  // 0 in file pool use
    NewString* callerNames = nullptr;
    // One label per row, used both for the row itself and for the message that names an unreadable
    // image.
    const char* const* labels = nullptr;
    NewString names[kMaxRows];
    NewString maskName;
    int applyMask = 0;
    // Set to theInvalidValue on every accepted OK and handed back through the substitute output.
    double substitute = 0.0;
    double minVisibility = 0.0;
    int minRange = 0;
    // Neighbourhood size, derived on OK from widthIndex and heightIndex through FilterSize.
    int width = 5, height = 5;
    int minValid = 5;
    int widthIndex = 1, heightIndex = 1;
    // The caller's mode for the current run; 0 gives the plain Phase-Shift title and no
    // subtraction check.
    int mode = 0;
    int filePoolMode = 0;
    int subtraction = 0;
    // One folder for every file chosen by a Browse, and the filter of the
    // image files chosen last.
    NewString folder;
    int imageFilterIndex = 1;
};

SFD& TheSFD()
{
    static SFD state;
    return state;
}

// Modes 8800 and 8810 take the object frame (the last row) only when it is
// subtracted first; without the subtraction that row is left out.
bool ObjectRowUnused(const SFD& s)
{
    // The rowCount test keeps file pool use, where rowCount is 0, from ever dropping a row; the
    // null test covers forms without the subtraction check.
    return (s.mode == M_SPECKLE_PHASE_OF_DIFFERENCE || s.mode == M_SPECKLE_SUBTRACTION) &&
           s.subtractionCheck && !s.subtractionCheck->GetValue() && s.rowCount > 1;
}

void SpeckleMaskCheckCallback()
{
    SFD& s = TheSFD();
    // Copies the check into applyMask at once, so the record follows the box even before OK. The
    // dialog also calls this once after building the box, to set the initial enabled state.
    s.applyMask = s.applyMaskCheck->GetValue() ? 1 : 0;
    s.maskText->Enable(s.applyMask != 0);
    s.maskBrowse->Enable(s.applyMask != 0);
}

// Return in row i: every following row gets the next number after the
// name above it, until a name has no number to count on.
void SpeckleImageFileCallback(size_t row)
{
    SFD& s = TheSFD();
    // Each name is taken from the row just above, which may have been set a moment before, so one
    // Enter can fill a whole run of rows. The first empty result stops the chain and leaves the
    // remaining rows as they were.
    for (size_t j = row + 1; j < s.rowTexts.size(); ++j) {
        NewString next;
        next = NextNumberedFileName(PathFieldText(s.rowTexts[j - 1]).c_str());
        if (!next.data || !*next.data)
            return;
        SetPathField(s.rowTexts[j], next.data);
    }
}

void SpeckleSubtractionCallback()
{
    SFD& s = TheSFD();
    // Does nothing while no rows exist.
    if (s.rowTexts.empty())
        return;
    bool on = s.subtractionCheck->GetValue();
    // back() is the object row, and the subtraction check decides whether it is used.
    s.rowTexts.back()->Enable(on);
    s.rowBrowse.back()->Enable(on);
}

bool AcceptSpeckle(ThisDialogBox& box)
{
    SFD& s = TheSFD();
    // In the two modes where the object row is unused, that row is neither read nor size-checked;
    // in file pool use rowCount is 0 and no row is checked.
    const int checkedRows = ObjectRowUnused(s) ? s.rowCount - 1 : s.rowCount;
    std::vector<int> widths(static_cast<size_t>(checkedRows)), heights(widths);
    for (int i = 0; i < checkedRows; ++i) {
        std::string name = PathFieldText(s.rowTexts[size_t(i)]);
        // The caller's name array is updated as each row is read, before the checks that follow,
        // so a refused OK still leaves the typed names in it.
        if (s.callerNames)
            SetOwnedText(s.callerNames[i], name.c_str());
        if (name.empty() || !ByteField::ReadInfo(name.c_str(), &widths[size_t(i)],
                                                 &heights[size_t(i)])) {
            RefuseValue(box, kImageCaption, "Invalid Image Selected for %s", s.labels[i]);
            return false;
        }
    }
    // Neighbouring pairs are compared, so all rows must share the size of the first; with one
    // checked row the loop does not run.
    for (int i = 0; i + 1 < checkedRows; ++i)
        if (widths[size_t(i)] != widths[size_t(i) + 1] ||
            heights[size_t(i)] != heights[size_t(i) + 1]) {
            RefuseValue(box, kImageCaption, "The Selected Images don't have the Same Size");
            return false;
        }
    int width = 0, height = 0, minValid = 0;
    if (s.mode == M_SPECKLE_FOUR_PLUS_ONE) {
        width = FilterSize(s.widthChoice->GetSelection());
        height = FilterSize(s.heightChoice->GetSelection());
        if (!ReadIntField(s.minValidText, minValid) || minValid < 1) {
            RefuseValue(box, "Error in Filter Parameter",
                        "Minimum Number of Valid Neighbours must be > 0.");
            return false;
        }
        // The minimum cannot exceed the neighbourhood's element count: a 5 by 5 neighbourhood
        // allows 1 to 25.
        if (minValid > width * height) {
            RefuseValue(box, "Error in Invalid Data Treatment",
                        "Minimum Number of Valid Neighbours must be <= %d (Number of Filter "
                        "Elements).",
                        width * height);
            return false;
        }
    }
    const bool apply = s.applyMaskCheck->GetValue();
    std::string maskName = PathFieldText(s.maskText);
    if (apply) {
        int length = 0;
        // ReadInfo gives the mask length, which is compared below in bytes.
        if (maskName.empty() || !ByteArray::ReadInfo(maskName.c_str(), &length)) {
            RefuseValue(box, kMaskFileCaption, "The Selected Mask File is Invalid");
            return false;
        }
        // One bit per pixel of the first image (none in file pool use).
        long long pixels = checkedRows > 0 ? (long long)widths[0] * heights[0] : 0;
        // Rounded up to whole bytes: 10 pixels need 2 bytes, and a 512 by 512 image needs 32768.
        // In file pool use pixels is 0, so any readable mask passes.
        if (length < (pixels + 7) / 8) {
            RefuseValue(box, kMaskFileCaption, "The Selected Mask File is too Small");
            return false;
        }
    }
    double visibility = ReadCheckedDoubleField(s.visibilityText);
    if (!(visibility >= 0.0 && visibility <= 100.0)) {
        RefuseValue(box, kMaskCaption, "The Minimal Visibility must be in the Range 0-100%%");
        return false;
    }
    int range = 0;
    // A non-number or a negative value is refused; 0 passes.
    if (!ReadIntField(s.rangeText, range) || range < 0) {
        RefuseValue(box, kMaskCaption, "The Minimal Value for Imax-Imin must be > 0");
        return false;
    }

    // The mask name is remembered only when the mask is applied; otherwise the earlier name stays.
    if (apply)
        SetOwnedText(s.maskName, maskName.c_str());
    s.applyMask = apply ? 1 : 0;
    s.substitute = theInvalidValue;
    s.minVisibility = visibility;
    s.minRange = range;
    // Each mode stores only what its fields can change: the neighbourhood, and the pool mode in
    // file pool use, for the four-plus-one mode, and the subtraction check for other nonzero modes
    // with rows.
    if (s.mode == M_SPECKLE_FOUR_PLUS_ONE) {
        s.width = width;
        s.height = height;
        s.minValid = minValid;
        s.widthIndex = s.widthChoice->GetSelection();
        s.heightIndex = s.heightChoice->GetSelection();
        if (s.rowCount == 0)
            s.filePoolMode = s.poolRadio->GetSelection();
    } else if (s.mode != 0 && s.rowCount > 0) {
        s.subtraction = s.subtractionCheck && s.subtractionCheck->GetValue() ? 1 : 0;
    }
    // Every row is remembered, the unused object row included, so the next opening shows all of
    // them again.
    for (int i = 0; i < s.rowCount; ++i)
        SetOwnedText(s.names[i], PathFieldText(s.rowTexts[size_t(i)]).c_str());
    return true;
}

void BrowseMaskFile(ThisDialogBox& box)
{
    SFD& s = TheSFD();
    // The chooser starts in the shared folder with the remembered mask name preset; a cancelled or
    // nonexistent choice changes nothing.
    char* chosen = ThisFileSelector(box.GetParent(), "Please Specify a Mask File",
                                    OwnedText(s.folder), MaskFileFilter(), FD_OPEN,
                                    OwnedText(s.maskName), nullptr);
    if (!chosen || !IsExistingFile(chosen))
        return;
    // Kept at once: a Cancel of the dialog does not take the choice back.
    SetOwnedText(s.maskName, chosen);
    SetPathField(s.maskText, s.maskName.data);
    // The folder is shared with the image rows, so the next Browse of either kind starts here.
    s.folder = GetDirectory(s.maskName.data);
}

void BrowseImageFile(ThisDialogBox& box, size_t row)
{
    SFD& s = TheSFD();
    // imageFilterIndex is passed by address, so the filter picked now is offered next time.
    char* chosen = ThisFileDialog(box.GetParent(), "Please Specify an Image File",
                                  &s.imageFilterIndex, OwnedText(s.folder), ImageFileFilter(),
                                  FD_OPEN, nullptr);
    if (!chosen || !IsExistingFile(chosen))
        return;
    NewString name;
    SetOwnedText(name, chosen);
    // The caller's array gets the name at once, not only on OK.
    if (s.callerNames)
        SetOwnedText(s.callerNames[row], name.data);
    SetPathField(s.rowTexts[row], name.data);
    s.folder = GetDirectory(name.data);
}

void SpecklePhaseShiftButtonCallback(ThisDialogBox& box, int clientId)
{
    SFD& s = TheSFD();
    // The main Browse id goes to the mask, BUTTON_BROWSE plus a row number goes to that row's
    // image, and any other id goes to OK or Cancel.
    if (clientId == BUTTON_BROWSE_MAIN_FILE) {
        BrowseMaskFile(box);
    } else if (clientId >= BUTTON_BROWSE && clientId < BUTTON_BROWSE + kMaxRows) {
        size_t row = size_t(clientId - BUTTON_BROWSE);
        // Skips an id in the browse range that has no row in this run.
        if (row < s.rowTexts.size())
            BrowseImageFile(box, row);
    } else {
        OkOrCancel(box, clientId, s.result, AcceptSpeckle);
    }
}

// The row number is bound into both the Enter handler and the button id, so rows must be added in
// order for the vector index and the number to agree.
void AddImageRow(SFD& s, size_t row, const char* label)
{
    wxTextCtrl* text = s.box->AddPathText(label, "", kFieldWidth);
    text->Bind(wxEVT_TEXT_ENTER, [row](wxCommandEvent&) { SpeckleImageFileCallback(row); });
    s.rowTexts.push_back(text);
    s.rowBrowse.push_back(AddBrowseButton(*s.box, text, BUTTON_BROWSE + int(row)));
    s.box->NewLine();
}

// ---- Filter options ---------------------------------------------------------------------

const char kTechniqueLabel[] = "Phase Shift Mode   ";
const char kFilterModeLabel[] = "Filter Mode";
const char kRepeatsLabel[] = "Filter Repeats";
const char kIterationsLabel[] = "Iterations       ";
const char* const kFilterModes[] = {
    "  Convolution with Unit Kernel (Neighbourhood Mean)                   ",
    "  Convolution with User Kernel"};
const char* const kFilterPoolModes[] = {"  Phase Stepped Reference Interferograms are at Top",
                                        "  Phase Stepped Reference Interferograms are at Bottom",
                                        "  File Pool Includes Subtraction Fringe Interferograms"};

// Record of the filter-options box: its widgets during a run and the values accepted last.
// referenceForm and filePool are set from the caller at each opening and decide which fields are
// read.
struct PHOD {
    ThisDialogBox* box = nullptr;
    wxButton* continueButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxRadioBox* filterModeRadio = nullptr;
    wxChoice* widthChoice = nullptr;
    wxChoice* heightChoice = nullptr;
    wxChoice* techniqueChoice = nullptr;
    wxRadioBox* poolRadio = nullptr;
    wxTextCtrl* repeatsText = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    int result = 0;
    int width = 5, height = 5;
    int repeats = 1;
    int filterMode = 0;
    // An index into the list built from thePhaseShiftCodes, not a code; it is what the mode output
    // receives.
    int techniqueIndex = 1;
    int heightIndex = 1, widthIndex = 1;
    int filePoolMode = 0;
    int iterations = 1;
    char referenceForm = 0;
    char filePool = 0;
};

PHOD& ThePHOD()
{
    static PHOD state;
    return state;
}

// The label of a technique as the main frame's menu shows it, without its
// mnemonic marks; the menu table's label when there is no menu bar.
std::string TechniqueLabel(int id)
{
    std::string label;
    // Without a main window, or when the menu bar lacks the id, the label comes from the static
    // menu table; the last matching table entry wins, and no match gives an empty label.
    MainMenuBar* bar = theMainWindow ? theMainWindow->menuBar : nullptr;
    if (bar && bar->FindItem(id)) {
        label = bar->GetLabel(id).utf8_str().data();
    } else {
        size_t count = 0;
        const MenuEntry* table = MenuTable(&count);
        for (size_t i = 0; i < count; ++i)
            if (table[i].kind == ME_ITEM && table[i].id == id)
                label = table[i].label;
    }
    std::string bare;
    // Drops every '&', so "&Open" becomes "Open".
    for (char c : label)
        if (c != '&')
            bare += c;
    return bare;
}

// The Carre technique finds its own phase step: a second round, which
// rebuilds the frames with a known step, is not possible with it.
bool IsCarre(const wxChoice* choice, int index)
{
    // The bounds test makes an empty selection of -1 count as not Carre.
    return index >= 0 && index < int(choice->GetCount()) &&
           choice->GetString(unsigned(index)).Find("Carre") != wxNOT_FOUND;
}

void PhaseShiftModeCallback()
{
    PHOD& s = ThePHOD();
    // Only the technique is weighed here; FilterModeCallback also weighs the filter mode.
    s.iterationsText->Enable(!IsCarre(s.techniqueChoice, s.techniqueChoice->GetSelection()));
}

void FilterModeCallback()
{
    PHOD& s = ThePHOD();
    s.filterMode = s.filterModeRadio->GetSelection();
    // Only the unit-kernel mode, 0, uses the sizes, the repeats and the iterations; the
    // user-kernel mode greys them out.
    const bool unit = s.filterMode == 0;
    s.widthChoice->Enable(unit);
    s.heightChoice->Enable(unit);
    s.repeatsText->Enable(unit);
    s.iterationsText->Enable(unit &&
                             !IsCarre(s.techniqueChoice, s.techniqueChoice->GetSelection()));
}

// A disabled item passes no value of its own: the remembered one stays.
bool ReadEnabledInt(const wxTextCtrl* field, int remembered, int& value)
{
    // For example, a greyed-out repeats field yields the remembered count even if its text is not
    // a number.
    value = remembered;
    return !field->IsThisEnabled() || ReadIntField(field, value);
}

int EnabledSelection(const wxChoice* choice, int remembered)
{
    return choice->IsThisEnabled() ? choice->GetSelection() : remembered;
}

bool AcceptFilterOptions(ThisDialogBox& box)
{
    PHOD& s = ThePHOD();
    // Disabled choices keep their remembered indices, so an OK in the user-kernel mode does not
    // change the filter size.
    const int widthIndex = EnabledSelection(s.widthChoice, s.widthIndex);
    const int heightIndex = EnabledSelection(s.heightChoice, s.heightIndex);
    int iterations = 1, repeats = 0;
    if (!ReadEnabledInt(s.repeatsText, s.repeats, repeats) || repeats < 1) {
        RefuseValue(box, "Error in Filter Repeats", "At least 1 Filter Turn would make Sense");
        return false;
    }
    // Whatever the disabled field shows, Carre runs one round.
    const bool carre = IsCarre(s.techniqueChoice, s.techniqueChoice->GetSelection());
    // With Carre the iteration count stays at 1 and the field is not read.
    if (!carre && (!ReadEnabledInt(s.iterationsText, s.iterations, iterations) || iterations < 1)) {
        RefuseValue(box, "Error in Iteration Number",
                    "At least 1 Phaser Reconstruction Iteration would make Sense");
        return false;
    }
    s.widthIndex = widthIndex;
    s.heightIndex = heightIndex;
    s.width = FilterSize(widthIndex);
    s.height = FilterSize(heightIndex);
    // In the reference form the technique choice is disabled, and the remembered technique stays.
    if (!s.referenceForm)
        s.techniqueIndex = s.techniqueChoice->GetSelection();
    s.iterations = iterations;
    s.repeats = repeats;
    s.filterMode = s.filterModeRadio->GetSelection();
    // poolRadio exists only when filePool is set.
    if (s.filePool)
        s.filePoolMode = s.poolRadio->GetSelection();
    return true;
}

void PhaseFilterOptionsButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, ThePHOD().result, AcceptFilterOptions);
}

} // namespace

int SpecklePhaseShiftDialog(wxWindow* parent, int rows, const char* const* labels,
                            NewString* names, const char** maskName, int* applyMask,
                            double* substitute, double* minVisibility, int* minRange, int mode,
                            int* subtraction, int* width, int* height, int* minValid,
                            int* filePoolMode)
{
    // Returns 0 without a box for a row count outside 1..kMaxRows, for a null label list, or for a
    // null names array when there is more than one row; with one row, names may be null.
    if (rows < 1 || rows > kMaxRows || !labels || (rows > 1 && !names))
        return 0;
    SFD& s = TheSFD();
    s.result = 0;
    s.mode = mode;
    s.labels = labels;
    s.callerNames = names;
    s.box = NewParameterDialog(parent,
                               mode ? "Phase Shifting for Speckle Interferometry" : "Phase-Shift",
                               SpecklePhaseShiftButtonCallback);
    if (mode == M_SPECKLE_FOUR_PLUS_ONE) {
        s.box->BeginGroup("Neighbourhood Definitions for Fit");
        s.widthChoice = s.box->AddChoice("Neighbourhood Width ", FILTER_SIZE_COUNT,
                                         theFilterSizes, s.widthIndex);
        s.heightChoice = s.box->AddChoice("Neighbourhood Height", FILTER_SIZE_COUNT,
                                          theFilterSizes, s.heightIndex);
        s.box->NewLine();
        s.minValidText = s.box->AddText("Minimum Valid Phases in Neighbourhood",
                                        IntText(s.minValid).c_str(), 80);
        s.box->EndGroup();
        if (rows == 1) {
            s.poolRadio = s.box->AddRadioBox("File Pool Mode", 2, kSpecklePoolModes,
                                             s.filePoolMode, 1);
            s.box->NewLine();
        }
    }

    s.box->BeginGroup("Image Files");
    // With subtraction, the check box sits between the earlier rows and the last row, which is
    // then the object frame.
    const bool withSubtraction = mode != 0 && rows > 1;
    for (int i = 0; i < (withSubtraction ? rows - 1 : rows); ++i)
        AddImageRow(s, size_t(i), labels[i]);
    if (withSubtraction) {
        s.subtractionCheck = s.box->AddCheckBox(kSubtractionLabel, s.subtraction != 0);
        s.subtractionCheck->Bind(wxEVT_CHECKBOX,
                                 [](wxCommandEvent&) { SpeckleSubtractionCallback(); });
        // In the four-plus-one mode the check shows the remembered value but cannot be changed.
        s.subtractionCheck->Enable(mode != M_SPECKLE_FOUR_PLUS_ONE);
        s.box->NewLine();
        AddImageRow(s, size_t(rows - 1), labels[rows - 1]);
    }
    s.box->EndGroup();

    s.box->BeginGroup("Mask");
    s.visibilityText = s.box->AddText("Minimal Required Visibilility (%)",
                                      FormattedDouble("%g", s.minVisibility).c_str(), kFieldWidth);
    s.box->NewLine();
    s.rangeText = s.box->AddText("Minimal Value for Imax-Imin", IntText(s.minRange).c_str(),
                                 kFieldWidth);
    s.box->NewLine();
    s.box->NewLine();
    s.box->NewLine();
    s.applyMaskCheck = s.box->AddCheckBox(kApplyMaskLabel, s.applyMask != 0);
    s.applyMaskCheck->Bind(wxEVT_CHECKBOX, [](wxCommandEvent&) { SpeckleMaskCheckCallback(); });
    s.box->NewLine();
    s.maskText = s.box->AddPathText(kMaskFileLabel, OwnedText(s.maskName), kFieldWidth);
    s.maskBrowse = AddBrowseButton(*s.box, s.maskText, BUTTON_BROWSE_MAIN_FILE);
    s.box->EndGroup();

    // One row means file pool use: the single row is shown greyed out and rowCount becomes 0,
    // which AcceptSpeckle reads as no image rows.
    if (rows == 1) {
        s.rowTexts[0]->Disable();
        s.rowBrowse[0]->Disable();
        s.rowCount = 0;
    } else {
        s.rowCount = rows;
        // The rows show the names remembered from the last OK, not the caller's names.
        for (int i = 0; i < rows; ++i)
            SetPathField(s.rowTexts[size_t(i)], OwnedText(s.names[i]));
    }
    // The object row starts greyed out when the remembered subtraction is off, as
    // SpeckleSubtractionCallback would leave it.
    if ((mode == M_SPECKLE_PHASE_OF_DIFFERENCE || mode == M_SPECKLE_SUBTRACTION) &&
        s.subtractionCheck && !s.subtraction) {
        s.rowTexts.back()->Disable();
        s.rowBrowse.back()->Disable();
    }
    // A negative value from the caller greys out the field, which still shows the remembered
    // threshold.
    if (minVisibility && *minVisibility < 0)
        s.visibilityText->Disable();
    if (minRange && *minRange < 0)
        s.rangeText->Disable();
    // A caller's 0 turns the mask off for this run: the check is cleared and every mask widget is
    // greyed out.
    if (applyMask && *applyMask == 0) {
        s.applyMaskCheck->SetValue(false);
        s.applyMaskCheck->Disable();
        s.maskText->Disable();
        s.maskBrowse->Disable();
    }
    s.box->AddOkCancel();
    // Called after every widget exists so that the mask field and its Browse button follow the
    // check; when the check was cleared above, this also sets applyMask to 0.
    SpeckleMaskCheckCallback();

    RunParameterDialog(s.box);
    // Cleared because the record outlives the box; callerNames and labels point into arrays that
    // belong to this call.
    s.rowTexts.clear();
    s.rowBrowse.clear();
    s.applyMaskCheck = nullptr;
    s.maskText = s.visibilityText = s.rangeText = s.minValidText = nullptr;
    s.maskBrowse = nullptr;
    s.poolRadio = nullptr;
    s.widthChoice = s.heightChoice = nullptr;
    s.subtractionCheck = nullptr;
    s.callerNames = nullptr;
    s.labels = nullptr;

    if (s.result) {
        if (maskName)
            *maskName = OwnedText(s.maskName);
        if (applyMask)
            *applyMask = s.applyMask;
        if (substitute)
            *substitute = s.substitute;
        if (minVisibility)
            *minVisibility = s.minVisibility;
        if (minRange)
            *minRange = s.minRange;
        // The neighbourhood outputs belong to the four-plus-one mode, and the subtraction output
        // belongs to every other mode.
        if (mode == M_SPECKLE_FOUR_PLUS_ONE) {
            if (minValid)
                *minValid = s.minValid;
            if (width)
                *width = s.width;
            if (height)
                *height = s.height;
            if (rows == 1 && filePoolMode)
                *filePoolMode = s.filePoolMode;
        } else if (subtraction) {
            *subtraction = s.subtraction;
        }
    }
    return s.result;
}

int PhaseFilterOptionsDialog(wxWindow* parent, char filePool, int* mode, int* repeats, int* width,
                             int* height, int* filterMode, int* iterations, int* filePoolMode)
{
    if (!mode)
        return 0;
    PHOD& s = ThePHOD();
    s.result = 0;
    s.filePool = filePool;
    // The incoming mode only selects the form: M_SPECKLE_SUBTRACTION gives the reference form with
    // the technique fixed, and only the other form writes a technique index back to *mode.
    s.referenceForm = *mode == M_SPECKLE_SUBTRACTION;
    s.box = NewParameterDialog(parent,
                               s.referenceForm ? "Filter Options for Reference Phase Field"
                                               : "Speckle Phase-Of-Difference Filter Options",
                               PhaseFilterOptionsButtonCallback);

    // The label strings are kept in techniques so that the pointers in entries stay valid while
    // AddChoice uses them.
    std::vector<std::string> techniques;
    for (int i = 0; i < thePhaseShiftCodes.count; ++i)
        techniques.push_back(TechniqueLabel(thePhaseShiftCodes.codes[i]));
    std::vector<const char*> entries;
    for (const std::string& t : techniques)
        entries.push_back(t.c_str());
    s.techniqueChoice = s.box->AddChoice(kTechniqueLabel, int(entries.size()), entries.data(),
                                         s.techniqueIndex);
    s.techniqueChoice->SetMinSize(
        wxSize(std::max(kFieldWidth, s.techniqueChoice->GetBestSize().GetWidth()), -1));
    s.techniqueChoice->Bind(wxEVT_CHOICE, [](wxCommandEvent&) { PhaseShiftModeCallback(); });
    s.techniqueChoice->Enable(!s.referenceForm);
    s.box->NewLine();
    s.filterModeRadio = s.box->AddRadioBox(kFilterModeLabel, 2, kFilterModes, s.filterMode, 1);
    // At least as wide as the technique choice, never narrower than its texts.
    s.filterModeRadio->SetMinSize(
        wxSize(std::max(kFieldWidth, s.filterModeRadio->GetBestSize().GetWidth()), -1));
    s.filterModeRadio->Bind(wxEVT_RADIOBOX, [](wxCommandEvent&) { FilterModeCallback(); });
    s.box->NewLine();
    s.widthChoice = s.box->AddChoice("Filter Width    ", FILTER_SIZE_COUNT, theFilterSizes,
                                     s.widthIndex);
    s.heightChoice = s.box->AddChoice("Filter Height   ", FILTER_SIZE_COUNT, theFilterSizes,
                                      s.heightIndex);
    s.box->NewLine();
    // Tested on the remembered index before the fields are made, so for Carre the iterations field
    // opens greyed out and showing 1.
    const bool carre = IsCarre(s.techniqueChoice, s.techniqueIndex);
    if (carre)
        s.iterations = 1;
    s.repeatsText = s.box->AddText(kRepeatsLabel, IntText(s.repeats).c_str(), 80);
    s.iterationsText = s.box->AddText(kIterationsLabel, IntText(s.iterations).c_str(), 80);
    s.iterationsText->Enable(!carre);
    if (filePool) {
        s.box->NewLine();
        s.poolRadio = s.box->AddRadioBox("File Pool Mode", 3, kFilterPoolModes, s.filePoolMode, 1);
    }
    s.box->NewLine();
    // The two buttons share the content width less a 15-pixel gap, with at least 80 each: a
    // content width of 415 gives 200 each, and one of 150 gives 67, which becomes 80.
    int buttonWidth = (s.box->ContentWidth() - 15) / 2;
    if (buttonWidth < 80)
        buttonWidth = 80;
    s.continueButton = s.box->AddButton("Continue ->", DIALOG_OK, buttonWidth);
    s.cancelButton = s.box->AddButton("Cancel", DIALOG_CANCEL, buttonWidth);

    RunParameterDialog(s.box);
    // Cleared because the record outlives the box.
    s.continueButton = s.cancelButton = nullptr;
    s.filterModeRadio = s.poolRadio = nullptr;
    s.widthChoice = s.heightChoice = s.techniqueChoice = nullptr;
    s.repeatsText = s.iterationsText = nullptr;

    // Outputs are written only on OK; the pool mode only when the pool radio box was shown.
    if (s.result) {
        if (!s.referenceForm)
            *mode = s.techniqueIndex;
        if (repeats)
            *repeats = s.repeats;
        if (width)
            *width = s.width;
        if (height)
            *height = s.height;
        if (filterMode)
            *filterMode = s.filterMode;
        if (iterations)
            *iterations = s.iterations;
        if (filePool && filePoolMode)
            *filePoolMode = s.filePoolMode;
    }
    return s.result;
}
