/*
 * Numeric helpers shared by the field and array code: phase wrapping, apodisation weights,
 * zero-filled allocation, an LU solver, four random generators and a cubic spline. Allocation
 * failures come back as null or -1, and the LU and spline routines take their work vectors from
 * NewDoubles. LuSolve runs LuDecompose and then LuBackSubstitute on the same matrix and index
 * array. Each random generator keeps its state in function statics shared by the whole program, so
 * calls from different threads share one sequence. SplineSecondDerivatives must fill y2 before
 * SplineInterpolate reads it.
 */
#include "base/numerics.h"

#include "base/containers.h"
#include "base/shell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

// ---- Angles ----------------------------------------------------------------

double Atan2(double y, double x)
{
    // The arc tangent is taken in long double and only the result is rounded back to double.
    return double(atan2l((long double)y, (long double)x));
}

double WrapPhaseDifference(double a, double b)
{
    const double pi = 3.141592653589793;
    const double twoPi = 6.283185307179586;
    double d = a - b;
    // A single step of 2 pi is enough when a and b both lie in -pi..pi: a = 3, b = -3 gives d = 6,
    // returned as 6 - 2 pi = -0.283. A d of exactly -pi or pi is returned unchanged.
    if (d < -pi)
        return d + twoPi;
    if (d <= pi)
        return d;
    return d - twoPi;
}

// ---- Apodisation windows ---------------------------------------------------

double WindowWeight(int type, int i, int n)
{
    // With n = 1 the centre c would be 0 and t would divide by zero.
    if (n == 1)
        return 1.0;
    double c = (n - 1) / 2.0;
    // t runs from -1 at i = 0 to +1 at i = n - 1. For n = 5, i = 1: c = 2 and t = -0.5, which
    // gives triangle 0.5, parabola 0.75 and Hann (1 - cos(pi/2)) / 2 = 0.5.
    double t = (i - c) / c;
    switch (type) {
    case 1:
        return std::fabs((1.0 - std::cos(i * 2.0 * M_PI / (n - 1))) * 0.5);
    case 2:
        return std::fabs(1.0 - std::fabs(t));
    default:
        return std::fabs(1.0 - t * t);
    }
}

// ---- Cleared allocation ----------------------------------------------------

template <class T>
static T** NewClearedMatrix(int rows, int cols)
{
    T** m;
    return tMatrix(m, cols, rows, true);
}

template <class T>
static void DeleteClearedMatrix(T** m)
{
    tFreeMatrix(m);
}

double** NewDoubleMatrix(int rows, int cols)
{
    return NewClearedMatrix<double>(rows, cols);
}

void DeleteDoubleMatrix(double** m)
{
    DeleteClearedMatrix(m);
}

unsigned char** NewByteMatrix(int rows, int cols)
{
    return NewClearedMatrix<unsigned char>(rows, cols);
}

void DeleteByteMatrix(unsigned char** m)
{
    DeleteClearedMatrix(m);
}

int** NewIntMatrix(int rows, int cols)
{
    return NewClearedMatrix<int>(rows, cols);
}

void DeleteIntMatrix(int** m)
{
    DeleteClearedMatrix(m);
}

double* NewDoubles(int n)
{
    if (n <= 0)
        return nullptr;
    // The trailing () value-initializes the array to 0.0, and nothrow turns a memory shortage into
    // a null result.
    return new (std::nothrow) double[size_t(n)]();
}

void DeleteDoubles(const void* p)
{
    delete[] static_cast<const double*>(p);
}

// ---- Linear equations ------------------------------------------------------

int LuDecompose(double** a, int n, int* index, double* parity)
{
    const double tiny = 1.0e-50;
    double* scale = NewDoubles(n);
    if (!scale)
        return -1;
    *parity = 1.0;
    // scale[i] is the reciprocal of row i's largest magnitude, so pivots are compared by size
    // relative to their own row. For the row [2, -8], scale is 1/8.
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, fabs(a[i][j]));
        // A row of zeros gives an infinite scale; the zero pivot it leads
        // to is replaced below, so the decomposition still completes.
        scale[i] = 1.0 / big;
    }
    for (int j = 0; j < n; ++j) {
        // Crout order: the entries of column j above the diagonal become U, using the columns
        // already finished.
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        // When every candidate's scaled magnitude is NaN (0 times an
        // infinite scale) the diagonal row stays the pivot.
        int pivot = j;
        // The entries from the diagonal down are reduced and become candidate pivots. Because the
        // comparison is >=, the lowest row wins a tie.
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            double weighted = scale[i] * fabs(sum);
            if (weighted >= big) {
                big = weighted;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < n; ++k) {
                double t = a[pivot][k];
                a[pivot][k] = a[j][k];
                a[j][k] = t;
            }
            *parity = -*parity;
            // The row swapped down to pivot takes row j's scale. scale[j] is never read again,
            // because later columns only read rows below j.
            scale[pivot] = scale[j];
        }
        index[j] = pivot;
        if (a[j][j] == 0.0)
            a[j][j] = tiny;
        if (j != n - 1) {
            // The entries below the diagonal are divided by the pivot and become the multipliers
            // of L, whose unit diagonal is not stored. The last column has no entries below the
            // diagonal.
            double inverse = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i)
                a[i][j] *= inverse;
        }
    }
    DeleteDoubles(scale);
    return 0;
}

void LuBackSubstitute(double** a, int n, const int* index, double* b)
{
    // first is the earliest row whose permuted right side is nonzero. Rows above it add nothing to
    // the forward sums, so those sums start there.
    int first = -1;
    for (int i = 0; i < n; ++i) {
        // The row exchanges are replayed in the order LuDecompose made them, which puts b into
        // pivoted order one element at a time.
        int p = index[i];
        double sum = b[p];
        b[p] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    // Back substitution with U, from the last row upward, replaces b with the solution.
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

int LuSolve(double** a, double* b, int n)
{
    if (n <= 0)
        return 0;
    // On return, a holds the LU factors rather than the original matrix.
    int* index = new (std::nothrow) int[size_t(n)];
    if (!index)
        return -1;
    double parity;
    int result = LuDecompose(a, n, index, &parity);
    if (result == 0)
        LuBackSubstitute(a, n, index, b);
    delete[] index;
    return result;
}

// ---- Random generators -----------------------------------------------------

namespace {

const int kTableSize = 32;
// The largest value a generator returns: 1 - 1.2e-7 rounded to single
// precision, so that no value reaches 1.
const double kLargestUniform = 0.9999998807907104;

// One step of a multiplicative congruential generator by Schrage's method,
// which keeps every product within 32 bits.
int SchrageStep(int value, int multiplier, int modulus, int quotient, int remainder)
{
    // Schrage's method: modulus = multiplier * quotient + remainder, and computing multiplier * (v
    // mod quotient) - remainder * (v / quotient) never overflows int. For example, 16807 * 127773
    // + 2836 = 2147483647.
    int k = value / quotient;
    int next = multiplier * (value - k * quotient) - remainder * k;
    return next < 0 ? next + modulus : next;
}

// The start value of a sequence from a seed word <= 0 (or any seed word on
// a generator's first call): max(-seed, 1), kept below the moduli.
int StartingSeed(int seed)
{
    // The negation is done in long long so that INT_MIN does not overflow. The cap stays below
    // both moduli of RandomLecuyer.
    long long v = -(long long)seed;
    if (v < 1)
        return 1;
    return v > 2147483398 ? 2147483398 : int(v);
}

int ClockSeed()
{
    long long v = (long long)time(nullptr) + (long long)clock();
    if (v < 0)
        v = -v;
    // The result is 0 or negative, so the generator's first call starts a fresh sequence from it.
    // A result of 0 starts from 1.
    return -int(v % INT_MAX);
}

} // namespace

double RandomParkMiller(int* seed)
{
    const int modulus = 2147483647;
    const int ndiv = 1 + (modulus - 1) / kTableSize;
    static int last = 0;
    static int table[kTableSize];
    auto step = [](int v) { return SchrageStep(v, 16807, modulus, 127773, 2836); };
    // last is 0 only before the first call, so the first call initializes whatever the seed.
    if (*seed <= 0 || last == 0) {
        *seed = StartingSeed(*seed);
        // Eight warm-up steps are discarded (j = 39 down to 32), then 32 values fill the table.
        for (int j = kTableSize + 7; j >= 0; --j) {
            *seed = step(*seed);
            if (j < kTableSize)
                table[j] = *seed;
        }
        last = table[0];
    }
    *seed = step(*seed);
    // ndiv is 67108864, and last is below the modulus, so j falls in 0..31.
    int j = last / ndiv;
    last = table[j];
    table[j] = *seed;
    double value = last * (1.0 / modulus);
    // The clamp keeps the result from reaching 1.
    return value > kLargestUniform ? kLargestUniform : value;
}

double RandomLecuyer(int* seed)
{
    const int modulus1 = 2147483563;
    const int modulus2 = 2147483399;
    const int ndiv = 1 + (modulus1 - 1) / kTableSize;
    static int seed2 = 123456789;
    static int last = 0;
    static int table[kTableSize];
    auto step1 = [](int v) { return SchrageStep(v, 40014, modulus1, 53668, 12211); };
    if (*seed <= 0 || last == 0) {
        *seed = StartingSeed(*seed);
        // The second sequence starts from the same start value as the first.
        seed2 = *seed;
        for (int j = kTableSize + 7; j >= 0; --j) {
            *seed = step1(*seed);
            if (j < kTableSize)
                table[j] = *seed;
        }
        last = table[0];
    }
    *seed = step1(*seed);
    seed2 = SchrageStep(seed2, 40692, modulus2, 52774, 3791);
    int j = last / ndiv;
    // The difference of the two sequences, brought back into 1..modulus1 - 1.
    last = table[j] - seed2;
    table[j] = *seed;
    if (last < 1)
        last += modulus1 - 1;
    double value = last * (1.0 / modulus1);
    return value > kLargestUniform ? kLargestUniform : value;
}

double RandomUniform()
{
    static bool seeded = false;
    static int seed = 0;
    if (!seeded) {
        // The clock seed is taken once. After that the static seed word carries the sequence on.
        seed = ClockSeed();
        seeded = true;
    }
    return RandomLecuyer(&seed);
}

void PseudoDesHash(unsigned* left, unsigned* right)
{
    static const uint32_t c1[4] = {0xbaa96887u, 0x1e17d32cu, 0x03bcdc3cu, 0x0f33d1b2u};
    static const uint32_t c2[4] = {0x4b0f3b58u, 0xe874f0c3u, 0x6955c5a6u, 0x55a7ca46u};
    uint32_t l = *left, r = *right;
    // Four rounds of a Feistel-like mix: the new right word is the left word XOR a function of the
    // right word, and the old right word becomes the left.
    for (int i = 0; i < 4; ++i) {
        uint32_t old = r;
        uint32_t t = r ^ c1[i];
        uint32_t lo = t & 0xffffu;
        uint32_t hi = t >> 16;
        // All products and sums wrap modulo 2 to the 32.
        uint32_t u = lo * lo + ~(hi * hi);
        uint32_t swapped = (u >> 16) | (u << 16);
        r = l ^ ((swapped ^ c2[i]) + lo * hi);
        l = old;
    }
    *left = l;
    *right = r;
}

double RandomHashed(int* seed)
{
    static unsigned key = 0;
    if (*seed < 0) {
        key = unsigned(-(long long)*seed);
        *seed = 1;
    }
    unsigned left = key;
    unsigned right = unsigned(*seed);
    PseudoDesHash(&left, &right);
    // The low 23 bits as the mantissa of a single-precision number in [1, 2).
    uint32_t bits = 0x3F800000u | (right & 0x007FFFFFu);
    float one;
    memcpy(&one, &bits, sizeof one);
    *seed = int(unsigned(*seed) + 1u);
    // Subtracting 1 maps [1, 2) onto [0, 1). Zero low bits give 1.0, which becomes 0.0.
    return double(one) - 1.0;
}

double RandomGaussian(double mean, double sigma)
{
    static bool seeded = false;
    static int seed = 0;
    static bool haveStored = false;
    static double stored = 0.0;
    if (!seeded) {
        seed = ClockSeed();
        seeded = true;
    }
    if (seed < 0)
        haveStored = false;
    if (haveStored) {
        haveStored = false;
        return mean + sigma * stored;
    }
    double p, q, r;
    // Polar method: a point drawn uniformly in the unit disc, origin excluded so log(r) stays
    // finite, yields two independent deviates. One is returned now and the other is kept for the
    // next call.
    do {
        p = 2.0 * RandomHashed(&seed) - 1.0;
        q = 2.0 * RandomHashed(&seed) - 1.0;
        r = p * p + q * q;
    } while (r >= 1.0 || r == 0.0);
    double f = sqrt(-2.0 * log(r) / r);
    stored = p * f;
    haveStored = true;
    return mean + sigma * q * f;
}

// ---- Cubic spline ----------------------------------------------------------

int SplineSecondDerivatives(const double* x, const double* y, int n, double slope1,
                            double slopeN, double* y2)
{
    // A slope this large stands for "no slope given": the natural spline.
    const double naturalEnd = 9.9e29;
    // A single point gets second derivative 0. n = 0 writes nothing.
    if (n < 2) {
        if (n == 1)
            y2[0] = 0.0;
        return 0;
    }
    double* u = NewDoubles(n - 1);
    if (!u)
        return -1;
    if (slope1 > naturalEnd) {
        y2[0] = u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - slope1);
    }
    // Forward sweep of the tridiagonal system: y2 temporarily holds the elimination factors and u
    // the reduced right-hand sides.
    for (int i = 1; i < n - 1; ++i) {
        double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        double d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn, un;
    if (slopeN > naturalEnd) {
        qn = un = 0.0;
    } else {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (slopeN - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    // The last equation fixes y2[n - 1], and the loop below substitutes back to the first point.
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    DeleteDoubles(u);
    return 0;
}

// The integer part of v for the protocol, held within the range of int.
static int TruncatedForDisplay(double v)
{
    // The negated tests send NaN to INT_MIN along with values at or below INT_MIN.
    if (!(v > double(INT_MIN)))
        return INT_MIN;
    if (!(v < double(INT_MAX)))
        return INT_MAX;
    return int(v);
}

int SplineInterpolate(const double* x, const double* y, const double* y2, int n, double t,
                      double* result)
{
    // Bisection leaves lo and hi = lo + 1 bracketing t. A t outside x[0]..x[n - 1] uses the end
    // interval and extrapolates. With n = 1, lo = hi = 0, so h is 0 and the call fails.
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        int k = (hi + lo) / 2;
        if (t < x[k])
            hi = k;
        else
            lo = k;
    }
    double h = x[hi] - x[lo];
    // h is 0 when the bracketing abscissae are equal, and the formula below would divide by it.
    if (h == 0.0) {
        ProtocolPrintf("\n khi = %d (%g), kho = %d(%d)", hi, x[hi], lo, TruncatedForDisplay(x[lo]));
        return -1;
    }
    // a and b are the linear weights, with a + b = 1: a is 1 at x[lo] and b is 1 at x[hi].
    double a = (x[hi] - t) / h;
    double b = (t - x[lo]) / h;
    *result = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
    return 0;
}

// ---- Others ----------------------------------------------------------------

int ProtocolPercentCallback(int, int, int, int percent)
{
    // The four backspaces erase the previous write, which was four characters wide: a three-digit
    // field plus '%'.
    ProtocolPrintf("\b\b\b\b%3i%%", percent);
    return 0;
}

int CheckIntensityRatio(unsigned char a, unsigned char b, double v)
{
    if (v >= 1.0)
        return -1;
    // With b = 0, a = 100 and v = 0.5, the limit is trunc(1.5 * 100 / 0.5) = 300 > 100, giving 0.
    // With b = 50 and a = 100, the result is 1.
    double limit = b != 0 ? double(b) : trunc((1.0 + v) * a / (1.0 - v));
    return limit <= double(a) ? 1 : 0;
}
