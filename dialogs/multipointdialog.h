// The paged editor of point lists: integer pixel coordinates, optionally
// with one value per point, ten points to a page, loaded from and saved to
// ".asc" text files.  The last accepted list is remembered for the next
// call.
#pragma once

#include <wx/window.h>

class DoubleArray;
class IntField;

// points: 2 columns (x, y), one row per point; an empty field asks for the
// remembered list, a first x of INT_MAX for as many remembered points as
// it has rows.  values: empty for a list without values; a first value of
// theIndefiniteValue asks for the values of the last list that had any.
// The edit flag with no values defines coordinates, with values the
// values; without it the list is only shown.  imageValues: the values are
// grey values, integers in 0..255.  Returns 1 on OK with the accepted
// points (and values, when given) moved into the arguments, else 0.
int MultiPointDialog(wxWindow* parent, IntField& points, DoubleArray& values, int imageValues,
                     int edit, int minX, int minY, int maxX, int maxY);
