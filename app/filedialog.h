// The toolkit's file dialogs behind the program's own file-dialog layer.
#pragma once

#include <wx/window.h>

// Routes the data layer's file dialogs to wxFileDialog.
void InstallFileDialogs();

// The toolkit's file selector: the chosen full path (in this module's
// storage until the next call) or null.  flags are the program's FD_ bits;
// a name without extension gets defaultExtension.
char* ThisFileSelector(wxWindow* parent, const char* message, const char* defaultPath,
                       const char* wildcard, int flags, const char* defaultName,
                       const char* defaultExtension, int x = -1, int y = -1);
