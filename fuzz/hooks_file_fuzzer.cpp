// Hooks line-centre files ("HL", text).  A record that reads is valid with
// 4..10 nodes per line, and writes into a file that reads again to the
// same sizes, counts and coordinates.
#include "base/floatingpoint.h"
#include "base/strings.h"
#include "data/hooks.h"

#include "fuzzstream.h"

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
    return 0;
}
