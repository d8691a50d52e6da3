// The toolkit side of ThisMessageBox: a modal box over the parent, which is
// inactive while the box is up.
#include "app/app.h"
#include "app/inactive.h"
#include "app/messagebox.h"

#include "base/seams.h"
#include "base/shell.h"

#include <wx/msgdlg.h>

static long BoxStyle(int kind)
{
    switch (kind) {
    // MSG_WARNING gets the information icon, not the warning one. A kind not listed gets a plain
    // OK box with no icon.
    case MSG_WARNING: return wxOK | wxICON_INFORMATION;
    case MSG_YESNOCANCEL: return wxYES_NO | wxCANCEL | wxICON_QUESTION;
    case MSG_YESNO: return wxYES_NO | wxICON_QUESTION;
    case MSG_ATTENTION: return wxOK | wxICON_EXCLAMATION;
    case MSG_ERROR: return wxOK | wxICON_ERROR;
    default: return wxOK;
    }
}

static int AnswerCode(int id)
{
    // Any result other than Cancel, Yes or No, such as wxID_OK, counts as ANSWER_OK.
    switch (id) {
    case wxID_CANCEL: return ANSWER_CANCEL;
    case wxID_YES: return ANSWER_YES;
    case wxID_NO: return ANSWER_NO;
    default: return ANSWER_OK;
    }
}

static int ShowMessageBox(const void* parent, const char* text, const char* caption, int kind)
{
    // With no parent given, the box is owned by the application's top window, if there is one.
    wxWindow* owner = parent ? static_cast<wxWindow*>(const_cast<void*>(parent))
                             : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    // The owner stays inactive for the whole call, the scripted path included.
    InactiveScope busy(owner);
    if (MessageScriptActive())
        return ScriptedMessageAnswer(kind, caption, text);
    wxMessageDialog box(owner, FromText(text), FromText(caption), BoxStyle(kind));
    return AnswerCode(box.ShowModal());
}

void InstallMessageBoxes()
{
    SetMessageBoxImpl(ShowMessageBox);
}
