/*
 * Builds the per-file works of the unwrapping batch commands. Each returned lambda reads the
 * item's input field and checks that every start point lies inside that file. It then unwraps and
 * either writes the result or adds a protocol line. Start points, values and masks are copied once
 * by Shared into const objects that every run of the plan reads. BranchCutWork takes its kernel as
 * an argument: BranchCutKernelOf builds one per method, and BranchCutSkipLine turns the kernel's
 * code into the line of a skipped file.
 */
#include "filepool/batchunwrap.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/intfield.h"
#include "fieldkernels/residuepairing.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The works are copied into the plan and its runs; what they hold is
// shared and never changed.
template <class T>
std::shared_ptr<const T> Shared(const T& original)
{
    // An empty original gives an empty held object rather than a copy, so a work tests IsEmpty on
    // the shared value just as on the original.
    auto held = std::make_shared<T>();
    if (!original.IsEmpty())
        *held = original.Copy();
    return held;
}

bool Inside(const DoubleField& field, int x, int y)
{
    // Tested before any rows[y][x] access: negative coordinates are refused as well as those past
    // the file's edge.
    return x >= 0 && y >= 0 && x < field.width && y < field.height;
}

bool StartsInside(const DoubleField& field, const IntField& starts)
{
    // Each row of starts is one point, column 0 its x and column 1 its y; a starts field of height
    // 0 passes.
    for (int i = 0; i < starts.height; ++i)
        if (!Inside(field, starts.rows[i][0], starts.rows[i][1]))
            return false;
    return true;
}

// The invalid-data line of the item, nothing written.
void Invalid(const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome)
{
    DoubleField none;
    WriteBatchOutput(plan, item, 0, none, outcome);
}

// Unlike Invalid, adds the caller's own line and marks the item invalid without calling
// WriteBatchOutput, so nothing is written for it.
void Skip(BatchOutcome& outcome, const char* line)
{
    outcome.protocol += line;
    outcome.status = BatchOutcome::INVALID;
}

}  // namespace

BatchWork DctUnwrapWork(int zeroX, int zeroY)
{
    return [zeroX, zeroY](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleField field;
        ReadBatchInput(plan, item, 0, field, outcome);
        if (!field.IsEmpty()) {
            // Finite values beyond -pi..pi are no phase modulo 2 pi; the
            // transform takes them as they are, the result marks them.
            ByteArray noted = field.MakeMask(theMinusInfinity, thePlusInfinity, false);
            // Pixels without phase enter the transform as no gradient and
            // come out with an invented value: they stay without phase.
            ByteArray missing = field.MaskNonFinite(true, true, true);
            // The zero point's validity is taken from the input, before the transform replaces
            // field; the shift below also needs the transformed value to be valid.
            const bool zeroHasPhase = Inside(field, zeroX, zeroY) &&
                                      IsValid(field.rows[zeroY][zeroX]);
            // Kept because the transform's result may be larger than the input, and the marking
            // loop must walk the input's pixels.
            const int w = field.width, h = field.height;
            field = field.UnwrapDCT();
            // If either mask could not be made, the result is cleared, so the item gets the
            // empty-field output rather than a field whose unusable pixels stay unmarked.
            if (noted.IsEmpty() || missing.IsEmpty())
                field.Clear();
            if (!field.IsEmpty()) {
                // A point without phase, or beyond a file that shrank since
                // the pool was probed, gives no shift.
                if (zeroHasPhase && IsValid(field.rows[zeroY][zeroX]))
                    field.AddConstant(-field.rows[zeroY][zeroX]);
                // The result may be padded to powers of two: the marked
                // pixels keep the input's geometry.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Bit index in row-major order: for width 300, pixel (5, 2) is bit 605.
                        size_t k = size_t(y) * size_t(w) + size_t(x);
                        if (GetMaskBit(noted.data, k) || GetMaskBit(missing.data, k))
                            field.rows[y][x] = theInvalidValue;
                    }
            }
        }
        WriteBatchOutput(plan, item, 0, field, outcome);
    };
}

BatchWork SpiralScanWork(const IntField& starts, const DoubleArray& values,
                         const ByteArray& mask, double jump)
{
    auto points = Shared(starts);
    auto phases = Shared(values);
    auto chosen = Shared(mask);
    return [points, phases, chosen, jump](const BatchPlan& plan, const BatchItem& item,
                                          BatchOutcome& outcome) {
        DoubleField field;
        ReadBatchInput(plan, item, 0, field, outcome);
        if (field.IsEmpty() || !StartsInside(field, *points)) {
            Invalid(plan, item, outcome);
            return;
        }
        // Every start point is checked before any work, and the first invalid one names itself
        // 1-based: the second point reports "Startpoint 2".
        for (int i = 0; i < points->height; ++i)
            if (!IsValid(field.rows[points->rows[i][1]][points->rows[i][0]])) {
                char line[96];
                snprintf(line, sizeof line,
                         "\n  ERROR: Invalid Phase z at Startpoint %d - File not Created", i + 1);
                Skip(outcome, line);
                return;
            }
        // Excluded pixels are the non-finite ones plus, when a common mask is given, its pixels; a
        // failed Or clears the mask, which leaves the result empty.
        ByteArray excluded = field.MaskNonFinite(true, true, true);
        if (!chosen->IsEmpty() && !excluded.IsEmpty() && !excluded.Or(*chosen))
            excluded.Clear();
        DoubleField result;
        if (!excluded.IsEmpty()) {
            // Fringe orders are grown from the seeds first; the flood then needs them, and an
            // empty orders field leaves the result empty for the write.
            ByteField orders = field.StepFunctionFromSeeds(*points, excluded, jump, true);
            if (!orders.IsEmpty())
                result = orders.FloodUnwrap(*points, field, *phases);
        }
        WriteBatchOutput(plan, item, 0, result, outcome);
    };
}

BranchCutKernel BranchCutKernelOf(const BranchCutChoice& c)
{
    return [c](const DoubleField& field, const ByteArray& mask, const IntField& starts,
               const DoubleArray& values, DoubleField& result, int& error) {
        // The extra results of the image window (residue map, cut mask,
        // statistics) have no place in a pool.
        const double tolerance = 1e-12;
        // Cut pixels are integrated only when the choice does not ask them to stay invalid.
        const bool integrateCuts = !c.setInvalid;
        int sumSquared = 0;
        double rms = 0, perValidPixel = 0;
        ByteField residues;
        ByteArray cuts;
        // Reset first so the caller sees only the code this call reports.
        error = 0;
        switch (c.method) {
        case 9630:
            result = field.UnwrapBranchCutLocalMatching(
                mask, starts, values, c.partners, c.costFactor, c.substitute, tolerance,
                integrateCuts, false, false, error, sumSquared, rms, perValidPixel, residues, cuts,
                nullptr);
            break;
        case 9620:
            result = field.UnwrapBranchCutMatching(
                mask, starts, values, c.costFactor, c.reduction, c.neighbours, c.substitute,
                tolerance, integrateCuts, false, false, error, sumSquared, rms, perValidPixel,
                residues, cuts, nullptr);
            break;
        // Reached for 9610 and for any method value that is not 9620 or 9630.
        default:
            result = field.UnwrapBranchCutNearest(mask, starts, c.scanX, c.scanY, values,
                                                  c.substitute, tolerance, integrateCuts, false,
                                                  false, error, sumSquared, rms, perValidPixel,
                                                  residues, cuts);
        }
    };
}

const char* BranchCutSkipLine(int code)
{
    // Rows named here skip the file with their line; BRANCHCUT_ROW_WRITE returns null so the
    // result is written.
    switch (BranchCutBatchRowOf(code)) {
    case BRANCHCUT_ROW_MEMORY:
        return "\nMemory Allocation error";
    case BRANCHCUT_ROW_UNPAIRED:
        return "\nError: Can Not Pair all Residues!";
    case BRANCHCUT_ROW_NO_PARTNERS:
        return "\nError: Not Enough Partners Found - Change Parameters.";
    case BRANCHCUT_ROW_START_INVALID:
        return "\nStartpoint(s) Error: Invalid or Masked";
    case BRANCHCUT_ROW_START_ON_CUT:
        return "\nStartpoint(s) Error: Located on Branchcut";
    case BRANCHCUT_ROW_ABORTED:
        return "\nError: Calculation Aborted - Provisional Result Rejected";
    case BRANCHCUT_ROW_WRITE:
        break;
    }
    return nullptr;
}

BatchWork BranchCutWork(const IntField& starts, const DoubleArray& values,
                        const ByteArray& borderMask, const BranchCutChoice& choice,
                        BranchCutKernel kernel)
{
    auto points = Shared(starts);
    auto phases = Shared(values);
    auto border = Shared(borderMask);
    // Only the nearest-neighbour method reads scanX and scanY, so only it requires the scan point
    // inside each file.
    const bool scanStart = choice.method == 9610;
    const int scanX = choice.scanX, scanY = choice.scanY;
    return [points, phases, border, scanStart, scanX, scanY, kernel](
               const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleField field;
        ReadBatchInput(plan, item, 0, field, outcome);
        if (field.IsEmpty() || !StartsInside(field, *points) ||
            (scanStart && !Inside(field, scanX, scanY))) {
            Invalid(plan, item, outcome);
            return;
        }
        ByteArray zero;
        if (border->IsEmpty())
            zero.Create(int((size_t(field.width) * size_t(field.height) + 7) / 8), true);
        const ByteArray& mask = border->IsEmpty() ? zero : *border;
        DoubleField result;
        int error = 0;
        // If the zero mask could not be made, the kernel is not run and BRANCHCUT_NO_WORKING_COPY
        // goes through BranchCutSkipLine like a code from the kernel.
        if (!mask.IsEmpty())
            kernel(field, mask, *points, *phases, result, error);
        else
            error = BRANCHCUT_NO_WORKING_COPY;
        // A code with a line skips the file; any other code writes the result, which may be empty.
        if (const char* line = BranchCutSkipLine(error)) {
            Skip(outcome, line);
            return;
        }
        WriteBatchOutput(plan, item, 0, result, outcome);
    };
}
