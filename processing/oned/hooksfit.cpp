#include "processing/oned/hooksfit.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "base/shell.h"
#include "processing/fitting.h"

#include <cmath>
#include <new>

int theFitIterations = 50;
double theFitEpsilon = 1e-05;
int theFitErrorPropagation = 0;
double theHooksDeviation = 0.314;

double theHooksLineCentres[HOOKS_MAX_LINES] = {};
int theHooksFitDegree = 1;

bool SetFitIterations(int n)
{
    if (n < 1)
        return false;
    theFitIterations = n;
    return true;
}

bool SetFitEpsilon(double e)
{
    if (std::isnan(e) || e < 0.0)
        return false;
    theFitEpsilon = e;
    return true;
}

bool SetFitErrorPropagation(int flag)
{
    theFitErrorPropagation = flag;
    return true;
}

namespace {

// The resonance term of a line of centre c at wavelength x, per unit of
// strength: c^2 x / (x^2 - c^2).
double Resonance(double c, double x)
{
    return c * c * x / (x * x - c * c);
}

// n values of theInvalidValue in an array-new array the caller owns.
double* NewInvalidArray(int n)
{
    double* a = new (std::nothrow) double[size_t(n)];
    if (a)
        for (int i = 0; i < n; ++i)
            a[i] = theInvalidValue;
    return a;
}

// Whether wavelength x lies within band of one of the line centres.
bool NearLineCentre(double x, const double* centres, int lineCount, double band)
{
    for (int k = 0; k < lineCount; ++k)
        if (std::fabs(centres[k] - x) <= band)
            return true;
    return false;
}

// The first pixel of segment k: one past the pixel of the mean wavelength
// of lines k - 1 and k, kept within 0..n and never before the previous
// bound, so that every segment indexes inside the row.
int SegmentBound(double meanWavelength, double constant, double gradient, int n, int previous)
{
    double t = std::trunc((meanWavelength - constant) / gradient) + 1.0;
    int bound = 0;
    if (t >= double(n))
        bound = n;
    else if (t > 0.0)
        bound = int(t);
    return bound < previous ? previous : bound;
}

} // namespace

void FreeHooksArrays(HooksLinearResult& linear, HooksNonLinearResult& nonLinear)
{
    delete[] linear.corrected;
    delete[] linear.linearModel;
    delete[] nonLinear.model;
    linear.corrected = linear.linearModel = nullptr;
    nonLinear.model = nullptr;
}

int HooksLinearStatus(int fitCode)
{
    if (fitCode >= 0)
        return 0;
    if (fitCode == FIT_SINGULAR)
        return -2;
    if (fitCode == FIT_NO_MEMORY)
        return -1;
    return -5;
}

int HooksLineFitStatus(int fitCode)
{
    if (fitCode >= 0)
        return fitCode;
    return fitCode == FIT_NO_MEMORY ? -1 : -3;
}

void FitStraightLine(int n, double* slope, double* intercept, const double* x, const double* y)
{
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    *slope = (sxy - sx * sy / n) / (sxx - sx * sx / n);
    *intercept = sy / n - *slope * sx / n;
}

void StraightLineBasis(double x, double* basis, int count)
{
    if (count > 0)
        basis[0] = 1.0;
    if (count > 1)
        basis[1] = x;
}

void SellmeierBasis(double x, double* basis, int count)
{
    const int d = theHooksFitDegree;
    const int lines = count - d - 1;
    if (d < 1 || d > HOOKS_DEGREES || lines < 0 || lines > HOOKS_MAX_LINES) {
        for (int i = 0; i < count; ++i)
            basis[i] = theInvalidValue;
        return;
    }
    for (int k = 0; k < lines; ++k) {
        double c = theHooksLineCentres[k];
        double denominator = x * x - c * c;
        basis[k] = std::fabs(denominator) < 1e-100 ? theInvalidValue : c * c * x / denominator;
    }
    basis[lines] = 1.0;
    basis[lines + 1] = 1.0 / x;
    if (d >= 2)
        basis[lines + 2] = x * x;
    if (d == 3)
        basis[lines + 3] = x * x * x;
}

void ResonanceLineModel(double x, const double* p, double* value, double* derivatives, int)
{
    const double a = p[0], c = p[1];
    const double denominator = x * x - c * c;
    *value = a * c * c * x / denominator;
    derivatives[0] = c * c * x / denominator;
    derivatives[1] = 2.0 * a * c * x * x * x / (denominator * denominator);
}

double* FitLambdaScale(const double* positions, const double* centres, double dispersion, int n,
                       int lineCount, int report, double* gradient, double* constant)
{
    if (n < 1 || lineCount < 1)
        return nullptr;
    double* scale = new (std::nothrow) double[size_t(n)];
    double** covar = NewFitMatrix(2, 2);
    double* sigma = lineCount >= 3 ? NewDoubles(lineCount) : nullptr;
    auto release = [&]() {
        DeleteFitMatrix(covar);
        DeleteDoubles(sigma);
    };
    if (!scale || !covar || (lineCount >= 3 && !sigma)) {
        release();
        delete[] scale;
        return nullptr;
    }
    if (lineCount == 1) {
        *gradient = dispersion;
        *constant = centres[0] - dispersion * positions[0];
    } else if (lineCount == 2) {
        FitStraightLine(2, gradient, constant, positions, centres);
    } else {
        for (int k = 0; k < lineCount; ++k)
            sigma[k] = 1.0;
        double a[2] = {0.0, 0.0};
        const int mask[2] = {1, 1};
        double chiSquare = 0.0, chiSquareError = 0.0;
        int r = LinearLeastSquaresFit(positions, centres, sigma, lineCount, a, mask, 2,
                                      StraightLineBasis, covar, &chiSquare, &chiSquareError);
        if (r < 0) {
            release();
            delete[] scale;
            return nullptr;
        }
        *constant = a[0];
        *gradient = a[1];
        if (report) {
            ProtocolPrintf("\n Fit for lambda scale: Gradient = %lg +/- %lg", a[1], covar[1][1]);
            ProtocolPrintf("\n                       Constant = %lg +/- %lg", a[0], covar[0][0]);
        }
    }
    for (int i = 0; i < n; ++i)
        scale[i] = i * *gradient + *constant;
    release();
    return scale;
}

namespace {

// The weighted least-squares solution of the m x P design matrix u (rows
// of basis values over sigma) for rhs b, by singular value decomposition
// of the matrix with its columns brought to unit length: the Sellmeier
// columns are nearly collinear over a narrow window of wavelengths, which
// the normal equations square into noise.  a receives the parameters and
// errors their standard errors; u is overwritten.  0, -1 memory, -2 a
// column or a combination of them vanishes, -5 the decomposition does not
// converge.
int SolveEquilibrated(double** u, double* b, int m, int P, double* a, double* errors)
{
    double* norm = NewDoubles(P);
    double* w = NewDoubles(P);
    double** v = NewFitMatrix(P, P);
    double** covar = NewFitMatrix(P, P);
    auto release = [&]() {
        DeleteDoubles(norm);
        DeleteDoubles(w);
        DeleteFitMatrix(v);
        DeleteFitMatrix(covar);
    };
    if (!norm || !w || !v || !covar) {
        release();
        return -1;
    }
    for (int j = 0; j < P; ++j) {
        double sum = 0.0;
        for (int i = 0; i < m; ++i)
            sum += u[i][j] * u[i][j];
        norm[j] = std::sqrt(sum);
        if (!(norm[j] > 0.0) || !std::isfinite(norm[j])) {
            release();
            return -2;
        }
        for (int i = 0; i < m; ++i)
            u[i][j] /= norm[j];
    }
    int r = SvdDecompose(u, m, P, w, v);
    if (r != 0) {
        release();
        return r < 0 ? HooksLinearStatus(r) : -5;
    }
    double largest = 0.0;
    for (int j = 0; j < P; ++j)
        largest = std::fmax(largest, w[j]);
    // Singular values at the level of rounding mean parameters that the
    // data cannot tell apart.
    for (int j = 0; j < P; ++j)
        if (!(w[j] > 1e-13 * largest)) {
            release();
            return -2;
        }
    if (SvdBackSubstitute(u, w, v, m, P, b, a) < 0 || SvdCovariance(v, P, w, covar) < 0) {
        release();
        return -1;
    }
    for (int j = 0; j < P; ++j) {
        a[j] /= norm[j];
        errors[j] = std::sqrt(std::fabs(covar[j][j])) / norm[j];
    }
    release();
    return 0;
}

} // namespace

int FitSellmeierLinear(const double* values, const double* lambda, int n, int lineCount,
                       const double* centres, int degree, HooksLinearResult& result,
                       double* corrected, double* errors, double* linearModel)
{
    result.background[2] = result.background[3] = 0.0;
    result.backgroundError[2] = result.backgroundError[3] = 0.0;
    if (n < 1 || lineCount < 1 || lineCount > HOOKS_MAX_LINES || degree < 1 || degree > HOOKS_DEGREES)
        return -5;
    const int L = lineCount;
    const int P = L + degree + 1;
    double* x = NewDoubles(n);
    double* y = NewDoubles(n);
    double* a = NewDoubles(L + 4);
    double* se = NewDoubles(L + 4);
    double* basis = NewDoubles(P);
    auto release = [&]() {
        DeleteDoubles(x);
        DeleteDoubles(y);
        DeleteDoubles(a);
        DeleteDoubles(se);
        DeleteDoubles(basis);
    };
    if (!x || !y || !a || !se || !basis) {
        release();
        return -1;
    }

    // The wavelength span of two pixels.  Within it of a line centre the
    // resonance term is out of range (at the centre itself it is no number
    // at all), so those pixels take no part in the fit and get no model.
    const double band = std::fabs(lambda[n - 1] - lambda[0]) * 2.0 / (n - 1);

    // The columns 1, 1/l, l^2 and l^3 differ by some 25 orders of magnitude
    // in metres; the fit runs on wavelengths relative to the mean line
    // centre, where all columns are of order one, and the coefficients are
    // converted back afterwards.
    double unit = 0.0;
    for (int k = 0; k < L; ++k)
        unit += centres[k];
    unit /= L;
    if (!std::isfinite(unit) || unit == 0.0)
        unit = 1.0;

    int m = 0;
    for (int j = 0; j < n; ++j) {
        if (!IsValid(values[j]) || !IsValid(lambda[j]) || NearLineCentre(lambda[j], centres, L, band))
            continue;
        x[m] = lambda[j] / unit;
        y[m] = values[j];
        ++m;
    }
    // Fewer points than parameters leave the system singular.
    if (m < P) {
        release();
        return -2;
    }
    double** u = NewFitMatrix(m, P);
    if (!u) {
        release();
        return -1;
    }
    for (int k = 0; k < L; ++k)
        theHooksLineCentres[k] = centres[k] / unit;
    theHooksFitDegree = degree;
    const double sigma = theHooksDeviation;
    for (int i = 0; i < m; ++i) {
        SellmeierBasis(x[i], basis, P);
        for (int j = 0; j < P; ++j)
            u[i][j] = basis[j] / sigma;
        y[i] /= sigma;
    }
    int r = SolveEquilibrated(u, y, m, P, a, se);
    DeleteFitMatrix(u);
    double chiSquare = 0.0;
    if (r == 0)
        for (int i = 0; i < m; ++i) {
            SellmeierBasis(x[i], basis, P);
            double sum = 0.0;
            for (int j = 0; j < P; ++j)
                sum += a[j] * basis[j];
            double d = y[i] - sum / sigma;
            chiSquare += d * d;
        }
    for (int k = 0; k < L; ++k)
        theHooksLineCentres[k] = centres[k];
    if (r < 0) {
        release();
        return r;
    }

    // A resonance column is 1/unit of its value in metres, 1/x is unit
    // times, x^2 and x^3 are 1/unit^2 and 1/unit^3 times theirs.
    const double columnScale[4] = {1.0, unit, 1.0 / (unit * unit), 1.0 / (unit * unit * unit)};
    for (int k = 0; k < L; ++k) {
        result.nfl[k] = a[k] / unit;
        result.nflError[k] = se[k] / unit;
    }
    for (int i = 0; i < degree + 1; ++i) {
        result.background[i] = a[L + i] * columnScale[i];
        result.backgroundError[i] = se[L + i] * columnScale[i];
    }
    const int dof = m - P;
    result.variance = dof > 0 ? chiSquare / dof : theInvalidValue;
    result.varianceError = dof > 0 ? std::sqrt(2.0 / dof) : theInvalidValue;

    const double* bg = result.background;
    const double* sb = result.backgroundError;
    for (int j = 0; j < n; ++j) {
        const double l = lambda[j];
        double model = 0.0;
        for (int k = 0; k < L; ++k)
            model += result.nfl[k] * Resonance(centres[k], l);
        linearModel[j] = NearLineCentre(l, centres, L, band) ? theInvalidValue : model;
        const double b = bg[0] + bg[1] / l + bg[2] * l * l + bg[3] * l * l * l;
        if (errors)
            errors[j] = sb[0] + sb[1] / l + sb[2] * l * l + sb[3] * l * l * l + theHooksDeviation;
        corrected[j] = IsValid(values[j]) ? values[j] - b : theInvalidValue;
    }
    release();
    return 0;
}

int FitResonanceLines(double* y, double* errors, const double* lambda, int n, int lineCount,
                      const double* centres, const HooksResonanceLineInput& row, double gradient,
                      double constant, const double* strengths, const double* strengthErrors,
                      double epsilon, int iterations, HooksNonLinearResult& result, double* model)
{
    // Lines that are never fitted keep zero entries.
    for (int k = 0; k < HOOKS_MAX_LINES; ++k)
        result.nfl[k] = result.nflError[k] = result.centre[k] = result.centreError[k] =
            result.variance[k] = result.varianceError[k] = 0.0;
    if (n < 1 || lineCount < 1 || lineCount > HOOKS_MAX_LINES)
        return -3;
    const int L = lineCount;
    int bound[HOOKS_MAX_LINES + 1];
    double* x = NewDoubles(n);
    double* v = NewDoubles(n);
    double* sigma = NewDoubles(n);
    double** covar = NewFitMatrix(2, 2);
    auto release = [&]() {
        DeleteDoubles(x);
        DeleteDoubles(v);
        DeleteDoubles(sigma);
        DeleteFitMatrix(covar);
    };
    if (!x || !v || !sigma || !covar) {
        release();
        return -1;
    }

    bound[0] = 0;
    for (int k = 1; k < L; ++k)
        bound[k] = SegmentBound((centres[k - 1] + centres[k]) / 2.0, constant, gradient, n, bound[k - 1]);
    bound[L] = n;

    // Inside its own segment each line keeps its linear term; the terms of
    // all other lines are taken out of the corrected phase.
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < L; ++k) {
            double r = Resonance(centres[k], lambda[j]);
            if (IsValid(y[j]))
                y[j] -= strengths[k] * r;
            if (errors)
                errors[j] += strengthErrors[k] * r;
        }
    for (int k = 0; k < L; ++k)
        for (int j = bound[k]; j < bound[k + 1]; ++j) {
            double r = Resonance(centres[k], lambda[j]);
            if (IsValid(y[j]))
                y[j] += strengths[k] * r;
            if (errors)
                errors[j] -= strengthErrors[k] * r;
        }

    int status = 0;
    bool fitted[HOOKS_MAX_LINES] = {};
    for (int k = 0; k < L; ++k) {
        if (row.notFound[k]) {
            status = -4;
            continue;
        }
        int m = 0;
        for (int j = bound[k]; j < bound[k + 1]; ++j) {
            if (!IsValid(y[j]))
                continue;
            x[m] = lambda[j];
            v[m] = y[j];
            sigma[m] = errors ? errors[j] : theHooksDeviation;
            ++m;
        }
        double p[2] = {strengths[k], centres[k]};
        const int mask[2] = {1, 1};
        int r = LevenbergMarquardtFit(x, v, sigma, m, p, mask, 2, ResonanceLineModel, covar,
                                      &result.variance[k], &result.varianceError[k], epsilon,
                                      iterations);
        if (r < 0) {
            release();
            return HooksLineFitStatus(r);
        }
        status = r;
        fitted[k] = true;
        result.nfl[k] = p[0];
        result.nflError[k] = covar[0][0];
        result.centre[k] = (p[1] - constant) / gradient;
        result.centreError[k] = covar[1][1] / gradient;
    }

    for (int j = 0; j < n; ++j)
        model[j] = 0.0;
    for (int k = 0; k < L; ++k) {
        if (!fitted[k])
            continue;
        const double lc = gradient * result.centre[k] + constant;
        for (int j = 0; j < n; ++j) {
            if (std::fabs(result.centre[k] - j) <= 2.0) {
                model[j] = theInvalidValue;
                continue;
            }
            const double l = lambda[j];
            if (std::fabs(l * l - lc * lc) > 1e-20)
                model[j] += lc * lc * result.nfl[k] * l / (l * l - lc * lc);
        }
    }
    release();
    return status;
}

int EvaluateHooks(const HooksFitInput& input, HooksResonanceLineInput& row, int iterations,
                  double epsilon, int errorPropagation, HooksLinearResult linear[HOOKS_DEGREES],
                  HooksNonLinearResult nonLinear[HOOKS_DEGREES])
{
    for (int d = 0; d < HOOKS_DEGREES; ++d) {
        linear[d].corrected = linear[d].linearModel = nullptr;
        nonLinear[d].model = nullptr;
    }
    const int L = input.lineCount;
    const int n = input.pointCount;
    if (L < 1 || L > HOOKS_MAX_LINES || n < 1 || !input.values)
        return -1;
    double* work = NewDoubles(n);
    double* errors = errorPropagation ? NewDoubles(n) : nullptr;
    auto release = [&]() {
        DeleteDoubles(work);
        DeleteDoubles(errors);
    };
    if (!work || (errorPropagation && !errors)) {
        release();
        return -1;
    }
    for (int k = 0; k < HOOKS_MAX_LINES; ++k)
        theHooksLineCentres[k] = k < L ? input.lineCentre[k] : 0.0;

    // A line that does not reach this row has no position: it takes no part
    // in the lambda scale.  One line needs itself (with the dispersion),
    // several need two found lines for a straight line.
    double positions[HOOKS_MAX_LINES], centres[HOOKS_MAX_LINES];
    int found = 0;
    for (int k = 0; k < L; ++k)
        if (!row.notFound[k]) {
            positions[found] = row.position[k];
            centres[found] = input.lineCentre[k];
            ++found;
        }
    if (found < (L == 1 ? 1 : 2)) {
        release();
        return -1;
    }
    row.lambdaScale = FitLambdaScale(positions, centres, input.dispersion, n, found, 1,
                                     &row.gradient, &row.constant);
    if (!row.lambdaScale) {
        release();
        return -1;
    }

    int result = 0;
    for (int d = 1; d <= HOOKS_DEGREES; ++d) {
        theHooksFitDegree = d;
        if (input.fitFlags[d - 1] != 1)
            continue;
        HooksLinearResult& lin = linear[d - 1];
        HooksNonLinearResult& non = nonLinear[d - 1];
        lin.corrected = NewInvalidArray(n);
        lin.linearModel = NewInvalidArray(n);
        non.model = NewInvalidArray(n);
        if (!lin.corrected || !lin.linearModel || !non.model) {
            FreeHooksArrays(lin, non);
            lin.status = -1;
            result = -1;
            continue;
        }
        lin.status = FitSellmeierLinear(input.values, row.lambdaScale, n, L, input.lineCentre, d, lin,
                                        lin.corrected, errors, lin.linearModel);
        if (lin.status < 0) {
            result = -1;
            continue;
        }
        for (int j = 0; j < n; ++j)
            work[j] = lin.corrected[j];
        non.status = FitResonanceLines(work, errors, row.lambdaScale, n, L, input.lineCentre, row,
                                       row.gradient, row.constant, lin.nfl, lin.nflError, epsilon,
                                       iterations, non, non.model);
        for (int k = 0; k < L; ++k) {
            lin.nfl[k] *= kHooksNflPerStrength;
            lin.nflError[k] *= kHooksNflPerStrength;
            non.nfl[k] *= kHooksNflPerStrength;
            non.nflError[k] *= kHooksNflPerStrength;
        }
    }
    release();
    return result;
}
