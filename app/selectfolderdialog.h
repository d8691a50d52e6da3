// The dialog that asks for a folder: typed, or found by browsing to a file
// in it.
#pragma once

#include <wx/window.h>

// "Folder:" starting at folder, OK, Cancel and "Browse ...".  OK (or Return
// in the text) takes the text without one trailing separator when it names
// an existing absolute folder, or when it is empty and allowEmpty is set;
// anything else is refused with "Invalid Folder ... Selected" and the dialog
// stays open.  Returns the accepted folder (valid until the next call) or
// null for Cancel.
const char* SelectFolderDialog(wxWindow* parent, const char* folder, const char* title,
                               bool allowEmpty);
