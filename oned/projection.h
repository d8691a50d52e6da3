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

class DoubleField;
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

    // The check of the Abel integral data between the left and the centre
    // marker, with its boxes: 1 when an inversion may start, else 0.
    int CheckAbelInput();

    // The result windows of the Abel commands, named after window's file:
    // its name without extension, the suffix, the result counter
    // ("%02ld") when numbered, and the extension of the result.  Each
    // takes its data over, is shown when it could be made, and is returned
    // then; null (nothing shown) for empty data.  A reconstruction (kind
    // Abel reconstruction, ".abr", the default colour), the re-projected
    // integral (kind Abel integral, ".abl", magenta) and the deviation of
    // the integral from the input (".abl", dark green).
    static ProjectionWindow* NewReconstructionWindow(ProjectionWindow* window, DoubleArray& result,
                                                     const char* suffix, bool numbered);
    static ProjectionWindow* NewTransformationWindow(ProjectionWindow* window, DoubleArray& result,
                                                     const char* suffix, bool numbered);
    static ProjectionWindow* NewDeviationWindow(ProjectionWindow* window, DoubleArray& result,
                                                const char* suffix, bool numbered);
    // The radial distribution turned about its middle sample into 2D data
    // (".bin", the palette "Jet").
    static ChildWindow* NewRadial2DWindow(ProjectionWindow* window, DoubleArray& radial,
                                          const char* suffix, bool numbered);
    // A 2D-data window of field in the built-in palette, displayed from
    // low to high (-infinity and +infinity: the field's own minimum and
    // maximum), with the default extension of the field's kind.
    static ChildWindow* New2DResultWindow(ProjectionWindow* window, DoubleField& field,
                                          const char* suffix, int palette, bool numbered,
                                          double low, double high);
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

// The number in the names of the Abel results: 0 at start, stepped by the
// inversions, never reset.
extern long theAbelResultCounter;

// The display range of the comparison field of the Abel analysis: from
// its smallest value m to 100 m.  When m is no positive number that range
// is empty or reversed, and low and high are -infinity and +infinity, the
// field's own range.
void AbelComparisonRange(const DoubleField& field, double* low, double* high);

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
    // The Abel inversions (7210-7500) and the radial 2D data (7600) of the
    // samples between the left marker l and the centre marker c.
    void AbelCommand(int id, int l, int c);
    void FInterpolation(int l, int c);
    void Fourier(int l, int c);
    void BackusGilbert(int l, int c);
    void Analysis(int l, int c);
    void RadialConvolution(int l, int c);
    void RadialART(int l, int c);
    void Radial2D(int l, int c);
    // The windows of a radial reconstruction: its field, the middle row as
    // the reconstruction, the integral and the deviation when asked.
    void RadialResults(DoubleField& field, const char* method, int l, int c, int showIntegral,
                       int showDeviation, int show2D);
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
