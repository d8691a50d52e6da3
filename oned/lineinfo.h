// The line graph: one curve of 1D data on a plot 256 pixels high and one
// pixel per sample wide, with the minimum and maximum beside it, a
// vertical marker that the mouse drags, a read-out under the mouse, an x
// zoom, re-opening the data as projection or Abel data, the common 1D
// commands and saving by the extension of the file name.
#pragma once

#include "oned/datawindow.h"
#include "plot/tickcanvas.h"

#include <wx/colour.h>

#include <string>

class LineInfoPanelCanvas;

class LineInfoWindow : public DataWindow {
public:
    // Takes the data over (the caller's array is left empty) and makes
    // them 1D data; not shown.
    LineInfoWindow(DoubleArray& values, const char* name);
    ~LineInfoWindow() override;

    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    void SetName(const char* name, bool replaceExtension) override;

    // Sizes the canvas to the data and, once, the frame to the canvas.
    void Layout();
    // Shows the data n:1 (every sample n times).  A zoom is undone from
    // the data kept at the last zoom when the data have not changed since,
    // else by block means.  False, nothing changed, when the zoom cannot be
    // made.
    bool SetZoom(int n);

    int zoom = 1;
    int width = 0;   // the virtual canvas
    int height = 318;
    int maximumWidth = 0;
    LineInfoPanelCanvas* canvas = nullptr;
    bool sized = false;
    // The client size asked of the frame by the first layout (the tabbed
    // frames of this platform may show it otherwise).
    int clientWidth = 0, clientHeight = 0;

private:
    // The data before the zoom now shown (empty at 1:1).
    DoubleArray unzoomed;
    std::string prefix;
    bool UnzoomedStillValid() const;
};

class LineInfoFrame : public DataFrame {
public:
    explicit LineInfoFrame(LineInfoWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;
    DataWindow* MakeWindow(DoubleArray& values, const char* name) override;
    void Redisplay() override;

    LineInfoWindow* Line() const { return static_cast<LineInfoWindow*>(window); }

private:
    void OpenAs(int kind);
};

class LineInfoPanelCanvas : public TickCanvas {
public:
    LineInfoPanelCanvas(LineInfoFrame* frame, LineInfoWindow* window);
    void Paint() override;
    void OnEvent(wxMouseEvent& event) override;

    // Fits the plot rectangle and the virtual canvas to the window's
    // display length (the canvas is resized, never rebuilt).
    void Fit();
    // Status field 1: the marker's sample.
    void ShowMarker();

    LineInfoWindow* window;
    int marker = 0;
    bool dragging = false;
    wxColour background{255, 245, 235};
    wxColour curveColour = *wxBLACK;
    bool ready = false;
};

// The text of a sample in the read-outs: "%.6g", or "+Infinity",
// "-Infinity", "Invalid".
std::string SampleText(double value);
