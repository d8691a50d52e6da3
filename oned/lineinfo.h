// The line graph: one curve of 1D data on a plot.  This is the small
// window that the common 1D commands need (it takes the data over, shows
// the curve and carries the common commands); the full line graph with
// its panel and its own commands replaces it here.
#pragma once

#include "oned/datawindow.h"
#include "oned/plot/tickcanvas.h"

class LineInfoPanelCanvas;

class LineInfoWindow : public DataWindow {
public:
    // Takes the data over (the caller's array is left empty) and makes
    // them 1D data; not shown.
    LineInfoWindow(DoubleArray& values, const char* name);

    LineInfoPanelCanvas* canvas = nullptr;
};

class LineInfoFrame : public DataFrame {
public:
    explicit LineInfoFrame(LineInfoWindow* window);
    void OnMenuCommand(int id) override;
    void OnActivate(bool active) override;
    DataWindow* MakeWindow(DoubleArray& values, const char* name) override;
    void Redisplay() override;
};

class LineInfoPanelCanvas : public TickCanvas {
public:
    LineInfoPanelCanvas(LineInfoFrame* frame, LineInfoWindow* window);
    void Paint() override;

    LineInfoWindow* window;
    wxColour curveColour = *wxBLACK;
};
