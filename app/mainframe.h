// The main window: the MDI parent frame with the menu bar, the button bar
// and the protocol, and the Exit road that ends the program.
#pragma once

#include "data/strings.h"

#include <wx/mdi.h>
#include <wx/timer.h>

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
    void OnSize(int width, int height);
    // Never closes directly: starts the close timer, whose tick sends Exit.
    bool OnClose();
    void OnActivate(bool) {}

    MainWindow* owner;

private:
    void Exit();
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

// Widths of the four status fields for a frame of the given width: field 0
// takes the rest (-1), then a third, an eighth and a seventh.
void StatusFieldWidths(int width, int widths[4]);
