// The projection window: one 1D distribution (a tomographic projection,
// Abel integral data or an Abel reconstruction) plotted with three
// boundary markers (left, centre, right) that choose the part of the data
// the boundary commands and the Abel methods work on.  A click on its plot
// adds the distribution to a collecting multiline graph or tomographic
// input, or subtracts it from the window waiting for a subtraction.
#pragma once

#include "oned/datawindow.h"
#include "plot/tickcanvas.h"

#include <wx/panel.h>
#include <wx/textctrl.h>

class ProjectionCanvas;
class ProjectionPanel;

class ProjectionWindow : public DataWindow {
public:
    // Takes the data over (the caller's array is left empty); a null
    // colour draws the curve in black, a null name leaves the window
    // unnamed.  Not shown; not ok without data.
    ProjectionWindow(DoubleArray& values, const char* name, wxColour* curveColour);
    ~ProjectionWindow() override;

    // By the lower-cased extension: "dat" and "asc" ask the value format
    // first, "pjn", "abl", "abr" binary with the id of the data's kind,
    // "b1d" raw; 2, 1 or 0 (nothing written).
    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    void SetName(const char* name, bool replaceExtension) override;

    // The marker fields and the status fields 1 and 2.
    void UpdatePanel();
    void SetLayout(bool constrain);

    ProjectionPanel* panel = nullptr;
    ProjectionCanvas* canvas = nullptr;
    int width = 0;         // display length + 162
    int height = 318;
    int maximumWidth = 0;  // 0.85 of the screen's width
    bool scrollAreaSet = false;

private:
    wxDECLARE_CLASS(ProjectionWindow);
};

// The window waiting for a click on another distribution to subtract;
// null when none.
extern ProjectionWindow* theSubtractSource1D;

class ProjectionFrame : public DataFrame {
public:
    explicit ProjectionFrame(ProjectionWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;
    DataWindow* MakeWindow(DoubleArray& values, const char* name) override;
    void Redisplay() override;

    ProjectionWindow* Projection() const { return static_cast<ProjectionWindow*>(window); }

private:
    void ToggleSubtract();
    // A new window of the samples l..r with its centre asked at c - l.
    void Clip(int l, int c, int r);
    void DetermineCentre(int l, int r);
    void ChangeKind(int id);
    void Paste();
    void Rescale();
};

class ProjectionPanel : public wxPanel {
public:
    ProjectionPanel(ProjectionFrame* frame, ProjectionWindow* window);

    ProjectionWindow* window;
    wxTextCtrl* fields[3] = {};  // "L", "C", "R"

private:
    // Enter in a field moves its marker to the number typed.
    void OnEnter(int field);
};

class ProjectionCanvas : public TickCanvas {
public:
    ProjectionCanvas(ProjectionFrame* frame, ProjectionWindow* window, wxColour* curveColour);
    ~ProjectionCanvas() override;

    void Paint() override;
    void OnEvent(wxMouseEvent& event) override;

    // The background colour of the plot by the window's kind.
    void SetBackground();
    // Move markers by the setter rules, redrawing each moved one.
    void SetLeft(int i);
    void SetCentre(int i);
    void SetRight(int i);
    void ResetMarkers();
    void SetAxis();

    ProjectionWindow* window;
    wxColour curveColour;
    int markerLeft = 0, markerCentre = 0, markerRight = 0;
    bool draggingLeft = false, draggingCentre = false, draggingRight = false;
    wxColour background;
    bool paintingEnabled = false;

private:
    // Moves the three markers to their new places in exclusive-or.
    void MoveMarkers(int newLeft, int newCentre, int newRight);
    void DrawMarkers();
    void SetCursorEntry(int entry);
    void Collect();
    void Subtract(ProjectionWindow* source);
    void ReadOut(int x, int y);
    void ReleaseCapture();
};
