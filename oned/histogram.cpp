/*
 * The histogram window keeps its counts in a HistogramPanel and serves Save, Copy, Refresh, and
 * the opening of the counts as a table or as a line graph. Save picks the file layout from the
 * lowered extension of the chosen name, and asks for a print format only for the two text layouts.
 * Every frame command works on the panel's data and falls back to ChildFrame when there is no
 * panel. Activation narrows the menu to these commands; deactivation releases a mouse capture the
 * canvas still holds.
 */
#include "oned/histogram.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/menus.h"
#include "base/paths.h"
#include "data/filekinds.h"
#include "data/valueformat.h"
#include "oned/datawindow.h"
#include "oned/datawindow1d.h"
#include "oned/lineinfo.h"
#include "plot/histogrampanel.h"

#include <wx/sizer.h>

#include <cctype>
#include <string>

HistogramWindow::HistogramWindow(DoubleArray& counts, const char* name) : ChildWindow(nullptr)
{
    auto* f = new HistogramFrame(this);
    frame = f;
    f->OnActivate(true);
    panel = new HistogramPanel(f, counts, nullptr);
    SetName(name, false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    f->SetSizer(sizer);
    f->SetClientSize(400, 270);
    saved = 1;
}

void HistogramWindow::SetName(const char* name, bool replaceExtension)
{
    titlePrefix = "Histogram:  ";
    defaultExtension = "XXX";
    ChildWindow::SetName(name, replaceExtension);
}

const char* HistogramWindow::GetFileFilter()
{
    const char* filter = panel ? panel->GetData().GetFileFilter() : nullptr;
    // The counts' own filter comes first; the base class filter is used when there is none or no
    // panel.
    return filter ? filter : ChildWindow::GetFileFilter();
}

int HistogramWindow::SaveFile(FILE* file, const char* name)
{
    if (!panel)
        return 0;
    NewString extension;
    extension = GetExtension(name);
    std::string ext = extension.data ? extension.data : "";
    // Lowered, so "DAT" and "dat" choose the same layout.
    for (char& c : ext)
        c = char(tolower((unsigned char)c));
    DoubleArray& values = panel->GetData();
    bool written = false;
    int result = 0;
    // For example, "counts.ASC" lowers to "asc", asks for a format, writes raw text and returns 1.
    // "counts.txt" matches no branch, writes nothing and returns 0.
    if (ext == "dat" || ext == "asc") {
        const char* answer = ThisGetTextFromUser(
            frame, "Please Enter the C-Format String how the Ascii Data should be Saved",
            "Saving File", values.GetFormat(), 1);
        // Only a format that prints exactly one double is taken; any other
        // keeps the counts' own.
        if (answer && IsSafeValueFormat(answer, VALUE_DOUBLE))
            values.SetFormat(answer);
        if (ext == "dat") {
            written = values.Write(file, FILE_ASCII, values.GetFormat(), '\n', nullptr);
            result = 2;
        } else {
            written = values.Write(file, FILE_RAW_ASCII, values.GetFormat(), '\n', "");
            result = 1;
        }
    } else if (ext == "b1d") {
        written = values.Write(file, FILE_RAW_BINARY, nullptr, '\n', nullptr);
        result = 1;
    } else if (ext == "bin") {
        written = values.Write(file, FILE_BINARY, nullptr, '\n', nullptr);
        result = 1;
    }
    if (!written)
        return 0;
    // The window is renamed only after a write that succeeded.
    SetName(name, false);
    return result;
}

HistogramFrame::HistogramFrame(HistogramWindow* w)
    : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
}

bool HistogramFrame::HandlesCommand(int id) const
{
    return id == M_EDIT_COPY || id == M_VIEW_REFRESH || id == M_INFO_LINE_DATA ||
           id == M_INFO_LINE_GRAPH || ChildFrame::HandlesCommand(id);
}

void HistogramFrame::OnMenuCommand(int id)
{
    HistogramWindow* w = Histogram();
    HistogramPanel* panel = w ? w->panel : nullptr;
    if (!panel) {
        ChildFrame::OnMenuCommand(id);
        return;
    }
    switch (id) {
    case M_EDIT_COPY:
        // Copy, Line Data and Line Graph each take the counts as they stand, under the window's
        // file name.
        CopyValuesToClipboard(panel->GetData(), GetFileName());
        break;
    case M_VIEW_REFRESH:
        panel->canvas->Redraw();
        break;
    case M_INFO_LINE_DATA:
        ShowOrDiscard(new DataWindow1D(panel->GetData(), GetFileName()));
        break;
    case M_INFO_LINE_GRAPH:
        ShowOrDiscard(new LineInfoWindow(panel->GetData(), GetFileName()));
        break;
    default:
        ChildFrame::OnMenuCommand(id);
        break;
    }
}

void HistogramFrame::OnActivate(bool active)
{
    // Without a window nothing runs, not even the base class activation.
    if (!window)
        return;
    ChildFrame::OnActivate(active);
    if (active) {
        if (!menuBar)
            return;
        // Each menu group is disabled whole, then only this window's items in it are enabled
        // again.
        menuBar->EnableItems(M_FILE_SAVE);
        menuBar->EnableItems(M_FILE_SAVE_AS);
        menuBar->DisableItems(M_EDIT);
        menuBar->EnableItems(M_EDIT_COPY);
        menuBar->DisableItems(M_VIEW);
        menuBar->EnableItems(M_VIEW_REFRESH);
        menuBar->DisableItems(M_INFO);
        menuBar->EnableItems(M_INFO_LINE_DATA);
        menuBar->EnableItems(M_INFO_LINE_GRAPH);
    } else if (HistogramPanel* panel = Histogram()->panel) {
        if (panel->canvas && panel->canvas->HasCapture())
            panel->canvas->ReleaseMouse();
    }
}
