// The document and frame pair from which every data window derives:
// naming and titles, the Save and Save As road, the tree of parent and
// child windows, the close protocol and the menu state on activation.
#pragma once

#include "base/strings.h"

#include <wx/mdi.h>
#include <wx/timer.h>

#include <cstdio>
#include <functional>
#include <vector>

class ChildFrame;
class MainMenuBar;

// Numbers the "Noname" files of the whole run.
extern unsigned int theNonameCounter;

class ChildWindow : public wxObject {
public:
    explicit ChildWindow(ChildWindow* parent);
    ~ChildWindow() override;

    // Writes the data into the open file: 0 failed, 1 written, 2 written
    // and the file may enter the recent-file list.
    virtual int SaveFile(FILE* file, const char* name);
    virtual bool Save();
    virtual bool SaveAs();
    virtual const char* GetFileFilter();
    virtual bool CanSave();
    virtual void LogCreation();
    virtual bool Show(bool show);
    virtual void Close();
    virtual void Move(int x, int y);
    virtual void SetName(const char* name, bool replaceExtension);
    virtual void Enable(bool enable);
    virtual bool IsOk();

    void SetStatusText(const char* text, int field);
    void SetFileName(const char* name);
    // The frame's displayed title (prefix and relative name), "" without a frame.
    wxString DisplayedTitle() const;

    NewString fileName;  // full path; null until named
    bool creationLogged = false;
    bool ok = true;
    const char* defaultExtension = "";
    const char* titlePrefix = "";
    std::vector<ChildWindow*> children;  // not owned, in order of construction
    ChildWindow* parent = nullptr;
    ChildFrame* frame = nullptr;         // owns this window once set
    int named = 0;
    int saved = 0;

private:
    enum class Road { Save, SaveAs };
    bool WriteThrough(Road road, FILE* file, const char* name);
    void Unlink();
};

class CloseChildFrameTimer : public wxTimer {
public:
    explicit CloseChildFrameTimer(ChildFrame* owner) : owner(owner) {}
    void Notify() override;

private:
    ChildFrame* owner;
};

class ChildFrame : public wxMDIChildFrame {
public:
    ChildFrame(ChildWindow* window, long style, int x, int y, int width, int height,
               const char* title);
    ~ChildFrame() override;

    // The end of every frame's chain of command handlers: an id that no
    // frame of the chain carries out (the Voigt fit's) says so in a box.
    virtual void OnMenuCommand(int id);
    // Whether the chain of command handlers of this frame carries out id,
    // by the same tables that the handlers dispatch by.
    virtual bool HandlesCommand(int id) const;
    // Whether a command that the main frame carries out itself goes to this
    // frame instead while it is the active one (a file pool runs the
    // phase-shifting commands over its own files).
    virtual bool TakesMainCommand(int /*id*/) const { return false; }
    virtual void OnActivate(bool active);
    // A tab of the parent frame: hidden as a plain window (see the source).
    bool Show(bool show = true) override;
    // The title stays whole (GetTitle, the boxes' captions, the protocol,
    // the tab's tooltip); the tab shows it shortened only when it would
    // take more than half the main window's width (see the source).
    void SetTitle(const wxString& title) override;
    // Fits the tab's text anew to the main window's present width.
    void FitTabLabel();
    // Asks, saves and closes children as the close protocol says; true when
    // the frame closes.
    bool Close(bool force = false);
    bool OnClose();
    void OnSize(int width, int height);
    // The window's full file name (the displayed title is another text).
    const char* GetFileName() const;
    // A null text empties all four fields of the main frame's status line.
    void SetStatusText(const char* text, int field);
    // Empties the four fields when they hold this frame's texts, so that a
    // late deactivation or a destruction leaves another frame's texts.
    void EmptyOwnStatus();
    void SetEnabled(bool enable);

    void GetMaxClientSize(int* width, int* height) const;
    void SetMaxClientSize(int width, int height);
    // A side above its limit becomes 80 % of the limit.
    void SetClientSizeLimited(int width, int height);

    int closeConfirmed = 0;
    int maxClientWidth = 0, maxClientHeight = 0;
    int closable = 1;
    ChildWindow* window;
    MainMenuBar* menuBar;
    CloseChildFrameTimer closeTimer;

protected:
    // The box that says the command is not available, after the mark of a
    // check item is turned back.
    void NotAvailable(int id);

private:
    void OnCloseEvent(wxCloseEvent& event);
    void OnActivateEvent(wxActivateEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
};

// Every child frame alive, in the order of creation: Exit and the
// commands sent to every child walk it.
const std::vector<ChildFrame*>& ChildFrames();
// Deletes a window that will not be shown: through its frame, which owns
// it, when it has one.
void DiscardWindow(ChildWindow* window);
// Shows a window that is ok, discards any other; true when shown.
bool ShowOrDiscard(ChildWindow* window);
bool IsChildFrame(const wxWindow* frame);

// The text that the tab of a window titled title shows, the longest that
// fits: the whole title, or else its kind and the end of the file's name
// kept, the folders left out before the middle of the name (see the source).
wxString TabText(const wxString& title, const std::function<bool(const wxString&)>& fits);
