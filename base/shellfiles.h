// The files of the application shell, read without the toolkit: the
// preferences file ("fenk.cfg" and any file saved by "&Save Preferences"),
// the recent-file list ("fenk.ini") and protocol files.  The shell applies
// what these readers find to its menus and windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// ---- Preferences file ------------------------------------------------------------

// What a line of a preferences file says about the item whose label it holds.
enum PreferenceMark {
    PREFERENCE_CHECKED,
    PREFERENCE_NOT_CHECKED,
    PREFERENCE_INVALID,  // neither "Checked" nor "Not Checked"
};

// The longest line of a preferences file read at once; the rest of a
// longer line is read as a line of its own.
const size_t kPreferenceLineLength = 1999;

// Reads a preferences file line by line.  A line counts for the first of
// the labels, in their order, that occurs in it anywhere (an empty label
// never does); for each such line found(label index, mark) is called: "Not
// Checked" in the line unchecks, else "Checked" checks, else the entry is
// invalid.  Lines without a label are passed over.  False when the file is
// null or reading it fails.
bool ReadPreferenceLines(FILE* file, const std::vector<std::string>& labels,
                         const std::function<void(size_t label, PreferenceMark mark)>& found);

// ---- Recent-file list -----------------------------------------------------------

const int kRecentFileCount = 4;
const size_t kRecentFileLineLength = 2040;

// The paths of a recent-file list, oldest first: at most four lines, each
// taken only when a "\n" ends it within its first 2040 characters (a line
// cut short, a carriage return or the end of the file end the list).  '\'
// between folders, as lists of the program's older home have it, becomes
// '/'.  Empty lines and paths of missing files are returned as they are.
std::vector<std::string> ReadRecentFileList(FILE* file);

// ---- Protocol files --------------------------------------------------------------

// The text of a protocol file as the protocol window shows it: the bytes
// up to the first NUL, if any.  False when reading fails or the memory for
// the text runs out.
bool ReadProtocolText(FILE* file, std::string& text);
// The same for a file by name.  Only a plain file is read: a device or a
// pipe may never end.
bool ReadProtocolFile(const char* name, std::string& text);
