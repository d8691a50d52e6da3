// Small numeric routines shared by the field and array operations and the
// kernels: bits in byte buffers, cleared row matrices, an LU solver, random
// generators, the cubic spline and the wrapping of phase differences.
//
// Everything works on plain pointers; memory shortage gives a null result
// or -1, never an exception.
#pragma once

#include <cstddef>

// ---- Bits ------------------------------------------------------------------
// Bit k lives in byte k / 8, bit k & 7, least significant first: the layout
// of the bit masks of fields and spectra.

// Inline: the unwrappers and mask operations test bits in their inner loops.
inline int GetMaskBit(const unsigned char* buffer, size_t k)
{
    return (buffer[k >> 3] >> (k & 7)) & 1;
}
inline unsigned char* SetMaskBit(unsigned char* buffer, size_t k)
{
    buffer[k >> 3] = (unsigned char)(buffer[k >> 3] | (1u << (k & 7)));
    return buffer;
}
inline unsigned char* ClearMaskBit(unsigned char* buffer, size_t k)
{
    buffer[k >> 3] = (unsigned char)(buffer[k >> 3] & ~(1u << (k & 7)));
    return buffer;
}

// ---- Angles ----------------------------------------------------------------

// Arc tangent of y / x in -pi..pi, evaluated in extended precision.
double Atan2(double y, double x);

// a - b brought into -pi..pi by at most one step of 2 pi; the ends -pi and
// pi stay as they are.
double WrapPhaseDifference(double a, double b);

// ---- Apodisation windows ---------------------------------------------------

// The weight of sample i of n of a separable apodisation window that falls
// to zero at both ends: type 1 Hann, 2 triangle, any other parabola.  The
// centre (n - 1) / 2 is taken in floating point, between two samples for
// even n, so the window is symmetric; a single sample keeps the weight 1.
double WindowWeight(int type, int i, int n);

// ---- Cleared allocation ----------------------------------------------------
// Row matrices: an array of row pointers into one block of rows x cols
// elements cleared to zero (row i starts cols elements after row i - 1).
// Null when a size is <= 0 or memory runs out.

double** NewDoubleMatrix(int rows, int cols);
void DeleteDoubleMatrix(double** m);
unsigned char** NewByteMatrix(int rows, int cols);
void DeleteByteMatrix(unsigned char** m);
int** NewIntMatrix(int rows, int cols);
void DeleteIntMatrix(int** m);

// n doubles cleared to 0.0; null when n <= 0 or memory runs out.
double* NewDoubles(int n);
void DeleteDoubles(const void* p);

// ---- Linear equations ------------------------------------------------------
// n x n row-pointer matrices, 0-based.

// Crout's LU decomposition with implicit scaling and partial pivoting, in
// place.  index[j] receives the pivot row of column j, parity +1 or -1 by
// the number of row exchanges.  A zero pivot is replaced by 1e-50, so a
// singular matrix is not reported.  -1 when memory runs out, else 0.
int LuDecompose(double** a, int n, int* index, double* parity);
// Solves with the factors of LuDecompose; b becomes the solution.
void LuBackSubstitute(double** a, int n, const int* index, double* b);
// Decomposes a and solves for b in place; -1 when memory runs out, else 0.
int LuSolve(double** a, double* b, int n);

// ---- Random generators -----------------------------------------------------
// Each keeps its own program-wide state; the caller owns the seed word.
// A seed <= 0 (or the first call) starts the sequence anew.

// Park and Miller's minimal standard generator with a shuffle table; a value
// in (0, 0.9999998807907104].
double RandomParkMiller(int* seed);
// L'Ecuyer's combined generator with a shuffle table; a value in
// (0, 0.9999998807907104].
double RandomLecuyer(int* seed);
// RandomLecuyer on a program-wide seed taken once from the clock.
double RandomUniform();
// The pseudo-DES hash of the 64-bit word (left, right), in 32-bit arithmetic.
void PseudoDesHash(unsigned* left, unsigned* right);
// A value in [0, 1) hashed from a key word and a counter: a negative seed
// sets the key to -seed and the counter to 1; each call increments it.
double RandomHashed(int* seed);
// A normal deviate of the given mean and standard deviation.
double RandomGaussian(double mean, double sigma);

// ---- Cubic spline ----------------------------------------------------------
// x ascending.

// Second derivatives y2 of the interpolating cubic spline.  An end slope
// greater than 9.9e29 makes that end natural (second derivative 0).
// -1 when the work vector cannot be had, else 0.
int SplineSecondDerivatives(const double* x, const double* y, int n, double slope1,
                            double slopeN, double* y2);
// The spline's value at t into *result, 0; -1 (result unwritten, protocol
// line) when t falls between two equal abscissae.
int SplineInterpolate(const double* x, const double* y, const double* y2, int n, double t,
                      double* result);

// ---- Others ----------------------------------------------------------------

// Progress callback that shows the percentage in the protocol; always goes on.
int ProtocolPercentCallback(int, int, int, int percent);
// -1 for v >= 1; else 1 when the limit (b, or trunc((1 + v) a / (1 - v))
// when b is 0) is not greater than a, 0 otherwise.
int CheckIntensityRatio(unsigned char a, unsigned char b, double v);
