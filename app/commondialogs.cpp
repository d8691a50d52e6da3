/*
 * Builds small modal dialogs on ThisDialogBox: a text prompt, a number check, a radio choice and a
 * list choice. Each sets a button callback that records the answer and hides the box. It then
 * shows the box, reads the answer right after Show(true) and closes the box. The text and list
 * answers live in file-level strings that stay valid until the same function is called again.
 */
#include "app/commondialogs.h"

#include "app/app.h"
#include "app/dialogbox.h"

#include "base/strings.h"
#include "base/floatingpoint.h"
#include "base/shell.h"

#include <string>

// The text dialog's result, freed when the next one is built.
static NewString theTextResult;

char* ThisGetTextFromUser(wxWindow* parent, const char* message, const char* caption,
                          const char* defaultText, int flags)
{
    // Frees the previous answer, so a pointer returned by the last call is no longer valid.
    theTextResult = static_cast<char*>(nullptr);
    ThisDialogBox* box = new ThisDialogBox(parent, caption, (flags & 2) != 0);

    // One line per message line; a final line feed adds no empty line.
    std::string all = message ? message : "";
    if (!all.empty() && all.back() == '\n')
        all.pop_back();
    wxBoxSizer* lines = new wxBoxSizer(wxVERTICAL);
    size_t start = 0;
    for (;;) {
        size_t end = all.find('\n', start);
        // The message "a\nb\n" gives the lines "a" and "b"; an empty message gives one empty line.
        std::string line = all.substr(start, end == std::string::npos ? end : end - start);
        wxStaticText* t = box->AddMessage(line.c_str());
        // Each line is taken out of the box's own sizer and gathered into one vertical column,
        // which goes at the top of the box.
        t->GetContainingSizer()->Detach(t);
        lines->Add(t);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    box->GetSizer()->Insert(0, lines, 0, wxALL, 5);
    int width = lines->GetMinSize().GetWidth();
    // The text field is as wide as the widest message line, but never narrower than 150.
    wxTextCtrl* text = box->AddText("", defaultText, width < 150 ? 150 : width);
    bool withCancel = (flags & 2) != 0;
    box->AddOkCancel(withCancel);

    bool accepted = false;
    // Both OK and Enter in the text field accept; Cancel or closing leaves the answer null.
    auto accept = [&accepted, box] {
        accepted = true;
        box->Show(false);
    };
    box->SetButtonCallback([&](ThisDialogBox& b, int id) {
        if (id == DIALOG_OK)
            accept();
        else
            b.Show(false);
    });
    text->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent&) { accept(); });
    box->Show(true);
    if (accepted)
        theTextResult = StrDupReserve(text->GetValue().utf8_str().data(), 0);
    box->Close(true);
    return theTextResult.data;
}

bool IsNumberAnswer(wxWindow* parent, const char* answer, const char* caption)
{
    if (IsTypedNumber(answer))
        return true;
    ThisMessageBox(parent, "Invalid Number Entered!", caption, MSG_ERROR);
    return false;
}

int ThisGetRadioChoice(wxWindow* parent, const char* caption, const char* boxLabel, int n,
                       char** choices, int* selection, int rows, int mode)
{
    // Returns -1 without a box when there is no selection to write or no choice to offer.
    if (!selection || n <= 0)
        return -1;
    // Only mode 2 offers Cancel.
    bool cancellable = mode == 2;
    ThisDialogBox* box = new ThisDialogBox(parent, caption, cancellable);
    // With n = 7 and rows = 3 there are 2 per row; rows of 0 puts everything in one row, and n
    // below rows gives 0, which is raised to 1.
    int perRow = rows > 0 ? n / rows : n;
    wxRadioBox* radio = box->AddRadioBox(boxLabel, n, choices, *selection,
                                         perRow > 0 ? perRow : 1);
    box->AddOkCancel(cancellable);
    int result = -1;
    box->SetButtonCallback([&](ThisDialogBox& b, int id) {
        if (id == DIALOG_OK)
            result = radio->GetSelection();
        b.Show(false);
    });
    box->Show(true);
    box->Close(true);
    // The caller's selection changes only on OK.
    if (result >= 0)
        *selection = result;
    return result;
}

static NewString theSingleChoice;

char* ThisGetSingleChoice(wxWindow* parent, const char* message, const char* caption, int n,
                          char** choices, int width, int height, int, int, bool)
{
    theSingleChoice = static_cast<char*>(nullptr);
    ThisDialogBox* box = new ThisDialogBox(parent ? parent : wxTheApp->GetTopWindow(), caption,
                                           true);
    box->AddMessage(message);
    box->NewLine();
    wxListBox* listBox = box->AddListBox("", n, choices, 0, width > 0 ? width : 200,
                                         height > 0 ? height : 150);
    box->AddOkCancel(true);
    int chosen = -1;
    box->SetButtonCallback([&](ThisDialogBox& b, int id) {
        if (id == DIALOG_OK)
            chosen = listBox->GetSelection();
        b.Show(false);
    });
    box->Show(true);
    box->Close(true);
    // No selection (-1) or an index outside the choices leaves the answer null.
    if (chosen >= 0 && chosen < n)
        theSingleChoice = StrDupReserve(choices[chosen], 0);
    return theSingleChoice.data;
}
