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
// its _NET_WM_PID.
bool ShowsAWindow(pid_t pid)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto* previous = XSetErrorHandler(IgnoreError);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool shows = false;
    if (pidAtom != None &&
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shows; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data) == Success &&
                data && items == 1 && format == 32) {
                XWindowAttributes attributes;
                shows = *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid) &&
                        XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable;
            }
            if (data)
                XFree(data);
        }
    }
    if (children)
        XFree(children);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return shows;
}
