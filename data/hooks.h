// The Hooks line-centre record: where up to five spectral lines run across
// an image (per line its wavelength and a polyline of 4 to 10 support
// nodes in image pixels), with the dispersion of the spectrograph and the
// size of the image the nodes belong to; its ".hlc" file (id "HL", text);
// the resampling of a line's nodes into the pixels it crosses; and the
// per-line results of an area evaluation.
#pragma once

#include "data/doublearray.h"
#include "data/lines.h"
#include "processing/oned/hooksfit.h"

#include <cstdio>

enum {
    HOOKS_MIN_NODES = 4,
    HOOKS_MAX_NODES = 10,
};

// One spectral line.
struct HooksLineCenter {
    double wavelength = 0.0;  // nanometres
    int nodeCount = 0;        // 4..10 when set
    int x[HOOKS_MAX_NODES] = {};
    int y[HOOKS_MAX_NODES] = {};
};

class Hooks {
public:
    double dispersion = 0.0;  // nm per pixel
    HooksLineCenter lines[HOOKS_MAX_LINES];
    int width = 0;
    int height = 0;
    int lineCount = 0;

    Hooks() = default;
    // Reads the named line-centre file; a null *name asks for one with the
    // open dialog, starting at defaultPath.  The record is built in any
    // case: when no file was opened it is empty and *name as the open left
    // it; when the file does not read it is not valid and *name is null.
    Hooks(char** name, const char* defaultPath);

    // A stream at its start: the id, the sizes, the counts, the dispersion
    // and each line.  On failure width, height, line count and dispersion
    // are 0 (coordinates read so far stay).
    bool Read(FILE* file);
    // The file into a stream, from its start; every line with the node
    // count of line 0.  False for a null file, a record that is not valid
    // or a failed write.
    bool Write(FILE* file) const;
    // Width and height above 0 and 1..5 lines; says nothing of the nodes.
    bool IsValid() const;
};

// "Hooks Line Center File (*.hlc)|*.hlc"
const char* HooksFileFilter();

// The points of a resampled line.
using PolylinePointList = PolylineSamples;

// The pixels of a smooth curve through the line's nodes (ResamplePolyline);
// false, with no points, when there are more than 10 nodes or the curve
// cannot be made.
bool PolylinePoints(const HooksLineCenter& line, PolylinePointList& list);

// The x of the first point on row y (*distance becomes 0); else, for
// d = 1 up to the incoming *distance, the x of the first point d rows away
// (*distance becomes d); else -1 with *distance INT_MIN.  A negative y
// gives -1 at once and leaves *distance alone.
int PolylineCoordinateAt(const PolylinePointList& list, int y, int* distance);

// The non-linear Nfl of one spectral line over the rows of an area
// evaluation: one array per fit degree, one value per row.
struct HooksSpectralLineData {
    DoubleArray nfl[HOOKS_DEGREES];
};
