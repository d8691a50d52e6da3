#include "processing/oned/backusgilbert.h"

#include "base/numerics.h"
#include "processing/numerical.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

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

BackusGilbertGrid::BackusGilbertGrid(int n) : n(n)
{
    if (n < 3)
        return;
    bounds = NewDoubles(n + 1);
    u = NewDoubles(n);
    logBounds = NewDoubles(n);
    atOne = new (std::nothrow) ChordBound[size_t(n)];
    atEnds = new (std::nothrow) ChordBound[size_t(n) * size_t(n - 1) / 2];
    T = NewDoubleMatrix(n + 1, n + 1);
    C = NewDoubleMatrix(n + 1, n + 1);
    if (!bounds || !u || !logBounds || !atOne || !atEnds || !T || !C)
        return;
    BackusGilbertBounds(n, bounds);
    BackusGilbertKernelIntegrals(n, bounds, u);
    for (int m = 1; m < n; ++m)
        atOne[m] = AbelChordBound(1.0, bounds[m]);
    for (int k = 1; k < n; ++k) {
        logBounds[k] = std::log(bounds[k]);
        for (int m = 1; m <= k; ++m)
            atEnds[size_t(k) * size_t(k - 1) / 2 + size_t(m - 1)] =
                AbelChordBound(bounds[k], bounds[m]);
    }
    ok = true;
}

BackusGilbertGrid::~BackusGilbertGrid()
{
    DeleteDoubles(bounds);
    DeleteDoubles(u);
    DeleteDoubles(logBounds);
    delete[] atOne;
    delete[] atEnds;
    DeleteDoubleMatrix(T);
    DeleteDoubleMatrix(C);
}

const ChordBound& BackusGilbertGrid::AtEnd(int k, int m) const
{
    return atEnds[size_t(k) * size_t(k - 1) / 2 + size_t(m - 1)];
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
void BackusGilbertGrid::Spread(double q0, double** P)
{
    const double* A = bounds;
    // The outer end q = 1 (ln 1 = 0), then the end A_k of every bound.
    for (int m = 1; m < n; ++m)
        C[n][m] = AbelChordIntegral(1.0, q0, atOne[m]);
    for (int l = 1; l < n; ++l)
        for (int m = 1; m <= l; ++m)
            T[m][l] = AbelChordIntegralPair(1.0, 0.0, q0, atOne[m], atOne[l]);
    for (int k = 1; k < n; ++k) {
        const ChordBound& own = AtEnd(k, k);
        for (int m = 1; m <= k; ++m) {
            const ChordBound& bound = AtEnd(k, m);
            C[k][m] = AbelChordIntegral(A[k], q0, bound);
            T[m][k] -= AbelChordIntegralPair(A[k], logBounds[k], q0, bound, own);
        }
    }

    auto I = [&](int j, int m) { return C[j + 1][m] - C[j][m]; };
    auto cube = [&](double q) { return (q - q0) * (q - q0) * (q - q0); };
    for (int i = 0; i < n; ++i) {
        P[i][i] = kHalfPi * kHalfPi * (cube(A[i + 1]) - cube(A[i])) / 3 - 2 * kHalfPi * I(i, i)
                  + T[i][i] + T[i + 1][i + 1] - 2 * T[i][i + 1];
        for (int j = i + 1; j < n; ++j)
            P[i][j] = P[j][i] = kHalfPi * (I(j, i + 1) - I(j, i)) + T[i][j] - T[i + 1][j]
                                + T[i + 1][j + 1] - T[i][j + 1];
    }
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
