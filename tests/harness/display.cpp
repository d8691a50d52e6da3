#include "harness/display.h"

#include <unistd.h>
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
