// The Hooks evaluation over rows of 2D data: each row cut out as a profile,
// the spectral lines located on it from their node curves.
#include "data/doublefield.h"

#include "data/doublearray.h"
#include "data/hooks.h"

#include <climits>
#include <memory>
#include <new>
#include <utility>

namespace {

const double kNanometre = 1e-9;

void FillFitInput(const Hooks& hooks, const int* fitFlags, int n, HooksFitInput& input)
{
    input.lineCount = hooks.lineCount;
    for (int k = 0; k < hooks.lineCount; ++k)
        input.lineCentre[k] = hooks.lines[k].wavelength * kNanometre;
    input.dispersion = hooks.dispersion * kNanometre;
    for (int d = 0; d < HOOKS_DEGREES; ++d)
        input.fitFlags[d] = fitFlags ? fitFlags[d] : 0;
    input.pointCount = n;
}

// Where each line crosses the image row y + offsetY: its position along
// the segment that starts at x0, signed (a line left of x0 lies at a
// negative position), or not found.  Nodes and offsets may be any ints:
// the row is taken in 64 bits (one past the int range is no row) and the
// position in double.
void LocateLines(const Hooks& hooks, const PolylinePointList* curves, int y, int offsetY, int x0,
                 int offsetX, HooksResonanceLineInput& row)
{
    const long long imageRow = (long long)y + offsetY;
    const bool onRow = imageRow >= 0 && imageRow <= INT_MAX;
    for (int k = 0; k < hooks.lineCount; ++k) {
        int distance = 1;
        int x = onRow ? PolylineCoordinateAt(curves[k], int(imageRow), &distance) : -1;
        bool found = onRow && distance != INT_MIN;
        row.notFound[k] = found ? 0 : 1;
        row.position[k] = found ? double(x) - x0 - offsetX : 0.0;
    }
}

// The node curves of all lines; a curve that cannot be made has no points,
// so its line is found on no row.
std::unique_ptr<PolylinePointList[]> LineCurves(const Hooks& hooks)
{
    std::unique_ptr<PolylinePointList[]> curves(new (std::nothrow) PolylinePointList[HOOKS_MAX_LINES]);
    if (curves)
        for (int k = 0; k < hooks.lineCount; ++k)
            PolylinePoints(hooks.lines[k], curves[k]);
    return curves;
}

} // namespace

bool DoubleField::HooksLines(const Hooks& hooks, int x0, int x1, int y, int offsetX, int offsetY,
                             int iterations, double epsilon, const int* fitFlags, int errorPropagation,
                             HooksLinearResult* linear, HooksNonLinearResult* nonLinear)
{
    if (IsEmpty() || kind == KIND_FREQUENCY || !hooks.IsValid())
        return false;
    if (x1 < x0)
        std::swap(x0, x1);
    if (x0 < 0 || x1 >= width || y < 0 || y >= height)
        return false;
    std::unique_ptr<PolylinePointList[]> curves = LineCurves(hooks);
    if (!curves)
        return false;
    HooksFitInput input;
    FillFitInput(hooks, fitFlags, x1 - x0 + 1, input);
    DoubleArray profile(GetProfile(x0, y, x1, y));
    if (profile.IsEmpty() || profile.length != input.pointCount)
        return false;
    input.values = profile.items;
    HooksResonanceLineInput row;
    LocateLines(hooks, curves.get(), y, offsetY, x0, offsetX, row);
    EvaluateHooks(input, row, iterations, epsilon, errorPropagation, linear, nonLinear);
    delete[] row.lambdaScale;
    return true;
}

bool DoubleField::HooksLinesRect(const Hooks& hooks, int x0, int y0, int x1, int y1, int offsetX,
                                 int offsetY, int iterations, double epsilon, const int* fitFlags,
                                 int errorPropagation, txVector<HooksSpectralLineData>& results)
{
    if (IsEmpty() || kind == KIND_FREQUENCY || !hooks.IsValid())
        return false;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    if (x0 < 0 || x1 >= width || y0 < 0 || y1 >= height)
        return false;
    const int rows = y1 - y0 + 1;
    results.Resize(hooks.lineCount);
    if (results.count != hooks.lineCount)
        return false;
    for (int k = 0; k < hooks.lineCount; ++k)
        for (DoubleArray& values : results[k].nfl)
            if (values.Create(rows, true).IsEmpty()) {
                results.Resize(0);
                return false;
            }
    std::unique_ptr<PolylinePointList[]> curves = LineCurves(hooks);
    if (!curves) {
        results.Resize(0);
        return false;
    }
    HooksFitInput input;
    FillFitInput(hooks, fitFlags, x1 - x0 + 1, input);
    for (int i = 0; i < rows; ++i) {
        const int y = y0 + i;
        DoubleArray profile(GetProfile(x0, y, x1, y));
        if (profile.IsEmpty() || profile.length != input.pointCount) {
            results.Resize(0);
            return false;
        }
        input.values = profile.items;
        HooksResonanceLineInput row;
        HooksLinearResult linear[HOOKS_DEGREES];
        HooksNonLinearResult nonLinear[HOOKS_DEGREES];
        LocateLines(hooks, curves.get(), y, offsetY, x0, offsetX, row);
        EvaluateHooks(input, row, iterations, epsilon, errorPropagation, linear, nonLinear);
        for (int k = 0; k < hooks.lineCount; ++k)
            for (int d = 0; d < HOOKS_DEGREES; ++d)
                results[k].nfl[d].items[i] = nonLinear[d].nfl[k];
        for (int d = 0; d < HOOKS_DEGREES; ++d)
            FreeHooksArrays(linear[d], nonLinear[d]);
        delete[] row.lambdaScale;
    }
    return true;
}
