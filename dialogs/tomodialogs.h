// The dialogs of tomography: the projections to compute from square 2D
// data.
#pragma once

#include <wx/window.h>

// The size of the projections (in: the largest size allowed and the one
// shown; out: odd, > 0 and at most the incoming size) and their number
// (remembered, 6 at first).  On OK returns 1 with *angles a new array
// (new[]; the caller deletes it) of count equidistant angles i 180 / count
// in degrees, and writes the calculation to the protocol under the parent
// frame's title.  On Cancel returns 0 with *angles null.
int MakeProjectionDialog(wxWindow* parent, int* size, int* count, double** angles);
