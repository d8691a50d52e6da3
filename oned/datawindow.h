// The base of every 1D window: the data, their display values and the
// display length, and the frame with the commands that every 1D window
// offers.  A command works on the frame's work array; the subclass's
// handler ends in CommonEnd, which lands the work array back in the
// window or in a new window as the preference "&1D-Data:  Create New
// Window" (1922) says.
#pragma once

#include "app/childwindow.h"
#include "data/arrays.h"
#include "data/doublearray.h"

#include <wx/colour.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

// A view over a window's own samples (the table of Edit Values Manually)
// reads them through their owner.  The owner tells it before the samples
// are replaced or go away; from then on the view must not read them.
class SampleTable {
public:
    virtual ~SampleTable() = default;
    virtual void LoseSamples() = 0;
};

class DataWindow : public ChildWindow {
public:
    explicit DataWindow(ChildWindow* parent = nullptr) : ChildWindow(parent) {}
    ~DataWindow() override;

    // The display values: the data quantised to 0..255 (255 classes over
    // the data's own range), and the display length.
    void ComputeDisplay();
    // Moves values in as the window's data; the tables open on the old
    // samples are told first and forgotten.
    void ReplaceData(DoubleArray& values);
    void AttachTable(SampleTable* table);
    void DetachTable(SampleTable* table);

    // How many samples painting and read-outs may look at: none while the
    // data are out of the window for a command, and never more than the
    // data or the display values hold.
    int DrawableLength() const;

    DoubleArray data;
    IntArray display;
    int displayLength = 0;

private:
    void ReleaseTables();
    std::vector<SampleTable*> tables;
};

class TickCanvas;
// The curve of a window's display values on its canvas, in the canvas's
// current pen: sample j at x = left + j, display value d at y = bottom - d;
// a NaN sample breaks the curve, infinities lie at the edge of the scale.
void DrawCurve(TickCanvas& canvas, const DataWindow& window);

// The values as text ("%.8g", one per line) on the clipboard, which
// takes name as the name of what it holds.
void CopyValuesToClipboard(const DoubleArray& values, const char* name);
// The clipboard's text, "" when it holds none.
std::string ClipboardText();
// The clipboard's text read as 1D data; false, values untouched, when it
// holds no numbers.
bool ClipboardValues(DoubleArray& values);

// The 1D data of the file into values; false, when the file is of another
// kind or does not read, so that a list of chosen files passes over it.
bool LoadOneDFile(const std::string& file, DoubleArray& values);

// The mouse over a plot with one marker that the left button drags, at
// sample i: a release ends a drag, a drag moves the marker (drawn off and
// on in exclusive-or with pen), and otherwise the cursor shows whether a
// press takes the marker (within 4 samples) or not.
class wxMouseEvent;
void TrackMarker(TickCanvas& canvas, const wxMouseEvent& event, int i, int& marker,
                 bool& dragging, const wxColour& pen);

// The check mark of "&1D-Data:  Create New Window" (1922), read when a
// command runs.
bool IsNewWindowFor1D();

class DataFrame : public ChildFrame {
public:
    explicit DataFrame(DataWindow* window);
    ~DataFrame() override;

    // The common 1D commands; any other id goes to ChildFrame.
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;

    DataWindow* Data() const { return static_cast<DataWindow*>(window); }

    // The shared start of a 1D frame's activation: the child frame's part,
    // and on deactivation the mouse given up when canvas still holds it.
    // True when the frame became active.
    bool ActivateBase(bool active, wxWindow* canvas);

    // The handler of every subclass: BeginCommand, the subclass's own ids
    // (handle returns false for the others, which go to this class), then
    // CommonEnd, unless the command closed the frame.
    template <class Handle> void RunCommand(int id, Handle handle);

    // Step one of every subclass handler: empties the work array, sets the
    // result flag and reads the preference.
    void BeginCommand();
    // The last step: the work array back into the window (replace mode),
    // or a new window of the subclass's kind from it when the result flag
    // is set (new-window mode).  The work array is empty afterwards.
    void CommonEnd();

    // A new window of the subclass's kind that takes values over, named
    // by name (a folder gives a "Noname" name in it), not yet shown.
    virtual DataWindow* MakeWindow(DoubleArray& values, const char* name) = 0;
    // Recomputes the display values and repaints (13000).
    virtual void Redisplay();
    // The menu state that every 1D window shares on activation.
    void EnableDataItems();

    DoubleArray work;
    bool result = true;
    bool newWindow = false;

private:
    void Copy();
    void Paste();
    void AskAndApply(int id);
    void ShiftToZero(int id);
    void SubstituteInvalid();
    void Rescale();
    void Derivative();
    void EditValues();
    void ShowTable();
    void ShowLineGraph();
    void Sum();
};

template <class Handle> void DataFrame::RunCommand(int id, Handle handle)
{
    // Close destroys a child frame of the tabbed parent at once: nothing
    // of this frame may be touched after it.
    wxWeakRef<DataFrame> alive(this);
    BeginCommand();
    if (!handle(id))
        DataFrame::OnMenuCommand(id);
    if (alive)
        CommonEnd();
}
