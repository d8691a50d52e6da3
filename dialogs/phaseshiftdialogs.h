// The dialogs of phase shifting from stacks of interferograms: the image
// files of the stack with the mask of valid pixels and the speckle fit's
// neighbourhood, and the filter that the speckle techniques apply to the
// frames.  Each returns 1 for OK ("Continue ->") and 0 for Cancel or the
// close box.  Neither writes to the protocol.
#pragma once

#include "base/strings.h"

#include <wx/window.h>

// The image files of a stack of rows frames (1 to 8; 1 is file pool use,
// whose images come from the pool: one disabled row and no image checks),
// one row per label.  mode is 0 for the plain techniques, else the speckle
// command 8800, 8810 or 8820.  Incoming values are switches, not
// proposals (the fields show the remembered values): *applyMask 0 switches
// the mask file items off, a negative *minVisibility or *minRange switches
// its field off.  The names of the checked rows, and a file chosen by a
// row's Browse at once, are written into names (rows entries).  After OK:
// *maskName points to the remembered mask file name (valid until the next
// call), the apply flag, the substitute value (theInvalidValue), the
// minimal visibility in percent and the minimal Imax-Imin are written; in
// modes 8800 and 8810 the preliminary-subtraction flag; in mode 8820 the
// neighbourhood width and height, the minimum of valid phases in it and,
// in file pool use, the file pool mode.  With the subtraction off, the
// object frame (last row) of modes 8800 and 8810 is neither checked nor
// written.
int SpecklePhaseShiftDialog(wxWindow* parent, int rows, const char* const* labels,
                            NewString* names, const char** maskName, int* applyMask,
                            double* substitute, double* minVisibility, int* minRange, int mode,
                            int* subtraction, int* width, int* height, int* minValid,
                            int* filePoolMode);

// The filter of the speckle techniques.  *mode comes in as the command id:
// 8810 gives the reference form, which leaves *mode alone; otherwise the
// index of the chosen plain technique in thePhaseShiftCodes goes out
// through it.  After "Continue ->" the repeats, the filter width and
// height (odd, 3 to 31), the filter mode (0 the unit kernel, 1 a user
// kernel) and the iterations are written and, with filePool set, the file
// pool mode (0 reference interferograms at top, 1 at bottom, 2 the pool
// includes subtraction fringe interferograms).
int PhaseFilterOptionsDialog(wxWindow* parent, char filePool, int* mode, int* repeats, int* width,
                             int* height, int* filterMode, int* iterations, int* filePoolMode);
