// The two complex FFT engines behind the routines of fft.h, 0-based.
//
// Element m of a transform is the complex value at z[2 m s], z[2 m s + 1]
// for an element stride s (in complex values).  Both compute the same
// transform, X(k) = sum over m of x(m) exp(sign 2 pi i m k / n),
// unnormalised, in place; n is a power of two.
#pragma once

#include <cstddef>

// Radix-2 with twiddles by the trigonometric recurrence; needs no memory,
// so it is also what the transforms fall back on when memory runs out.
void PlainComplexFFT(double* z, size_t n, size_t stride, int sign);

// Where a transform's elements are read from before it runs, or written to
// after it, in place of their natural places: element m's real part at
// real[m] and its imaginary part at imag[m], offsets in doubles from the
// transform's start.  The tables serve a reordering of each transform's
// own values on the way into the batch or out of it, which costs nothing
// beside the copies the batch makes anyway.
struct ElementPlaces {
    const size_t* real = nullptr;
    const size_t* imag = nullptr;
};

// Many transforms of one length n at a time: batches of them are copied
// into a contiguous work buffer (split into real and imaginary parts, in
// bit-reversed order), transformed there side by side with a precomputed
// twiddle table, and copied back.
class BatchedFFT {
public:
    // Fewer transforms than this are better done one by one.
    static const size_t kMinimumCount = 4;

    explicit BatchedFFT(size_t n);
    ~BatchedFFT();
    BatchedFFT(const BatchedFFT&) = delete;
    BatchedFFT& operator=(const BatchedFFT&) = delete;

    // False when the work buffer could not be had.
    bool IsOk() const { return memory != nullptr; }

    // count transforms, transform t starting at complex offset
    // t * transformStride, its elements elementStride apart; with places
    // (both tables or neither) the elements are read from, or written to,
    // the places given instead.
    void Transform(double* z, size_t elementStride, size_t transformStride, size_t count, int sign,
                   const ElementPlaces& from = ElementPlaces(),
                   const ElementPlaces& to = ElementPlaces());

private:
    size_t n;
    void* memory = nullptr;
    double* re = nullptr;
    double* im = nullptr;
    double* cosines = nullptr;
    double* sines = nullptr;
    size_t* reversed = nullptr;
};
