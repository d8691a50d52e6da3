/*
 * Fits models to data by least squares, by the Levenberg-Marquardt method for nonlinear models and
 * by the normal equations for models linear in their parameters, and also fits straight lines and
 * planes and computes the incomplete gamma Q used to judge a fit. An int mask selects the
 * parameters that are fitted; the others keep their values in a, and the fitted ones are packed in
 * mask order into the leading rows and columns of the matrices until ExpandCovariance spreads them
 * back out. LevenbergMarquardtFit drives LevenbergMarquardtStep, which keeps its buffers in one
 * static state between calls. Each fit must therefore run from its starting call (lambda < 0) to
 * its final call (lambda 0) before another fit starts. Both fitting paths solve their systems with
 * GaussJordanSolve and turn the covariance into correlations and standard errors.
 */
#include "processing/fitting.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The number of nonzero mask entries, that is, the parameters that are fitted.
int CountFitted(const int* mask, int nparams)
{
    int nfit = 0;
    for (int i = 0; i < nparams; ++i)
        if (mask[i])
            ++nfit;
    return nfit;
}

// Turns a covariance matrix into the correlation matrix with the standard
// errors on its diagonal.  Pairs with a zero standard error (a fixed
// parameter) keep their zero covariance instead of becoming 0 times infinity.
void CovarianceToCorrelation(double** covar, int nparams)
{
    // Only the upper triangle is visited and its result is mirrored. Example: variances 4 and 9
    // with covariance 3 give r = 1/6 and a correlation of 0.5.
    for (int i = 0; i < nparams; ++i)
        for (int j = i + 1; j < nparams; ++j) {
            double r = 1.0 / sqrt(fabs(covar[i][i] * covar[j][j]));
            if (fabs(r) > 1e-250 && std::isfinite(r)) {
                covar[i][j] *= r;
                covar[j][i] = covar[i][j];
            }
        }
    // The diagonal is replaced only after the off-diagonal loop, because that loop still reads the
    // variances. Example: a variance of 4 becomes a standard error of 2.
    for (int i = 0; i < nparams; ++i)
        covar[i][i] = sqrt(fabs(covar[i][i]));
}

// The work state of a Levenberg-Marquardt fit between its steps.
struct LevenbergMarquardtState {
    // The buffers stay in place between calls of LevenbergMarquardtStep, from the starting call to
    // the final one.
    double* trial = nullptr;  // parameters of the step under test
    double* beta = nullptr;   // gradient at the accepted parameters
    double* step = nullptr;
    // The right-hand side that GaussJordanSolve overwrites with the step of the fitted parameters.
    double** solution = nullptr;  // nfit x 1
    int nfit = 0;
    // The chi-square at the accepted parameters; a trial step is kept only if it comes out below
    // this value.
    double previousChiSquare = 0.0;

    // A started fit is marked by a non-null solution; Free clears it.
    bool Ready() const { return solution != nullptr; }
    // Existing buffers are freed first. If any allocation fails, all of the buffers are freed and
    // the state is left as not ready.
    bool Allocate(int nparams, int fitted)
    {
        Free();
        nfit = fitted;
        trial = NewDoubles(nparams);
        beta = NewDoubles(nparams);
        step = NewDoubles(nparams);
        solution = NewFitMatrix(nfit, 1);
        if (trial && beta && step && solution)
            return true;
        Free();
        return false;
    }
    void Free()
    {
        DeleteDoubles(trial);
        DeleteDoubles(beta);
        DeleteDoubles(step);
        DeleteFitMatrix(solution);
        trial = beta = step = nullptr;
        solution = nullptr;
        nfit = 0;
    }
};

// A function-local static, so every call of LevenbergMarquardtStep shares this one state.
LevenbergMarquardtState& TheLevenbergMarquardtState()
{
    static LevenbergMarquardtState state;
    return state;
}

// Plus and minus zero count as zero as well.
bool IsZeroPivot(double v)
{
    // Only the upper word without the sign is looked at: subnormal pivots
    // below 2^-1042, whose reciprocal overflows, count as zero too.
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    return ((bits >> 32) & 0x7fffffffu) == 0;
}

template <class T>
void Swap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

} // namespace

// The matrices that the fitting routines take; DeleteFitMatrix releases them.
double** NewFitMatrix(int rows, int cols)
{
    return NewDoubleMatrix(rows, cols);
}

void DeleteFitMatrix(double** m)
{
    DeleteDoubleMatrix(m);
}

// ---- Levenberg-Marquardt -----------------------------------------------------

int LevenbergMarquardtFit(const double* x, const double* y, const double* sigma, int n, double* a,
                          const int* mask, int nparams, FitModelFunction model, double** covar,
                          double* chiSquarePerDof, double* errorOfChiSquarePerDof, double tolerance,
                          int maxIterations)
{
    // previous holds the parameters at the last accepted step, for the convergence test.
    double* previous = NewDoubles(nparams);
    double** alpha = NewFitMatrix(nparams, nparams);
    auto release = [&]() {
        DeleteDoubles(previous);
        DeleteFitMatrix(alpha);
    };
    if (!previous || !alpha) {
        release();
        return FIT_NO_MEMORY;
    }
    // The degrees of freedom count only the fitted parameters.
    const int dof = n - CountFitted(mask, nparams);
    int result = FIT_ITERATION_LIMIT;
    for (int i = 0; i < nparams; ++i)
        previous[i] = a[i];
    // A negative lambda makes the first step allocate its state and compute alpha and the
    // chi-square at the starting parameters.
    double lambda = -1.0;
    double chiSquare = 0.0;
    int iterations = 0;
    // Every call counts as an iteration, accepted or not. The loop body runs at least once even
    // when maxIterations is not positive.
    do {
        int step = LevenbergMarquardtStep(x, y, sigma, n, a, mask, nparams, covar, alpha, &chiSquare, model,
                                          &lambda);
        ++iterations;
        // A failing step has already freed the static state.
        if (step < 0) {
            release();
            return step;
        }
        // Convergence is tested only after an accepted step, by the largest relative change of a
        // fitted parameter. Example: a parameter moving from 2.0 to 2.002 changes by 0.001, and
        // that ends the fit when tolerance is 0.002.
        if (step == 1) {
            double largest = 0.0;
            for (int i = 0; i < nparams; ++i) {
                if (!mask[i])
                    continue;
                double change = fabs((a[i] - previous[i]) / a[i]);
                if (change > largest)
                    largest = change;
            }
            if (largest < tolerance) {
                result = FIT_OK;
                break;
            }
            // A rejected step leaves a unchanged, so previous is updated only here.
            for (int i = 0; i < nparams; ++i)
                if (mask[i])
                    previous[i] = a[i];
        }
    } while (iterations < maxIterations);

    // The final call with lambda 0 inverts alpha at the accepted parameters without damping to get
    // the covariance, and it frees the state. It runs even when the iteration limit was reached,
    // in which case result stays FIT_ITERATION_LIMIT.
    lambda = 0.0;
    int last = LevenbergMarquardtStep(x, y, sigma, n, a, mask, nparams, covar, alpha, &chiSquare, model, &lambda);
    if (last < 0) {
        release();
        return last;
    }
    // Without degrees of freedom there is no chi-square per degree.
    if (dof > 0) {
        *chiSquarePerDof = chiSquare / dof;
        *errorOfChiSquarePerDof = sqrt(2.0 / dof);
    } else {
        *chiSquarePerDof = theInvalidValue;
        *errorOfChiSquarePerDof = theInvalidValue;
    }
    CovarianceToCorrelation(covar, nparams);
    release();
    return result;
}

// Returns 1 for an accepted step (and for the final covariance call), 0 for a rejected one, and a
// negative code on failure. A failure frees the state.
int LevenbergMarquardtStep(const double* x, const double* y, const double* sigma, int n, double* a,
                           const int* mask, int nparams, double** covar, double** alpha, double* chiSquare,
                           FitModelFunction model, double* lambda)
{
    LevenbergMarquardtState& s = TheLevenbergMarquardtState();
    if (*lambda < 0.0) {
        int nfit = CountFitted(mask, nparams);
        if (nfit == 0) {
            s.Free();
            return FIT_NOTHING_TO_FIT;
        }
        if (!s.Allocate(nparams, nfit))
            return FIT_NO_MEMORY;
        *lambda = 0.001;
        // At the start, alpha holds the curvature and s.beta the gradient at a; later calls change
        // them only when a step is accepted.
        int r = LevenbergMarquardtCoefficients(x, y, sigma, n, a, mask, nparams, alpha, s.beta, chiSquare, model);
        if (r < 0) {
            s.Free();
            return r;
        }
        s.previousChiSquare = *chiSquare;
        for (int j = 0; j < nparams; ++j)
            s.trial[j] = a[j];
    }
    // Steps and the final covariance need a fit that has been started.
    if (!s.Ready())
        return FIT_NO_MEMORY;
    const int nfit = s.nfit;
    // covar becomes alpha with its diagonal multiplied by 1 + lambda. Example: with lambda 0.001,
    // a diagonal of 200 becomes 200.2. A larger lambda gives a shorter step that lies closer to
    // the gradient.
    for (int j = 0; j < nfit; ++j) {
        for (int k = 0; k < nfit; ++k)
            covar[j][k] = alpha[j][k];
        covar[j][j] = alpha[j][j] * (1.0 + *lambda);
        s.solution[j][0] = s.beta[j];
    }
    // covar is replaced by the inverse of the damped matrix, and the solution by the step.
    int r = GaussJordanSolve(covar, nfit, s.solution, 1);
    if (r < 0) {
        s.Free();
        return r;
    }
    for (int j = 0; j < nfit; ++j)
        s.step[j] = s.solution[j][0];
    // With lambda 0, covar now holds the inverse of undamped alpha, the covariance of the fitted
    // parameters; a is left unchanged.
    if (*lambda == 0.0) {
        ExpandCovariance(covar, nparams, mask, nfit);
        s.Free();
        return 1;
    }
    // j walks the packed index of the fitted parameters while l walks all the parameters.
    for (int l = 0, j = 0; l < nparams; ++l)
        if (mask[l])
            s.trial[l] = a[l] + s.step[j++];
    // covar and s.step are used as scratch for the trial alpha and beta. After a non-final step,
    // covar therefore holds the trial curvature, not a covariance.
    r = LevenbergMarquardtCoefficients(x, y, sigma, n, s.trial, mask, nparams, covar, s.step, chiSquare, model);
    if (r < 0) {
        s.Free();
        return r;
    }
    // Accepted: lambda drops tenfold (0.001 to 0.0001), and the trial curvature, gradient and
    // parameters become the accepted ones.
    if (*chiSquare < s.previousChiSquare) {
        *lambda *= 0.1;
        s.previousChiSquare = *chiSquare;
        for (int j = 0; j < nfit; ++j) {
            for (int k = 0; k < nfit; ++k)
                alpha[j][k] = covar[j][k];
            s.beta[j] = s.step[j];
        }
        for (int l = 0; l < nparams; ++l)
            if (mask[l])
                a[l] = s.trial[l];
        return 1;
    }
    *lambda *= 10.0;
    *chiSquare = s.previousChiSquare;
    return 0;
}

// The weights are 1/sigma^2. The model must fill in its value and the derivative for every one of
// the nparams parameters. Only the lower triangle is accumulated, and it is mirrored at the end.
int LevenbergMarquardtCoefficients(const double* x, const double* y, const double* sigma, int n,
                                   const double* a, const int* mask, int nparams, double** alpha,
                                   double* beta, double* chiSquare, FitModelFunction model)
{
    double* dyda = NewDoubles(nparams);
    if (!dyda)
        return FIT_NO_MEMORY;
    const int nfit = CountFitted(mask, nparams);
    for (int j = 0; j < nfit; ++j) {
        for (int k = 0; k <= j; ++k)
            alpha[j][k] = 0.0;
        beta[j] = 0.0;
    }
    *chiSquare = 0.0;
    for (int i = 0; i < n; ++i) {
        double ymod = 0.0;
        model(x[i], a, &ymod, dyda, nparams);
        // Example: sigma 0.5 gives weight 4.
        double w = 1.0 / (sigma[i] * sigma[i]);
        double dy = y[i] - ymod;
        for (int l = 0, j = 0; l < nparams; ++l) {
            if (!mask[l])
                continue;
            double wt = dyda[l] * w;
            // m <= l restricts each row to the lower triangle in packed indices, so k <= j.
            for (int m = 0, k = 0; m <= l; ++m)
                if (mask[m])
                    alpha[j][k++] += wt * dyda[m];
            beta[j] += dy * wt;
            ++j;
        }
        *chiSquare += dy * dy * w;
    }
    for (int j = 1; j < nfit; ++j)
        for (int k = 0; k < j; ++k)
            alpha[k][j] = alpha[j][k];
    DeleteDoubles(dyda);
    return FIT_OK;
}

// On entry, the leading nfit x nfit block holds the fitted parameters in packed order. The
// remaining rows and columns are zeroed, and each packed index k is moved to its parameter index j
// from the last to the first. Since j >= k, an entry is never overwritten before it has moved.
// Example: nparams 3 and mask {1,0,1} move packed 1 to 2, and row and column 1 stay zero.
void ExpandCovariance(double** covar, int nparams, const int* mask, int nfit)
{
    for (int i = nfit; i < nparams; ++i)
        for (int j = 0; j <= i; ++j)
            covar[i][j] = covar[j][i] = 0.0;
    int k = nfit - 1;
    for (int j = nparams - 1; j >= 0; --j) {
        if (!mask[j])
            continue;
        for (int i = 0; i < nparams; ++i)
            Swap(covar[i][k], covar[i][j]);
        for (int i = 0; i < nparams; ++i)
            Swap(covar[k][i], covar[j][i]);
        --k;
    }
}

// ---- Linear least squares ----------------------------------------------------

int LinearLeastSquaresFit(const double* x, const double* y, const double* sigma, int n, double* a,
                          const int* mask, int nparams, FitBasisFunction basis, double** covar,
                          double* chiSquarePerDof, double* errorOfChiSquarePerDof)
{
    double chiSquare = 0.0;
    // The degrees of freedom here are n - nparams, with the fixed parameters included, unlike
    // LevenbergMarquardtFit.
    int r = LinearLeastSquares(x, y, sigma, n, a, mask, nparams, covar, &chiSquare, basis);
    if (r < 0)
        return r;
    if (n == nparams) {
        *chiSquarePerDof = theInvalidValue;
        *errorOfChiSquarePerDof = theInvalidValue;
    } else {
        *chiSquarePerDof = chiSquare / (n - nparams);
        *errorOfChiSquarePerDof = sqrt(2.0 / (n - nparams));
    }
    CovarianceToCorrelation(covar, nparams);
    return FIT_OK;
}

// Solves the normal equations for the fitted coefficients of a sum of basis functions. covar must
// be nparams x nparams.
int LinearLeastSquares(const double* x, const double* y, const double* sigma, int n, double* a,
                       const int* mask, int nparams, double** covar, double* chiSquare, FitBasisFunction basis)
{
    const int nfit = CountFitted(mask, nparams);
    if (nfit == 0)
        return FIT_NOTHING_TO_FIT;
    double** rhs = NewFitMatrix(nparams, 1);
    double* values = NewDoubles(nparams);
    auto release = [&]() {
        DeleteFitMatrix(rhs);
        DeleteDoubles(values);
    };
    if (!rhs || !values) {
        release();
        return FIT_NO_MEMORY;
    }
    for (int j = 0; j < nfit; ++j) {
        for (int k = 0; k < nfit; ++k)
            covar[j][k] = 0.0;
        rhs[j][0] = 0.0;
    }
    for (int i = 0; i < n; ++i) {
        basis(x[i], values, nparams);
        // The contribution of the fixed parameters is taken out of the data first. Example: y 5
        // with a fixed coefficient of 2 on a basis value of 1.5 leaves 2.
        double ym = y[i];
        for (int j = 0; j < nparams; ++j)
            if (!mask[j])
                ym -= a[j] * values[j];
        double w = 1.0 / (sigma[i] * sigma[i]);
        for (int l = 0, j = 0; l < nparams; ++l) {
            if (!mask[l])
                continue;
            double wt = values[l] * w;
            for (int m = 0, k = 0; m <= l; ++m)
                if (mask[m])
                    covar[j][k++] += wt * values[m];
            rhs[j][0] += ym * wt;
            ++j;
        }
    }
    for (int j = 1; j < nfit; ++j)
        for (int k = 0; k < j; ++k)
            covar[k][j] = covar[j][k];
    // covar becomes the inverse of the normal matrix, the covariance of the fitted coefficients,
    // and rhs their values.
    int r = GaussJordanSolve(covar, nfit, rhs, 1);
    if (r < 0) {
        release();
        return r;
    }
    for (int l = 0, j = 0; l < nparams; ++l)
        if (mask[l])
            a[l] = rhs[j++][0];
    *chiSquare = 0.0;
    // The chi-square uses all the parameters, the fixed ones included.
    for (int i = 0; i < n; ++i) {
        basis(x[i], values, nparams);
        double sum = 0.0;
        for (int j = 0; j < nparams; ++j)
            sum += a[j] * values[j];
        double d = (y[i] - sum) / sigma[i];
        *chiSquare += d * d;
    }
    ExpandCovariance(covar, nparams, mask, nfit);
    release();
    return FIT_OK;
}

// Gauss-Jordan elimination with full pivoting. The n x n matrix a is replaced by its inverse, and
// the m columns of b by the solutions. On a singular result both are left partly transformed.
int GaussJordanSolve(double** a, int n, double** b, int m)
{
    if (n <= 0)
        return FIT_OK;
    // For each of the n rounds this records the pivot's row and column, plus how often each column
    // has been pivoted.
    int* work = new (std::nothrow) int[3 * size_t(n)];
    if (!work)
        return FIT_NO_MEMORY;
    int* pivotRow = work;
    int* pivotColumn = work + n;
    int* pivotCount = work + 2 * n;
    for (int j = 0; j < n; ++j)
        pivotCount[j] = 0;
    int result = FIT_OK;
    // Each round picks the entry of largest magnitude among the rows and columns not yet pivoted.
    // Because of >=, a zero entry is still picked and a pivot is always set when one compares.
    for (int i = 0; i < n && result == FIT_OK; ++i) {
        double big = 0.0;
        int row = -1, column = -1;
        for (int j = 0; j < n && result == FIT_OK; ++j) {
            if (pivotCount[j] == 1)
                continue;
            for (int k = 0; k < n; ++k) {
                if (pivotCount[k] == 0) {
                    if (fabs(a[j][k]) >= big) {
                        big = fabs(a[j][k]);
                        row = j;
                        column = k;
                    }
                } else if (pivotCount[k] > 1) {
                    result = FIT_SINGULAR;
                    break;
                }
            }
        }
        // No candidate compares (every one is NaN): nothing to pivot on.
        if (result != FIT_OK || column < 0) {
            result = FIT_SINGULAR;
            break;
        }
        ++pivotCount[column];
        if (row != column) {
            for (int l = 0; l < n; ++l)
                Swap(a[row][l], a[column][l]);
            for (int l = 0; l < m; ++l)
                Swap(b[row][l], b[column][l]);
        }
        pivotRow[i] = row;
        pivotColumn[i] = column;
        if (IsZeroPivot(a[column][column])) {
            result = FIT_SINGULAR;
            break;
        }
        // Setting the pivot to 1 before scaling makes its place hold the reciprocal, so the
        // inverse is built in the same storage.
        double inverse = 1.0 / a[column][column];
        a[column][column] = 1.0;
        for (int l = 0; l < n; ++l)
            a[column][l] *= inverse;
        for (int l = 0; l < m; ++l)
            b[column][l] *= inverse;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == column)
                continue;
            double factor = a[ll][column];
            // Zeroing before subtracting leaves -factor times the reciprocal in this column, which
            // is the inverse's entry.
            a[ll][column] = 0.0;
            for (int l = 0; l < n; ++l)
                a[ll][l] -= a[column][l] * factor;
            for (int l = 0; l < m; ++l)
                b[ll][l] -= b[column][l] * factor;
        }
    }
    // The column interchanges are undone in the reverse order of the rounds.
    if (result == FIT_OK) {
        for (int l = n - 1; l >= 0; --l)
            if (pivotRow[l] != pivotColumn[l])
                for (int k = 0; k < n; ++k)
                    Swap(a[k][pivotRow[l]], a[k][pivotColumn[l]]);
    }
    delete[] work;
    return result;
}

// ---- Straight lines and planes -----------------------------------------------

void FitLine(const double* x, const double* y, int n, const double* sigma, bool weighted, double* a, double* b,
             double* sigmaA, double* sigmaB, double* chiSquare, double* q)
{
    // Fits y = a + b x, using x centred on its mean to limit rounding. Example: unweighted x
    // {0,1,2} and y {1,3,5} give meanX 1, st2 2, slope 2, a 1 and chi-square 0.
    double s = 0.0, sx = 0.0, sy = 0.0;
    if (weighted) {
        for (int i = 0; i < n; ++i) {
            double w = 1.0 / (sigma[i] * sigma[i]);
            s += w;
            sx += x[i] * w;
            sy += y[i] * w;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            sx += x[i];
            sy += y[i];
        }
        s = n;
    }
    const double meanX = sx / s;
    double st2 = 0.0, slope = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = weighted ? (x[i] - meanX) / sigma[i] : x[i] - meanX;
        st2 += t * t;
        slope += weighted ? t * y[i] / sigma[i] : t * y[i];
    }
    slope /= st2;
    *b = slope;
    *a = (sy - sx * slope) / s;
    *sigmaA = sqrt((1.0 + sx * sx / (s * st2)) / s);
    *sigmaB = sqrt(1.0 / st2);
    double chi = 0.0;
    if (weighted) {
        for (int i = 0; i < n; ++i) {
            double d = (y[i] - *a - slope * x[i]) / sigma[i];
            chi += d * d;
        }
        *q = IncompleteGammaQ(0.5 * (n - 2), 0.5 * chi);
    } else {
        for (int i = 0; i < n; ++i) {
            double d = y[i] - *a - slope * x[i];
            chi += d * d;
        }
        *q = 1.0;
        double scatter = sqrt(chi / (n - 2));
        *sigmaA *= scatter;
        *sigmaB *= scatter;
    }
    *chiSquare = chi;
}

// Fits y = b x with n - 1 degrees of freedom; the weights are 1/sigma^2 when weighted.
void FitLineThroughOrigin(const double* x, const double* y, int n, const double* sigma, bool weighted,
                          double* b, double* sigmaB, double* chiSquare, double* q)
{
    double sxx = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        double w = weighted ? 1.0 / (sigma[i] * sigma[i]) : 1.0;
        sxx += x[i] * x[i] * w;
        sxy += x[i] * y[i] * w;
    }
    const double slope = sxy / sxx;
    *b = slope;
    *sigmaB = sqrt(1.0 / sxx);
    double chi = 0.0;
    for (int i = 0; i < n; ++i) {
        double d = y[i] - slope * x[i];
        if (weighted)
            d /= sigma[i];
        chi += d * d;
    }
    *chiSquare = chi;
    if (weighted) {
        *q = IncompleteGammaQ(0.5 * (n - 1), 0.5 * chi);
    } else {
        *q = 1.0;
        *sigmaB *= sqrt(chi / (n - 1));
    }
}

// Fits z = a + b x + c y from sums centred on the means.
void PlaneRegression(int n, const double* x, const double* y, const double* z, double* a, double* b,
                     double* c)
{
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sz += z[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
        sxz += x[i] * z[i];
        syz += y[i] * z[i];
    }
    const double cyy = syy - sy * sy / n;
    const double cyz = syz - sz * sy / n;
    const double cxy = sxy - sy * sx / n;
    const double cxx = sxx - sx * sx / n;
    const double cxz = sxz - sz * sx / n;
    *b = (cyy * cxz - cyz * cxy) / (cyy * cxx - cxy * cxy);
    *c = (cyz - cxy * *b) / cyy;
    *a = (sz - sy * *c - sx * *b) / n;
}

// ---- Gamma functions -----------------------------------------------------------

namespace {
// The limit on terms, the relative accuracy and the floor that keeps the continued fraction's
// denominators from reaching zero.
const int kGammaRounds = 100;
const double kGammaEpsilon = 3.0e-7;
const double kGammaTiny = 1.0e-30;
} // namespace

// Q(a, x) = 1 - P(a, x). The series is used for x < a + 1 and the continued fraction otherwise.
// The errors -1, -2 and -3 are negative because a valid Q lies in 0..1.
double IncompleteGammaQ(double a, double x)
{
    if (x < 0.0 || a <= 0.0)
        return -1.0;
    if (x < a + 1.0) {
        double p;
        if (IncompleteGammaSeries(a, x, &p) < 0)
            return -2.0;
        return 1.0 - p;
    }
    double q;
    if (IncompleteGammaContinuedFraction(a, x, &q) < 0)
        return -3.0;
    return q;
}

// P(a, x) as a series whose terms grow by x / ap. It stops when a term falls below 3e-7 of the sum
// and fails after 100 terms. x = 0 gives P = 0.
int IncompleteGammaSeries(double a, double x, double* p)
{
    if (x <= 0.0) {
        if (x < 0.0)
            return -1;
        *p = 0.0;
        return 0;
    }
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    for (int i = 0; i < kGammaRounds; ++i) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (fabs(del) < fabs(sum) * kGammaEpsilon) {
            *p = sum * exp(-x + a * log(x) - LogGamma(a));
            return 0;
        }
    }
    return -1;
}

// Fails when 100 rounds do not bring the factor del within 3e-7 of 1.
int IncompleteGammaContinuedFraction(double a, double x, double* q)
{
    // Modified Lentz's method.
    double b = x + 1.0 - a;
    double c = 1.0 / kGammaTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kGammaRounds; ++i) {
        double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (fabs(d) < kGammaTiny)
            d = kGammaTiny;
        c = b + an / c;
        if (fabs(c) < kGammaTiny)
            c = kGammaTiny;
        d = 1.0 / d;
        double del = d * c;
        h *= del;
        if (fabs(del - 1.0) < kGammaEpsilon) {
            *q = exp(-x + a * log(x) - LogGamma(a)) * h;
            return 0;
        }
    }
    return -1;
}

// Returns ln Gamma(x), about 0 for x = 1.
double LogGamma(double x)
{
    // Lanczos' approximation, good to about 2e-10 for x > 0.
    static const double cof[6] = {76.18009172947146,     -86.50532032941678,    24.01409824083091,
                                  -1.231739572450155,    0.001208650973866179, -5.395239384953e-06};
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * log(tmp);
    double ser = 1.000000000190015;
    for (int j = 0; j < 6; ++j)
        ser += cof[j] / (x + 1.0 + j);
    return -tmp + log(2.5066282746310007 * ser / x);
}
