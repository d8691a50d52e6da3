// The dialog that asks for the names of n files, with an offset for each
// where the caller wants one: adding files to a pool, the tomographic
// input, the main frame, the slide show and the multiline graph.
#pragma once

#include "base/strings.h"

#include <wx/window.h>

// "Select Files": n rows of a name (with its Browse button) and, when
// offsets is given, an offset.  Return in a row numbers the rows below on
// from it.  OK checks the rows in order: each must name an existing file
// whose kind (by its header for masks with FILE_GREY_IMAGE, else by its
// id) shares a bit with typeMask, and its offset must be a number >= 0;
// the first row that fails gets its box and the dialog stays open, the
// rows before it keeping their new names.  A '\' typed in a name is taken
// as a folder separator.  1 on OK; 0 on Cancel, and at once for n < 1.
int SelectFilesDialog(wxWindow* parent, int n, NewString* names, int typeMask, int* offsets);
