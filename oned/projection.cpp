/*
 * Shows one 1D array of the projection or Abel kinds as a plot with three movable markers, L, C
 * and R, whose positions feed the frame's editing commands. ProjectionWindow owns the data and
 * builds, in this order, a ProjectionFrame, the ProjectionPanel with one text field per marker and
 * the ProjectionCanvas that draws the curve. Panel and canvas hold pointers back to the window,
 * and the window's destructor cuts the canvas's one. Markers move through the canvas setters or
 * mouse drags, and UpdatePanel then copies them into the fields and status bar. Clicks on a canvas
 * are diverted while a multiline or tomographic target or the shared subtraction source
 * theSubtractSource1D is set.
 */
#include "oned/projection.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/inactive.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "data/valueformat.h"
#include "dialogs/generaldialogs.h"
#include "oned/lineinfo.h"
#include "oned/multiline.h"
#include "oned/tomoinput.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

wxIMPLEMENT_CLASS(ProjectionWindow, ChildWindow);

// The window whose data a click on another window of the same length subtracts from;
// ToggleSubtract sets and clears it, and that window's destructor clears it so that no destroyed
// window stays here.
ProjectionWindow* theSubtractSource1D = nullptr;

namespace {

// The plot rectangle: sample j at x = 80 + j, display value d at
// y = 285 - d.
const int kPlotLeft = 80;
// With 256 rows, the plot's bottom row is 30 + 256 - 1 = 285, the origin of the display values.
const int kPlotTop = 30;
const int kPlotHeight = 256;
// Boundary markers keep this many samples from the centre.
const int kMarkerGap = 5;

// Per data kind, the title prefix and default extension that SetName installs; a kind not listed
// here gets the error prefix instead.
struct KindNames {
    int kind;
    const char* prefix;
    const char* extension;
};
const KindNames kKindNames[] = {
    {KIND_PROJECTION, "Projection:  ", ".pjn"},
    {KIND_ABEL_INTEGRAL, "Integral Abel:  ", ".abl"},
    {KIND_ABEL_RECONSTRUCTION, "Abel Reconstruction:  ", ".abr"},
};

// Lower-cases a copy for comparing extensions; null reads as empty, and each char goes through
// unsigned char because tolower is undefined for negative values other than EOF.
std::string Lowered(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = char(tolower((unsigned char)c));
    return s;
}

} // namespace

// ---- ProjectionWindow ----------------------------------------------------------

ProjectionWindow::ProjectionWindow(DoubleArray& values, const char* name, wxColour* curveColour)
{
    data = values;
    // The display length is computed before the sizes: the width is the plot plus 162 pixels of
    // margin, so 512 samples give a 674-pixel window.
    ComputeDisplay();
    width = displayLength + 162;
    height = 318;
    maximumWidth = int(0.85 * DisplaySize().GetWidth());
    // An empty display leaves the window not ok before any frame, panel or canvas exists; the
    // makers here check IsOk and discard such a window.
    if (displayLength <= 0) {
        ok = false;
        return;
    }
    // The frame comes first as the parent of panel and canvas; the canvas reads displayLength for
    // its plot width, and SetLayout and UpdatePanel need both children, so this order has to hold.
    auto* f = new ProjectionFrame(this);
    frame = f;
    panel = new ProjectionPanel(f, this);
    canvas = new ProjectionCanvas(f, this, curveColour);
    scrollAreaSet = false;
    SetLayout(true);
    UpdatePanel();
    // Naming comes last because SetName picks prefix and extension from data.kind; true replaces
    // the extension with the kind's own.
    SetName(name, true);
}

ProjectionWindow::~ProjectionWindow()
{
    // Painting stops before teardown, and the canvas loses its back pointer so that its handlers,
    // which test window, return at once.
    if (displayLength > 0 && canvas)
        canvas->paintingEnabled = false;
    if (canvas)
        canvas->window = nullptr;
    if (theSubtractSource1D == this)
        theSubtractSource1D = nullptr;
}

void ProjectionWindow::SetName(const char* name, bool replaceExtension)
{
    // These defaults stand for a kind missing from kKindNames.
    titlePrefix = "Error:  ";
    defaultExtension = "XXX";
    for (const KindNames& k : kKindNames)
        if (k.kind == data.kind) {
            titlePrefix = k.prefix;
            defaultExtension = k.extension;
        }
    ChildWindow::SetName(name, replaceExtension);
}

const char* ProjectionWindow::GetFileFilter()
{
    // The data's own filter comes first; a null one falls back to the generic filter.
    const char* filter = data.GetFileFilter();
    return filter ? filter : ChildWindow::GetFileFilter();
}

int ProjectionWindow::SaveFile(FILE* file, const char* name)
{
    NewString extension;
    extension = GetExtension(name);
    // The format follows the lower-cased extension of the chosen name, so FILE.DAT saves as ascii
    // just like file.dat.
    std::string ext = Lowered(extension.data);
    int result = 0;
    bool written = false;
    if (ext == "dat" || ext == "asc") {
        // Both ascii extensions first ask for the C format, offering the current one; a cancel
        // keeps it.
        char* answer = ThisGetTextFromUser(
            frame, "Please Enter the C-Format String how the Ascii Data should be Saved",
            "Saving File", data.GetFormat(), 1);
        // A format the user types is used only when it prints exactly one
        // double; any other keeps the current one.
        if (answer && IsSafeValueFormat(answer, VALUE_DOUBLE))
            data.SetFormat(answer);
        // dat writes the ascii file kind and answers 2; asc writes raw ascii, passing
        // theInvalidSubstitute, and answers 1.
        if (ext == "dat") {
            written = data.Write(file, FILE_ASCII, data.GetFormat(), '\n', nullptr);
            result = 2;
        } else {
            written = data.Write(file, FILE_RAW_ASCII, data.GetFormat(), '\n',
                                 theInvalidSubstitute.data);
            result = 1;
        }
    } else if (ext == "pjn" || ext == "abl" || ext == "abr") {
        // The three kind extensions share the binary writer and answer 2; b1d writes raw binary
        // and answers 1.
        written = data.Write(file, FILE_BINARY, nullptr, '\n', nullptr);
        result = 2;
    } else if (ext == "b1d") {
        written = data.Write(file, FILE_RAW_BINARY, nullptr, '\n', nullptr);
        result = 1;
    }
    // A failed write, or an extension that no branch matches, answers 0 and keeps the old name.
    if (!written)
        return 0;
    // Success renames the window without replacing the extension the user chose.
    SetName(name, false);
    return result;
}

void ProjectionWindow::UpdatePanel()
{
    if (!canvas || !panel)
        return;
    // A snapshot of the markers in the panel's field order L, C, R.
    const int marks[3] = {canvas->markerLeft, canvas->markerCentre, canvas->markerRight};
    char text[64];
    for (int k = 0; k < 3; ++k) {
        snprintf(text, sizeof text, "%d", marks[k]);
        panel->fields[k]->ChangeValue(text);
    }
    // Pane 2 gives the marked span against the plot height: L 10 and R 40 show 31x256.
    snprintf(text, sizeof text, "%dx256", abs(marks[2] - marks[0]) + 1);
    SetStatusText(text, 2);
    char values[3][32];
    for (int k = 0; k < 3; ++k) {
        // The data may be out of the window for a command.
        double v = marks[k] >= 0 && marks[k] < DrawableLength() ? data.items[marks[k]]
                                                                 : theInvalidValue;
        FormatValue(values[k], sizeof values[k], "%.4g", v);
    }
    char status[160];
    snprintf(status, sizeof status, "(%d, %s)  (%d, %s)  (%d, %s)", marks[0], values[0], marks[1],
             values[1], marks[2], values[2]);
    SetStatusText(status, 1);
}

void ProjectionWindow::SetLayout(bool constrain)
{
    if (!canvas || !panel || !frame)
        return;
    // Painting stays off while the sizer is built and the children are resized, and comes back on
    // before the scroll area and the redraw.
    canvas->paintingEnabled = false;
    int h = panel->fields[1]->GetSize().GetHeight();
    // The sizer is made once, on the constructor's call; Redisplay passes false and keeps the
    // existing one.
    if (constrain && !frame->GetSizer()) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        sizer->Add(panel, 0, wxEXPAND);
        frame->SetSizer(sizer);
    }
    canvas->paintingEnabled = true;
    // The scroll area is fixed by the first layout, so layouts after a length change keep the
    // first width.
    if (!scrollAreaSet) {
        canvas->SetScrollArea(width, height);
        scrollAreaSet = true;
    }
    // A plot wider than the screen allows scrolls.
    int v = width <= maximumWidth ? width : int(0.8 * maximumWidth);
    // The row of the L, C and R fields is wider than the plot of a short
    // distribution: a narrower client would squeeze the last fields below
    // their borders when the toolkit first allocates them, before the tab
    // gives the frame its real size.
    const int row = panel->GetBestSize().GetWidth();
    // The client height adds the panel row (h is the centre field's height) to the 318 rows of the
    // plot area.
    frame->SetClientSize(std::max(v + 30, row), 318 + h + 39);
    // A plot that fits gets 3 extra pixels of width and 12 of height; a scrolled one keeps its
    // reduced width and gets 29 extra of height. Width 674 on a 1920-pixel screen (maximumWidth
    // 1632) fits, so v is 674.
    if (v == width)
        frame->SetClientSize(std::max(v + 3, row), 318 + h + 12);
    else
        frame->SetClientSize(std::max(v, row), 318 + h + 29);
    // The sizer lays out the new size before the canvas redraws into it.
    frame->Layout();
    canvas->Redraw();
}

// ---- ProjectionFrame ------------------------------------------------------------

ProjectionFrame::ProjectionFrame(ProjectionWindow* w) : DataFrame(w)
{
    // The menus are set up for the new window's kind at once, as on each later activation.
    OnActivate(true);
}

// Each id listed here has a case in OnMenuCommand's lambda, which returns false for any other, so
// a new command needs an entry in both.
bool ProjectionFrame::HandlesCommand(int id) const
{
    switch (id) {
    case M_EDIT_1D_SUBTRACT:
    case M_EDIT_SUBTRACT:
    case 2360:
    case 2363:
    case M_EDIT_1D_CLIP:
    case M_EDIT_CLIP:
    case 2371:
    case 2372:
    case 2381:
    case 2382:
    case 1706:
    case 1707:
    case 1708:
    case M_VIEW_REFRESH:
    case M_EDIT_PASTE:
    case 2365:
    case M_INFO_LINE_GRAPH:
    case 7210:
    case 7220:
    case 7230:
    case 7300:
    case 7400:
    case 7500:
    case 7600:
        return true;
    default:
        return DataFrame::HandlesCommand(id);
    }
}

void ProjectionFrame::OnMenuCommand(int id)
{
    ProjectionWindow* w = Projection();
    if (!w)
        return;
    // The markers are read once before the command runs, so a command works on the span shown when
    // it was chosen; without a canvas all three read 0.
    int l = 0, c = 0, r = 0;
    if (w->canvas) {
        l = w->canvas->markerLeft;
        c = w->canvas->markerCentre;
        r = w->canvas->markerRight;
    }
    RunCommand(id, [this, w, l, c, r](int command) {
        const DoubleArray& data = w->data;
        switch (command) {
        case M_EDIT_1D_SUBTRACT:
        case M_EDIT_SUBTRACT:
            ToggleSubtract();
            return true;
        case 2360:
            // These commands assign their result to work; data itself is only read here.
            work = data.RemoveLinearTilt(l, r);
            return true;
        case 2363: {
            double a = 0, da = 0, b = 0, db = 0;
            work = data.RemoveFittedTilt(l, r, &a, &da, &b, &db);
            ProtocolPrintf("Fitted Line y = a + bx: a = %g +- %g, b = %g +- %g", a, da, b, db);
            return true;
        }
        case M_EDIT_1D_CLIP:
        case M_EDIT_CLIP:
            Clip(l, c, r);
            return true;
        case 2371:
            work = data.MirrorLeft(l, c);
            return true;
        case 2372:
            work = data.MirrorRight(c, r);
            return true;
        case 2381:
            work = data.AverageSides(l, c, r);
            return true;
        case 2382:
            DetermineCentre(l, r);
            return true;
        case 1706:
        case 1707:
        case 1708:
            ChangeKind(command);
            return true;
        case M_VIEW_REFRESH:
            if (w->canvas)
                w->canvas->Redraw();
            return true;
        case M_EDIT_PASTE:
            Paste();
            return true;
        case 2365:
            Rescale();
            return true;
        case M_INFO_LINE_GRAPH: {
            // Only the span from L to R goes into the line graph, named after this window's file;
            // a part that is not ok opens nothing.
            DoubleArray part(data.CopyRange(l, r));
            if (part.IsOk())
                ShowOrDiscard(new LineInfoWindow(part, GetFileName()));
            return true;
        }
        case 7210:
        case 7220:
        case 7230:
        case 7300:
        case 7400:
        case 7500:
        case 7600:
            AbelCommand(command, l, c);
            return true;
        default:
            return false;
        }
    });
    // A command that began the busy cursor leaves it to this end; the
    // levels are counted, so that the other commands end nothing.
    EndCommandBusyCursor();
}

void ProjectionFrame::Clip(int l, int c, int r)
{
    ProjectionWindow* w = Projection();
    // The span from L to R is copied into a new window; an empty copy opens nothing.
    DoubleArray part(w->data.CopyRange(l, r));
    if (part.IsEmpty())
        return;
    // The clip starts without a name and is named after this file's folder, with its kind's
    // extension, only once it proves ok.
    auto* clipped = new ProjectionWindow(part, nullptr, nullptr);
    if (clipped->IsOk()) {
        NewString folder;
        folder = GetDirectory(w->fileName.data);
        clipped->SetName(folder.data, true);
        // The centre keeps its sample: with L 100 and C 256, the clip's centre is 156.
        if (clipped->canvas)
            clipped->canvas->SetCentre(c - l);
        clipped->UpdatePanel();
    }
    ShowOrDiscard(clipped);
}

void ProjectionFrame::ChangeKind(int id)
{
    // Ids 1706, 1707 and 1708 select these kinds in order, so id - 1706 indexes the table.
    static const int kKinds[3] = {KIND_PROJECTION, KIND_ABEL_INTEGRAL, KIND_ABEL_RECONSTRUCTION};
    ProjectionWindow* w = Projection();
    // A kind that SetKind refuses changes nothing.
    if (!w->data.SetKind(kKinds[id - 1706]))
        return;
    NewString extension;
    extension = GetExtension(w->fileName.data);
    std::string ext = extension.data ? extension.data : "";
    for (char& ch : ext)
        ch = char(tolower((unsigned char)ch));
    // Names of the kind-free formats stay; the others take the new kind's
    // extension.
    NewString name;
    // SetName gets a copy rather than the fileName buffer of the window it renames.
    name = StrDupReserve(w->fileName.data, 0);
    // data.dat stays data.dat, while scan.pjn turned into an Abel integral takes .abl.
    w->SetName(name.data, !(ext == "dat" || ext == "asc" || ext == "b1d"));
    // The new kind's background and menu items follow, and the window counts as unsaved and
    // unnamed.
    if (w->canvas)
        w->canvas->SetBackground();
    OnMenuCommand(M_VIEW_REFRESH);
    OnActivate(true);
    w->saved = 0;
    w->named = 0;
}

void ProjectionFrame::Paste()
{
    ProjectionWindow* w = Projection();
    std::string text = ClipboardText();
    // Clipboard text that holds no numbers, or that parses to no values, leaves the data alone.
    if (!DoubleArray::HoldsNumbers(text.c_str()))
        return;
    DoubleArray values(text.c_str());
    if (values.IsEmpty())
        return;
    // Pasted values take the window's kind, so the title, menus and background stay as they are.
    values.kind = w->data.kind;
    w->ReplaceData(values);
    w->ComputeDisplay();
    // The display length follows the new data length directly.
    const int n = w->data.length;
    w->displayLength = n;
    if (w->canvas) {
        // Markers of the longer data that no longer fit go back inside
        // before the setters or the panel look at the samples there.
        w->canvas->ResetMarkers();
        // Each setter keeps its own rules, so the full span is not always reached. For a
        // projection of 200 samples with markers 10, 60, 110, the three calls give 0, 60, 120,
        // then 39, 99, 159, and SetRight(199) is refused because L would fall below 0. For other
        // kinds of 100 samples with markers 0, 49, 98, the calls end at 0, 49, 99.
        w->canvas->SetLeft(0);
        w->canvas->SetCentre((n - 1) / 2);
        w->canvas->SetRight(n - 1);
    }
    w->UpdatePanel();
    OnMenuCommand(M_REFRESH_TABLE);
}

void ProjectionFrame::Rescale()
{
    double value = 0;
    int method = 0;
    if (!ScalingDialog1D(this, &value, &method))
        return;
    const DoubleArray& data = Projection()->data;
    // Method 0 reads the value as a factor rounded to a length, so 512 samples scaled by 1.5 give
    // 768.5, that is 768; any other method takes the value as the length itself, truncated.
    if (method == 0)
        value = data.length * value + 0.5;
    // A length outside int has no array: the resample stays empty and
    // nothing changes.
    if (!(value >= 0 && value < double(INT_MAX)))
        return;
    work = data.SplineResample(int(value), false);
}

void ProjectionFrame::DetermineCentre(int l, int r)
{
    ProjectionWindow* w = Projection();
    // Only the Abel kinds have a centre to find, and OnActivate also disables this command for
    // projections.
    if (w->data.kind == KIND_PROJECTION || !w->canvas)
        return;
    // No weight (a sum of 0 gives NaN) or refused bounds (-DBL_MAX) leave
    // the centre where it is; so does a centre outside the data.
    const double centre = w->data.WeightedCentre(l, r) + 0.5;
    // Adding 0.5 rounds to the nearest sample, so a weighted centre of 63.7 gives 64; SetCentre
    // may still refuse a centre within 5 samples of L or R.
    if (!std::isfinite(centre) || centre < 0 || centre >= w->data.length)
        return;
    w->canvas->SetCentre(int(centre));
    w->UpdatePanel();
}

void ProjectionFrame::ToggleSubtract()
{
    ProjectionWindow* w = Projection();
    // A second toggle in the source window ends subtraction mode.
    if (theSubtractSource1D == w) {
        theSubtractSource1D = nullptr;
        if (menuBar)
            menuBar->Check(M_EDIT_1D_SUBTRACT, false);
        SetStatusText("", 0);
        return;
    }
    // Choosing another window replaces the source at once; the old window's check mark is set
    // right by OnActivate the next time it activates.
    theSubtractSource1D = w;
    if (menuBar)
        menuBar->Check(M_EDIT_1D_SUBTRACT, true);
    SetStatusText("Click on 1D-Data to Subtract", 0);
}

void ProjectionFrame::OnActivate(bool active)
{
    ProjectionWindow* w = Projection();
    // ActivateBase decides whether anything follows; the check mark is derived from the shared
    // source again each time.
    if (!w || !ActivateBase(active, w->canvas))
        return;
    if (menuBar)
        menuBar->Check(M_EDIT_1D_SUBTRACT, theSubtractSource1D == w);
    EnableDataItems();
    if (!menuBar)
        return;
    // Projections lose the centre determination, Abel integrals gain the M_ABEL items except 7100,
    // and reconstructions gain 7600.
    switch (w->data.kind) {
    case KIND_PROJECTION:
        menuBar->DisableItems(2382);
        break;
    case KIND_ABEL_INTEGRAL:
        menuBar->EnableItems(M_ABEL);
        menuBar->DisableItems(7100);
        break;
    case KIND_ABEL_RECONSTRUCTION:
        menuBar->EnableItems(7600);
        break;
    default:
        break;
    }
}

DataWindow* ProjectionFrame::MakeWindow(DoubleArray& values, const char* name)
{
    // Windows the frame makes from values are projection windows with the default black curve.
    return new ProjectionWindow(values, name, nullptr);
}

// A data change in place keeps the plot rectangle, the window's width and
// its scroll area: the curve, its frame and the middle label follow the
// new length, the ticks and the window keep the old one.
void ProjectionFrame::Redisplay()
{
    ProjectionWindow* w = Projection();
    // Markers beyond a shorter display go back inside before the panel reads samples at them;
    // SetLayout(false) keeps the sizer and the scroll area.
    w->ComputeDisplay();
    w->saved = 0;
    if (!w->canvas)
        return;
    w->canvas->SetBackground();
    w->canvas->ResetMarkers();
    w->SetLayout(false);
    w->UpdatePanel();
    OnMenuCommand(M_VIEW_REFRESH);
}

// ---- ProjectionPanel --------------------------------------------------------------

ProjectionPanel::ProjectionPanel(ProjectionFrame* frame, ProjectionWindow* w)
    : wxPanel(frame, wxID_ANY), window(w)
{
    // The field ids are 1 to 3, and Enter in field k goes to OnEnter(k) for L, C and R.
    static const char* const kLabels[3] = {"L", "C", "R"};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(10);
    for (int k = 0; k < 3; ++k) {
        auto* label = new wxStaticText(this, wxID_ANY, kLabels[k]);
        label->SetFont(*theFonts[FONT_LABEL]);
        fields[k] = new wxTextCtrl(this, k + 1, "", wxDefaultPosition, wxSize(60, -1),
                                   wxTE_PROCESS_ENTER);
        fields[k]->SetFont(*theFonts[FONT_BUTTON]);
        fields[k]->Bind(wxEVT_TEXT_ENTER, [this, k](wxCommandEvent&) { OnEnter(k); });
        if (k > 0)
            row->AddSpacer(20);
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(fields[k], 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxTOP | wxBOTTOM, 4);
    SetSizer(sizer);
}

void ProjectionPanel::OnEnter(int field)
{
    ProjectionCanvas* canvas = window ? window->canvas : nullptr;
    if (!canvas)
        return;
    int i = 0;
    // A text that is no number moves no marker: the fields show the markers again.
    if (!ReadTypedInt(fields[field]->GetValue().utf8_str().data(), &i)) {
        window->UpdatePanel();
        return;
    }
    // A number that the setter refuses leaves the marker where it is, and UpdatePanel then writes
    // the marker's actual position back into the field.
    if (field == 0)
        canvas->SetLeft(i);
    else if (field == 1)
        canvas->SetCentre(i);
    else
        canvas->SetRight(i);
    window->UpdatePanel();
}

// ---- ProjectionCanvas -------------------------------------------------------------

ProjectionCanvas::ProjectionCanvas(ProjectionFrame* frame, ProjectionWindow* w, wxColour* colour)
    : TickCanvas(frame, -1, -1, -1, -1, wxBORDER_SIMPLE, kPlotLeft, kPlotTop, w->displayLength,
                 kPlotHeight, "tickcanvas"),
      window(w), curveColour(colour ? *colour : thePens[COLOUR_BLACK]->GetColour())
{
    SetBackground();
    SetPen(curveColour);
    // The markers start symmetric about the centre: 512 samples give 0, 255, 510, leaving the last
    // sample outside, and 513 give 0, 256, 512.
    const int n = w->displayLength;
    markerCentre = (n - 1) / 2;
    markerLeft = 0;
    markerRight = 2 * markerCentre;
    // Painting waits for the first SetLayout, which turns it on once the sizer exists.
    paintingEnabled = false;
    SetClearColour(wxLIGHT_GREY_BRUSH->GetColour());
}

ProjectionCanvas::~ProjectionCanvas()
{
    // A canvas destroyed while it holds the mouse releases it first.
    ReleaseCapture();
    window = nullptr;
}

void ProjectionCanvas::ReleaseCapture()
{
    if (HasCapture())
        ReleaseMouse();
}

void ProjectionCanvas::SetBackground()
{
    int kind = window ? window->data.kind : 0;
    // Any kind other than the two tested here gets the reconstruction colour.
    if (kind == KIND_PROJECTION)
        background = wxColour(225, 240, 255);
    else if (kind == KIND_ABEL_INTEGRAL)
        background = wxColour(250, 215, 205);
    else
        background = wxColour(255, 195, 185);
}

void ProjectionCanvas::DrawMarkers()
{
    // XOR drawing lets MoveMarkers erase a marker by drawing it again at the same place; red marks
    // the centre and blue the boundaries.
    SetDrawMode(MODE_XOR);
    SetPen(thePens[COLOUR_RED]->GetColour());
    DrawMarker(markerCentre);
    SetPen(thePens[COLOUR_BLUE]->GetColour());
    DrawMarker(markerLeft);
    DrawMarker(markerRight);
    SetPen(curveColour);
}

void ProjectionCanvas::Paint()
{
    // The canvas is cleared even with painting off, so a relayout shows the clear colour rather
    // than an old plot.
    Clear();
    if (!window || !paintingEnabled)
        return;
    const int n = window->displayLength;
    SetDrawMode(MODE_COPY);
    SetPen(thePens[COLOUR_BLACK]->GetColour());
    // A black frame one pixel outside the plot, n samples wide, filled with the kind's background;
    // the markers are then XORed over the finished curve, and the labels come last.
    DrawRectangle(left - 1, top - 1, n + 2, height + 2, background);
    DrawTicks();
    SetPen(curveColour);
    DrawCurve(*this, *window);
    DrawMarkers();
    SetAxis();
    SetPen(curveColour);
}

void ProjectionCanvas::SetAxis()
{
    // Labels need the data, which a command may have out of the window.
    if (!window || window->DrawableLength() <= 0)
        return;
    const wxFont& font = *theFonts[FONT_LABEL];
    const wxColour text = *wxBLACK, back = wxLIGHT_GREY_BRUSH->GetColour();
    // The value labels place the minimum at the bottom, the maximum at the top, and their mean 128
    // rows down, half the 256-row plot.
    const double lo = window->data.Min(), hi = window->data.Max();
    const int n = window->displayLength;
    DrawValueLabel(lo, left - 1, bottom, font, text, back);
    DrawValueLabel(hi, left - 1, top, font, text, back);
    DrawValueLabel((hi + lo) * 0.5, left - 1, top + 128, font, text, back);
    // The index labels hang half their height below the plot.
    int w = 0, h = 0;
    TextExtent("0", font, &w, &h);
    // Index labels mark the first, last and middle samples, so 512 samples are labelled 0, 511 and
    // 255.
    DrawIndexLabels({{0, left}, {n - 1, right}, {(n - 1) / 2, left + (n - 1) / 2}}, bottom + h / 2,
                    font, text, back);
}

void ProjectionCanvas::MoveMarkers(int newLeft, int newCentre, int newRight)
{
    // Only markers whose position changes are redrawn, each XORed away at its old index and drawn
    // at the new one. The fields have to match what is on screen, so marker moves after painting
    // starts go through here; the caller's draw mode is restored.
    DrawMode kept = GetDrawMode();
    SetDrawMode(MODE_XOR);
    if (newCentre != markerCentre) {
        SetPen(thePens[COLOUR_RED]->GetColour());
        DrawMarker(markerCentre);
        markerCentre = newCentre;
        DrawMarker(markerCentre);
    }
    SetPen(thePens[COLOUR_BLUE]->GetColour());
    if (newLeft != markerLeft) {
        DrawMarker(markerLeft);
        markerLeft = newLeft;
        DrawMarker(markerLeft);
    }
    if (newRight != markerRight) {
        DrawMarker(markerRight);
        markerRight = newRight;
        DrawMarker(markerRight);
    }
    SetPen(curveColour);
    SetDrawMode(kept);
}

static bool IsProjectionKind(const ProjectionWindow* w)
{
    return w && w->data.kind == KIND_PROJECTION;
}

void ProjectionCanvas::SetLeft(int i)
{
    if (!window)
        return;
    // For projections L and R move as a pair about a fixed C: with markers 0, 255, 510 on 512
    // samples, SetLeft(100) gives 100, 255, 410. Other kinds move L alone, and in either case L
    // stays at least 5 samples left of C.
    const int m = window->displayLength;
    const int d = markerLeft - i;
    if (IsProjectionKind(window)) {
        if (i >= 0 && markerRight + d < m && i <= markerCentre - kMarkerGap)
            MoveMarkers(i, markerCentre, markerRight + d);
    } else if (i <= markerCentre - kMarkerGap && i >= 0) {
        MoveMarkers(i, markerCentre, markerRight);
    }
}

void ProjectionCanvas::SetRight(int i)
{
    if (!window)
        return;
    const int m = window->displayLength;
    // For projections R moves with L mirrored: from 100, 255, 410, SetRight(460) needs L at 50 and
    // gives 50, 255, 460. Other kinds move R alone, within the data and at least 5 samples past C.
    const int d = i - markerRight;
    if (IsProjectionKind(window)) {
        if (markerLeft - d >= 0 && markerRight + d < m && markerRight + d >= markerCentre + kMarkerGap)
            MoveMarkers(markerLeft - d, markerCentre, i);
    } else if (i >= markerCentre + kMarkerGap && i < m) {
        MoveMarkers(markerLeft, markerCentre, i);
    }
}

void ProjectionCanvas::SetCentre(int i)
{
    if (!window)
        return;
    const int m = window->displayLength;
    // For projections the whole set shifts by C's move if both ends stay inside the data; other
    // kinds move C alone, at least 5 samples from each boundary.
    const int d = markerCentre - i;
    if (IsProjectionKind(window)) {
        if (markerLeft - d >= 0 && markerRight - d < m)
            MoveMarkers(markerLeft - d, i, markerRight - d);
    } else if (markerLeft + kMarkerGap <= i && i <= markerRight - kMarkerGap) {
        MoveMarkers(markerLeft, i, markerRight);
    }
}

void ProjectionCanvas::ResetMarkers()
{
    // This acts only while painting, since MoveMarkers draws. Markers that overhang the data after
    // it shrinks go to 0, c, 2c, for example 0, 49, 98 for 100 samples; C lies between L and R, so
    // it needs no test.
    if (!window || !paintingEnabled)
        return;
    const int m = window->displayLength;
    if (markerLeft < 0 || markerRight >= m) {
        const int c = (m - 1) / 2;
        MoveMarkers(0, c, 2 * c);
        window->UpdatePanel();
    }
}

void ProjectionCanvas::SetCursorEntry(int entry)
{
    // The busy cursor of a running command is left in place.
    if (!wxIsBusy() && theCursors[entry])
        SetCursor(*theCursors[entry]);
}

void ProjectionCanvas::OnEvent(wxMouseEvent& event)
{
    if (!window)
        return;
    // The base canvas sees every event first; what follows needs display data.
    TickCanvas::OnEvent(event);
    const int m = window->displayLength;
    if (window->display.IsEmpty() || m <= 0)
        return;
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    // The pointer's x becomes a sample index clamped into the data: with 512 samples, x 700 reads
    // sample 511 and x 50 reads sample 0. y stays relative to the plot top and is not clamped.
    int x = std::min(std::max(p.x - kPlotLeft, 0), m - 1);
    int y = p.y - kPlotTop;

    // Collecting for another window comes before subtraction and the markers: a left click hands
    // the data over, and any other event only shows the hand cursor and the readout.
    if (theMultiLineTarget || theTomoInputTarget) {
        if (event.LeftDown()) {
            Collect();
            return;
        }
        SetCursorEntry(CURSOR_HAND);
        window->SetStatusText("Left Click to Add 1D-Data to Other Window(s)", 0);
        ReadOut(x, y);
        return;
    }
    // In the source window itself, events go on to the markers; in other windows, subtraction is
    // offered only for equal display lengths.
    if (theSubtractSource1D == window) {
        SetCursorEntry(CURSOR_CROSS);
        window->SetStatusText("Left Click on another Distribution you want to Subtract", 0);
    } else if (theSubtractSource1D) {
        ProjectionWindow* source = theSubtractSource1D;
        const bool sameLength = source->displayLength == m;
        if (event.LeftDown()) {
            if (sameLength)
                Subtract(source);
            return;
        }
        if (sameLength) {
            SetCursorEntry(CURSOR_HAND);
            window->SetStatusText("Left Click on 1D-Data to Subtract", 0);
        } else {
            SetCursorEntry(CURSOR_NO_ENTRY);
            window->SetStatusText("Cannot Subtract this 1D-Data because of Different Size", 0);
        }
        ReadOut(x, y);
        return;
    }

    // The markers.
    const int l = markerLeft, c = markerCentre, r = markerRight;
    // A released button ends every drag. Right-button drags apply only to the non-projection
    // kinds; for projections such a drag matches no branch and moves nothing.
    if (event.LeftUp() || event.RightUp()) {
        draggingLeft = draggingCentre = draggingRight = false;
    } else if (!IsProjectionKind(window) && event.Dragging() && event.RightIsDown()) {
        // The right button moves the held marker alone.
        if (draggingCentre && l + kMarkerGap < x && x < r - kMarkerGap)
            MoveMarkers(l, x, r);
        else if (draggingLeft && x >= 0 && x < c - kMarkerGap)
            MoveMarkers(x, c, r);
        else if (draggingRight && x < m && x > c + kMarkerGap)
            MoveMarkers(l, c, x);
    } else if (event.Dragging() && event.LeftIsDown()) {
        // The left button keeps the boundaries symmetric about the centre.
        if (draggingCentre) {
            // A centre drag shifts all three markers by the same amount and keeps them inside the
            // data.
            const int d = c - x;
            if (l - d >= 0 && r - d < m)
                MoveMarkers(l - d, x, r - d);
        } else if (draggingLeft) {
            // A left boundary dragged to x mirrors R to 2c - x, so with C 255, x 200 puts R at
            // 310.
            if (x >= 0 && 2 * c - x < m && x <= c - kMarkerGap)
                MoveMarkers(x, c, 2 * c - x);
        } else if (draggingRight) {
            if (2 * c - x >= 0 && x < m && x >= c + kMarkerGap)
                MoveMarkers(2 * c - x, c, x);
        }
    } else if (!event.Dragging()) {
        // Hovering within 5 samples picks a marker, the centre first, then L, then R. A press
        // there starts its drag, and the pointer anywhere else clears the drag flags.
        const bool press = event.LeftDown() || event.RightDown();
        if (abs(x - c) < kMarkerGap) {
            SetCursorEntry(CURSOR_CROSS);
            if (press)
                draggingCentre = true;
        } else if (abs(x - l) < kMarkerGap) {
            SetCursorEntry(CURSOR_SIZEWE);
            if (press)
                draggingLeft = true;
        } else if (abs(x - r) < kMarkerGap) {
            SetCursorEntry(CURSOR_SIZEWE);
            if (press)
                draggingRight = true;
        } else {
            SetCursorEntry(CURSOR_ARROW);
            draggingLeft = draggingCentre = draggingRight = false;
        }
    }
    // Every path through the markers ends with the readout.
    ReadOut(x, y);
}

void ProjectionCanvas::Collect()
{
    // Each target gets a copy of its own: a target takes the data over.
    MultiLineWindow* multiLine = theMultiLineTarget;
    // The targets are read into locals before anything is handed over, and both may be set, each
    // getting its own copy.
    TomoInputWindow* tomoInput = theTomoInputTarget;
    const char* name = window->fileName.data;
    if (multiLine) {
        DoubleArray copy(window->data.Copy());
        multiLine->AddLine(copy, name);
    }
    if (tomoInput) {
        DoubleArray copy(window->data.Copy());
        tomoInput->InsertProjection(copy, name);
    }
    // The capture is released before the targets' frames add the curve and the targets are shown.
    ReleaseCapture();
    if (multiLine) {
        if (multiLine->frame)
            multiLine->frame->OnMenuCommand(M_MULTILINE_ADD);
        multiLine->Show(true);
    }
    if (tomoInput) {
        if (tomoInput->frame)
            tomoInput->frame->OnMenuCommand(M_TOMO_EDIT_ADD);
        tomoInput->Show(true);
    }
}

void ProjectionCanvas::Subtract(ProjectionWindow* source)
{
    // The result is the source minus this window's data; a refused subtraction leaves subtraction
    // mode on.
    DoubleArray result(source->data.Copy());
    if (!result.Subtract(window->data))
        return;
    // Subtraction mode ends through the source frame's toggle, which clears theSubtractSource1D
    // because the source is still the one set there.
    if (source->frame)
        source->frame->OnMenuCommand(M_EDIT_1D_SUBTRACT);
    NewString folder;
    folder = GetDirectory(window->fileName.data);
    // The difference is named after the clicked window's folder, with its kind's extension.
    auto* made = new ProjectionWindow(result, folder.data, nullptr);
    if (!made->IsOk()) {
        DiscardWindow(made);
        return;
    }
    ReleaseCapture();
    made->Show(true);
}

void ProjectionCanvas::ReadOut(int x, int y)
{
    // The panel is refreshed on every readout; pane 3 shows the pointer and the value, for example
    // (120:57)  3.25, only where x holds data to draw.
    window->UpdatePanel();
    if (x >= window->DrawableLength())
        return;
    char value[32], text[80];
    FormatValue(value, sizeof value, "%.6g", window->data.items[x]);
    snprintf(text, sizeof text, "(%d:%d)  %s", x, y, value);
    window->SetStatusText(text, 3);
}
