/*
 * Implements the multiline graph: a window holding up to kMaxCurves curves, its frame's menu
 * commands, the plot canvas, the legend area below it and a popup menu on legend entries. Curves
 * enter through AddLine (used by paste and by the add-files commands), which takes the data, makes
 * a ColourMessage entry in the colour of the next place and calls Refit. Refit quantises every
 * curve over the shared yMin..yMax and lays the window out again. Curves leave through their
 * legend entries: a left double click extracts one, and the popup's Delete calls RemoveLine, which
 * rotates the colour table so the remaining curves keep their colours. The canvas's ready flag
 * decides whether Paint draws anything; Layout clears it and then sets it from the frame's
 * visibility, and theMultiLineTarget is the single global naming the graph that collects clicked
 * 1D data.
 */
#include "oned/multiline.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/inactive.h"
#include "app/menus.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "data/valueformat.h"
#include "dialogs/selectfiles.h"
#include "oned/datawindow.h"
#include "oned/lineinfo.h"
#include "oned/projection.h"

#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Set and cleared by ToggleCollecting, and cleared by OnActivate when the graph is full and by the
// destructor, so it never names a destroyed graph.
MultiLineWindow* theMultiLineTarget = nullptr;

namespace {

// The graph's own menu ids; HandlesCommand claims them together with M_MULTILINE_ADD and the edit
// and view ids.
enum {
    M_MULTILINE_ADD_FILES = 10212,
    M_MULTILINE_ADD_N_FILES = 10213,
    M_MULTILINE_CLEAR = 10220,
    M_ADD_TOOL = 13100,
};

// The plot's bottom row: a display value d is drawn at y = kBase - d.
const int kBase = 285;

// Falls back to the toolkit's normal font when the label font slot is empty; legend sizing and
// legend painting both use this font, so text and window size agree.
const wxFont& LabelFont()
{
    return theFonts[FONT_LABEL] ? *theFonts[FONT_LABEL] : *wxNORMAL_FONT;
}

// The marker colour comes from the colour table, or a fixed grey when that slot is empty; the
// static local keeps the returned reference valid after the call.
const wxColour& Grey()
{
    static const wxColour grey(128, 128, 128);
    return theColours[COLOUR_GREY] ? *theColours[COLOUR_GREY] : grey;
}

// The kinds that Extract reopens in a projection window rather than in a line graph.
bool IsProjectionKind(int kind)
{
    return kind == KIND_PROJECTION || kind == KIND_ABEL_INTEGRAL ||
           kind == KIND_ABEL_RECONSTRUCTION;
}

} // namespace

// ---- ColourMessage ----------------------------------------------------------------

ColourMessage::ColourMessage(wxWindow* parent, const char* text, const wxColour& c)
    : wxWindow(parent, wxID_ANY), colour(c)
{
    // The name is copied into the entry, and a null name becomes an empty one.
    name = StrDupReserve(text ? text : "", 0);
    SetBackgroundColour(parent->GetBackgroundColour());
    // The window is sized to the text in the label font, at least 1 by 1, so an entry with an
    // empty name is still a valid window.
    int w = 0, h = 0;
    GetTextExtent(FromText(name.data), &w, &h, nullptr, nullptr, &LabelFont());
    SetSize(std::max(w, 1), std::max(h, 1));
    // All the mouse events of interest go to one handler, which sorts them by kind.
    Bind(wxEVT_PAINT, &ColourMessage::OnPaintEvent, this);
    Bind(wxEVT_LEFT_DOWN, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DCLICK, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DOWN, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_UP, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DCLICK, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_MOTION, &ColourMessage::OnMouseEvent, this);
    Bind(wxEVT_ENTER_WINDOW, &ColourMessage::OnMouseEvent, this);
}

void ColourMessage::SetColour(const wxColour& c)
{
    colour = c;
    Refresh();
}

void ColourMessage::OnPaintEvent(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(LabelFont());
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(colour);
    dc.DrawText(FromText(name.data), 0, 0);
}

// A left double click extracts this entry's curve, and a right press or right double click opens
// the graph's popup on this entry. Any other bound event sets the hand cursor unless the
// application is busy, and shows the hint.
void ColourMessage::OnMouseEvent(wxMouseEvent& event)
{
    // window is null once DropLegend has detached the entry, so events that arrive for an entry
    // waiting for deletion do nothing.
    MultiLineWindow* w = window;
    if (!w)
        return;
    if (event.LeftDClick()) {
        // The index is looked up on each event because removals shift the curves and their legends
        // to lower places.
        int i = w->IndexOf(this);
        if (i >= 0)
            w->Extract(i);
        return;
    }
    if (event.RightDown() || event.RightDClick()) {
        if (w->popup) {
            // The popup's handler reads entry to find the curve, so entry must be set before
            // PopupMenu runs the menu.
            w->popup->entry = this;
            PopupMenu(w->popup, event.GetPosition());
        }
        return;
    }
    if (!wxIsBusy() && theCursors[CURSOR_HAND])
        SetCursor(*theCursors[CURSOR_HAND]);
    w->SetStatusText("Right Double Click for Popup Menu", 0);
}

// ---- SingleLine -------------------------------------------------------------------

void SingleLine::MoveFrom(SingleLine& other)
{
    // Ownership of the legend passes to this entry, and the source's pointer is cleared so its
    // destructor does not delete the entry as well.
    legend = other.legend;
    other.legend = nullptr;
    data = other.data;
    display = other.display;
    canvas = other.canvas;
}

// Self-assignment is skipped because DropLegend would otherwise detach the very entry that
// MoveFrom is about to take, leaving the line with no legend.
SingleLine& SingleLine::operator=(SingleLine& other)
{
    if (&other != this) {
        DropLegend();
        MoveFrom(other);
    }
    return *this;
}

// An entry still owned at destruction is deleted at once, whereas DropLegend defers the deletion.
SingleLine::~SingleLine()
{
    delete legend;
}

void SingleLine::DropLegend()
{
    if (!legend)
        return;
    // The entry may be the window whose event is being handled (Delete of
    // the popup opened on it): it is hidden now and deleted once the
    // toolkit is idle again.
    legend->window = nullptr;
    // Hidden at once, so the legend area shows no stale entry while the deletion waits.
    legend->Hide();
    // Without an application object there is no idle time to wait for, so the entry is deleted
    // immediately.
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(legend);
    else
        delete legend;
    legend = nullptr;
}

// Only the legend names are compared, with a null name counted as empty; the data are not, so two
// curves with the same name compare equal.
bool SingleLine::operator==(const SingleLine& other) const
{
    if (!legend || !other.legend)
        return !legend && !other.legend;
    const char* a = legend->name.data ? legend->name.data : "";
    const char* b = other.legend->name.data ? other.legend->name.data : "";
    return strcmp(a, b) == 0;
}

// ---- MultiLineWindow --------------------------------------------------------------

MultiLineWindow::MultiLineWindow() : ChildWindow(nullptr)
{
    // One colour per curve place; a curve takes the colour of its place when it is added.
    static const unsigned char table[kMaxCurves][3] = {
        {0, 0, 0},     {255, 0, 0},   {0, 0, 255},     {0, 128, 0},
        {255, 0, 128}, {128, 0, 255}, {128, 64, 0},    {0, 64, 64},
        {128, 0, 128}, {100, 100, 0}, {0, 0, 128},     {128, 0, 0}};
    for (int i = 0; i < kMaxCurves; ++i)
        colours[i] = wxColour(table[i][0], table[i][1], table[i][2]);
    // The range starts from the same unset markers that RecomputeRange and ClearAll use, so the
    // first curve's Min and Max, merged through MinValid and MaxValid, set it.
    yMin = theIndefiniteValue;
    yMax = theInvalidValue;
    // The first layout never asks for a client width beyond this value. A wider graph is shown at
    // 0.8 of it: on a display 1600 wide the limit is 1360, so a width of 1560 is shown at 1088.
    maximumWidth = int(0.85 * DisplaySize().GetWidth());
    // The frame, canvas and legend area must all exist before Layout is called, because Layout
    // returns early while any of them is null.
    auto* f = new MultiLineFrame(this);
    frame = f;
    canvas = new MultiLineCanvas(f, this);
    legendArea = new MultiLineMsgCanvas(f);
    // The canvas takes all the spare height, and the legend area takes only the minimum height
    // that Layout gives it.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    sizer->Add(legendArea, 0, wxEXPAND);
    f->SetSizer(sizer);
    popup = new MultiLinePopup(this);
    width = length + 162;
    Layout();
    SetName(theWorkingFolder.data, false);
    saved = 1;
}

// ready is cleared so that the canvas does not paint through its window pointer once the window is
// gone.
MultiLineWindow::~MultiLineWindow()
{
    if (theMultiLineTarget == this)
        theMultiLineTarget = nullptr;
    delete popup;
    popup = nullptr;
    if (canvas)
        canvas->ready = false;
}

MultiLineFrame* MultiLineWindow::Frame() const
{
    return static_cast<MultiLineFrame*>(frame);
}

const char* MultiLineWindow::GetFileFilter()
{
    return "Raw Ascii Data (*.asc)|*.asc";
}

// ready follows visibility, so a hidden graph's canvas paints nothing.
bool MultiLineWindow::Show(bool show)
{
    if (canvas)
        canvas->ready = show;
    return ChildWindow::Show(show);
}

void MultiLineWindow::SetName(const char* name, bool replaceExtension)
{
    titlePrefix = "Multiline Graph:  ";
    defaultExtension = ".asc";
    ChildWindow::SetName(name, replaceExtension);
}

// Searches the live curves by pointer identity; a null legend gives -1 at once because the loop
// condition fails.
int MultiLineWindow::IndexOf(const ColourMessage* legend) const
{
    for (int i = 0; legend && i < count; ++i)
        if (curves.items[i].legend == legend)
            return i;
    return -1;
}

// Rebuilt from scratch because removing a curve can narrow the range, while the running MinValid
// and MaxValid in AddLine can only widen it.
void MultiLineWindow::RecomputeRange()
{
    yMin = theIndefiniteValue;
    yMax = theInvalidValue;
    for (int i = 0; i < count; ++i) {
        yMin = MinValid(yMin, curves.items[i].data.Min());
        yMax = MaxValid(yMax, curves.items[i].data.Max());
    }
}

// Every curve is requantised because an added or removed curve changes the shared range. sized is
// cleared so that Layout sets the frame's client size again, for example to fit a taller legend.
void MultiLineWindow::Refit(int classes)
{
    for (int i = 0; i < count; ++i) {
        SingleLine& line = curves.items[i];
        line.canvas = canvas;
        line.display = line.data.Quantize(classes, yMin, yMax);
    }
    sized = false;
    Layout();
    if (canvas && canvas->ready)
        canvas->Redraw();
    // The menu states depend on count (whether there is room for another curve), so they are set
    // again while this frame is the active one.
    if (theApp().theActiveFrame == frame)
        frame->OnActivate(true);
}

void MultiLineWindow::Layout()
{
    if (!canvas || !frame || !legendArea)
        return;
    // Painting stays off while the entries move and the canvas is refitted, and comes back only if
    // the frame is shown.
    canvas->ready = false;
    int entryHeight = 0;
    if (count > 0 && curves.items[0].legend)
        entryHeight = curves.items[0].legend->GetSize().GetHeight();
    // The legend has one row per curve plus one spare row, each entry height + 5, plus a top
    // margin of 20. Three curves with 15-pixel text give 4 * 20 + 20 = 100 pixels; with no curves
    // the area is hidden.
    legendHeight = count > 0 ? (count + 1) * (entryHeight + 5) + 20 : 0;
    legendArea->SetMinSize(wxSize(-1, legendHeight));
    legendArea->Show(legendHeight > 0);
    // Entries stack at x 80 from y 20, one row apart and in curve order, so removing a curve moves
    // the later entries up.
    for (int i = 0; i < count; ++i)
        if (ColourMessage* legend = curves.items[i].legend)
            legend->Move(80, i * (entryHeight + 5) + 20);
    canvas->Fit();
    canvas->ready = frame->IsShown();
    if (!sized) {
        // When the width fits, the client size is the virtual size plus 3. Otherwise the client
        // width is 0.8 of maximumWidth and the height gets 20 more: with maximumWidth 1000 and
        // width 1160, the client width is 800 and the height is 318 + legendHeight + 20.
        int visible = width <= maximumWidth ? width : int(0.8 * maximumWidth);
        if (visible == width) {
            clientWidth = visible + 3;
            clientHeight = height + legendHeight + 3;
        } else {
            clientWidth = visible;
            clientHeight = height + legendHeight + 20;
        }
        frame->SetClientSize(clientWidth, clientHeight);
        sized = true;
    }
    frame->Layout();
}

int MultiLineWindow::AddLine(DoubleArray& values, const char* name)
{
    if (!values.IsOk() || count >= kMaxCurves || !legendArea)
        return 0;
    // The first curve resets length to -1, so its own length sets the width instead of the empty
    // graph's 400; later curves can only widen it. Curves of 300 and then 500 samples give length
    // 500 and width 660.
    if (count == 0)
        length = -1;
    length = std::max(length, values.length);
    width = length + 160;
    // The range grows by this curve's extremes before Refit requantises every curve over it.
    yMin = MinValid(yMin, values.Min());
    yMax = MaxValid(yMax, values.Max());

    // The new curve takes the slot and the colour of place count.
    SingleLine& line = curves.At(count);
    line.legend = new ColourMessage(legendArea, name, colours[count]);
    line.legend->window = this;
    line.data = values;
    ++count;
    Refit(256);
    return 1;
}

// The colour of the removed place rotates to the last place, so every later curve moves down one
// place together with its own colour. Removing curve 1 of 3 moves colours[2] to colours[1], and
// the old colours[1] is used again only when all 12 places are filled.
int MultiLineWindow::RemoveLine(int index)
{
    if (index < 0 || index >= count)
        return 0;
    curves.Erase(index);
    wxColour removed = colours[index];
    for (int j = index; j + 1 < kMaxCurves; ++j)
        colours[j] = colours[j + 1];
    colours[kMaxCurves - 1] = removed;
    --count;
    // The length and the range are recomputed from the remaining curves, and a graph left empty
    // goes back to 400 samples.
    length = 0;
    for (int i = 0; i < count; ++i)
        length = std::max(length, curves.items[i].data.length);
    if (count == 0)
        length = 400;
    width = length + 160;
    RecomputeRange();
    Refit(255);
    return 1;
}

void MultiLineWindow::ClearAll()
{
    // The graph is left with length 0 and width 160, and Refit is not called; the colours stay in
    // their places.
    curves.Erase();
    count = 0;
    length = 0;
    width = length + 160;
    yMin = theIndefiniteValue;
    yMax = theInvalidValue;
    Layout();
    if (canvas) {
        // (0 - 1) / 2 truncates toward zero in C++, so the marker goes to 0.
        canvas->marker = (length - 1) / 2;
        canvas->Clear();
        canvas->Redraw();
    }
    if (theApp().theActiveFrame == frame)
        frame->OnActivate(true);
}

void MultiLineWindow::Extract(int index)
{
    if (index < 0 || index >= count)
        return;
    SingleLine& line = curves.items[index];
    // The graph keeps its own data, and the new window gets a copy; an empty copy opens nothing.
    // The name is taken from the legend, or is null when the curve has no legend.
    DoubleArray copy(line.data.Copy());
    if (copy.IsEmpty())
        return;
    const char* name = line.legend ? line.legend->name.data : nullptr;
    ChildWindow* made = nullptr;
    if (IsProjectionKind(copy.kind))
        made = new ProjectionWindow(copy, name, nullptr);
    else
        made = new LineInfoWindow(copy, name);
    ShowOrDiscard(made);
}

void MultiLineWindow::AddFiles(bool byNumber)
{
    // The names of Add n Files are kept for the whole run as the next
    // defaults; one for each place a graph has.
    static NewString names[kMaxCurves];
    // The last valid number typed becomes the next default, and filterIndex keeps the chosen file
    // filter across calls.
    static NewString numberText;
    static int filterIndex = 1;
    // Nothing is asked when every place is taken.
    const int freePlaces = kMaxCurves - count;
    if (freePlaces <= 0)
        return;

    std::vector<std::string> files;
    if (byNumber) {
        if (!numberText.data)
            numberText = StrDupReserve("2", 0);
        // A remembered number larger than the free places would be refused, so the default drops
        // to 1. With 10 curves shown and 3 remembered, 2 places are free and 1 is offered.
        if (ParseTypedInt(numberText.data) > freePlaces)
            numberText = StrDupReserve("1", 0);
        char prompt[128];
        snprintf(prompt, sizeof prompt,
                 "Please Enter the Number n of Files\nto Add to Multiline Graph  (1 <= n <= %d)",
                 freePlaces);
        char* answer = ThisGetTextFromUser(frame, prompt, fileName.data, numberText.data, 3);
        if (!answer)
            return;
        int n = 0;
        // A number outside 1 .. free places is refused with a message, and nothing is added.
        if (!ReadTypedInt(answer, &n) || n < 1 || n > freePlaces) {
            ThisMessageBox(frame, "Invalid Number of Files Entered!",
                           "Error in Add Files to Multiline Graph", MSG_ERROR);
            return;
        }
        numberText = StrDupReserve(answer, 0);
        // SelectFilesDialog works on the static names, which serve as the defaults next time; an
        // empty name is skipped.
        if (!SelectFilesDialog(frame, n, names, FILE_1D, nullptr))
            return;
        for (int i = 0; i < n; ++i)
            if (names[i].data)
                files.emplace_back(names[i].data);
    } else {
        char* answer = ThisFileSelectMulti(frame, "Choose Files to Add to Multiline Graph",
                                           &filterIndex, folder.data, Data1DFileFilter(),
                                           FD_OPEN | FD_MULTIPLE,
                                           nullptr, nullptr);
        if (!answer)
            return;
        // folder is passed by address to SplitFileSelection and is also the folder the selector
        // opens in.
        tEntry<NewString>& chosen = SplitFileSelection(answer, &folder);
        for (int i = 0; i < chosen.Count(); ++i)
            if (chosen.items[i].data)
                files.emplace_back(chosen.items[i].data);
    }

    // No painting while the curves arrive one by one.
    if (canvas)
        canvas->ready = false;
    // Each file is loaded with LoadOneDFile and added with AddLine; a file that fails to load is
    // skipped without a message, and AddLine refuses any curve beyond 12.
    for (const std::string& file : files) {
        DoubleArray data;
        if (LoadOneDFile(file, data))
            AddLine(data, file.c_str());
    }
    // Show(true) sets ready again, so the final Redraw paints all the new curves.
    Show(true);
    if (canvas && canvas->ready)
        canvas->Redraw();
}

// Writes one row per sample index and one column per curve, each value followed by the delimiter.
// The rows run to the longest curve and shorter curves are padded: curves of 3 and 5 samples give
// 5 rows, the last 2 with the fill value in the first column.
int MultiLineWindow::SaveFile(FILE* file, const char* name)
{
    // An empty graph writes nothing and returns success without taking the name.
    if (count == 0)
        return 1;
    static NewString format, fill;
    if (!format.data)
        format = StrDupReserve("%.6g", 0);
    if (!fill.data)
        fill = StrDupReserve("invalid", 0);
    // The typed text becomes a printf format: only one that prints exactly
    // one double is taken, else the format stays as it was.
    char* answer = ThisGetTextFromUser(
        frame, "Please Enter the C-Format String how the Ascii Data should be Saved",
        "Saving File", format.data, 1);
    // A cancelled answer, or one that IsSafeValueFormat refuses, keeps the previous format.
    if (answer && IsSafeValueFormat(answer, VALUE_DOUBLE))
        format = StrDupReserve(answer, 0);
    double fillValue = theInvalidValue;
    // The fill value is asked only for two or more curves; Atod reads it from the remembered text,
    // even when the question was cancelled.
    if (count >= 2) {
        answer = ThisGetTextFromUser(frame, "Please Enter Fill-Up Value for Shorter 1D-Data",
                                     "Saving File", fill.data, 1);
        if (answer)
            fill = StrDupReserve(answer, 0);
        fillValue = Atod(fill.data);
    }
    const char* valueFormat = CheckedValueFormat(format.data, VALUE_DOUBLE);
    const char* substitute = theInvalidSubstitute.data;
    // With a non-empty substitute, each value that IsValid rejects is written as that text instead
    // of through the format.
    const bool substituting = substitute && *substitute;

    int rows = 0;
    for (int i = 0; i < count; ++i)
        rows = std::max(rows, curves.items[i].data.length);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < count; ++i) {
            const DoubleArray& data = curves.items[i].data;
            double v = r < data.length ? data.items[r] : fillValue;
            int written = substituting && !IsValid(v) ? fprintf(file, "%s", substitute)
                                                       : fprintf(file, valueFormat, v);
            // The first failing write returns 0 at once, leaving the file partly written and the
            // window under its old name.
            if (written < 0 || fputc(theAsciiDelimiter, file) == EOF)
                return 0;
        }
        if (fputc('\n', file) == EOF)
            return 0;
    }
    // The window takes the new name only after every row has been written.
    SetName(name, false);
    return 1;
}

// ---- MultiLineFrame ---------------------------------------------------------------

MultiLineFrame::MultiLineFrame(MultiLineWindow* w)
    : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
    OnActivate(true);
}

bool MultiLineFrame::HandlesCommand(int id) const
{
    // The graph's own ids, paste, refresh and the collecting toggle are handled here; every other
    // id goes to ChildFrame.
    return id == M_EDIT_PASTE || id == M_VIEW_REFRESH || id == M_MULTILINE_ADD ||
           id == M_ADD_TOOL || id == M_MULTILINE_ADD_FILES || id == M_MULTILINE_ADD_N_FILES ||
           id == M_MULTILINE_CLEAR || ChildFrame::HandlesCommand(id);
}

void MultiLineFrame::OnMenuCommand(int id)
{
    MultiLineWindow* w = Graph();
    if (!w)
        return;
    switch (id) {
    case M_EDIT_PASTE:
        Paste();
        break;
    case M_VIEW_REFRESH:
        if (w->canvas) {
            w->canvas->Clear();
            w->canvas->Redraw();
        }
        break;
    case M_MULTILINE_ADD:
    // The menu item and the tool both toggle collecting.
    case M_ADD_TOOL:
        ToggleCollecting();
        break;
    case M_MULTILINE_ADD_FILES:
        w->AddFiles(false);
        break;
    case M_MULTILINE_ADD_N_FILES:
        w->AddFiles(true);
        break;
    case M_MULTILINE_CLEAR:
        w->ClearAll();
        break;
    default:
        ChildFrame::OnMenuCommand(id);
        break;
    }
}

void MultiLineFrame::Paste()
{
    DoubleArray values;
    if (!ClipboardValues(values))
        return;
    NewString name;
    // The clipboard's name is copied before AddLine, and AddLine refuses the values when the graph
    // is full.
    name = StrDupReserve(GetClipboardName(), 0);
    Graph()->AddLine(values, name.data);
}

// Only one graph collects at a time: turning this one on replaces any other target, and turning it
// off clears the global; the check mark and the status hint follow.
void MultiLineFrame::ToggleCollecting()
{
    MultiLineWindow* w = Graph();
    const bool collecting = theMultiLineTarget == w;
    theMultiLineTarget = collecting ? nullptr : w;
    if (menuBar)
        menuBar->Check(M_MULTILINE_ADD, !collecting);
    SetStatusText(collecting ? "" : "Click on 1D-Data to Add to Multi-Line-Graph", 0);
}

void MultiLineFrame::OnActivate(bool active)
{
    MultiLineWindow* w = Graph();
    ChildFrame::OnActivate(active);
    if (!w)
        return;
    if (!active) {
        // A drag's mouse capture is released on deactivation, so the canvas does not keep the
        // mouse.
        if (w->canvas && w->canvas->HasCapture())
            w->canvas->ReleaseMouse();
        return;
    }
    // A full graph stops collecting and disables every way of adding a curve.
    const bool room = w->count < MultiLineWindow::kMaxCurves;
    if (theMultiLineTarget == w && !room)
        theMultiLineTarget = nullptr;
    if (!menuBar)
        return;
    menuBar->EnableItems(M_FILE_SAVE);
    menuBar->EnableItems(M_FILE_SAVE_AS);
    menuBar->DisableItems(M_VIEW);
    menuBar->EnableItems(M_VIEW_REFRESH);
    menuBar->DisableItems(M_INFO);
    menuBar->EnableItems(10200);
    for (int id : {int(M_MULTILINE_ADD), int(M_MULTILINE_ADD_FILES), int(M_MULTILINE_ADD_N_FILES),
                   int(M_EDIT_PASTE), int(M_ADD_TOOL)})
        menuBar->Enable(id, room);
    menuBar->Check(M_MULTILINE_ADD, theMultiLineTarget == w);
}

// ---- MultiLineCanvas --------------------------------------------------------------

MultiLineCanvas::MultiLineCanvas(MultiLineFrame* frame, MultiLineWindow* w)
    : TickCanvas(frame, -1, -1, -1, -1, wxBORDER_SIMPLE, 80, 30, w->length, 256,
                 "MultiLineCanvas"),
      window(w)
{
}

// The plot is one pixel per sample from left: with left 80 and length 500, right is 579.
void MultiLineCanvas::Fit()
{
    width = window->length;
    right = left + width - 1;
    SetScrollArea(window->width, window->height);
}

void MultiLineCanvas::ShowSizeAndMarker()
{
    char text[64];
    snprintf(text, sizeof text, "%dx256", window->length);
    window->SetStatusText(text, 2);
    snprintf(text, sizeof text, "Line at x = %d", marker);
    window->SetStatusText(text, 1);
}

void MultiLineCanvas::Paint()
{
    // Drawing order: the marker is erased in the background colour, then the white plot box, the
    // ticks and the curves are drawn, the marker is drawn in XOR grey, and the labels come last.
    Clear();
    if (!ready || !window)
        return;
    const int n = window->length;
    SetDrawMode(MODE_COPY);
    SetPen(background);
    DrawMarker(marker);
    SetPen(*wxBLACK);
    DrawRectangle(left - 1, top - 1, n + 2, height + 2, *wxWHITE);
    DrawTicks();
    for (int c = 0; c < window->count; ++c) {
        const SingleLine& line = window->curves.items[c];
        // Only points present in both data and display are drawn, and a segment is skipped when
        // either end is NaN, which leaves gaps in a curve.
        const int m = std::min(line.data.IsOk() ? line.data.length : 0,
                               line.display.IsOk() ? line.display.length : 0);
        const double* v = line.data.items;
        const int* d = line.display.data;
        SetPen(line.legend ? line.legend->GetColour() : *wxBLACK);
        // A display value d is drawn at kBase - d, so larger values are drawn higher up.
        for (int i = 0; i + 1 < m; ++i)
            if (!IsNaN(v[i]) && !IsNaN(v[i + 1]))
                DrawLine(left + i, kBase - d[i], left + i + 1, kBase - d[i + 1]);
    }
    SetDrawMode(MODE_XOR);
    SetPen(Grey());
    DrawMarker(marker);
    SetDrawMode(MODE_COPY);

    if (window->count > 0) {
        const wxFont& font = LabelFont();
        const wxColour white = *wxWHITE;
        // yMin, yMax and their mean label the bottom, the top and the middle; top + 128 is halfway
        // down the 256 rows.
        DrawValueLabel(window->yMin, left - 1, bottom, font, *wxBLACK, white);
        DrawValueLabel(window->yMax, left - 1, top, font, *wxBLACK, white);
        DrawValueLabel((window->yMin + window->yMax) / 2, left - 1, top + 128, font, *wxBLACK,
                       white);
        // The x labels mark the first, last and middle samples: for n = 500 they are 0, 499 and
        // 249, at left, right and left + 249.
        const int half = (n - 1) / 2;
        DrawIndexLabels({{0, left}, {n - 1, right}, {half, left + half}}, bottom + 3, font,
                        *wxBLACK, white);
    }
    ShowSizeAndMarker();
}

void MultiLineCanvas::OnEvent(wxMouseEvent& event)
{
    TickCanvas::OnEvent(event);
    if (!window || window->count == 0 || window->length <= 0)
        return;
    const int n = window->length;
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    // The mouse x is clamped to a sample: 5 pixels left of the plot gives 0, and any point past
    // the end gives n - 1.
    const int i = std::min(std::max(x - left, 0), n - 1);
    TrackMarker(*this, event, i, marker, dragging, Grey());
    const double lo = window->yMin, hi = window->yMax;
    // The value inverts the quantisation: y = kBase reads yMin and 256 rows higher reads yMax.
    // With a range 0..512, y = kBase - 64 gives 128; without a valid, non-flat range, the raw row
    // below top is shown instead.
    double value = IsValid(lo) && IsValid(hi) && lo != hi
                       ? lo + (kBase - y) * (hi - lo) / 256
                       : double(y - top);
    char text[128];
    // The value passes through float, so it is shown at float precision.
    snprintf(text, sizeof text, "(%d:%d)  %.6g", i, y - top, double(float(value)));
    window->SetStatusText(text, 3);
    window->SetStatusText("", 0);
    ShowSizeAndMarker();
}

// ---- MultiLineMsgCanvas -----------------------------------------------------------

MultiLineMsgCanvas::MultiLineMsgCanvas(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 0))
{
    SetBackgroundColour(*wxWHITE);
}

// ---- MultiLinePopup ---------------------------------------------------------------

MultiLinePopup::MultiLinePopup(MultiLineWindow* w) : window(w)
{
    Append(ITEM_DELETE, "&Delete", "Remove 1D-Data");
    Append(ITEM_EXTRACT, "&Extract", "Extract 1D-Data");
    Append(ITEM_COLOUR, "&Colour");
    // The menu's choices are bound to OnCommand.
    Bind(wxEVT_MENU, &MultiLinePopup::OnCommand, this);
}

void MultiLinePopup::OnCommand(wxCommandEvent& event)
{
    // The curve is found again through the entry, because its place may have changed since the
    // popup opened; an entry no longer in the graph does nothing.
    const int i = window ? window->IndexOf(entry) : -1;
    if (i < 0)
        return;
    switch (event.GetId()) {
    case ITEM_DELETE:
        // entry is cleared before RemoveLine drops the legend, so the menu keeps no pointer to a
        // detached entry.
        entry = nullptr;
        window->RemoveLine(i);
        break;
    case ITEM_EXTRACT:
        window->Extract(i);
        break;
    case ITEM_COLOUR: {
        // One record for the whole run keeps the custom colours the user
        // made.
        static wxColourData* data = nullptr;
        if (!data)
            data = new wxColourData;
        data->SetChooseFull(true);
        data->SetColour(window->colours[i]);
        wxColourData chosen;
        {
            InactiveScope inactive(window->frame);
            wxColourDialog dialog(window->frame, data);
            if (dialog.ShowModal() != wxID_OK)
                break;
            chosen = dialog.GetColourData();
        }
        *data = chosen;
        // The dialog's run may have changed the graph.
        const int k = window->IndexOf(entry);
        if (k < 0)
            break;
        // The new colour goes to the curve's current place and to its legend, and the plot is
        // cleared and redrawn so that every curve is painted again.
        window->colours[k] = data->GetColour();
        window->curves.items[k].legend->SetColour(window->colours[k]);
        if (window->canvas) {
            window->canvas->Clear();
            window->canvas->Redraw();
        }
        break;
    }
    default:
        break;
    }
}
