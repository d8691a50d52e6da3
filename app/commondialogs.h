// Dialogs that any part of the program uses to ask for a text or a choice.
// Returned texts live in this module's storage until the same function
// runs again.
#pragma once

#include <wx/window.h>

// A text, or null for Cancel and the close box.  Cancellable when flags
// holds 2 (callers pass 3).
char* ThisGetTextFromUser(wxWindow* parent, const char* message, const char* caption,
                          const char* defaultText, int flags);

// Whether a prompt's answer is a number, by the shared reader of typed
// numbers (IsTypedNumber); when it is none the MSG_ERROR box "Invalid
// Number Entered!" captioned caption says so, for prompts that have no box
// of their own.
bool IsNumberAnswer(wxWindow* parent, const char* answer, const char* caption);

// The index chosen among n radio buttons (n / rows to a row), written to
// *selection; -1 for Cancel and the close box (mode 2 only).
int ThisGetRadioChoice(wxWindow* parent, const char* caption, const char* boxLabel, int n,
                       char** choices, int* selection, int rows, int mode);

// The chosen text of a list, or null.
char* ThisGetSingleChoice(wxWindow* parent, const char* message, const char* caption, int n,
                          char** choices, int width, int height, int x, int y, bool centre);
