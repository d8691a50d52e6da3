// Dense row-matrix kernels of the Backus-Gilbert solver: the reduction of
// a square matrix to upper Hessenberg form, and one row of its block
// update for the solver's triangular solves.
#pragma once

// y[c] -= a[k] R[k][c] for every k < count, c in c0..c1 - 1: the terms
// subtracted one by one in the order of k.  y is none of the rows R[k].
void SubtractRowCombination(double* __restrict y, const double* a, const double* const* R,
                            int count, int c0, int c1);

// Householder reduction of the N x N row matrix A to upper Hessenberg form
// in place, H = Q^T A Q, Q = H_0 H_1 ... H_N-3 with H_j = I - tau_j v_j
// v_j^T; v_j (0 before j + 1, 1 at j + 1) goes to V[j][0..N - 1] (V is
// N x N), tau_j to tau[j] (0 where column j needed no reflector).  Rows
// and columns go to the pool; every element is made by one thread in a
// fixed order, so that the result is the same on every thread count.
// Without working memory A[0][0] becomes NaN, which the caller's check of
// H reports.
void ReduceToHessenberg(double** A, int N, double** V, double* tau);
