/*
 * Places branch cuts between the residues of a residue map; a cut is a line of RESIDUE_CUT pixels
 * in a zeroed image of the map's size, which the Place functions turn into a mask. The placements
 * work on a copy of the map and clear each residue once it is cut, while border pixels are never
 * cleared and may end many cuts. The nearest placement walks rings from a scan start and joins
 * each residue to the first opposite residue or border pixel around it. The matching placements
 * build a two-sided pairing table (BuildPairingTable for the whole map, CollectLocalResidues for a
 * group), turn it into a square cost matrix with BuildCostMatrix, let MunkresAssign pick the pairs
 * and draw them with DrawPairCuts; the local one does this in passes whose distance limit grows
 * fourfold. The border reductions take all border pixels off the map and restore only those that
 * the residues reach.
 */
#include "fieldkernels/residuepairing.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/intfield.h"
#include "data/lines.h"
#include "base/progress.h"
#include "fieldkernels/munkres.h"

#include <climits>

namespace {

// A group may hold at most this many items per side, less one.
const int kGroupRows = 1000;

bool IsResidue(unsigned char v)
{
    return v == RESIDUE_PLUS || v == RESIDUE_MINUS;
}

// Any value other than RESIDUE_PLUS, a border pixel included, gives RESIDUE_PLUS; every caller
// tests IsResidue first.
unsigned char Opposite(unsigned char v)
{
    return v == RESIDUE_PLUS ? RESIDUE_MINUS : RESIDUE_PLUS;
}

// Coordinates beyond any field are clamped, so that the square cannot
// overflow; such distances cost more than any pair anyway.
long long SquaredDistance(long long x0, long long y0, long long x1, long long y1)
{
    // With each axis clamped to 2^30 the sum of squares is at most 2^61, which fits a long long.
    const long long most = 1LL << 30;
    long long dx = x1 - x0, dy = y1 - y0;
    dx = dx < -most ? -most : dx > most ? most : dx;
    dy = dy < -most ? -most : dy > most ? most : dy;
    return dx * dx + dy * dy;
}

// The statistic saturates rather than wrapping round.
void AddToSum(int& sum, long long d2)
{
    // The sum is taken in 64 bits and then clamped; d2 is never negative, so only the upper end
    // can saturate.
    long long total = (long long)sum + d2;
    sum = total > INT_MAX ? INT_MAX : int(total);
}

// Every real cost stays below the cost of an impossible pair, however far
// apart the items and however large the border factor.
int Saturated(long long cost)
{
    // A real distance clamped to UNPAIRABLE_COST becomes UNPAIRABLE_COST - 1 here, so only a dummy
    // paired with a residue carries the full UNPAIRABLE_COST in the cost matrix.
    if (cost >= UNPAIRABLE_COST)
        return UNPAIRABLE_COST - 1;
    return cost < INT_MIN ? INT_MIN : int(cost);
}

bool MakeCutImage(const ByteField& map, ByteField& cutImage)
{
    return !map.IsEmpty() && !cutImage.Create(map.width, map.height, true).IsEmpty();
}

bool DrawCut(ByteField& cutImage, int x0, int y0, int x1, int y1)
{
    int count = 0;
    // LinePoints hands back an array of count points that is freed here with delete[]; a null
    // array makes the callers report missing memory.
    IntPoint* points = LinePoints(x0, y0, x1, y1, &count);
    if (!points)
        return false;
    // The points are written without a range test, so both ends must lie inside the image; the
    // callers pass map coordinates.
    for (int i = 0; i < count; ++i)
        cutImage.rows[points[i].y][points[i].x] = RESIDUE_CUT;
    delete[] points;
    return true;
}

// One item of a pairing table.
struct PairItem {
    // Row and column are map coordinates; a padding dummy holds UNPAIRABLE_COST in both, and flag
    // is PAIR_BORDER_FLAG for a border pixel, 0 otherwise.
    int row = 0;
    int column = 0;
    int flag = 0;

    bool IsDummy() const { return row == UNPAIRABLE_COST && column == UNPAIRABLE_COST; }
    bool IsBorder() const { return !IsDummy() && flag == PAIR_BORDER_FLAG; }
    bool IsResidue() const { return !IsDummy() && flag != PAIR_BORDER_FLAG; }
    bool IsInside(const ByteField& map) const
    {
        return row >= 0 && row < map.height && column >= 0 && column < map.width;
    }
};

PairItem Item(const IntField& table, int i, int side)
{
    // Each table row holds two items: side LEFT in columns 0 to 2, side RIGHT in columns 3 to 5,
    // each as row, column, flag.
    const int* r = table.rows[i] + 3 * side;
    PairItem item;
    item.row = r[0];
    item.column = r[1];
    item.flag = r[2];
    return item;
}

long long SquaredDistance(const PairItem& a, const PairItem& b)
{
    // Column is the x coordinate and row the y coordinate.
    return SquaredDistance(a.column, a.row, b.column, b.row);
}

enum { LEFT = 0, RIGHT = 1 };

// Fills the two sides of a pairing table from the top.
class TableFiller {
public:
    explicit TableFiller(IntField& table) : table_(table) {}

    bool Add(int side, int row, int column, int flag)
    {
        // Each side fills from row 0 downwards on its own; it fails once that side holds as many
        // items as the table has rows.
        if (count[side] >= table_.height)
            return false;
        int* r = table_.rows[count[side]++] + 3 * side;
        r[0] = row;
        r[1] = column;
        r[2] = flag;
        return true;
    }

    // A residue goes to its side, a border pixel to both.
    bool AddPixel(unsigned char v, int row, int column)
    {
        // Minus residues go LEFT, which become the rows of the cost matrix, and plus residues
        // RIGHT, its columns; any other value is skipped and counts as success.
        if (v == RESIDUE_MINUS)
            return Add(LEFT, row, column, 0);
        if (v == RESIDUE_PLUS)
            return Add(RIGHT, row, column, 0);
        if (v == RESIDUE_BORDER)
            return Add(LEFT, row, column, PAIR_BORDER_FLAG) &&
                   Add(RIGHT, row, column, PAIR_BORDER_FLAG);
        return true;
    }

    void PadTo(int rows)
    {
        // Dummies are added until each side holds rows items, or until the table is full.
        for (int side = LEFT; side <= RIGHT; ++side)
            while (count[side] < rows && Add(side, UNPAIRABLE_COST, UNPAIRABLE_COST, 0)) {
            }
    }

    int Longer() const { return count[LEFT] > count[RIGHT] ? count[LEFT] : count[RIGHT]; }

    int count[2] = {0, 0};

private:
    IntField& table_;
};

IntField& EmptyIntResult()
{
    // The cleared shared IntField result, which the builders below also hand back on success.
    return IntField::Result().Clear();
}

bool HoldsResidue(const ByteField& map)
{
    // The pixels are read as one run of width times height bytes from the first row on.
    const unsigned char* p = map.rows[0];
    const size_t n = size_t(map.width) * size_t(map.height);
    for (size_t k = 0; k < n; ++k)
        if (IsResidue(p[k]))
            return true;
    return false;
}

// Clears the border pixels of the map and marks them in former (1), a
// zeroed image of the map's size.
bool TakeBorderPixels(ByteField& map, ByteField& former)
{
    if (map.IsEmpty() || former.Create(map.width, map.height, true).IsEmpty())
        return false;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            if (map.rows[y][x] == RESIDUE_BORDER) {
                map.rows[y][x] = 0;
                former.rows[y][x] = 1;
            }
    return true;
}

} // namespace

// ---- Placements --------------------------------------------------------------

int DrawCutsNearest(const ByteField& map, int scanX, int scanY, int& sum, int& cuts,
                    ByteField& cutImage)
{
    cuts = 0;
    // The placement clears residues in this copy, so a residue already cut is not found again, and
    // the caller's map stays as it was.
    ByteField work = map.Copy();
    // Cuts start again at zero, but sum keeps the caller's value and only grows from it.
    if (work.IsEmpty() || !MakeCutImage(map, cutImage))
        return BRANCHCUT_NO_MEMORY;
    const int w = map.width, h = map.height;

    // Cuts the residue at (x, y), if there is one; true when the placement
    // must stop with error.
    int error = BRANCHCUT_OK;
    // The lambda returns true only to end the outer walk on an error, which it leaves in error.
    auto cutFrom = [&](int x, int y) {
        const unsigned char v = work.rows[y][x];
        if (!IsResidue(v))
            return false;
        const unsigned char partner = Opposite(v);
        int px = -1, py = -1;
        // The inner walk stops at the first pixel holding the opposite sign or a border pixel, in
        // the order WalkRings visits them.
        WalkRings(x, y, w, h, [&](int qx, int qy) {
            unsigned char q = work.rows[qy][qx];
            if (q != partner && q != RESIDUE_BORDER)
                return false;
            px = qx;
            py = qy;
            return true;
        });
        if (px < 0) {
            error = BRANCHCUT_NO_PARTNER;
            return true;
        }
        if (!DrawCut(cutImage, x, y, px, py)) {
            error = BRANCHCUT_NO_MEMORY;
            return true;
        }
        work.rows[y][x] = 0;
        // A border pixel is left in place, so it can end any number of further cuts.
        if (work.rows[py][px] != RESIDUE_BORDER)
            work.rows[py][px] = 0;
        AddToSum(sum, SquaredDistance(x, y, px, py));
        ++cuts;
        return false;
    };

    // The scan start is visited first, so that a residue on it is cut like
    // any other.
    bool startInside = scanX >= 0 && scanX < w && scanY >= 0 && scanY < h;
    // When cutting the start fails, the walk is skipped and the error is returned; a start outside
    // the map is only walked around.
    if (!(startInside && cutFrom(scanX, scanY)))
        WalkRings(scanX, scanY, w, h, cutFrom);
    return error;
}

int DrawCutsLocalMatching(const ByteField& map, int partners, int residues, long long firstLimit,
                          int factor, int& sum, ProgressFrame** handle, ByteField& cutImage)
{
    ByteField work = map.Copy();
    if (work.IsEmpty() || !MakeCutImage(map, cutImage))
        return BRANCHCUT_NO_MATCHING_IMAGES;
    const int w = map.width, h = map.height;

    // In 64 bits: 30000^2 times a large factor does not fit an int, and a
    // wrapped limit would never end the passes.  A limit below 1 draws no
    // cut and would never grow, so the passes start at 1 at least; the
    // fourfold growth then ends them after at most 32 passes.
    const long long side = w > h ? w : h;
    const long long most = side * side * factor;
    long long limit = firstLimit < 1 ? 1 : firstLimit;

    int paired = 0;
    int reported = 8;  // where the unwrapping's progress stands before the passes
    bool allPaired = false;
    // A pass runs while the limit has not outgrown the largest possible cost and residues remain;
    // e.g. a firstLimit of 0 gives limits 1, 4, 16, 64 and so on.
    while (limit <= most && !allPaired) {
        int groups = 0;
        for (int y = 0; y < h && !allPaired; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!IsResidue(work.rows[y][x]))
                    continue;
                int code = BRANCHCUT_OK;
                // Every residue still in the copy starts a group: itself and the nearest items
                // around it until enough partners of the opposite sign are found.
                IntField table = CollectLocalResidues(y, x, work, partners, code);
                if (code != BRANCHCUT_OK)
                    return code;
                IntField cost = BuildCostMatrix(table, factor);
                if (cost.IsEmpty())
                    return BRANCHCUT_NO_COST_MATRIX;
                bool aborted = false;
                // The small assignments run without a progress handle, so they cannot be aborted
                // and aborted is not read.
                ByteField assignment = MunkresAssign(cost, nullptr, aborted);
                if (assignment.IsEmpty())
                    return BRANCHCUT_ASSIGNMENT_FAILED;
                // Pairs at or beyond the limit are not drawn and their residues stay in the copy;
                // e.g. with limit 16 a pair with d2 = 18 waits for the next pass, whose limit is
                // 64.
                int n = DrawPairCuts(table, assignment, work, limit, sum, cutImage);
                if (n < 0)
                    return BRANCHCUT_NO_MEMORY;
                paired += n;
                ++groups;
                // DrawPairCuts counts cleared residues, two for a residue pair and one for a
                // residue joined to the border, so reaching residues means nothing is left to
                // pair.
                if (paired >= residues) {
                    allPaired = true;
                    break;
                }
            }
            if (handle && groups > 0 && residues > 0) {
                // For example 100 residues with 50 paired give 8 + 46 = 54 percent; the passes
                // cover the range from 8 to 100.
                int percent = 8 + int(92.0 - double(residues - paired) * 92.0 / residues);
                // Progress is reported only after it has risen by five points since the last
                // report.
                if (percent - reported >= 5) {
                    reported = percent;
                    if (Progress(handle, "", PROGRESS_CHECK, percent, 0))
                        return BRANCHCUT_ABORTED;
                }
            }
        }
        // No group in a whole pass means the copy holds no residue any more.
        if (groups == 0)
            break;
        limit *= 4;
    }
    if (handle)
        Progress(handle, "", PROGRESS_FINISH, 100, 0);
    // Residues left after the last allowed pass are reported as such rather than as success.
    if (limit > most && HoldsResidue(work))
        return BRANCHCUT_LIMIT_OUTGREW;
    return BRANCHCUT_OK;
}

int DrawCutsMatching(const ByteField& map, int n, int factor, int& sum, ProgressFrame** handle,
                     ByteField& cutImage)
{
    // With no items there is nothing to pair: the sum is set to zero and an empty cut image is
    // made.
    if (n == 0) {
        sum = 0;
        if (handle)
            Progress(handle, "", PROGRESS_FINISH, 100, 0);
        return MakeCutImage(map, cutImage) ? BRANCHCUT_OK : BRANCHCUT_NO_MATCHING_IMAGES;
    }
    ByteField work = map.Copy();
    if (work.IsEmpty() || !MakeCutImage(map, cutImage))
        return BRANCHCUT_NO_MEMORY;
    // The table has n rows per side, so n must cover the longer side, with border pixels counted
    // on both sides; too small an n gives an empty table.
    IntField table = BuildPairingTable(work, n);
    if (table.IsEmpty())
        return BRANCHCUT_NO_MEMORY;
    IntField cost = BuildCostMatrix(table, factor);
    if (cost.IsEmpty())
        return BRANCHCUT_NO_COST_MATRIX;
    bool aborted = false;
    // The handle is passed through, so this one large assignment reports progress and can be
    // aborted.
    ByteField assignment = MunkresAssign(cost, handle, aborted);
    if (aborted)
        return BRANCHCUT_ABORTED;
    if (assignment.IsEmpty())
        return BRANCHCUT_ASSIGNMENT_FAILED;
    // The n x n cost matrix is freed before the cuts are drawn.
    cost.Clear();
    // A limit of -1 draws every chosen pair, however far apart.
    if (DrawPairCuts(table, assignment, work, -1, sum, cutImage) < 0)
        return BRANCHCUT_NO_MEMORY;
    return BRANCHCUT_OK;
}

// ---- Cut masks ---------------------------------------------------------------

namespace {

// The mask of the cut pixels (RESIDUE_CUT and above) after a placement
// that ended with code; a failed placement, or a mask that cannot be made
// (failCode), gives the empty static result.
ByteArray& CutMask(int code, const ByteField& cutImage, int failCode, int& error)
{
    error = code;
    if (code == BRANCHCUT_OK) {
        ByteArray& mask = cutImage.MakeMask(RESIDUE_CUT, 255, true);
        if (!mask.IsEmpty())
            return mask;
        // A mask that cannot be made turns a successful placement into failCode.
        error = failCode;
    }
    return ByteArray::Result().Clear();
}

} // namespace

ByteArray& PlaceCutsNearest(const ByteField& map, int scanX, int scanY, int& error, int& sum,
                            int& cuts)
{
    error = BRANCHCUT_OK;
    ByteField cutImage;
    int code = DrawCutsNearest(map, scanX, scanY, sum, cuts, cutImage);
    // The cut image is local, so only the mask returned by CutMask leaves the function.
    return CutMask(code, cutImage, BRANCHCUT_NO_MEMORY, error);
}

ByteArray& PlaceCutsLocalMatching(const ByteField& map, int partners, int residues,
                                  long long firstLimit, int factor, int& sum, int& error,
                                  ProgressFrame** handle)
{
    error = BRANCHCUT_OK;
    ByteField cutImage;
    int code = DrawCutsLocalMatching(map, partners, residues, firstLimit, factor, sum, handle,
                                     cutImage);
    return CutMask(code, cutImage, BRANCHCUT_NO_MATCHING_IMAGES, error);
}

ByteArray& PlaceCutsMatching(const ByteField& map, int n, int factor, int& sum, int& error,
                             ProgressFrame** handle)
{
    error = BRANCHCUT_OK;
    ByteField cutImage;
    int code = DrawCutsMatching(map, n, factor, sum, handle, cutImage);
    return CutMask(code, cutImage, BRANCHCUT_NO_MATCHING_IMAGES, error);
}

// ---- Border reductions ---------------------------------------------------------

void ReduceBorderPixelsNearest(ByteField& map, int& kept, int& error)
{
    error = BRANCHCUT_OK;
    kept = 0;
    ByteField former;
    // An empty map or a lacking image for the former border pixels is reported as missing memory.
    if (!TakeBorderPixels(map, former)) {
        error = BRANCHCUT_NO_MEMORY;
        return;
    }
    // Restored pixels are RESIDUE_BORDER, not residues, so the scan passes over them.
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            if (!IsResidue(map.rows[y][x]))
                continue;
            // The walk ends at the first former border pixel; when that pixel was already restored
            // for another residue, kept does not grow.
            bool found = WalkRings(x, y, map.width, map.height, [&](int qx, int qy) {
                if (!former.rows[qy][qx])
                    return false;
                if (map.rows[qy][qx] == 0) {
                    map.rows[qy][qx] = RESIDUE_BORDER;
                    ++kept;
                }
                return true;
            });
            if (!found) {
                error = BRANCHCUT_NO_PARTNER;
                return;
            }
        }
}

void ReduceBorderPixelsNeighbourhood(ByteField& map, int neighbours, int& kept, int& error)
{
    error = BRANCHCUT_OK;
    kept = 0;
    ByteField former;
    if (!TakeBorderPixels(map, former)) {
        error = BRANCHCUT_NO_NEIGHBOURHOOD;
        return;
    }
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            const unsigned char v = map.rows[y][x];
            if (!IsResidue(v))
                continue;
            const unsigned char partner = Opposite(v);
            int met = 0;
            // A former border pixel already restored and a residue of the opposite sign each count
            // as met; the first former border pixel still cleared is restored and ends the walk at
            // once. For example with neighbours 3, meeting a partner, a restored border pixel and
            // another partner ends the walk without restoring any pixel.
            bool ended = WalkRings(x, y, map.width, map.height, [&](int qx, int qy) {
                unsigned char q = map.rows[qy][qx];
                if (former.rows[qy][qx]) {
                    if (q == 0) {
                        map.rows[qy][qx] = RESIDUE_BORDER;
                        ++kept;
                        return true;
                    }
                    ++met;
                } else if (q == partner) {
                    ++met;
                } else {
                    return false;
                }
                return met >= neighbours;
            });
            if (!ended) {
                error = BRANCHCUT_NO_PARTNER;
                return;
            }
        }
}

// ---- Building blocks ---------------------------------------------------------

IntField& CollectLocalResidues(int row, int column, const ByteField& map, int partners,
                               int& error)
{
    error = BRANCHCUT_OK;
    if (map.IsEmpty() || row < 0 || row >= map.height || column < 0 || column >= map.width ||
        !IsResidue(map.rows[row][column])) {
        error = BRANCHCUT_UNUSABLE_INPUT;
        return EmptyIntResult();
    }
    // Room for kGroupRows items per side; the rows left unused are cut off at the end.
    IntField table(PAIR_TABLE_WIDTH, kGroupRows, true, 0);
    if (table.IsEmpty()) {
        error = BRANCHCUT_NO_MEMORY;
        return EmptyIntResult();
    }
    TableFiller filler(table);
    // The starting residue takes the side AddPixel gives its sign, and the partners are counted on
    // the other side.
    const int own = map.rows[row][column] == RESIDUE_MINUS ? LEFT : RIGHT;
    const int other = 1 - own;
    filler.Add(own, row, column, 0);

    bool full = false;
    // With partners at most zero the group is the starting residue alone and the walk is skipped.
    if (filler.count[other] < partners) {
        bool enough = WalkRings(column, row, map.width, map.height, [&](int qx, int qy) {
            unsigned char q = map.rows[qy][qx];
            if (q != RESIDUE_MINUS && q != RESIDUE_PLUS && q != RESIDUE_BORDER)
                return false;
            filler.AddPixel(q, qy, qx);
            // A border pixel adds to both sides, so either side can reach the cap, and a group
            // that reaches it fails.
            if (filler.count[LEFT] >= kGroupRows || filler.count[RIGHT] >= kGroupRows) {
                full = true;
                return true;
            }
            return filler.count[other] >= partners;
        });
        // Failing to find enough partners and reaching the cap are both reported as no partner.
        if (!enough || full) {
            error = BRANCHCUT_NO_PARTNER;
            return EmptyIntResult();
        }
    }
    // Both sides are padded to the longer one, so the table yields a square cost matrix of n rows.
    int n = filler.Longer();
    filler.PadTo(n);
    return table.CopyRect(0, 0, PAIR_TABLE_WIDTH, n);
}

IntField& BuildPairingTable(const ByteField& map, int n)
{
    if (map.IsEmpty() || n < 1)
        return EmptyIntResult();
    IntField table(PAIR_TABLE_WIDTH, n, true, 0);
    if (table.IsEmpty())
        return EmptyIntResult();
    TableFiller filler(table);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            if (!filler.AddPixel(map.rows[y][x], y, x))
                return EmptyIntResult();
    filler.PadTo(n);
    IntField::Result() = table;
    return IntField::Result();
}

IntField& BuildCostMatrix(const IntField& table, int factor)
{
    if (table.IsEmpty() || table.width != PAIR_TABLE_WIDTH)
        return EmptyIntResult();
    // Entry (i, j) is the cost of pairing left item i with right item j.
    const int n = table.height;
    IntField cost(n, n, false, 0);
    if (cost.IsEmpty())
        return EmptyIntResult();
    for (int i = 0; i < n; ++i) {
        const PairItem left = Item(table, i, LEFT);
        int* out = cost.rows[i];
        for (int j = 0; j < n; ++j) {
            const PairItem right = Item(table, j, RIGHT);
            if (left.IsDummy() || right.IsDummy()) {
                // A residue paired with a dummy costs UNPAIRABLE_COST, so the assignment avoids
                // leaving residues unpaired; a border pixel or a dummy paired with a dummy costs
                // nothing.
                out[j] = left.IsResidue() || right.IsResidue() ? UNPAIRABLE_COST : 0;
            } else if (left.IsBorder() && right.IsBorder()) {
                // Two border items pair for free and draw no cut, so border pixels that end no cut
                // cost nothing.
                out[j] = 0;
            } else {
                // The squared distance is clamped before the product, which
                // then fits 64 bits whatever the factor.
                long long d2 = SquaredDistance(left, right);
                // Clamping the squared distance first keeps d2 times factor within 64 bits.
                if (d2 > UNPAIRABLE_COST)
                    d2 = UNPAIRABLE_COST;
                // Only pairs with a border pixel are weighted by factor, which makes the border
                // dearer or cheaper than a residue partner.
                out[j] = Saturated(left.IsBorder() || right.IsBorder() ? d2 * factor : d2);
            }
        }
    }
    IntField::Result() = cost;
    return IntField::Result();
}

int DrawPairCuts(const IntField& table, const ByteField& assignment, ByteField& map,
                 long long limit, int& sum, ByteField& cutImage)
{
    // The assignment must be square with one row per table row, and the cut image must match the
    // map in size.
    if (table.IsEmpty() || table.width != PAIR_TABLE_WIDTH || assignment.IsEmpty() ||
        assignment.width != table.height || assignment.height != table.height ||
        map.IsEmpty() || cutImage.IsEmpty() || cutImage.width != map.width ||
        cutImage.height != map.height)
        return -1;
    const int n = table.height;
    int paired = 0;
    for (int i = 0; i < n; ++i) {
        // The first entry of the row that is 1 gives the chosen column; a row without one is
        // skipped.
        const void* star = memchr(assignment.rows[i], 1, size_t(n));
        if (!star)
            continue;
        const int j = int(static_cast<const unsigned char*>(star) - assignment.rows[i]);
        const PairItem left = Item(table, i, LEFT);
        const PairItem right = Item(table, j, RIGHT);
        // Dummies, border-to-border pairs and items outside the map draw no cut.
        if (left.IsDummy() || right.IsDummy() || (left.IsBorder() && right.IsBorder()) ||
            !left.IsInside(map) || !right.IsInside(map))
            continue;
        const long long d2 = SquaredDistance(left, right);
        // The limit excludes a distance equal to it; a negative limit admits every pair.
        if (limit >= 0 && d2 >= limit)
            continue;
        if (!DrawCut(cutImage, left.column, left.row, right.column, right.row))
            return -1;
        // Only residues are cleared; a border pixel stays for further cuts.
        if (left.IsResidue())
            map.rows[left.row][left.column] = 0;
        if (right.IsResidue())
            map.rows[right.row][right.column] = 0;
        AddToSum(sum, d2);
        // One residue is used up when the partner is a border pixel, two otherwise.
        paired += left.IsBorder() || right.IsBorder() ? 1 : 2;
    }
    return paired;
}

BranchCutBatchRow BranchCutBatchRowOf(int code)
{
    struct Row {
        int code;
        BranchCutBatchRow row;
    };
    static const Row kRows[] = {
        {BRANCHCUT_OK, BRANCHCUT_ROW_WRITE},
        {BRANCHCUT_NO_WORKING_COPY, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_NO_MEMORY, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_NO_NEIGHBOURHOOD, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_NO_COST_MATRIX, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_NO_MATCHING_IMAGES, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_ASSIGNMENT_FAILED, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_LIMIT_OUTGREW, BRANCHCUT_ROW_UNPAIRED},
        {BRANCHCUT_NO_PARTNER, BRANCHCUT_ROW_NO_PARTNERS},
        {BRANCHCUT_UNUSABLE_INPUT, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_BAD_START_POINT, BRANCHCUT_ROW_START_INVALID},
        {BRANCHCUT_START_ON_CUT, BRANCHCUT_ROW_START_ON_CUT},
        {BRANCHCUT_BAD_START_LIST, BRANCHCUT_ROW_START_INVALID},
        {BRANCHCUT_NO_QUEUE, BRANCHCUT_ROW_MEMORY},
        {BRANCHCUT_ABORTED, BRANCHCUT_ROW_ABORTED},
        {BRANCHCUT_MASK_MISFIT, BRANCHCUT_ROW_WRITE},
    };
    // The table is searched in order and the first matching code gives the row.
    for (const Row& r : kRows)
        if (r.code == code)
            return r.row;
    // A code not listed falls back to the same row as success and BRANCHCUT_MASK_MISFIT.
    return BRANCHCUT_ROW_WRITE;
}
