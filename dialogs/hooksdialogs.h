// The dialogs of the Hooks evaluation: how many spectral lines and support
// nodes a new line-centre record gets, which Sellmeier degrees to fit with
// which line-centre file and offsets, and the fit preferences.  Each shows
// the values accepted last; Return in a text field acts as OK; a refused OK
// and Cancel store and write nothing.
#pragma once

#include <wx/window.h>

// The number of lines (1..5) and of support nodes per line (4..10): 1 on
// OK with both written, 0 on Cancel.
int LineCenterDialog(wxWindow* parent, int* lines, int* nodes);

// The line-centre file (an existing ".hlc" file), the x and y offsets of
// the record against the data and the degrees to fit (flags[1..3], at
// least one set): the file name, owned by the dialog, on OK; null on
// Cancel.
const char* SellmeierDialog(wxWindow* parent, int* offsetX, int* offsetY, int flags[4]);

// The fit preferences: iterations (5..200), relative epsilon (> 0),
// standard deviation of the phase values (> 0) and error propagation (0
// or 1).  1 on OK with all four written, 0 on Cancel.  The dialog shows
// the values it accepted last, not those passed in.
int HooksPreferencesDialog(wxWindow* parent, int* iterations, double* epsilon, double* deviation,
                           int* errorPropagation);

// The main frame's "Fit &Preferences": the dialog over the frame, and on
// OK the preferences stored through their setters.
void RunHooksFitPreferences(wxWindow* frame);
