#include "app/inactive.h"

#include "base/shell.h"

#include <wx/tglbtn.h>
#include <wx/utils.h>

InactiveHandler* theInactiveHandler = nullptr;

static bool IsPanelCommand(wxEventType t)
{
    return t == wxEVT_BUTTON || t == wxEVT_CHECKBOX || t == wxEVT_CHOICE ||
           t == wxEVT_LISTBOX || t == wxEVT_LISTBOX_DCLICK || t == wxEVT_RADIOBOX ||
           t == wxEVT_RADIOBUTTON || t == wxEVT_SLIDER || t == wxEVT_TEXT_ENTER ||
           t == wxEVT_COMBOBOX || t == wxEVT_TOGGLEBUTTON;
}

bool EvtHandlerInactiveFrame::ProcessEvent(wxEvent& event)
{
    wxEventType t = event.GetEventType();
    if (t == wxEVT_CLOSE_WINDOW) {
        wxCloseEvent& close = static_cast<wxCloseEvent&>(event);
        if (close.CanVeto()) {
            ProtocolPrintf("\nCannot Close Inactive Window");
            close.Veto();
            return true;
        }
    }
    if (t == wxEVT_MENU || t == wxEVT_MENU_HIGHLIGHT || IsPanelCommand(t) ||
        t == wxEVT_KEY_DOWN || t == wxEVT_KEY_UP || t == wxEVT_CHAR || t == wxEVT_CHAR_HOOK ||
        t == wxEVT_ACTIVATE)
        return true;
    return wxEvtHandler::ProcessEvent(event);
}

InactiveHandler::~InactiveHandler()
{
    while (!entries.empty())
        Release(entries.begin()->first);
    for (wxWindow* frame : watched)
        frame->Unbind(wxEVT_DESTROY, &InactiveHandler::OnDestroy, this);
}

void InactiveHandler::Raise(wxWindow* frame)
{
    if (!frame)
        return;
    Entry& e = entries[frame];
    if (e.depth++ == 0) {
        e.handler = new EvtHandlerInactiveFrame;
        frame->PushEventHandler(e.handler);
        // Watched from the first raise until the frame goes, not unbound
        // at every lower: an unbinding leaves an empty slot in the frame's
        // handler table, and the toolkit asserts when a handler that yields
        // lets a nested dispatch tidy that slot away under an outer one.
        if (watched.insert(frame).second)
            frame->Bind(wxEVT_DESTROY, &InactiveHandler::OnDestroy, this);
    }
}

void InactiveHandler::Lower(wxWindow* frame)
{
    auto it = entries.find(frame);
    if (it == entries.end())
        return;
    if (--it->second.depth <= 0)
        Release(frame);
}

int InactiveHandler::Depth(wxWindow* frame) const
{
    auto it = entries.find(frame);
    return it == entries.end() ? 0 : it->second.depth;
}

void InactiveHandler::Release(wxWindow* frame)
{
    auto it = entries.find(frame);
    if (it == entries.end())
        return;
    frame->RemoveEventHandler(it->second.handler);
    delete it->second.handler;
    entries.erase(it);
}

// A frame destroyed while busy must not keep our handler pushed.
void InactiveHandler::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    wxWindow* w = static_cast<wxWindow*>(event.GetEventObject());
    if (entries.count(w))
        Release(w);
    watched.erase(w);
}

InactiveScope::InactiveScope(wxWindow* f) : frame(f)
{
    if (theInactiveHandler)
        theInactiveHandler->Raise(frame);
}

InactiveScope::~InactiveScope()
{
    if (theInactiveHandler)
        theInactiveHandler->Lower(frame);
}

namespace {
int commandBusyLevels = 0;
}

void BeginCommandBusyCursor()
{
    ++commandBusyLevels;
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
}

void EndCommandBusyCursor()
{
    if (commandBusyLevels <= 0)
        return;
    --commandBusyLevels;
    wxEndBusyCursor();
}

int CommandBusyCursorLevels()
{
    return commandBusyLevels;
}
