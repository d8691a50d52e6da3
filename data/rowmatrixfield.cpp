/*
 * Builds the line profile of the row-matrix fields. The points from LinePoints are read from the
 * rows into a local DoubleArray, which is assigned to the static DoubleArray result. The three
 * explicit instantiations below provide it for the byte, int and double fields.
 */
#include "data/rowmatrixfield.h"

#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/intfield.h"
#include "data/lines.h"

template <class T, class Field>
DoubleArray& RowMatrixField<T, Field>::ProfileAlong(int x0, int y0, int x1, int y1,
                                                    const char* valueFormat) const
{
    DoubleArray profile;
    if (IsOk() && IsInside(x0, y0) && IsInside(x1, y1)) {
        int n = 0;
        IntPoint* points = LinePoints(x0, y0, x1, y1, &n);
        if (points)
            profile.Create(n, false);
        // If the point list or the array allocation fails, the profile stays empty, but it still
        // gets the kind and the format.
        for (int i = 0; profile.items && i < n; ++i)
            profile.items[i] = rows[points[i].y][points[i].x];
        delete[] points;
    }
    profile.kind = KIND_1D_DATA;
    if (valueFormat)
        profile.SetFormat(valueFormat);
    DoubleArray::Result() = profile;
    return DoubleArray::Result();
}

template DoubleArray& RowMatrixField<unsigned char, ByteField>::ProfileAlong(int, int, int, int,
                                                                             const char*) const;
template DoubleArray& RowMatrixField<int, IntField>::ProfileAlong(int, int, int, int,
                                                                  const char*) const;
template DoubleArray& RowMatrixField<double, DoubleField>::ProfileAlong(int, int, int, int,
                                                                        const char*) const;
