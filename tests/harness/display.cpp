#include "harness/display.h"

#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool WaitForDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

// Other tests share the display: a window listed may be gone by the time
// it is asked about, an error that Xlib's own handler answers by ending the
// process.  Such a window simply shows nothing.
static int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// The process that owns a top-level window is the one that GTK names in
// its _NET_WM_PID, set on the window that GTK made.  A reparenting window
// manager (a developer's desktop) puts that window into a frame of its
// own, so it is searched for through the whole tree under the root; a
// window that names its process is not searched further.
static bool ShowsAWindowUnder(Display* display, Window window, Atom pidAtom, pid_t pid)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data) {
        const bool named = items == 1 && format == 32;
        XWindowAttributes attributes;
        const bool shows = named && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid) &&
                           XGetWindowAttributes(display, window, &attributes) &&
                           attributes.map_state == IsViewable;
        XFree(data);
        if (named)
            return shows;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool shows = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && !shows; ++i)
            shows = ShowsAWindowUnder(display, children[i], pidAtom, pid);
    if (children)
        XFree(children);
    return shows;
}

// The connection is opened once and held while the process lives: an X
// server (Xvfb without -noreset) resets itself when its last client goes,
// and turns away a program that connects meanwhile.  A connection opened
// and closed for each look, with no window manager holding one, would end
// the start of the very program that is looked for.
bool ShowsAWindow(pid_t pid)
{
    static Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto* previous = XSetErrorHandler(IgnoreError);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const bool shows = pidAtom != None && ShowsAWindowUnder(display, DefaultRootWindow(display), pidAtom, pid);
    XSync(display, False);
    XSetErrorHandler(previous);
    return shows;
}
