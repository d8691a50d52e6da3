// Hooks line-centre files ("HL", text).  A record that reads is valid with
// 4..10 nodes per line, and writes into a file that reads again to the
// same sizes, counts and coordinates.  Its lines, whose nodes may be any
// int, are resampled, looked up on rows and evaluated on a small field with
// offsets taken from the nodes.
#include "base/floatingpoint.h"
#include "base/strings.h"
#include "data/doublefield.h"
#include "data/hooks.h"

#include "fuzzstream.h"

#include <climits>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialised = (InitFloatingPoint(), true);
    (void)initialised;
    FilePtr in(FuzzStream(data, size));
    Hooks h;
    if (!h.Read(in.File())) {
        if (h.IsValid())
            abort();
        return 0;
    }
    const int nodes = h.lines[0].nodeCount;
    if (!h.IsValid() || nodes < HOOKS_MIN_NODES || nodes > HOOKS_MAX_NODES)
        abort();

    MemoryFile file;
    if (!file.Writer() || !h.Write(file.Writer()))
        abort();
    Hooks again;
    if (!again.Read(file.Reader()))
        abort();
    if (again.width != h.width || again.height != h.height || again.lineCount != h.lineCount)
        abort();
    for (int k = 0; k < h.lineCount; ++k) {
        if (again.lines[k].nodeCount != nodes)
            abort();
        for (int i = 0; i < nodes; ++i)
            if (again.lines[k].x[i] != h.lines[k].x[i] || again.lines[k].y[i] != h.lines[k].y[i])
                abort();
    }

    for (int k = 0; k < h.lineCount; ++k) {
        PolylinePointList curve;
        PolylinePoints(h.lines[k], curve);
        int distance = h.lines[k].y[1];
        int x = PolylineCoordinateAt(curve, h.lines[k].y[0], &distance);
        if (x != -1 && distance == INT_MIN)
            abort();
    }
    DoubleField field(1.0, 8, 4);
    const int flags[HOOKS_DEGREES] = {1, 0, 0};
    HooksLinearResult linear[HOOKS_DEGREES];
    HooksNonLinearResult nonLinear[HOOKS_DEGREES];
    field.HooksLines(h, 0, 7, 2, h.lines[0].x[1], h.lines[0].y[2], 5, 1e-5, flags, 0, linear, nonLinear);
    for (int d = 0; d < HOOKS_DEGREES; ++d)
        FreeHooksArrays(linear[d], nonLinear[d]);
    return 0;
}
