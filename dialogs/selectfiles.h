// Asking for a given number of files of given kinds.
#pragma once

#include "base/strings.h"

#include <wx/window.h>

// Asks for n existing files whose kinds share a bit with typeMask and puts
// their full paths into names[0 .. n-1] (offsets, when given, receives an
// offset of 0 for each).  1 on OK, 0 on Cancel or n < 1.
int SelectFilesDialog(wxWindow* parent, int n, NewString* names, int typeMask, int* offsets);
