#include "processing/hessenberg.h"

#include "base/numerics.h"
#include "base/parallel.h"
#include "processing/doubles8.h"
#include "processing/vectorclones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The least number of rows (or columns) handed to one thread so that each
// share holds some 64k multiply-adds of `perItem` each: small matrices
// stay on the calling thread rather than wait for the pool.
int Grain(long long perItem, int least = 1)
{
    const long long grain = 65536 / std::max(1LL, perItem);
    return int(std::max<long long>(least, std::min<long long>(grain, 1 << 20)));
}

// The reflectors gathered into one block update.
constexpr int kPanel = kReflectorPanel;
// The columns of the rest of the matrix updated together: a strip of every
// row (2002 rows of 32 doubles, 0.5 MB) stays in the core's own cache
// between the right update, which also sums V^T A, and the left update
// that uses that sum.
constexpr int kStrip = 32;

// The block products below keep a tile of R rows by C vectors of eight
// columns in registers while l runs over the panel's reflectors.  Every
// element is still the plain sum in the order of l (or of the rows), the
// same in the tile, in a narrower tile and column by column, so that
// neither the tile shape nor the split over threads changes a bit.

// acc = A[r..r+R-1][ac..ac+8C-1] - sum over l < b of X[r+i][l] M[l][mc..],
// subtracted in the order of l.
template <int R, int C>
FENK_INLINE void SubtractTile(Doubles8 (&acc)[R][C], double* const* A, int r, int ac,
                              const double* const* X, const double* const* M, int mc, int b)
{
#pragma GCC unroll 8
    for (int i = 0; i < R; ++i)
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            Load8(acc[i][j], A[r + i] + ac + 8 * j);
    for (int l = 0; l < b; ++l) {
        Doubles8 m[C];
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            Load8(m[j], M[l] + mc + 8 * j);
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            const double x = X[r + i][l];
#pragma GCC unroll 8
            for (int j = 0; j < C; ++j)
                acc[i][j] -= x * m[j];
        }
    }
}

// W[l][wc..wc+8C-1] += V[r+i][l] acc[i] for every l < b, added in the
// order of the rows.
template <int R, int C>
FENK_INLINE void AccumulateTile(double (*W)[kStrip], int wc, const double* const* V, int r,
                                const Doubles8 (&acc)[R][C], int b)
{
    for (int l = 0; l < b; ++l) {
        Doubles8 w[C];
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            Load8(w[j], W[l] + wc + 8 * j);
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            const double f = V[r + i][l];
#pragma GCC unroll 8
            for (int j = 0; j < C; ++j)
                w[j] += f * acc[i][j];
        }
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            Store8(W[l] + wc + 8 * j, w[j]);
    }
}

template <int R, int C>
FENK_INLINE void TileAt(double* const* A, int r, int c, int x0, const double* const* X,
                        const double* const* M, int mx0, int b, double (*W)[kStrip],
                        const double* const* V)
{
    Doubles8 acc[R][C];
    SubtractTile<R, C>(acc, A, r, c, X, M, c - x0 + mx0, b);
#pragma GCC unroll 8
    for (int i = 0; i < R; ++i)
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            Store8(A[r + i] + c + 8 * j, acc[i][j]);
    if (W)
        AccumulateTile<R, C>(W, c - x0, V, r, acc, b);
}

// Rows r..r+R-1, columns x0..x1-1: A -= X M^T, M's column mx0 beside A's
// column x0; with W (then at most kStrip columns), also W += V^T A of the
// new values.
template <int R>
FENK_INLINE void SubtractRowBlock(double* const* A, int r, int x0, int x1, const double* const* X,
                                  const double* const* M, int mx0, int b, double (*W)[kStrip],
                                  const double* const* V)
{
    int c = x0;
    for (; c + 32 <= x1; c += 32)
        TileAt<R, 4>(A, r, c, x0, X, M, mx0, b, W, V);
    for (; c + 8 <= x1; c += 8)
        TileAt<R, 1>(A, r, c, x0, X, M, mx0, b, W, V);
    for (; c < x1; ++c) {
        double s[R];
        for (int i = 0; i < R; ++i) {
            double a = A[r + i][c];
            for (int l = 0; l < b; ++l)
                a -= X[r + i][l] * M[l][c - x0 + mx0];
            A[r + i][c] = s[i] = a;
        }
        if (W)
            for (int l = 0; l < b; ++l) {
                double w = W[l][c - x0];
                for (int i = 0; i < R; ++i)
                    w += V[r + i][l] * s[i];
                W[l][c - x0] = w;
            }
    }
}

// The columns x0..x1-1 of the rows r0..r1-1 on their way into the cache:
// one row is a whole row length from the next, too far apart for the
// processor to fetch them ahead by itself.
FENK_INLINE void Prefetch(double* const* A, int r0, int r1, int x0, int x1)
{
    for (int r = r0; r < r1; ++r) {
        for (int c = x0; c < x1; c += 8)
            __builtin_prefetch(A[r] + c, 1);
        __builtin_prefetch(A[r] + x1 - 1, 1);
    }
}

// SubtractRowBlock over the rows r0..r1-1, four at a time, fetching the
// rows two blocks ahead.
FENK_INLINE void SubtractRows(double* const* A, int r0, int r1, int x0, int x1,
                              const double* const* X, const double* const* M, int mx0, int b,
                              double (*W)[kStrip], const double* const* V)
{
    constexpr int ahead = 8;
    int r = r0;
    Prefetch(A, r0, std::min(r0 + ahead, r1), x0, x1);
    for (; r + 4 <= r1; r += 4) {
        Prefetch(A, std::min(r + ahead, r1), std::min(r + ahead + 4, r1), x0, x1);
        SubtractRowBlock<4>(A, r, x0, x1, X, M, mx0, b, W, V);
    }
    for (; r < r1; ++r)
        SubtractRowBlock<1>(A, r, x0, x1, X, M, mx0, b, W, V);
}

// SubtractRows without W from the last row up, starting on the rows that
// the pass down before it left in the cache.
FENK_INLINE void SubtractRowsUpwards(double* const* A, int r0, int r1, int x0, int x1,
                                     const double* const* X, const double* const* M, int mx0,
                                     int b)
{
    constexpr int ahead = 8;
    const int blocks = (r1 - r0) / 4, rest = r0 + 4 * blocks;
    for (int r = r1 - 1; r >= rest; --r)
        SubtractRowBlock<1>(A, r, x0, x1, X, M, mx0, b, nullptr, nullptr);
    for (int q = blocks - 1; q >= 0; --q) {
        const int r = r0 + 4 * q;
        Prefetch(A, std::max(r - ahead, r0), std::max(r - ahead + 4, r0), x0, x1);
        SubtractRowBlock<4>(A, r, x0, x1, X, M, mx0, b, nullptr, nullptr);
    }
}

// The update of the columns x0..x1-1 (at most kStrip) by the panel of b
// reflectors from column k on, A <- (I - V T^T V^T)(A - Y V^T): the rows
// 0..k take only the right factor (the left one starts at row k + 1);
// the rows below too, when `below` is set, the left one as W = T^T V^T A
// (summed in the order of the rows) and A -= V W.  Y holds Y = A V T for
// every row, V the panel's reflectors by rows, Vt by columns.
FENK_VECTOR_CLONES
void UpdateStrip(double* const* A, int N, int k, int b, int x0, int x1, bool below,
                 const double* const* Y, const double* const* V, const double* const* Vt,
                 const double (*T)[kPanel])
{
    SubtractRows(A, 0, k + 1, x0, x1, Y, Vt, x0, b, nullptr, nullptr);
    if (!below)
        return;
    alignas(64) double W[kPanel][kStrip];
    for (int l = 0; l < b; ++l)
        std::fill(W[l], W[l] + kStrip, 0.0);
    SubtractRows(A, k + 1, N, x0, x1, Y, Vt, x0, b, W, V);
    const int w = x1 - x0;
    for (int l = b - 1; l >= 0; --l) {
        double* wl = W[l];
        for (int c = 0; c < w; ++c)
            wl[c] *= T[l][l];
        for (int m = 0; m < l; ++m) {
            const double f = T[m][l];
            const double* wm = W[m];
            for (int c = 0; c < w; ++c)
                wl[c] += f * wm[c];
        }
    }
    const double* Wrows[kPanel];
    for (int l = 0; l < kPanel; ++l)
        Wrows[l] = W[l];
    SubtractRowsUpwards(A, k + 1, N, x0, x1, V, Wrows, 0, b);
}

// How far ahead along its row each of the rows read side by side below is
// asked for (256 bytes): with eight rows at a time the processor's own
// fetching ahead falls behind.
constexpr int kProductAhead = 32;

// Yt[i][r] = A[r][c0..N-1] v[c0..N-1] for the rows r..r+R-1.  The
// product runs over 16 partial sums from the first column c1 >= c0 that
// is a multiple of eight (where the rows and v start a 64-byte line),
// column c into sum (c - c1) mod 16 while 16 columns remain; these are
// added pairwise in a fixed tree, then the columns c0..c1-1 and the last
// columns follow one by one.
template <int R>
FENK_INLINE void ProductBlock(const double* const* A, int r, int c0, int N, const double* v,
                              double* y)
{
    Doubles8 s[R][2];
#pragma GCC unroll 8
    for (int q = 0; q < R; ++q)
        s[q][0] = s[q][1] = Doubles8{};
    const int c1 = std::min(N, (c0 + 7) / 8 * 8);
    int c = c1;
    for (; c + 16 <= N; c += 16) {
        Doubles8 v0, v1;
        Load8(v0, v + c);
        Load8(v1, v + c + 8);
#pragma GCC unroll 8
        for (int q = 0; q < R; ++q) {
            __builtin_prefetch(A[r + q] + c + kProductAhead);
            __builtin_prefetch(A[r + q] + c + kProductAhead + 8);
            Doubles8 a0, a1;
            Load8(a0, A[r + q] + c);
            Load8(a1, A[r + q] + c + 8);
            s[q][0] += a0 * v0;
            s[q][1] += a1 * v1;
        }
    }
    for (int q = 0; q < R; ++q) {
        const Doubles8 p = s[q][0] + s[q][1];
        double sum = ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]));
        const double* a = A[r + q];
        for (int d = c0; d < c1; ++d)
            sum += a[d] * v[d];
        for (int d = c; d < N; ++d)
            sum += a[d] * v[d];
        y[r + q] = sum;
    }
}

// Column i of Y for the rows r0..r1-1, by columns (Yt) and by rows:
// beta (A[r][c0..N-1] v[c0..N-1] - Y[r][0..i-1] t), the product taken
// eight rows at a time (eight rows read side by side keep more of the
// matrix on its way from memory), the sum over l in its order.  The
// columns of a panel read the same rows one after the other, in turn
// downwards and upwards, so that each starts on the rows that the one
// before left in the cache.
FENK_VECTOR_CLONES
void PanelColumn(const double* const* A, int r0, int r1, int c0, int N, const double* v,
                 double* const* Yt, double* const* Y, const double* t, int i, double beta)
{
    double* y = Yt[i];
    const int blocks = (r1 - r0) / 8, rest = r0 + 8 * blocks;
    if (i % 2 == 0) {
        for (int q = 0; q < blocks; ++q)
            ProductBlock<8>(A, r0 + 8 * q, c0, N, v, y);
        for (int r = rest; r < r1; ++r)
            ProductBlock<1>(A, r, c0, N, v, y);
    } else {
        for (int r = r1 - 1; r >= rest; --r)
            ProductBlock<1>(A, r, c0, N, v, y);
        for (int q = blocks - 1; q >= 0; --q)
            ProductBlock<8>(A, r0 + 8 * q, c0, N, v, y);
    }
    int r = r0;
    for (; r + 8 <= r1; r += 8) {
        Doubles8 s, u;
        Load8(s, y + r);
        for (int l = 0; l < i; ++l) {
            Load8(u, Yt[l] + r);
            s -= u * t[l];
        }
        s *= beta;
        Store8(y + r, s);
    }
    for (; r < r1; ++r) {
        double sum = y[r];
        for (int l = 0; l < i; ++l)
            sum -= Yt[l][r] * t[l];
        y[r] = beta * sum;
    }
    for (r = r0; r < r1; ++r)
        Y[r][i] = y[r];
}

// x[r] -= sum over l < count of M[l][r] f[l] for r in r0..r1-1, the sum
// taken in the order of l before it is subtracted.
FENK_INLINE void SubtractColumnCombination(double* x, int r0, int r1, const double* const* M,
                                           const double* f, int count)
{
    int r = r0;
    for (; r + 8 <= r1; r += 8) {
        Doubles8 s = Doubles8{}, u;
        for (int l = 0; l < count; ++l) {
            Load8(u, M[l] + r);
            s += u * f[l];
        }
        Doubles8 a;
        Load8(a, x + r);
        a -= s;
        Store8(x + r, a);
    }
    for (; r < r1; ++r) {
        double sum = 0;
        for (int l = 0; l < count; ++l)
            sum += M[l][r] * f[l];
        x[r] -= sum;
    }
}

// t[l] = sum over r in r0..r1-1 of V[r][l] x[r] for every l < kPanel, in
// the order of r.
FENK_INLINE void TransposedProduct(const double* const* V, const double* x, int r0, int r1,
                                   double* t)
{
    constexpr int C = kPanel / 8;
    Doubles8 s[C];
#pragma GCC unroll 8
    for (int q = 0; q < C; ++q)
        s[q] = Doubles8{};
    for (int r = r0; r < r1; ++r) {
        const double f = x[r];
#pragma GCC unroll 8
        for (int q = 0; q < C; ++q) {
            Doubles8 u;
            Load8(u, V[r] + 8 * q);
            s[q] += u * f;
        }
    }
    memcpy(t, s, sizeof s);
}

// Column j = k + i of the rows k + 1..N-1, x, as the panel's first i
// reflectors leave it: right, x -= Y V[j]^T, then left, x <- (I - V T^T
// V^T) x.
FENK_VECTOR_CLONES
void UpdatePanelColumn(double* x, int k, int N, int i, const double* const* Yt,
                       const double* const* V, const double* const* Vt,
                       const double (*T)[kPanel])
{
    const int j = k + i;
    SubtractColumnCombination(x, k + 1, N, Yt, V[j], i);
    double t[kPanel];
    TransposedProduct(V, x, k + 1, N, t);
    for (int l = i - 1; l >= 0; --l) {
        double sum = 0;
        for (int m = 0; m <= l; ++m)
            sum += T[m][l] * t[m];
        t[l] = sum;
    }
    SubtractColumnCombination(x, k + 1, N, Vt, t, i);
}

// t[l] = sum over r in j + 1..N-1 of V[r][l] v[r], in the order of r.
FENK_VECTOR_CLONES
void ReflectorProducts(const double* const* V, const double* v, int j, int N, double* t)
{
    TransposedProduct(V, v, j + 1, N, t);
}

// Y[r] = (A[r][c0..N-1] V[c0..N-1]) T for the rows r..r+R-1: the sums in
// the order of the columns, then of the reflectors.  V and T have kPanel
// columns, zero beyond the panel's.
template <int R>
FENK_INLINE void TopBlock(const double* const* A, int r, int c0, int N, const double* const* V,
                          const double (*T)[kPanel], int b, double* const* Y)
{
    constexpr int C = kPanel / 8;
    Doubles8 s[R][C];
#pragma GCC unroll 8
    for (int q = 0; q < R; ++q)
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            s[q][j] = Doubles8{};
    for (int c = c0; c < N; ++c) {
        Doubles8 m[C];
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            Load8(m[j], V[c] + 8 * j);
#pragma GCC unroll 8
        for (int q = 0; q < R; ++q) {
            const double f = A[r + q][c];
#pragma GCC unroll 8
            for (int j = 0; j < C; ++j)
                s[q][j] += f * m[j];
        }
    }
    for (int q = 0; q < R; ++q) {
        double p[kPanel];
        memcpy(p, s[q], sizeof p);
        Doubles8 y[C];
#pragma GCC unroll 8
        for (int j = 0; j < C; ++j)
            y[j] = Doubles8{};
        for (int l = 0; l < b; ++l) {
#pragma GCC unroll 8
            for (int j = 0; j < C; ++j) {
                Doubles8 t;
                Load8(t, T[l] + 8 * j);
                y[j] += p[l] * t;
            }
        }
        memcpy(Y[r + q], y, sizeof y);
    }
}

// TopBlock over the rows r0..r1-1, four at a time.
FENK_VECTOR_CLONES
void TopRows(const double* const* A, int r0, int r1, int c0, int N, const double* const* V,
             const double (*T)[kPanel], int b, double* const* Y)
{
    int r = r0;
    for (; r + 4 <= r1; r += 4)
        TopBlock<4>(A, r, c0, N, V, T, b, Y);
    for (; r < r1; ++r)
        TopBlock<1>(A, r, c0, N, V, T, b, Y);
}

} // namespace

// y[c] -= a[k] R[k][c] for every k < count, c in c0..c1 - 1: one row of the
// block update above, y in the place of A's row and a of X's, so that the
// terms are subtracted one by one in the order of k.  y is none of the
// rows R[k].
FENK_VECTOR_CLONES
void SubtractRowCombination(double* __restrict y, const double* a, const double* const* R,
                            int count, int c0, int c1)
{
    double* const row[1] = {y};
    const double* const factors[1] = {a};
    SubtractRowBlock<1>(row, 0, c0, c1, factors, R, c0, count, nullptr, nullptr);
}

// Householder reduction of the N x N row matrix A to upper Hessenberg form
// in place, H = Q^T A Q, Q = H_0 H_1 ... H_N-3 with H_j = I - tau_j v_j
// v_j^T, the reflectors handed to `sink` a panel at a time.  Blocked: the
// reflectors of a panel of columns k.. are gathered as I - V T V^T with
// Y = A V T, and the rest of the matrix is updated once per panel,
// A <- (I - V T^T V^T)(A - Y V^T), by products that keep their operands
// in registers and in the cache.  While the panel is factored only the
// rows below k need Y (each reflector is made from the rows below its
// column); the rows above take theirs after the panel in one product
// with the panel's untouched columns.  Rows and columns go to the pool;
// every element is made by one thread in a fixed order.
void ReduceToHessenberg(double** A, int N, double* tau, const ReflectorPanel& sink)
{
    if (N < 3)
        return;  // already upper Hessenberg: no reflector
    const int nb = kPanel;
    double** V = NewDoubleMatrix(N, nb);   // the panel's reflectors by rows
    double** Vt = NewDoubleMatrix(nb, N);  // and by columns
    double** Y = NewDoubleMatrix(N, nb);   // Y by rows
    double** Yt = NewDoubleMatrix(nb, N);  // and by columns
    alignas(64) double T[nb][nb];
    // v from the first 64-byte line of its room, as the matrix rows start.
    double* vRoom = NewDoubles(N + 8);
    double* v = vRoom + (64 - reinterpret_cast<uintptr_t>(vRoom) % 64) % 64 / sizeof(double);
    double** P = NewDoubleMatrix(nb, N);   // the panel's columns
    if (!V || !Vt || !Y || !Yt || !vRoom || !P) {
        DeleteDoubleMatrix(V);
        DeleteDoubleMatrix(Vt);
        DeleteDoubleMatrix(Y);
        DeleteDoubleMatrix(Yt);
        DeleteDoubles(vRoom);
        DeleteDoubleMatrix(P);
        A[0][0] = NAN;  // reported by the caller's check of H
        return;
    }
    for (int k = 0; k + 2 < N; k += nb) {
        const int b = std::min(nb, N - 2 - k);
        for (int r = 0; r < N; ++r)
            std::fill(V[r], V[r] + nb, 0.0);
        for (int l = 0; l < nb; ++l)
            std::fill(T[l], T[l] + nb, 0.0);
        for (int l = 0; l < nb; ++l)
            std::fill(Vt[l] + k + 1, Vt[l] + N, 0.0);
        // The panel's columns below row k, by columns, in one pass over
        // the rows rather than one for each column.
        for (int r = k + 1; r < N; ++r)
            for (int i = 0; i < b; ++i)
                P[i][r] = A[r][k + i];
        for (int i = 0; i < b; ++i) {
            const int j = k + i;
            double* x = P[i];
            if (i > 0)
                UpdatePanelColumn(x, k, N, i, Yt, V, Vt, T);
            // The reflector that clears column j below its subdiagonal.
            double x0 = x[j + 1], sigma = 0;
            for (int r = j + 2; r < N; ++r)
                sigma += x[r] * x[r];
            std::fill(v, v + j + 1, 0.0);
            std::fill(v + j + 2, v + N, 0.0);
            v[j + 1] = 1.0;
            double beta = 0;
            if (sigma > 0) {
                const double mu = std::sqrt(x0 * x0 + sigma);
                const double v0 = x0 <= 0 ? x0 - mu : -sigma / (x0 + mu);
                beta = 2 * v0 * v0 / (sigma + v0 * v0);
                for (int r = j + 2; r < N; ++r)
                    v[r] = x[r] / v0;
                x[j + 1] = mu;
                std::fill(x + j + 2, x + N, 0.0);
            } else if (!(sigma == 0)) {
                x[j + 1] = NAN;  // no number: reported by the caller's check
            }
            tau[j] = beta;
            for (int r = j + 1; r < N; ++r)
                V[r][i] = Vt[i][r] = v[r];
            // Y[k + 1.., i] = tau (A v - Y (V^T v)), T's new column.
            double t[nb];
            ReflectorProducts(V, v, j, N, t);
            ParallelFor(
                N - k - 1,
                [&](int begin, int end) {
                    PanelColumn(A, k + 1 + begin, k + 1 + end, j + 1, N, v, Yt, Y, t, i, beta);
                },
                Grain(N - j, 8));
            for (int l = 0; l < i; ++l) {
                double sum = 0;
                for (int m = l; m < i; ++m)
                    sum += T[l][m] * t[m];
                T[l][i] = -beta * sum;
            }
            T[i][i] = beta;
        }
        for (int r = k + 1; r < N; ++r)
            for (int i = 0; i < b; ++i)
                A[r][k + i] = P[i][r];
        sink(k, b, V);
        const int c0 = k + b;
        // Y of the rows 0..k from their columns k + 1.., which the panel
        // left as they were.
        ParallelFor(
            k + 1,
            [&](int begin, int end) { TopRows(A, begin, end, k + 1, N, V, T, b, Y); },
            Grain((long long)nb * (N - k), 4));
        // The rows 0..k of the panel's columns, then strips of every row
        // of the columns c0.. .
        const int strips = 1 + (N - c0 + kStrip - 1) / kStrip;
        ParallelFor(
            strips,
            [&](int begin, int end) {
                for (int s = begin; s < end; ++s)
                    if (s == 0)
                        UpdateStrip(A, N, k, b, k + 1, c0, false, Y, V, Vt, T);
                    else
                        UpdateStrip(A, N, k, b, c0 + (s - 1) * kStrip,
                                    std::min(N, c0 + s * kStrip), true, Y, V, Vt, T);
            },
            Grain(3LL * b * N * kStrip));
    }
    DeleteDoubleMatrix(V);
    DeleteDoubleMatrix(Vt);
    DeleteDoubleMatrix(Y);
    DeleteDoubleMatrix(Yt);
    DeleteDoubles(vRoom);
    DeleteDoubleMatrix(P);
}

void ReduceToHessenberg(double** A, int N, double** Vall, double* tau)
{
    ReduceToHessenberg(A, N, tau, [&](int k, int b, const double* const* V) {
        for (int i = 0; i < b; ++i)
            for (int r = 0; r < N; ++r)
                Vall[k + i][r] = V[r][i];
    });
}
