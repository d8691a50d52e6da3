// A histogram (one count per bin) drawn as a curve with two draggable
// markers whose bins and counts are shown below it.  The histogram window
// shows it in a frame; a dialog may embed it on its own, pass a callback
// that hears of every marker move and read the marker bins from the
// canvas.
#pragma once

#include "data/arrays.h"
#include "data/doublearray.h"
#include "plot/tickcanvas.h"

#include <wx/panel.h>

#include <functional>
#include <string>

class HistogramPanel;
class wxStaticText;
class wxTextCtrl;

class HistogramPanelCanvas : public TickCanvas {
public:
    explicit HistogramPanelCanvas(HistogramPanel* panel);
    ~HistogramPanelCanvas() override;

    // Clears the picture, then draws ticks, the curve and both markers.
    void Paint() override;
    // Drags the markers; they always stay more than 5 bins apart, and the
    // left one is taken first when both are within reach.
    void OnEvent(wxMouseEvent& event) override;

    HistogramPanel* panel;
    int markerLeft = 0;
    int markerRight = 0;
    bool draggingLeft = false;
    bool draggingRight = false;

private:
    // Moves a marker in exclusive-or: the old line is drawn again (which
    // removes it), then the new one.
    void MoveMarker(int& marker, int bin);
};

class HistogramPanel : public wxPanel {
public:
    using MarkerCallback = std::function<void(HistogramPanel*)>;

    // Takes the counts over (the caller's array is left empty); the
    // callback, when given, is called once here and after every marker
    // move.
    HistogramPanel(wxWindow* parent, DoubleArray& counts, MarkerCallback callback);
    ~HistogramPanel() override;

    // A deep copy of the counts in a static array that the next call
    // replaces.
    DoubleArray& GetData() const;

    void SetLabels();
    void SetLayout();
    // "bin/count" of each marker, then the callback.
    void UpdateMarkerTexts();
    // What a marker field shows for a marker at bin.
    std::string MarkerText(int bin) const;
    // The least size that shows the curve, the labels and both marker
    // fields whole; the panel's minimum size from the start.
    wxSize LeastSize() const;

    DoubleArray counts;
    IntArray heights;  // 0..200 per bin
    int bins = 0;
    wxStaticText* labels[5] = {};  // first bin, last bin, smallest, largest, their mean
    wxTextCtrl* markerTexts[2] = {};
    // The size of both marker fields: as wide as the widest text that a
    // marker on any bin shows, in the fields' font, with their borders.
    wxSize markerTextSize;
    HistogramPanelCanvas* canvas = nullptr;
    MarkerCallback callback;

private:
    // Whether both marker fields and the gap between them fit between the
    // labels of the first and the last bin.
    bool MarkerTextsBesideBinLabels() const;
    // From the curve's bottom edge to the marker fields' bottom edge.
    int BelowCurveHeight() const;
};
