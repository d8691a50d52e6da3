// Emptying a list box in a time that grows with its length.
#pragma once

#include <wx/listbox.h>

// Removes every line of list.  The toolkit deletes the lines from the first
// on, and each deletion of the line under its keyboard cursor (where a click
// leaves it) moves the cursor to the next line and recomputes the selection,
// so that a plain Clear of a clicked list of n lines takes time n^2.  The
// cursor goes to the last line first, where it moves once.
void EmptyListBox(wxListBox* list);
