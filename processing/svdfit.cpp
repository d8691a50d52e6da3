// Linear least squares by singular value decomposition (Householder
// bidiagonalisation followed by implicit-shift QR on the bidiagonal).
#include "processing/fitting.h"

#include "base/numerics.h"

#include <cmath>

namespace {

// Returns |magnitude| with the sign of sign. A zero sign counts as positive, so a Householder step
// whose leading element f is 0 gets g = -sqrt(s).
double WithSignOf(double magnitude, double sign)
{
    return sign >= 0.0 ? fabs(magnitude) : -fabs(magnitude);
}

// True when v is negligible beside norm in double precision.
bool Negligible(double v, double norm)
{
    // Holds when adding |v| to norm leaves norm unchanged in double arithmetic. For example, with
    // norm 1e20 any v of 1 is negligible. A false result implies v is non-zero.
    return fabs(v) + norm == norm;
}

} // namespace

// Computes sqrt(a² + b²) by factoring out the larger magnitude, so the squared ratio is at most 1
// and nothing overflows. For a = 3, b = 4: r = 0.75, and 4 * sqrt(1.5625) = 5. When both are zero
// it returns 0 instead of dividing by zero.
double Pythag(double a, double b)
{
    double absA = fabs(a), absB = fabs(b);
    if (absA > absB) {
        double r = absB / absA;
        return absA * sqrt(1.0 + r * r);
    }
    if (absB == 0.0)
        return 0.0;
    double r = absA / absB;
    return absB * sqrt(1.0 + r * r);
}

// Replaces the m x n matrix a by U and fills w with the n singular values and v with V (not
// transposed), so that the input equals U diag(w) V^T. rv1 holds the superdiagonal of the
// bidiagonal form. norm, the largest |w[i]| + |rv1[i]|, scales every negligibility test.
int SvdDecompose(double** a, int m, int n, double* w, double** v)
{
    double* rv1 = NewDoubles(n);
    if (!rv1)
        return FIT_NO_MEMORY;
    double g = 0.0, scale = 0.0, norm = 0.0;
    int l = 0;
    // Householder reduction to bidiagonal form.
    for (int i = 0; i < n; ++i) {
        l = i + 1;
        // g and scale still hold the previous row reflection here, so this stores its
        // superdiagonal element. At i = 0 both are zero, which makes rv1[0] zero.
        rv1[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i < m) {
            // Dividing the column by its sum of absolute values before squaring keeps s from
            // overflowing. A zero scale means the column is already zero from the diagonal down,
            // so the reflection is skipped and w[i] becomes 0.
            for (int k = i; k < m; ++k)
                scale += fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k < m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                double f = a[i][i];
                // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling.
                // h = f*g - s is then negative and non-zero.
                g = -WithSignOf(sqrt(s), f);
                double h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (int k = i; k < m; ++k)
                        sum += a[k][i] * a[k][j];
                    double factor = sum / h;
                    for (int k = i; k < m; ++k)
                        a[k][j] += factor * a[k][i];
                }
                // Restores the scale of the reflection vector left in column i, which the
                // left-hand accumulation reads later.
                for (int k = i; k < m; ++k)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        // The row reflection zeroes row i beyond the superdiagonal. The last column has nothing
        // there, so it is skipped.
        if (i < m && i != n - 1) {
            for (int k = l; k < n; ++k)
                scale += fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                g = -WithSignOf(sqrt(s), f);
                double h = f * g - s;
                a[i][l] = f - g;
                // rv1[l..n-1] serve as scratch for the scaled row vector. The next i overwrites
                // rv1[i + 1] with the superdiagonal at its first step.
                for (int k = l; k < n; ++k)
                    rv1[k] = a[i][k] / h;
                for (int j = l; j < m; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k)
                        sum += a[j][k] * a[i][k];
                    for (int k = l; k < n; ++k)
                        a[j][k] += sum * rv1[k];
                }
                for (int k = l; k < n; ++k)
                    a[i][k] *= scale;
            }
        }
        norm = std::fmax(norm, fabs(w[i]) + fabs(rv1[i]));
    }
    // Accumulation of the right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (int j = l; j < n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j < n; ++j) {
                    double s = 0.0;
                    for (int k = l; k < n; ++k)
                        s += a[i][k] * v[k][j];
                    for (int k = l; k < n; ++k)
                        v[k][j] += s * v[k][i];
                }
            }
            // Column i served only as scratch for the reflection vector. Reflection i acts on
            // indices l and above, so row and column i become those of the identity.
            for (int j = l; j < n; ++j)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // Accumulation of the left-hand transformations.
    for (int i = (m < n ? m : n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        // Row i right of the diagonal held the row reflection, already used for v, and is not part
        // of U.
        for (int j = l; j < n; ++j)
            a[i][j] = 0.0;
        // w[i] is zero only when the column reflection was skipped. Column i of U then becomes the
        // unit vector, through the zeroing below and the 1 added on the diagonal.
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double s = 0.0;
                for (int k = l; k < m; ++k)
                    s += a[k][i] * a[k][j];
                double f = (s / a[i][i]) * g;
                for (int k = i; k < m; ++k)
                    a[k][j] += f * a[k][i];
            }
            for (int j = i; j < m; ++j)
                a[j][i] *= g;
        } else {
            for (int j = i; j < m; ++j)
                a[j][i] = 0.0;
        }
        a[i][i] += 1.0;
    }
    // Diagonalisation of the bidiagonal form: each singular value in turn,
    // from the last, by at most 30 rounds of implicit-shift QR.
    int result = FIT_OK;
    // After a failed k the result check stops the loop, so the remaining singular values are left
    // undiagonalised.
    for (int k = n - 1; k >= 0 && result == FIT_OK; --k) {
        for (int round = 1; round <= 30; ++round) {
            // Splitting: find the largest l with a negligible rv1[l] (rv1[0]
            // is always zero) or a negligible w[l - 1].
            bool cancel = true;
            int nm = 0;
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                // l == 0 always ends the search, so l never goes below 0. A negligible rv1[l]
                // splits off the block l..k with no cancellation.
                if (l == 0 || Negligible(rv1[l], norm)) {
                    cancel = false;
                    break;
                }
                // A negligible w[nm] leaves cancel true, and rv1[l] is then chased out by
                // rotations against column nm of U.
                if (Negligible(w[nm], norm))
                    break;
            }
            if (cancel) {
                // Cancellation of rv1[l] when l > 0.
                double c = 0.0, s = 1.0;
                // Each Givens rotation zeroes one superdiagonal element and passes a product to
                // the next. The loop stops once that product is negligible.
                for (int i = l; i <= k; ++i) {
                    double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (Negligible(f, norm))
                        break;
                    g = w[i];
                    double h = Pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 0; j < m; ++j) {
                        double y = a[j][nm];
                        double z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // With l == k, rv1[k] is negligible, so w[k] stands alone as a singular value.
            // Flipping column k of v keeps U diag(w) V^T unchanged.
            if (l == k) {
                // Converged: make the singular value non-negative.
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // The 30th round without convergence sets FIT_ITERATION_LIMIT, which the outer loop
            // condition then also sees.
            if (round == 30) {
                result = FIT_ITERATION_LIMIT;
                break;
            }
            // Shift from the bottom 2 x 2 minor.
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = Pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + WithSignOf(g, f))) - h)) / x;
            // Next QR transformation.
            double c = 1.0, s = 1.0;
            // Each step applies a right rotation, accumulated into v, then a left rotation,
            // accumulated into U, moving the bulge h one place down the block.
            for (int j = l; j <= nm; ++j) {
                int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 0; jj < n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = Pythag(f, h);
                w[j] = z;
                // The rotation can be arbitrary when z is zero.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 0; jj < m; ++jj) {
                    y = a[jj][j];
                    z = a[jj][i];
                    a[jj][j] = y * c + z * s;
                    a[jj][i] = z * c - y * s;
                }
            }
            // rv1[l] lies at the split, outside the block, and the first rotation wrote into it.
            // Resetting it restores the split and keeps rv1[0] zero.
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    DeleteDoubles(rv1);
    return result;
}

// Computes x = V diag(1/w) U^T b with u of m x n. Zero singular values contribute nothing rather
// than infinity.
int SvdBackSubstitute(double** u, const double* w, double** v, int m, int n, const double* b, double* x)
{
    double* tmp = NewDoubles(n);
    if (!tmp)
        return FIT_NO_MEMORY;
    // tmp = diag(1/w) U^T b, leaving out the zero singular values.
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        if (w[j] != 0.0) {
            for (int i = 0; i < m; ++i)
                s += u[i][j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int jj = 0; jj < n; ++jj)
            s += v[j][jj] * tmp[jj];
        x[j] = s;
    }
    DeleteDoubles(tmp);
    return FIT_OK;
}

// Computes V diag(1/w²) V^T for the non-zero singular values. Only j <= i is summed, and each
// value is mirrored into both halves.
int SvdCovariance(double** v, int nparams, const double* w, double** covar)
{
    double* inverseSquares = NewDoubles(nparams);
    if (!inverseSquares)
        return FIT_NO_MEMORY;
    for (int i = 0; i < nparams; ++i)
        if (w[i] != 0.0)
            inverseSquares[i] = 1.0 / (w[i] * w[i]);
    for (int i = 0; i < nparams; ++i)
        for (int j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (int k = 0; k < nparams; ++k)
                sum += v[i][k] * v[j][k] * inverseSquares[k];
            covar[j][i] = covar[i][j] = sum;
        }
    DeleteDoubles(inverseSquares);
    return FIT_OK;
}

// Weights each row of the design matrix and of b by 1/sigma[i], so the least squares solution
// minimises chi-square. u, v and w are left holding the decomposition, as SvdCovariance takes it.
int SvdFit(const double* x, const double* y, const double* sigma, int n, double* a, int nparams, double** u,
           double** v, double* w, double* chiSquare, FitBasisFunction basis)
{
    const double tolerance = 1.0e-5;
    double* b = NewDoubles(n);
    double* values = NewDoubles(nparams);
    auto release = [&]() {
        DeleteDoubles(b);
        DeleteDoubles(values);
    };
    if (!b || !values) {
        release();
        return FIT_NO_MEMORY;
    }
    for (int i = 0; i < n; ++i) {
        basis(x[i], values, nparams);
        double weight = 1.0 / sigma[i];
        for (int j = 0; j < nparams; ++j)
            u[i][j] = values[j] * weight;
        b[i] = y[i] * weight;
    }
    // A negative code frees the buffers and is returned at once. Any other result is returned
    // after the fit.
    int result = SvdDecompose(u, n, nparams, w, v);
    if (result < 0) {
        release();
        return result;
    }
    double largest = 0.0;
    for (int j = 0; j < nparams; ++j)
        if (w[j] > largest)
            largest = w[j];
    // Singular values this small carry only rounding: leaving them out
    // keeps the near-degenerate combinations of basis functions at zero.
    const double threshold = tolerance * largest;
    // For example, with a largest singular value of 2.0 the threshold is 2e-5, so a w of 1e-6
    // becomes 0 and its combination is dropped from the solution.
    for (int j = 0; j < nparams; ++j)
        if (w[j] < threshold)
            w[j] = 0.0;
    int solved = SvdBackSubstitute(u, w, v, n, nparams, b, a);
    if (solved < 0) {
        release();
        return solved;
    }
    *chiSquare = 0.0;
    // chi-square is the sum of the squared residuals, each divided by its sigma, of the fitted
    // combination at every x[i].
    for (int i = 0; i < n; ++i) {
        basis(x[i], values, nparams);
        double sum = 0.0;
        for (int j = 0; j < nparams; ++j)
            sum += a[j] * values[j];
        double d = (y[i] - sum) / sigma[i];
        *chiSquare += d * d;
    }
    release();
    return result;
}
