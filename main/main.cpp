#include "app/app.h"
#include "app/slideshow.h"
#include "dialogs/registerdialogs.h"
#include "imaging/databitmap.h"
#include "oned/openers.h"
#include "poolwindow/poolwindow.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Say plainly what is missing instead of a toolkit error.
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        fprintf(stderr, "fenk: no display found; start it on a desktop, or without one as: "
                        "xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    RegisterImagingWindows();
    RegisterOneDWindows();
    RegisterPoolWindows();
    RegisterParameterDialogs();
    RegisterSlideShows();
    InstallStartUpLog();
    wxApp::SetInstance(new ThisApp(argc, argv));
    return wxEntry(argc, argv);
}
