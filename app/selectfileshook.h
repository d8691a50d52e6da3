// The dialog that asks for the names of n files (and an offset for each)
// belongs to the parameter dialogs, which are built on this library: the
// program registers it before the toolkit starts, so that the main frame
// and the slide show can ask through it.
#pragma once

#include "base/strings.h"

#include <wx/window.h>

// The parent, the number of rows, the names in and out (n of them), the
// file kinds accepted (a mask of FILE_ bits) and the offsets in and out
// (n of them, or null for no offsets); 1 on OK, 0 on Cancel.
using SelectFilesHook = int (*)(wxWindow* parent, int n, NewString* names, int typeMask,
                                int* offsets);
void RegisterSelectFilesDialog(SelectFilesHook dialog);

// The registered dialog's answer; 0 after the box "This command is not
// available yet" when none is registered.
int AskSelectFiles(wxWindow* parent, int n, NewString* names, int typeMask, int* offsets);
