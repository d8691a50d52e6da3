// Prints, by its bytes, the folder in which the program finds its
// "fenk.cfg" and "fenk.ini", found as at the program's start.  The
// start-up tests run copies of it from folders of their choosing.
#include "app/app.h"

#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <string>

int main()
{
    // The toolkit takes the locale from the environment when it starts.
    setlocale(LC_ALL, "");
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 2;
    const std::string folder = ProgramFolder();
    return fwrite(folder.data(), 1, folder.size(), stdout) == folder.size() ? 0 : 1;
}
