// The main window: the MDI parent frame with the menu bar, the button bar
// and the protocol, and the Exit road that ends the program.
#pragma once

#include "app/roles.h"
#include "base/strings.h"

#include <wx/mdi.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

class ChildWindow;
class MainButtonBar;
class MainFrame;
class MainMenuBar;

class MainWindow : public wxObject {
public:
    MainWindow();
    ~MainWindow() override;
    void Show(bool show);

    MainFrame* frame = nullptr;
    MainMenuBar* menuBar = nullptr;      // owned by the frame
    MainButtonBar* buttonBar = nullptr;  // owned by the frame as its tool bar
};

class MainFrame : public wxMDIParentFrame {
public:
    explicit MainFrame(MainWindow* owner);
    ~MainFrame() override;

    virtual void OnMenuCommand(int id);
    // The ids that the main frame carries out itself; every other id goes
    // to the active window.
    static bool HandlesCommand(int id);
    void OnSize(int width, int height);
    // Never closes directly: starts the close timer, whose tick sends Exit.
    bool OnClose();
    void OnActivate(bool) {}
    // The box of a command whose window or dialog is not built in.
    void NotAvailable(const char* caption);
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

    MainWindow* owner;

private:
    int tabsWidth = -1;  // the width the tabs' texts were shortened for
    void Exit();
    // The commands of the main frame beyond Exit and the protocol.
    void Open();
    void OpenRecentFile(int id);
    void OpenByKind(int kind);
    void MakeWindow(int id);
    void SetWorkingFolder();
    void About();
    // A command that a window library registered for its role, or "not
    // available yet" without one.
    void RunRegisteredCommand(Role role, int id);
    void OnMenuEvent(wxCommandEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnCloseEvent(wxCloseEvent& event);
};

class CloseTimer : public wxTimer {
public:
    void Notify() override;
};

extern int theExitInProgress;
// Start folder of the Open dialog and folder of the proposed protocol name:
// the working folder at start, then the folder of each file opened.
extern NewString theCommandOpenFolder;

// The program's main frame, or null before it exists and after Exit.
MainFrame* TopMainFrame();

// Lays out the shown toplevel window top now, as the toolkit would at its
// next frame: for a paint forced before then (wxWindow::Update).
void LayOutBeforeThePaint(wxWindow* top);

// The main frame's status line.  It paints a new text at once (the toolkit's
// status bar does, so that a long calculation shows its progress there),
// whoever sets it: the windows, and the toolkit itself with the help texts
// of tools and menu items; the frame is laid out first.
class StatusLine : public wxStatusBar {
public:
    StatusLine(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxSTB_DEFAULT_STYLE,
               const wxString& name = wxStatusLineNameStr);

protected:
    void DoUpdateStatusText(int field) override;
};

// True for the File > New ids and the opening ids, whose windows are made
// by role (app/roles.h).
bool IsWindowCommand(int id);

// The parameter dialogs that phase shifting asks, registered by the
// dialog library; an unregistered one answers as a Cancel.  Their
// arguments are those of SpecklePhaseShiftDialog, PhaseFilterOptionsDialog
// and FilterKernelDialog.
class FilterKernel;
using SpecklePhaseShiftDialogHook = int (*)(wxWindow* parent, int rows, const char* const* labels,
                                            NewString* names, const char** maskName,
                                            int* applyMask, double* substitute,
                                            double* minVisibility, int* minRange, int mode,
                                            int* subtraction, int* width, int* height,
                                            int* minValid, int* filePoolMode);
using PhaseFilterOptionsDialogHook = int (*)(wxWindow* parent, char filePool, int* mode,
                                             int* repeats, int* width, int* height,
                                             int* filterMode, int* iterations, int* filePoolMode);
using FilterKernelDialogHook = int (*)(wxWindow* parent, FilterKernel* kernel, int* repeat,
                                       double* offset, char* absolute);
struct PhaseShiftDialogHooks {
    SpecklePhaseShiftDialogHook speckle = nullptr;
    PhaseFilterOptionsDialogHook filterOptions = nullptr;
    FilterKernelDialogHook kernel = nullptr;
};
void RegisterPhaseShiftDialogs(const PhaseShiftDialogHooks& hooks);
const PhaseShiftDialogHooks& ThePhaseShiftDialogs();

// Checks the five drawing-mode items (and so their tools) from theDrawModes.
void CheckDrawModeItems(MainMenuBar* bar);

// Widths of the four status fields for a frame of the given width: field 0
// takes the rest (-1), then a third, an eighth and a seventh.
void StatusFieldWidths(int width, int widths[4]);
