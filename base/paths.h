// File names: taking them apart and building them, absolute and relative
// forms, the numbered names of a frame series, and the two file lists made
// from a dialog's multiple selection or from a folder's content.
//
// '/' separates folders.  Names stored by earlier versions of the program
// (file pools, tomographic input, recent files) use '\', so every function
// here takes both as a separator; the names it builds use '/'.  Drive
// letters have no meaning and are treated as ordinary characters.
//
// Every text result is a new array-new buffer owned by the caller (usually
// handed to a NewString); null only when memory runs out.
#pragma once

#include "base/containers.h"
#include "base/strings.h"

#include <string>

bool IsPathSeparator(char c);
// In place: every '\' becomes '/' (a name typed or stored with '\').
void ForwardSlashes(char* text);
// Rooted at '/' (or at '\' in a stored name).
bool IsAbsolutePath(const char* path);
// Contains '*' or '?'.
bool HasWildcard(const char* text);

// ---- Name parts --------------------------------------------------------------

// The path without its extension, with one spare character; the text after
// the last '.' is cut only when that '.' lies in the last component.
char* RemoveExtension(const char* path);
// The text after the last '.' of the last component; null when it has none,
// "" for a name ending in '.' and for a null or empty path.
char* GetExtension(const char* path);
// That extension in lower case, without the dot; "" when there is none.
std::string LowerExtension(const char* path);
// The text before the last separator; "/" for a name in the root folder,
// "" when there is no separator.
char* GetDirectory(const char* path);
// The text after the last separator, or the whole path.
char* GetFileName(const char* path);

// ---- Building names ------------------------------------------------------------

// path with its extension replaced by ext (".ext" or "ext"); path itself for
// a null or empty ext.
char* ReplaceExtension(const char* path, const char* ext);
// folder '/' name '.' ext; the '/' is left out when the folder ends in a
// separator or is empty, the ".ext" when ext is null or empty.  Every '\'
// of the result becomes '/'.
char* BuildPath(const char* folder, const char* name, const char* ext = nullptr);
// Removes one trailing separator in place; false for a null or empty text.
bool RemoveTrailingSlash(char* text);
// Removes every c from text in place; the number removed.
int RemoveChar(char* text, int c);

// ---- Absolute and relative paths ---------------------------------------------

// path written relative to the folder base: "../" for every base component
// not shared, then the rest of the path.  A copy of the path when one of the
// two is rooted and the other not; "" when they are equal or one is empty.
char* MakeRelativePath(const char* path, const char* base);
// A relative path resolved against the folder base, its leading ".."
// components each removing one folder of the base.  An absolute path is
// returned as it is (with '/' separators); "" when either is empty.
char* MakeAbsolutePath(const char* path, const char* base);

// ---- Numbered file names --------------------------------------------------------

// The name with the number at the end of its base name increased by one,
// keeping the digit count ("frame009.bin" -> "frame010.bin", "f99" ->
// "f100"); "" when the base name does not end in a digit.
char* NextNumberedFileName(const char* name);
// The number at the end of the base name; -1 when there is none or it does
// not fit an int.
int GetFileNumber(const char* name);
// In place: the name with the last characters of its file name overwritten
// by the number and the digits left of it zeroed; null when the number is
// wider than the file name's base.  Not in place: the base name, zeros up
// to width, the number, '.' and the extension; null when the number is
// wider than a positive width.
char* SetFileNumber(const char* name, unsigned number, int width, bool inPlace);

// ---- File lists ----------------------------------------------------------------

// The existing files of a file dialog's answer, in a program-wide list that
// the next call replaces.  The answer is either one full path, or a folder
// followed by NUL, each name followed by NUL, and a final NUL (a text that
// names a folder or holds a wildcard must end that way).  folder, when not
// null, receives the folder of the selection.
tEntry<NewString>& SplitFileSelection(const char* selection, NewString* folder);
// The existing files of a folder, or of a pattern whose last component holds
// wildcards ("*.*" meaning every file), as full paths sorted by name, in a
// program-wide list that the next call replaces.  A trailing separator of the
// pattern is removed in place.
tEntry<NewString>& ListFiles(char* pattern);
