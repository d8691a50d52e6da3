#include "processing/fftkernels.h"

#include "processing/vectorclones.h"
#include "base/parallel.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

const double kTwoPi = 2.0 * 3.141592653589793;

// Transforms worked on side by side: one batch of n rows of kLanes values
// stays in the second-level cache for the lengths of 2D fields.
const size_t kLanes = BatchedFFT::kBatch;

// t = w * b; b = a - t; a = a + t, for every lane.
inline void Butterfly(double* __restrict ar, double* __restrict ai, double* __restrict br,
                      double* __restrict bi, double wr, double wi)
{
    for (size_t c = 0; c < kLanes; ++c) {
        double tr = wr * br[c] - wi * bi[c];
        double ti = wr * bi[c] + wi * br[c];
        br[c] = ar[c] - tr;
        bi[c] = ai[c] - ti;
        ar[c] += tr;
        ai[c] += ti;
    }
}

// The first two radix-2 stages on four rows at once: their twiddles are
// 1 and sign * i, so they need no multiplication.
inline void FirstStages(double* __restrict r, double* __restrict i, double sign)
{
    double* r0 = r;
    double* r1 = r + kLanes;
    double* r2 = r + 2 * kLanes;
    double* r3 = r + 3 * kLanes;
    double* i0 = i;
    double* i1 = i + kLanes;
    double* i2 = i + 2 * kLanes;
    double* i3 = i + 3 * kLanes;
    for (size_t c = 0; c < kLanes; ++c) {
        double ar = r0[c] + r1[c], ai = i0[c] + i1[c];
        double br = r0[c] - r1[c], bi = i0[c] - i1[c];
        double cr = r2[c] + r3[c], ci = i2[c] + i3[c];
        double dr = r2[c] - r3[c], di = i2[c] - i3[c];
        // (sign i) * d
        double tr = -sign * di, ti = sign * dr;
        r0[c] = ar + cr;
        i0[c] = ai + ci;
        r2[c] = ar - cr;
        i2[c] = ai - ci;
        r1[c] = br + tr;
        i1[c] = bi + ti;
        r3[c] = br - tr;
        i3[c] = bi - ti;
    }
}

// The butterflies of every stage on n bit-reversed rows of kLanes values.
FENK_VECTOR_CLONES
void DecimateInTime(double* re, double* im, size_t n, const double* cosines, const double* sines,
                    double s)
{
    size_t half = 1;
    if (n >= 4) {
        for (size_t g = 0; g < n; g += 4)
            FirstStages(re + g * kLanes, im + g * kLanes, s);
        half = 4;
    }
    for (; half < n; half <<= 1) {
        size_t step = n / (2 * half);
        for (size_t g = 0; g < n; g += 2 * half) {
            for (size_t j = 0; j < half; ++j) {
                double wr = cosines[j * step];
                double wi = s * sines[j * step];
                size_t a = (g + j) * kLanes;
                size_t b = a + half * kLanes;
                Butterfly(re + a, im + a, re + b, im + b, wr, wi);
            }
        }
    }
}

} // namespace

void PlainComplexFFT(double* z, size_t n, size_t stride, int sign)
{
    if (n < 2)
        return;
    const size_t s = 2 * stride;
    // Bit-reversal reordering with an incrementally reversed counter.
    size_t j = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (j > i) {
            double* a = z + i * s;
            double* b = z + j * s;
            double t0 = a[0], t1 = a[1];
            a[0] = b[0];
            a[1] = b[1];
            b[0] = t0;
            b[1] = t1;
        }
        size_t m = n >> 1;
        while (j & m) {
            j ^= m;
            m >>= 1;
        }
        j |= m;
    }
    for (size_t half = 1; half < n; half <<= 1) {
        double theta = sign * kTwoPi / double(2 * half);
        double wtemp = sin(0.5 * theta);
        double wpr = -2.0 * wtemp * wtemp;
        double wpi = sin(theta);
        double wr = 1.0, wi = 0.0;
        for (size_t m = 0; m < half; ++m) {
            for (size_t i = m; i < n; i += 2 * half) {
                double* a = z + i * s;
                double* b = a + half * s;
                double tr = wr * b[0] - wi * b[1];
                double ti = wr * b[1] + wi * b[0];
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
    }
}

FFTTables::FFTTables(size_t length) : n(length)
{
    if (n < 2)
        return;
    // n/2 cosines and sines, and the bit-reversal table.
    const size_t perPoint = sizeof(double) + sizeof(size_t);
    if (n > SIZE_MAX / perPoint - 64)
        return;
    size_t bytes = (n * perPoint + 63) / 64 * 64;
    memory = aligned_alloc(64, bytes);
    if (!memory)
        return;
    double* c = static_cast<double*>(memory);
    double* s = c + n / 2;
    size_t* r = reinterpret_cast<size_t*>(s + n / 2);
    cosines = c;
    sines = s;
    reversed = r;

    // Twiddles exp(+2 pi i k / n) for k < n/2, each from its own sine and
    // cosine rather than by recurrence: no error accumulates along the table.
    for (size_t k = 0; k < n / 2; ++k) {
        double angle = kTwoPi * double(k) / double(n);
        c[k] = cos(angle);
        s[k] = sin(angle);
    }
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        r[i] = j;
        size_t m = n >> 1;
        while (m && (j & m)) {
            j ^= m;
            m >>= 1;
        }
        j |= m;
    }
}

FFTTables::~FFTTables()
{
    free(memory);
}

BatchedFFT::BatchedFFT(size_t length)
{
    own.reset(new (std::nothrow) FFTTables(length));
    tables = own.get();
    Allocate();
}

BatchedFFT::BatchedFFT(const FFTTables& shared) : tables(&shared)
{
    Allocate();
}

void BatchedFFT::Allocate()
{
    if (!tables || !tables->IsOk())
        return;
    n = tables->n;
    // Real and imaginary rows of the batch.
    const size_t perPoint = 2 * kLanes * sizeof(double);
    if (n > SIZE_MAX / perPoint)
        return;
    memory = aligned_alloc(64, n * perPoint);
    if (!memory)
        return;
    re = static_cast<double*>(memory);
    im = re + n * kLanes;
}

BatchedFFT::~BatchedFFT()
{
    free(memory);
}

void BatchedFFT::Transform(double* z, size_t elementStride, size_t transformStride, size_t count,
                           int sign, const ElementPlaces& from, const ElementPlaces& to)
{
    if (!memory)
        return;
    const double s = sign < 0 ? -1.0 : 1.0;
    const size_t* reversed = tables->reversed;
    for (size_t first = 0; first < count; first += kLanes) {
        size_t lanes = count - first < kLanes ? count - first : kLanes;
        double* base = z + 2 * first * transformStride;
        if (lanes < kLanes) {
            memset(re, 0, n * kLanes * sizeof(double));
            memset(im, 0, n * kLanes * sizeof(double));
        }

        // Copy in, element i to row reversed[i].  Each row of the buffer
        // is one cache line of real and one of imaginary parts, written
        // whole; the lanes' sources are read as parallel streams.  The
        // whole batch is in the buffer before anything is written back,
        // so that places may take values from anywhere in their transform.
        for (size_t i = 0; i < n; ++i) {
            const size_t real = from.real ? from.real[i] : 2 * i * elementStride;
            const size_t imag = from.real ? from.imag[i] : real + 1;
            size_t r = reversed[i] * kLanes;
            for (size_t c = 0; c < lanes; ++c) {
                re[r + c] = base[real + 2 * c * transformStride];
                im[r + c] = base[imag + 2 * c * transformStride];
            }
        }

        DecimateInTime(re, im, n, tables->cosines, tables->sines, s);

        // Copy out in natural order, or to the places given.
        for (size_t i = 0; i < n; ++i) {
            const size_t real = to.real ? to.real[i] : 2 * i * elementStride;
            const size_t imag = to.real ? to.imag[i] : real + 1;
            for (size_t c = 0; c < lanes; ++c) {
                base[real + 2 * c * transformStride] = re[i * kLanes + c];
                base[imag + 2 * c * transformStride] = im[i * kLanes + c];
            }
        }
    }
}

size_t PoolSlots(size_t blocks)
{
    const size_t threads = size_t(ThreadCount());
    return blocks < threads ? (blocks ? blocks : 1) : threads;
}

void ForBlocksOnPool(size_t blocks, size_t slots,
                     const std::function<void(size_t block, size_t slot)>& work)
{
    if (blocks == 0)
        return;
    if (slots > blocks)
        slots = blocks;
    if (slots == 0)
        slots = 1;
    // Each slot goes to one call of the loop's body, which runs its slots
    // one after the other: a slot is never in use twice at a time.  The
    // blocks come from one counter, whatever the slot.
    std::atomic<size_t> next{0};
    ParallelFor(int(slots), [&](int begin, int end) {
        for (int slot = begin; slot < end; ++slot)
            for (size_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1))
                work(b, size_t(slot));
    });
}

PooledFFT::PooledFFT(size_t n, size_t count) : tables(n)
{
    if (!tables.IsOk())
        return;
    const size_t wanted = PoolSlots((count + kLanes - 1) / kLanes);
    work.reset(new (std::nothrow) std::unique_ptr<BatchedFFT>[wanted]);
    if (!work)
        return;
    // As many buffers as can be had, up to one per thread: fewer only
    // share the work among fewer threads.
    while (slots < wanted) {
        work[slots].reset(new (std::nothrow) BatchedFFT(tables));
        if (!work[slots] || !work[slots]->IsOk())
            break;
        ++slots;
    }
}

void PooledFFT::Transform(double* z, size_t elementStride, size_t transformStride, size_t count,
                          int sign, const ElementPlaces& from, const ElementPlaces& to)
{
    if (!slots)
        return;
    // Whole batches per block: each transform meets the same lanes, in the
    // same order, as on one thread.
    ForBlocksOnPool((count + kLanes - 1) / kLanes, slots, [&](size_t block, size_t slot) {
        const size_t first = block * kLanes;
        const size_t lanes = count - first < kLanes ? count - first : kLanes;
        work[slot]->Transform(z + 2 * first * transformStride, elementStride, transformStride,
                              lanes, sign, from, to);
    });
}
