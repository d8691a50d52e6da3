// Residue pairing and cut placement for the branch-cut unwrapping.
//
// A residue map marks the residues of a wrapped phase field (the residue
// at (x, y) belongs to the 2 x 2 loop whose upper left corner is pixel
// (x, y)) and the border pixels where a cut may end.  Each residue is
// joined to a partner, a residue of the opposite sign or a border pixel,
// by a straight digital line, the cut, which the integration may not
// cross.  Three placements exist: nearest free partner, local minimum-cost
// groups with a growing length limit, and one global minimum-cost
// assignment over all residues and border pixels.
//
// Every placement works on a copy of the map, in which paired residues
// are cleared, and adds the squared length of every cut drawn to the
// caller's sum (which saturates at INT_MAX).
#pragma once

class ByteArray;
class ByteField;
class IntField;
class ProgressFrame;

// Values of a residue map.
enum ResidueValue {
    RESIDUE_MINUS = 1,
    RESIDUE_BAD = 5,     // a loop whose sum is neither 0 nor +-1
    RESIDUE_CUT = 9,     // a cut pixel, in the cut images
    RESIDUE_BORDER = 127,
    RESIDUE_PLUS = 252,
};

// The error codes of the branch-cut unwrapping.
enum BranchCutError {
    BRANCHCUT_OK = 0,
    BRANCHCUT_NO_WORKING_COPY = 1,     // field copy, residue map, border or cut mask
    BRANCHCUT_NO_MEMORY = 2,           // a placement's work images or pairing table
    BRANCHCUT_NO_NEIGHBOURHOOD = 3,    // the neighbourhood border reduction's work maps
    BRANCHCUT_NO_COST_MATRIX = 4,
    BRANCHCUT_NO_MATCHING_IMAGES = 5,  // the local matching's work images, the cut mask
    BRANCHCUT_ASSIGNMENT_FAILED = 6,
    BRANCHCUT_LIMIT_OUTGREW = 7,       // the local length limit outgrew the border cost
    BRANCHCUT_NO_PARTNER = 8,
    BRANCHCUT_UNUSABLE_INPUT = 9,      // the field or a mask is not usable
    BRANCHCUT_BAD_START_POINT = 10,
    BRANCHCUT_START_ON_CUT = 11,
    BRANCHCUT_BAD_START_LIST = 12,
    BRANCHCUT_NO_QUEUE = 13,
    BRANCHCUT_ABORTED = 14,
    BRANCHCUT_MASK_MISFIT = 15,
};

// What a batch over a file pool does with a file for each code: the rows
// of its table, whose numbers predate this enum (there 3 and 12 wrote the
// file, 15 did not exist).  Every code that keeps no row of its own is
// written, an empty result being reported as invalid data.
enum BranchCutBatchRow {
    BRANCHCUT_ROW_WRITE,           // write the result, or report it empty
    BRANCHCUT_ROW_MEMORY,          // "Memory Allocation error"
    BRANCHCUT_ROW_UNPAIRED,        // "Can Not Pair all Residues!"
    BRANCHCUT_ROW_NO_PARTNERS,     // "Not Enough Partners Found"
    BRANCHCUT_ROW_START_INVALID,   // "Startpoint(s) Error: Invalid or Masked"
    BRANCHCUT_ROW_START_ON_CUT,    // "Startpoint(s) Error: Located on Branchcut"
    BRANCHCUT_ROW_ABORTED,         // "Calculation Aborted - Provisional Result Rejected"
};
BranchCutBatchRow BranchCutBatchRowOf(int code);

// The cost of a pair that must not be made (a residue with a dummy item);
// every other cost stays below it.
const int UNPAIRABLE_COST = 1073741822;

// A pairing table is an IntField 6 columns wide, one pair of items per
// row: the left item (row, column, flag) and the right item (row, column,
// flag).  Left items are negative residues and border pixels, right items
// positive residues and border pixels; a border pixel is listed on both
// sides with the flag 127, others carry 0.  The shorter side is padded
// with dummy items, whose row and column are UNPAIRABLE_COST.
enum PairingColumn {
    PAIR_LEFT_ROW = 0,
    PAIR_LEFT_COLUMN = 1,
    PAIR_LEFT_FLAG = 2,
    PAIR_RIGHT_ROW = 3,
    PAIR_RIGHT_COLUMN = 4,
    PAIR_RIGHT_FLAG = 5,
    PAIR_TABLE_WIDTH = 6,
};
const int PAIR_BORDER_FLAG = 127;

// The search order around a centre (cx, cy): rings of radius r = 1, 2, ...;
// within ring r, for t = 0 .. r and s = +1, then -1 (only +1 when t is 0 or
// r), the four points (cx + s t, cy - r) on the top side, (cx + r, cy + s t)
// on the right, (cx - s t, cy + r) on the bottom and (cx - r, cy - s t) on
// the left.  So each ring is visited once, the middle of each side first.
// Points outside the width x height map are skipped, and the rings run
// until the map is covered (for a centre inside the map, up to radius
// max(width, height) - 1 at most).  visit(x, y) returns true to stop the
// walk; the result tells whether it was stopped.
template <class Visit>
bool WalkRings(int cx, int cy, int width, int height, Visit&& visit)
{
    const long long x = cx, y = cy, w = width, h = height;
    auto Larger = [](long long a, long long b) { return a > b ? a : b; };
    auto Smaller = [](long long a, long long b) { return a < b ? a : b; };
    auto Outside = [](long long c, long long size) {
        return c < 0 ? -c : c >= size ? c - size + 1 : 0;
    };
    // The values of t that put a point of the top or bottom side, or of
    // the left or right side, inside the map, whatever the sign s: a ring
    // far out of a narrow map is crossed in a few steps.
    const long long xFirst = Smaller(-x, x - w + 1), xLast = Larger(w - 1 - x, x);
    const long long yFirst = Smaller(-y, y - h + 1), yLast = Larger(h - 1 - y, y);
    const long long first = Larger(1, Larger(Outside(x, w), Outside(y, h)));
    const long long last = Larger(Larger(x, w - 1 - x), Larger(y, h - 1 - y));
    for (long long r = first; r <= last; ++r) {
        bool rows = (y - r >= 0 && y - r < h) || (y + r >= 0 && y + r < h);
        bool columns = (x + r >= 0 && x + r < w) || (x - r >= 0 && x - r < w);
        long long tFirst = r + 1, tLast = -1;
        if (rows) {
            tFirst = Smaller(tFirst, xFirst);
            tLast = Larger(tLast, xLast);
        }
        if (columns) {
            tFirst = Smaller(tFirst, yFirst);
            tLast = Larger(tLast, yLast);
        }
        for (long long t = Larger(tFirst, 0); t <= Smaller(tLast, r); ++t)
            for (long long s = 1; s >= -1; s -= 2) {
                if (s < 0 && (t == 0 || t == r))
                    break;
                const long long px[4] = {x + s * t, x + r, x - s * t, x - r};
                const long long py[4] = {y - r, y + s * t, y + r, y - s * t};
                for (int k = 0; k < 4; ++k)
                    if (px[k] >= 0 && px[k] < w && py[k] >= 0 && py[k] < h &&
                        visit(int(px[k]), int(py[k])))
                        return true;
            }
    }
    return false;
}

// ---- Placements --------------------------------------------------------------
// Each draws its cuts into cutImage, made here as a zeroed image of the
// map's size with RESIDUE_CUT on every cut pixel, and returns the code.

// Visits the scan start and then the rings around it; each residue met
// takes the first partner of the ring walk around it that is still free
// (a border pixel stays free for any number of residues).  cuts counts the
// cuts drawn.  Codes 2 (memory) and 8 (a residue without partner).
int DrawCutsNearest(const ByteField& map, int scanX, int scanY, int& sum, int& cuts,
                    ByteField& cutImage);

// Pairs local groups (a residue, the `partners` items of the opposite sign
// or border pixels nearest to it, and what of its own sign lies between)
// by minimum-cost assignment, drawing only the pairs shorter than a
// length limit that starts at firstLimit and grows fourfold per pass up to
// max(width, height)^2 x factor.  residues is the number of residues in
// the map (P + N).  Progress per row through handle (null: none).  Codes
// 2, 4, 5, 6, 7 (residues left when the limit outgrew that bound), 8 and
// 14 (aborted).
int DrawCutsLocalMatching(const ByteField& map, int partners, int residues, long long firstLimit,
                          int factor, int& sum, ProgressFrame** handle, ByteField& cutImage);

// Pairs every residue and border pixel of the map in one n x n assignment
// (n = max(P + B, N + B)); n = 0 draws nothing and sets sum to 0.  The
// assignment reports its progress through handle.  Codes 2, 4, 6 and 14
// (aborted); 5 when n is 0 and the cut image cannot be made.
int DrawCutsMatching(const ByteField& map, int n, int factor, int& sum, ProgressFrame** handle,
                     ByteField& cutImage);

// ---- Cut masks ---------------------------------------------------------------
// The placements above as the mask of their cut pixels (the static result
// ByteArray covering the map), with the code in error (0 on success).
// Any code gives the empty mask; the sum may already hold the cuts drawn
// before the failure.  A mask that cannot be made gives code 2 for the
// nearest-neighbour placement and 5 for the matchings.

ByteArray& PlaceCutsNearest(const ByteField& map, int scanX, int scanY, int& error, int& sum,
                            int& cuts);
ByteArray& PlaceCutsLocalMatching(const ByteField& map, int partners, int residues,
                                  long long firstLimit, int factor, int& sum, int& error,
                                  ProgressFrame** handle);
ByteArray& PlaceCutsMatching(const ByteField& map, int n, int factor, int& sum, int& error,
                             ProgressFrame** handle);

// ---- Border reductions (change the map in place) ---------------------------

// Every residue keeps the border pixel nearest to it; all others are
// cleared.  kept counts the border pixels kept.  Codes 2 and 8.
void ReduceBorderPixelsNearest(ByteField& map, int& kept, int& error);

// Every residue walks its rings until it has met `neighbours` pixels that
// are residues of the opposite sign or former border pixels, and keeps the
// first former border pixel that no residue kept before it (which ends its
// walk).  Codes 3 and 8.
void ReduceBorderPixelsNeighbourhood(ByteField& map, int neighbours, int& kept, int& error);

// ---- Building blocks ---------------------------------------------------------

// The group of the residue at (column, row) as the static result IntField:
// the residue on its own side, then the items of the ring walk around it
// until the opposite side holds `partners` items.  Code 8 when the rings
// run out first or a side would reach 1000 items; 2 when memory runs out;
// 9 when (column, row) holds no residue.
IntField& CollectLocalResidues(int row, int column, const ByteField& map, int partners,
                               int& error);

// All residues and border pixels of the map in row order, both sides
// padded to n rows, as the static result IntField; empty when memory runs
// out or a side holds more than n items.
IntField& BuildPairingTable(const ByteField& map, int n);

// The n x n costs of joining left item i (row i) to right item j (column
// j), d2 being their squared distance: d2 between residues, factor x d2
// between a residue and a border pixel, 0 between border and dummy items
// and UNPAIRABLE_COST between a residue and a dummy.  Products saturate
// below UNPAIRABLE_COST.  The static result IntField, empty on failure.
IntField& BuildCostMatrix(const IntField& table, int factor);

// Draws the cut of every assigned pair (the starred entry of each row of
// the assignment) whose items are no dummies, not both border pixels and,
// for a limit of 0 or more, whose squared length is below the limit.  The
// residue ends are cleared in the map; the squared lengths are added to
// sum.  Returns the number of residues paired (two per cut, one when an
// end is a border pixel), or -1 when the arguments do not fit each other
// or memory runs out.
int DrawPairCuts(const IntField& table, const ByteField& assignment, ByteField& map,
                 long long limit, int& sum, ByteField& cutImage);
