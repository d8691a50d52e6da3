/*
 * Determines a step function of fringe orders for a wrapped phase field, applies it, and renders
 * synthetic fringe images. The 2D scan splits the field or a rectangle into four quadrants around
 * the start pixel. ScanUnwrapQuadrant reads each column into ColumnBuffers, derives orders along
 * the column and across from the previous one, and writes them back into O. The spiral scan walks
 * square rings from SpiralRingPoints, voting each pixel through CollectNeighbourOrders,
 * PredictOrder and MajorityOrder. O is the shared state throughout: each pass reads orders that
 * earlier pixels, quadrants or rings wrote, and AddFringeOrders only means something after a scan
 * has filled it.
 */
#include "processing/scanunwrap.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

namespace {

const double kPi = 3.141592653589793;
// The two codes of a step-function byte; every other value 1..254 is an order.
const int kUndetermined = 0;
const int kExcluded = 255;
// The phase that a masked pixel reads as.
const double kMaskedPhase = 255.0;

bool IsMasked(const unsigned char* mask, int W, int x, int y)
{
    // A null mask masks nothing; the bit index y W + x follows the mask layout.
    return mask && GetMaskBit(mask, unsigned(y) * unsigned(W) + unsigned(x));
}

bool IsDetermined(int order)
{
    return order != kUndetermined && order != kExcluded;
}

// A byte holds the orders 1..254 besides its two codes; an order beyond
// them (more than 126 fringes away from 127) is left undetermined rather
// than wrapped into a code or onto a wrong order.
int Representable(int order)
{
    return order >= 1 && order <= 254 ? order : kUndetermined;
}

bool IsInvalidPhase(double v)
{
    // Both a masked pixel and a value IsValid refuses stop a walk and mark the pixel excluded.
    return v == kMaskedPhase || !IsValid(v);
}

// From a known pixel of phase a and order n to the phase b: a rise of more
// than T is one fringe down, a fall of more than T one fringe up.
int ScanJump(double a, double b, int n, double T)
{
    // Example with T = pi: ScanJump(3.0, -3.0, 127, T) finds -3.0 below 3.0 - pi, so the phase
    // wrapped past +pi and the order becomes 128.
    if (b > a + T)
        return Representable(n - 1);
    if (b < a - T)
        return Representable(n + 1);
    return n;
}

// The spiral scan's rule counts a step of exactly T.
int SpiralJump(double difference, int n, double T)
{
    // difference is P(pixel) - P(neighbour); with T = pi a difference of -6.0 gives n + 1. Unlike
    // ScanJump, the result is not clamped here; PredictOrder does that after the vote.
    if (difference <= -T)
        return n + 1;
    if (difference >= T)
        return n - 1;
    return n;
}

int RowStep(int from, int to)
{
    return to >= from ? 1 : -1;
}

int SegmentLength(int from, int to)
{
    // Example: from 5 to 2 gives step -1 and length 4, the rows 5, 4, 3, 2.
    return (to >= from ? to - from : from - to) + 1;
}

// The five column buffers of one quadrant.
struct ColumnBuffers {
    // values and orders hold the current column, the previous* pair the column before; the
    // quadrant swaps the pairs per column instead of copying.
    double* values = nullptr;
    double* previousValues = nullptr;
    int* orders = nullptr;
    int* previousOrders = nullptr;
    // The orders O held for the current column before it is rewritten.
    int* stored = nullptr;

    explicit ColumnBuffers(int n)
    {
        // Any failed allocation leaves its pointer null; IsOk reports it, and the destructor still
        // frees the rest, since delete[] of null does nothing.
        values = new (std::nothrow) double[size_t(n)];
        previousValues = new (std::nothrow) double[size_t(n)];
        orders = new (std::nothrow) int[size_t(n)];
        previousOrders = new (std::nothrow) int[size_t(n)];
        stored = new (std::nothrow) int[size_t(n)];
    }
    // Copying would free the same arrays twice.
    ColumnBuffers(const ColumnBuffers&) = delete;
    ColumnBuffers& operator=(const ColumnBuffers&) = delete;
    ~ColumnBuffers()
    {
        delete[] values;
        delete[] previousValues;
        delete[] orders;
        delete[] previousOrders;
        delete[] stored;
    }
    bool IsOk() const { return values && previousValues && orders && previousOrders && stored; }
};

} // namespace

// ---- 2D scan -------------------------------------------------------------------

void ReadPhaseColumn(double** P, const unsigned char* mask, int W, int x, int from, int to,
                     double* values)
{
    // values must hold SegmentLength(from, to) entries.
    int step = RowStep(from, to), n = SegmentLength(from, to);
    for (int i = 0, y = from; i < n; ++i, y += step)
        values[i] = IsMasked(mask, W, x, y) ? kMaskedPhase : P[y][x];
}

void ReadOrderColumn(unsigned char** O, int x, int from, int to, int* orders)
{
    int step = RowStep(from, to), n = SegmentLength(from, to);
    for (int i = 0, y = from; i < n; ++i, y += step)
        orders[i] = O[y][x];
}

void WriteOrderColumn(unsigned char** O, int W, int x, int from, int to, const unsigned char* mask,
                      const int* orders)
{
    int step = RowStep(from, to), n = SegmentLength(from, to);
    for (int i = 0, y = from; i < n; ++i, y += step)
        if (!IsMasked(mask, W, x, y))
            O[y][x] = (unsigned char)orders[i];
}

int ScanUnwrapQuadrant(double** P, unsigned char** O, const unsigned char* mask, int W, int xs, int ys,
                       int xc, int yc, int startOrder, double T)
{
    const int dx = xc >= xs ? 1 : -1;
    const int dy = RowStep(ys, yc);
    // n counts the steps, so the buffers hold n + 1 rows; ys = 3, yc = 0 gives dy = -1 and rows 3,
    // 2, 1, 0.
    const int n = SegmentLength(ys, yc) - 1;
    ColumnBuffers b(n + 1);
    // The destructor frees whatever was allocated before the -1 return.
    if (!b.IsOk())
        return -1;
    double* V = b.values;
    double* Vp = b.previousValues;
    int* S = b.orders;
    int* Sp = b.previousOrders;
    int* D = b.stored;

    // The start column, walked from the start row.  Past an excluded pixel
    // the walk has nothing to go on: the rest keeps what is stored.
    ReadPhaseColumn(P, mask, W, xs, ys, yc, V);
    S[0] = startOrder;
    for (int i = 1; i <= n; ++i) {
        if (IsInvalidPhase(V[i])) {
            S[i] = kExcluded;
            continue;
        }
        if (S[i - 1] == kExcluded) {
            // Copies the stored orders of rows i..n into S and stops the walk; the loop below then
            // marks the invalid ones among them as excluded again.
            ReadOrderColumn(O, xs, ys + i * dy, yc, S + i);
            break;
        }
        // Once undetermined, every later pixel of the walk stays undetermined until an exclusion
        // hands over to stored orders.
        S[i] = S[i - 1] == kUndetermined ? kUndetermined : ScanJump(V[i - 1], V[i], S[i - 1], T);
    }
    for (int i = 1; i <= n; ++i)
        if (IsInvalidPhase(V[i]))
            S[i] = kExcluded;
    WriteOrderColumn(O, W, xs, ys, yc, mask, S);

    // Every further column from its neighbour before it and from the pixel
    // before it in the column; where neither is known the stored order
    // stays.
    for (int x = xs + dx; dx > 0 ? x <= xc : x >= xc; x += dx) {
        // Read before the column is overwritten, so orders left by an earlier quadrant or by the
        // caller survive where neither neighbour helps.
        ReadOrderColumn(O, x, ys, yc, D);
        std::swap(V, Vp);
        std::swap(S, Sp);
        ReadPhaseColumn(P, mask, W, x, ys, yc, V);
        // The first row has no pixel before it in the column and uses only the neighbour across.
        if (IsInvalidPhase(V[0]))
            S[0] = kExcluded;
        else if (!IsDetermined(Sp[0]))
            S[0] = D[0];
        else
            S[0] = ScanJump(Vp[0], V[0], Sp[0], T);
        for (int i = 1; i <= n; ++i) {
            // A pixel after an excluded one takes the stored order; after an undetermined one it
            // has nothing.
            int along = IsDetermined(S[i - 1]) ? ScanJump(V[i - 1], V[i], S[i - 1], T)
                        : S[i - 1] == kExcluded ? D[i]
                                                : kUndetermined;
            int across = IsDetermined(Sp[i]) ? ScanJump(Vp[i], V[i], Sp[i], T)
                         : Sp[i] == kExcluded ? D[i]
                                              : kUndetermined;
            // Examples: along 128 and across 128 give 128; along 128 and across 127 give 0; along
            // 0 and across 127 give 127.
            if (along == across)
                S[i] = along;
            else if (along != kUndetermined && across != kUndetermined)
                S[i] = kUndetermined;  // contradictory
            else
                S[i] = along != kUndetermined ? along : across;
            // Exclusion is applied after the vote so an invalid pixel never keeps a voted order.
            if (IsInvalidPhase(V[i]))
                S[i] = kExcluded;
        }
        WriteOrderColumn(O, W, x, ys, yc, mask, S);
    }
    return 0;
}

int ScanUnwrapOrders(double** P, unsigned char** O, int W, int H, const unsigned char* mask, int xs,
                     int ys, double T)
{
    if (xs < 0 || ys < 0 || xs >= W || ys >= H)
        return -2;
    // Every quadrant includes the start row and column, so quadrants two to four walk again over
    // pixels an earlier one wrote and see its orders as stored values.
    const int corners[4][2] = {{0, H - 1}, {0, 0}, {W - 1, H - 1}, {W - 1, 0}};
    for (const auto& corner : corners)
        if (ScanUnwrapQuadrant(P, O, mask, W, xs, ys, corner[0], corner[1], kStartOrder, T) == -1)
            return -1;
    return 0;
}

int ScanUnwrapOrdersInRect(double** P, unsigned char** O, int W, int x0, int y0, int x1, int y1,
                           const unsigned char* mask, int xs, int ys, int startOrder, double T)
{
    // Representable refuses 0, 255 and anything outside 1..254 as a start order.
    if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= W || xs < x0 || xs > x1 || ys < y0 ||
        ys > y1 || Representable(startOrder) == kUndetermined)
        return -2;
    // Masked pixels are cleared too; the quadrants never write them afterwards.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            O[y][x] = kUndetermined;
    const int corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
    for (const auto& corner : corners)
        if (ScanUnwrapQuadrant(P, O, mask, W, xs, ys, corner[0], corner[1], startOrder, T) == -1)
            return -1;
    return 0;
}

// ---- Spiral scan ---------------------------------------------------------------

bool IsInsideRect(int x, int y, int x0, int y0, int x1, int y1)
{
    return x0 < x && x < x1 && y0 < y && y < y1;
}

void SpiralRingPoints(RingPoint* points, int k, int cx, int cy)
{
    // Example k = 5, d = 2: 3 points down the right side, 4 along the bottom, 4 up the left, 4
    // along the top and 1 more on the right, 16 = 4 (k - 1) in all; points must hold that many.
    const int d = (k - 1) / 2;
    int i = 0;
    for (int y = cy; y <= cy + d; ++y)
        points[i++] = {cx + d, y};
    for (int x = cx + d - 1; x >= cx - d; --x)
        points[i++] = {x, cy + d};
    for (int y = cy + d - 1; y >= cy - d; --y)
        points[i++] = {cx - d, y};
    for (int x = cx - d + 1; x <= cx + d; ++x)
        points[i++] = {x, cy - d};
    for (int y = cy - d + 1; y < cy; ++y)
        points[i++] = {cx + d, y};
}

void CollectNeighbourOrders(NeighbourOrder* items, int* count, double** P, unsigned char** O, int x,
                            int y)
{
    static const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    int n = 0;
    for (const auto& o : offsets) {
        int nx = x + o[0], ny = y + o[1];
        // No bounds check: the callers pass only pixels strictly inside a rectangle lying within
        // the field, so all eight neighbours exist.
        int order = O[ny][nx];
        if (IsDetermined(order))
            items[n++] = {P[y][x] - P[ny][nx], order};
    }
    *count = n;
}

int MajorityOrder(const int* candidates, int count, int ringSize)
{
    if (count <= 0)
        return kUndetermined;
    int largest = 0, choice = kUndetermined;
    for (int i = 0; i < count; ++i) {
        int group = 0;
        for (int j = 0; j < count; ++j)
            if (candidates[j] == candidates[i])
                ++group;
        // With >= a tie goes to the group seen last: {127, 128, 128, 127} has four groups of 2 and
        // picks 127, which four candidates then refuse, since they need four alike.
        if (group >= largest) {
            largest = group;
            choice = candidates[i];
        }
    }
    // A single neighbour is trusted only next to the start; further out a
    // vote needs agreement.
    if (count == 1)
        return ringSize == 3 ? choice : kUndetermined;
    if (count <= 3)
        return largest >= 2 ? choice : kUndetermined;
    if (count <= 5)
        return largest >= 4 ? choice : kUndetermined;
    return choice;
}

int PredictOrder(const NeighbourOrder* items, int count, double T, int ringSize)
{
    if (count <= 0)
        return kUndetermined;
    int candidates[8];
    // candidates holds at most eight; CollectNeighbourOrders never yields more.
    if (count > 8)
        count = 8;
    for (int i = 0; i < count; ++i)
        candidates[i] = SpiralJump(items[i].difference, items[i].order, T);
    // A jump to 0 or 255, such as order 254 with difference -4.0 and T = pi, becomes undetermined
    // rather than a code.
    return Representable(MajorityOrder(candidates, count, ringSize));
}

int SpiralUnwrapOrdersInRect(double** P, unsigned char** O, const unsigned char* mask, int W, int H,
                             int x0, int y0, int x1, int y1, int xs, int ys, double T, int startOrder)
{
    if (x0 < 0 || y0 < 0 || x1 >= W || y1 >= H || !IsInsideRect(xs, ys, x0, y0, x1, y1) ||
        Representable(startOrder) == kUndetermined)
        return -2;
    // Orders of 255 from an earlier pass stay excluded, and the rectangle's border is never
    // touched.
    for (int y = y0 + 1; y < y1; ++y)
        for (int x = x0 + 1; x < x1; ++x)
            if (!IsMasked(mask, W, x, y) && O[y][x] != kExcluded)
                O[y][x] = kUndetermined;
    if (!IsMasked(mask, W, xs, ys))
        O[ys][xs] = (unsigned char)startOrder;

    // f is the largest distance from the start to a side; rings up to size 2 f + 1 reach every
    // side, and 8 f points cover the largest ring. Example: xs = 10 in 0..30, ys = 5 in 0..12
    // gives f = 20, rings 3..41.
    int f = xs - x0;
    for (int side : {x1 - xs, ys - y0, y1 - ys})
        if (side > f)
            f = side;
    RingPoint* points = new (std::nothrow) RingPoint[8 * size_t(f)];
    if (!points)
        return -1;

    bool reversed = false;
    int repeats = 0, previous = 0;
    for (int k = 3; k <= 2 * f + 1;) {
        SpiralRingPoints(points, k, xs, ys);
        const int n = 4 * (k - 1);
        int undetermined = 0;
        for (int j = 0; j < n; ++j) {
            const RingPoint& p = points[reversed ? n - 1 - j : j];
            if (!IsInsideRect(p.x, p.y, x0, y0, x1, y1) || IsMasked(mask, W, p.x, p.y) ||
                O[p.y][p.x] == kExcluded)
                continue;
            // An invalid phase gives no difference to vote with.
            if (!IsValid(P[p.y][p.x])) {
                O[p.y][p.x] = kExcluded;
                continue;
            }
            NeighbourOrder items[8];
            int count;
            CollectNeighbourOrders(items, &count, P, O, p.x, p.y);
            // Written at once, so later pixels of the same ring already vote with this order.
            int order = PredictOrder(items, count, T, k);
            O[p.y][p.x] = (unsigned char)order;
            if (order == kUndetermined)
                ++undetermined;
        }
        // A ring that left pixels undetermined is passed again the other
        // way round while each pass determines more; eight repeats in all
        // end the repeating for the rest of the scan.
        if (repeats < 8 && undetermined > 0 && (repeats == 0 || undetermined < previous)) {
            reversed = !reversed;
            ++repeats;
        } else {
            // After the eighth repeat, repeats stays at 8 and no further ring is passed again.
            if (repeats < 8)
                repeats = 0;
            k += 2;
        }
        // Example: a ring leaving 10 undetermined is passed back, leaving 6, passed again, and if
        // 6 remain it is finished and k grows.
        previous = undetermined;
    }
    delete[] points;
    return 0;
}

int SpiralUnwrapOrders(double** P, unsigned char** O, const unsigned char* mask, int W, int H, int xs,
                       int ys, double T)
{
    // A field narrower or lower than 3 pixels has no strictly inner start, so -2.
    if (!IsInsideRect(xs, ys, 0, 0, W - 1, H - 1))
        return -2;
    // This also clears 255 orders of earlier runs; the field's border rows and columns stay 0,
    // since no ring pixel there is determined.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!IsMasked(mask, W, x, y))
                O[y][x] = kUndetermined;
    return SpiralUnwrapOrdersInRect(P, O, mask, W, H, 0, 0, W - 1, H - 1, xs, ys, T, kStartOrder);
}

// ---- Applying the step function and fringe images ------------------------------

double** AddFringeOrders(double** P, unsigned char** O, int W, int H)
{
    double** out = NewDoubleMatrix(H, W);
    if (!out)
        return nullptr;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            out[y][x] = IsDetermined(O[y][x]) ? P[y][x] + (2 * O[y][x] - 254) * kPi : theInvalidValue;
    return out;
}

unsigned char** PhaseToFringeImage(double** P, int W, int H, unsigned char m, unsigned char M,
                                   double c, double offsetDegrees)
{
    double mean, amplitude;
    if (M != 0) {
        // Example: m = 20, M = 220 give mean 120 and amplitude 100.
        mean = (m + M) / 2.0;
        amplitude = (M - m) / 2.0;
    } else {
        // The mean m / (1 - c) grows without bound as the visibility nears 1.
        if (!(c < 1.0))
            return nullptr;
        // Example: m = 50, c = 0.5 give mean 100 and amplitude 50, a swing from 50 to 150, so m
        // stays the minimum grey.
        mean = m / (1.0 - c);
        amplitude = c * m / (1.0 - c);
    }
    const double phi0 = offsetDegrees * kPi / 180.0;
    unsigned char** out = NewByteMatrix(H, W);
    if (!out)
        return nullptr;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            double grey = amplitude * sin(P[y][x] + phi0) + mean;
            // Grey values are truncated and saturate at black and white.
            grey = IsValid(grey) ? trunc(grey) : 0.0;
            out[y][x] = (unsigned char)(grey < 0.0 ? 0.0 : grey > 255.0 ? 255.0 : grey);
        }
    }
    return out;
}
