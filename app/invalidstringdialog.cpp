/*
 * Asks for the substitution text in a box, refuses a text of blanks only, and keeps the accepted
 * text, cut to fit the caller's buffer, as the next call's default before copying it out on OK.
 */
#include "app/invalidstringdialog.h"

#include "app/dialogbox.h"

#include "base/shell.h"

#include <cstring>
#include <string>

// The text accepted last, shown by the next call.
static std::string theAcceptedSubstitute;

// Cuts text to at most limit bytes without splitting a UTF-8 character.
static std::string CutText(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // Steps back over UTF-8 continuation bytes, so the cut falls on a character's first byte:
    // "abé" is a b C3 A9, and limit 3 lands on A9, so the result is "ab".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

static bool OnlyBlanks(const std::string& text)
{
    // The empty text is not refused here.
    return !text.empty() && text.find_first_not_of(' ') == std::string::npos;
}

int InvalidStringDialog(wxWindow* parent, char* out)
{
    ThisDialogBox* box = new ThisDialogBox(parent, "Substitution String for Invalids", true);
    wxTextCtrl* text = box->AddText("Substitution String", theAcceptedSubstitute.c_str(), 200);
    box->AddOkCancel();
    int result = 0;
    box->SetButtonCallback([&](ThisDialogBox& b, int id) {
        if (id == DIALOG_OK) {
            std::string value(text->GetValue().utf8_str().data());
            if (OnlyBlanks(value)) {
                ThisMessageBox(parent, "String must not exit only of Spaces.",
                               "Error in Preferences - Substitution of Invalids", MSG_ERROR);
                // Returning without hiding the box leaves it open for another answer.
                return;
            }
            // One byte less than the buffer leaves room for the NUL that the copy below takes
            // along.
            theAcceptedSubstitute = CutText(value, INVALID_SUBSTITUTE_SIZE - 1);
            result = 1;
        }
        b.Show(false);
    });
    box->Show(true);
    box->Close(true);
    if (result && out)
        memcpy(out, theAcceptedSubstitute.c_str(), theAcceptedSubstitute.size() + 1);
    return result;
}
