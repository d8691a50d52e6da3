// The dialogs of the mask unit: which kinds of invalid values to mask,
// the value interval whose inside or outside is masked, and the value and
// bit mask with which the masked values of a file pool are replaced.  Each
// returns 1 for OK and 0 for Cancel or the close box; on 0 nothing is
// written.  None of them writes to the protocol.
#pragma once

#include "data/arrays.h"

#include <wx/window.h>

// Whether +infinity, -infinity and NaN values are masked (0 or 1), each
// asked only when its pointer is given.  Outputs: the check boxes show the
// flags accepted last (all set at first).
int MaskInvalidDialog(wxWindow* parent, int* plusInfinity, int* minusInfinity, int* notANumber);

// Two limits within minimum..maximum of the data ("max" and "min" pass as
// +DBL_MAX and -DBL_MAX and show again as typed; NaN never passes) and the
// mode: 0 masks the values outside the interval, 1 those within it.
// Outputs; the limits are not put in order.
int MaskIntervalDialog(wxWindow* parent, double* first, double* second, int* mode,
                       double minimum, double maximum);

// The value that replaces masked values (asked only when substitute is
// given; "invalid" at first) and the mask read from the named mask file on
// OK, which must be exactly requiredLength bytes long; the accepted mask is
// moved into mask.  Only the value text and the file name are remembered.
int SubstituteMaskedDialog(wxWindow* parent, ByteArray& mask, int requiredLength,
                           double* substitute);
