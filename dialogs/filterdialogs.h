// The dialogs of the filter unit: the convolution kernel with its repeat
// count, offset and absolute-value flag, and the options of the other 2D
// filters (treatment of invalid neighbours, median and selective filters,
// adaptive median, trigonometric filter of phase).  Each returns 1 for OK
// and 0 for Cancel or the close box; on 0 nothing is written.  All values
// are outputs: the dialogs show the values they accepted last.  None of
// them writes to the protocol.
#pragma once

#include <wx/window.h>

class FilterKernel;

// The kernel on a grid of up to 13 x 13 coefficients: one of the built-in
// kernels (read-only), the kernel edited last ("User Defined") or a new
// square kernel of zeros, filled, loaded from or saved to a ".flt" file.
// On opening, *kernel becomes a copy of the kernel accepted last (at first
// 3 x 3 ones with the factor 1/9); after OK it is a copy of the accepted
// kernel and the repeat count (>= 1), the offset added after the
// convolution and the flag "take the absolute value of the sum" are
// written.  After Cancel *kernel keeps that copy.
int FilterKernelDialog(wxWindow* parent, FilterKernel* kernel, int* repeat, double* offset,
                       char* absolute);

// How a filter of `elements` kernel elements treats invalid values in its
// neighbourhood: rigorously (mode 0, results only where the whole
// neighbourhood is valid) or flexibly (mode 1, from at least *minimumValid
// valid neighbours, 1 to elements), and whether an invalid value may be
// replaced by the filter result.  The minimum of each square kernel from
// 3 x 3 to 13 x 13 is remembered on its own.  Nothing is written without
// the mode pointer; the other two are optional.
int InvalidTreatmentDialog(wxWindow* parent, int elements, int* replace, int* mode,
                           int* minimumValid);

// The median ("Median Filter": size and repeat), selective median (size,
// repeat, limit, relative), selective smoothing (size, limit, relative,
// strict) and local enhancement ("Local Enhance Pixel Filter": size and
// limit, the limit being the enhancement factor) filters: the form follows
// from which pointers are given.  The size is odd, 3 to 13, and always
// given.
int SelectiveFilterDialog(wxWindow* parent, int* size, int* repeat, double* limit,
                          int* relative, int* strict);

// The adaptive median filter of phase: size, repeat, the width of the
// centre interval (2 pi / 3 at first), the beta and gamma factors, the
// minimum of valid data and the required deviation.  Only the repeat field
// is left out when its pointer is null.
int AdaptiveMedianDialog(wxWindow* parent, int* size, int* repeat, double* centreWidth,
                         double* beta, double* gamma, int* minimumValid, double* deviation);

// The filter of a phase field through its sine and cosine: selection 0
// convolves with the unit kernel (neighbourhood mean), 1 takes the median,
// 2 convolves with a user kernel that the caller asks next (and then only
// the selection is written).  For 0 and 1 also the width and height (odd,
// 3 to 31), iterations, invalid-data mode, minimum of valid neighbours and
// the two replacement flags, each when its pointer is given.  A null
// iterations or minimum pointer leaves that field out.
int TrigonometricFilterDialog(wxWindow* parent, int* selection, int* width, int* height,
                              int* iterations, int* mode, int* minimumValid, int* alwaysReplace,
                              int* lastIterationOnly);
