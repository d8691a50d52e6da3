#include "processing/hessenberg.h"

#include "base/numerics.h"
#include "base/parallel.h"

#include <algorithm>
#include <cmath>

namespace {

// The least number of rows (or columns) handed to one thread so that each
// share holds some 64k multiply-adds of `perItem` each: small matrices
// stay on the calling thread rather than wait for the pool.
int Grain(long long perItem, int least = 1)
{
    const long long grain = 65536 / std::max(1LL, perItem);
    return int(std::max<long long>(least, std::min<long long>(grain, 1 << 20)));
}

} // namespace

// y[c] -= a[k] R[k][c] for every k < count, c in c0..c1 - 1: the terms
// subtracted one by one in the order of k, four of them per pass over y.
// y is none of the rows R[k].
void SubtractRowCombination(double* __restrict y, const double* a, const double* const* R,
                            int count, int c0, int c1)
{
    int k = 0;
    for (; k + 3 < count; k += 4) {
        const double a0 = a[k], a1 = a[k + 1], a2 = a[k + 2], a3 = a[k + 3];
        const double* __restrict r0 = R[k];
        const double* __restrict r1 = R[k + 1];
        const double* __restrict r2 = R[k + 2];
        const double* __restrict r3 = R[k + 3];
        for (int c = c0; c < c1; ++c)
            y[c] = (((y[c] - a0 * r0[c]) - a1 * r1[c]) - a2 * r2[c]) - a3 * r3[c];
    }
    for (; k < count; ++k) {
        const double ak = a[k];
        const double* __restrict rk = R[k];
        for (int c = c0; c < c1; ++c)
            y[c] -= ak * rk[c];
    }
}

namespace {

// A[r][c] -= sum over l < b of X[r][l] R[l][c] for the rows r0..r1 - 1
// and the columns c0..N - 1, rows on the pool.
void SubtractProduct(double** A, int r0, int r1, double* const* X, double* const* R, int b,
                     int c0, int N)
{
    ParallelFor(
        r1 - r0,
        [&](int begin, int end) {
            for (int r = r0 + begin; r < r0 + end; ++r)
                SubtractRowCombination(A[r], X[r], R, b, c0, N);
        },
        Grain((long long)b * (N - c0)));
}

} // namespace

// Householder reduction of the N x N row matrix A to upper Hessenberg form
// in place, H = Q^T A Q, Q = H_0 H_1 ... H_N-3 with H_j = I - tau_j v_j
// v_j^T; v_j (1 at j + 1) goes to Vall[j][j + 1..N - 1].  Blocked: the
// reflectors of a panel of columns are gathered as I - V T V^T with
// Y = A V T, and the rest of the matrix is updated once per panel,
// A <- (I - V T^T V^T)(A - Y V^T), by products that keep their operands
// in the cache.  Rows and columns go to the pool; every element is made
// by one thread in a fixed order.
void ReduceToHessenberg(double** A, int N, double** Vall, double* tau)
{
    const int nb = 32;
    double** V = NewDoubleMatrix(N, nb);   // the panel's reflectors by rows
    double** Vt = NewDoubleMatrix(nb, N);  // and by columns
    double** Y = NewDoubleMatrix(N, nb);
    double** W = NewDoubleMatrix(nb, N);
    double T[nb][nb];
    double* v = NewDoubles(N);
    if (!V || !Vt || !Y || !W || !v) {
        DeleteDoubleMatrix(V);
        DeleteDoubleMatrix(Vt);
        DeleteDoubleMatrix(Y);
        DeleteDoubleMatrix(W);
        DeleteDoubles(v);
        A[0][0] = NAN;  // reported by the caller's check of H
        return;
    }
    const int columnChunk = 256;
    for (int k = 0; k + 2 < N; k += nb) {
        const int b = std::min(nb, N - 2 - k);
        for (int r = 0; r < N; ++r)
            std::fill(V[r], V[r] + nb, 0.0);
        for (int i = 0; i < b; ++i) {
            const int j = k + i;
            double tmp[nb];
            if (i > 0) {
                // Column j as the panel's earlier reflectors leave it:
                // right, A - Y V^T, then left, (I - V T^T V^T).
                for (int r = 0; r < N; ++r) {
                    double sum = 0;
                    for (int l = 0; l < i; ++l)
                        sum += Y[r][l] * V[j][l];
                    A[r][j] -= sum;
                }
                for (int l = 0; l < i; ++l)
                    tmp[l] = 0;
                for (int r = k + 1; r < N; ++r)
                    for (int l = 0; l < i; ++l)
                        tmp[l] += V[r][l] * A[r][j];
                for (int l = i - 1; l >= 0; --l) {
                    double sum = 0;
                    for (int m = 0; m <= l; ++m)
                        sum += T[m][l] * tmp[m];
                    tmp[l] = sum;
                }
                for (int r = k + 1; r < N; ++r) {
                    double sum = 0;
                    for (int l = 0; l < i; ++l)
                        sum += V[r][l] * tmp[l];
                    A[r][j] -= sum;
                }
            }
            // The reflector that clears column j below its subdiagonal.
            double x0 = A[j + 1][j], sigma = 0;
            for (int r = j + 2; r < N; ++r)
                sigma += A[r][j] * A[r][j];
            std::fill(v, v + N, 0.0);
            v[j + 1] = 1.0;
            double beta = 0;
            if (sigma > 0) {
                const double mu = std::sqrt(x0 * x0 + sigma);
                const double v0 = x0 <= 0 ? x0 - mu : -sigma / (x0 + mu);
                beta = 2 * v0 * v0 / (sigma + v0 * v0);
                for (int r = j + 2; r < N; ++r)
                    v[r] = A[r][j] / v0;
                A[j + 1][j] = mu;
                for (int r = j + 2; r < N; ++r)
                    A[r][j] = 0.0;
            } else if (!(sigma == 0)) {
                A[j + 1][j] = NAN;  // no number: reported by the caller's check
            }
            tau[j] = beta;
            for (int r = j + 1; r < N; ++r)
                V[r][i] = v[r];
            std::copy(v, v + N, Vall[j]);
            // Y[:, i] = tau (A v - Y (V^T v)), T's new column.
            for (int l = 0; l < i; ++l) {
                double sum = 0;
                for (int r = j + 1; r < N; ++r)
                    sum += V[r][l] * v[r];
                tmp[l] = sum;
            }
            ParallelFor(
                N,
                [&](int begin, int end) {
                    for (int r = begin; r < end; ++r) {
                        const double* ar = A[r];
                        double part[4] = {0, 0, 0, 0};
                        int c = j + 1;
                        for (; c + 3 < N; c += 4)
                            for (int m = 0; m < 4; ++m)
                                part[m] += ar[c + m] * v[c + m];
                        for (; c < N; ++c)
                            part[0] += ar[c] * v[c];
                        double sum = (part[0] + part[1]) + (part[2] + part[3]);
                        for (int l = 0; l < i; ++l)
                            sum -= Y[r][l] * tmp[l];
                        Y[r][i] = beta * sum;
                    }
                },
                Grain(N - j));
            for (int l = 0; l < i; ++l) {
                double sum = 0;
                for (int m = l; m < i; ++m)
                    sum += T[l][m] * tmp[m];
                T[l][i] = -beta * sum;
            }
            for (int l = i + 1; l < nb; ++l)
                T[l][i] = 0;
            T[i][i] = beta;
        }
        const int c0 = k + b;
        if (c0 >= N)
            break;
        for (int l = 0; l < b; ++l)
            for (int r = 0; r < N; ++r)
                Vt[l][r] = V[r][l];
        // Right: A[:, c0..] -= Y V[c0.., :]^T, every row.
        SubtractProduct(A, 0, N, Y, Vt, b, c0, N);
        // Left: W = T^T V^T A[k + 1.., c0..], then A -= V W.
        ParallelFor(
            N - c0,
            [&](int begin, int end) {
                for (int x0 = c0 + begin; x0 < c0 + end; x0 += columnChunk) {
                    const int x1 = std::min(c0 + end, x0 + columnChunk);
                    for (int l = 0; l < b; ++l)
                        std::fill(W[l] + x0, W[l] + x1, 0.0);
                    // Four rows per pass over W, added in the order of r.
                    int r = k + 1;
                    for (; r + 3 < N; r += 4) {
                        const double* __restrict a0 = A[r];
                        const double* __restrict a1 = A[r + 1];
                        const double* __restrict a2 = A[r + 2];
                        const double* __restrict a3 = A[r + 3];
                        for (int l = 0; l < b; ++l) {
                            const double* vl = Vt[l];
                            const double f0 = vl[r], f1 = vl[r + 1], f2 = vl[r + 2], f3 = vl[r + 3];
                            double* __restrict wl = W[l];
                            for (int c = x0; c < x1; ++c)
                                wl[c] = (((wl[c] + f0 * a0[c]) + f1 * a1[c]) + f2 * a2[c]) + f3 * a3[c];
                        }
                    }
                    for (; r < N; ++r) {
                        const double* __restrict ar = A[r];
                        for (int l = 0; l < b; ++l) {
                            const double f = Vt[l][r];
                            double* __restrict wl = W[l];
                            for (int c = x0; c < x1; ++c)
                                wl[c] += f * ar[c];
                        }
                    }
                    for (int l = b - 1; l >= 0; --l) {
                        double* wl = W[l];
                        for (int c = x0; c < x1; ++c)
                            wl[c] *= T[l][l];
                        for (int m = 0; m < l; ++m) {
                            const double f = T[m][l];
                            const double* wm = W[m];
                            for (int c = x0; c < x1; ++c)
                                wl[c] += f * wm[c];
                        }
                    }
                }
            },
            Grain((long long)b * (N - k), columnChunk));
        SubtractProduct(A, k + 1, N, V, W, b, c0, N);
    }
    DeleteDoubleMatrix(V);
    DeleteDoubleMatrix(Vt);
    DeleteDoubleMatrix(Y);
    DeleteDoubleMatrix(W);
    DeleteDoubles(v);
}

