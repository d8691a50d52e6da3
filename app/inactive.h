// Busy frames: while a box, dialog or progress window is up, the frame
// below it swallows commands, keys and activation and refuses to close.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include <map>
#include <set>

// The event handler pushed on a busy frame.
class EvtHandlerInactiveFrame : public wxEvtHandler {
public:
    bool ProcessEvent(wxEvent& event) override;
};

// Keeps a per-frame inactive depth.  Raise and Lower come in pairs; the
// first Raise pushes an EvtHandlerInactiveFrame, the last Lower removes it.
class InactiveHandler {
public:
    ~InactiveHandler();
    void Raise(wxWindow* frame);
    void Lower(wxWindow* frame);
    int Depth(wxWindow* frame) const;
    bool IsInactive(wxWindow* frame) const { return Depth(frame) > 0; }

private:
    struct Entry {
        int depth = 0;
        EvtHandlerInactiveFrame* handler = nullptr;
    };
    void Release(wxWindow* frame);
    void OnDestroy(wxWindowDestroyEvent& event);
    std::map<wxWindow*, Entry> entries;
    std::set<wxWindow*> watched;  // frames bound to OnDestroy
};

extern InactiveHandler* theInactiveHandler;

// Raises the inactive depth of a frame for the lifetime of the object.
class InactiveScope {
public:
    explicit InactiveScope(wxWindow* frame);
    ~InactiveScope();
    InactiveScope(const InactiveScope&) = delete;
    InactiveScope& operator=(const InactiveScope&) = delete;

private:
    wxWindow* frame;
};

// A busy cursor that a command begins and a later common end finishes,
// without a scope between them; shown on the screen under the pointer at
// once, as ShownBusyCursor below.  The levels are counted, so that an end
// without a begin does nothing and never ends a busy cursor that a scope
// (wxBusyCursor) holds.
void BeginCommandBusyCursor();
void EndCommandBusyCursor();
// The levels begun and not yet ended.
int CommandBusyCursorLevels();

// A busy cursor for work that holds the event loop from its first step,
// such as a command chosen by a click into a menu or on a chooser's Open
// button: the watch is on the screen under the pointer before the work
// begins; when the scope ends the toolkit gives the widget then under the
// pointer its own cursor back, as soon as the event loop runs.
class ShownBusyCursor {
public:
    ShownBusyCursor();
    ~ShownBusyCursor();
    ShownBusyCursor(const ShownBusyCursor&) = delete;
    ShownBusyCursor& operator=(const ShownBusyCursor&) = delete;
};
