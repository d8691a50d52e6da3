/*
 * Builds and runs the program's main window. MainWindow's constructor creates the MDI parent frame
 * with its menu bar, button bar, protocol window and four-field status line, then reads the
 * preferences and recent files from the program folder. MainFrame routes each menu id in turn: to
 * an active child window that claims it, then to the frame's own handlers, else to the active
 * protocol or child window. Every vetoable close is deferred to a one-shot CloseTimer whose tick
 * sends M_FILE_EXIT. Exit then closes the children, the protocol and the frame; the frame's
 * destructor writes the recent files and deletes its MainWindow.
 */
#include "app/mainframe.h"

#include "app/app.h"
#include "app/bitmapwindow.h"
#include "app/childwindow.h"
#include "app/buttonbar.h"
#include "app/commandids.h"
#include "app/menus.h"
#include "app/preferences.h"
#include "app/protocol.h"

#include "base/shell.h"

#include <wx/accel.h>
#include <wx/statusbr.h>

#include <gtk/gtk.h>

#include <memory>

// Set to 1 for the whole Exit pass so that close events raised meanwhile start no new timer; it is
// reset to 0 only when a window refuses to close.
int theExitInProgress = 0;
NewString theCommandOpenFolder;

// Made at the first vetoable close and reused for every later one.
static CloseTimer* theCloseTimer = nullptr;

MainFrame* TopMainFrame()
{
    // Null once the MainWindow destructor has cleared theMainWindow, which happens when the
    // frame's destructor deletes its owner.
    return theMainWindow ? theMainWindow->frame : nullptr;
}

// A forced paint draws whatever of the window waits to be painted.  A tab
// shown or brought to the front since the toolkit's last frame has not
// been measured yet: the tab bar would draw it, and the scroll arrows that
// its unmeasured label seems to call for, with sizes never given (GTK warns
// of each).  The layout due at the next frame is done first.
void LayOutBeforeThePaint(wxWindow* top)
{
    // A null top, a non-container handle or an unmapped window is left alone: there is nothing to
    // lay out for a paint yet.
    GtkWidget* window = top ? top->GetHandle() : nullptr;
    if (window && GTK_IS_CONTAINER(window) && gtk_widget_get_mapped(window))
        gtk_container_check_resize(GTK_CONTAINER(window));
}

StatusLine::StatusLine(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : wxStatusBar(parent, id, style, name)
{
}

void StatusLine::DoUpdateStatusText(int field)
{
    // The frame is laid out before the field repaints, so that no tab is drawn unmeasured.
    LayOutBeforeThePaint(GetParent());
    wxStatusBar::DoUpdateStatusText(field);
}

// The drawing-mode items in the order of theDrawModes.
static const int kDrawModeIds[DRAW_MODE_COUNT] = {M_DRAW_LINE, M_DRAW_RECTANGLE, M_DRAW_CROSSHAIRS,
                                                  M_DRAW_POLYGON, M_DRAW_POINTS};

void CheckDrawModeItems(MainMenuBar* bar)
{
    if (!bar)
        return;
    // Each mode's item is checked when its entry in theDrawModes is non-zero; a null bar is
    // ignored.
    for (int mode = 0; mode < DRAW_MODE_COUNT; ++mode)
        bar->Check(kDrawModeIds[mode], theDrawModes[mode] != 0);
}

void StatusFieldWidths(int width, int widths[4])
{
    // For a width of 1200: -1, 400, 150 and 171 (integer division), so field 0 gets the remaining
    // 479 or so.
    widths[0] = -1;
    widths[1] = width / 3;
    widths[2] = width / 8;
    widths[3] = width / 7;
}

MainWindow::MainWindow()
{
    // Set before anything else, so that TopMainFrame and the other global users find this window
    // while it is being built.
    theMainWindow = this;
    frame = new MainFrame(this);
    menuBar = new MainMenuBar;

    // Alt+F4 arrives as the menu command M_FILE_EXIT, so it takes the same route as File > Exit
    // rather than the close event.
    wxAcceleratorEntry exitKey(wxACCEL_ALT, WXK_F4, M_FILE_EXIT);
    frame->SetAcceleratorTable(wxAcceleratorTable(1, &exitKey));

    frame->SetMenuBar(menuBar);
    menuBar->Check(M_PROTOCOL_VISIBLE, true);
    menuBar->Check(M_PROTOCOL_EDIT_DISABLED, true);
    menuBar->SetDefaultPreferences();

    buttonBar = new MainButtonBar(frame);
    frame->SetToolBar(buttonBar);
    // From here on, every Enable and Check also reaches the tools; Reset below relies on this so
    // the tools match the menus.
    menuBar->buttonBar = buttonBar;

    frame->SetIcon(ProgramIcon());
    frame->Centre(wxBOTH);

    theProtocolWindow = new PrintfWindow(frame);
    theProtocolText->SetEditable(true);
    theProtocolText->SetFont(*theFonts[FONT_PROTOCOL]);

    theCommandOpenFolder = StrDupReserve(theWorkingFolder.data, 0);

    ProtocolPrintf("FENK: Protocol File\n");
    ProtocolPrintf("Working Folder \"%s\"\n\n", theWorkingFolder.data ? theWorkingFolder.data : "");
    // The button bar was built before the protocol could take this note.
    if (buttonBar->mirrorToolsLeftOut)
        ProtocolPrintf("\nDetected Monitor with Size %dx%d"
                       "\n4 Mask Buttons in Button Bar are not shown",
                       DisplaySize().GetWidth(), DisplaySize().GetHeight());

    // Reset disables the File group and re-enables only New and Open, so Exit has to be switched
    // back on afterwards.
    menuBar->Reset();
    menuBar->Enable(M_FILE_EXIT, true);
    CheckDrawModeItems(menuBar);

    // The toolkit calls OnCreateStatusBar here, which makes a StatusLine; OnSize sets the field
    // widths once sizes arrive.
    frame->CreateStatusBar(4, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");

    const std::string folder = ProgramFolder();
    // fenk.cfg in the program folder serves both as the file to read and as the name proposed for
    // saving the preferences.
    thePreferencesPath = StrDupReserve((folder + "/fenk.cfg").c_str(), 0);
    theSavePreferencesName = StrDupReserve(thePreferencesPath.data, 0);
    const char* cfg = thePreferencesPath.data ? thePreferencesPath.data : "";
    ProtocolPrintf("\nSearching for Configuration File \"%s\"", cfg);
    // Three outcomes are logged: file missing, read succeeded, or read failed.
    FilePtr cfgFile(cfg, "rb");
    if (!cfgFile.File())
        ProtocolPrintf(" - not found");
    else if (ReadPreferences(menuBar, cfgFile.File()))
        ProtocolPrintf("\nSuccess: Reading Preferences from File \"%s\"", cfg);
    else
        ProtocolPrintf("\nError: Reading Preferences from File \"%s\"", cfg);

    const std::string ini = folder + "/fenk.ini";
    ProtocolPrintf("\nSearching for Ini-File \"%s\"", ini.c_str());
    FilePtr iniFile(ini.c_str(), "rb");
    if (iniFile.File()) {
        ProtocolPrintf(" - found");
        // The recent-file list is read only when the ini file exists; otherwise it keeps its
        // initial state.
        menuBar->ReadRecentFiles(iniFile.File());
    } else {
        ProtocolPrintf(" - not found");
    }
    ProtocolPrintf("\n\n");

    frame->SetClientSize(frame->GetClientSize());
    frame->Maximize(true);
}

MainWindow::~MainWindow()
{
    // The global is cleared only while it still points at this window.
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

void MainWindow::Show(bool show)
{
    // The protocol window is shown or hidden together with the frame.
    if (theProtocolWindow)
        theProtocolWindow->Show(show);
    frame->Show(show);
}

// The frame starts at 1024x768 at the origin; MainWindow then centres and maximizes it.
MainFrame::MainFrame(MainWindow* o)
    : wxMDIParentFrame(nullptr, wxID_ANY, "Fenk", wxPoint(0, 0), wxSize(1024, 768),
                       wxDEFAULT_FRAME_STYLE, "frame"),
      owner(o)
{
    Bind(wxEVT_MENU, &MainFrame::OnMenuEvent, this);
    Bind(wxEVT_SIZE, &MainFrame::OnSizeEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnCloseEvent, this);
}

MainFrame::~MainFrame()
{
    // The recent files are saved here, so they are written whichever way the frame is destroyed.
    // The owner's frame pointer is cleared before the owner is deleted, so nothing reaches this
    // frame through it.
    if (owner && owner->menuBar)
        owner->menuBar->WriteRecentFiles();
    if (owner) {
        owner->frame = nullptr;
        delete owner;
        owner = nullptr;
    }
}

void MainFrame::OnMenuEvent(wxCommandEvent& event)
{
    OnMenuCommand(event.GetId());
}

bool MainFrame::HandlesCommand(int id)
{
    switch (id) {
    case M_FILE_EXIT:
    case M_PROTOCOL_LOAD:
    case M_PROTOCOL_SAVE_AS:
    case M_PROTOCOL_EDIT_DISABLED:
    case M_PROTOCOL_VISIBLE:
    case M_PROTOCOL_CLEAR:
    case M_DRAW_LINE:
    case M_DRAW_RECTANGLE:
    case M_DRAW_CROSSHAIRS:
    case M_DRAW_POLYGON:
    case M_DRAW_POINTS:
    case M_FILE_OPEN:
    case M_PREFERENCES_WORKING_FOLDER:
    case M_HELP_ABOUT:
    case M_SPECKLE_PHASE_OF_DIFFERENCE:
    case M_SPECKLE_SUBTRACTION:
    case M_SPECKLE_FOUR_PLUS_ONE:
    case M_HOOKS_COMBINE:
    case M_HOOKS_FIT_PREFERENCES:
        return true;
    default:
        // Phase-shift method ids count only at multiples of 100 within their range; any other id
        // in that range is not the frame's own.
        return IsPreferenceCommand(id) ||
               (id >= M_PHASE_SHIFT_FIRST_METHOD && id <= M_PHASE_SHIFT_LAST_METHOD &&
                id % 100 == 0) ||
               (id >= M_FILE_RECENT_FIRST && id <= M_FILE_RECENT_LAST) || IsWindowCommand(id);
    }
}

void MainFrame::OnMenuCommand(int id)
{
    // The application's active frame, or null when no application object exists.
    wxFrame* active = wxTheApp ? theApp().theActiveFrame : nullptr;
    // A child that claims an id takes it first, even one the frame would handle itself.
    if (active && IsChildFrame(active) && static_cast<ChildFrame*>(active)->TakesMainCommand(id)) {
        static_cast<ChildFrame*>(active)->OnMenuCommand(id);
        return;
    }
    if (!HandlesCommand(id)) {
        // The Voigt items stay enabled without a data window; no fit stands
        // behind them, so they say so either way.
        if ((id == M_VOIGT_FIT_PREFERENCES || id == M_VOIGT_START_FIT) &&
            !(active && IsChildFrame(active))) {
            NotAvailable(nullptr);
            return;
        }
        if (!active)
            return;
        // Any other id goes only to the protocol window or a child frame; other active frames get
        // nothing.
        if (active == theProtocolWindow)
            theProtocolWindow->OnMenuCommand(id);
        else if (IsChildFrame(active))
            static_cast<ChildFrame*>(active)->OnMenuCommand(id);
        return;
    }
    switch (id) {
    case M_FILE_EXIT:
        Exit();
        return;
    case M_PROTOCOL_LOAD:
    case M_PROTOCOL_SAVE_AS:
    case M_PROTOCOL_EDIT_DISABLED:
    case M_PROTOCOL_VISIBLE:
    case M_PROTOCOL_CLEAR:
        ProtocolCommand(id);
        return;
    case M_DRAW_LINE:
    case M_DRAW_RECTANGLE:
    case M_DRAW_CROSSHAIRS:
    case M_DRAW_POLYGON:
    case M_DRAW_POINTS:
        // Open windows adopt the new mode at their next left press.
        for (int mode = 0; mode < DRAW_MODE_COUNT; ++mode)
            if (kDrawModeIds[mode] == id)
                SetDrawMode(mode);
        if (owner)
            CheckDrawModeItems(owner->menuBar);
        return;
    case M_FILE_OPEN:
        Open();
        return;
    case M_PREFERENCES_WORKING_FOLDER:
        SetWorkingFolder();
        return;
    case M_HELP_ABOUT:
        About();
        return;
    case M_SPECKLE_PHASE_OF_DIFFERENCE:
    case M_SPECKLE_SUBTRACTION:
    case M_SPECKLE_FOUR_PLUS_ONE:
        // The three speckle items run the same registered role as the phase-shift methods below.
        RunRegisteredCommand(Role::PhaseShiftFromFiles, id);
        return;
    case M_HOOKS_COMBINE:
        RunRegisteredCommand(Role::CombineOneDFiles, id);
        return;
    case M_HOOKS_FIT_PREFERENCES:
        RunRegisteredCommand(Role::HooksFitPreferences, id);
        return;
    default:
        break;
    }
    if (IsPreferenceCommand(id)) {
        PreferenceCommand(id);
        return;
    }
    if (id >= M_PHASE_SHIFT_FIRST_METHOD && id <= M_PHASE_SHIFT_LAST_METHOD && id % 100 == 0) {
        RunRegisteredCommand(Role::PhaseShiftFromFiles, id);
        return;
    }
    if (id >= M_FILE_RECENT_FIRST && id <= M_FILE_RECENT_LAST) {
        OpenRecentFile(id);
        return;
    }
    // Window-making ids are tested last, after the preference, method and recent-file ranges.
    if (IsWindowCommand(id))
        MakeWindow(id);
}

// Closes every data window in turn, then the protocol window, then the
// main frame.  Any refusal ends the Exit and the program goes on; the
// windows that agreed before it stay closed.
void MainFrame::Exit()
{
    theExitInProgress = 1;
    // The loop works on a copy of the list, because closing frames changes the set of child
    // frames.
    std::vector<ChildFrame*> frames = ChildFrames();
    for (ChildFrame* frame : frames) {
        if (!IsChildFrame(frame) || frame->closeConfirmed)
            continue;  // already gone or going
        // Close(false) lets the child refuse; one refusal ends Exit and clears the flag, so a
        // later close can start the timer again.
        if (!frame->Close(false)) {
            theExitInProgress = 0;
            return;
        }
    }
    if (theProtocolWindow && !theProtocolWindow->Close(false)) {
        theExitInProgress = 0;
        return;
    }
    // Destroying the frame ends in its destructor, which writes the recent files and deletes the
    // MainWindow; the flag stays set.
    Destroy();
}

void MainFrame::OnSize(int width, int)
{
    // The tabs' texts are shortened by the width: anew when it changes.
    if (width != tabsWidth) {
        tabsWidth = width;
        for (ChildFrame* frame : ChildFrames())
            frame->FitTabLabel();
    }
    // Size events can come before the status bar is created; they still refit the tabs above.
    if (!GetStatusBar())
        return;
    int widths[4];
    StatusFieldWidths(width, widths);
    SetStatusWidths(4, widths);
}

wxStatusBar* MainFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                          const wxString& name)
{
    auto* line = new StatusLine(this, id, style, name);
    // The field count comes from the caller: 4 from MainWindow.
    line->SetFieldsCount(number);
    return line;
}

void MainFrame::OnSizeEvent(wxSizeEvent& event)
{
    // Skip lets the MDI parent still lay out its client area after this handler.
    event.Skip();
    OnSize(event.GetSize().GetWidth(), event.GetSize().GetHeight());
}

bool MainFrame::OnClose()
{
    if (!theCloseTimer)
        theCloseTimer = new CloseTimer;
    // The close is only scheduled, 1 ms later, so Exit runs outside the close event; during an
    // Exit nothing is scheduled.
    if (!theExitInProgress)
        theCloseTimer->StartOnce(1);
    return false;
}

void MainFrame::OnCloseEvent(wxCloseEvent& event)
{
    // A close that can be vetoed is always vetoed and deferred; one that cannot be vetoed destroys
    // the frame at once, asking no child.
    if (event.CanVeto()) {
        OnClose();
        event.Veto();
        return;
    }
    Destroy();
}

void CloseTimer::Notify()
{
    // Sent through OnMenuCommand, so an active child that claims M_FILE_EXIT gets it first;
    // nothing happens once the frame is gone.
    if (MainFrame* top = TopMainFrame())
        top->OnMenuCommand(M_FILE_EXIT);
}
