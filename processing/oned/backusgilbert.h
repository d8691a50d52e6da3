// Backus-Gilbert Abel inversion: the averaging kernels of interval-
// integrated Abel data and the spread matrix whose minimum (traded off
// against the data error) gives the estimate at one radius.
//
// Positions are normalised: n samples from the axis (radius 0, index 0)
// to the outer boundary (radius 1, index n - 1), one sample 1/(n - 1).
// Datum i integrates the line distances y_i- = max(0, (i - 0.5)/(n - 1))
// .. y_i+ = min(1, (i + 0.5)/(n - 1)); in the squared radius q = r^2 it
// responds to the distribution f through the kernel
//   K_i(q) = 0                   q < A_i
//          = pi/2 - S(A_i, q)    A_i <= q <= A_i+1
//          = S(A_i+1, q) - S(A_i, q)   q > A_i+1
// with the squared interval bounds A_i and S(c, q) = arcsin sqrt(c / q)
// (S(0, q) = 0): d_i = integral over q from 0 to 1 of K_i(q) f(sqrt q).
#pragma once

// The n + 1 squared interval bounds A_0 = 0, A_i = ((i - 0.5)/(n - 1))^2,
// A_n = 1.  n >= 2.
void BackusGilbertBounds(int n, double* bounds);

// The kernel integrals u_i = H(A_i+1) - H(A_i), H(a) = arcsin sqrt a +
// sqrt a sqrt(1 - a), from the n + 1 bounds: the datum of f = 1.
void BackusGilbertKernelIntegrals(int n, const double* bounds, double* u);

struct ChordBound;

// The spread matrices of one grid of n samples: P_ij = integral over q from
// 0 to 1 of (q - q0)^2 K_i K_j for any squared target radius q0, in closed
// form from the chord integrals.  The bounds, the kernel integrals and the
// square roots and arc sines of every pair of chord end and bound do not
// depend on q0 and are made once, with the working tables, for all the
// matrices of a grid.
class BackusGilbertGrid {
public:
    // Not usable (IsOk false) for n < 3 or when memory runs out.
    explicit BackusGilbertGrid(int n);
    ~BackusGilbertGrid();
    BackusGilbertGrid(const BackusGilbertGrid&) = delete;
    BackusGilbertGrid& operator=(const BackusGilbertGrid&) = delete;

    bool IsOk() const { return ok; }
    int Size() const { return n; }
    const double* Bounds() const { return bounds; }
    const double* KernelIntegrals() const { return u; }
    // P for q0 into the n x n row matrix.
    void Spread(double q0, double** P);

private:
    const ChordBound& AtEnd(int k, int m) const;

    int n;
    bool ok = false;
    double* bounds = nullptr;      // n + 1
    double* u = nullptr;           // n
    double* logBounds = nullptr;   // ln A_k, k = 1..n - 1
    ChordBound* atOne = nullptr;   // the bounds at the end q = 1
    ChordBound* atEnds = nullptr;  // the bounds m <= k at the ends A_k, row by row
    double** T = nullptr;          // (n + 1) x (n + 1) working tables
    double** C = nullptr;
};

// The three lines of the progress report at radius index i of n: the
// radius, the elapsed time and the remaining time estimated from it
// ((n - i) elapsed / i, 99:59:59 at i = 0), each as whole seconds shown as
// hours:minutes:seconds.
struct BackusGilbertProgressText {
    char radius[64];
    char elapsed[64];
    char remaining[64];
};
BackusGilbertProgressText BackusGilbertProgressLines(double radius, double elapsedSeconds, int i,
                                                     int n);
