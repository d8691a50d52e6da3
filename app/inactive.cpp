#include "app/inactive.h"

#include "base/shell.h"

#include <wx/cursor.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>
#include <gtk/gtk.h>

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
// pointer (and before the window manager has taken away the box's frame), so
// the server would keep the old cursor for the whole work.  This gives the
// server the busy cursor on every shown window of the program at once, in
// GDK's own slot: the pointer's cursor (XInput 2) on the toplevel.  When the
// work is over, GDK reads the events it missed and puts the cursor of the
// widget then under the pointer into that same slot, over the watch; a
// window that the pointer enters later gets its own cursor the same way.
// Nothing is done at the end: the window under the pointer may still be one
// about to give way (a notebook page that a new window replaces once the
// event loop runs), and a cursor in a window's core slot, which GDK never
// sets, would show whenever GDK takes its own away.
static void ShowBusyCursorOnTheScreen()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || !wxHOURGLASS_CURSOR->IsOk())
        return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer)
        return;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const Cursor watch = gdk_x11_cursor_get_xcursor(wxHOURGLASS_CURSOR->GetCursor());
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* top = GTK_WIDGET(w->data);
        GdkWindow* shown = gtk_widget_get_mapped(top) ? gtk_widget_get_window(top) : nullptr;
        if (!shown || !GDK_IS_X11_WINDOW(shown))
            continue;
        if (GDK_IS_X11_DEVICE_XI2(pointer))
            XIDefineCursor(x, gdk_x11_device_get_id(pointer), GDK_WINDOW_XID(shown), watch);
        else
            XDefineCursor(x, GDK_WINDOW_XID(shown), watch);
    }
    g_list_free(windows);
    gdk_display_flush(display);
}

namespace {
int commandBusyLevels = 0;
}

void BeginCommandBusyCursor()
{
    ++commandBusyLevels;
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    ShowBusyCursorOnTheScreen();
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
    ShowBusyCursorOnTheScreen();
}

ShownBusyCursor::~ShownBusyCursor()
{
    wxEndBusyCursor();
}
