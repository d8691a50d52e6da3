// The small value dialogs that several commands share: two bounded
// numbers, the scaling of 2D and 1D data, increasing coordinates of 1D data,
// the substitution of invalid values and the resize factors of 2D data.
// Each returns 1 for OK and 0 for Cancel or the close box; on 0 nothing is
// written.  None of them writes to the protocol.
#pragma once

#include <wx/window.h>

// Two numbers, each checked against the caller's range; the values shown
// are the caller's, written back on OK.  "max" and "min" pass every range
// as +DBL_MAX and -DBL_MAX and show again as typed.  Callers pad
// their labels with blanks to one length ("New Minimum    ").
int TwoValuesDialog(wxWindow* parent, double* first, double* second, double firstMin,
                    double firstMax, double secondMin, double secondMax, const char* firstLabel,
                    const char* secondLabel, const char* title);
// A coordinate typed there as a pixel of 0..last: "max" and "min" stand
// for the last and the first, fractions are cut.
int TypedPixel(double value, int last);

// Scaling of 2D data: method 0 takes two scale factors (0.1 to 10), method
// 1 the new width and height in pixels (> 0; the caller truncates them).
// Outputs only: the dialog shows its remembered values (1, 1, method 0,
// interpolation on at first).
int ScalingDialog2D(wxWindow* parent, double* horizontal, double* vertical, int* method,
                    int* interpolation);

// Scaling of 1D data: a scale factor (method 0) or the new length
// (method 1).  Outputs only.
int ScalingDialog1D(wxWindow* parent, double* value, int* method);

// Up to three strictly increasing coordinates in 0..largest, each field
// only when its pointer is given; the fields show the caller's values.
int CoordinatesDialog(wxWindow* parent, int* left, int* center, int* right, int largest,
                      const char* title);

// Substitution of invalid values in 2D data: by the mean (mode 0) or the
// median (mode 1) of a width x height neighbourhood, repeated iterations
// times and taken where at least minimumValid neighbours are valid, or by
// fixed values (mode 2).  On OK the mode is written; in mode 2 the given
// substitutes, in modes 0 and 1 width, height and the given iterations and
// minimum.  The substitutes, iterations and minimumValid are optional.
int SubstituteInvalidDialog(wxWindow* parent, double* plusInfinity, double* minusInfinity,
                            double* notANumber, int* width, int* height, int* iterations,
                            int* minimumValid, int* mode);

// Substitution of invalid values in 1D data: by spline interpolation
// (mode 0) or by fixed values (mode 1, the given substitutes written).
int SubstituteInvalidFixedDialog(wxWindow* parent, double* plusInfinity, double* minusInfinity,
                                 double* notANumber, int* mode);

// Integer resize factors 1..5 of 2D data; both negative for Shrink.
int ResizeDialog(wxWindow* parent, int* horizontal, int* vertical);
