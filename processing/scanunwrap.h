// Phase unwrapping by the 2D scan and the spiral scan.  Neither changes
// the phase: both determine a step function, the number of 2 pi steps to
// add to every pixel of a wrapped phase field (values in -pi..pi), which
// AddFringeOrders applies afterwards.  Also the synthetic fringe image of
// a phase field.
//
// P: the phase, an H x W double row matrix (P[y][x]).
// O: the step function, an H x W byte row matrix, one order per pixel:
//    0 not determined (or contradictory), 255 masked or invalid, n in
//    1..254: the unwrapped phase is P + 2 pi (n - 127).  The orders a byte
//    can hold end there: a pixel that would need more than 126 fringes
//    either way stays undetermined.
// mask: a bit mask over the W x H pixels (bit y*W + x) or null; a set bit
//    excludes the pixel: its phase reads as 255.0 and its order is never
//    written.
// T: the jump threshold, a step of the phase between neighbours larger
//    than T counts as one fringe (pi for a clean wrapped phase).
//
// The kernels return 0, -1 when memory runs out (having freed what they
// took) and -2 for a start point they cannot use.
#pragma once

// The order a start pixel gets unless the caller chooses another.
const int kStartOrder = 127;

// ---- 2D scan -------------------------------------------------------------------
// Columns are scanned one after the other from the start column outwards,
// each from the start row toward a corner; an order comes from the pixel
// before it in its column and from its neighbour in the previous column,
// and two that disagree leave the pixel undetermined.

// The four quadrants from (xs, ys) with the start order 127, toward
// (0, H-1), (0, 0), (W-1, H-1) and (W-1, 0).  Orders already in O are kept
// where the scan meets them.  -2 when the start lies outside the field.
int ScanUnwrapOrders(double** P, unsigned char** O, int W, int H, const unsigned char* mask, int xs,
                     int ys, double T);
// The same within the rectangle x0..x1, y0..y1 (inclusive), whose orders
// are first set to 0; the caller keeps the rectangle's rows inside the
// field.  -2 when the start lies outside the rectangle or the start order
// cannot be stored.
int ScanUnwrapOrdersInRect(double** P, unsigned char** O, int W, int x0, int y0, int x1, int y1,
                           const unsigned char* mask, int xs, int ys, int startOrder, double T);
// One quadrant: the columns xs .. xc, each from row ys to row yc.
int ScanUnwrapQuadrant(double** P, unsigned char** O, const unsigned char* mask, int W, int xs, int ys,
                       int xc, int yc, int startOrder, double T);

// The phases of column x from row `from` to row `to` (either direction),
// 255.0 for masked pixels.
void ReadPhaseColumn(double** P, const unsigned char* mask, int W, int x, int from, int to,
                     double* values);
// The stored orders of column x from row `from` to row `to`.
void ReadOrderColumn(unsigned char** O, int x, int from, int to, int* orders);
// Writes the orders into column x from row `from` to row `to`, skipping
// masked pixels.
void WriteOrderColumn(unsigned char** O, int W, int x, int from, int to, const unsigned char* mask,
                      const int* orders);

// ---- Spiral scan ---------------------------------------------------------------
// Square rings around the start, each pixel voted by its determined
// neighbours; a ring that leaves pixels undetermined is passed again in the
// other direction while that helps.  Only pixels with all eight neighbours
// inside the field (or strictly inside the rectangle) are determined.

// Every unmasked order set to 0, then the rectangle of the whole field
// with the start order 127.
int SpiralUnwrapOrders(double** P, unsigned char** O, const unsigned char* mask, int W, int H, int xs,
                       int ys, double T);
// -2 unless the start lies strictly inside the rectangle, the rectangle
// inside the field and the start order can be stored.  The orders strictly
// inside the rectangle that are not masked and not 255 are set to 0 first;
// the border keeps its orders.
int SpiralUnwrapOrdersInRect(double** P, unsigned char** O, const unsigned char* mask, int W, int H,
                             int x0, int y0, int x1, int y1, int xs, int ys, double T, int startOrder);

struct RingPoint {
    int x;
    int y;
};

// The 4 (k - 1) points of the square ring of odd size k >= 3 around
// (cx, cy): from (cx + d, cy) down the right side, left along the bottom,
// up the left side, right along the top and down to (cx + d, cy - 1), with
// d = (k - 1) / 2.
void SpiralRingPoints(RingPoint* points, int k, int cx, int cy);
// True when x0 < x < x1 and y0 < y < y1: the border does not count.
bool IsInsideRect(int x, int y, int x0, int y0, int x1, int y1);

// A determined neighbour: P(pixel) - P(neighbour) and the neighbour's order.
struct NeighbourOrder {
    double difference;
    int order;
};

// The determined neighbours of (x, y) (order neither 0 nor 255) in the
// order upper left, upper, upper right, left, right, lower left, lower,
// lower right; at most eight items.
void CollectNeighbourOrders(NeighbourOrder* items, int* count, double** P, unsigned char** O, int x,
                            int y);
// The order voted by the items for a pixel of the ring of size k; 0 when
// undecided.
int PredictOrder(const NeighbourOrder* items, int count, double T, int ringSize);
// The vote over count candidates: one alone counts only in the first ring
// (k = 3), two or three need two alike, four or five need four alike, six
// or more take the largest group (on a tie the group seen last).  0 when
// refused.
int MajorityOrder(const int* candidates, int count, int ringSize);

// ---- Applying the step function and fringe images ------------------------------

// A new H x W matrix (NewDoubleMatrix): P + 2 pi (O - 127) where the order
// is determined, theInvalidValue where it is 0 or 255.  Null when memory
// runs out.
double** AddFringeOrders(double** P, unsigned char** O, int W, int H);

// A new H x W byte matrix (NewByteMatrix): amplitude sin(P + phi0) + mean,
// truncated toward zero and held within 0..255, with phi0 = offset in
// degrees.  With maximum grey M != 0 the grey values swing between m and M;
// with M = 0 the mean is m / (1 - c) and the amplitude c m / (1 - c) for
// the visibility c, which must lie below 1.  A phase that is not finite
// gives 0.  Null when memory runs out or the visibility form is refused.
unsigned char** PhaseToFringeImage(double** P, int W, int H, unsigned char m, unsigned char M,
                                   double c, double offsetDegrees);
