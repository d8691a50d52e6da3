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

#include <memory>
#include <new>
#include <vector>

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
// depend on q0 and are made once for all the matrices of a grid; the
// working lines of the tables of q0 are each call's own.
class BackusGilbertGrid {
public:
    // Not usable (IsOk false) for n < 3 or when memory runs out.  A grid
    // whose spreads are all made in one call (keepBounds false) makes the
    // bounds at the chord ends A_k as its columns go, rather than keeping
    // their table of n^2 / 2 for every later call.
    explicit BackusGilbertGrid(int n, bool keepBounds = true);
    ~BackusGilbertGrid();
    BackusGilbertGrid(const BackusGilbertGrid&) = delete;
    BackusGilbertGrid& operator=(const BackusGilbertGrid&) = delete;

    bool IsOk() const { return ok; }
    int Size() const { return n; }
    const double* Bounds() const { return bounds; }
    const double* KernelIntegrals() const { return u; }
    // P for q0 into the n x n row matrix; NaN throughout when the memory
    // for the working lines cannot be had.
    void Spread(double q0, double** P) const;
    // P for count <= kMostSpreads targets q0[s] at once into P[s], each as
    // Spread makes it, the logarithms shared; false (nothing made) when
    // the memory for the working lines cannot be had.
    static constexpr int kMostSpreads = 3;
    bool Spreads(const double* q0, int count, double** const* P) const;

private:
    void EndRow(int k, ChordBound* line) const;
    void TableColumn(int l, const ChordBound* end, const double* q0, int count, double* t) const;
    void TableRow(int k, const ChordBound* end, const double* q0, int count, double* c) const;

    int n;
    bool ok = false;
    double* bounds = nullptr;      // n + 1
    double* u = nullptr;           // n
    double* logBounds = nullptr;   // ln A_k, k = 1..n - 1
    ChordBound* atOne = nullptr;   // the bounds at the end q = 1
    ChordBound* atEnds = nullptr;  // the bounds m <= k at the ends A_k, row by row, if kept
};

// The moment matrices of one grid, Pk_ij = integral over q from 0 to 1 of
// q^k K_i K_j (k = 0, 1, 2), and the kernel integrals u: the spread matrix
// of every target is P(q0) = P2 - 2 q0 P1 + q0^2 P0, so that the three
// matrices stand for all radii.  Read-only once made: shared by threads.
class BackusGilbertMoments {
public:
    // Not usable (IsOk false) for n < 3 or when memory runs out.
    explicit BackusGilbertMoments(int n);
    ~BackusGilbertMoments();
    BackusGilbertMoments(const BackusGilbertMoments&) = delete;
    BackusGilbertMoments& operator=(const BackusGilbertMoments&) = delete;

    bool IsOk() const { return ok; }
    int Size() const { return n; }
    const double* KernelIntegrals() const { return u; }
    const double* const* Moment(int k) const { return P[k]; }

private:
    int n;
    bool ok = false;
    double* u = nullptr;
    double** P[3] = {nullptr, nullptr, nullptr};
};

// The coefficients of every radius of one grid for one set of error
// weights E and one trade-off t: z solves M(q0) z = u with
//   M(q0) = cos(theta) P(q0) + sin(theta) diag(E) = A + q0 B + q0^2 C,
// theta = t pi/2, and a = z / (u.z).  With C = L L^T the quadratic
// (q0^2 I + q0 L^-1 B L^-T + L^-1 A L^-T) y = L^-1 u, z = L^-T y, is the
// shifted linear system (q0 I + Z) [y; q0 y] = [0; L^-1 u] of the 2n x 2n
// companion matrix Z.  Z is reduced once to upper Hessenberg form
// H = Q^T Z Q (Householder, on the pool); every target then costs O(n^2):
// a solve with q0 I + H by Givens rotations, the back transformation, and
// rounds of iterative refinement against M(q0) itself.  A target whose
// refinement does not settle is reported, so that the caller solves it
// directly.
class BackusGilbertAllRadii {
public:
    // Targets solved side by side in one call: each matrix element read
    // serves all of them.
    static constexpr int kGroup = 16;
    // The largest grid that Make takes on.
    static constexpr int kLargestGrid = 4096;

    // weights: the n error weights E (ones, or the data's magnitudes).
    // Not usable when memory runs out, when t is not in [0, 1) or when
    // C is not positive definite (a weight that is no number).
    BackusGilbertAllRadii(const BackusGilbertMoments& moments, const double* weights,
                          double tradeoff);
    ~BackusGilbertAllRadii();
    BackusGilbertAllRadii(const BackusGilbertAllRadii&) = delete;
    BackusGilbertAllRadii& operator=(const BackusGilbertAllRadii&) = delete;

    bool IsOk() const { return ok; }
    int Size() const { return n; }

    // The doubles of working memory one call takes.  Callers hand every
    // thread its own, made on the calling thread: a worker that allocates
    // gets a heap arena of its own, which a child process forked later
    // inherits beyond any address-space limit it sets itself.
    // (Eight more, for the work to start on a 64-byte line.)
    size_t ScratchSize() const { return size_t(kGroup) * (4 * size_t(N) + 2 * size_t(n)) + 8; }

    // The coefficients a of count <= kGroup radii r0[s] into a[s] (n
    // each); settled[s] false where that radius needs the direct solve
    // (a[s] then undefined).  Thread-safe: any number of calls at once,
    // each with its own scratch of ScratchSize() doubles.
    void Coefficients(const double* r0, int count, double* const* a, bool* settled,
                      double* scratch) const;

    // The solver with moments of its own for n data; null where it cannot
    // be made (n < 3, n > kLargestGrid, memory, a weight that is no
    // number).
    static std::unique_ptr<BackusGilbertAllRadii> Make(int n, const double* weights,
                                                       double tradeoff);

    // The groups of kGroup radii that n radii make, and group g of the
    // grid's radii r into a slot of SlotSize() doubles: the coefficients
    // of radius g kGroup + t at slot + t n, then the scratch of the call;
    // settled[t] as above.
    static int Groups(int n) { return (n + kGroup - 1) / kGroup; }
    size_t SlotSize() const { return size_t(kGroup) * size_t(n) + ScratchSize(); }
    void Group(int g, const double* r, bool* settled, double* slot) const;

private:
    struct Work;
    void Solve(Work& w) const;
    void Residual(Work& w, double* backward) const;
    void MapResidual(Work& w) const;

    const BackusGilbertMoments& moments;
    std::unique_ptr<BackusGilbertMoments> own;  // when made by Make
    int n, N;  // N = 2n
    bool ok = false;
    double c = 1, s = 0;      // cos theta, sin theta
    double* E = nullptr;      // sin theta times the weights
    double** L = nullptr;     // Cholesky factor of C, lower triangle
    double** Ht = nullptr;    // H by columns: Ht[j][i] = H_ij, i <= j + 1
    double* panels = nullptr;   // the reflectors of Q by blocks, row by row
    double* factors = nullptr;  // each block's triangular factor
    double* g = nullptr;      // Q^T [0; L^-1 u]
};

// The estimate at one radius, sum over i of a_i d_i for the n weighted
// data d and the radius's coefficients a, in four interleaved partial sums
// added in a fixed order: the same value wherever it is formed.
double BackusGilbertEstimate(const double* d, const double* a, int n);
// The estimates of files data rows d[f] at count radii, out[f count + t]
// from the coefficients a[t]: each the value BackusGilbertEstimate gives,
// to the last bit, made in tiles of rows and radii that share their loads.
void BackusGilbertEstimates(const double* const* d, int files, const double* const* a,
                            int count, int n, double* out);

// The groups of radii of one reduction computed on the pool in the slots
// of an in-order batch: each slot's coefficients, working memory and the
// radii of its group that settled, all made on the calling thread (see
// BackusGilbertAllRadii::ScratchSize).
class BackusGilbertSlots {
public:
    // Nothing settles without a reduction or when the memory cannot be had
    // (IsOk false).
    BackusGilbertSlots(const BackusGilbertAllRadii* all, int batch)
        : all(all), settled(size_t(batch) * BackusGilbertAllRadii::kGroup)
    {
        if (all)
            memory.reset(new (std::nothrow) double[size_t(batch) * all->SlotSize()]);
    }
    bool IsOk() const { return memory != nullptr; }

    // Group g of the radii into slot; use(t, coefficients) for each radius
    // g kGroup + t of the group that settled.
    template <class Use>
    void Compute(int g, int slot, const double* radii, Use&& use)
    {
        constexpr int group = BackusGilbertAllRadii::kGroup;
        bool done[group] = {};
        if (IsOk()) {
            double* a = memory.get() + size_t(slot) * all->SlotSize();
            all->Group(g, radii, done, a);
            for (int t = 0; t < group; ++t)
                if (done[t])
                    use(t, a + size_t(t) * size_t(all->Size()));
        }
        for (int t = 0; t < group; ++t)
            settled[size_t(slot) * group + size_t(t)] = done[t];
    }
    // Whether radius t of the group last computed in slot settled.
    bool Settled(int slot, int t) const
    {
        return settled[size_t(slot) * BackusGilbertAllRadii::kGroup + size_t(t)] != 0;
    }

private:
    const BackusGilbertAllRadii* all;
    std::unique_ptr<double[]> memory;
    std::vector<char> settled;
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
