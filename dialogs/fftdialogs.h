// The dialogs of the FFT unit: how a spectrum is shown, the spectrum masks
// of the FFT filter and of the Fourier-transform evaluation with its
// unwrapping, the fringe extrapolation by the Gerchberg algorithm, and the
// Fresnel transform.  Masks are read from the files named in the fields
// only on OK, tested against the packed spectrum of the caller's size and
// moved into the caller's arrays; the file names are what is remembered.
// Each returns 1 for OK and 0 for Cancel or the close box; on 0 nothing is
// written (except the mapping of FFTDisplayDialog, below).
#pragma once

#include "data/arrays.h"
#include "data/bytefield.h"

#include <wx/window.h>

// Nyquist +1 (show and use the Nyquist frequencies) or -1, and the mapping
// of the spectrum's magnitude: 2 |z|^0.25, 1 ln(1 + |z|), 0 linear.  Either
// pointer may be null, which leaves its choice out.  The dialog shows the
// caller's values; a negative mapping forbids the linear one and is made
// positive in place, also when the dialog is cancelled.
int FFTDisplayDialog(wxWindow* parent, const char* title, int* nyquist, int* mapping);

// The FFT mask (maskMode 1 a filter mask, 2 a sideband mask) of width x
// height data.  The batch evaluation of phase maps gives the pointers from
// method to zeroY as well and is asked the unwrap mask (unless the method
// is 2, the cosine transform without mask), the unwrap method (0 scan,
// 1 spiral scan, 2 and 3 the cosine transform without and with mask), the
// unwrap start, the zero-phase point and the phase jump; the window gives
// none of them.  nyquist is optional.  *zero receives 0 on OK.  The points
// lie within the data; a batch whose files are padded to width x height
// from smaller sizes gives pointWidth x pointHeight, the part that every
// file covers, to bound them instead.
int FFTUnwrapDialog(wxWindow* parent, int maskMode, int width, int height, int* zero,
                    ByteArray& fftMask, ByteArray& unwrapMask, int* method, int* startX,
                    int* startY, double* phaseJump, int* zeroX, int* zeroY, int* nyquist,
                    int pointWidth = 0, int pointHeight = 0);

// The iterations (> 0) and the FFT filter mask of the fringe extrapolation,
// and with askImageMask the image mask, which must cover width x height
// exactly.
int GerchbergDialog(wxWindow* parent, int width, int height, int* iterations,
                    ByteArray& fftMask, ByteArray& imageMask, int askImageMask);

// The sideband mask, the unwrap mask and the unwrap method of the
// Fourier-transform evaluation; *command receives the unwrap command of
// the method (9130 spiral scan, 9610, 9620, 9630 the branch cuts, 9700 the
// cosine transform without or with mask).  No unwrap mask is read for the
// cosine transform without mask.  *zero receives 0 on OK.
int FFTDialog(wxWindow* parent, int width, int height, int* zero, ByteArray& fftMask,
              ByteArray& unwrapMask, int* command);

// The Fresnel transform of a hologram (objectMode 0, with a plane or
// spherical reference wave) or the propagation of an object wave whose
// intensity is the image read from the named file on OK (objectMode 1).
// Returned in SI units: the angle in radians, the pixel sizes and the
// wavelength in metres; the padded sizes are the data's sizes times the
// chosen powers of two.  Numbers are taken as typed; only the object file
// is tested.
int FresnelDialog(wxWindow* parent, unsigned width, unsigned height, int* paddedWidth,
                  int* paddedHeight, char* reconstructImage, char* reconstructPhase,
                  char* suppressZeroOrder, int* mode, int* xShift, int* yShift,
                  int* referenceWave, double* sourceX, double* sourceY, double* sourceZ,
                  double* angle, double* amplitude, double* pixelWidth, double* pixelHeight,
                  double* distance, double* wavelength, int objectMode, ByteField& objectImage);
