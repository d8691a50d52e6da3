// The kernels of tomographic reconstruction on row matrices: convolution
// back-projection, the algebraic reconstruction technique (ART), the
// forward projection of a square field, the interpolation of a sinogram
// to equidistant angles, and the progress texts of their loops.
//
// Geometry shared by all of them:
// - A projection of p samples (p odd, h = (p - 1)/2) has sample k at the
//   signed detector offset s = k - h; one sample is the unit of length.
//   The projection at angle theta (radians) integrates along the lines
//   x cos(theta) + y sin(theta) = s.
// - A reconstruction grid is square, S = 2 hs + 1 cells of unit size.  In a
//   field (the frame the user sees) element [i][j] is the point
//   (x, y) = (j - hs, hs - i): x to the right, y upwards.  The kernels
//   compute in a working frame W in which W[a][b] is the point
//   (a - hs, b - hs); a field is W turned a quarter turn counter-clockwise.
//
// Sinograms are row matrices of n rows (projections) x p columns; results
// are new row matrices (tMatrix, freed with tFreeMatrix) owned by the
// caller.  A progress handle that is not null stands for an open progress
// window (base/progress.h).
#pragma once

class ProgressFrame;

// ---- Quarter turns and the progress of a projection loop ----

// In place, four elements at a time ring by ring.  Clockwise:
// new[a][b] = old[m - 1 - b][a]; counter-clockwise: new[a][b] =
// old[b][m - 1 - a].  The two are inverse to each other.
void RotateSquareClockwise(double** matrix, int m);
void RotateSquareCounterClockwise(double** matrix, int m);

// The percentage and the three lines (buffers of at least 48 characters)
// of a loop over n projections after projection i, elapsed seconds after
// its start.
void ProjectionProgressText(int n, int i, double elapsed, int* percent, char* line1, char* line2,
                            char* line3);

// ---- Convolution back-projection ----

// The general form of the filter at u = k / L samples in length units,
// before the division by L^2; it reads 0/0 at u = 0 and u = 1.
double FilterTap(double u, double hanning);

// The 2h + 1 taps of the band-limiting filter with the generalised Hamming
// window of parameter hanning (0.5 Hann, 0.54 Hamming, 1 none) at the
// length unit lengthUnit samples.
void ConvolutionKernel(double* taps, double hanning, int lengthUnit, int h);

// filtered[i] = sum over j of values[j] taps[|i - j|], i, j = 0..2h: a new
// array-new vector, null when memory runs out.
double* ConvolveProjection(const double* values, const double* taps, int h);

// Adds the filtered projection i of n (taken at i pi / n) to the working
// frame matrix of half size hs by linear interpolation between samples; a
// pixel whose interpolation would need a sample outside the projection
// receives nothing.
void BackProject(const double* filtered, double** matrix, int h, int hs, int i, int n);

// The size x size reconstruction of the sinogram (projection i at i pi / n
// whatever angle it was stored with), in the field's frame; null when
// memory runs out or the user aborts.  The sinogram is only read.
double** ConvolutionBackProject(const double* const* sinogram, int size, int p, int n,
                                double hanning, int lengthUnit, ProgressFrame** progress);

// ---- Rays through the grid ----

// The capacity that each of the three rows of a ray path needs for a
// traced half size c.
int RayPathCapacity(int c);

// The line x cos(theta) + y sin(theta) = s through the (2c + 1)^2 cells
// centred on -c..c of a working-frame grid (first index x), read at
// grid[x + o][y + o] with o = base, or o = c when base is -1.  Row 0 and 1
// of path receive the grid row and column of every cell crossed, in order
// along the line, row 2 the chord length in it; row 0 ends with
// RAY_LIST_END (processing/numerical.h).  *count receives the number of
// cells; the result is the sum of length x value.  Each path row holds
// RayPathCapacity(c) values.
double RayGridEntry(const double* const* grid, int base, int c, double theta, double s,
                    double* const* path, int* count);

// ---- Forward projection ----

// The n x p ray sums of the central (2h + 1)^2 cells of the S x S field
// (rows in the field's frame) at the angles (radians): row i holds the
// projection at angles[i], sample k the line at offset k - h.  The field is
// only read.  Null when memory runs out, the user aborts, an angle is no
// finite number, or p = 1 (no ray of one sample is traced).  p odd,
// p <= S.
double** ForwardProject(const double* const* field, int S, int p, int n, const double* angles,
                        ProgressFrame** progress);

// ---- Algebraic reconstruction ----

struct ARTParameters {
    double relaxation = 1;           // RP, 0 < RP <= 1
    int adjustmentIteration = 0;     // RP until this iteration, then adaptive
    int maximumIterations = 1;
    double minimumCorrection = 0;    // stop when Q <= this
    double minimumIterationError = 0;  // stop when 0 <= E <= this
    int smoothingSize = 0;           // 0 or odd >= 3
    double smoothingPercentage = 0;  // 0..100
    bool limitCorrection = false;
    double lowerLimit = 0;
    double upperLimit = 0;
    bool zeroCorrection = false;
    double weighting = 1;            // g, 0..1
};

// The visiting order of the projections: 0, m, 1, m + 1, ... with
// m = (n + 1)/2, so that successive projections lie about a quarter turn
// apart.  order receives n indices.
void ARTProjectionOrder(int n, int* order);

// Adds correction x length to every cell of the path (grid indices as
// RayGridEntry writes them); with limit each updated cell is clamped to
// lower..upper.
void ARTApplyCorrection(double** grid, const double* const* path, double correction, bool limit,
                        double lower, double upper);
// Sets every cell of the path to 0.
void ARTZeroRay(double** grid, const double* const* path);

// One pass over the size x size grid in row order, each cell replaced by
// the weighted mean of itself (weight 1.5) and its neighbours within the
// c x c window that differ from it by less than percentage % of the
// grid's range (weight 1 / distance).  Cells already replaced count with
// their new values.
void ARTSelectiveSmoothing(double** grid, int size, int c, double percentage);

// The percentage and the six progress lines (buffers of at least 48
// characters) after projection j of iteration it; A is the mean smoothing
// time per iteration, Q and E the correction value and the iteration
// error.  Lines 5 and 6 are written only after the last projection of an
// iteration and otherwise keep their text.
void ARTProgressText(int it, int j, int maximumIterations, int n, double elapsed, double A,
                     double Q, double E, int* percent, char* const lines[6]);

// The state of a run that the corrections of one projection read and
// change.
struct ARTRun {
    double** grid = nullptr;      // working frame, size x size
    const double* const* sinogram = nullptr;
    double** v = nullptr;         // per-ray correction terms, n x p
    double** path = nullptr;      // three rows of RayPathCapacity(hs)
    const double* angles = nullptr;
    int hs = 0, h = 0;
    double maxAbs = 0;
    ARTParameters parameters;
};

// The corrections of all S rays of projection r in iteration it; returns
// the sum of the squares of the image corrections above 1e-10.
double ARTCorrectProjection(ARTRun& run, int r, int it);

// Iterates the grid (size x size, the field's frame, changed in place)
// towards the sinogram (n x p, angles in radians).  1 when done, also
// after an abort (the grid as after the aborted iteration) and for a grid
// of one cell, which no ray crosses (the grid as it was); 0 when working
// memory cannot be had and -1 when an angle is no finite number, the grid
// then as it was.
int ARTReconstruct(double** grid, const double* const* sinogram, int size, int p, int n,
                   const double* angles, const ARTParameters& parameters,
                   ProgressFrame** progress);

// ---- Interpolation of a sinogram ----

// The n target rows at targetAngles from the d source rows at the
// ascending sourceAngles (radians), linear between the neighbouring source
// angles; a projection at theta + pi is the one at theta read backwards,
// which closes the half turn at both ends.  Where that wrap interval has
// length 0 a target in it takes the mean of its two neighbours.  1 (no
// working memory is needed).
int InterpolateSinogram(int d, int n, int p, const double* const* source, double** target,
                        const double* sourceAngles, const double* targetAngles);
