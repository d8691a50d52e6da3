#include "processing/oned/backusgilbert.h"

#include "base/containers.h"
#include "base/numerics.h"
#include "base/parallel.h"
#include "processing/doubles8.h"
#include "processing/hessenberg.h"
#include "processing/vectorclones.h"
#include "processing/numerical.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Backward errors of a target's solve: up to a few roundings per element
// of a row (4 n eps) it is taken as it is, else refined once; above
// kSettled after that it is solved directly.
constexpr double kAcceptedPerElement = 4 * 2.220446049250313e-16;
constexpr double kSettled = 1e-9;

// Elapsed and remaining times as whole seconds, truncated toward zero and
// held to the int range, so that an absurd estimate still prints.
int WholeSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    if (seconds >= double(INT_MAX))
        return INT_MAX;
    return int(seconds);
}

void HoursMinutesSeconds(char* out, size_t size, const char* label, double seconds)
{
    int t = WholeSeconds(seconds);
    snprintf(out, size, "%s%02d:%02d:%02d", label, t / 3600, t % 3600 / 60, t % 60);
}

} // namespace

void BackusGilbertBounds(int n, double* bounds)
{
    bounds[0] = 0.0;
    for (int i = 1; i < n; ++i) {
        double y = (i - 0.5) / (n - 1);
        bounds[i] = y * y;
    }
    bounds[n] = 1.0;
}

void BackusGilbertKernelIntegrals(int n, const double* bounds, double* u)
{
    auto H = [](double a) { return std::asin(std::sqrt(a)) + std::sqrt(a) * std::sqrt(1 - a); };
    double below = H(bounds[0]);
    for (int i = 0; i < n; ++i) {
        double above = H(bounds[i + 1]);
        u[i] = above - below;
        below = above;
    }
}

namespace {

// Rows of the grid's tables handed to one thread at least: a few hundred
// chord integrals each.
constexpr int kSpreadGrain = 16;

} // namespace

BackusGilbertGrid::BackusGilbertGrid(int n, bool keepBounds) : n(n)
{
    if (n < 3)
        return;
    bounds = NewDoubles(n + 1);
    u = NewDoubles(n);
    logBounds = NewDoubles(n);
    atOne = new (std::nothrow) ChordBound[size_t(n)];
    // Tens of megabytes for a large grid: a block of large pages, each
    // bound written below.
    if (keepBounds)
        atEnds = static_cast<ChordBound*>(
            NewMatrixBlock(size_t(n) * size_t(n - 1) / 2 * sizeof(ChordBound), false));
    if (!bounds || !u || !logBounds || !atOne || (keepBounds && !atEnds))
        return;
    BackusGilbertBounds(n, bounds);
    BackusGilbertKernelIntegrals(n, bounds, u);
    for (int m = 1; m < n; ++m)
        atOne[m] = AbelChordBound(1.0, bounds[m]);
    for (int k = 1; k < n; ++k)
        logBounds[k] = std::log(bounds[k]);
    // The bounds of each end on the pool, a row to one thread.
    if (keepBounds)
        ParallelFor(
            n - 1,
            [&](int begin, int end) {
                for (int k = begin + 1; k <= end; ++k)
                    EndRow(k, atEnds + size_t(k) * size_t(k - 1) / 2);
            },
            kSpreadGrain);
    ok = true;
}

BackusGilbertGrid::~BackusGilbertGrid()
{
    DeleteDoubles(bounds);
    DeleteDoubles(u);
    DeleteDoubles(logBounds);
    delete[] atOne;
    DeleteMatrixBlock(atEnds);
}

// The bounds m = 1..k at the end A_k (0 < k < n) into line[m - 1].
void BackusGilbertGrid::EndRow(int k, ChordBound* line) const
{
    for (int m = 1; m <= k; ++m)
        line[m - 1] = AbelChordBound(bounds[k], bounds[m]);
}

// Every element of P is a sum of integrals of (q - q0)^2 times products
// of pi/2 and the arc sines S_m = S(A_m, q).  Two tables hold all that
// occur, so that each element costs a few additions:
//   C[k][m] = the antiderivative of (q - q0)^2 S_m at q = A_k (k >= m),
//   T[m][l] = the integral of (q - q0)^2 S_m S_l from A_l to 1 (m <= l),
// both 0 for m = 0 (S_0 = 0) and T 0 for l = n (an empty interval).  With
// them, where K_i = S_i+1 - S_i beyond A_i+1 and the piece between the
// bounds of the later kernel is split off,
//   P_ii = (pi/2)^2 [(q - q0)^3 / 3] from A_i to A_i+1 - pi I(i, i)
//          + T[i][i] + T[i+1][i+1] - 2 T[i][i+1],
//   P_ij = pi/2 (I(j, i+1) - I(j, i))
//          + T[i][j] - T[i+1][j] + T[i+1][j+1] - T[i][j+1]     (i < j),
// I(j, m) = C[j+1][m] - C[j][m] being the integral from A_j to A_j+1.
// Column j of P (and row j) needs only columns j and j + 1 of T and rows
// j and j + 1 of C: they are made as the columns go, never as whole
// tables.
void BackusGilbertGrid::Spread(double q0, double** P) const
{
    // Without its working lines P is no number, which any factorisation
    // of it reports, rather than what it held before.
    if (!Spreads(&q0, 1, &P))
        for (int i = 0; i < n; ++i)
            std::fill(P[i], P[i] + n, NAN);
}

// Column l of T (m = 0..l) for each target s at t + s (n + 1), end the
// bounds at A_l (EndRow).
void BackusGilbertGrid::TableColumn(int l, const ChordBound* end, const double* q0, int count,
                                    double* t) const
{
    double one[kMostSpreads], atEnd[kMostSpreads];
    for (int s = 0; s < count; ++s)
        t[size_t(s) * size_t(n + 1)] = 0.0;
    for (int m = 1; m <= l; ++m) {
        if (l < n) {
            AbelChordIntegralPairs(1.0, 0.0, q0, count, atOne[m], atOne[l], one);
            AbelChordIntegralPairs(bounds[l], logBounds[l], q0, count, end[m - 1], end[l - 1],
                                   atEnd);
        }
        for (int s = 0; s < count; ++s)
            t[size_t(s) * size_t(n + 1) + size_t(m)] = l < n ? one[s] - atEnd[s] : 0.0;
    }
}

// Row k of C (m = 0..k) for each target s at c + s (n + 1), end the
// bounds at A_k; the outer end q = 1 for k = n.
void BackusGilbertGrid::TableRow(int k, const ChordBound* end, const double* q0, int count,
                                 double* c) const
{
    for (int s = 0; s < count; ++s) {
        double* row = c + size_t(s) * size_t(n + 1);
        row[0] = 0.0;
        for (int m = 1; m <= k; ++m)
            row[m] = k == n ? (m < n ? AbelChordIntegral(1.0, q0[s], atOne[m]) : 0.0)
                            : AbelChordIntegral(bounds[k], q0[s], end[m - 1]);
    }
}

bool BackusGilbertGrid::Spreads(const double* q0, int count, double** const* P) const
{
    if (count < 1 || count > kMostSpreads)
        return false;
    // Blocks of columns on the pool, each with its own four table lines
    // (and two lines of bounds where the grid keeps none), made here;
    // their bounds even out the work, which grows with the column.  Every
    // element is made by one block, as on one thread.
    const int blocks = std::min(n, 64);
    const size_t line = size_t(count) * size_t(n + 1);
    std::unique_ptr<double[]> lines(new (std::nothrow) double[size_t(blocks) * 4 * line]);
    std::unique_ptr<ChordBound[]> endLines(
        atEnds ? nullptr : new (std::nothrow) ChordBound[size_t(blocks) * 2 * size_t(n)]);
    if (!lines || (!atEnds && !endLines))
        return false;
    const double* A = bounds;
    ParallelFor(blocks, [&](int begin, int end) {
        for (int b = begin; b < end; ++b) {
            const int j0 = int(n * std::sqrt(double(b) / blocks));
            const int j1 = b + 1 == blocks ? n : int(n * std::sqrt(double(b + 1) / blocks));
            double* Tj = lines.get() + size_t(b) * 4 * line;
            double* Tnext = Tj + line;
            double* Cj = Tnext + line;
            double* Cnext = Cj + line;
            ChordBound* endLine = atEnds ? nullptr : endLines.get() + size_t(b) * 2 * size_t(n);
            ChordBound* endNext = atEnds ? nullptr : endLine + n;
            // Row k of the tables with its bounds at A_k, kept or made
            // into line.
            auto tables = [&](int k, ChordBound* line, double* t, double* c) {
                const ChordBound* end = line;
                if (k > 0 && k < n && atEnds)
                    end = atEnds + size_t(k) * size_t(k - 1) / 2;
                else if (k > 0 && k < n)
                    EndRow(k, line);
                TableColumn(k, end, q0, count, t);
                TableRow(k, end, q0, count, c);
            };
            if (j0 < j1)
                tables(j0, endLine, Tj, Cj);
            for (int j = j0; j < j1; ++j) {
                tables(j + 1, endNext, Tnext, Cnext);
                std::swap(endLine, endNext);
                for (int s = 0; s < count; ++s) {
                    const double* Tc = Tj + size_t(s) * size_t(n + 1);
                    const double* Tn = Tnext + size_t(s) * size_t(n + 1);
                    const double* Cc = Cj + size_t(s) * size_t(n + 1);
                    const double* Cn = Cnext + size_t(s) * size_t(n + 1);
                    double** const Pq = P[s];
                    const double q = q0[s];
                    auto I = [&](int m) { return Cn[m] - Cc[m]; };
                    auto cube = [&](double x) { return (x - q) * (x - q) * (x - q); };
                    Pq[j][j] = kHalfPi * kHalfPi * (cube(A[j + 1]) - cube(A[j])) / 3
                               - 2 * kHalfPi * I(j) + Tc[j] + Tn[j + 1] - 2 * Tn[j];
                    for (int i = 0; i < j; ++i)
                        Pq[i][j] = Pq[j][i] = kHalfPi * (I(i + 1) - I(i)) + Tc[i] - Tc[i + 1]
                                              + Tn[i + 1] - Tn[i];
                }
                std::swap(Tj, Tnext);
                std::swap(Cj, Cnext);
            }
        }
    });
    return true;
}

namespace {

// A tile of estimates, data rows d[f] at radii a[r]: lane k of part[f][r]
// is the partial sum i % 4, as in BackusGilbertEstimate.  Each load of d
// serves every radius of the tile and each load of a every data row, and
// the tile's independent chains of additions are in flight together.
typedef double Doubles4 __attribute__((vector_size(32)));

template <int Files, int Radii>
FENK_INLINE void EstimateTile(const double* const* d, const double* const* a, int n,
                              double* out, int stride)
{
    Doubles4 part[Files][Radii];
    for (int f = 0; f < Files; ++f)
        for (int r = 0; r < Radii; ++r)
            part[f][r] = Doubles4{0, 0, 0, 0};
    int i = 0;
    for (; i + 3 < n; i += 4) {
        Doubles4 y[Radii];
        for (int r = 0; r < Radii; ++r)
            std::memcpy(&y[r], a[r] + i, sizeof y[r]);
        for (int f = 0; f < Files; ++f) {
            Doubles4 x;
            std::memcpy(&x, d[f] + i, sizeof x);
            for (int r = 0; r < Radii; ++r)
                part[f][r] += x * y[r];
        }
    }
    for (; i < n; ++i)
        for (int f = 0; f < Files; ++f)
            for (int r = 0; r < Radii; ++r)
                part[f][r][i % 4] += d[f][i] * a[r][i];
    for (int f = 0; f < Files; ++f)
        for (int r = 0; r < Radii; ++r)
            out[f * stride + r] =
                (part[f][r][0] + part[f][r][1]) + (part[f][r][2] + part[f][r][3]);
}

// Tiles of six data rows by two radii: their 12 sums, the two radii's
// coefficients and one row's data fit the 16 vector registers that the
// four-double operations have, so that nothing is spilled in the loop.
template <int Files>
FENK_INLINE void EstimateFiles(const double* const* d, const double* const* a, int count, int n,
                               double* out, int stride)
{
    int r = 0;
    for (; r + 1 < count; r += 2)
        EstimateTile<Files, 2>(d, a + r, n, out + r, stride);
    for (; r < count; ++r)
        EstimateTile<Files, 1>(d, a + r, n, out + r, stride);
}

} // namespace

FENK_VECTOR_CLONES
void BackusGilbertEstimates(const double* const* d, int files, const double* const* a,
                            int count, int n, double* out)
{
    int f = 0;
    for (; f + 5 < files; f += 6)
        EstimateFiles<6>(d + f, a, count, n, out + size_t(f) * size_t(count), count);
    for (; f < files; ++f)
        EstimateFiles<1>(d + f, a, count, n, out + size_t(f) * size_t(count), count);
}

double BackusGilbertEstimate(const double* d, const double* a, int n)
{
    double value;
    BackusGilbertEstimates(&d, 1, &a, 1, n, &value);
    return value;
}

BackusGilbertProgressText BackusGilbertProgressLines(double radius, double elapsedSeconds, int i,
                                                     int n)
{
    BackusGilbertProgressText text;
    snprintf(text.radius, sizeof text.radius, "Calculating Inversion at R:%12.5g", radius);
    HoursMinutesSeconds(text.elapsed, sizeof text.elapsed, "Elapsed  Calculation  Time:    ",
                        elapsedSeconds);
    double remaining = i == 0 ? 359999.0 : (n - i) * elapsedSeconds / i;
    HoursMinutesSeconds(text.remaining, sizeof text.remaining, "Remaining Calculation Time:    ",
                        remaining);
    return text;
}

// ---- All radii of one grid ---------------------------------------------------

BackusGilbertMoments::BackusGilbertMoments(int n) : n(n)
{
    if (n < 3)
        return;
    // Its spreads are made in one call below.
    BackusGilbertGrid grid(n, false);
    u = NewDoubles(n);
    for (double**& m : P)
        m = NewDoubleMatrix(n, n);
    // P(q0) is a quadratic in q0: its values at -1, 0 and 1 (made in P0
    // and P1 first) give the three moments, each from spread terms of like
    // size.
    const double q0[3] = {0.0, -1.0, 1.0};
    double** const spreads[3] = {P[2], P[0], P[1]};
    if (grid.IsOk() && u && P[0] && P[1] && P[2] && grid.Spreads(q0, 3, spreads)) {
        for (int i = 0; i < n; ++i) {
            u[i] = grid.KernelIntegrals()[i];
            for (int j = 0; j < n; ++j) {
                const double minus = P[0][i][j], plus = P[1][i][j];
                P[1][i][j] = (minus - plus) / 4;
                P[0][i][j] = (minus + plus) / 2 - P[2][i][j];
            }
        }
        ok = true;
    }
}

BackusGilbertMoments::~BackusGilbertMoments()
{
    DeleteDoubles(u);
    for (double** m : P)
        DeleteDoubleMatrix(m);
}

namespace {

constexpr int kGroup = BackusGilbertAllRadii::kGroup;

// Columns of a row matrix in chunks that keep the rows of one chunk in the
// cache while a triangular solve runs down them.
constexpr int kColumnChunk = 64;

// Rows i..i + 3 of X = L^-1 X over the columns c..c + 8 V - 1, held in
// registers: the terms of the rows before them are subtracted from all
// four in one pass over those rows, then the four take each other's in
// turn, each divided by its diagonal when it is done.  Every element has
// its terms subtracted in the order of k, as row by row.
template <int V>
FENK_INLINE void ForwardTile(const double* const* L, double** X, int i, int c)
{
    Doubles8 acc[4][V], x;
    const double* l[4] = {L[i], L[i + 1], L[i + 2], L[i + 3]};
    for (int r = 0; r < 4; ++r)
        for (int v = 0; v < V; ++v)
            Load8(acc[r][v], X[i + r] + c + 8 * v);
    for (int k = 0; k < i; ++k) {
        const double* xk = X[k] + c;
        for (int v = 0; v < V; ++v) {
            Load8(x, xk + 8 * v);
            for (int r = 0; r < 4; ++r)
                acc[r][v] -= l[r][k] * x;
        }
    }
    for (int v = 0; v < V; ++v)
        for (int r = 0; r < 4; ++r) {
            for (int m = 0; m < r; ++m)
                acc[r][v] -= l[r][i + m] * acc[m][v];
            acc[r][v] /= l[r][i + r];
        }
    for (int r = 0; r < 4; ++r)
        for (int v = 0; v < V; ++v)
            Store8(X[i + r] + c + 8 * v, acc[r][v]);
}

// X = L^-1 X in place over the columns c0..c1 - 1: four rows at a time in
// tiles of 32 and 8 columns, the columns and rows left over row by row,
// all in the same order of subtractions.
FENK_VECTOR_CLONES
void ForwardColumns(const double* const* L, double** X, int n, int c0, int c1)
{
    auto rowByRow = [&](int i, int from) {
        double* __restrict xi = X[i];
        SubtractRowCombination(xi, L[i], X, i, from, c1);
        const double d = L[i][i];
        for (int j = from; j < c1; ++j)
            xi[j] /= d;
    };
    int i = 0;
    for (; i + 3 < n; i += 4) {
        int c = c0;
        for (; c + 32 <= c1; c += 32)
            ForwardTile<4>(L, X, i, c);
        for (; c + 8 <= c1; c += 8)
            ForwardTile<1>(L, X, i, c);
        if (c < c1)
            for (int r = 0; r < 4; ++r)
                rowByRow(i + r, c);
    }
    for (; i < n; ++i)
        rowByRow(i, c0);
}

// X = L^-1 X in place for the n x n lower triangle L and n x cols X,
// columns on the pool.
void ForwardRows(const double* const* L, double** X, int n, int cols)
{
    ParallelFor(
        cols,
        [&](int begin, int end) {
            for (int c0 = begin; c0 < end; c0 += kColumnChunk)
                ForwardColumns(L, X, n, c0, std::min(end, c0 + kColumnChunk));
        },
        kColumnChunk);
}

// X = X^T in place, or (mirror) the upper triangle copied over the lower
// one, by tiles of 16 x 16: each pair of tiles across the diagonal is
// done while both are in the cache, rather than one element per line of
// a column.
void TransposeInPlace(double** X, int n, bool mirror = false)
{
    constexpr int tile = 16;
    for (int i0 = 0; i0 < n; i0 += tile)
        for (int j0 = i0; j0 < n; j0 += tile) {
            const int i1 = std::min(n, i0 + tile), j1 = std::min(n, j0 + tile);
            for (int i = i0; i < i1; ++i)
                for (int j = std::max(j0, i + 1); j < j1; ++j)
                    if (mirror)
                        X[j][i] = X[i][j];
                    else
                        std::swap(X[i][j], X[j][i]);
        }
}

// X = L^-1 X L^-T in place for the symmetric n x n X: X = L^-1 X, then,
// its transpose X^T = A L^-T being the product's own transpose, the
// product as L^-1 X^T; being symmetric, only its upper triangle is solved
// for (column c down to row c, which needs no row below it) and mirrored.
void SandwichRows(const double* const* L, double** X, int n)
{
    ForwardRows(L, X, n, n);
    TransposeInPlace(X, n);
    ParallelFor(
        n,
        [&](int begin, int end) {
            for (int c0 = begin; c0 < end; c0 += kColumnChunk) {
                const int c1 = std::min(end, c0 + kColumnChunk);
                ForwardColumns(L, X, c1, c0, c1);
            }
        },
        kColumnChunk);
    TransposeInPlace(X, n, true);
}

// C = L L^T, L in the lower triangle; false when C is not positive
// definite.  Row i of L solves L_i-1 l_i = c_i with the rows before it,
// by columns: the finished columns of L wait as rows in the upper
// triangle (L[k][j] = L_jk), so that each step runs down a row.  Four
// rows go together through the columns before the first of them, each
// finished column read once for all four; then each of the four is
// finished in turn.  Every element has its terms subtracted in the order
// of k, as an inner product of the rows would.
FENK_VECTOR_CLONES
bool CholeskyLower(double** L, int n)
{
    // Row i from column `from` on, the columns before it done.
    auto finish = [&](int i, int from) {
        double* __restrict x = L[i];
        for (int k = from; k < i; ++k) {
            x[k] /= L[k][k];
            const double xk = x[k];
            const double* __restrict u = L[k];
            for (int j = k + 1; j < i; ++j)
                x[j] -= xk * u[j];
        }
        double sum = x[i];
        for (int k = 0; k < i; ++k)
            sum -= x[k] * x[k];
        if (!(sum > 0))
            return false;
        x[i] = std::sqrt(sum);
        for (int k = 0; k < i; ++k)
            L[k][i] = x[k];
        return true;
    };
    int i0 = 0;
    for (; i0 + 3 < n; i0 += 4) {
        double* __restrict x0 = L[i0];
        double* __restrict x1 = L[i0 + 1];
        double* __restrict x2 = L[i0 + 2];
        double* __restrict x3 = L[i0 + 3];
        for (int k = 0; k < i0; ++k) {
            const double d = L[k][k];
            x0[k] /= d;
            x1[k] /= d;
            x2[k] /= d;
            x3[k] /= d;
            const double a0 = x0[k], a1 = x1[k], a2 = x2[k], a3 = x3[k];
            const double* __restrict u = L[k];
            for (int j = k + 1; j < i0; ++j) {
                const double uj = u[j];
                x0[j] -= a0 * uj;
                x1[j] -= a1 * uj;
                x2[j] -= a2 * uj;
                x3[j] -= a3 * uj;
            }
        }
        // The columns i0.. of the later rows take the terms k < i0 that
        // the pass above left out, L_jk being row j's own x_j[k].
        for (int r = 1; r < 4; ++r) {
            double* __restrict x = L[i0 + r];
            for (int j = i0; j < i0 + r; ++j) {
                const double* __restrict xj = L[j];
                for (int k = 0; k < i0; ++k)
                    x[j] -= x[k] * xj[k];
            }
        }
        for (int r = 0; r < 4; ++r)
            if (!finish(i0 + r, i0))
                return false;
    }
    for (; i0 < n; ++i0)
        if (!finish(i0, 0))
            return false;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            L[i][j] = 0.0;
    return true;
}

// The lanes of a group go through the loops below as kVectors vectors of
// eight doubles, each lane computed as it would be alone.
constexpr int kVectors = kGroup / 8;
static_assert(kGroup % 8 == 0, "the lanes of a group fill whole vectors of eight doubles");

// Vector p of the lanes of element i of an interleaved vector.
FENK_INLINE void LoadLanes(Doubles8& v, const double* y, int i, int p)
{
    Load8(v, y + size_t(i) * kGroup + size_t(p) * 8);
}
FENK_INLINE void StoreLanes(double* y, int i, int p, const Doubles8& v)
{
    Store8(y + size_t(i) * kGroup + size_t(p) * 8, v);
}

// The reflectors are applied a block at a time: the product of the
// reflectors k0..k0 + b - 1 is I - W T W^T with W their vectors side by
// side and T upper triangular, so that a block costs two passes over the
// vectors it is applied to (X = W^T y, then y -= W (T X)) instead of one
// for each reflector, and each pass keeps all its sums in registers.
constexpr int kReflectorBlock = 8;
// Rows of a block asked for ahead of the first pass over them (2 kB).
constexpr int kPanelAhead = 32;

// The blocks of the N - 2 reflectors of an N x N reduction.
int ReflectorBlocks(int N)
{
    return N > 2 ? (N - 2 + kReflectorBlock - 1) / kReflectorBlock : 0;
}

// Where block m begins in the packed blocks: block m' holds the rows
// m' b + 1..N - 1 of its b vectors.
size_t PanelOffset(int N, int m)
{
    const long long b = kReflectorBlock;
    return size_t(b * (m * (N - 1LL) - b * m * (m - 1LL) / 2));
}

// The doubles of the packed blocks and of their factors.
size_t PanelSize(int N)
{
    return PanelOffset(N, ReflectorBlocks(N));
}
size_t FactorSize(int N)
{
    return size_t(ReflectorBlocks(N)) * kReflectorBlock * kReflectorBlock;
}

// The reflectors v_k (0 before k + 1, 1 at k + 1) packed by blocks:
// block m's rows m b + 1..N - 1 one after the other, the b vectors side
// by side in each (0 where a vector has not begun and past the last
// reflector).  PackReflectors takes one panel of the reduction, the
// reflectors k..k + count - 1 as it hands them over (V[r][i] = v_k+i[r],
// 0 in the columns count.. ), into the blocks that begin in it; the
// panels begin at multiples of the block size.
void PackReflectors(int k, int count, const double* const* V, int N, double* panels)
{
    const int b = kReflectorBlock;
    for (int m = k / b; m < ReflectorBlocks(N) && m * b < k + count; ++m) {
        const int k0 = m * b, c = k0 - k;
        double* panel = panels + PanelOffset(N, m);
        for (int i = k0 + 1; i < N; ++i)
            for (int j = 0; j < b; ++j)
                panel[size_t(i - k0 - 1) * b + size_t(j)] = V[i][c + j];
    }
}

// The factors of the packed blocks, each T row by row.  T is built a
// column at a time, T[0..j-1][j] = -tau_j T (W^T v_j), T[j][j] = tau_j; a
// reflector with tau 0 gets a zero row and column, which leave it out.
void ReflectorFactors(const double* panels, const double* tau, int N, double* T)
{
    const int b = kReflectorBlock, K = N - 2;
    for (int m = 0; m < ReflectorBlocks(N); ++m) {
        const int k0 = m * b;
        const double* panel = panels + PanelOffset(N, m);
        double* t = T + size_t(m) * b * b;
        // The overlaps v_l . v_j of the block's vectors in one pass over
        // its rows, in increasing order: the zeros before a vector begins
        // add nothing to a sum.
        double overlap[kReflectorBlock][kReflectorBlock] = {};
        for (int i = k0 + 1; i < N; ++i) {
            const double* a = panel + size_t(i - k0 - 1) * b;
            for (int j = 1; j < b; ++j)
                for (int l = 0; l < j; ++l)
                    overlap[l][j] += a[l] * a[j];
        }
        std::fill(t, t + b * b, 0.0);
        for (int j = 0; j < b && k0 + j < K; ++j) {
            const int k = k0 + j;
            for (int l = 0; l < j; ++l) {
                double sum = 0;
                for (int a = l; a < j; ++a)
                    sum += t[l * b + a] * overlap[a][j];
                t[l * b + j] = -tau[k] * sum;
            }
            t[j * b + j] = tau[k];
        }
    }
}

// Q^T y (H_0 first) or, backward, Q y (H_N-3 first) for every target's
// vector, interleaved by target, with the reflectors packed by
// PackReflectors: each block takes y -= W (T X) (backward) or
// y -= W (T^T X), X = W^T y.
FENK_VECTOR_CLONES
void ApplyReflectors(const double* panels, const double* factors, int N, double* __restrict y,
                     bool backward)
{
    constexpr int b = kReflectorBlock;
    const int blocks = ReflectorBlocks(N);
    for (int step = 0; step < blocks; ++step) {
        const int m = backward ? blocks - 1 - step : step;
        const int first = m * b + 1;
        const double* __restrict panel = panels + PanelOffset(N, m);
        const double* t = factors + size_t(m) * b * b;
        Doubles8 x[b][kVectors], yi;
        for (int j = 0; j < b; ++j)
            for (int p = 0; p < kVectors; ++p)
                x[j][p] = Doubles8{};
        for (int i = first; i < N; ++i) {
            const double* a = panel + size_t(i - first) * b;
            // The first pass reads the block from memory: asked for early,
            // its rows are in the cache when they are reached.
            if (i + kPanelAhead < N)
                __builtin_prefetch(a + kPanelAhead * b);
            for (int p = 0; p < kVectors; ++p) {
                LoadLanes(yi, y, i, p);
                for (int j = 0; j < b; ++j)
                    x[j][p] += a[j] * yi;
            }
        }
        Doubles8 tx[b][kVectors];
        for (int j = 0; j < b; ++j)
            for (int p = 0; p < kVectors; ++p) {
                Doubles8 sum = {};
                if (backward)
                    for (int l = j; l < b; ++l)
                        sum += t[j * b + l] * x[l][p];
                else
                    for (int l = 0; l <= j; ++l)
                        sum += t[l * b + j] * x[l][p];
                tx[j][p] = sum;
            }
        for (int i = first; i < N; ++i) {
            const double* a = panel + size_t(i - first) * b;
            for (int p = 0; p < kVectors; ++p) {
                LoadLanes(yi, y, i, p);
                for (int j = 0; j < b; ++j)
                    yi -= a[j] * tx[j][p];
                StoreLanes(y, i, p, yi);
            }
        }
    }
}

// One rotation of columns in the Givens solve for one vector of lanes:
// (c, s) the rotation and x the unknown it solved, whose multiples of
// the rotation are made once for all rows.
struct Rotation {
    Doubles8 c, s, xs, xc;
};

// One row of one rotation: h the row's element of the column of K (one
// for every lane, or the lanes' shifted diagonal), (f, carry) the row's
// right-hand side and carried column.  R's element s h + c carry times x
// leaves f.
template <class Element>
FENK_INLINE void RotateRow(const Element& h, const Rotation& g, Doubles8& f, Doubles8& carry)
{
    const Doubles8 old = carry;
    f -= g.xs * h + g.xc * old;
    carry = g.c * h - g.s * old;
}

// Rotations of columns made in one block and swept over the rows below it
// in one pass: each row keeps its f and carried column in registers
// through all of them, in the order they were made.
constexpr int kRotationBlock = 3;

// (q I + H) x = f for the shifts q of a group at once, in f; H by its
// columns Ht.  K = q I + H is made upper triangular by rotations of its
// columns from the last one back, K G = R.  Column k of R is final as
// soon as it is made, and R w = f is solved by columns in that same
// order, so that neither R nor K is stored; x = G w.  Each element of f
// and of the carried column goes through the rotations in the order they
// are made, whatever the block.  cs, sn: room for the N rotations.
FENK_VECTOR_CLONES
void GivensSolve(const double* const* Ht, int N, const double* q, double* __restrict f,
                 double* __restrict carry, double* __restrict cs, double* __restrict sn)
{
    Doubles8 shift[kVectors], fi, ci;
    for (int p = 0; p < kVectors; ++p)
        LoadLanes(shift[p], q, 0, p);
    for (int i = 0; i < N; ++i)
        for (int p = 0; p < kVectors; ++p)
            StoreLanes(carry, i, p, Ht[N - 1][i] + (i == N - 1 ? shift[p] : Doubles8{}));
    for (int k0 = N - 1; k0 >= 1; k0 -= kRotationBlock) {
        const int b = std::min(kRotationBlock, k0), lo = k0 - b;
        Rotation rotation[kRotationBlock][kVectors];
        const double* column[kRotationBlock];
        // The rotations of the block, each applied at once to the rows
        // lo..k - 1 that the next ones of the block read.
        for (int j = 0; j < b; ++j) {
            const int k = k0 - j;
            column[j] = Ht[k - 1];
            const double a = column[j][k];
            for (int t = 0; t < kGroup; ++t) {
                const double bt = carry[k * kGroup + t];
                const double r = std::hypot(a, bt);
                cs[k * kGroup + t] = r > 0 ? bt / r : 1.0;
                sn[k * kGroup + t] = r > 0 ? a / r : 0.0;
                f[k * kGroup + t] /= r;
            }
            for (int p = 0; p < kVectors; ++p) {
                Rotation& g = rotation[j][p];
                Doubles8 x;
                LoadLanes(g.c, cs, k, p);
                LoadLanes(g.s, sn, k, p);
                LoadLanes(x, f, k, p);
                g.xs = x * g.s;
                g.xc = x * g.c;
            }
            // Rows above k - 1 see H alone, row k - 1 its shifted diagonal.
            for (int i = lo; i < k; ++i)
                for (int p = 0; p < kVectors; ++p) {
                    LoadLanes(fi, f, i, p);
                    LoadLanes(ci, carry, i, p);
                    if (i < k - 1)
                        RotateRow(column[j][i], rotation[j][p], fi, ci);
                    else
                        RotateRow(column[j][i] + shift[p], rotation[j][p], fi, ci);
                    StoreLanes(f, i, p, fi);
                    StoreLanes(carry, i, p, ci);
                }
        }
        // Rows below the block (lo > 0 only for a whole block).
        for (int i = 0; i < lo; ++i)
            for (int p = 0; p < kVectors; ++p) {
                LoadLanes(fi, f, i, p);
                LoadLanes(ci, carry, i, p);
                for (int j = 0; j < kRotationBlock; ++j)
                    RotateRow(column[j][i], rotation[j][p], fi, ci);
                StoreLanes(f, i, p, fi);
                StoreLanes(carry, i, p, ci);
            }
    }
    for (int p = 0; p < kVectors; ++p) {
        LoadLanes(fi, f, 0, p);
        LoadLanes(ci, carry, 0, p);
        StoreLanes(f, 0, p, fi / ci);
    }
    // x = G w, the rotations in the order they were made undone last first.
    for (int k = 1; k < N; ++k)
        for (int p = 0; p < kVectors; ++p) {
            Doubles8 c, s, lo, hi;
            LoadLanes(c, cs, k, p);
            LoadLanes(s, sn, k, p);
            LoadLanes(lo, f, k - 1, p);
            LoadLanes(hi, f, k, p);
            StoreLanes(f, k - 1, p, c * lo + s * hi);
            StoreLanes(f, k, p, -s * lo + c * hi);
        }
}

// z = L^-T y for the n x n lower triangle L, y destroyed.  Four unknowns
// at a time, each one's terms subtracted from the rest in the order of
// i, so that one pass over y takes four of them.
FENK_VECTOR_CLONES
void BackSubstituteTransposed(const double* const* L, int n, double* __restrict y,
                              double* __restrict z)
{
    int i = n - 1;
    for (; i >= 3; i -= 4) {
        Doubles8 o[4][kVectors];
        for (int m = 0; m < 4; ++m) {
            const int row = i - m;
            for (int p = 0; p < kVectors; ++p) {
                Doubles8 v;
                LoadLanes(v, y, row, p);
                for (int a = 0; a < m; ++a)
                    v -= L[i - a][row] * o[a][p];
                o[m][p] = v / L[row][row];
                StoreLanes(z, row, p, o[m][p]);
            }
        }
        const double *l0 = L[i], *l1 = L[i - 1], *l2 = L[i - 2], *l3 = L[i - 3];
        for (int k = 0; k < i - 3; ++k)
            for (int p = 0; p < kVectors; ++p) {
                Doubles8 yk;
                LoadLanes(yk, y, k, p);
                StoreLanes(y, k, p,
                           (((yk - l0[k] * o[0][p]) - l1[k] * o[1][p]) - l2[k] * o[2][p]) -
                               l3[k] * o[3][p]);
            }
    }
    for (; i >= 0; --i) {
        const double* li = L[i];
        for (int p = 0; p < kVectors; ++p) {
            Doubles8 v, yk;
            LoadLanes(v, y, i, p);
            const Doubles8 o = v / li[i];
            StoreLanes(z, i, p, o);
            for (int k = 0; k < i; ++k) {
                LoadLanes(yk, y, k, p);
                StoreLanes(y, k, p, yk - li[k] * o);
            }
        }
    }
}

// r = L^-1 r in place for the n x n lower triangle L.
FENK_VECTOR_CLONES
void ForwardSubstitute(const double* const* L, int n, double* __restrict r)
{
    for (int i = 0; i < n; ++i) {
        const double* li = L[i];
        for (int p = 0; p < kVectors; ++p) {
            Doubles8 ri, rk;
            LoadLanes(ri, r, i, p);
            for (int k = 0; k < i; ++k) {
                LoadLanes(rk, r, k, p);
                ri -= li[k] * rk;
            }
            StoreLanes(r, i, p, ri / li[i]);
        }
    }
}

// |v| as fabs forms it, by clearing the sign bit.
FENK_INLINE void Magnitude(Doubles8& m, const Doubles8& v)
{
    m = (Doubles8)((Int64s8)v & INT64_MAX);
}

// The residual rhs = u - (c P(q) + diag(E)) z of every lane,
// P(q) = P2 - 2 q P1 + q^2 P0, and its componentwise backward error, the
// largest |rhs_i| / (|M| |z| + |u|)_i, into backward.
FENK_VECTOR_CLONES
void ResidualRows(const double* const* const* P, const double* u, const double* E, double c,
                  int n, const double* q, const double* __restrict z, double* __restrict rhs,
                  double* backward)
{
    Doubles8 twoQ[kVectors], qq[kVectors], worst[kVectors] = {};
    for (int p = 0; p < kVectors; ++p) {
        LoadLanes(twoQ[p], q, 0, p);
        qq[p] = twoQ[p] * twoQ[p];
        twoQ[p] = 2 * twoQ[p];
    }
    for (int i = 0; i < n; ++i) {
        Doubles8 sum[kVectors] = {}, size[kVectors] = {}, zj, magnitude;
        const double *p0 = P[0][i], *p1 = P[1][i], *p2 = P[2][i];
        for (int j = 0; j < n; ++j)
            for (int p = 0; p < kVectors; ++p) {
                LoadLanes(zj, z, j, p);
                const Doubles8 term = (p2[j] - twoQ[p] * p1[j] + qq[p] * p0[j]) * zj;
                Magnitude(magnitude, term);
                sum[p] += term;
                size[p] += magnitude;
            }
        for (int p = 0; p < kVectors; ++p) {
            Doubles8 zi, ownSize, e;
            LoadLanes(zi, z, i, p);
            const Doubles8 own = E[i] * zi;
            const Doubles8 r = u[i] - (c * sum[p] + own);
            StoreLanes(rhs, i, p, r);
            Magnitude(ownSize, own);
            Magnitude(e, r);
            const Doubles8 scale = c * size[p] + ownSize + std::fabs(u[i]);
            // A NaN stays in the maximum: it is never settled.
            e /= scale;
            for (int t = 0; t < 8; ++t)
                worst[p][t] = e[t] > worst[p][t] || e[t] != e[t] ? e[t] : worst[p][t];
        }
    }
    for (int p = 0; p < kVectors; ++p)
        StoreLanes(backward, 0, p, worst[p]);
}

} // namespace

// Working vectors of one call, interleaved by target: element i of
// target s at i * kGroup + s.
struct BackusGilbertAllRadii::Work {
    double q[kGroup];
    double* f;      // N: right-hand side, then the rotated solution
    double* carry;  // N
    double* cs;     // N
    double* sn;     // N
    double* z;      // n: the solution
    double* r;      // n: residual, then correction

    // The vectors in the caller's scratch of ScratchSize() doubles, from
    // the first 64-byte line on: every element's lanes then fill whole
    // lines, and no load of them straddles two.
    void Place(int n, int N, double* p)
    {
        p += (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64 / sizeof(double);
        for (double** a : {&f, &carry, &cs, &sn}) {
            *a = p;
            p += size_t(kGroup) * size_t(N);
        }
        z = p;
        r = p + size_t(kGroup) * size_t(n);
    }
};

BackusGilbertAllRadii::BackusGilbertAllRadii(const BackusGilbertMoments& moments,
                                             const double* weights, double tradeoff)
    : moments(moments), n(moments.Size()), N(2 * moments.Size())
{
    if (!moments.IsOk() || !(tradeoff >= 0 && tradeoff < 1))
        return;
    const double theta = tradeoff * kHalfPi;
    c = std::cos(theta);
    s = std::sin(theta);
    E = NewDoubles(n);
    L = NewDoubleMatrix(n, n);
    double** T = new (std::nothrow) double*[size_t(n)];  // rows of a block of Z
    // Z's rows a whole number of 64-byte lines apart, each starting on a
    // line as the block does: the eight-wide loads and stores of the
    // reduction at columns that are multiples of eight then never straddle
    // two lines.
    double** Z = NewDoubleMatrix(N, (N + 7) / 8 * 8);
    double* tau = NewDoubles(N);
    g = NewDoubles(N);
    // A block of large pages, each element written by PackReflectors as
    // the reduction hands its panels over.
    panels = static_cast<double*>(NewMatrixBlock(PanelSize(N) * sizeof(double), false));
    factors = NewDoubles(int(FactorSize(N)));
    if (!E || !L || !T || !Z || !tau || !g || !panels || !factors) {
        delete[] T;
        DeleteDoubleMatrix(Z);
        DeleteDoubles(tau);
        return;
    }
    bool usable = true;
    for (int i = 0; i < n; ++i) {
        E[i] = s * weights[i];
        usable = usable && std::isfinite(E[i]);
    }
    const double* const* P0 = moments.Moment(0);
    const double* const* P1 = moments.Moment(1);
    const double* const* P2 = moments.Moment(2);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            L[i][j] = c * P0[i][j];
    usable = usable && CholeskyLower(L, n);
    if (usable) {
        // Z = [[0, -I], [L^-1 A L^-T, L^-1 B L^-T]].
        // Each lower block is made in place, through its own row pointers.
        for (int i = 0; i < n; ++i)
            Z[i][n + i] = -1.0;
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < n; ++i) {
                T[i] = Z[n + i] + size_t(half) * size_t(n);
                for (int j = 0; j < n; ++j)
                    T[i][j] = half == 0 ? c * P2[i][j] + (i == j ? E[i] : 0.0)
                                        : -2 * c * P1[i][j];
            }
            SandwichRows(L, T, n);
        }
        ReduceToHessenberg(Z, N, tau, [&](int k, int b, const double* const* V) {
            PackReflectors(k, b, V, N, panels);
        });
        // g = Q^T [0; L^-1 u].
        for (int i = 0; i < n; ++i) {
            double sum = moments.KernelIntegrals()[i];
            for (int k = 0; k < i; ++k)
                sum -= L[i][k] * g[n + k];
            g[n + i] = sum / L[i][i];
        }
        // v_k[i] is element (i - k0 - 1) b + j of its block (k = k0 + j).
        for (int k = 0; k + 2 < N; ++k)
            if (tau[k] != 0) {
                const int j = k % kReflectorBlock, k0 = k - j;
                const double* v = panels + PanelOffset(N, k / kReflectorBlock) + j;
                const auto at = [&](int i) { return v[size_t(i - k0 - 1) * kReflectorBlock]; };
                double dot = 0;
                for (int i = k + 1; i < N; ++i)
                    dot += at(i) * g[i];
                dot *= tau[k];
                for (int i = k + 1; i < N; ++i)
                    g[i] -= dot * at(i);
            }
        ReflectorFactors(panels, tau, N, factors);
        ok = true;
        for (int i = 0; i < N && ok; ++i)
            for (int j = std::max(0, i - 1); j < N && ok; ++j)
                ok = std::isfinite(Z[i][j]);
        // Ht holds the columns of H, in the room of Z.
        TransposeInPlace(Z, N);
        std::swap(Ht, Z);
    }
    delete[] T;
    DeleteDoubleMatrix(Z);
    DeleteDoubles(tau);
}

BackusGilbertAllRadii::~BackusGilbertAllRadii()
{
    DeleteDoubles(E);
    DeleteDoubleMatrix(L);
    DeleteDoubleMatrix(Ht);
    DeleteMatrixBlock(panels);
    DeleteDoubles(factors);
    DeleteDoubles(g);
}

// w.f holds Q^T times the right-hand side [0; L^-1 b]; leaves the
// correction L^-T (top half of Q (q I + H)^-1 w.f) in w.r.
void BackusGilbertAllRadii::Solve(Work& w) const
{
    GivensSolve(Ht, N, w.q, w.f, w.carry, w.cs, w.sn);
    ApplyReflectors(panels, factors, N, w.f, true);
    BackSubstituteTransposed(L, n, w.f, w.r);
}

// The residual u - M(q) z of every lane (into the lower half of w.f) and
// its componentwise backward error, the largest |r_i| / (|M| |z| + |u|)_i.
void BackusGilbertAllRadii::Residual(Work& w, double* backward) const
{
    const double* const* P[3] = {moments.Moment(0), moments.Moment(1), moments.Moment(2)};
    ResidualRows(P, moments.KernelIntegrals(), E, c, n, w.q, w.z, w.f + size_t(n) * kGroup,
                 backward);
}

// w.f = Q^T [0; L^-1 r] for the residual r in its lower half.
void BackusGilbertAllRadii::MapResidual(Work& w) const
{
    ForwardSubstitute(L, n, w.f + size_t(n) * kGroup);
    std::fill(w.f, w.f + size_t(n) * kGroup, 0.0);
    ApplyReflectors(panels, factors, N, w.f, false);
}

std::unique_ptr<BackusGilbertAllRadii> BackusGilbertAllRadii::Make(int n, const double* weights,
                                                                  double tradeoff)
{
    // The 2n x 2n companion matrix, its reflectors packed in about half as
    // much again and the n x n moments are made and worked through: beyond
    // some 1.3 GB of them a grid is left to the direct solve of each radius.
    if (n < 3 || n > kLargestGrid)
        return nullptr;
    std::unique_ptr<BackusGilbertMoments> moments(new (std::nothrow) BackusGilbertMoments(n));
    if (!moments || !moments->IsOk())
        return nullptr;
    std::unique_ptr<BackusGilbertAllRadii> all(
        new (std::nothrow) BackusGilbertAllRadii(*moments, weights, tradeoff));
    if (!all || !all->IsOk())
        return nullptr;
    all->own = std::move(moments);
    return all;
}

void BackusGilbertAllRadii::Group(int g, const double* r, bool* settled, double* slot) const
{
    const int first = g * kGroup, count = std::min(kGroup, n - first);
    for (int t = 0; t < kGroup; ++t)
        settled[t] = false;
    double* a[kGroup];
    for (int t = 0; t < count; ++t)
        a[t] = slot + size_t(t) * size_t(n);
    Coefficients(r + first, count, a, settled, slot + size_t(kGroup) * size_t(n));
}

void BackusGilbertAllRadii::Coefficients(const double* r0, int count, double* const* a,
                                         bool* settled, double* scratch) const
{
    const int S = kGroup;
    for (int t = 0; t < count; ++t)
        settled[t] = false;
    if (!ok || count < 1 || count > kGroup || !scratch)
        return;
    std::fill(scratch, scratch + ScratchSize(), 0.0);
    Work w;
    w.Place(n, N, scratch);
    // Every lane is worked, so that the loops over them have a fixed
    // length; lanes past the last target repeat it.
    for (int t = 0; t < kGroup; ++t) {
        const double r = r0[std::min(t, count - 1)];
        w.q[t] = r * r;
    }
    for (int i = 0; i < N; ++i)
        for (int t = 0; t < kGroup; ++t)
            w.f[i * S + t] = g[i];
    Solve(w);
    std::copy(w.r, w.r + size_t(n) * S, w.z);
    // The backward error against M(q0) itself tells whether the solve
    // through the reduction (whose rounding L magnifies) is as good as a
    // direct one; where it is not, one round of refinement takes that
    // rounding out again.
    double backward[kGroup];
    Residual(w, backward);
    bool refine = false;
    for (int t = 0; t < count; ++t)
        refine = refine || !(backward[t] <= kAcceptedPerElement * n);
    if (refine) {
        MapResidual(w);
        Solve(w);
        for (size_t i = 0; i < size_t(n) * S; ++i)
            w.z[i] += w.r[i];
        Residual(w, backward);
    }
    const double* u = moments.KernelIntegrals();
    for (int t = 0; t < count; ++t) {
        double dot = 0;
        for (int i = 0; i < n; ++i)
            dot += u[i] * w.z[i * S + t];
        const double scale = 1.0 / dot;
        bool finite = std::isfinite(scale);
        for (int i = 0; i < n; ++i) {
            a[t][i] = w.z[i * S + t] * scale;
            finite = finite && std::isfinite(a[t][i]);
        }
        settled[t] = finite && backward[t] <= kSettled;
    }
}
