// The parameter dialogs of the tomographic reconstructions and of the
// making of projections: the algebraic reconstruction technique (ART), the
// convolution (filtered back-projection), the size and number of the
// projections computed from 2D data, and the choice of the lines along
// which projections are cut out of a picture, with their preview drawn
// into it.
//
// Each returns 1 when OK closed the dialog and 0 otherwise; outputs are
// written only on 1 unless said otherwise.  size brings in the initial
// size and its upper bound and receives the accepted size.
#pragma once

#include "base/containers.h"

class wxWindow;
class BitmapCanvas;
class DoubleField;

// Every parameter of an ART run.  The precalculated file name stays in the
// dialog: precalculatedFile receives a pointer to it, valid until the
// dialog is used again.  With sizeEditable 0 the size is shown but cannot
// be changed.  After OK the protocol receives the parameters.
int ARTDialog(wxWindow* parent, int* size, double* relaxation, int* relaxationFixedUpTo,
              int* iterations, double* minimumCorrection, double* minimumIterationError,
              int* smoothingSize, double* selectiveSmoothing, int* limitCorrection,
              double* lowerLimit, double* upperLimit, int* zeroCorrection, double* weighting,
              int* precalculated, const char** precalculatedFile, int sizeEditable);

// The size of the reconstruction, the Hanning parameter in [0.5, 1] and
// the length unit in (0, size).
int ConvolutionDialog(wxWindow* parent, int* size, double* hanning, int* lengthUnit,
                      int sizeEditable);

// The size (odd, <= the caller's bound) and the number of the projections
// (at most kMaxFieldSize, as many as a 2D data set can hold);
// angles receives a new array of count equidistant angles in degrees,
// i x 180 / count, which the caller frees with delete[]; null after Cancel.
int MakeProjectionDialog(wxWindow* parent, int* size, int* count, double** angles);

// The lines through the centres taken every (separation + 1)-th pixel of
// a centre line, each from (x + dx, y + dy) to (x - dx, y - dy), on the
// width x height picture of canvas's window.  Show (and Return) previews
// them in the picture: the picture is first restored from a copy taken at
// opening, the lines are inverted and the centre line drawn white 3 pixels
// wide and black 1 pixel wide; the preview stays when the dialog closes.
// OK admits only lines whose first and last end points lie in the
// picture.  centres receives a new array (delete[]) of count centres; null
// after Cancel, when count, dx and dy mean nothing.  several shows the end
// point of the centre line and the separation.
int SelectLinesDialog(wxWindow* parent, BitmapCanvas* canvas, int width, int height,
                      IntPoint** centres, int* count, int* dx, int* dy, int several);

// The start field of an ART run of size x size: the precalculated file when
// one is asked for and holds a field of that size (its size is read before
// its values, so a file of another size is never loaded), else a zero
// field.  A precalculated file that does not fit is reported by the
// question "ART Input Error"; false when the user declines to go on.
bool ARTStartField(wxWindow* parent, int precalculated, const char* file, int size,
                   DoubleField* start);
