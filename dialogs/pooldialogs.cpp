/*
 * Shows three file pool dialogs: the saving options, the in-pool subtraction and the choice of a
 * mask. Each keeps its controls and remembered values in a static struct reached through an
 * accessor, builds and runs a box, and writes the accepted values out only after OK. In the saving
 * dialog, radio events rerun two callbacks that enable or disable items according to the caller's
 * option mask and the current selections. In the mask dialog, a choice radio switches the file
 * field and the Browse button. The mask is read on OK and handed to the caller at once.
 */
#include "dialogs/pooldialogs.h"

#include "dialogs/dialogpattern.h"

#include "data/filekinds.h"
#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/shell.h"

#include <cstring>

namespace {

// Copies text into a buffer of size bytes, cut so that it fits.
void CopyCut(char* buffer, size_t size, const std::string& text)
{
    // size must be at least 1. Example: "abcdef" into 4 bytes gives "abc" followed by the
    // terminator.
    size_t n = std::min(text.size(), size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// ---- Saving options ------------------------------------------------------------

const char* const kSavingModes[] = {"Overwrite Existing File", "Save As New File"};
const char* const kNamePositions[] = {"  name*.ext ", "  *name.ext "};
const char* const kSavingFormats[] = {"Same Format", "Binary Data", "Ascii Data", "Raw Binary",
                                      "Raw Ascii"};
const char* const kImageTypes[] = {"IMAG. TEC. ITEX (.pic)", "Image (.img)",
                                   "Greyscale Bitmap (.bmp)"};

// The label orders must match the SAVE_*, FORMAT_* and image index values, because selections are
// used and stored as those constants.
struct SavingOptionsState {
    ThisDialogBox* box = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxRadioBox* nameRadio = nullptr;
    wxRadioBox* formatRadio = nullptr;
    wxRadioBox* imageRadio = nullptr;
    wxTextCtrl* tagText = nullptr;
    wxTextCtrl* formatText = nullptr;
    int result = 0;
    int optionMask = 0;
    int mode = SAVE_OVERWRITE;
    int format = FORMAT_SAME;
    int namePos = 0;
    int imageType = 1;
    char tag[SAVING_TEXT_SIZE] = "";
    char asciiFormat[SAVING_TEXT_SIZE] = "";
};

SavingOptionsState& TheSavingOptions()
{
    static SavingOptionsState state;
    return state;
}

// Every bit must be set: Has(OPTION_SAME_FORMAT | OPTION_ASCII) is false when either one is
// missing.
bool Has(int bits)
{
    return (TheSavingOptions().optionMask & bits) == bits;
}

// The image type belongs to binary data, the ASCII format to the others.
void SavingFormatCallback()
{
    SavingOptionsState& s = TheSavingOptions();
    bool binary = s.formatRadio->GetSelection() == FORMAT_BINARY;
    // The ASCII format text is usable only for a non-binary format that the mask allows; the image
    // type only for binary data that the mask allows.
    s.formatText->Enable(!binary && Has(OPTION_ASCII));
    s.imageRadio->Enable(binary && Has(OPTION_IMAGE_TYPE));
}

void SavingModeCallback()
{
    SavingOptionsState& s = TheSavingOptions();
    // The whole box is enabled first and then item by item. Binary is always offered, and both
    // ASCII forms depend on OPTION_ASCII.
    bool asNew = s.modeRadio->GetSelection() == SAVE_AS_NEW;
    if (asNew) {
        s.formatRadio->Enable(true);
        s.formatRadio->Enable(FORMAT_SAME, Has(OPTION_SAME_FORMAT));
        s.formatRadio->Enable(FORMAT_BINARY, true);
        s.formatRadio->Enable(FORMAT_ASCII, Has(OPTION_ASCII));
        s.formatRadio->Enable(FORMAT_RAW_BINARY, Has(OPTION_RAW_BINARY));
        s.formatRadio->Enable(FORMAT_RAW_ASCII, Has(OPTION_ASCII));
        // Rerun so that the text field and the image box follow the format now selected.
        SavingFormatCallback();
    } else {
        // An overwritten file keeps its format.
        s.formatRadio->Enable(false);
        // When overwriting, the ASCII format text stays available whenever the mask allows ASCII.
        s.formatText->Enable(Has(OPTION_ASCII));
        s.imageRadio->Enable(false);
    }
    s.nameRadio->Enable(asNew);
    s.tagText->Enable(asNew);
}

bool AcceptSavingOptions(ThisDialogBox& box)
{
    SavingOptionsState& s = TheSavingOptions();
    int format = s.formatRadio->GetSelection();
    // Raw formats need a confirmation. Any answer but yes returns false before anything is
    // committed, so the dialog stays open.
    if ((format == FORMAT_RAW_BINARY || format == FORMAT_RAW_ASCII) &&
        ThisMessageBox(&box,
                       "Data Saved as Raw Data Files cannot be Further Processed.\n"
                       "Continue Anyway?",
                       "Warning", MSG_YESNO) != ANSWER_YES)
        return false;
    s.mode = s.modeRadio->GetSelection();
    s.format = format;
    s.namePos = s.nameRadio->GetSelection();
    // The image type is read even when its box is disabled, so it keeps its last selection.
    s.imageType = s.imageRadio->GetSelection();
    // Both texts are cut to SAVING_TEXT_SIZE - 1 characters.
    CopyCut(s.tag, sizeof s.tag, FieldText(s.tagText));
    CopyCut(s.asciiFormat, sizeof s.asciiFormat, FieldText(s.formatText));
    return true;
}

void SavingOptionsButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheSavingOptions().result, AcceptSavingOptions);
}

// ---- In-pool subtraction --------------------------------------------------------

const char kSubtractError[] = "Error in Filepool Subtract";
const char* const kArgumentPositions[] = {"Argument is Leading File in Group",
                                          "Argument is Last File in Group"};

struct SubtractState {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* groupText = nullptr;  // null when the size is not asked
    wxRadioBox* positionRadio = nullptr;
    int result = 0;
    int lastSelection = 0;
    int groupSize = 2;
};

SubtractState& TheSubtract()
{
    static SubtractState state;
    return state;
}

bool AcceptSubtract(ThisDialogBox& box)
{
    SubtractState& s = TheSubtract();
    if (s.groupText) {
        int size = 0;
        // Example: "1" or non-numeric text is refused and "2" is accepted; the size is checked
        // only when the field was shown.
        if (!ReadIntField(s.groupText, size) || size < 2) {
            RefuseValue(box, kSubtractError, "Increment must be > 1.");
            return false;
        }
        s.groupSize = size;
    }
    // 0 means the argument is the leading file and 1 the last file of the group.
    s.lastSelection = s.positionRadio->GetSelection();
    return true;
}

void SubtractDialogButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheSubtract().result, AcceptSubtract);
}

// ---- Mask of a batch --------------------------------------------------------------

const char* const kMaskChoices[] = {"Use Mask", "Don't use Mask"};
// Matches the order of kMaskChoices, since the radio selection is compared with these values.
enum { USE_MASK, NO_MASK };

struct OMD {
    ThisDialogBox* box = nullptr;
    wxRadioBox* choiceRadio = nullptr;  // null with noChoice
    wxTextCtrl* maskText = nullptr;
    wxBitmapButton* browseButton = nullptr;
    int result = 0;
    bool noChoice = false;
    int lastChoice = USE_MASK;
    int width = 0;
    int height = 0;
    // Filled by OK and moved out to the caller at once.
    ByteArray mask;
    NewString maskName;
};

OMD& TheOMD()
{
    static OMD state;
    return state;
}

// With no choice radio the mask is always required.
bool UsesMask()
{
    OMD& s = TheOMD();
    return !s.choiceRadio || s.choiceRadio->GetSelection() == USE_MASK;
}

void OpenMaskRadioCallback()
{
    OMD& s = TheOMD();
    s.maskText->Enable(UsesMask());
    s.browseButton->Enable(UsesMask());
}

// Choosing "Don't use Mask" commits an empty mask and keeps the remembered file name.
bool AcceptMask(ThisDialogBox&)
{
    OMD& s = TheOMD();
    ByteArray mask;
    if (UsesMask()) {
        NewString name;
        ReadMaskField(s.maskText, mask, name);
        // The reader has said what went wrong, if anything.
        if (mask.IsEmpty())
            return false;
        // The name is remembered only when a mask was read, so the next call proposes it.
        s.maskName = name;
    }
    s.mask = mask;
    if (s.choiceRadio)
        s.lastChoice = s.choiceRadio->GetSelection();
    return true;
}

void BrowseMask(ThisDialogBox& box)
{
    OMD& s = TheOMD();
    BrowseMaskIntoField(box, s.maskText, "Specify a Mask File", s.maskName, true);
}

void OpenMaskButtonCallback(ThisDialogBox& box, int clientId)
{
    // Browse is handled here and leaves the dialog open; any other button goes to OK or Cancel.
    if (clientId == BUTTON_BROWSE_MAIN_FILE)
        BrowseMask(box);
    else
        OkOrCancel(box, clientId, TheOMD().result, AcceptMask);
}

} // namespace

int FilePoolSavingOptionsDialog(wxWindow* parent, int* mode, int* format, int* namePos,
                                int* imageType, char* tag, char* asciiFormat, int optionMask,
                                const char* outputFolder)
{
    SavingOptionsState& s = TheSavingOptions();
    s.result = 0;
    // A non-empty output folder removes the overwrite option whatever the caller passed.
    if (outputFolder && *outputFolder)
        optionMask &= ~OPTION_OVERWRITE;
    s.optionMask = optionMask;
    s.box = NewParameterDialog(parent, "Saving Options For File Pool",
                               SavingOptionsButtonCallback);
    s.modeRadio = s.box->AddRadioBox("Saving Mode", 2, kSavingModes, s.mode, 1);
    s.nameRadio = s.box->AddRadioBox("New Filename", 2, kNamePositions, s.namePos, 1);
    s.box->NewLine();
    s.formatRadio = s.box->AddRadioBox("Saving Format", 5, kSavingFormats, s.format, 1);
    s.imageRadio = s.box->AddRadioBox("Binary Image File Type", 3, kImageTypes, s.imageType, 1);
    s.box->NewLine();
    s.tagText = s.box->AddText("* in New Filename", tag ? tag : "");
    s.formatText = s.box->AddText("Ascii Format String", asciiFormat ? asciiFormat : "");
    s.box->AddOkCancel();
    // With overwriting not allowed, "Save As New File" is preselected and the overwrite item is
    // disabled.
    if (!(optionMask & OPTION_OVERWRITE)) {
        s.modeRadio->SetSelection(SAVE_AS_NEW);
        s.modeRadio->Enable(SAVE_OVERWRITE, false);
    }
    if (!(optionMask & OPTION_IMAGE_TYPE))
        s.imageRadio->Enable(false);
    // Unless both same-format and ASCII are allowed, binary is preselected.
    if (!Has(OPTION_SAME_FORMAT | OPTION_ASCII))
        s.formatRadio->SetSelection(FORMAT_BINARY);
    // The lambdas capture nothing; the callbacks reach the controls through the static state.
    s.modeRadio->Bind(wxEVT_RADIOBOX, [](wxCommandEvent&) { SavingModeCallback(); });
    s.formatRadio->Bind(wxEVT_RADIOBOX, [](wxCommandEvent&) { SavingFormatCallback(); });
    // The mode has the last word: an overwritten file offers no image type.
    SavingFormatCallback();
    SavingModeCallback();
    RunParameterDialog(s.box);
    s.modeRadio = s.nameRadio = s.formatRadio = s.imageRadio = nullptr;
    s.tagText = s.formatText = nullptr;

    // Each output is written only when its pointer is non-null; tag and asciiFormat must hold
    // SAVING_TEXT_SIZE bytes.
    if (s.result) {
        if (mode)
            *mode = s.mode;
        if (format)
            *format = s.format;
        if (namePos)
            *namePos = s.namePos;
        if (imageType)
            *imageType = s.imageType;
        if (tag)
            CopyCut(tag, SAVING_TEXT_SIZE, s.tag);
        if (asciiFormat)
            CopyCut(asciiFormat, SAVING_TEXT_SIZE, s.asciiFormat);
    }
    return s.result;
}

int FilePoolSubtractDialog(wxWindow* parent, int* groupSize, char* argumentLast)
{
    SubtractState& s = TheSubtract();
    s.result = 0;
    s.box = NewParameterDialog(parent, "In-FilePool Subtraction", SubtractDialogButtonCallback);
    // A null groupSize leaves out the field, and the accept function then skips its check.
    if (groupSize) {
        s.groupText =
            s.box->AddText("Subtraction Group Size (i)", IntText(s.groupSize).c_str(), 230);
        s.box->NewLine();
    }
    // The position radio always starts at the first choice, whatever was chosen last.
    s.positionRadio = s.box->AddRadioBox("Argument Position", 2, kArgumentPositions, 0, 1);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.groupText = nullptr;
    s.positionRadio = nullptr;

    if (s.result) {
        if (groupSize)
            *groupSize = s.groupSize;
        if (argumentLast)
            *argumentLast = s.lastSelection == 1 ? 1 : 0;
    }
    return s.result;
}

int OpenMaskDialog(wxWindow* parent, ByteArray* mask, int width, int height, bool noChoice,
                   const char* title)
{
    OMD& s = TheOMD();
    s.result = 0;
    s.noChoice = noChoice;
    s.width = width;
    s.height = height;
    // A null title gives an empty caption.
    s.box = NewParameterDialog(parent, title ? title : "", OpenMaskButtonCallback);
    if (!noChoice) {
        s.choiceRadio = s.box->AddRadioBox("", 2, kMaskChoices, s.lastChoice, 2);
        s.choiceRadio->SetMinSize(wxSize(280, -1));
        s.choiceRadio->Bind(wxEVT_RADIOBOX, [](wxCommandEvent&) { OpenMaskRadioCallback(); });
        s.box->NewLine();
    }
    s.maskText = s.box->AddPathText("Mask File", OwnedText(s.maskName), 248);
    s.browseButton = AddBrowseButton(*s.box, s.maskText, BUTTON_BROWSE_MAIN_FILE);
    s.box->AddOkCancel();
    // Sets the initial enabled state of the field and the button from the preselected choice.
    OpenMaskRadioCallback();
    RunParameterDialog(s.box);
    s.choiceRadio = nullptr;
    s.maskText = nullptr;
    s.browseButton = nullptr;

    // The mask goes to the caller only after OK and with a non-null pointer. The static copy is
    // cleared either way so that it does not keep the mask data until the next call.
    if (s.result && mask)
        *mask = s.mask;
    s.mask.Clear();
    return s.result;
}
