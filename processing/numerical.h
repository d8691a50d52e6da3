// Small numerical routines on plain arrays and row matrices: the chord
// integrals of the Abel projection matrix, the Cholesky factorisation and
// solve, the ray sum through a square grid of unit cells, and the cubic
// spline that smooths a clicked polyline.
#pragma once

// Closed-form chord integrals from which the Abel inversion builds its
// projection matrix.  With P = a^3/3 - a^2 b + a b^2 and
// alpha(x) = arcsin sqrt(x / a), c = a (and d = c) are exact equality
// tests that select the limiting forms; a chord end of 0 in the pair
// integral takes the limit of its logarithmic term.
double AbelChordIntegral(double a, double b, double c);
double AbelChordIntegralLog(double a, double b, double c);
double AbelChordIntegralPair(double a, double b, double c, double d);

// The same integrals from the terms of their arcsine bounds made once for
// a chord end a (a >= c), so that a matrix of integrals over many pairs of
// bounds takes the square roots and arc sines of each bound once; logA is
// ln a.  Equal to the forms above to the last bit.
struct ChordBound {
    double c;      // the bound
    double sc;     // sqrt c
    double sac;    // sqrt(a - c)
    double alpha;  // arcsin sqrt(c / a)
    double r;      // sqrt c sqrt(a - c)
};
ChordBound AbelChordBound(double a, double c);
double AbelChordIntegral(double a, double b, const ChordBound& c);
double AbelChordIntegralLog(double a, double logA, double b, const ChordBound& c);
double AbelChordIntegralPair(double a, double logA, double b, const ChordBound& c,
                             const ChordBound& d);
// The pair integral for count values of b at once, out[i] equal to
// AbelChordIntegralPair(a, logA, b[i], c, d) to the last bit: its
// logarithms, which do not depend on b, are taken once.
void AbelChordIntegralPairs(double a, double logA, const double* b, int count,
                            const ChordBound& c, const ChordBound& d, double* out);

// Factorises the symmetric positive definite n x n matrix in place as
// A = U^T U, U in the upper triangle (the lower triangle is not touched).
// False, after a protocol message, when the matrix is not positive
// definite.
bool choldc(double** a, int n);

// Solves U^T U x = b with the factor left by choldc.
void CholeskySolve(const double* const* u, const double* b, int n, double* x);

// Moves (u, v) along the direction (du, dv) to the first side met of the
// box with low corner (lu, lv) and size (wu, wv); a zero component means no
// motion along that axis.  Returns the length of the move.
double RayStep(double& u, double& v, double du, double dv, double lu, double lv, double wu,
               double wv);

// The line integral along a ray through a square grid of unit cells with
// centres at -c..c in both directions: the ray at angle theta passes at the
// signed distance s from the centre with direction (-sin theta, cos theta);
// u selects the grid row and v the column.  Cell (i, j) is read at row and
// column i + g, j + g of a larger grid, or i + c, j + c when g is -1.
// Per segment the lists (when not null) receive the row and column read
// and the length in the cell; the row list ends with 9.99e99, so the lists
// need room for 4c + 2 entries.  last receives the number of segments
// minus one (-1 for a ray that misses the grid).
double RayGridSum(const double* const* grid, int g, int c, double theta, double s,
                  double* rows, double* cols, double* lengths, int* last);

// The value that ends the row list of RayGridSum.
constexpr double RAY_LIST_END = 9.99e99;

// The not-a-knot cubic spline of the b node values over the rising node
// parameters t (t[0] = 0), computed in single precision and sampled at c
// parameters spaced evenly from 0 to t[b - 1]; each sample is truncated
// toward zero.  False for b < 4, b >= 2000, c < 4, or parameters that do
// not rise.
bool PolylineSpline(const int* values, const float* t, int b, int c, int* samples);
