// The Fourier and cosine transforms of the program, in place on arrays of
// doubles.
//
// Conventions shared by every routine:
// - lengths and dimensions are powers of two; any other size, or one below
//   what a routine needs, is refused and the data are left as they are
//   (the butterflies would run past the end of the data);
// - the 1D routines and ComplexFFTND take 1-based arrays: pass the address
//   of the element before the first value;
// - direction +1 is the forward transform with the positive exponent,
//   X(k) = sum over j of x(j) exp(+2 pi i j k / N); -1 the inverse with
//   exp(-2 pi i j k / N), not normalised: each routine says by which factor
//   forward-then-inverse multiplies the data;
// - complex arrays are interleaved (real, imaginary) pairs.
#pragma once

// True for 1, 2, 4, ...; false for 0 and every other value.
bool IsPowerOfTwo(unsigned n);

// n complex values at data[1..2n]; forward then inverse multiplies by n.
void ComplexFFT(double* data, unsigned n, int direction);

// n real values at data[1..n], n at least 2 (a single value has no
// spectrum to pack).  Forward gives the real spectrum: data[1] = X(0),
// data[2] = X(n/2) (both real), data[2k+1] and data[2k+2] the real and
// imaginary parts of X(k), k = 1 .. n/2-1.  The inverse takes that layout
// back to n real values multiplied by n/2.
void RealFFT(double* data, unsigned n, int direction);

// n values at data[1..n], n at least 2.  Forward (+1): the unnormalised
// type-II cosine transform Y(k) = sum over j of y(j) cos(pi k (j + 1/2) / n);
// inverse (-1) returns n/2 times the data the forward transform was applied
// to; any other direction leaves the data unchanged.
void CosineTransform(double* data, int n, int direction);

// The 2D cosine transform of a field of H rows and W columns (both powers
// of two and at least 2, as for RealFFT2D), in place on rows held in one
// contiguous block as RealFFT2D takes them.  Forward (+1): the type-II
// transform of every row and every column,
// Y(k, l) = sum over x, y of f(x, y) cos(pi k (x + 1/2) / W) cos(pi l (y + 1/2) / H);
// inverse (-1): the type-III transform, which returns W*H/4 times the field
// the forward transform was applied to, as the 1D inverse of every row and
// column does.  The work space is a few rows.  False, with the data
// unchanged, for a refused size or direction or when the work space cannot
// be had.
bool CosineTransform2D(double** rows, unsigned H, unsigned W, int direction);

// True when RealFFT2D takes a field of W columns and H rows: both sides
// powers of two and at least 2.
bool IsRealFFT2DSize(unsigned W, unsigned H);

// The 2D transform of a real field of H rows and W columns (both at least 2)
// held in one contiguous block (rows[0] .. rows[0] + H*W), with the packed
// spectrum of F(k, j) = sum f(x, y) exp(+2 pi i (k x / W + j y / H)):
// row j holds vertical frequency j (j > H/2 standing for j - H), columns 2k
// and 2k+1 the real and imaginary parts of F(k, j) for k = 0 .. W/2-1; the
// horizontal Nyquist column F(W/2, j) is held at nyquist[2j], nyquist[2j+1]
// (2H doubles, usually the rows after row H-1 of the same matrix).  The
// inverse takes that layout back to the real field multiplied by W*H/2; it
// uses the nyquist array as work space.
void RealFFT2D(double** rows, double* nyquist, unsigned H, unsigned W, int direction);

// The complex transform of any number of dimensions: dims[1..ndim] are the
// lengths, the last varying fastest; data[1..] holds the product of them
// complex values.  Forward then inverse multiplies by that product.  A
// product beyond the address range is refused.
void ComplexFFTND(double* data, const unsigned* dims, int ndim, int direction);
