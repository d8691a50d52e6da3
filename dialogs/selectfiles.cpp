/*
 * Asks for a given number of files, one row each, and checks each of them on OK. SelectFilesDialog
 * loads the caller's array pointers into one static state and builds rows of an optional offset
 * field, a path field and a Browse button. It then runs the dialog and empties the per-call parts
 * of the state again. The Return handler, the Browse buttons and the OK check all work through
 * that shared state. The Browse folder and filter index stay in it from one call to the next.
 */
#include "dialogs/selectfiles.h"

#include "dialogs/dialogpattern.h"

#include "app/app.h"

#include "data/filekinds.h"
#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/shell.h"

#include <cstdio>
#include <vector>

namespace {

const char kCaption[] = "Select Files";

// Valid only while SelectFilesDialog runs, except browseFolder and filterIndex, which persist
// between calls.
struct SelectFilesState {
    ThisDialogBox* box = nullptr;
    std::vector<wxTextCtrl*> nameTexts;
    std::vector<wxTextCtrl*> offsetTexts;  // empty without offsets
    std::vector<std::string> labels;       // "Nr.  1" ...
    int result = 0;
    int n = 0;
    int typeMask = 0;
    NewString* names = nullptr;
    int* offsets = nullptr;
    // Where Browse starts next time, and the filter it showed last.
    NewString browseFolder;
    int filterIndex = 1;
};

// One state for the whole program. Its vectors are emptied and its array pointers dropped at the
// end of each dialog call.
SelectFilesState& TheSelectFiles()
{
    static SelectFilesState state;
    return state;
}

// A typed name with '/' separating its folders.
std::string RowName(const wxTextCtrl* text)
{
    std::string name = PathFieldText(text);
    // Turns the separators into '/' in place. An empty name is left as it is.
    ForwardSlashes(&name[0]);
    return name;
}

// Return in row i: the rows below take the names numbered on from it, up to
// the first name that ends in no number.
void NumberRowsBelow(int i)
{
    // Each row is derived from the text of the row just above it, which may itself have been set
    // in this loop, so the numbering runs on down the column. A null or empty result stops the
    // loop and leaves the remaining rows untouched.
    SelectFilesState& s = TheSelectFiles();
    for (int j = i + 1; j < s.n; ++j) {
        NewString next;
        next = NextNumberedFileName(PathFieldText(s.nameTexts[j - 1]).c_str());
        if (!next.data || !*next.data)
            return;
        SetPathField(s.nameTexts[j], next.data);
    }
}

bool AcceptRows(ThisDialogBox& box)
{
    SelectFilesState& s = TheSelectFiles();
    for (int i = 0; i < s.n; ++i) {
        // The typed name goes into the caller's array before any check, so rows up to a refused
        // one already hold their new names.
        std::string name = RowName(s.nameTexts[i]);
        SetOwnedText(s.names[i], name.c_str());
        const char* label = s.labels[i].c_str();
        // With FILE_GREY_IMAGE in the mask the kind is found by ThisFileKindOf, otherwise by
        // ThisFileReadIdByName. Either way it must share a bit with typeMask.
        int kind = (s.typeMask & FILE_GREY_IMAGE) ? ThisFileKindOf(name.c_str())
                                                  : ThisFileReadIdByName(name.c_str());
        if (!IsExistingFile(name.c_str()) || !(kind & s.typeMask)) {
            RefuseValue(box, kCaption, "Invalid File Selected for File %s", label);
            return false;
        }
        // Offsets are read only when the caller passed an array. Each one must be 0 or more, and
        // it is stored only after that row's file has passed.
        if (s.offsets) {
            int offset = 0;
            if (!ReadIntField(s.offsetTexts[i], offset) || offset < 0) {
                RefuseValue(box, kCaption, "Offset for File %s must be >= 0", label);
                return false;
            }
            s.offsets[i] = offset;
        }
    }
    return true;
}

void BrowseRow(ThisDialogBox& box, int k)
{
    SelectFilesState& s = TheSelectFiles();
    // The filter index goes in by pointer, so the filter last chosen is offered again next time.
    char* chosen = ThisFileDialog(&box, "Please Specify a File", &s.filterIndex,
                                  OwnedText(s.browseFolder), SelectFilesFilter(s.typeMask),
                                  FD_OPEN, nullptr);
    // Cancel or an empty choice leaves the row unchanged.
    if (!chosen || !*chosen)
        return;
    std::string name = chosen;
    ForwardSlashes(&name[0]);
    // A chosen path that does not exist is dropped without a message.
    if (!IsExistingFile(name.c_str()))
        return;
    SetOwnedText(s.names[k], name.c_str());
    SetPathField(s.nameTexts[k], name.c_str());
    // The next Browse starts in the folder of this file.
    s.browseFolder = GetDirectory(name.c_str());
}

void SelectFilesButtonCallback(ThisDialogBox& box, int clientId)
{
    SelectFilesState& s = TheSelectFiles();
    // The Browse buttons take the ids BUTTON_BROWSE to BUTTON_BROWSE + n - 1, one per row. Every
    // other id goes to OkOrCancel with AcceptRows as the check.
    if (clientId >= BUTTON_BROWSE && clientId < BUTTON_BROWSE + s.n)
        BrowseRow(box, clientId - BUTTON_BROWSE);
    else
        OkOrCancel(box, clientId, s.result, AcceptRows);
}

} // namespace

int SelectFilesDialog(wxWindow* parent, int n, NewString* names, int typeMask, int* offsets)
{
    // Without a row to ask for, or without an array to fill, no dialog is shown.
    if (n < 1 || !names)
        return 0;
    SelectFilesState& s = TheSelectFiles();
    s.result = 0;
    s.n = n;
    s.typeMask = typeMask;
    s.names = names;
    s.offsets = offsets;
    s.box = NewParameterDialog(parent, kCaption, SelectFilesButtonCallback);
    s.box->BeginGroup("Files");
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            s.box->NewLine();
        if (offsets)
            s.offsetTexts.push_back(s.box->AddText("Offset", IntText(offsets[i]).c_str(), 100));
        char label[16];
        snprintf(label, sizeof label, "Nr. %2d", i + 1);
        s.labels.push_back(label);
        char shown[600];
        // "%.590s" cuts a long stored name to 590 characters so that it fits the 600-byte buffer.
        snprintf(shown, sizeof shown, "%.590s", OwnedText(names[i]));
        wxTextCtrl* text = s.box->AddPathText(label, shown, 350, wxTE_PROCESS_ENTER);
        // Return in a path field fills the rows below it. The row index is captured by value, once
        // for each row.
        text->Bind(wxEVT_TEXT_ENTER, [i](wxCommandEvent&) { NumberRowsBelow(i); });
        s.nameTexts.push_back(text);
        AddBrowseButton(*s.box, text, BUTTON_BROWSE + i);
    }
    s.box->EndGroup();
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // The state is static, so the per-call controls and the caller's pointers are cleared before
    // returning.
    s.nameTexts.clear();
    s.offsetTexts.clear();
    s.labels.clear();
    s.names = nullptr;
    s.offsets = nullptr;
    return s.result;
}
