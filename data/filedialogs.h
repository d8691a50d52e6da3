// The file dialogs and the checked open and save of data files.
#pragma once

// True for an absolute name of more than 2 characters that is not a folder
// and whose status can be read.
bool IsExistingFile(const char* name);
// True for an absolute name of an existing folder.  Drive letters have no
// meaning here, so "D:" is not a folder.
bool IsDirectoryOrDrive(const char* name);
