// The file dialogs and the checked open and save of data files.
//
// The dialogs themselves are the shell's: it installs a FileDialogImpl that
// shows the toolkit's file dialog.  Without one (unit tests, tools) every
// dialog is answered from the scripted queue of data/seams.h.
//
// A parent is an opaque window pointer passed on to the shell and to
// ThisMessageBox; null means the main frame.  Texts returned here live in
// this module's storage until the same function runs again: a caller that
// keeps a name copies it, and never hands such a text back as the name to
// be replaced by the next call.
#pragma once

#include "base/strings.h"

#include <cstdio>
#include <string>
#include <vector>

// Flag bits of the file dialogs.
enum FileDialogFlag {
    FD_OPEN = 1,
    FD_SAVE = 2,
    FD_OVERWRITE_PROMPT = 4,
    FD_HIDE_READONLY = 8,
    FD_MULTIPLE = 512,
    // A folder is chosen, not a file (an empty folder too).
    FD_FOLDER = 1024,
};

// What a file dialog is asked to show.
struct FileDialogRequest {
    const void* parent = nullptr;
    const char* title = nullptr;
    const char* initialFolder = nullptr;    // may be null
    const char* defaultName = nullptr;      // may be null; may hold a folder part
    const char* defaultExtension = nullptr; // may be null
    // "description|pattern|description|pattern..."; null for no filter list.
    const char* filters = nullptr;
    int filterIndex = 0;  // the preselected filter counted from 1; 0 without a list
    int flags = 0;        // FD_OPEN or FD_SAVE, and FD_OVERWRITE_PROMPT,
                          // FD_HIDE_READONLY, FD_MULTIPLE as asked; or
                          // FD_FOLDER
};

// What the user chose: the full paths (one unless FD_MULTIPLE) and the
// filter shown at the end, counted from 1.
struct FileDialogAnswer {
    std::vector<std::string> paths;
    int filterIndex = 0;
};

// The filter list of a wildcard: a bare pattern becomes "Files (p)|p";
// trailing '|' are dropped.
std::string FilterList(const char* wildcard);
// The number of filters of such a list.
int FilterCount(const std::string& list);
// The patterns of filter k (counted from 1), or "" when there is none.
std::string FilterPattern(const std::string& list, int k);

// The shell's dialog: false when the user cancelled.  answer.filterIndex
// comes preset with the request's.  Like the message boxes, it makes the
// parent inactive while it is up and answers from the script while
// FileDialogScriptActive() holds.
using FileDialogImpl = bool (*)(const FileDialogRequest& request, FileDialogAnswer& answer);
void SetFileDialogImpl(FileDialogImpl impl);
// Shows a file dialog through the shell's implementation, or answers it
// from the script when there is none; false for a cancel.
bool ShowFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer);

// The folder in which the open dialog starts: the working folder at first,
// then the folder of the last file that ThisFileOpen opened.
extern NewString theLastOpenFolder;

// ---- File selection ------------------------------------------------------------

// The single-file open dialog, or the save dialog with FD_SAVE.  A chosen
// name without extension gets the extension of the chosen filter's pattern
// when that is a plain one; with FD_OVERWRITE_PROMPT an existing file must
// be confirmed.  Null for a cancel.  The chosen filter is written back to
// *filterIndex when filterIndex is not null.
char* ThisFileDialog(const void* parent, const char* title, int* filterIndex,
                     const char* initialFolder, const char* wildcard, int flags,
                     const char* defaultName);

// The open dialog with multiple selection (FD_MULTIPLE).  The answer is one
// full path, or the folder, NUL, each name followed by NUL, and one more NUL
// (the layout that SplitFileSelection takes); null for a cancel.  This form
// writes the chosen filter back to *filterIndex also after a cancel; a null
// wildcard shows no filter list.
char* ThisFileSelectMulti(const void* parent, const char* title, int* filterIndex,
                          const char* initialFolder, const char* wildcard, int flags,
                          const char* defaultName, const char* defaultExtension);
// The same with the first filter preselected, in storage of its own.
char* ThisFileSelectMulti(const void* parent, const char* title, const char* initialFolder,
                          const char* wildcard, int flags, const char* defaultName,
                          const char* defaultExtension);

// ---- Checked open and save ---------------------------------------------------

// Opens *name with the stdio mode; when *name is null, asks with the open
// dialog first (starting at defaultPath when given).  After a cancel *name
// is "" and the result null.  Bad names, folders, missing files and open
// errors are reported by a box captioned with the name.
FILE* ThisFileOpen(const void* parent, char** name, int* filterIndex, const char* wildcard,
                   const char* mode, const char* defaultPath);
// Asks with the save dialog, starting from *name, confirms overwriting an
// existing file and opens the chosen one; *name then points to it.  Null
// after a cancel or an error (*name as it was).
FILE* ThisFileSave(const void* parent, char** name, const char* wildcard, const char* mode);
// What ThisFileOpen would say of a name that it cannot open for reading
// (static text), or null when the file opens; FileNameProblem leaves out
// the opening itself.
const char* FileOpenProblem(const char* name);
const char* FileNameProblem(const char* name);
// What ThisFileOpenWrite says of a name that OpenForSaving could not open.
const char* FileSaveProblem(const char* name);
// Opens a known name for writing, without a dialog and without asking.
FILE* ThisFileOpenWrite(const void* parent, const char* name, const char* mode);
// The same without any box: null for a folder, a write-protected file, an
// existing target that is no regular file (a FIFO, a device), or when no
// temporary file can be made beside the target.
FILE* OpenForSaving(const char* name, const char* mode);

// A stream that ThisFileSave, ThisFileOpenWrite or OpenForSaving opened
// with a "w" mode writes into a temporary file beside its target, so that
// the user's file is never destroyed by a failed save; where no such file
// can be made, the open fails and the target is not touched.  ThisFileClose checks the writes and
// the close and only then puts the new file in place of the target; on
// failure, and when the target is by then something other than a regular
// file (a FIFO made during the write), the temporary file is removed and the
// target stays as it was.
// Any other stream is simply closed.  False when anything failed.
bool ThisFileClose(FILE* file);
// Closes such a stream without touching the target (a write that failed or
// left nothing to save).
void ThisFileDiscard(FILE* file);

// ---- Checks and messages -------------------------------------------------------

// True for an absolute name of more than 2 characters that is not a folder
// and whose status can be read.
bool IsExistingFile(const char* name);
// True for an absolute name of an existing folder.  Drive letters have no
// meaning here, so "D:" is not a folder.
bool IsDirectoryOrDrive(const char* name);
// The text of the symbolic link at path, by its bytes, however long; ""
// when path is no link or cannot be read.
std::string LinkTarget(const char* path);

// Shows the text of an FFT result code in an error box; false, and no box,
// for a code without a text.
bool ShowFFTError(const void* parent, int code);
// True for the FFT result codes that stop the operation.
bool IsFFTError(int code);
