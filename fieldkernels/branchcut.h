// Kernels of the branch-cut unwrapping on row matrices: the residue search,
// the flood fill that integrates the phase around the cuts, and the filling
// of the cut pixels afterwards.  The DoubleField operations of
// data/doublefield.h build the masks and copies and call them; the pairing
// of the residues is fieldkernels/residuepairing.h.
//
// Masks are bit masks over a w x h field: pixel (x, y) is bit y * w + x
// (data/arrays.h); a set bit excludes the pixel.
#pragma once

class ByteArray;
class ByteField;

// One turn as the unwrapping counts it, and its reciprocal for the
// residue search: the fringe orders of neighbouring pixels are found with
// these, so a result differs from the exact 2 pi multiples by far less
// than the noise of any measured phase.
const double kBranchCutTurn = 6.2831853072;
const double kBranchCutHalfTurn = 3.1415926536;
const double kBranchCutTurnsPerRadian = 0.15915494309137826;

// The charge of one 2 x 2 loop from its four differences in turns (taken
// around the loop (x, y), (x+1, y), (x+1, y+1), (x, y+1)): the sum of
// floor(d + 0.5) over them.  A difference far beyond any phase value is
// held at +-(1 << 20) turns, so that it counts as a huge charge.
int ResidueCharge(double d0, double d1, double d2, double d3);

// The residue map of the scaled phase p (in turns, w x h): for every loop
// (x < w - 1, y < h - 1) whose border bit is set or whose user-mask bit is
// clear, RESIDUE_BORDER for a loop with a non-finite corner or a border
// loop without charge, RESIDUE_PLUS or RESIDUE_MINUS for a charge of +1 or
// -1, RESIDUE_BAD for a charge of 2..9 in magnitude (with the protocol line
// "\n Error in pixel[%d][%d]: d = %d"); then the last column and the last
// row but its last pixel where the border bit is set.  map is w x h and
// cleared by the caller; counts receives P, N and B.
void FindResidueLoops(const double* const* p, int w, int h, const unsigned char* userMask,
                      const unsigned char* borderMask, unsigned char** map, int counts[3]);

// The breadth-first fill of the w x h phase p from (x, y) over the
// 4-neighbours (+x, +y, -x, -y) whose bit in integrationMask is clear.
// The step from a pixel c to a neighbour n that it reaches is the wrapped
// difference p(n) - p(c) with the fringe order that the residue search
// gives the same two values (ResidueCharge of their difference in turns of
// kBranchCutTurnsPerRadian): so the integration agrees with the residue
// map on every edge, also where two wrapped values lie exactly pi apart,
// and no loop that the map holds free of charge can add a turn to the
// fill.  Each pixel reached becomes its wrapped value plus whole turns;
// every pixel reached is set in both masks, and at the end the area is
// shifted so that (x, y) holds startValue.  The queue holds one entry per
// pixel (its index and turn count), so nothing else is allocated; false
// when it cannot be had.
bool FloodFillPhase(double** p, int w, int h, unsigned char* integrationMask,
                    unsigned char* visited, int x, int y, double startValue);

// Fills every pixel p of r whose bit in cutMask is set and whose input
// value f(p) is finite from a neighbour n whose r value is finite, tried in
// the order (-1,-1), (0,-1), (-1,0), (+1,+1), (0,+1), (+1,0), (+1,-1),
// (-1,+1): r(p) = r(n) + d, with d the difference f(p) - f(n) moved by
// whole turns into -pi..pi, taken when pi - |d| > tolerance.  So a filled
// pixel keeps the offset that the start value gave its neighbours, however
// far the unwrapped phase lies from the wrapped one.  The first pass fills
// only from neighbours off the cuts, the second from any.  False when the
// work memory cannot be had.
bool FillCutPixels(double** r, const double* const* f, int w, int h,
                   const unsigned char* cutMask, double tolerance);

// Clears the bit of every pixel of mask whose value in field is not 0.
// False when either is unusable or the mask holds fewer than width x
// height bits.
bool ClearMaskWhereSet(ByteArray& mask, const ByteField& field);
