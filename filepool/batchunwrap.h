// The per-file work of the unwrapping batch commands over phase maps
// modulo 2 pi: least squares by the cosine transform, the one-step spiral
// scan from start points, and the three branch-cut unwrappings.  Each
// work holds its start points, values and masks (shared, never changed)
// and writes the unwrapped phase (kind 2120) to the item's output.
//
// Start points come from the first entry (with a common mask every entry
// has its size); a file that is smaller than a point needs is invalid
// data for its item rather than a read beyond its rows.
#pragma once

#include "filepool/batch.h"

#include <functional>

class ByteArray;
class IntField;

// Unwraps by the cosine transform, sets the phase at (zeroX, zeroY) to 0
// when it is valid there, and makes invalid the pixels of the input that
// were finite but outside -pi..pi.
BatchWork DctUnwrapWork(int zeroX, int zeroY);

// Grows the fringe orders from the start points by the spiral scan with
// the jump value and floods the phase from them, each start point taking
// its value.  A start point on an invalid phase skips the file with its
// own line.  mask (may be empty) excludes its pixels in every file.
BatchWork SpiralScanWork(const IntField& starts, const DoubleArray& values,
                         const ByteArray& mask, double jump);

// The choices of a branch-cut unwrapping, as its dialog returns them.
struct BranchCutChoice {
    int method = 9610;  // 9610 nearest neighbour, 9620 global, 9630 local matching
    double substitute = 0;  // replaces invalid phases while residues are found
    int scanX = 0, scanY = 0;      // nearest neighbour: where the scan starts
    int costFactor = 1;            // matchings: the cost of a cut to the border
    int reduction = 0, neighbours = 1;  // global matching: border reduction
    int partners = 1;              // local matching
    bool setInvalid = false;       // the cut pixels stay invalid
};

// One branch-cut unwrapping of a field under a mask from start points
// with their values: the result (empty on failure) and the kernel's code
// (BranchCutError of fieldkernels/residuepairing.h).
using BranchCutKernel =
    std::function<void(const DoubleField& field, const ByteArray& mask, const IntField& starts,
                       const DoubleArray& values, DoubleField& result, int& error)>;

// The kernel of the chosen method.  Each call writes "floodmask.msk" into
// the current folder (the mask the integration may not cross).
BranchCutKernel BranchCutKernelOf(const BranchCutChoice& choice);

// Runs the kernel on each file with the border mask (empty: a zero mask
// of the file's size) and acts on its code: written (an empty result is
// invalid data) or skipped with the line of the code.
BatchWork BranchCutWork(const IntField& starts, const DoubleArray& values,
                        const ByteArray& borderMask, const BranchCutChoice& choice,
                        BranchCutKernel kernel);

// The protocol line of a skipped file for a branch-cut code; null for the
// codes whose result is written.
const char* BranchCutSkipLine(int code);
