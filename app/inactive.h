// Busy frames: while a box, dialog or progress window is up, the frame
// below it swallows commands, keys and activation and refuses to close.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include <map>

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
