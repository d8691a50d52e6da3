// The progress window of long calculations: text lines, a gauge and the
// "Abort Calculation" button.  While it is up the main frame takes no input
// and Exit is disabled.
#pragma once

#include "base/strings.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <vector>

class ProgressFrame : public wxFrame {
public:
    ProgressFrame(const char* title, int lineCount, int longestLine);
    ~ProgressFrame() override;

    // The user cannot close the window, only abort.
    bool OnClose() { return false; }
    // Gives the main frame its input and Exit back (once).
    void ReleaseMainFrame();

    int aborted = 0;
    wxGauge* gauge = nullptr;
    wxButton* abortButton = nullptr;
    std::vector<wxStaticText*> lines;
    NewString title;

private:
    wxWindow* blockedFrame = nullptr;
};

// Routes the data layer's Progress calls to the progress window.
void InstallProgressWindow();
