// The scripted-answer seam of ThisDialogBox: a queue of actions that play
// one dialog each, inside its real modal run.  Items are addressed by label
// and occurrence index (labels repeat or are blank); setting a value fires
// the item's event, so the dialog's own callbacks, checks and error boxes
// still run.  Nested dialogs take the next entry of the same queue.
#pragma once

#include <wx/event.h>

#include <functional>
#include <string>

class ThisDialogBox;
class wxDialog;
class wxWindow;

class DialogDriver {
public:
    explicit DialogDriver(ThisDialogBox& box) : box(box) {}

    std::string Title() const;
    void SetText(const char* label, int index, const char* text);
    void PressReturn(const char* label, int index = 0);
    void SetCheck(const char* label, int index, bool checked);
    void SetChoice(const char* label, int index, int selection);  // choices and lists
    void SetRadio(const char* label, int index, int selection);
    void SetSlider(const char* label, int index, int value);
    void PressButton(int clientId);
    void PressCloseBox();

    std::string GetText(const char* label, int index = 0) const;
    bool IsEnabled(const char* label, int index = 0) const;
    bool IsShown(const char* label, int index = 0) const;
    bool IsOpen() const;

    ThisDialogBox& box;

private:
    wxWindow* Find(const char* label, int index) const;
};

// Queues the playing of the next dialog; title null accepts any title.
void ScriptDialog(const char* title, std::function<void(DialogDriver&)> actions);
bool DialogScriptActive();
size_t PendingScriptedDialogs();
// Empties both queues, this one and that of the canvas modals below.
void ClearDialogScript();
// Plays the next queued entry on box; an unscripted dialog, or one still
// open after its actions, is a seam failure and ends as Cancel.
void RunDialogScript(ThisDialogBox& box);

// Modals that are not a ThisDialogBox (the order picker: a dialog whose
// only item is a canvas that answers a mouse press) have a queue of their
// own, played the same way inside the real modal run: mouse events at
// canvas positions, or the close box.
class CanvasDialogDriver {
public:
    CanvasDialogDriver(wxDialog& box, wxWindow& canvas) : box(box), canvas(canvas) {}

    std::string Title() const;
    // A mouse event of the given type (wxEVT_LEFT_DOWN, wxEVT_MOTION ...)
    // at canvas position (x, y), handled as the canvas handles the real one.
    void Mouse(wxEventType type, int x, int y);
    void PressCloseBox();
    bool IsOpen() const;

    wxDialog& box;
    wxWindow& canvas;
};

// Queues the playing of the next such modal; title null accepts any title.
void ScriptCanvasDialog(const char* title, std::function<void(CanvasDialogDriver&)> actions);
bool CanvasDialogScriptActive();
size_t PendingScriptedCanvasDialogs();
// Plays the next queued entry on box; an unscripted modal, or one still
// open after its actions, is a seam failure and ends by its close box.
void RunCanvasDialogScript(wxDialog& box, wxWindow& canvas);
