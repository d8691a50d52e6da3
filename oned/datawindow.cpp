/*
 * Holds a 1D data array together with a quantized copy for drawing and the sample tables that show
 * it, and runs the 1D commands of its frame. DataWindow tells every attached table to drop its
 * samples whenever its data is replaced or the window goes away. BeginCommand resets the frame's
 * work array and result flag and reads the new-window choice. A command then fills work, and
 * CommonEnd either puts work into this window or opens it in a new one. Free helpers read and
 * write the clipboard, load 1D files, draw the curve and drag a marker.
 */
#include "oned/datawindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/preferences.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "dialogs/generaldialogs.h"
#include "oned/datawindow1d.h"
#include "oned/lineinfo.h"
#include "plot/tickcanvas.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <string>

// ---- DataWindow -------------------------------------------------------------

DataWindow::~DataWindow()
{
    // Tables are told to drop their samples before the window's data goes away.
    ReleaseTables();
}

void DataWindow::ComputeDisplay()
{
    // Quantize is called with unbounded limits, and DrawCurve uses the integers it gives as pixel
    // heights above the canvas bottom.
    display = data.Quantize(255, -DBL_MAX, DBL_MAX);
    // displayLength is zero when quantizing gives no array.
    displayLength = display.IsOk() ? display.length : 0;
}

void DataWindow::ReleaseTables()
{
    // A table may detach itself while it is told; work on a copy.
    std::vector<SampleTable*> told;
    // Swapping first leaves the member list empty, so a DetachTable call made from inside
    // LoseSamples changes nothing being iterated, and each table is told once.
    told.swap(tables);
    for (SampleTable* table : told)
        table->LoseSamples();
}

void DataWindow::ReplaceData(DoubleArray& values)
{
    // Tables are released before the data changes, so none keeps samples of the old array.
    ReleaseTables();
    data = values;
}

void DataWindow::AttachTable(SampleTable* table)
{
    // A null table or one already attached is ignored, so a table is never told twice.
    if (table && std::find(tables.begin(), tables.end(), table) == tables.end())
        tables.push_back(table);
}

void DataWindow::DetachTable(SampleTable* table)
{
    // Removes every occurrence; a table that is not attached leaves the list unchanged.
    tables.erase(std::remove(tables.begin(), tables.end(), table), tables.end());
}

int DataWindow::DrawableLength() const
{
    if (data.IsEmpty() || display.IsEmpty())
        return 0;
    // The smallest of the three lengths keeps DrawCurve inside both arrays; for example, data 500,
    // display 500 and displayLength 300 give 300.
    return std::max(0, std::min({displayLength, display.length, data.length}));
}

void DrawCurve(TickCanvas& canvas, const DataWindow& window)
{
    const int n = window.DrawableLength();
    const double* v = window.data.items;
    const int* d = window.display.data;
    // Neighbouring samples are joined one pixel apart, and a segment with a NaN at either end is
    // left out, so gaps appear around invalid values.
    for (int j = 0; j + 1 < n; ++j)
        if (!IsNaN(v[j]) && !IsNaN(v[j + 1]))
            canvas.DrawLine(canvas.left + j, canvas.bottom - d[j], canvas.left + j + 1,
                            canvas.bottom - d[j + 1]);
}

bool IsNewWindowFor1D()
{
    // When the main window has a menu bar, its checkmark decides; otherwise the stored preference
    // does.
    if (theMainWindow && theMainWindow->menuBar)
        return theMainWindow->menuBar->IsChecked(PREF_1D_NEW_WINDOW);
    return PreferenceChecked(PREF_1D_NEW_WINDOW);
}

// ---- DataFrame ----------------------------------------------------------------

namespace {

// The last accepted texts of the two prompts, for the whole run.
NewString& RememberedText(int id)
{
    static NewString constant, factor;
    // Id 2310 (add a constant) keeps its own text, starting as "0"; every other id shares the
    // factor text, starting as "1".
    NewString& text = id == 2310 ? constant : factor;
    if (!text.data)
        text = StrDupReserve(id == 2310 ? "0" : "1", 0);
    return text;
}


} // namespace

std::string ClipboardText()
{
    std::string text;
    // The result is empty when the clipboard cannot be opened, holds no text or GetData fails;
    // otherwise the text is returned as UTF-8.
    if (!wxTheClipboard->Open())
        return text;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject object;
        if (wxTheClipboard->GetData(object))
            text = object.GetText().utf8_str().data();
    }
    wxTheClipboard->Close();
    return text;
}

DataFrame::DataFrame(DataWindow* w) : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "") {}

DataFrame::~DataFrame() = default;

void DataFrame::BeginCommand()
{
    // Each command starts with no work and result true, and reads the new-window choice once so
    // that a change during the command has no effect.
    work.Clear();
    result = true;
    newWindow = IsNewWindowFor1D();
}

void DataFrame::CommonEnd()
{
    DataWindow* w = Data();
    // Without work there is nothing to show; work is cleared on every path out of this method.
    if (!w || work.IsEmpty()) {
        work.Clear();
        return;
    }
    if (!newWindow) {
        // Working in place, the window's data is replaced, marked unsaved, and the display and
        // tables are refreshed through M_REFRESH_TABLE.
        w->ReplaceData(work);
        w->saved = 0;
        OnMenuCommand(M_REFRESH_TABLE);
    } else if (result) {
        NewString folder;
        folder = GetDirectory(w->fileName.data);
        ShowOrDiscard(MakeWindow(work, folder.data));
    }
    work.Clear();
}

void DataFrame::EnableDataItems()
{
    if (!menuBar)
        return;
    for (int id : {1400, 1500, 1700})
        menuBar->EnableItems(id);
    for (int id = 1701; id <= 1705; ++id)
        menuBar->DisableItems(id);
    menuBar->DisableItems(2000);
    menuBar->EnableItems(2010);
    menuBar->EnableItems(2020);
    menuBar->EnableItems(2300);
    menuBar->DisableItems(2395);
    menuBar->DisableItems(3000);
    menuBar->EnableItems(3600);
    menuBar->DisableItems(10000);
    for (int id : {10400, 10110, 10120})
        menuBar->EnableItems(id);
    menuBar->DisableItems(7000);
}

void DataFrame::Redisplay()
{
    if (DataWindow* w = Data())
        w->ComputeDisplay();
    Refresh(false);
}

bool DataFrame::HandlesCommand(int id) const
{
    // This list must match the cases of OnMenuCommand, which passes any other id on to ChildFrame.
    switch (id) {
    case M_EDIT_COPY:
    case M_EDIT_PASTE:
    case 2310:
    case 2320:
    case 2330:
    case 2341:
    case 2342:
    case 2343:
    case 2350:
    case 2361:
    case 2365:
    case 2390:
    case M_INFO_LINE_DATA:
    case M_INFO_LINE_GRAPH:
    case M_INFO_SUM:
    case M_REFRESH_TABLE:
        return true;
    default:
        return ChildFrame::HandlesCommand(id);
    }
}

void DataFrame::OnMenuCommand(int id)
{
    if (!Data())
        return;
    switch (id) {
    case M_EDIT_COPY:
        Copy();
        break;
    case M_EDIT_PASTE:
        Paste();
        break;
    case 2310:
    case 2320:
        AskAndApply(id);
        break;
    case 2330:
        SubstituteInvalid();
        break;
    case 2341:
    case 2342:
    case 2343:
        ShiftToZero(id);
        break;
    case 2350:
        work = Data()->data.Detach(newWindow);
        result = work.Reverse();
        break;
    case 2361:
        Derivative();
        break;
    case 2365:
        Rescale();
        break;
    case 2390:
        EditValues();
        break;
    case M_INFO_LINE_DATA:
        ShowTable();
        break;
    case M_INFO_LINE_GRAPH:
        ShowLineGraph();
        break;
    case M_INFO_SUM:
        Sum();
        break;
    case M_REFRESH_TABLE:
        Redisplay();
        break;
    default:
        ChildFrame::OnMenuCommand(id);
        break;
    }
}

void CopyValuesToClipboard(const DoubleArray& values, const char* name)
{
    // Values are written with eight significant digits; wx's clipboard takes ownership of the data
    // object, and ToText's buffer is freed below with delete[].
    char* text = values.ToText("%.8g");
    if (!text)
        return;
    SetClipboardName(name);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
        wxTheClipboard->Close();
    }
    delete[] text;
}

void DataFrame::Copy()
{
    CopyValuesToClipboard(Data()->data, GetFileName());
}

bool LoadOneDFile(const std::string& file, DoubleArray& values)
{
    // A file whose read id lacks the FILE_1D bit is refused before loading; the path is copied
    // because Load takes a writable string.
    if (!(ThisFileReadIdByName(file.c_str()) & FILE_1D))
        return false;
    NewString path;
    path = StrDupReserve(file.c_str(), 0);
    char* loadName = path.data;
    values.Load(loadName, nullptr);
    return values.IsOk();
}

bool ClipboardValues(DoubleArray& values)
{
    std::string text = ClipboardText();
    // values is left untouched unless the clipboard holds numbers that read into a non-empty
    // array, which is then marked as 1D data.
    if (!DoubleArray::HoldsNumbers(text.c_str()))
        return false;
    DoubleArray read(text.c_str());
    if (read.IsEmpty())
        return false;
    read.kind = KIND_1D_DATA;
    values = read;
    return true;
}

// Moves a marker with the mouse. Within 4 samples of the marker the cursor becomes the sizing
// arrow, and a pressed left button starts a drag. Farther away the cursor is a cross and no drag
// starts. For example, with the marker at 100, i = 104 is near and i = 105 is far. Cursors change
// only while the application is not busy.
void TrackMarker(TickCanvas& canvas, const wxMouseEvent& event, int i, int& marker,
                 bool& dragging, const wxColour& pen)
{
    const bool cursorsFree = !wxIsBusy();
    if (event.LeftUp()) {
        dragging = false;
    } else if (dragging && event.Dragging()) {
        canvas.SetDrawMode(TickCanvas::MODE_XOR);
        canvas.SetPen(pen);
        canvas.DrawMarker(marker);
        marker = i;
        canvas.DrawMarker(marker);
        canvas.SetDrawMode(TickCanvas::MODE_COPY);
    } else if (std::abs(i - marker) > 4) {
        if (cursorsFree && theCursors[CURSOR_CROSS])
            canvas.SetCursor(*theCursors[CURSOR_CROSS]);
        dragging = false;
    } else {
        if (cursorsFree && theCursors[CURSOR_SIZEWE])
            canvas.SetCursor(*theCursors[CURSOR_SIZEWE]);
        if (event.LeftDown() || event.LeftIsDown())
            dragging = true;
    }
}

void DataFrame::Paste()
{
    DoubleArray values;
    if (!ClipboardValues(values))
        return;
    DataWindow* w = Data();
    w->ReplaceData(values);
    // The display length follows the new data before the refresh recomputes the display.
    w->displayLength = w->data.length;
    NewString name;
    // The window takes the name that the clipboard was given when the values were copied.
    name = StrDupReserve(GetClipboardName(), 0);
    w->SetName(name.data, false);
    OnMenuCommand(M_REFRESH_TABLE);
}

void DataFrame::AskAndApply(int id)
{
    const char* prompt = id == 2310 ? "Enter a Constant to Add" : "Enter a Factor to Multiply";
    NewString& remembered = RememberedText(id);
    char* answer = ThisGetTextFromUser(this, prompt, GetFileName(), remembered.data, 3);
    if (!answer || !IsNumberAnswer(this, answer, GetFileName()))
        return;
    // The answer is kept as the next default only after it has passed as a number.
    remembered = StrDupReserve(answer, 0);
    double value = vmAtod(remembered.data);
    work = Data()->data.Detach(newWindow);
    result = id == 2310 ? work.AddConstant(value) : work.MultiplyConstant(value);
}

void DataFrame::ShiftToZero(int id)
{
    const DoubleArray& values = Data()->data;
    double v;
    // 2341 shifts the minimum to zero, 2342 the maximum and 2343 the midpoint; values from 2 to 10
    // become 0..8, −8..0 and −4..4.
    if (id == 2341) {
        v = values.Min();
    } else if (id == 2342) {
        v = values.Max();
    } else {
        double lo = values.Min();
        v = (lo + values.Max()) * 0.5;
    }
    work = Data()->data.Detach(newWindow);
    result = work.AddConstant(-v);
}

void DataFrame::SubstituteInvalid()
{
    // The dialog keeps its own defaults and writes these on OK.
    double plusInf = 0, minusInf = 0, notANumber = 0;
    int mode = 1;
    if (SubstituteInvalidFixedDialog(this, &plusInf, &minusInf, &notANumber, &mode) != 1)
        return;
    DataWindow* w = Data();
    // Mode 1 replaces +∞, −∞ and NaN with the dialog's values; any other mode resamples the data
    // by spline to its own length. result stays as BeginCommand left it.
    if (mode == 1) {
        work = w->data.Detach(newWindow);
        work.ReplaceInvalid(plusInf, minusInf, notANumber);
    } else {
        work = w->data.SplineResample(w->data.length, false);
    }
}

void DataFrame::Rescale()
{
    DataWindow* w = Data();
    char current[16];
    snprintf(current, sizeof current, "%d", w->data.length);
    char* answer = ThisGetTextFromUser(
        this, "Please Enter the Desired Number of New Data Points to Rescale", GetFileName(),
        current, 3);
    int n = 0;
    if (!answer || !IsNumberAnswer(this, answer, GetFileName()) || !ReadTypedInt(answer, &n))
        return;
    // A count that does not fit an array gives no result (the reader
    // saturates at the int range); the absolute value is taken only of a
    // number known to fit.
    if (n < -kMaxArrayLength || n > kMaxArrayLength)
        return;
    // A negative count is taken by its absolute value, so −50 rescales to 50 points.
    work = w->data.Resample(int(n < 0 ? -n : n));
}

void DataFrame::Derivative()
{
    DataWindow* w = Data();
    // The derivative opens in its own line-graph window and never passes through work.
    DoubleArray derivative(w->data.Derivative());
    if (derivative.IsEmpty())
        return;
    NewString folder;
    folder = GetDirectory(w->fileName.data);
    ShowOrDiscard(new LineInfoWindow(derivative, folder.data));
}

void DataFrame::EditValues()
{
    DataWindow* w = Data();
    // Only one editor is allowed per window, and any open child window stops the command. The
    // editor gets a pointer to this window's data, while ShowTable and ShowLineGraph hand over
    // copies.
    if (!w->children.empty())
        return;
    ShowOrDiscard(new DataWindow1D(w, &w->data, GetFileName()));
}

void DataFrame::ShowTable()
{
    DoubleArray copy(Data()->data.Copy());
    ShowOrDiscard(new DataWindow1D(copy, GetFileName()));
}

void DataFrame::ShowLineGraph()
{
    DoubleArray copy(Data()->data.Copy());
    ShowOrDiscard(new LineInfoWindow(copy, GetFileName()));
}

void DataFrame::Sum()
{
    double s = Data()->data.Sum();
    const char* name = GetFileName() ? GetFileName() : "";
    // A long file name is cut by snprintf so that the text fits the buffer.
    char text[4200];
    snprintf(text, sizeof text, "\"%s\"  Sum: %.10g", name, s);
    ThisMessageBox(this, text, name, MSG_WARNING);
    ProtocolPrintf("\n%s\n", text);
}

bool DataFrame::ActivateBase(bool active, wxWindow* canvas)
{
    // On deactivation, a canvas still holding the mouse capture releases it, so a drag cannot keep
    // the mouse after the frame loses focus.
    ChildFrame::OnActivate(active);
    if (!active && canvas && canvas->HasCapture())
        canvas->ReleaseMouse();
    return active;
}
