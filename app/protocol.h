// The protocol: the program's running log in one text window.
#pragma once

#include "base/strings.h"

#include <wx/mdi.h>
#include <wx/textctrl.h>

class PrintfWindow : public wxMDIChildFrame {
public:
    explicit PrintfWindow(wxMDIParentFrame* parent);
    ~PrintfWindow() override;

    void OnMenuCommand(int id);
    // The close question; true lets the window close.
    bool OnClose();
    void OnActivate(bool active);
    // A tab of the main frame: hidden as a plain window (ChildFrame::Show).
    bool Show(bool show = true) override;

    bool saved = true;  // the contents are in a file

private:
    void OnCloseEvent(wxCloseEvent& event);
    void OnActivateEvent(wxActivateEvent& event);
};

extern PrintfWindow* theProtocolWindow;
extern wxTextCtrl* theProtocolText;
extern NewString theProtocolFileName;
extern int theProtocolFilterIndex;

// Connects ProtocolPrintf of the data layer to the protocol window.
void InstallProtocolSink();

// Like ProtocolPrintf, but only when a command-line word contains "trace".
int ProtocolTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The protocol commands 1830, 1840 and 1850 of the main frame.
void ProtocolCommand(int id);
