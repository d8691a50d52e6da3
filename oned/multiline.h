// The multiline graph: up to 12 curves of 1D data overlaid in one plot,
// each in its own colour, with a legend of the curve names below the
// plot.  It is filled by AddLine, by pasting, by adding 1D files and by
// clicking 1D windows while it collects; a legend entry opens a small
// menu to delete a curve, extract it into a window of its own or change
// its colour.  The whole graph saves as text columns.
#pragma once

#include "app/childwindow.h"
#include "base/containers.h"
#include "data/arrays.h"
#include "data/doublearray.h"
#include "plot/tickcanvas.h"

#include <wx/colour.h>
#include <wx/menu.h>
#include <wx/window.h>

class MultiLineCanvas;
class MultiLineFrame;
class MultiLineMsgCanvas;
class MultiLinePopup;

// One legend entry: the curve name in the curve's colour on a transparent
// background, sized to the text.
class ColourMessage : public wxWindow {
public:
    ColourMessage(wxWindow* parent, const char* name, const wxColour& colour);

    void SetColour(const wxColour& c);
    const wxColour& GetColour() const { return colour; }

    NewString name;
    // The graph whose curve this entry names (null for an entry made
    // without one).
    class MultiLineWindow* window = nullptr;

private:
    void OnPaintEvent(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    wxColour colour;
};

// One curve.  Moving an entry into another takes legend, data, display
// values and canvas along and deletes the target's old legend; two entries
// are equal when their legends carry the same name (two entries without a
// legend count as equal), so the empty entry is the list's prototype.
class SingleLine : public wxObject {
public:
    SingleLine() = default;
    SingleLine(SingleLine& other) : wxObject() { MoveFrom(other); }
    SingleLine(SingleLine&& other) : wxObject() { MoveFrom(other); }
    SingleLine& operator=(SingleLine& other);
    SingleLine& operator=(SingleLine&& other) { return *this = static_cast<SingleLine&>(other); }
    ~SingleLine() override;

    bool operator==(const SingleLine& other) const;
    bool operator!=(const SingleLine& other) const { return !(*this == other); }

    // The legend entry leaves its area after the current event: an entry
    // may be removed from its own handler (the popup opened on it).
    void DropLegend();

    ColourMessage* legend = nullptr;  // owned
    DoubleArray data;
    IntArray display;
    MultiLineCanvas* canvas = nullptr;

private:
    void MoveFrom(SingleLine& other);
};

class MultiLineWindow : public ChildWindow {
public:
    static const int kMaxCurves = 12;

    // An empty graph 400 samples wide, named "Noname" in the working
    // folder, saved; not shown.
    MultiLineWindow();
    ~MultiLineWindow() override;

    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    bool Show(bool show) override;
    void SetName(const char* name, bool replaceExtension) override;

    // Takes the data over as the next curve named name (the caller's array
    // is left empty): 1, or 0 (nothing changed) for data that are not
    // valid or when 12 curves are shown.
    int AddLine(DoubleArray& values, const char* name);
    // Removes curve index; every other curve keeps its colour.  0 for an
    // index outside 0 .. count - 1.
    int RemoveLine(int index);
    // Erases every curve: length 0, the range unset.
    void ClearAll();
    // The two add-files commands: by a number of names asked one by one,
    // or through the multiple file selector.
    void AddFiles(bool byNumber);
    // Opens a copy of curve index in a window of its own: a projection
    // window for projections and the Abel kinds, else a line graph.
    void Extract(int index);
    // The curve whose legend entry this is, or -1.
    int IndexOf(const ColourMessage* legend) const;

    // Sizes the legend area, places the entries, fits the canvas to the
    // length and, while not sized, asks the frame's client size.
    void Layout();

    tEntry<SingleLine> curves{kMaxCurves};
    int length = 400;
    int count = 0;
    double yMin, yMax;
    NewString folder;
    wxColour colours[kMaxCurves];
    MultiLineCanvas* canvas = nullptr;
    MultiLinePopup* popup = nullptr;
    MultiLineMsgCanvas* legendArea = nullptr;
    int width = 0;  // the virtual canvas
    int height = 318;
    int maximumWidth = 0;
    bool sized = false;
    // The client size asked of the frame by the last layout (the tabbed
    // frames of this platform may show it otherwise).
    int clientWidth = 0, clientHeight = 0;
    int legendHeight = 0;

private:
    // Every curve's display values over the common range in n classes,
    // the window laid out anew and repainted, the menus set again when
    // its frame is the active one.
    void Refit(int classes);
    void RecomputeRange();
    MultiLineFrame* Frame() const;
};

class MultiLineFrame : public ChildFrame {
public:
    explicit MultiLineFrame(MultiLineWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;

    MultiLineWindow* Graph() const { return static_cast<MultiLineWindow*>(window); }

private:
    void Paste();
    void ToggleCollecting();
};

class MultiLineCanvas : public TickCanvas {
public:
    MultiLineCanvas(MultiLineFrame* frame, MultiLineWindow* window);
    void Paint() override;
    void OnEvent(wxMouseEvent& event) override;

    // The plot rectangle and the virtual canvas fitted to the window's
    // length (the canvas is resized, never rebuilt).
    void Fit();
    // Status fields 2 and 1: the size and the marker.
    void ShowSizeAndMarker();

    MultiLineWindow* window;
    int marker = 0;
    bool dragging = false;
    wxColour background{255, 255, 255};
    bool ready = false;
};

// The legend area below the plot; the entries are its children.
class MultiLineMsgCanvas : public wxWindow {
public:
    explicit MultiLineMsgCanvas(wxWindow* parent);
};

class MultiLinePopup : public wxMenu {
public:
    enum { ITEM_DELETE = 1, ITEM_EXTRACT = 2, ITEM_COLOUR = 3 };
    explicit MultiLinePopup(MultiLineWindow* window);
    void OnCommand(wxCommandEvent& event);

    MultiLineWindow* window;
    // The legend entry the menu was opened on.
    ColourMessage* entry = nullptr;
};

// The multiline graph collecting clicked 1D data while its "&Add Single 1D
// Data" (10211) is checked; null when none.
extern MultiLineWindow* theMultiLineTarget;
