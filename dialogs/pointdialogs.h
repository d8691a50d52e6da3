// The dialogs that ask integer pixel coordinates: a rectangle by its
// corners, three points that span a plane, the source, size and
// destination of an insert between two windows, and what a point list file
// holds.  Each returns 1 for OK and 0 for Cancel or the close box; on 0
// nothing is written.  A refused value shows one box captioned "Invalid
// Points" and keeps the dialog open.  None of them writes to the protocol.
#pragma once

#include <wx/window.h>

// The four ints come in as the admitted area (x between x1 and x2, y
// between y1 and y2, as "Valid Coordinates:  [x1:y1] [x2:y2]") and go out
// as the corners typed, not ordered.  The fields show the corners of the
// last OK (0 at first), never the incoming ones.
int PointCoordinatesDialog(wxWindow* parent, int* x1, int* y1, int* x2, int* y2);

// Three points in [0, maxX] x [0, maxY] that do not lie on one line.  Each
// field shows the incoming value when it is 0 or more, else the one
// accepted last.
int Plane3PointsDialog(wxWindow* parent, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3,
                       int maxX, int maxY);

// The insert modes of InsertAreaDialog.
enum InsertMode {
    INSERT_WHOLE_AREA,
    INSERT_MASKED_VALUES,
    INSERT_UNMASKED_VALUES,
    INSERT_MASK_ONLY,
    INSERT_INVERTED_MASK_ONLY,
};

// The corner of the destination in [0, destMaxX] x [0, destMaxY], the
// corner of the source area in [0, srcMaxX] x [0, srcMaxY] and its size,
// which keeps it inside the source; the destination is checked first.  A
// null mode leaves out the mode box; the next call with a mode shows the
// mode accepted last.  Fields show the incoming value when it is 0 or
// more, else the one accepted last (width and height 1 at first).
int InsertAreaDialog(wxWindow* parent, int* destX, int* destY, int* srcX, int* srcY, int* width,
                     int* height, int* mode, int destMaxX, int destMaxY, int srcMaxX,
                     int srcMaxY);

// Whether a point list file holds the coordinates and the values, each 0
// or 1 (1 and 0 at first); both may be off.
int SaveOptionsDialog(wxWindow* parent, char* saveXY, char* saveZ);
