// The dialog that asks for the text written in place of invalid values in
// raw ASCII exports.
#pragma once

#include <wx/window.h>

enum { INVALID_SUBSTITUTE_SIZE = 257 };  // 256 characters and the NUL

// "Substitution String for Invalids": 1 on OK with the text (cut to 256
// bytes) copied to out, which holds INVALID_SUBSTITUTE_SIZE bytes; 0 on
// Cancel with out untouched.  A text of blanks only is refused; the empty
// text is accepted.  The accepted text is the default of the next call.
int InvalidStringDialog(wxWindow* parent, char* out);
