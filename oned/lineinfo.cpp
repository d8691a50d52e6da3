/*
 * The line graph window: 1D data drawn as a curve with one draggable marker. It zooms by repeating
 * samples, saves in four layouts, and opens the data as a projection, an Abel integral or an Abel
 * reconstruction. LineInfoWindow owns the data and sizes the frame from the display length.
 * LineInfoFrame runs every command through RunCommand, so the shared 1D commands and CommonEnd
 * apply to it. LineInfoPanelCanvas paints the curve, labels and marker and tracks the mouse; while
 * a multiple-line window is the target, a left click sends it a copy of the data instead of moving
 * the marker.
 */
#include "oned/lineinfo.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "data/valueformat.h"
#include "oned/multiline.h"
#include "oned/projection.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

bool IsZoomId(int id)
{
    // id minus 3100 is the zoom factor (see OnMenuCommand), so these ids give 1 to 10, 12, 16 or
    // 20.
    return (id >= 3101 && id <= 3110) || id == 3112 || id == 3116 || id == 3120;
}

bool SameBits(double a, double b)
{
    // Compares bytes, unlike ==: a NaN matches an identical NaN, while +0 and -0 differ.
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Six significant digits, so 1234567.0 shows as "1.23457e+06".
std::string SampleText(double value)
{
    if (IsNaN(value))
        return "Invalid";
    if (std::isinf(value))
        return value > 0 ? "+Infinity" : "-Infinity";
    char text[64];
    snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// ---- LineInfoWindow ---------------------------------------------------------------

LineInfoWindow::LineInfoWindow(DoubleArray& values, const char* name)
{
    // A frame wider than 85% of the screen scrolls instead (see Layout).
    maximumWidth = int(0.85 * DisplaySize().GetWidth());
    data = values;
    data.kind = KIND_1D_DATA;
    ComputeDisplay();
    // Data with no display length build no frame; the window is marked not ok.
    if (displayLength <= 0) {
        ok = false;
        return;
    }
    auto* f = new LineInfoFrame(this);
    frame = f;
    canvas = new LineInfoPanelCanvas(f, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    f->SetSizer(sizer);
    width = displayLength + 162;
    height = 318;
    // sized false lets Layout set the client size, once.
    sized = false;
    Layout();
    SetName(name, false);
    saved = 1;
}

LineInfoWindow::~LineInfoWindow()
{
    // The canvas outlives this window by a moment (its frame deletes it):
    // no paint may reach the data from now on.
    if (canvas)
        canvas->ready = false;
}

void LineInfoWindow::Layout()
{
    if (!canvas || !frame)
        return;
    // One column per display sample plus 162, so 500 samples give a width of 662.
    width = displayLength + 162;
    height = 318;
    canvas->Fit();
    canvas->ready = true;
    if (sized)
        return;
    // With a 1920-wide screen maximumWidth is 1632. A 662-wide graph fits and gets 665 by 321. A
    // 2162-wide one shows 1305 columns with 20 extra pixels of height.
    int visible = width <= maximumWidth ? width : int(0.8 * maximumWidth);
    if (visible == width) {
        clientWidth = visible + 3;
        clientHeight = height + 3;
    } else {
        clientWidth = visible;
        clientHeight = height + 20;
    }
    frame->SetClientSize(clientWidth, clientHeight);
    sized = true;
}

void LineInfoWindow::SetName(const char* name, bool replaceExtension)
{
    char text[40];
    if (zoom == 1)
        snprintf(text, sizeof text, "Line Graph:  ");
    else
        snprintf(text, sizeof text, "Line Graph [%d:1]:  ", zoom);
    // Stored in the member prefix, so titlePrefix points at text that outlives this call.
    prefix = text;
    titlePrefix = prefix.c_str();
    defaultExtension = ".dat";
    ChildWindow::SetName(name, replaceExtension);
}

const char* LineInfoWindow::GetFileFilter()
{
    return data.GetFileFilter();
}

int LineInfoWindow::SaveFile(FILE* file, const char* name)
{
    std::string ext = LowerExtension(name);
    bool ascii = ext == "dat" || ext == "asc";
    const char* format = "%.6g";
    if (ascii) {
        char* answer = ThisGetTextFromUser(
            frame, "Please Enter the C-Format String how the Ascii Data should be Saved",
            "Saving File", data.GetFormat(), 1);
        // The typed text becomes a printf format: only one that prints
        // exactly one double is taken, else the format stays as it was.
        if (answer && IsSafeValueFormat(answer, VALUE_DOUBLE))
            data.SetFormat(answer);
        format = CheckedValueFormat(data.GetFormat(), VALUE_DOUBLE);
    }
    int result = 0;
    // "dat" and "bin" return 2, "asc" and "b1d" 1; any other extension writes nothing, returns 0
    // and keeps the name.
    if (ext == "dat") {
        result = data.Write(file, FILE_ASCII, format, '\n', "") ? 2 : 0;
    } else if (ext == "asc") {
        // Only the raw text layout writes invalid samples as the global substitute text.
        result = data.Write(file, FILE_RAW_ASCII, format, '\n', theInvalidSubstitute.data) ? 1 : 0;
    } else if (ext == "b1d") {
        result = data.Write(file, FILE_RAW_BINARY, format, '\n', "") ? 1 : 0;
    } else if (ext == "bin") {
        result = data.Write(file, FILE_BINARY, format, '\n', "") ? 2 : 0;
    }
    if (result)
        SetName(name, false);
    return result;
}

bool LineInfoWindow::UnzoomedStillValid() const
{
    // The kept 1:1 data still match only if the shown length is exactly zoom times theirs and each
    // shown sample equals, bit for bit, the one it repeats. For example, at zoom 3, data[7] must
    // equal unzoomed[2].
    if (zoom <= 1 || unzoomed.IsEmpty() || data.IsEmpty() || data.kind != unzoomed.kind ||
        data.length / zoom != unzoomed.length || data.length % zoom != 0)
        return false;
    for (int i = 0; i < data.length; ++i)
        if (!SameBits(data.items[i], unzoomed.items[i / zoom]))
            return false;
    return true;
}

bool LineInfoWindow::SetZoom(int n)
{
    if (n < 1 || data.IsEmpty())
        return false;
    // The data at 1:1: those kept at the last zoom while the data shown
    // are still exactly their repetition, else the block means (which
    // need not give the earlier values back to the last bit).
    DoubleArray base;
    if (zoom > 1 && UnzoomedStillValid()) {
        base = unzoomed.Copy();
        base.SetFormat(data.GetFormat());
    } else {
        base = data.Copy();
        // Zoom(-zoom) takes the shown data back to 1:1; if it fails, zoom and data stay as they
        // were.
        if (zoom > 1 && !base.Zoom(-zoom))
            return false;
    }
    DoubleArray shown(base.Copy());
    if (n > 1 && !shown.Zoom(n))
        return false;
    // ReplaceData first tells any open value editor to let go of the old samples.
    ReplaceData(shown);
    // The 1:1 data are kept only while zoomed; at 1:1 the shown data are the base.
    if (n > 1)
        unzoomed = base;
    else
        unzoomed.Clear();
    zoom = n;
    return true;
}

// ---- LineInfoFrame ----------------------------------------------------------------

LineInfoFrame::LineInfoFrame(LineInfoWindow* w) : DataFrame(w)
{
    OnActivate(true);
}

bool LineInfoFrame::HandlesCommand(int id) const
{
    return (id >= 1706 && id <= 1708) || IsZoomId(id) || id == M_REFRESH_TABLE ||
           id == M_VIEW_REFRESH || DataFrame::HandlesCommand(id);
}

void LineInfoFrame::OnMenuCommand(int id)
{
    LineInfoWindow* w = Line();
    if (!w)
        return;
    RunCommand(id, [this, w](int command) {
        if (command == 1706) {
            OpenAs(KIND_PROJECTION);
        } else if (command == 1707) {
            OpenAs(KIND_ABEL_INTEGRAL);
        } else if (command == 1708) {
            OpenAs(KIND_ABEL_RECONSTRUCTION);
        } else if (IsZoomId(command)) {
            // 3116 gives 16:1. On success the title is redone and the display refreshed through a
            // nested M_REFRESH_TABLE command.
            if (w->SetZoom(command - 3100)) {
                w->SetName(w->fileName.data, false);
                OnMenuCommand(M_REFRESH_TABLE);
            }
        } else if (command == M_REFRESH_TABLE) {
            Redisplay();
        } else if (command == M_VIEW_REFRESH) {
            if (w->canvas) {
                w->canvas->Clear();
                w->canvas->Redraw();
            }
        } else {
            return false;
        }
        return true;
    });
}

void LineInfoFrame::OpenAs(int kind)
{
    LineInfoWindow* w = Line();
    // A copy, so the new window and this graph each keep their own data; empty data open nothing.
    DoubleArray copy(w->data.Copy());
    if (copy.IsEmpty())
        return;
    copy.kind = kind;
    ShowOrDiscard(new ProjectionWindow(copy, w->fileName.data, nullptr));
}

void LineInfoFrame::OnActivate(bool active)
{
    LineInfoWindow* w = Line();
    if (!w || !ActivateBase(active, w->canvas) || !menuBar)
        return;
    // The state of every 1D window, less the 1D edits that a curve does
    // not offer (Clip, and the Clip tool with it, among them), with the
    // zoom.
    EnableDataItems();
    for (int id : {2371, 2372, 2381, 2382, 2360, 2363, 2364, 2365, 2385})
        menuBar->DisableItems(id);
    menuBar->EnableItems(3100);
}

DataWindow* LineInfoFrame::MakeWindow(DoubleArray& values, const char* name)
{
    auto* made = new LineInfoWindow(values, name);
    // The new window takes this graph's zoom number and title, but its values are shown as passed,
    // not zoomed again, and it keeps no 1:1 data, so its next zoom change goes through block
    // means.
    if (made->IsOk() && Line()) {
        made->zoom = Line()->zoom;
        made->SetName(made->fileName.data, false);
    }
    return made;
}

void LineInfoFrame::Redisplay()
{
    LineInfoWindow* w = Line();
    w->ComputeDisplay();
    if (!w->canvas)
        return;
    LineInfoPanelCanvas* c = w->canvas;
    // A marker outside the new length goes back to the middle: 9 samples put it at 4, and 0
    // samples at 0.
    if (c->marker < 0 || c->marker >= w->displayLength)
        c->marker = std::max(0, (w->displayLength - 1) / 2);
    // sized false makes Layout set the client size again for the new width.
    w->sized = false;
    w->Layout();
    c->Clear();
    c->Redraw();
}

// ---- LineInfoPanelCanvas ----------------------------------------------------------

LineInfoPanelCanvas::LineInfoPanelCanvas(LineInfoFrame* frame, LineInfoWindow* w)
    : TickCanvas(frame, -1, -1, -1, -1, wxBORDER_SIMPLE, 80, 30, w->displayLength, 256,
                 "LineInfoPanelCanvas"),
      window(w), marker(std::max(0, (w->displayLength - 1) / 2))
{
}

void LineInfoPanelCanvas::Fit()
{
    // One pixel per display sample, from left to right inclusive.
    width = window->displayLength;
    right = left + width - 1;
    SetScrollArea(window->width, window->height);
}

void LineInfoPanelCanvas::ShowMarker()
{
    // Nothing is shown while the data are out of the window for a command, or when the marker lies
    // beyond them.
    const int n = window->DrawableLength();
    if (marker < 0 || marker >= n)
        return;
    char text[128];
    // The 1:1 sample index: marker 37 at zoom 4 reads x = 9.
    snprintf(text, sizeof text, "Data at x = %d:  %s", marker / window->zoom,
             SampleText(window->data.items[marker]).c_str());
    window->SetStatusText(text, 1);
}

void LineInfoPanelCanvas::Paint()
{
    Clear();
    if (!ready || !window)
        return;
    const int n = window->DrawableLength();
    SetDrawMode(MODE_COPY);
    // The marker is first painted over in the background colour. It is drawn last in exclusive-or,
    // so that TrackMarker can erase it by drawing it again.
    SetPen(background);
    DrawMarker(marker);
    SetPen(*wxBLACK);
    DrawRectangle(left, top, width, height, background);
    DrawTicks();
    SetPen(curveColour);
    DrawCurve(*this, *window);
    SetDrawMode(MODE_XOR);
    SetPen(theColours[COLOUR_PINK] ? *theColours[COLOUR_PINK] : wxColour(255, 128, 192));
    DrawMarker(marker);
    SetDrawMode(MODE_COPY);

    const wxFont& font = theFonts[FONT_LABEL] ? *theFonts[FONT_LABEL] : *wxNORMAL_FONT;
    const wxColour white = *wxWHITE;
    // The minimum and the maximum left of the plot, the ends of the axis
    // under it.
    DrawValueLabel(window->data.Min(), left, bottom, font, *wxBLACK, white);
    DrawValueLabel(window->data.Max(), left, top, font, *wxBLACK, white);
    // The right end labels the last 1:1 sample: 40 samples at zoom 4 give 9.
    DrawIndexLabels({{0, left}, {(n - 1) / window->zoom, right}}, bottom + 3, font, *wxBLACK,
                    white);

    char text[64];
    snprintf(text, sizeof text, "%dx256", n);
    window->SetStatusText(text, 2);
    ShowMarker();
}

void LineInfoPanelCanvas::OnEvent(wxMouseEvent& event)
{
    TickCanvas::OnEvent(event);
    const int n = window ? window->DrawableLength() : 0;
    // With no drawable samples, only the base canvas sees the event.
    if (n <= 0)
        return;
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    // Clamped onto the data, so a pointer left of the plot reads sample 0 and one right of it
    // reads the last sample.
    const int i = std::min(std::max(x - left, 0), n - 1);
    const int r = y - top;
    // While the application is busy, the cursor is left alone.
    const bool cursorsFree = !wxIsBusy();
    if (MultiLineWindow* target = theMultiLineTarget) {
        // A left press gives the target a copy of the data, releases the mouse and shows the
        // target; no read-out follows.
        if (event.LeftDown()) {
            DoubleArray copy(window->data.Copy());
            target->AddLine(copy, window->fileName.data);
            if (target->frame)
                target->frame->OnMenuCommand(M_MULTILINE_ADD);
            if (HasCapture())
                ReleaseMouse();
            target->Show(true);
            return;
        }
        if (cursorsFree && theCursors[CURSOR_HAND])
            SetCursor(*theCursors[CURSOR_HAND]);
        window->SetStatusText("Left Click to Add 1D-Data to Multiple Graph Window", 0);
    } else {
        TrackMarker(*this, event, i, marker, dragging,
                    theColours[COLOUR_PINK] ? *theColours[COLOUR_PINK] : wxColour(255, 128, 192));
    }
    char text[128];
    // The pointer's 1:1 sample, its row below the plot's top, and the value there.
    snprintf(text, sizeof text, "(%d:%d)  %s", i / window->zoom, r,
             SampleText(window->data.items[i]).c_str());
    window->SetStatusText(text, 3);
    ShowMarker();
}
