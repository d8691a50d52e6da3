// The Hooks window: the editor of a line-centre record laid over an image
// window (its source).  A panel holds each spectral line's wavelength and
// the x and y of its support nodes; every line is drawn as a smooth curve
// through its nodes, with a 7 x 7 square around each node, straight into
// the source's picture.  The user moves nodes with the mouse on the source
// (left drag: one node, right drag: the whole line) or types coordinates;
// "Save ..." writes the ".hlc" file.  The source hands every mouse event of
// its canvas to the attached Hooks window; the window is one of the
// source's children and closes before it.
#pragma once

#include "app/childwindow.h"
#include "data/bytefield.h"
#include "data/hooks.h"

#include <wx/panel.h>

class DataBitmapWindow;
class HooksPanel;
class wxButton;
class wxMouseEvent;
class wxTextCtrl;

// Client ids of the panel's buttons.
enum HooksButton {
    HOOKS_BUTTON_NONE = 1,
    HOOKS_BUTTON_CLOSE = 4,
    HOOKS_BUTTON_SAVE = 222,
    HOOKS_BUTTON_SHOW = 555,
};

// Indices of the panel's text fields.
enum HooksField {
    HOOKS_FIELD_DISPERSION = 116,  // only with one line
    HOOKS_FIELD_WAVELENGTH = 117,  // + line
    HOOKS_FIELD_X = 122,           // + 10 x line + node
    HOOKS_FIELD_Y = 172,           // + 10 x line + node
    HOOKS_FIELD_END = 222,
};

class HooksWindow : public ChildWindow {
public:
    // A new record over the source's picture: lines columns of nodes
    // evenly spread.  Not ok (with its protocol line) for 1..5 lines of
    // 4..10 nodes not met.
    HooksWindow(DataBitmapWindow* source, int lines, int nodes);
    // The record read from the file name.  Not ok (with its protocol line)
    // when the record is not valid; a record of another size than the
    // picture takes the picture's size after a warning.
    HooksWindow(DataBitmapWindow* source, Hooks& record, const char* name);
    ~HooksWindow() override;

    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    void SetName(const char* name, bool replaceExtension) override;

    // A mouse event of the source's canvas, its position in picture pixels.
    void OnCanvasEvent(wxMouseEvent& event);
    // The texts into the record, the source's picture as it was without
    // the lines, then every line drawn.
    void Redraw();
    // The record from the texts; numbers that do not read give 0.
    void PanelToRecord();
    // The record into the texts without counting as a change; false when
    // the record is not valid.
    bool RecordToPanel();
    // One line into the source's picture, in the canvas's pen.
    void DrawLine(int line);

    // The window has lost its source (the source went first at Exit).
    void ForgetSource() { source = nullptr; }

    HooksPanel* panel = nullptr;
    DataBitmapWindow* source = nullptr;  // not owned
    Hooks record;
    ByteField savedDisplay;  // the source's display image without lines
    bool leftDrag = false, rightDrag = false;
    int selectedLine = -1, selectedNode = -1;

private:
    // The source of a window that can be made: one with a picture.
    bool TakeSource(DataBitmapWindow* from);
    void CreateFrame();
    void FitFrame();
    // The node's texts from the record.
    void NodeToPanel(int line, int node);
    // The selected node under the pointer, its position on the status line.
    void WarpToSelection();
    void SetCanvasCursor(int cursor);
    wxDECLARE_CLASS(HooksWindow);
};

class HooksFrame : public ChildFrame {
public:
    explicit HooksFrame(HooksWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;
    HooksWindow* Editor() const { return static_cast<HooksWindow*>(window); }
};

class HooksPanel : public wxPanel {
public:
    HooksPanel(HooksFrame* frame, HooksWindow* window, int lines, int nodes);

    // The text field of a table index, null for none.
    wxTextCtrl* Field(int index) const;
    wxButton* Button(int id) const;
    // What a press of the button with the client id does.
    void OnButton(int id);

    HooksWindow* window;

private:
    wxTextCtrl* fields[HOOKS_FIELD_END] = {};
    wxButton* buttons[3] = {};  // Show, Save ..., Close
};
