#include "app/inactive.h"

#include "base/shell.h"

#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>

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

// wx gives the program's windows the busy cursor (and takes it back) through
// GDK, and GDK hands a window's cursor to the X server only while the events
// it has read put the pointer in that window.  A command that starts from a
// click into a menu, on a chooser's Open button or on a box's Yes runs before
// GDK has read that the menu, chooser or box went away from under the
// pointer, so the server would keep the old cursor for the whole work.  This
// gives the server the watch that the window under the pointer now holds, in
// GDK's own slot: the pointer's cursor (XInput 2) on the window's toplevel.
// When the work is over, GDK reads the events it missed and puts the cursor
// of the widget then under the pointer into that same slot, over the watch.
// Nothing is done at the end: the window under the pointer may still be the
// one about to give way (a notebook page that a new window replaces once the
// event loop runs), and a cursor in the window's core slot, which GDK never
// sets, would show whenever GDK takes its own away.
static void ShowCursorUnderPointer()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkWindow* window =
        pointer ? gdk_device_get_window_at_position(pointer, nullptr, nullptr) : nullptr;
    if (!window)
        return;  // the pointer is over no window of the program
    GdkWindow* top = gdk_window_get_toplevel(window);
    // A window without a cursor of its own shows its parent's; a cursor set
    // for the pointer alone comes before the window's.
    auto cursorOf = [pointer](GdkWindow* w) {
        GdkCursor* own = gdk_window_get_device_cursor(w, pointer);
        return own ? own : gdk_window_get_cursor(w);
    };
    GdkCursor* cursor = cursorOf(window);
    while (!cursor && window != top) {
        window = gdk_window_get_parent(window);
        cursor = cursorOf(window);
    }
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const Window xwindow = GDK_WINDOW_XID(top);
    const Cursor xcursor = cursor ? gdk_x11_cursor_get_xcursor(cursor) : None;
    if (GDK_IS_X11_DEVICE_XI2(pointer)) {
        const int id = gdk_x11_device_get_id(pointer);
        if (cursor)
            XIDefineCursor(x, id, xwindow, xcursor);
        else
            XIUndefineCursor(x, id, xwindow);
    } else {
        XDefineCursor(x, xwindow, xcursor);
    }
    gdk_display_flush(display);
}

namespace {
int commandBusyLevels = 0;
}

void BeginCommandBusyCursor()
{
    ++commandBusyLevels;
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    ShowCursorUnderPointer();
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

ShownBusyCursor::ShownBusyCursor()
{
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    ShowCursorUnderPointer();
}

ShownBusyCursor::~ShownBusyCursor()
{
    wxEndBusyCursor();
}
