#include "app/childwindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/listbox.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/shell.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

unsigned int theNonameCounter = 0;

static std::vector<ChildFrame*>& Registry()
{
    static std::vector<ChildFrame*> frames;
    return frames;
}

// The frame whose texts the main frame's status fields hold; null when
// they are empty.
static ChildFrame* theStatusFrame = nullptr;

const std::vector<ChildFrame*>& ChildFrames()
{
    return Registry();
}

bool IsChildFrame(const wxWindow* frame)
{
    const std::vector<ChildFrame*>& frames = Registry();
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

void DiscardWindow(ChildWindow* window)
{
    if (!window)
        return;
    if (window->frame)
        window->frame->Destroy();
    else
        delete window;
}

bool ShowOrDiscard(ChildWindow* window)
{
    if (!window)
        return false;
    if (!window->IsOk()) {
        DiscardWindow(window);
        return false;
    }
    window->Show(true);
    return true;
}

static MainMenuBar* TheMenuBar()
{
    return theMainWindow ? theMainWindow->menuBar : nullptr;
}

static std::string Text(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

// ---- ChildWindow -----------------------------------------------------------------

ChildWindow::ChildWindow(ChildWindow* p) : parent(p)
{
    if (parent)
        parent->children.push_back(this);
}

ChildWindow::~ChildWindow()
{
    if (frame)
        frame->EmptyOwnStatus();
    else
        Unlink();
    // Children outlive their parent as windows of their own.
    for (ChildWindow* child : children)
        child->parent = nullptr;
}

void ChildWindow::Unlink()
{
    if (!parent)
        return;
    std::vector<ChildWindow*>& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent = nullptr;
}

int ChildWindow::SaveFile(FILE*, const char* name)
{
    SetName(name, false);
    return 1;
}

const char* ChildWindow::GetFileFilter()
{
    return "*.*";
}

bool ChildWindow::CanSave()
{
    return true;
}

bool ChildWindow::IsOk()
{
    return ok;
}

wxString ChildWindow::DisplayedTitle() const
{
    return frame ? frame->wxMDIChildFrame::GetTitle() : wxString();
}

void ChildWindow::LogCreation()
{
    ProtocolPrintf("\nCreated \"%s\"\n", Text(DisplayedTitle()).c_str());
}

bool ChildWindow::Show(bool show)
{
    if (!frame)
        return false;
    if (!creationLogged) {
        LogCreation();
        creationLogged = true;
    }
    bool result = frame->Show(show);
    // A window shown comes to the front: in the tabbed parent its page is
    // selected, so the user sees what was opened or made.
    if (show)
        frame->Activate();
    frame->OnActivate(true);
    return result;
}

void ChildWindow::Close()
{
    if (frame)
        frame->Close(false);
}

void ChildWindow::Move(int x, int y)
{
    if (frame)
        frame->Move(x, y);
}

void ChildWindow::Enable(bool enable)
{
    if (frame)
        frame->SetEnabled(enable);
}

void ChildWindow::SetStatusText(const char* text, int field)
{
    if (frame)
        frame->SetStatusText(text, field);
}

// A folder gets a "Noname" file in it; drive letters and network shares
// have no meaning on this system, so only an existing directory counts.
void ChildWindow::SetName(const char* name, bool replaceExtension)
{
    if (name) {
        struct stat st;
        if (stat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
            char noname[64];
            snprintf(noname, sizeof noname, "Noname%u%s", theNonameCounter++, defaultExtension);
            NewString full;
            full = BuildPath(name, noname, nullptr);
            SetFileName(full.data);
            saved = 0;
            return;
        }
        if (replaceExtension) {
            NewString bare, full;
            bare = RemoveExtension(name);
            full = StrCat2(bare.data, defaultExtension);
            SetFileName(full.data);
            return;
        }
        SetFileName(name);
        return;
    }
    if (frame)
        frame->SetTitle("");
    saved = 0;
}

void ChildWindow::SetFileName(const char* name)
{
    if (!name)
        return;
    NewString full;
    if (name[0] == '/' || name[0] == '\\')
        full = StrDupReserve(name, 0);
    else
        full = BuildPath(theWorkingFolder.data, name, nullptr);
    fileName = full;
    if (frame) {
        NewString relative;
        relative = MakeRelativePath(fileName.data, theWorkingFolder.data);
        // A line break in the name shows as in the lists: a tab of two
        // lines would make the tab bar grow.
        frame->SetTitle(FromText(titlePrefix) + ListBoxLine(relative.data));
    }
}

// Settles an open stream after SaveFile: an empty result or a failure
// leaves the target as it was (the stream writes beside it), else the new
// file takes the target's place.  Returns SaveFile's result, 0 on failure.
static int FinishSave(ChildWindow& window, FILE* file, const char* name)
{
    int result = window.SaveFile(file, name);
    struct stat st;
    bool empty = fflush(file) == 0 && fstat(fileno(file), &st) == 0 && st.st_size == 0;
    if (result == 0 || empty) {
        ThisFileDiscard(file);
        return result;
    }
    return ThisFileClose(file) ? result : 0;
}

bool ChildWindow::WriteThrough(Road road, FILE* file, const char* name)
{
    int result = FinishSave(*this, file, name);
    std::string title = Text(DisplayedTitle());
    if (result == 0) {
        ThisMessageBox(frame, "An Error Occurred While Saving the File!", title.c_str(),
                       MSG_ERROR);
        return false;
    }
    if (road == Road::Save)
        ProtocolPrintf("\n%s saved", title.c_str());
    else
        ProtocolPrintf("\n%s saved as \"%s\"", title.c_str(), fileName.data ? fileName.data : "");
    if (result == 2 && TheMenuBar() && fileName.data)
        TheMenuBar()->AddRecentFile(fileName.data);
    return true;
}

bool ChildWindow::Save()
{
    if (!CanSave())
        return true;
    NewString name;
    name = StrDupReserve(fileName.data, 0);
    FILE* file = nullptr;
    if (named) {
        file = ThisFileOpenWrite(frame, name.data, "wb");
    } else {
        char* chosen = name.data;
        file = ThisFileSave(frame, &chosen, GetFileFilter(), "wb");
        if (file && chosen != name.data)
            name = StrDupReserve(chosen, 0);
    }
    if (!file)
        return false;
    return WriteThrough(Road::Save, file, name.data);
}

bool ChildWindow::SaveAs()
{
    if (!CanSave())
        return true;
    NewString name;
    name = StrDupReserve(fileName.data, 0);
    char* chosen = name.data;
    FILE* file = ThisFileSave(frame, &chosen, GetFileFilter(), "wb");
    if (!file)
        return false;
    NewString target;
    target = StrDupReserve(chosen, 0);
    return WriteThrough(Road::SaveAs, file, target.data);
}

// ---- ChildFrame --------------------------------------------------------------------

void CloseChildFrameTimer::Notify()
{
    owner->Close(false);
}

ChildFrame::ChildFrame(ChildWindow* w, long style, int x, int y, int width, int height,
                       const char* title)
    : wxMDIChildFrame(TopMainFrame(), wxID_ANY, FromText(title), wxPoint(x, y),
                      wxSize(width, height), style, "frame"),
      window(w), menuBar(TheMenuBar()), closeTimer(this)
{
    Registry().push_back(this);
    closable = 1;
    closeConfirmed = 0;
    wxSize display = DisplaySize();
    maxClientWidth = int(0.85 * display.GetWidth());
    maxClientHeight = int(0.85 * display.GetHeight());
    SetIcon(ProgramIcon());
    wxAcceleratorEntry exitKey(wxACCEL_ALT, WXK_F4, M_FILE_EXIT);
    SetAcceleratorTable(wxAcceleratorTable(1, &exitKey));
    Bind(wxEVT_CLOSE_WINDOW, &ChildFrame::OnCloseEvent, this);
    Bind(wxEVT_ACTIVATE, &ChildFrame::OnActivateEvent, this);
    Bind(wxEVT_SIZE, &ChildFrame::OnSizeEvent, this);
    OnActivate(true);
}

ChildFrame::~ChildFrame()
{
    closeTimer.Stop();
    if (wxTheApp && theApp().theActiveFrame == this) {
        if (menuBar && theMainWindow)
            menuBar->Reset();
        theApp().theActiveFrame = nullptr;
    }
    delete window;
    window = nullptr;
    if (theStatusFrame == this)
        theStatusFrame = nullptr;
    std::vector<ChildFrame*>& frames = Registry();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

// A tab wider than the tab bar breaks GTK's layout of the bar (criticals,
// and negative sizes), and a few long ones push every other tab out of
// sight: a tab shows at most this many characters, and at most a quarter
// of the main window's width.
static const size_t kTabCharacters = 48;

// text with its middle left out, so that its beginning and its end (a file
// name's extension) stay, within kTabCharacters and width pixels as label
// lays it out; width 0 or less leaves only the characters' bound.
static wxString TabText(const wxString& text, GtkWidget* label, int width)
{
    auto fits = [label, width](const wxString& t) {
        if (t.length() > kTabCharacters)
            return false;
        if (width <= 0)
            return true;
        PangoLayout* layout = gtk_widget_create_pango_layout(label, t.utf8_str());
        int w = 0;
        pango_layout_get_pixel_size(layout, &w, nullptr);
        g_object_unref(layout);
        return w <= width;
    };
    if (fits(text))
        return text;
    const wxString mark(L"\u2026");
    for (size_t kept = std::min(text.length(), kTabCharacters) - 1; kept > 0; --kept) {
        wxString shortened = text.Left((kept + 1) / 2) + mark + text.Right(kept / 2);
        if (fits(shortened))
            return shortened;
    }
    return mark;
}

void ChildFrame::SetTitle(const wxString& title)
{
    wxMDIChildFrame::SetTitle(title);
    FitTabLabel();
}

void ChildFrame::FitTabLabel()
{
    GtkWidget* page = GetHandle();
    GtkWidget* notebook = page ? gtk_widget_get_parent(page) : nullptr;
    if (!notebook || !GTK_IS_NOTEBOOK(notebook))
        return;
    GtkWidget* label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), page);
    if (!label || !GTK_IS_LABEL(label))
        return;
    wxMDIParentFrame* top = GetMDIParent();
    int width = top ? top->GetSize().GetWidth() / 4 : 0;
    gtk_label_set_text(GTK_LABEL(label), TabText(GetTitle(), label, width).utf8_str());
}

void ChildFrame::OnMenuCommand(int id)
{
    if (!window)
        return;
    switch (id) {
    case M_FILE_CLOSE:
        Close(false);
        break;
    case M_FILE_SAVE:
        if (window->named) {
            if (window->Save())
                window->saved = 1;
            break;
        }
        [[fallthrough]];
    case M_FILE_SAVE_AS:
        if (window->SaveAs()) {
            window->saved = 1;
            window->named = 1;
        }
        break;
    case M_RENAME: {
        NewString name;
        name = StrDupReserve(window->fileName.data, 0);
        window->SetName(name.data, false);
        break;
    }
    default:
        NotAvailable(id);
        break;
    }
}

bool ChildFrame::HandlesCommand(int id) const
{
    return id == M_FILE_CLOSE || id == M_FILE_SAVE || id == M_FILE_SAVE_AS || id == M_RENAME;
}

void ChildFrame::NotAvailable(int id)
{
    // The toolkit turned the mark of a check item before the command came:
    // nothing changed, so the mark turns back.
    if (menuBar) {
        wxMenuItem* item = menuBar->FindItem(id);
        if (item && item->IsCheckable())
            menuBar->Check(id, !item->IsChecked());
    }
    if (MainFrame* top = TopMainFrame())
        top->NotAvailable(GetFileName());
}

void ChildFrame::OnActivate(bool active)
{
    if (!window)
        return;
    if (active) {
        if (menuBar)
            menuBar->Reset();
        // The frame that was in front empties the status fields on its
        // deactivation, but the toolkit reports that late (ignored below)
        // or to the protocol window: what another frame wrote goes now,
        // before this one writes its own.
        if (theStatusFrame && theStatusFrame != this)
            SetStatusText(nullptr, 0);
        theApp().theActiveFrame = this;
        if (menuBar)
            menuBar->EnableItems(M_FILE_CLOSE);
        return;
    }
    // The toolkit may report the deactivation after the activation of the
    // frame that took over: its menus and status texts stay as it set them.
    if (theApp().theActiveFrame != this) {
        EmptyOwnStatus();
        return;
    }
    theApp().theActiveFrame = nullptr;
    if (menuBar)
        menuBar->Reset();
    SetStatusText(nullptr, 0);
}

bool ChildFrame::Close(bool)
{
    std::string title = window ? Text(window->DisplayedTitle()) : std::string();
    if (!closable) {
        ThisMessageBox(this, "Window Cannot be Closed Savely.", title.c_str(), MSG_ERROR);
        return false;
    }
    if (!window)
        return true;

    bool unlink = false;
    if (!theExitInProgress) {
        // Children first: a refusal keeps this window and the rest open.
        while (!window->children.empty()) {
            ChildWindow* child = window->children.front();
            child->parent = nullptr;
            bool closed = child->frame ? child->frame->Close(false) : true;
            if (!closed) {
                child->parent = window;
                return false;
            }
            if (!window->children.empty() && window->children.front() == child)
                window->children.erase(window->children.begin());
        }
        unlink = true;
    }

    int answer = ANSWER_YES;
    bool allowed = true;
    if (!window->saved && window->CanSave()) {
        // The question is about this window: at Exit, or closing with its
        // parent, another window may be in front.
        wxMDIParentFrame* parent = GetMDIParent();
        if (parent && parent->GetActiveChild() != this)
            Activate();
    }
    if (!window->saved) {
        answer = window->CanSave() ? ThisMessageBox(this, "Save the File Before Closing?",
                                                    title.c_str(), MSG_YESNOCANCEL)
                                   : ANSWER_NO;
        if (answer == ANSWER_CANCEL)
            allowed = false;
        else if (answer == ANSWER_YES)
            allowed = window->Save();
    }
    if (!allowed) {
        closeConfirmed = 0;
        return false;
    }
    if (unlink && window->parent) {
        std::vector<ChildWindow*>& list = window->parent->children;
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        window->parent = nullptr;
    }
    closeConfirmed = 1;
    wxMDIChildFrame::Close(true);
    return true;
}

bool ChildFrame::OnClose()
{
    if (closeConfirmed)
        return true;
    closeTimer.StartOnce(1);
    return false;
}

// The toolkit's toplevel hide moves the hidden window so that it comes back
// where it was, but a tab of the parent frame is no toplevel window of the
// toolkit's, and the move of one is refused with a critical.  Its page is
// hidden as a plain window; showing goes the frame's own way.
bool ChildFrame::Show(bool show)
{
    return show ? wxMDIChildFrame::Show(true) : wxWindow::Show(false);
}

void ChildFrame::OnCloseEvent(wxCloseEvent& event)
{
    if (event.CanVeto() && !OnClose()) {
        event.Veto();
        return;
    }
    Hide();
    Destroy();
}

void ChildFrame::OnActivateEvent(wxActivateEvent& event)
{
    OnActivate(event.GetActive());
    event.Skip();
}

void ChildFrame::OnSize(int, int)
{
    if (GetSizer())
        Layout();
}

// Laid out by the frame's sizer: a single subwindow is not stretched over
// the client area as the toolkit would by default.
void ChildFrame::OnSizeEvent(wxSizeEvent& event)
{
    OnSize(event.GetSize().GetWidth(), event.GetSize().GetHeight());
}

const char* ChildFrame::GetFileName() const
{
    return window ? window->fileName.data : nullptr;
}

void ChildFrame::SetStatusText(const char* text, int field)
{
    MainFrame* top = TopMainFrame();
    if (!top || !top->GetStatusBar())
        return;
    if (!text) {
        for (int i = 0; i < 4; ++i)
            top->SetStatusText("", i);
        theStatusFrame = nullptr;
        return;
    }
    if (field >= 0 && field < 4) {
        top->SetStatusText(FromText(text), field);
        theStatusFrame = this;
    }
}

void ChildFrame::EmptyOwnStatus()
{
    if (theStatusFrame == this)
        SetStatusText(nullptr, 0);
}

void ChildFrame::SetEnabled(bool enable)
{
    Enable(enable);
    closable = enable ? 1 : 0;
    OnActivate(enable);
}

void ChildFrame::GetMaxClientSize(int* width, int* height) const
{
    *width = maxClientWidth;
    *height = maxClientHeight;
}

void ChildFrame::SetMaxClientSize(int width, int height)
{
    maxClientWidth = width;
    maxClientHeight = height;
}

void ChildFrame::SetClientSizeLimited(int width, int height)
{
    if (width > maxClientWidth)
        width = int(0.8 * maxClientWidth);
    if (height > maxClientHeight)
        height = int(0.8 * maxClientHeight);
    SetClientSize(width, height);
}
