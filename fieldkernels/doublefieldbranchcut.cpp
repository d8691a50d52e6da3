// Branch-cut unwrapping of phase modulo 2 pi: residues, border mask, the
// common road of the three pairings, and the integration around the cuts.

#include "data/doublefield.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/progress.h"
#include "base/shell.h"
#include "base/strings.h"
#include "fieldkernels/branchcut.h"
#include "fieldkernels/residuepairing.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Built-in kernels (counted from 0) whose absolute response marks a change
// of the mask state between a pixel and its left ("Vertical Edge (3x3)",
// 0 0 0 / -1 1 0 / 0 0 0) or upper ("Horizontal Edge (3x3)", 0 -1 0 /
// 0 1 0 / 0 0 0) neighbour.
const int kVerticalEdgeKernel = 10;
const int kHorizontalEdgeKernel = 11;

// Reads row i of points as (x, y) into x and y and tells whether that pixel lies in field. x and y
// are written even when the point lies outside, so callers must not use them on false.
bool StartPointInside(const DoubleField& field, const IntField& points, int i, int& x, int& y)
{
    x = points.rows[i][0];
    y = points.rows[i][1];
    return field.IsInside(x, y);
}

// The bit of pixel (x, y) in a mask laid out row by row over the field's width, as the branch-cut
// kernels lay it out. There is no bounds check, so the pixel must already be known to lie inside.
bool MaskBit(const ByteArray& mask, const DoubleField& field, int x, int y)
{
    const size_t k = size_t(y) * size_t(field.width) + size_t(x);
    return GetMaskBit(mask.data, k);
}

// What the three unwrappings share but the pairing.
struct UnwrapRequest {
    // A set bit excludes the pixel from residues, border and integration alike.
    const ByteArray& mask;
    const IntField& startPoints;
    const DoubleArray& startValues;
    double invalidSubstitute;
    double tolerance;
    bool integrateCutPixels;
    bool returnResidues;
    bool returnCuts;
    // With it, the cancel check and the final trace of the input both run.
    bool localMatching;  // the progress step before the placement, the input trace after
    // The global matching ends the count line itself, with ", reduced to %d." or ".", so its
    // protocol line is printed without the period.
    bool periodAfterCounts;
    // Null for the nearest placement. Otherwise it is used to close the progress window when a run
    // fails before the placement starts.
    ProgressFrame** progress;
};

// References to the caller's outputs, written as the run reaches them. residues and cuts receive
// something only on success and when asked for.
struct UnwrapOutputs {
    int& error;
    int& sumSquared;
    double& rmsLength;
    double& perValidPixel;
    ByteField& residues;
    ByteArray& cuts;
};

// Places the cuts on the residue map (the global matching reduces its
// border pixels in place first) given P, N and B; fills the cut mask, the
// sum of squared lengths and the number that the RMS length divides by.
// Returns the code.
using Placement =
    std::function<int(ByteField& map, int plus, int minus, int border, ByteArray& cuts,
                      int& sum, double& divisor)>;

// Sets the error code and empties the shared result. The window is closed here only for failures
// before the placement, because the placement closes it itself once it has begun.
DoubleField& Failed(UnwrapOutputs& out, int code, ProgressFrame** progress, bool beforePlacement)
{
    out.error = code;
    if (beforePlacement && progress)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    return DoubleField::Result().Clear();
}

// Validates mask and start points, makes a working copy with finite substitutes, finds border and
// residues, lets place put the cuts, integrates around them and optionally fills the cut pixels.
// The result lives in the shared DoubleField::Result(), so the next call into it overwrites it.
DoubleField& Unwrap(const DoubleField& field, const UnwrapRequest& in, UnwrapOutputs out,
                    const Placement& place)
{
    out.error = BRANCHCUT_OK;
    if (!in.mask.FitsField(field))
        return Failed(out, BRANCHCUT_MASK_MISFIT, in.progress, true);
    // The start list needs exactly two columns, x and y, and one start value per row.
    if (in.startPoints.IsEmpty() || in.startPoints.width != 2 ||
        in.startPoints.height != in.startValues.length)
        return Failed(out, BRANCHCUT_BAD_START_LIST, in.progress, true);
    // A nonzero code means some start point lies outside the field, on a masked pixel or on a
    // non-finite one.
    if (int code = field.CheckUnwrapStartPoints(in.startPoints, in.mask))
        return Failed(out, code, in.progress, true);

    DoubleField work = field.Copy();
    // Taken from the untouched input, so the pixels that the substitute hides can be made invalid
    // again after the residue search.
    ByteArray nonFinite = field.MaskNonFinite(true, true, true);
    if (work.IsEmpty() || nonFinite.IsEmpty())
        return Failed(out, BRANCHCUT_NO_WORKING_COPY, in.progress, true);
    // After this the residue loops see finite values everywhere. A far-out substitute yields a
    // huge charge, and FindResidueLoops then writes nothing for such a loop.
    work.ReplaceInvalid(in.invalidSubstitute, in.invalidSubstitute, in.invalidSubstitute);

    ByteArray border = work.BorderMask(in.mask);
    if (border.IsEmpty())
        return Failed(out, BRANCHCUT_NO_WORKING_COPY, in.progress, true);
    int plus = 0, minus = 0, borderPixels = 0;
    // Besides the map, this marks the pixels of loops with a charge of 2..9 as invalid in work.
    // The tolerance is ignored there.
    ByteField map = work.FindResidues(in.mask, border, in.tolerance, plus, minus, borderPixels);
    if (map.IsEmpty())
        return Failed(out, BRANCHCUT_NO_WORKING_COPY, in.progress, true);
    // The border mask served only the residue search.
    border.Clear();
    ProtocolPrintf(in.periodAfterCounts ? "\n Found %d +residues, %d -residues, %d borderpixels."
                                        : "\n Found %d +residues, %d -residues, %d borderpixels",
                   plus, minus, borderPixels);

    // An abort at this check ends the run with BRANCHCUT_ABORTED before any cut is placed.
    if (in.localMatching && in.progress &&
        Progress(in.progress, "", PROGRESS_CHECK, 8, 0))
        return Failed(out, BRANCHCUT_ABORTED, nullptr, false);

    ByteArray cuts;
    out.sumSquared = 0;
    double divisor = 0.0;
    // place fills cuts, the sum of squared cut lengths and the divisor. For example, a sum of 45
    // over a divisor of 5 gives an RMS length of sqrt(9) = 3.
    if (int code = place(map, plus, minus, borderPixels, cuts, out.sumSquared, divisor))
        return Failed(out, code, nullptr, false);
    // In floating point.  Without a residue no cut is drawn, and the
    // protocol shows a length of 0 for none rather than "nan".
    out.rmsLength = divisor > 0.0 ? std::sqrt(double(out.sumSquared) / divisor) : 0.0;

    // Undoes the substitute before the integration, so the values that were non-finite in the
    // input are not integrated as phase.
    work.SetMasked(nonFinite, theInvalidValue);
    int code = BRANCHCUT_OK;
    // The cuts join the mask and the non-finite pixels as the barrier. Pixels on a cut are never
    // reached by the fill and so leave it invalid.
    DoubleField result = work.IntegrateAroundCuts(in.startPoints, in.startValues, in.mask, cuts,
                                                  in.tolerance, code);
    if (code)
        return Failed(out, code, nullptr, false);
    work.Clear();
    // For example, a sum of 45 over 900 valid pixels gives 0.05.
    out.perValidPixel = double(out.sumSquared) / double(result.CountValid());

    // Either the cut pixels get values from their integrated neighbours, or the pixels that were
    // non-finite in the input are set to the invalid value.
    if (in.integrateCutPixels) {
        result.IntegrateCutPixels(field, cuts, in.mask, in.tolerance, code);
        if (code)
            return Failed(out, code, nullptr, false);
    } else {
        result.SetMasked(nonFinite, theInvalidValue);
    }
    if (in.localMatching) {
        // A trace of the wrapped input far below any phase resolution.
        DoubleField trace = field.Copy();
        // An input value of pi adds about 3.1e-12 to the result.
        if (trace.IsEmpty() || !trace.MultiplyConstant(1e-12) || !result.Add(trace))
            return Failed(out, BRANCHCUT_NO_WORKING_COPY, nullptr, false);
    }
    result.kind = KIND_PHASE;

    // The map and the mask are this run's own: they move out.
    if (in.returnResidues)
        out.residues = map;
    if (in.returnCuts)
        out.cuts = cuts;
    // The local result is copied into the shared one, which is what the caller receives by
    // reference.
    DoubleField::Result() = result;
    return DoubleField::Result();
}

} // namespace

// ---- The three unwrappings ---------------------------------------------------------

DoubleField& DoubleField::UnwrapBranchCutNearest(
    const ByteArray& mask, const IntField& startPoints, int scanX, int scanY,
    const DoubleArray& startValues, double invalidSubstitute, double tolerance,
    bool integrateCutPixels, bool returnResidues, bool returnCuts, int& error, int& sumSquared,
    double& rmsLength, double& perValidPixel, ByteField& residues, ByteArray& cuts) const
{
    // No progress window. The count line ends with a period, and the cuts grow from the scan point
    // (scanX, scanY).
    UnwrapRequest in {mask, startPoints, startValues, invalidSubstitute, tolerance,
                      integrateCutPixels, returnResidues, returnCuts,
                      /* localMatching */ false, /* periodAfterCounts */ true, nullptr};
    UnwrapOutputs out {error, sumSquared, rmsLength, perValidPixel, residues, cuts};
    return Unwrap(*this, in, out,
                  [&](ByteField& map, int, int, int, ByteArray& cutMask, int& sum,
                      double& divisor) {
                      int code = BRANCHCUT_OK, count = 0;
                      cutMask = PlaceCutsNearest(map, scanX, scanY, code, sum, count);
                      // The RMS length here is taken over the count that PlaceCutsNearest reports.
                      divisor = count;
                      return code;
                  });
}

DoubleField& DoubleField::UnwrapBranchCutLocalMatching(
    const ByteArray& mask, const IntField& startPoints, const DoubleArray& startValues,
    int partners, int borderFactor, double invalidSubstitute, double tolerance,
    bool integrateCutPixels, bool returnResidues, bool returnCuts, int& error, int& sumSquared,
    double& rmsLength, double& perValidPixel, ByteField& residues, ByteArray& cuts,
    ProgressFrame** progress) const
{
    UnwrapRequest in {mask, startPoints, startValues, invalidSubstitute, tolerance,
                      integrateCutPixels, returnResidues, returnCuts,
                      /* localMatching */ true, /* periodAfterCounts */ true, progress};
    UnwrapOutputs out {error, sumSquared, rmsLength, perValidPixel, residues, cuts};
    return Unwrap(*this, in, out,
                  [&](ByteField& map, int plus, int minus, int, ByteArray& cutMask, int& sum,
                      double& divisor) {
                      int code = BRANCHCUT_OK;
                      // It is given the total number of residues, P + N, together with the partner
                      // count and the border factor.
                      cutMask = PlaceCutsLocalMatching(map, partners, plus + minus, 2,
                                                       borderFactor, sum, code, progress);
                      // Both matchings divide by the larger residue count. For example, 5 plus and
                      // 3 minus residues give a divisor of 5.
                      divisor = plus > minus ? plus : minus;
                      return code;
                  });
}

DoubleField& DoubleField::UnwrapBranchCutMatching(
    const ByteArray& mask, const IntField& startPoints, const DoubleArray& startValues,
    int borderFactor, int reduction, int neighbours, double invalidSubstitute, double tolerance,
    bool integrateCutPixels, bool returnResidues, bool returnCuts, int& error, int& sumSquared,
    double& rmsLength, double& perValidPixel, ByteField& residues, ByteArray& cuts,
    ProgressFrame** progress) const
{
    // The global matching prints the end of the count line itself.
    UnwrapRequest in {mask, startPoints, startValues, invalidSubstitute, tolerance,
                      integrateCutPixels, returnResidues, returnCuts,
                      /* localMatching */ false, /* periodAfterCounts */ false, progress};
    UnwrapOutputs out {error, sumSquared, rmsLength, perValidPixel, residues, cuts};
    return Unwrap(*this, in, out,
                  [&](ByteField& map, int plus, int minus, int border, ByteArray& cutMask,
                      int& sum, double& divisor) {
                      int code = BRANCHCUT_OK;
                      // Fewer border pixels keep the one assignment small.
                      if (reduction == 0 || reduction == 1) {
                          int kept = 0;
                          if (reduction == 0)
                              ReduceBorderPixelsNeighbourhood(map, neighbours, kept, code);
                          else
                              ReduceBorderPixelsNearest(map, kept, code);
                          if (code) {
                              // The reduction comes before the placement, which
                              // would otherwise close the progress window.
                              if (progress)
                                  Progress(progress, "", PROGRESS_FINISH, 100, 0);
                              return code;
                          }
                          ProtocolPrintf(", reduced to %d.\n", kept);
                          // The matrix below is sized with the reduced border count, not with B
                          // from the residue search.
                          border = kept;
                      } else {
                          ProtocolPrintf(".\n");
                      }
                      // Each pixel is one of these at most, so n fits an int.
                      const int n = (plus > minus ? plus : minus) + border;
                      ProtocolPrintf(" Cost Matrix Size %dx%d.\n          ", n, n);
                      cutMask = PlaceCutsMatching(map, n, borderFactor, sum, code, progress);
                      divisor = plus > minus ? plus : minus;
                      return code;
                  });
}

// ---- Residues -------------------------------------------------------------------------

bool DoubleField::CountResidues(const ByteArray& mask, double invalidSubstitute, int& plus,
                                int& minus, int& border) const
{
    // The whole field, with the corners given inclusively.
    return CountResiduesInRect(0, 0, width - 1, height - 1, mask, invalidSubstitute, plus,
                               minus, border);
}

bool DoubleField::CountResiduesInRect(int x0, int y0, int x1, int y1, const ByteArray& mask,
                                      double invalidSubstitute, int& plus, int& minus,
                                      int& border) const
{
    // Only wrapped phase is counted. OrderCorners must accept the rectangle, and the mask must
    // cover the whole field.
    if (IsEmpty() || kind != KIND_PHASE_MOD_2PI || !OrderCorners(x0, y0, x1, y1) ||
        !mask.CoversSize(width, height))
        return false;
    // Corners are inclusive: x0 = 2 and x1 = 5 give w = 4.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    DoubleField part = CopyRect(x0, y0, w, h);
    // Re-laid to the rectangle's width, so that bit y * w + x addresses the pixels of part.
    ByteArray partMask = mask.CutRect(width, height, x0, y0, w, h, 0, 0, w, h);
    if (part.IsEmpty() || partMask.IsEmpty())
        return false;
    part.ReplaceInvalid(invalidSubstitute, invalidSubstitute, invalidSubstitute);
    // Built on part, so the rectangle's own edge counts as border, just as the field's edge does
    // for the whole field.
    ByteArray border0 = part.BorderMask(partMask);
    if (border0.IsEmpty())
        return false;
    int p = 0, n = 0, b = 0;
    // Only the counts are wanted. The map lands in the shared ByteField result and is emptied
    // right after, and part is discarded along with the pixels that FindResidues made invalid.
    if (part.FindResidues(partMask, border0, 0.0, p, n, b).IsEmpty())
        return false;
    ByteField::Result().Clear();
    // The counts are written only on success.
    plus = p;
    minus = n;
    border = b;
    return true;
}

ByteArray& DoubleField::BorderMask(const ByteArray& mask) const
{
    // The shared result, emptied on every failure.
    ByteArray& result = ByteArray::Result();
    if (IsEmpty() || !mask.CoversSize(width, height))
        return result.Clear();
    ByteField valid(width, height, false);
    if (valid.IsEmpty())
        return result.Clear();
    // Every pixel is set to 255 and then masked pixels to 0; rows[0] addresses all width x height
    // bytes as one block.
    memset(valid.rows[0], 255, size_t(width) * size_t(height));
    valid.SetMasked(mask, 0);

    ByteArray border;
    if (width < 3 || height < 3) {
        // Every pixel lies in the strip that a 3 x 3 window leaves as it
        // is, so the unmasked pixels are the border.
        border = valid.MakeMask(100, 255, true);
    } else {
        // Each kernel's absolute response is 255 where a pixel and its left or upper neighbour
        // differ in state, and 0 where they agree. MakeMask keeps 100..255, and the unchanged edge
        // strip of 255s counts as border too.
        for (int k : {kVerticalEdgeKernel, kHorizontalEdgeKernel}) {
            ByteField edges = valid.Convolve(*theBuiltinKernels(k), 0, true, 1, nullptr);
            if (edges.IsEmpty())
                return result.Clear();
            ByteArray changed = edges.MakeMask(100, 255, true);
            // The first kernel's mask becomes the border, and the second is ORed into it.
            if (changed.IsEmpty() || (!border.IsEmpty() && !border.Or(changed)))
                return result.Clear();
            if (border.IsEmpty())
                border = changed;
        }
    }
    valid.Clear();
    // Pixels with non-finite values count as border as well, since cuts may end on them.
    ByteArray nonFinite = MaskNonFinite(true, true, true);
    if (border.IsEmpty() || nonFinite.IsEmpty() || !border.Or(nonFinite))
        return result.Clear();
    result = border;
    return result;
}

ByteField& DoubleField::FindResidues(const ByteArray& mask, const ByteArray& borderMask,
                                     double, int& plus, int& minus, int& border)
{
    ByteField& result = ByteField::Result();
    if (IsEmpty() || !mask.CoversSize(width, height) || !borderMask.CoversSize(width, height))
        return result.Clear();
    DoubleField scaled = Copy();
    // FindResidueLoops writes only the loops it classes, so every other pixel keeps the value this
    // field starts with.
    ByteField map(width, height, true);
    if (scaled.IsEmpty() || map.IsEmpty())
        return result.Clear();
    // Differences are measured in turns. For example, 5.5 rad becomes 0.875 turns, which rounds to
    // a fringe order of 1.
    scaled.MultiplyConstant(kBranchCutTurnsPerRadian);
    int counts[3] = {0, 0, 0};
    FindResidueLoops(scaled.rows, width, height, mask.data, borderMask.data, map.rows, counts);
    // A loop that adds up to more than one turn is no residue the cuts can
    // balance: its pixel goes on as invalid.
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x + 1 < width; ++x)
            if (map.rows[y][x] == RESIDUE_BAD)
                rows[y][x] = theInvalidValue;
    // The counts are written only when a map was made.
    plus = counts[0];
    minus = counts[1];
    border = counts[2];
    result = map;
    return result;
}

// ---- Integration ------------------------------------------------------------------------

int DoubleField::CheckUnwrapStartPoints(const IntField& startPoints, const ByteArray& mask) const
{
    // Only the first two columns are read, so a wider start list also passes here.
    if (IsEmpty() || startPoints.IsEmpty() || startPoints.width < 2 ||
        !mask.CoversSize(width, height))
        return BRANCHCUT_UNUSABLE_INPUT;
    // A start point must avoid both masked pixels and pixels with non-finite values.
    ByteArray excluded = MaskNonFinite(true, true, true);
    if (excluded.IsEmpty() || !excluded.Or(mask))
        return BRANCHCUT_UNUSABLE_INPUT;
    for (int i = 0; i < startPoints.height; ++i) {
        int x, y;
        if (!StartPointInside(*this, startPoints, i, x, y) || MaskBit(excluded, *this, x, y))
            return BRANCHCUT_BAD_START_POINT;
    }
    return BRANCHCUT_OK;
}

DoubleField& DoubleField::IntegrateAroundCuts(const IntField& startPoints,
                                              const DoubleArray& startValues,
                                              const ByteArray& mask, const ByteArray& cutMask,
                                              double tolerance, int& error) const
{
    error = BRANCHCUT_OK;
    // Every failure sets the code and returns the emptied shared result.
    auto fail = [&](int code) -> DoubleField& {
        error = code;
        return Result().Clear();
    };
    // Stricter than CheckUnwrapStartPoints, which only requires at least two columns.
    if (startPoints.IsEmpty() || startPoints.width != 2 ||
        startPoints.height != startValues.length)
        return fail(BRANCHCUT_BAD_START_LIST);
    if (IsEmpty() || !mask.CoversSize(width, height) || !cutMask.CoversSize(width, height))
        return fail(BRANCHCUT_UNUSABLE_INPUT);
    DoubleField work = Copy();
    // The barrier is the union of non-finite pixels, cut pixels and masked pixels. The fill
    // neither enters nor passes through any of them.
    ByteArray barrier = MaskNonFinite(true, true, true);
    if (work.IsEmpty() || barrier.IsEmpty() || !barrier.Or(cutMask) || !barrier.Or(mask))
        return fail(BRANCHCUT_UNUSABLE_INPUT);
    work.SetMasked(barrier, theInvalidValue);

    // What the integration may not cross, for inspection; a folder that
    // cannot be written to does not stop the unwrapping.
    {
        // Overwrites floodmask.msk in the current folder on each run.
        FilePtr file("floodmask.msk", "wb");
        if (file.File())
            barrier.Write(file.File());
    }

    for (int i = 0; i < startPoints.height; ++i) {
        int x, y;
        // Unlike CheckUnwrapStartPoints, this also rejects start points that lie on a cut.
        if (!StartPointInside(work, startPoints, i, x, y) || !std::isfinite(work.rows[y][x]) ||
            MaskBit(barrier, work, x, y))
            return fail(BRANCHCUT_START_ON_CUT);
    }

    // Collects every pixel that any of the fills reaches.
    ByteArray visited(barrier.length, true);
    if (visited.IsEmpty())
        return fail(BRANCHCUT_UNUSABLE_INPUT);
    // One fill per start point. A later start point that lands in an area already filled keeps
    // that area's values, and its own start value is not used.
    for (int i = 0; i < startPoints.height; ++i) {
        int x, y;
        StartPointInside(work, startPoints, i, x, y);
        // An area that an earlier start point has filled keeps its values:
        // shifting its start pixel alone would tear it apart.
        if (MaskBit(visited, work, x, y))
            continue;
        // A failed fill is recorded, but the loop still runs through the remaining start points
        // before failing.
        if (!work.FloodFillUnwrap(barrier, x, y, startValues.items[i], tolerance, visited))
            error = BRANCHCUT_NO_QUEUE;
    }
    if (error)
        return fail(error);

    // Cut, masked and non-finite pixels, and areas without any start point, end up invalid.
    double* v = work.rows[0];
    for (size_t k = 0, n = size_t(width) * size_t(height); k < n; ++k)
        if (!GetMaskBit(visited.data, k))
            v[k] = theInvalidValue;
    work.kind = KIND_PHASE;
    Result() = work;
    return Result();
}

bool DoubleField::FloodFillUnwrap(ByteArray& integrationMask, int x, int y, double startValue,
                                  double, ByteArray& visited)
{
    // The tolerance is ignored. Reached pixels are set in integrationMask, so a later fill cannot
    // enter this area again.
    if (IsEmpty() || !IsInside(x, y) || !integrationMask.CoversSize(width, height) ||
        !visited.CoversSize(width, height))
        return false;
    return FloodFillPhase(rows, width, height, integrationMask.data, visited.data, x, y,
                          startValue);
}

void DoubleField::IntegrateCutPixels(const DoubleField& input, const ByteArray& cutMask,
                                     const ByteArray& mask, double tolerance, int& error)
{
    error = BRANCHCUT_OK;
    // This field is the integrated result, and input is the wrapped phase from which its values
    // were integrated.
    if (IsEmpty() || input.IsEmpty() || !HasSameSize(input) ||
        !cutMask.CoversSize(width, height) || !mask.CoversSize(width, height)) {
        error = BRANCHCUT_UNUSABLE_INPUT;
        return;
    }
    // Pixels that are masked or non-finite in the input become invalid here, so they cannot act as
    // finite neighbours when the cut pixels are filled.
    ByteArray excluded = input.MaskNonFinite(true, true, true);
    if (excluded.IsEmpty() || !excluded.Or(mask)) {
        error = BRANCHCUT_UNUSABLE_INPUT;
        return;
    }
    SetMasked(excluded, theInvalidValue);
    // Cut pixels that find no neighbour with a clear step in either pass keep the value they had,
    // which is invalid after the integration.
    if (!FillCutPixels(rows, input.rows, width, height, cutMask.data, tolerance))
        error = BRANCHCUT_UNUSABLE_INPUT;
}
