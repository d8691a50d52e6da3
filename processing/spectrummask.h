// Spectral filtering and the Fourier-transform fringe method on the packed
// spectrum of RealFFT2D (a W x H real field: W columns, R rows).
//
// A spectrum mask is a bit mask over the centred frequency grid of the
// displayed spectrum; a set bit removes a frequency, a clear bit keeps it
// ("open").  Two grid layouts exist, told apart by the byte count:
//   +1  (W+1) x (H+1) points, with the Nyquist frequencies;
//   -1  (W-1) x (H-1) points, without them.
// With gw = W + sign, gh = H + sign, cx = gw / 2 and cy = gh / 2, grid point
// (u, v), bit v*gw + u, stands for the frequency (u - cx, v - cy): the
// vertical frequency grows downwards.  The coefficient of a negative
// horizontal frequency is the conjugate of F(-k, -j).
//
// H always follows from W and R as W*R / (W + 2).  Every allocating kernel
// returns null when memory runs out, having freed what it had taken, and
// when W and H are not sizes that RealFFT2D takes (IsRealFFT2DSize).
#pragma once

#include "processing/fft.h"

#include <cstddef>

// Codes of CheckSpectrumMask.
enum SpectrumMaskCode {
    MASK_OK = 0,
    MASK_NOT_POWER_OF_TWO = 1,  // also a side of 1
    MASK_WRONG_SIZE = 3,
    MASK_SIDEBAND_CENTRE_OPEN = 5,
    MASK_SIDEBAND_NOT_HALF_PLANE = 7,
    MASK_FILTER_NOT_SYMMETRIC = 9,
    MASK_FILTER_REMOVES_ZERO = -123,
};

// Rows of the packed spectrum of a W x H field: H + 2H / W, plus 1 when
// 2H < W; 1 (which no valid size gives) when W or H is not a power of two
// or is 1.
unsigned PackedSpectrumRows(unsigned W, unsigned H);

// The packed spectrum (PackedSpectrumRows(W, H) rows of W doubles, a new
// matrix of NewDoubleMatrix) of an image or a double field of H rows of W.
double** ForwardFFTByte(unsigned char** rows, unsigned W, unsigned H);
double** ForwardFFTDouble(double** rows, unsigned W, unsigned H);

// +1 when byteCount is that of the layout with the Nyquist frequencies,
// else -1.
int SpectrumMaskSign(size_t byteCount, unsigned H, unsigned W);

// Checks a mask against the spectrum it is meant for.  mode 1: a filter
// mask, which must be point-symmetric; any other mode: a sideband mask,
// whose open points must lie within one half-plane, centre excluded.
int CheckSpectrumMask(unsigned W, unsigned R, const unsigned char* mask, size_t byteCount, int mode);

// A new R x W matrix: the packed spectrum with every removed coefficient
// zero.  nyquist +1 keeps the Nyquist frequencies where the mask keeps
// them (and all of them with the layout that has none), -1 removes them.
double** MaskSpectrumCoefficients(double** rows, unsigned W, unsigned R, const unsigned char* mask,
                                  int layoutSign, int nyquist);

// A new R x W matrix whose rows 0..H-1 hold the real field of the masked
// spectrum, multiplied by W*H/2.  Null also when byteCount fits neither
// layout.
double** InverseFFTMasked(double** rows, unsigned W, unsigned R, const unsigned char* mask,
                          size_t byteCount, int nyquist);

// A new matrix of H rows of W complex values (2W doubles): the full
// spectrum in wrap-around order, zero except at the open points of the mask.
double** ExtractSideband(double** rows, unsigned W, unsigned H, const unsigned char* mask,
                         int layoutSign);

// The wrapped phase (-pi..pi) of the open sideband, a new H x W matrix.
// Where the sideband's field is zero the phase is 0 and bit y*W + x of
// validity is set (other bits are left as they are; a null validity mask
// is not marked).  Null also when byteCount fits neither layout.
double** SidebandPhase(double** rows, unsigned W, unsigned R, const unsigned char* mask, size_t byteCount,
                       unsigned char* validity);
