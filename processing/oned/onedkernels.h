// The kernels behind the editing of 1D data: reversing, mirroring one side
// of a profile, averaging both sides about a centre, the centre of the
// magnitudes, tilt removal, resampling by piecewise cubics and filling
// invalid samples by a natural spline.
//
// They work on plain vectors of doubles.  A kernel that builds a new vector
// allocates it with NewDoubles (the caller frees it with DeleteDoubles or
// hands it to a DoubleArray) and returns null when memory runs out or its
// input cannot give a result.  Index arguments are sample indices that the
// caller keeps inside the vector: every kernel reads the sample at its last
// index.
#pragma once

// Reverses the n values in place; returns v.
double* ReverseDoubles(double* v, int n);

// 2 (b - a) + 1 values: v[a..b] followed by v[b - 1] down to v[a], so that
// v[b] becomes the middle ("Left Side Only").  0 <= a < b.
double* MirrorLeftSide(const double* v, int a, int b);
// 2 (b - a) + 1 values: v[b] down to v[a + 1], then v[a..b], so that v[a]
// becomes the middle ("Right Side Only").  0 <= a < b.
double* MirrorRightSide(const double* v, int a, int b);

// The centre of the magnitudes over a..b: the sum of |v[i]| i over the sum
// of |v[i]|, taking the samples whose magnitude is valid; NaN when none
// counts or all are zero.
double WeightedCentre(const double* v, int a, int b);

// 2 (c - a) + 1 values symmetric about the middle, which holds v[c]: the
// pair at distance k from the centre becomes the mean of v[c - k] and
// v[c + k] when c + k <= b, else v[c - k] on both sides.  0 <= a < c <= b.
double* AverageSides(const double* v, int a, int c, int b);

// b - a + 1 values: v[a..b] minus the straight line through v[a] and v[b];
// the first and last results are 0.  a < b.
double* SubtractEndLine(const double* v, int a, int b);

// n values: a straight line, fitted by unweighted least squares (index as
// abscissa) to the valid samples before lo and from hi on, is subtracted
// from every sample; the first and last results are 0.  The fit's
// intercept and slope and their standard deviations go to the pointers.
// Null also when fewer than two valid samples lie outside lo..hi - 1, since
// no line is then determined (the outputs are left alone then).
// 0 <= lo < hi <= n.
double* RemoveFittedTilt(const double* v, int n, int lo, int hi, double* intercept, double* slope,
                         double* sigmaIntercept, double* sigmaSlope);

// Piecewise cubics through n points (x ascending), piece i covering
// x[i]..x[i + 1] as A[i] + B[i] x + C[i] x^2 + D[i] x^3 in powers of x
// itself.  The interior pieces 1 .. n - 3 run through the four points
// i - 1 .. i + 2; unless interiorOnly, piece 0 runs through the first three
// points with zero slope at x[0] and piece n - 2 through the last three
// with zero slope at x[n - 1].  Neighbouring pieces meet in value, not in
// slope.  Entry n - 1 is not written, nor anything for n <= 3.
void CubicInterpolationCoefficients(int n, const double* x, const double* y, double* A, double* B,
                                    double* C, double* D, bool interiorOnly);

// m values: the piecewise cubics through the count samples evaluated at
// the positions k (count - 1) / (m - 1); the last value is the last sample.
// Null for m <= 0 and for fewer than four samples, which the cubics do not
// cover.
double* ResampleDoubles(const double* v, int count, int m);

// m values of a natural cubic spline through the valid samples (index as
// abscissa), evaluated at the positions l (count - 1) / (m - 1).  With
// markInvalid exactly 1 the outputs that fall on an invalid sample (the
// position rounded to the nearest index) become theInvalidValue.  Null for
// m < 2 (no step between the positions) and for fewer than two valid
// samples (no spline).
double* InterpolateInvalid(const double* v, int count, int m, int markInvalid);
