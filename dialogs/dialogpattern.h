// What every parameter dialog shares.  A dialog is one builder function,
// one button callback and one state record:
//
// - The state record of a dialog is a function-local static, so its first
//   defaults hold before the first call without any toolkit object being
//   built, and the texts, names and masks it owns are freed at program end.
//   Its item pointers are valid only during a call.
// - The builder clears the result flag, stores the caller's bounds, makes
//   the dialog (NewParameterDialog), fills every field from the remembered
//   values, runs it (RunParameterDialog), and after OK writes the accepted
//   values through the caller's non-null pointers.  A null pointer means no
//   item, no read, no check and no write.
// - The button callback tells the buttons apart by client id.  OK reads the
//   values in the order of the items, refuses the first that fails with one
//   error box (RefuseValue) and leaves the dialog open with nothing stored;
//   when all pass it stores them, sets the result flag and hides the
//   dialog.  Cancel hides it; so does the close box.  ThisDialogBox keeps
//   the dialog disabled while the callback runs.
#pragma once

#include "app/dialogbox.h"

#include "data/arrays.h"
#include "base/strings.h"

#include <string>

// Client ids of the buttons beyond DIALOG_OK (1) and DIALOG_CANCEL (4).
enum ParameterButtonId {
    BUTTON_LOAD = 111,                 // load a kernel file or a point list
    BUTTON_SAVE = 222,                 // save a kernel file or a point list
    BUTTON_SET_VALUE = 333,            // "Set Value"
    BUTTON_NEXT = 666,                 // "Next >>"
    BUTTON_PREVIOUS = 777,             // "<< Previous"
    BUTTON_CLEAR_ENTRIES = 888,        // "Clear Entries"
    BUTTON_BROWSE = 33333,             // "Browse ..."; + i for the Browse of row i
    BUTTON_BROWSE_MAIN_FILE = 44444,   // bitmap Browse of the dialog's main file
    BUTTON_BROWSE_IMAGE_MASK = 55555,
    BUTTON_BROWSE_UNWRAP_MASK = 66666,
    BUTTON_BROWSE_FFT_MASK = 77777,
    BUTTON_SHOW = 88888,               // "Show" (preview)
};

// The modal, cancellable dialog of one call, every button handed to
// callback.
ThisDialogBox* NewParameterDialog(wxWindow* parent, const char* title,
                                  void (*callback)(ThisDialogBox& box, int clientId));

// Shows the dialog modally until its callback hides it, then closes it (the
// toolkit deletes it at idle time) and sets box to null: no item may be
// used afterwards.
void RunParameterDialog(ThisDialogBox*& box);

// OK and Cancel in a button callback: OK calls accept, which reads and
// checks the values in the order of the items and stores them when all
// pass (true) or refuses the first that fails (false, the dialog stays
// open); after a pass the result flag is set and the dialog hidden.
// Cancel hides the dialog.  Other ids are left to the dialog.
void OkOrCancel(ThisDialogBox& box, int clientId, int& result, bool (*accept)(ThisDialogBox& box));

// Return in any text field of the dialog presses OK, with OK's checks.
void ReturnPressesOk(ThisDialogBox& box);
// Return in any text field presses the button of clientId instead.
void ReturnPressesButton(ThisDialogBox& box, int clientId);

// Puts a row of two labelled fields made before the buttons into the
// columns of OK and Cancel: each label and its field take the width of a
// button.  Call after AddOkCancel.
void AlignFieldsWithButtons(ThisDialogBox& box, wxTextCtrl* first, const char* firstLabel,
                            wxTextCtrl* second, const char* secondLabel);

// Shows the error text (printf format) in a MSG_ERROR box over the
// dialog's parent, captioned caption.  The dialog stays open.
void RefuseValue(ThisDialogBox& box, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- Fields -----------------------------------------------------------------

std::string FieldText(const wxTextCtrl* field);
// A field that holds a file name (ThisDialogBox::AddPathText), by its bytes.
std::string PathFieldText(const wxTextCtrl* field);
void SetPathField(wxTextCtrl* field, const char* path);
// Number fields through the shared reader of typed numbers: false for a
// text that is not a number (an empty field included), which the dialog
// refuses with the error box of the field's range check, or where the
// field has none with RefuseNotANumber.  Ints as atol reads them,
// saturated to the int range; doubles by Atod.
bool ReadIntField(const wxTextCtrl* field, int& value);
bool ReadDoubleField(const wxTextCtrl* field, double& value);
// A double field whose range check NaN fails: a text that is no number
// reads as NaN, so that the check refuses it with the field's own box.
double ReadCheckedDoubleField(const wxTextCtrl* field);
// The refusal of a number field that has no range to state:
// "%s must be a Number" with the field's label (blanks trimmed).
void RefuseNotANumber(ThisDialogBox& box, const char* caption, const char* label);

// The text of a state's owned string ("" when it has none), and its
// replacement by a copy of text (null counts as "").
const char* OwnedText(const NewString& s);
void SetOwnedText(NewString& s, const char* text);

// "%d".
std::string IntText(int value);
// A double in a printf format of one double conversion ("%.6g",
// "%.16g").
std::string FormattedDouble(const char* format, double value);
// "%g", except that +DBL_MAX and -DBL_MAX show the text accepted for them
// ("max", "min"), so that the user sees again what was typed.
std::string DoubleText(double value, const char* acceptedText);

// A double checked against the caller's bounds: +DBL_MAX and -DBL_MAX pass
// (they stand for the maximum and minimum of the data), NaN never does.
bool PassesDoubleRange(double value, double low, double high);

// ---- Filter sizes ------------------------------------------------------------

// Filter sizes are odd: index i of a size choice stands for 2 i + 3.
int FilterSize(int index);
// "3", "5", ... "31": the entries of the width and height choices.
const int FILTER_SIZE_COUNT = 15;
extern const char* const theFilterSizes[FILTER_SIZE_COUNT];

// ---- Browse -------------------------------------------------------------------

// The bitmap Browse button (theToolBitmap) right of field, on its row and
// sized from the field's height, or larger where the toolkit's button
// needs more room to show the whole picture.
wxBitmapButton* AddBrowseButton(ThisDialogBox& box, const wxTextCtrl* field, int clientId);

// Lets the user choose a file to open and puts its full path into field;
// the file itself is read only on OK.  False when the selector was
// cancelled, or with existingOnly when the chosen file does not exist:
// the field keeps its text.
bool BrowseIntoField(ThisDialogBox& box, wxTextCtrl* field, const char* prompt,
                     const char* folder, const char* wildcard, const char* name,
                     bool existingOnly = false);

// BrowseIntoField for a mask file, starting in the folder of the file
// accepted last for the field, with that file's name proposed.
bool BrowseMaskIntoField(ThisDialogBox& box, wxTextCtrl* field, const char* prompt,
                         const NewString& accepted, bool existingOnly = false);

// ---- Protocol lines ------------------------------------------------------------

// The title of the caller's frame, "" when parent is no frame.
std::string WindowTitle(wxWindow* window);

// The first line of a dialog's record: the window's title in quotes and the
// operation.
void ProtocolDialogHeader(const char* windowTitle, const char* operation);
// One indented line naming a file by the label of its field.
void ProtocolFileLine(const char* label, const char* fileName);

// ---- Data files named in fields ---------------------------------------------------

// Reads the mask file named in field into mask; an empty field lets the
// mask reader ask for the file.  readName receives the name of the file
// that was read, which is the one to remember; both are empty when nothing
// was read.
void ReadMaskField(const wxTextCtrl* field, ByteArray& mask, NewString& readName);
