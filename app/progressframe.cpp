/*
 * Shows the progress window that the data layer drives through ShowProgress. The first call that
 * is not a finish creates a ProgressFrame sized to the longest text line, and later calls refresh
 * its lines, gauge and title. A finish, or a check after Abort, destroys the frame, reports the
 * end and clears the caller's handle. While the frame exists it keeps the top main frame inactive
 * and Exit disabled. ReleaseMainFrame undoes both once, called from the finish path, the close
 * handler or the destructor, whichever comes first.
 */
#include "app/progressframe.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "base/progress.h"
#include "base/seams.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstring>

static ThisMenuBar* MainMenu()
{
    MainFrame* top = TopMainFrame();
    return top ? dynamic_cast<ThisMenuBar*>(top->GetMenuBar()) : nullptr;
}

// Kept above the main frame by the window manager: a window of its own that
// fell behind the program would leave a running calculation without its
// Abort button.
ProgressFrame::ProgressFrame(const char* t, int lineCount, int longestLine)
    : wxFrame(TopMainFrame(), wxID_ANY, FromText(t), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT, "frame")
{
    title = StrDupReserve(t, 0);
    // A frame that is already busy (a box over it) is left as it is.
    MainFrame* top = TopMainFrame();
    // Only a frame that is active now is blocked. Otherwise blockedFrame stays null, so
    // ReleaseMainFrame never lowers a frame this window did not raise.
    if (top && theInactiveHandler && !theInactiveHandler->IsInactive(top)) {
        blockedFrame = top;
        theInactiveHandler->Raise(top);
        if (ThisMenuBar* bar = MainMenu())
            bar->Enable(M_FILE_EXIT, false);
    }
    SetIcon(ProgramIcon());

    wxPanel* panel = new wxPanel(this);
    if (theFonts[FONT_LABEL])
        panel->SetFont(*theFonts[FONT_LABEL]);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

    wxFont* fixed = theFonts[FONT_PROGRESS];
    int width = 400;
    if (fixed && longestLine > 0) {
        wxClientDC dc(panel);
        dc.SetFont(*fixed);
        // The width is that of longestLine blanks in the fixed font, but at least 400 pixels. For
        // example, if 60 blanks measure 480 pixels, the lines, gauge and button are all 480 wide.
        int w = dc.GetTextExtent(wxString(' ', size_t(longestLine))).GetWidth();
        width = std::max(width, w);
    }
    for (int i = 0; i < lineCount; ++i) {
        wxStaticText* line = new wxStaticText(panel, wxID_ANY,
                                              wxString(' ', size_t(std::max(longestLine, 0))),
                                              wxDefaultPosition, wxSize(width, -1),
                                              wxST_NO_AUTORESIZE);
        if (fixed)
            line->SetFont(*fixed);
        lines.push_back(line);
        column->Add(line, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    }
    column->AddSpacer(12);
    column->Add(new wxStaticText(panel, wxID_ANY, "Progress"), 0, wxLEFT | wxRIGHT, 5);
    gauge = new wxGauge(panel, wxID_ANY, 100, wxDefaultPosition, wxSize(width, 32),
                        wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
    column->Add(gauge, 0, wxALL, 5);
    abortButton = new wxButton(panel, wxID_ANY, "Abort Calculation", wxDefaultPosition,
                               wxSize(width, 28), 0, wxDefaultValidator, "button");
    if (theFonts[FONT_BUTTON])
        abortButton->SetFont(*theFonts[FONT_BUTTON]);
    // Only sets the flag; ShowProgress reads it on the next call.
    abortButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { aborted = 1; });
    column->Add(abortButton, 0, wxALL, 5);
    panel->SetSizer(column);
    FitFixedWindow(this, column);
    CentreOnScreen();
    // OnClose always refuses, so a vetoable close is ignored. Only a forced close releases the
    // main frame and destroys the window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (e.CanVeto() && !OnClose()) {
            e.Veto();
            return;
        }
        ReleaseMainFrame();
        Destroy();
    });

    gauge->SetValue(0);
    if (wxTheApp)
        wxTheApp->Yield(true);
    Show(true);
    FitFixedWindow(this, column);  // measured again with the theme applied
    CentreOnScreen();
}

ProgressFrame::~ProgressFrame()
{
    ReleaseMainFrame();
}

void ProgressFrame::ReleaseMainFrame()
{
    if (!blockedFrame)
        return;
    if (theInactiveHandler)
        theInactiveHandler->Lower(blockedFrame);
    if (ThisMenuBar* bar = MainMenu())
        bar->Enable(M_FILE_EXIT, true);
    blockedFrame = nullptr;
}

static int ShowProgress(ProgressFrame** handle, const char* title, int mode, int percent,
                        int lineCount, const char* const* lines)
{
    // lines must hold lineCount valid strings, since their lengths size the new frame.
    if (!IsProgressFinish(mode) && !*handle) {
        int longest = 0;
        for (int i = 0; i < lineCount; ++i)
            longest = std::max(longest, int(strlen(lines[i])));
        *handle = new ProgressFrame(title, lineCount, longest);
    }
    ProgressFrame* frame = *handle;
    if (frame && ScriptedProgressAbort())
        frame->aborted = 1;
    bool aborted = frame && frame->aborted;
    // ProgressReportEnd is told of an abort unless the mode is PROGRESS_UPDATE. An update after
    // Abort does not end the window; only a check or a finish does.
    if (IsProgressFinish(mode) || (mode == PROGRESS_CHECK && aborted)) {
        if (frame) {
            // The main frame takes input again now, not at the deferred
            // destruction: a box right after the calculation must work.
            frame->ReleaseMainFrame();
            frame->Destroy();
        }
        ProgressReportEnd(mode != PROGRESS_UPDATE && aborted, percent);
        *handle = nullptr;
        return 1;
    }
    // Text lines beyond those created with the frame are ignored.
    int shown = std::min<int>(lineCount, int(frame->lines.size()));
    for (int i = 0; i < shown; ++i)
        frame->lines[size_t(i)]->SetLabel(FromText(lines[i]));
    // Clamped to 0..99, so the gauge never shows full before the finish: 120 shows 99, and -5
    // shows 0.
    frame->gauge->SetValue(std::max(0, std::min(percent, 99)));
    if (wxTheApp)
        wxTheApp->Yield(true);
    // Minimised, the title carries the percentage, as in " 42%: " followed by the title.
    if (frame->IsIconized())
        frame->SetTitle(wxString::Format(" %2d%%: %s", percent, FromText(frame->title.data)));
    else
        frame->SetTitle(FromText(frame->title.data));
    return 0;
}

void InstallProgressWindow()
{
    SetProgressImpl(ShowProgress);
}
