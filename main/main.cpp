#include "app/app.h"
#include "app/slideshow.h"
#include "dialogs/registerdialogs.h"
#include "imaging/databitmap.h"
#include "oned/openers.h"
#include "poolwindow/poolwindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Whether the command line names a display through the toolkit's own
// option, "--display NAME" or "--display=NAME", which the toolkit reads
// among the words before a "--".
static bool DisplayOptionGiven(int argc, char** argv)
{
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (strcmp(argv[i], "--") == 0)
            return false;
        if ((strcmp(argv[i], "--display") == 0 && i + 1 < argc) ||
            strncmp(argv[i], "--display=", strlen("--display=")) == 0)
            return true;
    }
    return false;
}

int main(int argc, char** argv)
{
    // Say plainly what is missing instead of a toolkit error; a display
    // named on the command line is the toolkit's to open or refuse.
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland) && !DisplayOptionGiven(argc, argv)) {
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
