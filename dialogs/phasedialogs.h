// The dialogs of the phase unit that ask the parameters of a synthetic
// interferogram, of spatial phase shifting, of the removal of a fitted
// ramp and of the step-function unwrapping.  Each returns 1 for OK and 0
// for Cancel or the close box; on 0 nothing is written.  None of them
// writes to the protocol.
#pragma once

#include "data/arrays.h"

#include <wx/window.h>

// A synthetic interferogram.  The full form asks the number of fringes,
// the size, the intensity range Imin..Imax, the phase shift in degrees, the
// noise density and amplitude, whether the amplitude is absolute (grey
// values) or relative, and the fringe shape (0 vertical, 1 horizontal,
// 2 circular).  A null fringes pointer gives the short form, which asks
// only Imin, Imax and the phase shift and uses none of the six pointers
// behind it.  Imin, Imax and the visibility are outputs (the fields show
// the values accepted last; the visibility is always 0, the intensity
// range being given by Imin and Imax); the phase shift is shown from the
// caller.  Width and height are the absolute values of the typed numbers.
int InterferogramDialog(wxWindow* parent, int* imin, int* imax, double* visibility,
                        double* phaseShift, double* fringes, int* width, int* height, int* shape,
                        double* noiseAmplitude, double* noiseDensity, int* absoluteNoise);

// The two mask thresholds of spatial phase shifting: the minimal visibility
// in percent (0..100) and the minimal Imax - Imin (>= 0).  Outputs only.
int SpatialPhaseShiftDialog(wxWindow* parent, double* minimalVisibility, int* minimalRange);

// The fit mask of the removal of a fitted ramp, read from the chosen mask
// file on OK: it must cover width x height pixels.  The accepted mask is
// moved into mask; only its file name is remembered.
int RemoveRampDialog(wxWindow* parent, ByteArray* mask, int width, int height);

// The start point and phase jump of the step-function unwrapping, and the
// zero-phase point when zeroX and zeroY are given.  The coordinates are
// shown from the caller and must lie within width x height; the phase jump
// is shown as last typed ("Pi" at first).
int StepFunctionUnwrapDialog(wxWindow* parent, int* startX, int* startY, double* phaseJump,
                             int* zeroX, int* zeroY, int width, int height);
