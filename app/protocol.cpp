/*
 * Provides the protocol window: an MDI child holding one multiline text control that the data
 * layer's output is written into through WriteToProtocol, once InstallProtocolSink has run. The
 * window and control are published as globals that the destructor clears, and every writer and
 * command checks them first. The protocol commands load, save, clear, show or hide the text. The
 * "&User Edit Mode Disabled" mark decides both whether the user may edit and whether writes go to
 * the end or to the caret. saved tracks unsaved output: each write clears it, a successful save
 * sets it, and it is asked about only when the program is exiting.
 */
#include "app/protocol.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/filedialog.h"
#include "app/menus.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/seams.h"
#include "base/shell.h"
#include "base/shellfiles.h"

#include <cstdarg>
#include <cstring>
#include <string>

PrintfWindow* theProtocolWindow = nullptr;
wxTextCtrl* theProtocolText = nullptr;
NewString theProtocolFileName;
int theProtocolFilterIndex = 0;

PrintfWindow::PrintfWindow(wxMDIParentFrame* parent)
    : wxMDIChildFrame(parent, wxID_ANY, "Protocol", wxPoint(0, 0), wxSize(40, 40),
                      wxDEFAULT_FRAME_STYLE, "frame")
{
    theProtocolText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 0),
                                     wxDefaultSize, wxTE_MULTILINE | wxTE_DONTWRAP,
                                     wxDefaultValidator, "textWindow");
    SetClientSize(700, 400);
    SetIcon(ProgramIcon());
    Bind(wxEVT_CLOSE_WINDOW, &PrintfWindow::OnCloseEvent, this);
    Bind(wxEVT_ACTIVATE, &PrintfWindow::OnActivateEvent, this);
}

PrintfWindow::~PrintfWindow()
{
    // Cleared, so later writes and commands find null and do nothing.
    theProtocolText = nullptr;
    if (theProtocolWindow == this)
        theProtocolWindow = nullptr;
    if (wxTheApp && theApp().theActiveFrame == this)
        theApp().theActiveFrame = nullptr;
}

void PrintfWindow::OnMenuCommand(int id)
{
    // Save in this window runs the main frame's protocol Save As.
    if (id == M_FILE_SAVE)
        if (MainFrame* top = TopMainFrame())
            top->OnMenuCommand(M_PROTOCOL_SAVE_AS);
}

bool PrintfWindow::OnClose()
{
    // Outside exit, a close is always refused, with a notice.
    if (!theExitInProgress) {
        ThisMessageBox(this, "The Protocol Window cannot be Closed.", "Information", MSG_WARNING);
        return false;
    }
    // Yes runs Save As, and only its success sets saved. Cancel, or a cancelled Save As during
    // exit, leaves saved false, so the close is refused. No accepts losing the text.
    if (!saved) {
        int answer = ThisMessageBox(this, "Save the Protocol File Before Closing?", "Protocol",
                                    MSG_YESNOCANCEL);
        if (answer == ANSWER_YES) {
            if (MainFrame* top = TopMainFrame())
                top->OnMenuCommand(M_PROTOCOL_SAVE_AS);
        } else if (answer == ANSWER_NO) {
            saved = true;
        } else {
            saved = false;
        }
    }
    return saved;
}

bool PrintfWindow::Show(bool show)
{
    return show ? wxMDIChildFrame::Show(true) : wxWindow::Show(false);
}

void PrintfWindow::OnActivate(bool active)
{
    // The toolkit may report the deactivation after the activation of the
    // frame that took over, as it does for every child: that frame stays
    // the active one.
    if (active)
        theApp().theActiveFrame = this;
    else if (theApp().theActiveFrame == this)
        theApp().theActiveFrame = nullptr;
}

void PrintfWindow::OnCloseEvent(wxCloseEvent& event)
{
    // A forced close destroys the window even with unsaved text.
    if (event.CanVeto() && !OnClose()) {
        event.Veto();
        return;
    }
    Destroy();
}

void PrintfWindow::OnActivateEvent(wxActivateEvent& event)
{
    OnActivate(event.GetActive());
    // Skipped, so the toolkit's own activation handling still runs.
    event.Skip();
}

// True when new text goes to the end and the protocol is read-only: the
// state of "&User Edit Mode Disabled".
static bool UserEditDisabled(bool* haveMenu)
{
    MainFrame* top = TopMainFrame();
    ThisMenuBar* bar = top ? dynamic_cast<ThisMenuBar*>(top->GetMenuBar()) : nullptr;
    *haveMenu = bar != nullptr;
    return bar && bar->IsChecked(M_PROTOCOL_EDIT_DISABLED);
}

// The program writes into the text whether or not the user may edit it:
// the read-only state keeps the user's keys out, not the program's writes.
// It follows only the user's mode (its menu item, Load and Clear All), and
// a write never switches it over and back, since the toolkit lays the whole
// text out again at each switch, a time that grows with the protocol.
static void WriteToProtocol(const char* format, const char* text, size_t)
{
    if (!theProtocolText)
        return;
    wxTextCtrl* t = theProtocolText;
    if (theProtocolWindow)
        theProtocolWindow->saved = false;

    bool haveMenu = false;
    bool appendMode = UserEditDisabled(&haveMenu);
    long last = t->GetLastPosition();
    long insertion = t->GetInsertionPoint();
    long writePos = appendMode ? last : insertion;

    // Nothing is written. The caret goes to last minus the length of the caret's line, which is
    // the start of the last line when the caret is on it, so the next write overwrites that line.
    if (format[0] == '\r') {
        long x = 0, y = 0;
        long lineLength = t->PositionToXY(insertion, &x, &y) ? t->GetLineLength(y) : 0;
        t->SetInsertionPoint(last - lineLength);
    } else if (format[0] == '\b') {
        // Blank as many characters as the format has, never before the start.
        long n = long(strlen(format));
        // strlen counts every character of the format. For example, "\b\b\b" at writePos 2 blanks
        // only positions 0 and 1, and the caret ends at 0.
        if (n > writePos)
            n = writePos;
        t->Replace(writePos - n, writePos, wxString(' ', size_t(n)));
        t->SetInsertionPoint(writePos - n);
    } else {
        wxString s = FromText(text);
        long n = long(s.length());
        // Existing text is overwritten, not pushed along. For example, writing "abc" at 5 in a
        // 6-character text removes position 5 only, then inserts, giving 8 characters.
        long end = writePos + n < last ? writePos + n : last;
        if (end > writePos)
            t->Remove(writePos, end);
        t->SetInsertionPoint(writePos);
        t->WriteText(s);
    }
    // Lets the new text show while a calculation keeps running.
    if (wxTheApp)
        wxTheApp->Yield(true);
}

void InstallProtocolSink()
{
    SetProtocolSink(WriteToProtocol);
}

int ProtocolTrace(const char* format, ...)
{
    // Without "trace" on the command line, nothing is formatted and 0 is returned.
    if (!CommandLineHas("trace"))
        return 0;
    va_list args;
    va_start(args, format);
    int n = ProtocolVPrintf(format, args);
    va_end(args);
    return n;
}

static bool EditDisabled()
{
    bool haveMenu = false;
    return UserEditDisabled(&haveMenu);
}

static const char* kProtocolFilter = "Protocol Files (Protocol*)|Protocol*|All Files (*.*)|*.*";

static const char* ProtocolFileName()
{
    // On first use, the default is "Protocol" in the working folder.
    if (!theProtocolFileName.data)
        theProtocolFileName = BuildPath(theWorkingFolder.data, "Protocol", nullptr);
    return theProtocolFileName.data;
}

static void LoadProtocol()
{
    if (ThisMessageBox(theProtocolWindow,
                       "Loading a Protocol File Discards the Current Contents of the Protocol "
                       "Window.\nContinue anyway?",
                       "Warning", MSG_YESNO) != ANSWER_YES)
        return;
    NewString folder;
    folder = GetDirectory(ProtocolFileName());
    char* name = ThisFileDialog(theProtocolWindow, "Specify a Protocol File to Load",
                                &theProtocolFilterIndex, folder.data, kProtocolFilter, FD_OPEN,
                                ProtocolFileName());
    if (!name || !IsExistingFile(name) || !theProtocolText)
        return;
    NewString chosen;
    chosen = StrDupReserve(name, 0);
    // Made editable around the load and set back from the mark afterwards, whether or not the read
    // succeeded. The remembered file name changes only on success.
    theProtocolText->SetEditable(true);
    std::string text;
    if (ReadProtocolFile(chosen.data, text)) {
        theProtocolText->SetValue(FromText(text.c_str()));
        theProtocolFileName = chosen;
    } else {
        ThisMessageBox(theProtocolWindow, "An Error Occurred while Loading a Protocol File",
                       "Loading Protocol File", MSG_ERROR);
    }
    theProtocolText->SetEditable(!EditDisabled());
}

static void SaveProtocol()
{
    struct tm now = LocalTimeNow();
    char proposed[64];
    // Year, month, day, hour and minute are numeric and zero-padded, so proposed names sort by
    // time.
    snprintf(proposed, sizeof proposed, "Protocol %d-%02d-%02d %02dh%02dmin", now.tm_year + 1900,
             now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min);
    NewString path, folder;
    path = BuildPath(theCommandOpenFolder.data, proposed, nullptr);
    folder = GetDirectory(path.data);
    char* chosen = ThisFileSelector(theProtocolWindow, "Saving Protocol File", folder.data,
                                    kProtocolFilter, FD_SAVE, path.data, "");
    // Cancelling during exit leaves saved false, so OnClose refuses the close.
    if (!chosen) {
        if (theExitInProgress && theProtocolWindow)
            theProtocolWindow->saved = false;
        return;
    }
    NewString name;
    name = StrDupReserve(chosen, 0);
    std::string text = theProtocolText ? std::string(theProtocolText->GetValue().utf8_str().data())
                                       : std::string();
    FILE* file = ThisFileOpenWrite(theProtocolWindow, name.data, "wb");
    // No error box here; the open has already told the user why.
    if (!file)
        return;  // the open has told the user why
    bool saved = false;
    // Only a complete write followed by a successful close counts as saved; a short write discards
    // the file.
    if (fwrite(text.data(), 1, text.size(), file) == text.size())
        saved = ThisFileClose(file);
    else
        ThisFileDiscard(file);
    if (!saved) {
        ThisMessageBox(theProtocolWindow, "An Error Occurred while Saving the Protocol File",
                       "Saving Protocol File", MSG_ERROR);
        return;
    }
    std::string message = std::string("Protocol Saved as File  \"") + name.data + "\"";
    // The saved name becomes the default file of the next Load.
    theProtocolFileName = name;
    ThisMessageBox(theProtocolWindow, message.c_str(), "Protocol", MSG_WARNING);
    if (theProtocolWindow)
        theProtocolWindow->saved = true;
}

void ProtocolCommand(int id)
{
    switch (id) {
    case M_PROTOCOL_LOAD:
        LoadProtocol();
        break;
    case M_PROTOCOL_SAVE_AS:
        SaveProtocol();
        break;
    case M_PROTOCOL_EDIT_DISABLED:
        // The mark has already changed, so editability is read back from it.
        if (theProtocolText)
            theProtocolText->SetEditable(!EditDisabled());
        break;
    case M_PROTOCOL_VISIBLE: {
        MainFrame* top = TopMainFrame();
        ThisMenuBar* bar = top ? dynamic_cast<ThisMenuBar*>(top->GetMenuBar()) : nullptr;
        // Shows or hides the window to match the mark just toggled.
        if (theProtocolWindow && bar)
            theProtocolWindow->Show(bar->IsChecked(M_PROTOCOL_VISIBLE));
        break;
    }
    case M_PROTOCOL_CLEAR:
        if (theProtocolText) {
            // Cleared with editing allowed, then set back to match the mark.
            theProtocolText->SetEditable(true);
            theProtocolText->Clear();
            theProtocolText->SetEditable(!EditDisabled());
        }
        break;
    }
}
