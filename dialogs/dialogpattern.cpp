/*
 * Shared helpers that the parameter dialogs build on. NewParameterDialog makes the box and
 * RunParameterDialog shows it until the button callback hides it. OkOrCancel turns OK and Cancel
 * into an accept-or-stay decision. The field readers, refusal boxes and text formatters keep every
 * dialog's reading, checking and error wording alike. The Browse helpers put a chosen path into a
 * field without reading the file, and ReadMaskField reads it once the dialog is accepted.
 */
#include "dialogs/dialogpattern.h"

#include "app/app.h"
#include "app/filedialog.h"

#include "data/filekinds.h"
#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/floatingpoint.h"
#include "base/shell.h"

#include <wx/toplevel.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

ThisDialogBox* NewParameterDialog(wxWindow* parent, const char* title,
                                  void (*callback)(ThisDialogBox& box, int clientId))
{
    // The third argument makes the box modal and cancellable. Every button press, OK and Cancel
    // included, goes to the callback.
    ThisDialogBox* box = new ThisDialogBox(parent, title, true);
    box->SetButtonCallback(callback);
    return box;
}

void RunParameterDialog(ThisDialogBox*& box)
{
    // Show blocks here until the callback hides the box. The forced Close then lets the toolkit
    // dispose of it, and nulling the caller's pointer keeps later code from touching its items.
    box->Show(true);
    box->Close(true);
    box = nullptr;
}

void OkOrCancel(ThisDialogBox& box, int clientId, int& result, bool (*accept)(ThisDialogBox& box))
{
    if (clientId == DIALOG_OK) {
        // A refused OK returns before the box is hidden, so the user can correct the field. The
        // result flag stays as it was, which the builders have cleared to 0.
        if (!accept(box))
            return;
        result = 1;
    } else if (clientId != DIALOG_CANCEL) {
        // Ids other than OK and Cancel return without hiding, so a dialog can handle its own
        // buttons before or after this call.
        return;
    }
    box.Show(false);
}

void ReturnPressesOk(ThisDialogBox& box)
{
    ReturnPressesButton(box, DIALOG_OK);
}

void ReturnPressesButton(ThisDialogBox& box, int clientId)
{
    // Return in a field reaches the dialog as a command event of the field.
    ThisDialogBox* dialog = &box;
    // The lambda captures the box's address and not the reference parameter, so it stays usable
    // after this function returns.
    box.Bind(wxEVT_TEXT_ENTER, [dialog, clientId](wxCommandEvent&) {
        wxButton* button = dialog->ButtonById(clientId);
        // A disabled box means its callback is still running, so a Return pressed meanwhile is
        // dropped rather than pressing the button a second time.
        if (!button || !dialog->IsEnabled())
            return;
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        // The button's own handler gets a real button event, so Return goes through exactly the
        // same checks as a click.
        button->GetEventHandler()->ProcessEvent(press);
    });
}

void AlignFieldsWithButtons(ThisDialogBox& box, wxTextCtrl* first, const char* firstLabel,
                            wxTextCtrl* second, const char* secondLabel)
{
    const wxButton* ok = box.ButtonById(DIALOG_OK);
    if (!ok)
        return;
    // A label stands 5 pixels left of its field and a field 10 pixels left
    // of the next label, where OK stands 5 pixels left of Cancel.
    int column = ok->GetSize().GetWidth();
    const struct {
        wxTextCtrl* field;
        const char* label;
    } fields[] = {{first, firstLabel}, {second, secondLabel}};
    for (const auto& f : fields) {
        // Example: a 90-pixel OK and a 40-pixel label leave 90 - 10 - 40 = 40 pixels for the
        // field. A width of 20 or less leaves the field at its own size.
        int width = column - 10 - box.GetTextExtent(FromText(f.label)).GetWidth();
        if (f.field && width > 20)
            f.field->SetMinSize(wxSize(width, -1));
    }
}

void RefuseValue(ThisDialogBox& box, const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The copy is needed because a va_list cannot be walked twice: the first vsnprintf only
    // measures and the second writes.
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A length of 0, or a negative one from a format error, gives a one-byte empty text, so the
    // box still opens.
    std::vector<char> text(length > 0 ? size_t(length) + 1 : 1, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    ThisMessageBox(box.GetParent(), text.data(), caption, MSG_ERROR);
}

std::string FieldText(const wxTextCtrl* field)
{
    return std::string(field->GetValue().utf8_str().data());
}

std::string PathFieldText(const wxTextCtrl* field)
{
    return PathBytes(field->GetValue());
}

void SetPathField(wxTextCtrl* field, const char* path)
{
    field->ChangeValue(ToolkitPath(path));
}

bool ReadIntField(const wxTextCtrl* field, int& value)
{
    return ReadTypedInt(FieldText(field).c_str(), &value);
}

bool ReadDoubleField(const wxTextCtrl* field, double& value)
{
    return ReadTypedDouble(FieldText(field).c_str(), &value);
}

double ReadCheckedDoubleField(const wxTextCtrl* field)
{
    // This starting value is returned whenever the text does not read as a number.
    double value = theInvalidValue;
    ReadDoubleField(field, value);
    return value;
}

void RefuseNotANumber(ThisDialogBox& box, const char* caption, const char* label)
{
    // Example: the label "Red  " is trimmed to "Red", giving "Red must be a Number". A null or
    // all-blank label gives an empty name.
    std::string name = label ? label : "";
    size_t first = name.find_first_not_of(' ');
    size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    RefuseValue(box, caption, "%s must be a Number", name.c_str());
}

const char* OwnedText(const NewString& s)
{
    return s.data ? s.data : "";
}

void SetOwnedText(NewString& s, const char* text)
{
    // A null text is copied as "", so OwnedText never sees a half-set string.
    s = StrDupReserve(text ? text : "", 0);
}

std::string IntText(int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string FormattedDouble(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

std::string DoubleText(double value, const char* acceptedText)
{
    if (SentinelSign(value))
        return acceptedText ? acceptedText : "";
    return FormattedDouble("%g", value);
}

bool PassesDoubleRange(double value, double low, double high)
{
    return SentinelSign(value) != 0 || (value >= low && value <= high);
}

int FilterSize(int index)
{
    // Example: index 0 gives 3 and index 14, the last of FILTER_SIZE_COUNT, gives 31, which
    // matches the entries of theFilterSizes.
    return 2 * index + 3;
}

const char* const theFilterSizes[FILTER_SIZE_COUNT] = {"3",  "5",  "7",  "9",  "11",
                                                       "13", "15", "17", "19", "21",
                                                       "23", "25", "27", "29", "31"};

wxBitmapButton* AddBrowseButton(ThisDialogBox& box, const wxTextCtrl* field, int clientId)
{
    int height = field->GetBestSize().GetHeight();
    // The bitmap is sized 3 and 5 pixels below the field's height so that the button fits its row.
    // An empty bitmap is used when theToolBitmap is null.
    return box.AddBitmapButton(theToolBitmap ? *theToolBitmap : wxNullBitmap, clientId,
                              height - 3, height - 5);
}

bool BrowseIntoField(ThisDialogBox& box, wxTextCtrl* field, const char* prompt,
                     const char* folder, const char* wildcard, const char* name,
                     bool existingOnly)
{
    char* chosen = ThisFileSelector(box.GetParent(), prompt, folder, wildcard, FD_OPEN, name,
                                    nullptr);
    // On a cancelled selector, an empty choice, or a missing file with existingOnly, the field
    // keeps its text.
    if (!chosen || !*chosen || (existingOnly && !IsExistingFile(chosen)))
        return false;
    SetPathField(field, chosen);
    return true;
}

std::string WindowTitle(wxWindow* window)
{
    wxTopLevelWindow* frame = dynamic_cast<wxTopLevelWindow*>(window);
    return frame ? std::string(frame->GetTitle().utf8_str().data()) : std::string();
}

bool BrowseMaskIntoField(ThisDialogBox& box, wxTextCtrl* field, const char* prompt,
                         const NewString& accepted, bool existingOnly)
{
    NewString folder;
    // With no accepted name the folder stays null, and the selector is left to choose where to
    // start.
    if (accepted.data && *accepted.data)
        folder = GetDirectory(accepted.data);
    return BrowseIntoField(box, field, prompt, folder.data, MaskFileFilter(), accepted.data,
                           existingOnly);
}

void ProtocolDialogHeader(const char* windowTitle, const char* operation)
{
    ProtocolPrintf("\n\"%s\"  %s\n", windowTitle, operation);
}

void ProtocolFileLine(const char* label, const char* fileName)
{
    ProtocolPrintf("  %s:  \"%s\"", label, fileName);
}

void ReadMaskField(const wxTextCtrl* field, ByteArray& mask, NewString& readName)
{
    NewString typed;
    SetOwnedText(typed, PathFieldText(field).c_str());
    // A null name is how the reader is told to ask.
    char* name = *typed.data ? typed.data : nullptr;
    mask.Load(name, nullptr);
    // An empty mask after Load leaves readName empty, so a failed or cancelled read never becomes
    // the remembered name.
    SetOwnedText(readName, mask.IsEmpty() ? "" : name);
}
