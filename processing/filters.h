// Window filters on row matrices: convolution with a filter kernel, the
// median family, the selective and adaptive medians, selective smoothing,
// local contrast enhancement and the substitution of invalid values, plus
// the byte and int resamplers and a few byte-table routines.
//
// Every window filter takes one FilterArgs record by value and works on
// the rectangle x, y, w, h of its source (columns x..x+w-1, rows
// y..y+h-1, inside the source by the caller's check).  The output matrix
// out holds exactly w x h elements, supplied and initialised by the
// caller; output element (c, r) belongs to source element (x+c, y+r).
//
// The common frame:
// 1. A window larger than the rectangle returns -9 and touches nothing.
// 2. The border rule (FitFilterRect...): where the rectangle comes closer
//    to the source's edge than half a window, the whole strip of half a
//    window's rows (columns) is copied unchanged into out, and the part
//    left to filter shrinks by it; a window never reaches outside the
//    source.
// 3. Work buffers, if the filter needs them (-1 when memory runs out).
// 4. repeat passes over the filterable part, row by row from the top,
//    left to right (the rows of a pass are computed on the pool of
//    threads, and written into out in that order: the result is the same
//    for every thread count).  With repeat > 1 the filterable part of out is copied
//    back into the source after every pass, so the source is changed:
//    callers hand over a copy then.  With repeat 1 the source is never
//    written.
// 5. Progress after every row (mode PROGRESS_CHECK, percentage
//    ((pass h + row + 1) 100) / (h repeat) over the filterable height h)
//    when the handle and the frame it points to exist; an abort stops at
//    once and returns 0 without the completion report (PROGRESS_FINISH,
//    100) that ends a full run.
// Return codes: 0 success (also after an abort), -1 no memory, -9 window
// larger than the rectangle.
//
// Invalid values (doubles): valid means finite.  The median-type filters
// rank a NaN whose sign bit is set as the lowest value of every window and
// treat a NaN whose sign bit is clear as the invalid value; infinities
// take part as the extreme values they are, except in the substitution
// filters, where every non-finite value is invalid.  Every NaN that these
// filters leave in out is theInvalidValue.
#pragma once

class ProgressFrame;

// The record of every window filter.  Each filter reads the fields named
// in its comment besides the frame (rows .. h, out, progress).
template <class T>
struct FilterArgs {
    T** rows = nullptr;  // source matrix
    int width = 0;       // W and H of the source
    int height = 0;
    int x = 0;  // rectangle to filter
    int y = 0;
    int w = 0;
    int h = 0;

    // Convolution: coefficient (row r, column c) at index r kw + c; the
    // integral families take shortKernel, the others kernel.
    const short* shortKernel = nullptr;
    const double* kernel = nullptr;
    int kw = 0;
    int kh = 0;
    double factor = 1.0;  // the kernel's factor; the enhancement factor
    double offset = 0.0;  // an int for the byte and int families
    int absolute = 0;     // |S| before the factor
    // Masked convolution: bit y W + x set excludes pixel (x, y).
    const unsigned char* mask = nullptr;

    // Median-type filters: the window's width and height (odd).
    int wx = 0;
    int wy = 0;

    int repeat = 1;
    int minValid = 0;
    int keepInvalid = 0;  // an invalid centre stays invalid
    double limit = 0.0;   // selective median and smoothing
    int relative = 0;     // limit relative to the range of the values
    int strict = 0;       // selective smoothing: one outlier keeps the centre
    // Adaptive median of phase: the centre interval (-c, c], the weights
    // of the class decision, the least change of a pixel.
    double c = 0.0;
    double beta = 0.0;
    double gamma = 0.0;
    double requiredDeviation = 0.0;

    T** out = nullptr;
    ProgressFrame** progress = nullptr;
};

// ---- Border rule -----------------------------------------------------------
// Copies the border strips of the rectangle x, y, w, h into out and
// shrinks the rectangle to its filterable part (hx, hy: half window).
void FitFilterRectByte(unsigned char** rows, int W, int H, int* x, int* y, int* w, int* h,
                       unsigned char** out, int hx, int hy);
void FitFilterRectInt(int** rows, int W, int H, int* x, int* y, int* w, int* h, int** out,
                      int hx, int hy);
void FitFilterRectDouble(double** rows, int W, int H, int* x, int* y, int* w, int* h,
                         double** out, int hx, int hy);

// ---- Convolution -----------------------------------------------------------
// Coefficient (r, c) weights the source pixel at row y - kh/2 + r and
// column x - kw/2 + c.  Sums are exact integers (64 bits) for the byte and
// int families; v = offset + trunc(S factor) is then limited to 0..255
// (bytes) or to 0..INT_MAX (ints).
// Fields: shortKernel or kernel, kw, kh, factor, offset, absolute, repeat.

// S = sum of coefficient x pixel.
int ConvolveIntegerKernelByte(FilterArgs<unsigned char> a);
int ConvolveIntegerKernelInt(FilterArgs<int> a);
// S = sum of trunc(coefficient x pixel).
int ConvolveRealKernelByte(FilterArgs<unsigned char> a);
int ConvolveRealKernelInt(FilterArgs<int> a);
// As the integral kernel over the window pixels whose mask bit is clear;
// a pixel whose own bit is set, or with fewer than minValid clear window
// pixels, is not written.  Fields as above and mask, minValid.
int ConvolveMaskedByte(FilterArgs<unsigned char> a);
int ConvolveMaskedInt(FilterArgs<int> a);
// S factor + offset, S the real sum over the whole window (|S| when
// absolute); an invalid value in the window spreads by arithmetic.
int ConvolveDouble(FilterArgs<double> a);
// Over the valid window pixels only: K factor A / B + offset with A the
// sum of coefficient x value, B the sum of their coefficients and K the
// sum of all coefficients; invalid with fewer than minValid valid pixels
// or B = 0, and with keepInvalid for an invalid centre.  Fields as
// ConvolveDouble and keepInvalid, minValid.
int ConvolveFlexibleDouble(FilterArgs<double> a);

// ---- Medians -----------------------------------------------------------------
// Fields: wx, wy, repeat.  The value at index n/2 of the sorted window.
int MedianFilterByte(FilterArgs<unsigned char> a);
int MedianFilterInt(FilterArgs<int> a);
// Invalid when the window holds an invalid value.
int MedianFilterDouble(FilterArgs<double> a);
// The median of the k valid window values (the mean of the two middle
// ones for even k); invalid for k < minValid, and with keepInvalid for an
// invalid centre.  Fields: wx, wy, repeat, keepInvalid, minValid.
int MedianFilterValidDouble(FilterArgs<double> a);
// The median where the window is calm: with q = n/4, sorted[n-1-q] -
// sorted[q] < limit (limit times the range of the filterable part's
// values for relative 1); the centre unchanged otherwise.  Fields: wx,
// wy, limit, relative, repeat.
int SelectiveMedianDouble(FilterArgs<double> a);
// Phase modulo 2 pi: the window's valid values split at -c and c into a
// low, a middle and a high class, and the median of the class (or pair of
// classes) that the pixel belongs to by beta and gamma; the centre stays
// when the estimate differs from it by less than requiredDeviation.
// Fields: wx, wy, c, beta, gamma, minValid, requiredDeviation, repeat.
int AdaptiveMedianPhase(FilterArgs<double> a);

// ---- Single-pass filters -------------------------------------------------------
// One pass; progress (row 100) / (h - 1) after each row.
// Weighted mean of the centre (weight 1.5) and the neighbours within limit
// of it (weight 1 / distance); with strict, the first neighbour beyond
// the limit keeps the centre.  Fields: wx, wy, limit, relative, strict.
int SelectiveSmoothingDouble(FilterArgs<double> a);
// Local contrast stretch: (g - m) factor G / sd + m with the window's
// mean m and deviation sd and the mean G of the filtered area.  Fields:
// wx, wy, factor.
int LocalEnhancementByte(FilterArgs<unsigned char> a);

// ---- Substitution of invalid values --------------------------------------------
// A valid pixel is copied; an invalid one takes the median (mean) of the
// finite window values, or stays as it is with fewer than minValid of
// them.  Fields: wx, wy, repeat, minValid.
int SubstituteInvalidMedian(FilterArgs<double> a);
int SubstituteInvalidMean(FilterArgs<double> a);

// ---- Resampling ----------------------------------------------------------------
// A new trunc(H fy + 0.5) x trunc(W fx + 0.5) matrix (NewByteMatrix /
// NewIntMatrix) sampled at (j / fx, i / fy): the source pixel there, or
// with bilinear the rounded bilinear interpolation of its four neighbours
// (the pixel itself at the last row or column).  Null when a new size is
// not positive or memory runs out; *width and *height then stay.
unsigned char** ResampleByte(unsigned char** rows, int* width, int* height, double fx, double fy,
                             int bilinear);
int** ResampleInt(int** rows, int* width, int* height, double fx, double fy, int bilinear);

// ---- Byte tables -----------------------------------------------------------------
// Grey-value tables of 256 entries and the images made through them.  New
// arrays and matrices belong to the caller (DeleteDoubles,
// DeleteByteMatrix); null when memory runs out.

// The count of each grey value divided by width x height.
double* NormalisedHistogramByte(unsigned char** rows, int width, int height);
unsigned char** ApplyLookupTableByte(unsigned char** rows, int width, int height,
                                     const unsigned char* table);
// table[g] = trunc(255 (h[0] + ... + h[g])) applied to the image.
unsigned char** EqualizeByte(unsigned char** rows, const double* histogram, int width,
                             int height);
// n grey classes of about equal population, each pixel set to the middle
// of its class.
unsigned char** QuantizeByte(unsigned char** rows, int width, int height, unsigned char n);
// Every entry plus offset, limited to 0..255; returns the table.
unsigned char* ShiftLookupTable(unsigned char* table, int offset);
// The stretch table between the first and the last entry of a 256-entry
// table that exceed threshold.
unsigned char* StretchTableFromHistogram(const unsigned char* histogram, unsigned char* table,
                                         int threshold);
// 0 below lo, trunc(k 256 / (hi - lo + 1)) for lo + k, 255 above hi.
unsigned char* BuildStretchTable(unsigned char* table, int lo, int hi);
// A new matrix of the values minus the plane through three points
// (x, y, z each).
double** SubtractPlaneThroughPoints(double** rows, int width, int height, const double* p1,
                                    const double* p2, const double* p3);
// A new array of n shorts when every value is integral (and fits), else
// null.
short* DoublesToShorts(const double* values, int n);
