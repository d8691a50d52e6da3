/*
 * Builds the parameter dialogs of the filters: the filter-kernel editor, the treatment of invalid
 * neighbours, the median and selective filters, the adaptive median and the trigonometric filter.
 * Each dialog keeps its fields and widget pointers in a function-local static struct, so the
 * values of the last OK are the defaults of the next call. A public function resets the result,
 * builds the box, runs it, clears the widget pointers and, only on a nonzero result, copies the
 * stored values to the non-null out pointers. OK goes through OkOrCancel to an Accept function
 * that reads every field into locals, refuses the first bad one with a message, and stores into
 * the state only when all pass.
 */
#include "dialogs/filterdialogs.h"

#include "dialogs/dialogpattern.h"

#include "app/app.h"

#include "base/filedialogs.h"
#include "data/filterkernel.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char kKernelCaption[] = "Error in Filter Kernel";
// Shared by the kernel's Repeat field and the Iterations and Repeat fields of the other dialogs,
// all of which go through ReadIterations.
const char kIterationsRefused[] = "Number of Iterations must be > 0.";

// "%.6g": limits, factors and deviations are kept as read, not as typed.
std::string Text6g(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A repeat or iteration count: at least 1.
bool ReadIterations(ThisDialogBox& box, const wxTextCtrl* field, int& count)
{
    // A field that is not an integer and a count of 0 or less are refused alike; callers use count
    // only when this returns true.
    if (ReadIntField(field, count) && count >= 1)
        return true;
    RefuseValue(box, kKernelCaption, kIterationsRefused);
    return false;
}

// An empty row per further new line: the vertical gaps between groups.
void NewLines(ThisDialogBox& box, int count)
{
    for (int i = 0; i < count; ++i)
        box.NewLine();
}

// ---- Filter kernel ----------------------------------------------------------------

const int GRID_SIZE = 13;
// The entries of the kernel choice after the built-in kernels: the kernels
// that can be edited.
const int USER_DEFINED = BUILTIN_KERNEL_COUNT;
// Index arithmetic for the new kernels: FIRST_NEW_KERNEL gives 3 x 3 and each next entry adds 2 to
// the side, so FIRST_NEW_KERNEL + 5 gives 13 x 13, the grid's size.
const int FIRST_NEW_KERNEL = USER_DEFINED + 1;
// The order must match the index arithmetic in KernelChosen: "User Defined" sits at USER_DEFINED,
// and the New Kernel entries follow in steps of 2 from 3 x 3.
const char* const kEditableEntries[] = {"User Defined",        "New Kernel (3x3)",
                                         "New Kernel (5x5)",    "New Kernel (7x7)",
                                         "New Kernel (9x9)",    "New Kernel (11x11)",
                                         "New Kernel (13x13)"};
// With the seven editable entries, the choice has BUILTIN_KERNEL_COUNT + 7 entries.
const int KERNEL_CHOICE_COUNT =
    BUILTIN_KERNEL_COUNT + int(sizeof kEditableEntries / sizeof kEditableEntries[0]);
const int COLUMN_WIDTH = 200;
const int SPACING = 5;  // the dialog's horizontal spacing
// Wide enough for a few digits of "%.6g" in the toolkit's text fields, with
// a small gap to the next cell.
const int CELL_WIDTH = 60;
// Border of each grid cell, set in AddKernelGrid.
const int CELL_GAP = 3;

// State of the filter-kernel dialog. The widget pointers are valid only while the dialog runs and
// are cleared afterwards; the numbers and the remembered kernel persist from one call to the next.
struct FKD {
    ThisDialogBox* box = nullptr;
    wxButton* setValueButton = nullptr;
    wxChoice* kernelChoice = nullptr;
    wxTextCtrl* factorText = nullptr;
    wxTextCtrl* offsetText = nullptr;
    wxTextCtrl* repeatText = nullptr;
    wxTextCtrl* fillText = nullptr;
    wxCheckBox* absoluteCheck = nullptr;
    // Row-major: grid[r][c] is row r, column c of the 13 x 13 grid, filled by AddKernelGrid.
    wxTextCtrl* grid[GRID_SIZE][GRID_SIZE] = {};
    int result = 0;
    // The choice entry of the last OK; it selects the entry and the editability at the next call.
    int kernelIndex = 0;
    double fillValue = 1.0;  // shown in the fill-value field, never changed
    double offset = 0.0;
    int repeat = 1;
    char absolute = 1;
    // The kernel on display: a working copy that each call replaces.
    FilterKernel current;
    // The kernel of the last OK.
    FilterKernel remembered;

    // The first call shows a 3 x 3 kernel filled with 1.0, with the factor set by SetFactor(1.0,
    // 9.0).
    FKD()
    {
        remembered.Create(3, 3);
        remembered.Fill(1.0);
        remembered.SetFactor(1.0, 9.0);
    }
};

// Built on first use and shared by the dialog function and every callback; there is one state for
// all calls.
FKD& TheFKD()
{
    static FKD state;
    return state;
}

// An empty kernel, or one wider or taller than 13, cannot be shown.
bool FitsTheGrid(const FilterKernel& kernel)
{
    return !kernel.IsEmpty() && kernel.width <= GRID_SIZE && kernel.height <= GRID_SIZE;
}

// A copy of kernel becomes the current kernel, centred in the grid; the
// cells outside it are hidden and keep their space.  The coefficients, the
// factor, the fill value and "Set Value" can be edited only for the entries
// from "User Defined" on.  A kernel that does not fit changes nothing.
void ShowKernel(FKD& s, const FilterKernel& kernel, int choiceIndex)
{
    if (!FitsTheGrid(kernel))
        return;
    // The copy is taken before the assignment, so kernel may be s.current itself, as KernelChosen
    // and SetValue pass it.
    s.current = kernel.Copy();
    // A copy may come back empty; then the grid keeps its old contents.
    if (s.current.IsEmpty())
        return;
    bool editable = choiceIndex >= USER_DEFINED;
    // Centring: a 3 x 3 kernel gets top = (13 - 3) / 2 = 5 and fills rows 5 to 7; a side of 4 gets
    // (13 - 4) / 2 = 4 and fills 4 to 7, half a cell off centre.
    int top = (GRID_SIZE - s.current.height) / 2;
    int left = (GRID_SIZE - s.current.width) / 2;
    for (int r = 0; r < GRID_SIZE; ++r) {
        for (int c = 0; c < GRID_SIZE; ++c) {
            wxTextCtrl* cell = s.grid[r][c];
            bool inside = r >= top && r < top + s.current.height && c >= left &&
                          c < left + s.current.width;
            if (inside) {
                // ChangeValue sets the text without a text event, so refilling the grid sends no
                // change events.
                cell->ChangeValue(FromText(s.current.ValueText(r - top, c - left)));
                cell->SetEditable(editable);
            }
            cell->Show(inside);
        }
    }
    s.factorText->SetEditable(editable);
    s.factorText->ChangeValue(FromText(s.current.FactorText()));
    // The fill field is enabled or disabled as a whole, while the factor and the cells stay
    // enabled but read-only, so their values remain visible for the built-in kernels.
    s.fillText->Enable(editable);
    s.setValueButton->Enable(editable);
}

// The visible cells and the factor into the current kernel, before every
// use of the edited kernel.  Hidden cells are never read.  A cell that
// holds no number is refused (rows and columns counted from 1 within the
// kernel) and leaves the kernel as it was.
bool ReadGrid(ThisDialogBox& box, FKD& s)
{
    FilterKernel& k = s.current;
    // Nothing is shown for such a kernel, so there is nothing to read and the caller goes on.
    if (!FitsTheGrid(k))
        return true;
    int top = (GRID_SIZE - k.height) / 2;
    int left = (GRID_SIZE - k.width) / 2;
    // All cells are read into this local array before any is written, so a refused cell leaves
    // every coefficient of the kernel unchanged.
    double cells[GRID_SIZE][GRID_SIZE];
    for (int r = 0; r < k.height; ++r)
        for (int c = 0; c < k.width; ++c)
            if (!ReadDoubleField(s.grid[top + r][left + c], cells[r][c])) {
                // Counted within the kernel: for a 3 x 3 kernel at top = left = 5, grid cell
                // [6][5] is reported as Row 2, Column 1.
                RefuseValue(box, kKernelCaption,
                            "Coefficient in Row %d, Column %d must be a Number", r + 1, c + 1);
                return false;
            }
    for (int r = 0; r < k.height; ++r)
        for (int c = 0; c < k.width; ++c)
            k.rows[r][c] = cells[r][c];
    // The factor is taken as text after the cells; its parsing is left to SetFactorText.
    k.SetFactorText(FieldText(s.factorText).c_str());
    return true;
}

void KernelChosen(wxCommandEvent&)
{
    FKD& s = TheFKD();
    // The box is disabled while the grid is refilled and enabled again afterwards.
    s.box->Enable(false);
    int index = s.kernelChoice->GetSelection();
    // A built-in index for which theBuiltinKernels gives null changes nothing on display.
    if (index < USER_DEFINED) {
        if (const FilterKernel* builtin = theBuiltinKernels(index))
            ShowKernel(s, *builtin, index);
    } else if (index == USER_DEFINED) {
        // Coefficients typed since the kernel was last shown are dropped.
        ShowKernel(s, s.current, index);
    } else {
        // Side from the entry: index FIRST_NEW_KERNEL + 2 gives 2 * 2 + 3 = 7, a new 7 x 7 kernel.
        unsigned size = unsigned(2 * (index - FIRST_NEW_KERNEL) + 3);
        FilterKernel zeros(size, size);
        ShowKernel(s, zeros, index);
    }
    s.box->Enable(true);
}

// The kernel reader asks for the file itself.  A kernel larger than the
// grid selects "User Defined" and leaves the grid as it was.
void LoadKernel(ThisDialogBox& box, FKD& s)
{
    char* name = nullptr;
    // The constructor asks for the file and sets name. An empty kernel with an empty or null name
    // is taken as a cancelled file prompt and gives no message.
    FilterKernel loaded(&name);
    if (!loaded.IsEmpty()) {
        // The selection is set first so that ShowKernel gets the editable index and the loaded
        // kernel can be edited.
        s.kernelChoice->SetSelection(USER_DEFINED);
        ShowKernel(s, loaded, USER_DEFINED);
    } else if (name && *name) {
        RefuseValue(box, kKernelCaption, "Invalid Filter Kernel File Selected");
    }
}

// Through the safe-save road: a failed write leaves the old file as it was
// and says so (a refused open has said so already).
void SaveKernel(ThisDialogBox& box, FKD& s)
{
    // Typed cells and the factor go into the kernel before it is written; a refused cell stops the
    // save before any file is opened.
    if (!ReadGrid(box, s))
        return;
    const char* filter = s.current.GetFileFilter();
    // A kernel without a file filter is not saved, and no message is given.
    if (!filter)
        return;
    char* name = nullptr;
    FILE* file = ThisFileSave(box.GetParent(), &name, filter, "wb");
    if (!file)
        return;
    bool saved = s.current.Write(file);
    // A failed close counts as a failed save as well; a failed write discards the file instead of
    // closing it.
    if (saved)
        saved = ThisFileClose(file);
    else
        ThisFileDiscard(file);
    if (!saved)
        RefuseValue(box, kKernelCaption, "An Error Occurred While Saving the File!");
}

void SetValue(ThisDialogBox& box, FKD& s)
{
    double value = 0.0;
    // The fill value is read first, so a bad fill value leaves the grid unread; s.fillValue is not
    // updated, and the next call shows its old value again.
    if (!ReadDoubleField(s.fillText, value)) {
        RefuseNotANumber(box, kKernelCaption, "Fill Value");
        return;
    }
    // Reading the grid first keeps a factor typed since the last show, which Fill would otherwise
    // lose when the kernel is shown again.
    if (!ReadGrid(box, s))
        return;
    s.current.Fill(value);
    // Shown again with the current selection, so editability stays as it was.
    ShowKernel(s, s.current, s.kernelChoice->GetSelection());
}

bool AcceptFilterKernel(ThisDialogBox& box)
{
    FKD& s = TheFKD();
    int repeat = 0;
    // Order of the checks: repeat, then grid, then offset. The grid's values enter s.current even
    // when the offset is refused after them.
    if (!ReadIterations(box, s.repeatText, repeat) || !ReadGrid(box, s))
        return false;
    double offset = 0.0;
    if (!ReadDoubleField(s.offsetText, offset)) {
        RefuseNotANumber(box, kKernelCaption, "Offset");
        return false;
    }
    // The copy is what the next call shows and writes to *kernel before it runs.
    s.remembered = s.current.Copy();
    s.kernelIndex = s.kernelChoice->GetSelection();
    s.repeat = repeat;
    s.absolute = s.absoluteCheck->GetValue() ? 1 : 0;
    s.offset = offset;
    return true;
}

// Load, Save and Set Value act without closing the dialog; every other button id, OK and Cancel
// included, goes to OkOrCancel.
void FilterKernelButtonCallback(ThisDialogBox& box, int clientId)
{
    FKD& s = TheFKD();
    switch (clientId) {
    case BUTTON_LOAD:
        LoadKernel(box, s);
        break;
    case BUTTON_SAVE:
        SaveKernel(box, s);
        break;
    case BUTTON_SET_VALUE:
        SetValue(box, s);
        break;
    default:
        OkOrCancel(box, clientId, s.result, AcceptFilterKernel);
    }
}

// The 13 x 13 grid: unlabelled cells, every one of which keeps its place
// when hidden, so that the grid does not move with the kernel's size.
void AddKernelGrid(FKD& s)
{
    s.box->BeginGroup("Filter Mask");
    for (int r = 0; r < GRID_SIZE; ++r) {
        if (r > 0)
            s.box->NewLine();
        for (int c = 0; c < GRID_SIZE; ++c) {
            // Unlabelled text fields; ShowKernel fills and shows them later.
            wxTextCtrl* cell = s.box->AddText("", "", CELL_WIDTH);
            // One fixed size for every cell: the toolkit measures a hidden
            // field without its theme, a shown one with it, and the rows
            // must not change height when cells appear.
            cell->SetMinSize(wxSize(CELL_WIDTH, cell->GetBestSize().GetHeight()));
            wxSizerItem* item = cell->GetContainingSizer()->GetItem(cell);
            // Space stays reserved when a cell is hidden, so a smaller kernel does not pull the
            // grid together.
            item->SetFlag(item->GetFlag() | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
            item->SetBorder(CELL_GAP);
            s.grid[r][c] = cell;
        }
    }
    s.box->EndGroup();
}

// ---- Treatment of invalid neighbours ----------------------------------------------

const char* const kTreatments[] = {"  Rigourous - Results only for all-valid Neighbourhood",
                                   "  Flexible - Filter Kernel adapts to valid Neighbourhood"};
// Radio index of the flexible treatment; index 0 is the rigorous one.
const int FLEXIBLE = 1;
const char kTreatmentTitle[] = "Invalid Data Treatment";
const char kTreatmentCaption[] = "Error in Invalid Data Treatment";
const char kMinimumLabel[] = "Minimum Number of Valid Neighbours ";
const char kReplaceLabel[] = "Allow Replacement of Invalids by Filter Result";
// The square kernels whose minimum is remembered on its own: 3 x 3 to
// 13 x 13.
const int SQUARE_SIZE_COUNT = 6;

// State of the invalid-treatment dialog, persisting between calls.
struct InvalidTreatment {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* minimumText = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxCheckBox* replaceCheck = nullptr;
    int result = 0;
    int replace = 0;
    // Stored by TreatmentSelected, so a selection made before Cancel remains the default of the
    // next call, though nothing is written out.
    int mode = FLEXIBLE;  // stored the moment it is selected
    // One remembered minimum per square size in the order of kSquareSizes; each default is
    // elements / 2 + 1 of its square, e.g. 3 x 3: 9 / 2 + 1 = 5, 13 x 13: 169 / 2 + 1 = 85.
    int squareMinimums[SQUARE_SIZE_COUNT] = {5, 13, 25, 41, 61, 85};
    int minimum = 5;
    // Kernel elements of the current call, the upper bound of the minimum.
    int elements = 0;
};

InvalidTreatment& TheInvalidTreatment()
{
    static InvalidTreatment state;
    return state;
}

// The index of a square kernel of that many elements, or -1.
int SquareKernelIndex(int elements)
{
    for (int i = 0; i < SQUARE_SIZE_COUNT; ++i)
        if (elements == FilterSize(i) * FilterSize(i))
            return i;
    return -1;
}

void EnableTreatmentItems(InvalidTreatment& s)
{
    bool flexible = s.mode == FLEXIBLE;
    // The minimum field exists only when the caller asked for the minimum; the replace check box
    // is always built.
    if (s.minimumText)
        s.minimumText->Enable(flexible);
    s.replaceCheck->Enable(flexible);
}

void TreatmentSelected(wxCommandEvent&)
{
    InvalidTreatment& s = TheInvalidTreatment();
    // The mode is stored at once and the items' enabled state follows it.
    s.mode = s.modeRadio->GetSelection();
    EnableTreatmentItems(s);
}

bool AcceptInvalidTreatment(ThisDialogBox& box)
{
    InvalidTreatment& s = TheInvalidTreatment();
    // Rigorous mode accepts without reading: the minimum and the replace flag keep their earlier
    // values.
    if (s.mode != FLEXIBLE)
        return true;
    if (s.minimumText) {
        int minimum = 0;
        if (!ReadIntField(s.minimumText, minimum) || minimum < 1) {
            RefuseValue(box, kTreatmentCaption, "Number of Valid Neighbours must be > 0.");
            return false;
        }
        // Bound by the kernel's size: with 9 elements, 10 is refused and 9 accepted.
        if (minimum > s.elements) {
            RefuseValue(box, kTreatmentCaption,
                        "Number of Valid Neighbours must be <= %d (Number of Kernel Elements).",
                        s.elements);
            return false;
        }
        s.minimum = minimum;
    }
    s.replace = s.replaceCheck->GetValue() ? 1 : 0;
    return true;
}

void InvalidTreatmentButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheInvalidTreatment().result, AcceptInvalidTreatment);
}

// ---- Median and selective filters -------------------------------------------------

const char* const kSquareSizes[SQUARE_SIZE_COUNT] = {"(3x3)", "(5x5)",   "(7x7)",
                                                     "(9x9)", "(11x11)", "(13x13)"};

// The size choice and the optional repeat field of the median filters.
struct SizeAndRepeat {
    // Widget pointers valid only while the dialog runs; ForgetItems clears them.
    wxChoice* sizeChoice = nullptr;
    wxTextCtrl* repeatText = nullptr;
    int sizeIndex = 0;
    int size = 3;
    int repeat = 1;

    // "Size" and, when asked, "Repeat", each on a row of its own, then an
    // extra gap.
    void AddItems(ThisDialogBox& box, bool withRepeat, int width)
    {
        // Preselects the size of the last OK.
        sizeChoice = box.AddChoice("Size", SQUARE_SIZE_COUNT, kSquareSizes, sizeIndex);
        sizeChoice->SetMinSize(wxSize(width, -1));
        box.NewLine();
        if (withRepeat) {
            repeatText = box.AddText("Repeat", IntText(repeat).c_str(), width);
            box.NewLine();
        }
        box.NewLine();
    }

    // The repeat count is checked first; the size needs no check.  The
    // dialog checks its further fields between Check and Store.
    bool Check(ThisDialogBox& box, int& count) const
    {
        // Without a repeat field the stored count stands and the check passes.
        count = repeat;
        return !repeatText || ReadIterations(box, repeatText, count);
    }

    void Store(int count)
    {
        sizeIndex = sizeChoice->GetSelection();
        // The size is derived from the choice's index through FilterSize, not read from the
        // entry's text.
        size = FilterSize(sizeIndex);
        repeat = count;
    }

    void Write(int* sizeOut, int* repeatOut) const
    {
        if (sizeOut)
            *sizeOut = size;
        if (repeatOut)
            *repeatOut = repeat;
    }

    void ForgetItems()
    {
        sizeChoice = nullptr;
        repeatText = nullptr;
    }
};

// State of the median and selective filters, shared by every variant of SelectiveFilterDialog.
struct SFD {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* limitText = nullptr;
    const char* limitLabel = "";  // of the current call
    wxCheckBox* relativeCheck = nullptr;
    wxCheckBox* strictCheck = nullptr;
    int result = 0;
    SizeAndRepeat sizeAndRepeat;
    double limit = 1.0;
    int relative = 1;
    int strict = 1;
};

SFD& TheSFD()
{
    static SFD state;
    return state;
}

bool AcceptSelectiveFilter(ThisDialogBox& box)
{
    SFD& s = TheSFD();
    int repeat = 0;
    // The stored limit stands when the call has no limit field.
    double limit = s.limit;
    if (!s.sizeAndRepeat.Check(box, repeat))
        return false;
    if (s.limitText && !ReadDoubleField(s.limitText, limit)) {
        RefuseNotANumber(box, kKernelCaption, s.limitLabel);
        return false;
    }
    // Stored only after every check has passed, so a refusal changes nothing.
    s.sizeAndRepeat.Store(repeat);
    s.limit = limit;
    // Check boxes that were not built leave their flags unchanged.
    if (s.relativeCheck)
        s.relative = s.relativeCheck->GetValue() ? 1 : 0;
    if (s.strictCheck)
        s.strict = s.strictCheck->GetValue() ? 1 : 0;
    return true;
}

void SelectiveFilterButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheSFD().result, AcceptSelectiveFilter);
}

// ---- Adaptive median ----------------------------------------------------------------

const char kCentreWidthLabel[] = "Width of Center Inverval";
// These labels are also the names given in the not-a-number message.
const char kBetaLabel[] = "Beta Factor       ";
const char kGammaLabel[] = "Gamma Factor      ";
const char kMinimumValidLabel[] = "Minimum Valid Data";
const char kDeviationLabel[] = "Required Deviation";

// State of the adaptive median dialog, persisting between calls.
struct AdaptiveMedian {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* centreWidthText = nullptr;
    wxTextCtrl* betaText = nullptr;
    wxTextCtrl* gammaText = nullptr;
    wxTextCtrl* minimumText = nullptr;
    wxTextCtrl* deviationText = nullptr;
    int result = 0;
    SizeAndRepeat sizeAndRepeat;
    int minimumValid = 3;
    double centreWidth = 2.0 * M_PI / 3.0;  // radians of phase
    double beta = 1.0;
    double gamma = 0.7;
    double deviation = 0.0;
};

AdaptiveMedian& TheAdaptiveMedian()
{
    static AdaptiveMedian state;
    return state;
}

bool AcceptAdaptiveMedian(ThisDialogBox& box)
{
    AdaptiveMedian& s = TheAdaptiveMedian();
    int repeat = 0;
    if (!s.sizeAndRepeat.Check(box, repeat))
        return false;
    double centreWidth = 0.0, beta = 0.0, gamma = 0.0, deviation = 0.0;
    int minimumValid = 0;
    // The conditional chain stops at the first field that fails to read and names it; later fields
    // are not read. The minimum valid count is read but not range-checked.
    const char* refused = !ReadDoubleField(s.centreWidthText, centreWidth) ? kCentreWidthLabel
                          : !ReadDoubleField(s.betaText, beta)             ? kBetaLabel
                          : !ReadDoubleField(s.gammaText, gamma)           ? kGammaLabel
                          : !ReadIntField(s.minimumText, minimumValid)     ? kMinimumValidLabel
                          : !ReadDoubleField(s.deviationText, deviation)   ? kDeviationLabel
                                                                           : nullptr;
    if (refused) {
        RefuseNotANumber(box, kKernelCaption, refused);
        return false;
    }
    s.sizeAndRepeat.Store(repeat);
    s.centreWidth = centreWidth;
    s.beta = beta;
    s.gamma = gamma;
    s.minimumValid = minimumValid;
    s.deviation = deviation;
    return true;
}

void AdaptiveMedianButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheAdaptiveMedian().result, AcceptAdaptiveMedian);
}

// ---- Trigonometric filter ---------------------------------------------------------

const char* const kTrigonometricSelections[] = {
    "  Convolution with Unit Kernel (Neighbourhood Mean)", "  Median Filter",
    "  Convolution with User Kernel"};
// Radio index of the user-kernel entry.
const int USER_KERNEL = 2;
const int TRIGONOMETRIC_WIDTH = 350;  // of the text fields; radio boxes take their texts' width

// State of the trigonometric filter dialog, persisting between calls.
struct TrigonometricFilter {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* minimumText = nullptr;
    wxChoice* widthChoice = nullptr;
    wxChoice* heightChoice = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    wxRadioBox* selectionRadio = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxCheckBox* alwaysCheck = nullptr;
    wxCheckBox* lastOnlyCheck = nullptr;
    int result = 0;
    int selection = 0;  // stored the moment it is selected, as is the mode
    int iterations = 1;
    int width = 3;
    int height = 3;
    int widthIndex = 0;
    int heightIndex = 0;
    int minimumValid = 5;
    int alwaysReplace = 0;
    int lastIterationOnly = 1;
    int mode = FLEXIBLE;
};

TrigonometricFilter& TheTrigonometricFilter()
{
    static TrigonometricFilter state;
    return state;
}

// A user kernel asks nothing here; the minimum and the replacement flags
// matter only for the flexible treatment, and replacing always makes "only
// for the last iteration" moot.
void EnableTrigonometricItems(TrigonometricFilter& s)
{
    bool filtered = s.selection != USER_KERNEL;
    // Flexible only when the entry filters and the flexible mode is chosen.
    bool flexible = filtered && s.mode == FLEXIBLE;
    s.widthChoice->Enable(filtered);
    s.heightChoice->Enable(filtered);
    if (s.iterationsText)
        s.iterationsText->Enable(filtered);
    s.modeRadio->Enable(filtered);
    if (s.minimumText)
        s.minimumText->Enable(flexible);
    s.alwaysCheck->Enable(flexible);
    // Replacing only on the last iteration is offered only when flexible and "Always" is
    // unchecked; checking "Always" disables it at once, through the event bound to that check box.
    s.lastOnlyCheck->Enable(flexible && !s.alwaysCheck->GetValue());
}

// Bound to both radio boxes and the "Always" check box; reading both radios every time keeps
// selection and mode in step, whichever control fired.
void TrigonometricItemChanged(wxCommandEvent&)
{
    TrigonometricFilter& s = TheTrigonometricFilter();
    s.selection = s.selectionRadio->GetSelection();
    s.mode = s.modeRadio->GetSelection();
    EnableTrigonometricItems(s);
}

bool AcceptTrigonometricFilter(ThisDialogBox& box)
{
    TrigonometricFilter& s = TheTrigonometricFilter();
    // With the user kernel nothing is read and the filter values of the last OK stay stored.
    if (s.selection == USER_KERNEL)
        return true;
    int widthIndex = s.widthChoice->GetSelection();
    int heightIndex = s.heightChoice->GetSelection();
    // The bound on the minimum comes from the chosen sizes, e.g. indices giving 3 and 5 allow at
    // most 15.
    int elements = FilterSize(widthIndex) * FilterSize(heightIndex);
    int iterations = s.iterations;
    if (s.iterationsText && !ReadIterations(box, s.iterationsText, iterations))
        return false;
    // The minimum is read only in flexible mode and only when the field exists.
    if (s.mode == FLEXIBLE && s.minimumText) {
        int minimum = 0;
        if (!ReadIntField(s.minimumText, minimum) || minimum < 1) {
            RefuseValue(box, "Error in Invalid Treatment",
                        "Number of valid Neighbours must be > 0.");
            return false;
        }
        if (minimum > elements) {
            RefuseValue(box, kTreatmentCaption,
                        "Number of Valid Neighbours must be <= %d (Number of Filter Elements).",
                        elements);
            return false;
        }
        s.minimumValid = minimum;
    }
    s.widthIndex = widthIndex;
    s.heightIndex = heightIndex;
    s.width = FilterSize(widthIndex);
    s.height = FilterSize(heightIndex);
    s.iterations = iterations;
    // The check boxes are stored even when disabled, so their shown values persist.
    s.alwaysReplace = s.alwaysCheck->GetValue() ? 1 : 0;
    s.lastIterationOnly = s.lastOnlyCheck->GetValue() ? 1 : 0;
    return true;
}

void TrigonometricFilterButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheTrigonometricFilter().result, AcceptTrigonometricFilter);
}

} // namespace

int FilterKernelDialog(wxWindow* parent, FilterKernel* kernel, int* repeat, double* offset,
                       char* absolute)
{
    FKD& s = TheFKD();
    // The result stays 0 unless OkOrCancel sets it, so a dialog closed by any other way returns 0.
    s.result = 0;
    s.box = NewParameterDialog(parent, "Filter Kernel", FilterKernelButtonCallback);

    s.box->BeginColumn();
    AddKernelGrid(s);
    s.box->EndColumn();

    s.box->BeginColumn();
    // Built-in names first, then the editable entries, in the order that the index arithmetic of
    // KernelChosen expects.
    const char* entries[KERNEL_CHOICE_COUNT];
    for (int i = 0; i < KERNEL_CHOICE_COUNT; ++i)
        entries[i] = i < BUILTIN_KERNEL_COUNT ? BuiltinKernelName(i)
                                              : kEditableEntries[i - BUILTIN_KERNEL_COUNT];
    s.kernelChoice = s.box->AddChoice("Filter Kernel", KERNEL_CHOICE_COUNT, entries,
                                      s.kernelIndex);
    s.kernelChoice->SetMinSize(wxSize(COLUMN_WIDTH, -1));
    s.kernelChoice->Bind(wxEVT_CHOICE, KernelChosen);
    NewLines(*s.box, 2);
    s.factorText = s.box->AddText("Factor", "", COLUMN_WIDTH);
    NewLines(*s.box, 3);
    s.repeatText = s.box->AddText("Repeat", IntText(s.repeat).c_str(), COLUMN_WIDTH);
    NewLines(*s.box, 1);
    s.offsetText = s.box->AddText("Offset", Text6g(s.offset).c_str(), COLUMN_WIDTH);
    NewLines(*s.box, 2);
    s.absoluteCheck = s.box->AddCheckBox("Use Absolute Value of Sum", s.absolute != 0);
    NewLines(*s.box, 4);
    // Two buttons and a gap fill one column: (200 - 5) / 2 = 97 each.
    const int buttonWidth = (COLUMN_WIDTH - SPACING) / 2;
    s.fillText = s.box->AddText("", Text6g(s.fillValue).c_str(), buttonWidth);
    s.setValueButton = s.box->AddButton("Set Value", BUTTON_SET_VALUE, buttonWidth,
                                        s.fillText->GetBestSize().GetHeight());
    NewLines(*s.box, 4);
    s.box->AddButton("Load Kernel", BUTTON_LOAD, buttonWidth);
    s.box->AddButton("Save Kernel", BUTTON_SAVE, buttonWidth);
    NewLines(*s.box, 1);
    s.box->AddButton("OK", DIALOG_OK, buttonWidth);
    s.box->AddButton("Cancel", DIALOG_CANCEL, buttonWidth);
    s.box->EndColumn();

    // Written before the dialog runs, so after Cancel the caller still holds the kernel of the
    // last OK.
    if (kernel)
        *kernel = s.remembered.Copy();
    // Shows the remembered kernel with the entry of the last OK, which decides whether it can be
    // edited.
    ShowKernel(s, s.remembered, s.kernelIndex);
    RunParameterDialog(s.box);
    // Cleared after the run, so that no later call works through pointers of a finished dialog.
    s.setValueButton = nullptr;
    s.kernelChoice = nullptr;
    s.factorText = s.offsetText = s.repeatText = s.fillText = nullptr;
    s.absoluteCheck = nullptr;
    for (auto& row : s.grid)
        for (wxTextCtrl*& cell : row)
            cell = nullptr;

    if (s.result) {
        // At OK, s.current equals the remembered copy taken in AcceptFilterKernel.
        if (kernel)
            *kernel = s.current.Copy();
        if (repeat)
            *repeat = s.repeat;
        if (offset)
            *offset = s.offset;
        if (absolute)
            *absolute = s.absolute;
    }
    return s.result;
}

int InvalidTreatmentDialog(wxWindow* parent, int elements, int* replace, int* mode,
                           int* minimumValid)
{
    InvalidTreatment& s = TheInvalidTreatment();
    s.result = 0;
    s.elements = elements;
    // -1 for kernels that are not square; their minimum is then not remembered per size.
    int square = SquareKernelIndex(elements);
    s.box = NewParameterDialog(parent, kTreatmentTitle, InvalidTreatmentButtonCallback);
    s.modeRadio = s.box->AddRadioBox(kTreatmentTitle, 2, kTreatments, s.mode, 1);
    s.modeRadio->Bind(wxEVT_RADIOBOX, TreatmentSelected);
    s.box->NewLine();
    if (minimumValid) {
        // Shown minimum: for a square kernel its remembered value; otherwise elements / 2 + 1,
        // e.g. 15 elements give 8, which also becomes s.minimum.
        int shown = s.minimum;
        if (square >= 0)
            shown = s.squareMinimums[square];
        else
            s.minimum = shown = elements / 2 + 1;
        s.minimumText = s.box->AddText(kMinimumLabel, IntText(shown).c_str(), 320);
        s.box->NewLine();
    }
    s.replaceCheck = s.box->AddCheckBox(kReplaceLabel, s.replace != 0);
    // Called after the replace check box exists, since EnableTreatmentItems uses it.
    EnableTreatmentItems(s);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.minimumText = nullptr;
    s.modeRadio = nullptr;
    s.replaceCheck = nullptr;

    // Without a mode pointer nothing is written, even on OK.
    if (s.result && mode) {
        // In the rigorous mode nothing was read: the minimum of an earlier
        // call is written and stored.
        if (minimumValid)
            *minimumValid = s.minimum;
        if (square >= 0)
            s.squareMinimums[square] = s.minimum;
        if (replace)
            *replace = s.replace;
        *mode = s.mode;
    }
    return s.result;
}

int SelectiveFilterDialog(wxWindow* parent, int* size, int* repeat, double* limit,
                          int* relative, int* strict)
{
    SFD& s = TheSFD();
    s.result = 0;
    // The non-null pointers choose the variant: limit, relative and strict make the smoothing
    // filter; limit and relative the selective median; limit alone the enhancement; no limit the
    // median filter.
    bool enhancement = limit && !relative && !strict;
    const char* title = "Median Filter";
    if (limit && relative && strict)
        title = "Selective Smoothing Filter";
    else if (limit && relative)
        title = "Selective Median Filter";
    else if (enhancement)
        title = "Local Enhance Pixel Filter";

    const int width = 200;
    s.box = NewParameterDialog(parent, title, SelectiveFilterButtonCallback);
    s.sizeAndRepeat.AddItems(*s.box, repeat != nullptr, width);
    if (limit) {
        // Only the enhancement uses "Enh. Factor"; any other call with a limit, limit with strict
        // included, labels it "Smooth Limit".
        s.limitLabel = enhancement ? "Enh. Factor" : "Smooth Limit";
        s.limitText = s.box->AddText(s.limitLabel, Text6g(s.limit).c_str(), width);
        s.box->NewLine();
    }
    if (relative) {
        s.relativeCheck = s.box->AddCheckBox("Relative Smooth Limit", s.relative != 0);
        s.box->NewLine();
    }
    if (strict)
        s.strictCheck = s.box->AddCheckBox("Use Strict Filtermode", s.strict != 0);
    // The gap before the buttons is added whether or not the strict box exists.
    s.box->NewLine();
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // Clears the size and repeat widgets with the others, so the next call rebuilds them.
    s.sizeAndRepeat.ForgetItems();
    s.limitText = nullptr;
    s.relativeCheck = s.strictCheck = nullptr;

    if (s.result) {
        s.sizeAndRepeat.Write(size, repeat);
        if (limit)
            *limit = s.limit;
        if (relative)
            *relative = s.relative;
        if (strict)
            *strict = s.strict;
    }
    return s.result;
}

int AdaptiveMedianDialog(wxWindow* parent, int* size, int* repeat, double* centreWidth,
                         double* beta, double* gamma, int* minimumValid, double* deviation)
{
    AdaptiveMedian& s = TheAdaptiveMedian();
    s.result = 0;
    const int width = 300;
    s.box = NewParameterDialog(parent, "Adaptive Median Filter", AdaptiveMedianButtonCallback);
    s.sizeAndRepeat.AddItems(*s.box, repeat != nullptr, width);
    s.centreWidthText = s.box->AddText(kCentreWidthLabel, Text6g(s.centreWidth).c_str(), width);
    s.box->NewLine();
    s.betaText = s.box->AddText(kBetaLabel, Text6g(s.beta).c_str(), width);
    s.box->NewLine();
    s.gammaText = s.box->AddText(kGammaLabel, Text6g(s.gamma).c_str(), width);
    s.box->NewLine();
    s.minimumText = s.box->AddText(kMinimumValidLabel, IntText(s.minimumValid).c_str(), width);
    s.box->NewLine();
    s.deviationText = s.box->AddText(kDeviationLabel, Text6g(s.deviation).c_str(), width);
    s.box->NewLine();
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.sizeAndRepeat.ForgetItems();
    s.centreWidthText = s.betaText = s.gammaText = s.minimumText = s.deviationText = nullptr;

    if (s.result) {
        s.sizeAndRepeat.Write(size, repeat);
        if (centreWidth)
            *centreWidth = s.centreWidth;
        if (beta)
            *beta = s.beta;
        if (gamma)
            *gamma = s.gamma;
        if (minimumValid)
            *minimumValid = s.minimumValid;
        if (deviation)
            *deviation = s.deviation;
    }
    return s.result;
}

int TrigonometricFilterDialog(wxWindow* parent, int* selection, int* width, int* height,
                              int* iterations, int* mode, int* minimumValid, int* alwaysReplace,
                              int* lastIterationOnly)
{
    TrigonometricFilter& s = TheTrigonometricFilter();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Trigonometric Filter", TrigonometricFilterButtonCallback);
    s.selectionRadio = s.box->AddRadioBox("Filter Selection", 3, kTrigonometricSelections,
                                          s.selection, 1);
    s.selectionRadio->Bind(wxEVT_RADIOBOX, TrigonometricItemChanged);
    s.box->NewLine();
    // Width and height are chosen apart from FILTER_SIZE_COUNT entries, so the filter may be
    // rectangular.
    s.widthChoice = s.box->AddChoice("Filter Width ", FILTER_SIZE_COUNT, theFilterSizes,
                                     s.widthIndex);
    s.heightChoice = s.box->AddChoice("Filter Height", FILTER_SIZE_COUNT, theFilterSizes,
                                      s.heightIndex);
    s.box->NewLine();
    if (iterations) {
        s.iterationsText = s.box->AddText("Iterations", IntText(s.iterations).c_str(),
                                          TRIGONOMETRIC_WIDTH);
        s.box->NewLine();
    }
    s.modeRadio = s.box->AddRadioBox(kTreatmentTitle, 2, kTreatments, s.mode, 1);
    s.modeRadio->Bind(wxEVT_RADIOBOX, TrigonometricItemChanged);
    s.box->NewLine();
    if (minimumValid) {
        s.minimumText = s.box->AddText(kMinimumLabel, IntText(s.minimumValid).c_str(),
                                       TRIGONOMETRIC_WIDTH);
        s.box->NewLine();
    }
    s.alwaysCheck = s.box->AddCheckBox("Always Allow Replacement of Invalids by Filter Result",
                                       s.alwaysReplace != 0);
    s.alwaysCheck->Bind(wxEVT_CHECKBOX, TrigonometricItemChanged);
    s.box->NewLine();
    s.lastOnlyCheck = s.box->AddCheckBox("Allow Replacement of Invalids Only for Last Iteration",
                                         s.lastIterationOnly != 0);
    // Called only after the last check box exists, since it enables lastOnlyCheck.
    EnableTrigonometricItems(s);
    s.box->NewLine();
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.minimumText = s.iterationsText = nullptr;
    s.widthChoice = s.heightChoice = nullptr;
    s.selectionRadio = s.modeRadio = nullptr;
    s.alwaysCheck = s.lastOnlyCheck = nullptr;

    if (s.result) {
        if (selection)
            *selection = s.selection;
        // For the user kernel only the selection is written; the other outputs keep the caller's
        // values.
        if (s.selection != USER_KERNEL) {
            if (iterations)
                *iterations = s.iterations;
            if (minimumValid)
                *minimumValid = s.minimumValid;
            if (width)
                *width = s.width;
            if (height)
                *height = s.height;
            if (mode)
                *mode = s.mode;
            if (alwaysReplace)
                *alwaysReplace = s.alwaysReplace;
            if (lastIterationOnly)
                *lastIterationOnly = s.lastIterationOnly;
        }
    }
    return s.result;
}
