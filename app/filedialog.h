// The toolkit's file dialogs behind the program's own file-dialog layer.
#pragma once

#include <wx/window.h>

#include <string>

// Routes the data layer's file dialogs to wxFileDialog.
void InstallFileDialogs();

// The toolkit's file selector: the chosen full path (in this module's
// storage until the next call) or null.  flags are the program's FD_ bits;
// a name without extension gets defaultExtension.
char* ThisFileSelector(wxWindow* parent, const char* message, const char* defaultPath,
                       const char* wildcard, int flags, const char* defaultName,
                       const char* defaultExtension, int x = -1, int y = -1);

// The path to save under.  The save dialog shows a proposed name that is
// not UTF-8 with one U+FFFD for each byte that does not decode (shown: the
// name as GTK showed it, with the extension the first filter may have given
// it).  The answer's name is lined up with the shown name letter by letter
// over their longest common subsequence: each U+FFFD that the user left in
// place becomes the byte it stood for again, in whatever folder the answer
// lies, and what the user typed stays as typed.  A new name, and the answer
// to a UTF-8 proposal, come back as they came.
std::string SaveDialogPath(const std::string& proposed, const std::string& shown,
                           const std::string& answer);

// Whether the last component of path matches one of the ';'-separated
// patterns, by its bytes and regardless of letter case: the filters name
// extensions as a system whose names ignore case does, cameras and such
// systems write them in upper case, and files are recognised by their
// content, not their names.
bool FileNameMatches(const char* patterns, const char* path);
