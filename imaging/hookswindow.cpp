/*
 * Keeps a record of spectral lines, each a chain of nodes over an image, draws them on the source
 * window's canvas, and lets the user move nodes with the mouse or type their values into a panel
 * of text fields. The record and the panel are kept in step: RecordToPanel and NodeToPanel fill
 * the fields, and PanelToRecord reads them back before each redraw and each save. TakeSource must
 * succeed before CreateFrame runs, because CreateFrame copies the source's display into
 * savedDisplay. Redraw restores that copy before drawing the lines, and the destructor puts it
 * back. HooksFrame passes on commands only while a source exists, and HooksPanel lays out fields
 * indexed from the HOOKS_FIELD_ constants and forwards its three buttons.
 */
#include "imaging/hookswindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "imaging/databitmap.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

wxIMPLEMENT_CLASS(HooksWindow, ChildWindow);

namespace {

// A node is picked when the pointer is this close in x and in y.
const long long kPickDistance = 3;
// Half the side of the square drawn around each node.
const int kNodeMark = 3;

// Saturates to the int range: 3000000000 becomes INT_MAX and -3000000000 becomes INT_MIN, so node
// arithmetic done in long long never wraps.
int ClampToInt(long long v)
{
    return int(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
}

std::string FieldText(const wxTextCtrl* field)
{
    // A null field reads as an empty string; the text is converted to UTF-8 before it is copied.
    return field ? std::string(field->GetValue().utf8_str().data()) : std::string();
}

void SetFieldText(wxTextCtrl* field, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Programmatic fills do not count as typing: the window stays as saved.
void SetFieldText(wxTextCtrl* field, const char* format, ...)
{
    if (!field)
        return;
    // The output is cut at 63 characters by vsnprintf, which is ample for the "%d" and "%.10g"
    // values written here.
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so the panel's handler that clears saved
    // is not reached.
    field->ChangeValue(text);
}

} // namespace

// ---- HooksWindow ------------------------------------------------------------------

HooksWindow::HooksWindow(DataBitmapWindow* from, int lines, int nodes) : ChildWindow(from)
{
    // Bad counts leave ok false before any source is taken or frame made, so nothing is shown.
    if (lines < 1 || lines > HOOKS_MAX_LINES || nodes < HOOKS_MIN_NODES || nodes > HOOKS_MAX_NODES) {
        ProtocolPrintf("\nInvalid Parameters for Hooks Method:    Number of Spectral Lines = %d"
                       "    Number of Support Nodes  = %d",
                       lines, nodes);
        ok = false;
        return;
    }
    if (!TakeSource(from))
        return;
    // Vertical, evenly spaced columns of evenly spaced nodes.
    const int width = from->displayBytes.width, height = from->displayBytes.height;
    record.width = width;
    record.height = height;
    record.lineCount = lines;
    record.dispersion = 0.0;
    for (int k = 0; k < lines; ++k) {
        HooksLineCenter& line = record.lines[k];
        line.nodeCount = nodes;
        line.wavelength = 0.0;
        for (int i = 0; i < nodes; ++i) {
            // The 64-bit product avoids overflow on large pictures; with width 600 and 2 lines the
            // columns fall at x 200 and 400, and with height 500 and 4 nodes at y 100, 200, 300
            // and 400.
            line.x[i] = int((long long)(k + 1) * width / (lines + 1));
            line.y[i] = int((long long)(i + 1) * height / (nodes + 1));
        }
    }
    // Can clear ok when the display copy comes out empty; then no name is set.
    CreateFrame();
    if (!ok)
        return;
    SetName(from->fileName.data, true);
    // A new record counts as unsaved and unnamed; its name comes from the image's file name with
    // the .hlc extension.
    saved = 0;
    named = 0;
}

HooksWindow::HooksWindow(DataBitmapWindow* from, Hooks& given, const char* name) : ChildWindow(from)
{
    record = given;
    // Every line has the node count of the first: the panel and the file
    // have one row per node.
    bool nodesFit = record.IsValid() && record.lines[0].nodeCount >= HOOKS_MIN_NODES &&
                    record.lines[0].nodeCount <= HOOKS_MAX_NODES;
    // The scan starts at the second line and stops at the first node count that differs from the
    // first line's.
    for (int k = 1; nodesFit && k < record.lineCount; ++k)
        nodesFit = record.lines[k].nodeCount == record.lines[0].nodeCount;
    if (!nodesFit) {
        ProtocolPrintf("\nInvalid Input Parameters for Hooks Method!");
        ok = false;
        return;
    }
    if (!TakeSource(from))
        return;
    const int width = from->displayBytes.width, height = from->displayBytes.height;
    // Only a warning: the sizes are overwritten below either way.
    if (record.width != width || record.height != height) {
        char text[256];
        snprintf(text, sizeof text,
                 "Size of Image:  %dx%d\nSize of Hooks Line Center File:  %dx%d\n"
                 "Size of Hooks Line Center File is Adjusted to Fit Size of Image.",
                 width, height, record.width, record.height);
        ThisMessageBox(from->frame, text, from->fileName.data ? from->fileName.data : "",
                       MSG_WARNING);
    }
    // The nodes stay where they are, inside the picture or not: drawing
    // leaves out what lies outside.
    record.width = width;
    record.height = height;
    CreateFrame();
    if (!ok)
        return;
    // The file's own name is kept unchanged, and the record counts as named and saved since it was
    // just read.
    SetName(name, false);
    named = 1;
    saved = 1;
}

bool HooksWindow::TakeSource(DataBitmapWindow* from)
{
    // Failing here stops the constructors before CreateFrame, which dereferences source.
    if (!from || from->displayBytes.IsEmpty()) {
        ok = false;
        return false;
    }
    source = from;
    return true;
}

HooksWindow::~HooksWindow()
{
    // The panel's handlers test window, so after this they do nothing if an event still arrives.
    if (panel)
        panel->window = nullptr;
    // During exit the source is left untouched.
    if (source && !theExitInProgress) {
        // The picture as it was, without the lines.
        if (source->hooksWindow == this)
            source->hooksWindow = nullptr;
        // savedDisplay stays empty when CreateFrame failed or never ran, and then the source's
        // display is not replaced.
        if (!savedDisplay.IsEmpty()) {
            source->displayBytes = savedDisplay;
            source->RecreateBitmap(false);
        }
        // The source's menus as they are without a Hooks window.
        if (source->frame && theApp().theActiveFrame == source->frame)
            source->frame->OnActivate(true);
    }
    source = nullptr;
}

void HooksWindow::CreateFrame()
{
    // -1 marks no selected node; drags start released.
    leftDrag = rightDrag = false;
    selectedLine = selectedNode = -1;
    // The snapshot every Redraw starts from, so lines drawn earlier are wiped before the current
    // ones are drawn.
    savedDisplay = source->displayBytes.Copy();
    if (savedDisplay.IsEmpty()) {
        ok = false;
        return;
    }
    auto* f = new HooksFrame(this);
    frame = f;
    // The panel gets one row per node of the first line; both constructors ensure that every line
    // has that count.
    panel = new HooksPanel(f, this, record.lineCount, record.lines[0].nodeCount);
    RecordToPanel();
    FitFrame();
    // Redraw first reads the panel back, which at this point returns exactly what RecordToPanel
    // just wrote.
    Redraw();
}

// A tab of the parent frame takes the panel's size; the panel fills it.
void HooksWindow::FitFrame()
{
    if (!frame || !panel)
        return;
    // The panel is given its best size before the frame's sizer takes it.
    panel->Fit();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
}

void HooksWindow::SetName(const char* name, bool replaceExtension)
{
    titlePrefix = "Hooks:  ";
    defaultExtension = ".hlc";
    ChildWindow::SetName(name, replaceExtension);
}

const char* HooksWindow::GetFileFilter() { return HooksFileFilter(); }

int HooksWindow::SaveFile(FILE* file, const char* name)
{
    // Fields are read first, so typed values not yet shown with Enter are written too. On a failed
    // write it returns 0 and the name stays unchanged.
    PanelToRecord();
    if (!record.Write(file))
        return 0;
    SetName(name, false);
    return 1;
}

bool HooksWindow::RecordToPanel()
{
    if (!record.IsValid() || !panel)
        return false;
    // The panel has a dispersion field only when it was built for one line.
    if (record.lineCount == 1)
        SetFieldText(panel->Field(HOOKS_FIELD_DISPERSION), "%.10g", record.dispersion);
    for (int k = 0; k < record.lineCount; ++k) {
        SetFieldText(panel->Field(HOOKS_FIELD_WAVELENGTH + k), "%.10g", record.lines[k].wavelength);
        for (int i = 0; i < record.lines[k].nodeCount && i < HOOKS_MAX_NODES; ++i)
            NodeToPanel(k, i);
    }
    return true;
}

void HooksWindow::NodeToPanel(int line, int node)
{
    if (!panel)
        return;
    SetFieldText(panel->Field(HOOKS_FIELD_X + 10 * line + node), "%d", record.lines[line].x[node]);
    SetFieldText(panel->Field(HOOKS_FIELD_Y + 10 * line + node), "%d", record.lines[line].y[node]);
}

void HooksWindow::PanelToRecord()
{
    if (!panel)
        return;
    // With several lines the dispersion has no field and stays as it is.
    if (record.lineCount == 1)
        record.dispersion = Atod(FieldText(panel->Field(HOOKS_FIELD_DISPERSION)).c_str());
    // All lines share the first line's node count, capped at the panel's maximum.
    const int nodes = std::min(record.lines[0].nodeCount, int(HOOKS_MAX_NODES));
    for (int k = 0; k < record.lineCount && k < HOOKS_MAX_LINES; ++k) {
        HooksLineCenter& line = record.lines[k];
        line.wavelength = Atod(FieldText(panel->Field(HOOKS_FIELD_WAVELENGTH + k)).c_str());
        for (int i = 0; i < nodes; ++i) {
            line.x[i] = ParseTypedInt(FieldText(panel->Field(HOOKS_FIELD_X + 10 * k + i)).c_str());
            line.y[i] = ParseTypedInt(FieldText(panel->Field(HOOKS_FIELD_Y + 10 * k + i)).c_str());
        }
    }
}

void HooksWindow::Redraw()
{
    if (!source)
        return;
    PanelToRecord();
    // The display goes back to the snapshot taken in CreateFrame, without earlier lines, before
    // each line is drawn anew.
    ByteField copy = savedDisplay.Copy();
    if (!copy.IsEmpty()) {
        source->displayBytes = copy;
        source->RecreateBitmap(false);
    }
    for (int k = 0; k < record.lineCount && k < HOOKS_MAX_LINES; ++k)
        DrawLine(k);
}

void HooksWindow::DrawLine(int k)
{
    if (!source || !source->canvas || k < 0 || k >= record.lineCount || k >= HOOKS_MAX_LINES)
        return;
    BitmapCanvas* canvas = source->canvas;
    const HooksLineCenter& line = record.lines[k];
    PolylinePointList curve;
    // A failed polyline draws no curve, but the node squares below are still drawn.
    if (!PolylinePoints(line, curve))
        curve.count = 0;
    canvas->BeginDrawing();
    canvas->DrawPointList(curve);
    for (int i = 0; i < line.nodeCount && i < HOOKS_MAX_NODES; ++i) {
        // Widened first so that adding kNodeMark to a coordinate near INT_MAX clamps to INT_MAX
        // instead of wrapping.
        long long x = line.x[i], y = line.y[i];
        canvas->DrawRectangleOutline(ClampToInt(x - kNodeMark), ClampToInt(y - kNodeMark),
                                     ClampToInt(x + kNodeMark), ClampToInt(y + kNodeMark));
    }
    canvas->EndDrawing();
}

void HooksWindow::SetCanvasCursor(int cursor)
{
    // The cursor is not changed while a busy cursor is shown.
    if (source && source->canvas && theCursors[cursor] && !wxIsBusy())
        source->canvas->SetCursor(*theCursors[cursor]);
}

void HooksWindow::WarpToSelection()
{
    // Expects selectedLine and selectedNode to be valid; the only caller checks this first.
    BitmapCanvas* canvas = source->canvas;
    const HooksLineCenter& line = record.lines[selectedLine];
    int x = line.x[selectedNode], y = line.y[selectedNode];
    // The pointer of a canvas the user does not see stays where it is.
    if (canvas->IsShownOnScreen()) {
        wxPoint p = canvas->CalcScrolledPosition(wxPoint(x, y));
        canvas->WarpPointer(p.x, p.y);
    }
    // A node outside the picture scrolls to the nearest edge: x -20 shows column 0.
    canvas->ShowPosition(std::min(std::max(x, 0), source->width - 1),
                         std::min(std::max(y, 0), source->height - 1));
}

void HooksWindow::OnCanvasEvent(wxMouseEvent& event)
{
    if (!source || !source->canvas || record.width <= 0 || record.height <= 0)
        return;
    BitmapCanvas* canvas = source->canvas;
    wxPoint p = canvas->CalcUnscrolledPosition(event.GetPosition());
    // The pointer is clamped to the picture: p.x -5 gives 0, and width+10 gives width-1.
    const int cx = std::min(std::max(p.x, 0), record.width - 1);
    const int cy = std::min(std::max(p.y, 0), record.height - 1);
    // True only while hovering has picked a node that still exists in the record.
    const bool selected = selectedLine >= 0 && selectedLine < record.lineCount && selectedNode >= 0 &&
                          selectedNode < record.lines[selectedLine].nodeCount;

    if (leftDrag && selected && event.Dragging()) {
        // One node follows the pointer, inside the picture.
        DrawLine(selectedLine);
        // The node takes the clamped pointer position, so a left drag keeps it inside the picture.
        record.lines[selectedLine].x[selectedNode] = cx;
        record.lines[selectedLine].y[selectedNode] = cy;
        DrawLine(selectedLine);
        NodeToPanel(selectedLine, selectedNode);
        saved = 0;
    } else if (rightDrag && selected && event.Dragging()) {
        // The whole line keeps its shape; its other nodes may leave the
        // picture.
        DrawLine(selectedLine);
        HooksLineCenter& line = record.lines[selectedLine];
        // The offset of the pointer from the grabbed node moves every node: a node at (100,50)
        // with the pointer at (120,40) gives dx 20 and dy -10.
        const long long dx = (long long)cx - line.x[selectedNode];
        const long long dy = (long long)cy - line.y[selectedNode];
        for (int i = 0; i < line.nodeCount && i < HOOKS_MAX_NODES; ++i) {
            // Clamped, because repeated moves can push outlying nodes toward the int limits.
            line.x[i] = ClampToInt(line.x[i] + dx);
            line.y[i] = ClampToInt(line.y[i] + dy);
            NodeToPanel(selectedLine, i);
        }
        DrawLine(selectedLine);
        saved = 0;
    } else if (event.LeftDown() || event.RightDown()) {
        // Capture keeps the drag events coming when the pointer leaves the canvas.
        if (!canvas->HasCapture() && canvas->IsShownOnScreen())
            canvas->CaptureMouse();
        if (event.LeftDown())
            leftDrag = true;
        else
            rightDrag = true;
        if (selected) {
            if (event.RightDown())
                SetCanvasCursor(CURSOR_HAND);
            // The pointer jumps onto the node itself, so the first drag step does not shift it by
            // the pick distance.
            WarpToSelection();
        }
    } else if (event.LeftUp() || event.RightUp()) {
        if (canvas->HasCapture())
            canvas->ReleaseMouse();
        // Each button ends only its own drag.
        if (event.LeftUp())
            leftDrag = false;
        else
            rightDrag = false;
    } else if (!leftDrag && !rightDrag) {
        // Hovering picks the first node near the pointer: lines in order,
        // nodes in order within each line.
        for (int k = 0; k < record.lineCount && k < HOOKS_MAX_LINES; ++k) {
            const HooksLineCenter& line = record.lines[k];
            for (int i = 0; i < line.nodeCount && i < HOOKS_MAX_NODES; ++i) {
                // A node within 3 in both x and y is picked: a node at (100,100) is picked from
                // (103,97) but not from (104,100).
                if (std::llabs((long long)cx - line.x[i]) <= kPickDistance &&
                    std::llabs((long long)cy - line.y[i]) <= kPickDistance) {
                    selectedLine = k;
                    selectedNode = i;
                    SetCanvasCursor(CURSOR_CROSS);
                    return;
                }
            }
        }
        // With no node near, the selection is cleared, so the next press drags nothing.
        selectedLine = selectedNode = -1;
        SetCanvasCursor(CURSOR_ARROW);
    }
}

// ---- HooksFrame -------------------------------------------------------------------

HooksFrame::HooksFrame(HooksWindow* w) : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
}

bool HooksFrame::HandlesCommand(int id) const
{
    // Refresh is handled here as well as every command the base frame handles.
    return id == M_VIEW_REFRESH || ChildFrame::HandlesCommand(id);
}

void HooksFrame::OnMenuCommand(int id)
{
    HooksWindow* hooks = Editor();
    // Without a source every command is ignored, including those of the base frame.
    if (!hooks || !hooks->source)
        return;
    if (id == M_VIEW_REFRESH) {
        wxBusyCursor busy;
        Refresh();
        OnActivate(true);
        return;
    }
    ChildFrame::OnMenuCommand(id);
}

void HooksFrame::OnActivate(bool active)
{
    HooksWindow* hooks = Editor();
    if (!hooks || !hooks->source)
        return;
    ChildFrame::OnActivate(active);
}

// ---- HooksPanel -------------------------------------------------------------------

HooksPanel::HooksPanel(HooksFrame* frame, HooksWindow* w, int lines, int nodes)
    : wxPanel(frame, wxID_ANY), window(w)
{
    // The counts are clamped so that the loops below stay within the panel's fixed limits.
    lines = std::min(std::max(lines, 0), int(HOOKS_MAX_LINES));
    nodes = std::min(std::max(nodes, 0), int(HOOKS_MAX_NODES));
    const int space = wxSizerFlags::GetDefaultBorder();
    // The space between columns is three default borders.
    const int gap = 3 * space;
    const wxFont* labelFont = theFonts[FONT_LABEL];
    const wxFont* buttonFont = theFonts[FONT_BUTTON];

    auto label = [&](const char* text) {
        auto* made = new wxStaticText(this, wxID_ANY, FromText(text));
        if (labelFont)
            made->SetFont(*labelFont);
        return made;
    };
    auto field = [&](int index, int width) {
        auto* made = new wxTextCtrl(this, index, "", wxDefaultPosition, wxSize(width, -1),
                                    wxTE_PROCESS_ENTER);
        if (buttonFont)
            made->SetFont(*buttonFont);
        // Typing changes the record; Enter shows it.
        made->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            // window is null once the HooksWindow has been destroyed.
            if (window)
                window->saved = 0;
        });
        made->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
            if (window)
                window->Redraw();
        });
        // Stored by control id, which is the index Field looks up.
        fields[index] = made;
        return made;
    };

    // The line labels set the columns: each holds the wavelength, then the
    // x and y of every node.
    auto* grid = new wxGridBagSizer(space, gap);
    int columnWidth = 0;
    for (int k = 0; k < lines; ++k) {
        char text[40];
        snprintf(text, sizeof text, "Spectral Line No. %d", k + 1);
        wxStaticText* heading = label(text);
        // The widest heading sets the width of every column.
        columnWidth = std::max(columnWidth, heading->GetBestSize().GetWidth());
        grid->Add(heading, wxGBPosition(0, 2 * k), wxGBSpan(1, 2));
    }
    // With columnWidth 130 and gap 15, the wavelength field is 115 wide and each coordinate field
    // 57; neither is ever under 40.
    const int wavelengthWidth = std::max(columnWidth - gap, 40);
    const int coordinateWidth = std::max((columnWidth - gap) / 2, 40);
    for (int k = 0; k < lines; ++k) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(field(HOOKS_FIELD_WAVELENGTH + k, wavelengthWidth), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(label("nm"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, space);
        grid->Add(row, wxGBPosition(1, 2 * k), wxGBSpan(1, 2));
        grid->Add(label("x"), wxGBPosition(3, 2 * k), wxDefaultSpan, wxALIGN_CENTER_HORIZONTAL);
        grid->Add(label("y"), wxGBPosition(3, 2 * k + 1), wxDefaultSpan, wxALIGN_CENTER_HORIZONTAL);
        for (int i = 0; i < nodes; ++i) {
            grid->Add(field(HOOKS_FIELD_X + 10 * k + i, coordinateWidth), wxGBPosition(4 + i, 2 * k));
            grid->Add(field(HOOKS_FIELD_Y + 10 * k + i, coordinateWidth), wxGBPosition(4 + i, 2 * k + 1));
        }
    }
    // Two empty rows before the column headings.
    grid->Add(0, space, wxGBPosition(2, 0));

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Hooks Data");
    box->AddSpacer(3 * space);
    box->Add(grid, 0, wxALL, space);

    // Right of the last column: the dispersion with one line, then the
    // buttons, the last on the bottom of the last row.
    auto* side = new wxBoxSizer(wxVERTICAL);
    if (lines == 1) {
        side->AddSpacer(3 * space);
        side->Add(label("Dispersion [nm/pix]"));
        side->Add(field(HOOKS_FIELD_DISPERSION, columnWidth), 0, wxTOP, space);
    }
    // The stretch pushes the buttons to the bottom of the side column.
    side->AddStretchSpacer(1);
    const struct {
        int id;
        const char* text;
    } kButtons[3] = {{HOOKS_BUTTON_SHOW, "Show"}, {HOOKS_BUTTON_SAVE, "Save ..."},
                     {HOOKS_BUTTON_CLOSE, "Close"}};
    for (int b = 0; b < 3; ++b) {
        const int id = kButtons[b].id;
        auto* button = new wxButton(this, id, kButtons[b].text, wxDefaultPosition,
                                    wxSize(std::max(columnWidth, 60), 28));
        if (buttonFont)
            button->SetFont(*buttonFont);
        // The id is captured by value, so each handler keeps its own button's id.
        button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnButton(id); });
        buttons[b] = button;
        // Every button but the first gets a top border.
        side->Add(button, 0, b ? wxTOP : 0, space);
    }

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(box, 0, wxEXPAND | wxALL, space);
    outer->Add(side, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, space);
    // Adds gap minus space between the box and the side column; with their borders the total comes
    // to a column gap.
    outer->InsertSpacer(1, gap - space);
    SetSizer(outer);
}

wxTextCtrl* HooksPanel::Field(int index) const
{
    // An index out of range gives null, which SetFieldText and FieldText both accept.
    return index >= 0 && index < HOOKS_FIELD_END ? fields[index] : nullptr;
}

wxButton* HooksPanel::Button(int id) const
{
    // Returns null when no button has the id.
    for (wxButton* button : buttons)
        if (button && button->GetId() == id)
            return button;
    return nullptr;
}

void HooksPanel::OnButton(int id)
{
    ChildFrame* frame = window ? window->frame : nullptr;
    switch (id) {
    case HOOKS_BUTTON_CLOSE:
        // Close deletes the frame with this panel: not inside the button's
        // own handler, but once it has returned.
        if (frame)
            frame->CallAfter([frame] { frame->OnMenuCommand(M_FILE_CLOSE); });
        break;
    case HOOKS_BUTTON_SAVE:
        if (frame)
            frame->OnMenuCommand(M_FILE_SAVE_AS);
        break;
    case HOOKS_BUTTON_SHOW:
        if (window)
            window->Redraw();
        break;
    case HOOKS_BUTTON_NONE:
        break;
    default:
        // Reached for any id other than the panel's three buttons and HOOKS_BUTTON_NONE.
        ProtocolPrintf("\nInternal Error: Hooks - No Button found!");
        break;
    }
}
