// Dense row-matrix kernels of the Backus-Gilbert solver: the reduction of
// a square matrix to upper Hessenberg form, and one row of its block
// update for the solver's triangular solves.
#pragma once

#include <functional>

// y[c] -= a[k] R[k][c] for every k < count, c in c0..c1 - 1: the terms
// subtracted one by one in the order of k.  y is none of the rows R[k].
void SubtractRowCombination(double* __restrict y, const double* a, const double* const* R,
                            int count, int c0, int c1);

// Householder reduction of the N x N row matrix A to upper Hessenberg form
// in place, H = Q^T A Q, Q = H_0 H_1 ... H_N-3 with H_j = I - tau_j v_j
// v_j^T, tau_j to tau[j] (0 where column j needed no reflector).  The
// reflectors are handed over a panel at a time, as soon as the panel is
// reduced: `panel(k, b, V)` with V[r][i] = v_k+i[r] for r in 0..N-1 and
// i < b (0 before k + i + 1, 1 at k + i + 1), V's rows kReflectorPanel
// wide and 0 in the columns b.. .  k runs from 0 in steps of
// kReflectorPanel; the calls come from the calling thread.  Rows and
// columns go to the pool; every element is made by one thread in a fixed
// order, so that the result is the same on every thread count.  Without
// working memory A[0][0] becomes NaN, which the caller's check of H
// reports.
constexpr int kReflectorPanel = 32;
using ReflectorPanel = std::function<void(int k, int b, const double* const* V)>;
void ReduceToHessenberg(double** A, int N, double* tau, const ReflectorPanel& panel);

// The same with every v_j into V[j][0..N - 1] (V is N x N).
void ReduceToHessenberg(double** A, int N, double** V, double* tau);
