// The two complex FFT engines behind the routines of fft.h, 0-based.
//
// Element m of a transform is the complex value at z[2 m s], z[2 m s + 1]
// for an element stride s (in complex values).  Both compute the same
// transform, X(k) = sum over m of x(m) exp(sign 2 pi i m k / n),
// unnormalised, in place; n is a power of two.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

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

// The read-only tables of the batched transforms of one length n: the
// twiddles exp(+2 pi i k / n), k < n/2, and the bit-reversal order.  Built
// once, before any thread reads them.
class FFTTables {
public:
    explicit FFTTables(size_t n);
    ~FFTTables();
    FFTTables(const FFTTables&) = delete;
    FFTTables& operator=(const FFTTables&) = delete;

    // False when the tables could not be had.
    bool IsOk() const { return memory != nullptr; }

    size_t n;
    const double* cosines = nullptr;
    const double* sines = nullptr;
    const size_t* reversed = nullptr;

private:
    void* memory = nullptr;
};

// Many transforms of one length n at a time: batches of them are copied
// into a contiguous work buffer (split into real and imaginary parts, in
// bit-reversed order), transformed there side by side with a precomputed
// twiddle table, and copied back.
class BatchedFFT {
public:
    // Fewer transforms than this are better done one by one.
    static const size_t kMinimumCount = 4;
    // Transforms worked on side by side; PooledFFT hands out whole
    // batches, so that every thread count forms the same batches.
    static const size_t kBatch = 8;

    // With tables of its own.
    explicit BatchedFFT(size_t n);
    // With tables shared with other batches (which must outlive it): only
    // the work buffer is its own.
    explicit BatchedFFT(const FFTTables& tables);
    ~BatchedFFT();
    BatchedFFT(const BatchedFFT&) = delete;
    BatchedFFT& operator=(const BatchedFFT&) = delete;

    // False when the work buffer or the tables could not be had.
    bool IsOk() const { return memory != nullptr; }

    // count transforms, transform t starting at complex offset
    // t * transformStride, its elements elementStride apart; with places
    // (both tables or neither) the elements are read from, or written to,
    // the places given instead.
    void Transform(double* z, size_t elementStride, size_t transformStride, size_t count, int sign,
                   const ElementPlaces& from = ElementPlaces(),
                   const ElementPlaces& to = ElementPlaces());

private:
    void Allocate();

    std::unique_ptr<FFTTables> own;
    const FFTTables* tables = nullptr;
    size_t n = 0;
    void* memory = nullptr;
    double* re = nullptr;
    double* im = nullptr;
};

// work(block, slot) for every block in [0, blocks), spread over the pool of
// threads; slot, below slots, names the caller's work space that the call
// may use: no two calls that run at the same time get the same slot.  The
// blocks are handed out one at a time, so that threads slowed by the load
// of the machine take fewer.  work must not throw.
void ForBlocksOnPool(size_t blocks, size_t slots,
                     const std::function<void(size_t block, size_t slot)>& work);

// The slots worth having for a loop of ForBlocksOnPool over blocks: one
// per thread that can run at once, at least 1.
size_t PoolSlots(size_t blocks);

// Transforms of one length on the pool of threads: the batches of
// BatchedFFT handed out whole to the threads, each with a work buffer of
// its own over one set of tables.  Each transform is computed as on one
// thread, so the result is the same for every thread count.  Everything is
// had when it is made, so that a transform, once begun, cannot fail half
// way through the data.
class PooledFFT {
public:
    // Transforms of length n, up to count of them in one call (which sets
    // how many threads can share them).
    PooledFFT(size_t n, size_t count);

    // False when the tables or not even one work buffer could be had.
    bool IsOk() const { return slots != 0; }

    // The work buffers, for loops that hand out blocks of their own
    // (ForBlocksOnPool with Slots()): one batch per slot.
    size_t Slots() const { return slots; }
    BatchedFFT& Batch(size_t slot) { return *work[slot]; }

    // As BatchedFFT::Transform.
    void Transform(double* z, size_t elementStride, size_t transformStride, size_t count, int sign,
                   const ElementPlaces& from = ElementPlaces(),
                   const ElementPlaces& to = ElementPlaces());

private:
    FFTTables tables;
    std::unique_ptr<std::unique_ptr<BatchedFFT>[]> work;
    size_t slots = 0;
};
