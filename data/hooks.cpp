#include "data/hooks.h"

#include "base/filedialogs.h"
#include "base/numberlocale.h"
#include "base/strings.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "data/integertext.h"

#include <climits>
#include <cstdlib>

namespace {

// The id that Read expects and Write emits; a file whose id does not match this combination is
// refused before any number is read.
const int kHooksFileCode = FILE_HOOKS | FILE_ASCII;

// Passed by address to the open dialog, so it lives beyond each constructor call.
int theHooksFilterIndex = 1;

// The next int after a run of separators, ',' among them; it must end at a
// separator or the end of the stream.
bool ReadInt(FILE* file, int* value)
{
    SkipChars(file, kIntegerTextSeparators);
    return ReadDecimalToken(file, kIntegerTextSeparators, value);
}

} // namespace

const char* HooksFileFilter()
{
    return "Hooks Line Center File (*.hlc)|*.hlc";
}

bool Hooks::IsValid() const
{
    return width > 0 && height > 0 && lineCount >= 1 && lineCount <= HOOKS_MAX_LINES;
}

Hooks::Hooks(char** name, const char* defaultPath)
{
    if (!name)
        return;
    // FilePtr owns the stream, so it is closed on every return path below, including a failed
    // Read.
    FilePtr file(ThisFileOpen(nullptr, name, &theHooksFilterIndex, HooksFileFilter(), "rb", defaultPath));
    if (!file.File())
        return;
    // A file that opened but did not read clears *name, so the caller can tell a bad file from no
    // file at all.
    if (!Read(file.File()))
        *name = nullptr;
}

bool Hooks::Read(FILE* file)
{
    // Every field must convert: a field that does not is a failed read.
    auto readBody = [&]() {
        // The id is checked before the sizes, so a file of another kind never reaches the number
        // parsing.
        if (ThisFileReadId(file) != kHooksFileCode)
            return false;
        int nodes = 0;
        if (!ReadInt(file, &width) || !ReadInt(file, &height) || !ReadInt(file, &lineCount) ||
            !ReadInt(file, &nodes))
            return false;
        // The node count is checked before the loops below use it as a bound on x and y, which
        // hold HOOKS_MAX_NODES entries each.
        if (!IsValid() || nodes < HOOKS_MIN_NODES || nodes > HOOKS_MAX_NODES)
            return false;
        // Every entry of lines gets the count, including entries beyond lineCount, so Write, which
        // reads lines[0], always sees the shared count.
        for (HooksLineCenter& line : lines)
            line.nodeCount = nodes;
        if (!ReadTypedNumberToken(file, &dispersion))
            return false;
        for (int k = 0; k < lineCount; ++k) {
            HooksLineCenter& line = lines[k];
            if (!ReadTypedNumberToken(file, &line.wavelength))
                return false;
            for (int i = 0; i < nodes; ++i)
                if (!ReadInt(file, &line.x[i]))
                    return false;
            for (int i = 0; i < nodes; ++i)
                if (!ReadInt(file, &line.y[i]))
                    return false;
        }
        return true;
    };
    *this = Hooks();
    // A null stream skips readBody and takes the failure path, so the record ends empty rather
    // than half set.
    if (file && readBody())
        return true;
    // Only these four are zeroed on failure; wavelengths and coordinates read before the failing
    // token stay in lines.
    width = height = lineCount = 0;
    dispersion = 0.0;
    return false;
}

bool Hooks::Write(FILE* file) const
{
    const int nodes = lines[0].nodeCount;
    if (!file || !IsValid() || nodes < 0 || nodes > HOOKS_MAX_NODES)
        return false;
    if (!ThisFileWriteId(file, kHooksFileCode))
        return false;
    CNumbers numbers;
    // The first fprintf starts with a space so the sizes are separated from the id on the same
    // line; Read skips any run of separators, so the exact spacing does not matter.
    if (fprintf(file, " %d %d\n", width, height) < 0 ||
        fprintf(file, "%d %d %.10g\n", lineCount, nodes, dispersion) < 0)
        return false;
    for (int k = 0; k < lineCount; ++k) {
        const HooksLineCenter& line = lines[k];
        // Each line is a blank-line gap, its wavelength, then an indented row of x values and an
        // indented row of y values, each padded to four columns.
        if (fprintf(file, "\n\n%.10g\n    ", line.wavelength) < 0)
            return false;
        for (int i = 0; i < nodes; ++i)
            if (fprintf(file, " %4d", line.x[i]) < 0)
                return false;
        if (fprintf(file, "\n    ") < 0)
            return false;
        for (int i = 0; i < nodes; ++i)
            if (fprintf(file, " %4d", line.y[i]) < 0)
                return false;
    }
    return true;
}

bool PolylinePoints(const HooksLineCenter& line, PolylinePointList& list)
{
    // Cleared first, so every refusal returns an empty list.
    list.count = 0;
    // Guards the copy loop below, which would overrun the fixed HOOKS_MAX_NODES arrays for a
    // larger count.
    if (line.nodeCount < 0 || line.nodeCount > HOOKS_MAX_NODES)
        return false;
    PolylineVertices nodes;
    nodes.count = line.nodeCount;
    for (int i = 0; i < line.nodeCount; ++i) {
        nodes.x[i] = line.x[i];
        nodes.y[i] = line.y[i];
    }
    // The node coordinates are copied into a PolylineVertices, whose layout ResamplePolyline
    // takes; its result is this function's result.
    return ResamplePolyline(nodes, list);
}

int PolylineCoordinateAt(const PolylinePointList& list, int y, int* distance)
{
    if (y < 0)
        return -1;
    // The nearest row first, the earlier point among those as near; the
    // distances are taken in 64 bits, as a curve may hold any int.
    int nearest = -1;
    // LLONG_MAX as the starting best means the first point always wins, so nearest is -1 only for
    // an empty list.
    long long best = LLONG_MAX;
    for (int i = 0; i < list.count; ++i) {
        // A strict comparison keeps the earlier point when two are equally near; for y = 10 and
        // rows 8 and 12, the point on row 8 is taken.
        long long d = std::llabs((long long)y - list.y[i]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Row y itself is accepted whatever the incoming *distance; otherwise the nearest row must lie
    // within it. With *distance 3 and the nearest row 2 away, the x is returned and *distance
    // becomes 2.
    if (nearest >= 0 && (best == 0 || best <= *distance)) {
        *distance = int(best);
        return list.x[nearest];
    }
    *distance = INT_MIN;
    return -1;
}
