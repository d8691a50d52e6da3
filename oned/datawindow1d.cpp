/*
 * The table window of 1D values and its frame, in three kinds set by mode: 2, a table of values of
 * its own; 0, an editor over another window's samples; 1, the angles of a projection list. Each
 * constructor clamps count and hands the rows to a GridPanel through Build. Editor and angle table
 * lock the parent frame through the inactive handler while open, and the destructor unlocks it. An
 * editor also registers with the DataWindow that owns the samples, so that LoseSamples cuts it
 * loose before they change. Copy, Paste, Line Graph and Save all work on the panel's cell texts,
 * committing any open edit first.
 */
#include "oned/datawindow1d.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/inactive.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/strings.h"
#include "data/filekinds.h"
#include "data/valueformat.h"
#include "dialogs/griddialogs.h"
#include "oned/lineinfo.h"

#include <wx/clipbrd.h>
#include <wx/sizer.h>

#include <algorithm>
#include <string>

namespace {

// The format of Save, kept apart from that of Save Angles.
std::string& SaveFormat()
{
    // A single static for the whole run, shared by every table window, so the format typed at one
    // Save is offered again at the next.
    static std::string format = "%.6g";
    return format;
}

}  // namespace

DataWindow1D::DataWindow1D(DoubleArray& values, const char* name) : ChildWindow(nullptr)
{
    mode = 2;
    // An array that is not Ok gives zero rows, whatever its length says.
    count = values.IsOk() ? values.length : 0;
    Build(&values);
    SetName(name, false);
    saved = 1;
}

DataWindow1D::DataWindow1D(ChildWindow* p, DoubleArray* samples, const char* name)
    : ChildWindow(p)
{
    mode = 0;
    count = samples && samples->IsOk() ? samples->length : 0;
    // Samples that another window owns are read through it: it tells the
    // editor before it replaces them.
    sampleOwner = dynamic_cast<DataWindow*>(p);
    // Only an array that is exactly the owner's data member attaches. Any other array, or a parent
    // that is not a DataWindow, leaves sampleOwner null, so the destructor detaches nothing.
    if (sampleOwner && samples == &sampleOwner->data)
        sampleOwner->AttachTable(this);
    else
        sampleOwner = nullptr;
    Build(samples);
    LockParent();
    SetName(name, false);
    saved = 1;
}

DataWindow1D::DataWindow1D(ChildWindow* p, tEntry<tomoProjection>* projections, int n)
    : ChildWindow(p)
{
    mode = 1;
    list = projections;
    // n is clamped to 0..projections->count: a negative n gives an empty table, and n = 12 over 10
    // projections gives 10 rows.
    count = projections ? std::max(0, std::min(n, projections->count)) : 0;
    Build(nullptr);
    LockParent();
    SetName(p ? p->fileName.data : nullptr, false);
    saved = 1;
}

DataWindow1D::~DataWindow1D()
{
    // Detaching first keeps the owner from calling LoseSamples on a destroyed editor.
    if (sampleOwner)
        sampleOwner->DetachTable(this);
    sampleOwner = nullptr;
    UnlockParent();
}

void DataWindow1D::Build(DoubleArray* values)
{
    auto* f = new DataFrame1D(this);
    frame = f;
    f->OnActivate(true);
    // Plain tables check no cell; the cells of editors and angle tables go through CheckAngleCell.
    GridCheck check = mode == 2 ? nullptr : CheckAngleCell;
    // The angle table passes no values, so its rows come from list alone; list is null outside
    // mode 1.
    panel = new GridPanel(f, this, count, mode == 1 ? nullptr : values, list, check);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    f->SetSizer(sizer);
    f->SetClientSize(panel->GetSize());
}

// While the table is open its parent takes no command and does not close;
// each open table counts once, so that the last one to close unlocks it.
void DataWindow1D::LockParent()
{
    // Without a parent frame or inactive handler nothing is locked and parentFrame stays null, so
    // UnlockParent does nothing later.
    if (!parent || !parent->frame || !theInactiveHandler)
        return;
    // Held as a weak reference: if the parent frame is destroyed first, UnlockParent finds null
    // and skips the Lower.
    parentFrame = parent->frame;
    theInactiveHandler->Raise(parent->frame);
}

void DataWindow1D::UnlockParent()
{
    ChildFrame* f = parentFrame;
    // Cleared before lowering, so a second call lowers the count only once.
    parentFrame = nullptr;
    if (!f || !theInactiveHandler)
        return;
    theInactiveHandler->Lower(f);
    // Still inactive means another table still holds the parent; the last one to close handles its
    // activation.
    if (theInactiveHandler->IsInactive(f))
        return;
    // The parent's tab came to the front while it was still locked and
    // swallowed that activation: it takes it now, once the table has gone.
    f->CallAfter([f] {
        wxMDIParentFrame* top = f->GetMDIParent();
        // Only while the parent is still the MDI parent's active child and not yet the app's
        // active frame, so a tab switched away meanwhile, or an activation already taken, is not
        // repeated.
        if (top && top->GetActiveChild() == f && theApp().theActiveFrame != f)
            f->OnActivate(true);
    });
}

void DataWindow1D::LoseSamples()
{
    sampleOwner = nullptr;
    // With edited null the grid no longer writes into the old samples. The window then closes from
    // a one-shot timer, after the owner's call has returned.
    if (panel)
        panel->edited = nullptr;
    if (frame)
        frame->closeTimer.StartOnce(1);
}

void DataWindow1D::SetName(const char* name, bool replaceExtension)
{
    // Only the angle table carries a title prefix.
    titlePrefix = mode == 1 ? "Projections:  " : "";
    defaultExtension = kGridFileExtension;
    ChildWindow::SetName(name, replaceExtension);
}

const char* DataWindow1D::GetFileFilter()
{
    return kGridFileFilter;
}

int DataWindow1D::SaveFile(FILE* file, const char* name)
{
    if (!panel)
        return 0;
    // Commits an open cell edit, so the cell texts read below include it.
    panel->CommitEdit();
    std::string& format = SaveFormat();
    const char* answer =
        ThisGetTextFromUser(frame, "Please Enter the C-Format String how the Ascii Data should be Saved",
                            "Saving File", format.c_str(), 1);
    // A typed format prints the values: only one that prints a single
    // double and nothing else is taken.
    if (answer && IsSafeValueFormat(answer, VALUE_DOUBLE))
        format = answer;
    // Each row is read back from its cell text through Atod, so the file holds what the grid
    // shows. A failed print or line end stops the write and returns 0.
    for (int r = 0; r < count; ++r) {
        if (fprintf(file, format.c_str(), Atod(panel->CellString(r).c_str())) < 0 ||
            fputc('\n', file) == EOF)
            return 0;
    }
    // The window takes the file's name only after every row is written.
    SetName(name, false);
    return 1;
}

DataFrame1D::DataFrame1D(DataWindow1D* w) : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
}

bool DataFrame1D::HandlesCommand(int id) const
{
    return id == M_EDIT_COPY || id == M_EDIT_PASTE || id == M_INFO_LINE_GRAPH ||
           ChildFrame::HandlesCommand(id);
}

void DataFrame1D::OnMenuCommand(int id)
{
    // Without a table or panel, every command, these three included, goes to ChildFrame.
    if (!Table() || !Table()->panel) {
        ChildFrame::OnMenuCommand(id);
        return;
    }
    switch (id) {
    case M_EDIT_COPY:
        Copy();
        break;
    case M_EDIT_PASTE:
        Paste();
        break;
    case M_INFO_LINE_GRAPH:
        LineGraph();
        break;
    default:
        ChildFrame::OnMenuCommand(id);
        break;
    }
}

void DataFrame1D::OnActivate(bool active)
{
    ChildFrame::OnActivate(active);
    if (!active || !menuBar || !window)
        return;
    // Two item groups are switched off, then only Save, Save As, Copy, Paste and Line Graph are
    // enabled again.
    menuBar->DisableItems(2000);
    menuBar->DisableItems(10000);
    for (int id : {M_FILE_SAVE, M_FILE_SAVE_AS, M_EDIT_COPY, M_EDIT_PASTE, M_INFO_LINE_GRAPH})
        menuBar->Enable(id, true);
}

void DataFrame1D::Copy()
{
    GridPanel& panel = *Table()->panel;
    // An empty table leaves the clipboard as it was.
    if (panel.count <= 0)
        return;
    panel.CommitEdit();
    // Each row's text has room for 50 characters with its line end; a
    // longer one ends the text there.
    std::string text;
    for (int r = 0; r < panel.count; ++r) {
        std::string cell = panel.CellString(r);
        // A 47-character cell (49 with its line end) is kept; a 48-character one stops the text
        // and drops every row after it.
        if (cell.size() + 2 >= 50)
            break;
        text += cell + "\r\n";
    }
    SetClipboardName(GetFileName());
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.c_str())));
        wxTheClipboard->Close();
    }
}

void DataFrame1D::Paste()
{
    GridPanel& panel = *Table()->panel;
    std::string text = ClipboardText();
    // Text without numbers, or text that parses to no values, leaves the table and its name
    // untouched.
    if (!DoubleArray::HoldsNumbers(text.c_str()))
        return;
    DoubleArray values;
    values.Parse(text.c_str());
    if (values.IsEmpty())
        return;
    panel.CommitEdit();
    // The values fill rows from the current row on, and that row is selected again afterwards.
    int start = panel.CurrentRow();
    panel.FillValues(values, start);
    panel.SelectRow(start);
    // Only a plain table takes the clipboard's name.
    if (Table()->mode == 2) {
        NewString name;
        name = StrDupReserve(GetClipboardName(), 0);
        Table()->SetName(name.data, false);
    }
}

void DataFrame1D::LineGraph()
{
    GridPanel& panel = *Table()->panel;
    panel.CommitEdit();
    // One value per row, read back from the cell texts; an empty table opens no graph.
    DoubleArray values(panel.count, false);
    if (values.IsEmpty())
        return;
    for (int r = 0; r < panel.count; ++r)
        values.items[r] = Atod(panel.CellString(r).c_str());
    values.kind = KIND_1D_DATA;
    ShowOrDiscard(new LineInfoWindow(values, GetFileName()));
}
