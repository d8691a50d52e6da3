/*
 * Checks the fitting routines on data whose answers are known: Gauss-Jordan solving and inversion,
 * linear least squares with fixed parameters, Levenberg-Marquardt whole fits and single steps,
 * lines and planes, incomplete and log gamma, and SVD fits and covariances. Matrices come from
 * NewFitMatrix through the local Matrix wrapper, which frees them with DeleteFitMatrix. Model
 * callbacks fill y and its derivatives in the parameters, and basis callbacks fill one value per
 * parameter. Several tests cross-check two routines, for example the linear fit and
 * Levenberg-Marquardt against FitLine, and the SVD covariance against the normal equations.
 */
#include "base/floatingpoint.h"
#include "processing/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Straight line a0 + a1 x with its derivatives in the two parameters; the trailing parameter count
// is ignored.
void LineModel(double x, const double* a, double* y, double* dyda, int)
{
    *y = a[0] + a[1] * x;
    dyda[0] = 1.0;
    dyda[1] = x;
}

// A exp(-x / tau) + c
void DecayModel(double x, const double* a, double* y, double* dyda, int)
{
    double e = exp(-x / a[1]);
    *y = a[0] * e + a[2];
    dyda[0] = e;
    // d/dtau of A exp(-x / tau) is A exp(-x / tau) x / tau^2.
    dyda[1] = a[0] * e * x / (a[1] * a[1]);
    dyda[2] = 1.0;
}

// Powers 1, x, x^2 and so on for nparams terms; for example x = 2 with 3 parameters gives 1, 2, 4.
void PolynomialBasis(double x, double* basis, int nparams)
{
    double p = 1.0;
    for (int k = 0; k < nparams; ++k) {
        basis[k] = p;
        p *= x;
    }
}

// 1, x and x again: a degenerate pair that only the SVD fit copes with.
void DuplicateBasis(double x, double* basis, int)
{
    basis[0] = 1.0;
    basis[1] = x;
    basis[2] = x;
}

// Owns one fit matrix for a test's scope; m is null when NewFitMatrix refuses the sizes.
struct Matrix {
    double** m;
    explicit Matrix(int rows, int cols) : m(NewFitMatrix(rows, cols)) {}
    ~Matrix() { DeleteFitMatrix(m); }
    double* operator[](int i) { return m[i]; }
};

// Points of a line with scattered deviations and unequal sigmas.
struct LineData {
    std::vector<double> x, y, sigma;
    LineData()
    {
        const double noise[] = {0.3, -0.2, 0.1, -0.4, 0.25, 0.05, -0.15, 0.2, -0.1, 0.35};
        for (int i = 0; i < 10; ++i) {
            // x runs from -1 to 3.5 in steps of 0.5, and the sigmas cycle through 0.5, 0.6, 0.7.
            x.push_back(0.5 * i - 1.0);
            y.push_back(2.0 + 3.0 * x.back() + noise[i]);
            sigma.push_back(0.5 + 0.1 * (i % 3));
        }
    }
    int n() const { return int(x.size()); }
};

class Fitting : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(Fitting, FitMatricesAreClearedOrRefused)
{
    // A zero or negative side gives null.
    EXPECT_EQ(nullptr, NewFitMatrix(0, 3));
    EXPECT_EQ(nullptr, NewFitMatrix(3, -1));
    Matrix m(2, 3);
    ASSERT_NE(nullptr, m.m);
    // Rows lie one after another in a single block: row 1 starts 3 doubles after row 0.
    EXPECT_EQ(m[0] + 3, m[1]);
    EXPECT_EQ(0.0, m[1][2]);
    // Freeing null must be allowed.
    DeleteFitMatrix(nullptr);
}

// ---- Gauss-Jordan ---------------------------------------------------------------

TEST_F(Fitting, GaussJordanInvertsAndSolves)
{
    Matrix a(3, 3), b(3, 2);
    const double values[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = values[i][j];
    // Columns of b: A (1, -2, 3) and A (0, 1, 0).
    const double x0[3] = {1, -2, 3}, x1[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        // Column 0 is A x0; column 1 is A's second column, which equals A (0, 1, 0).
        b[i][0] = values[i][0] * x0[0] + values[i][1] * x0[1] + values[i][2] * x0[2];
        b[i][1] = values[i][1];
    }
    // GaussJordanSolve leaves the inverse in a and the solutions in b, as the checks below show.
    ASSERT_EQ(FIT_OK, GaussJordanSolve(a.m, 3, b.m, 2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(x0[i], b[i][0], 1e-14);
        EXPECT_NEAR(x1[i], b[i][1], 1e-14);
    }
    // The inverse times the matrix is the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += a[i][k] * values[k][j];
            EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-14) << i << " " << j;
        }
}

TEST_F(Fitting, GaussJordanReportsSingularMatrices)
{
    // Both exactly singular matrices and numerically unusable ones must be refused: subnormal
    // pivots and NaN count as singular too.
    struct Case {
        const char* what;
        double values[3][3];
    } cases[] = {
        {"two equal rows", {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
        {"zero matrix", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"subnormal pivots", {{1e-320, 0, 0}, {0, 1e-320, 0}, {0, 0, 1e-320}}},
        {"not a number", {{NAN, NAN, NAN}, {NAN, NAN, NAN}, {NAN, NAN, NAN}}},
    };
    for (const Case& c : cases) {
        Matrix a(3, 3), b(3, 1);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = c.values[i][j];
        EXPECT_EQ(FIT_SINGULAR, GaussJordanSolve(a.m, 3, b.m, 1)) << c.what;
    }
}

// ---- Linear least squares ------------------------------------------------------

TEST_F(Fitting, LinearFitRecoversAQuadratic)
{
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 8; ++i) {
        x.push_back(i - 3.0);
        y.push_back(1.5 - 2.0 * x.back() + 0.25 * x.back() * x.back());
        sigma.push_back(1.0);
    }
    double a[3] = {0, 0, 0};
    int mask[3] = {1, 1, 1};
    Matrix covar(3, 3);
    double chi = -1, err = -1;
    // Eight exact points of a quadratic, so the fit must hit the coefficients and leave a
    // chi-square of nearly zero.
    ASSERT_EQ(FIT_OK, LinearLeastSquaresFit(x.data(), y.data(), sigma.data(), 8, a, mask, 3, PolynomialBasis,
                                            covar.m, &chi, &err));
    EXPECT_NEAR(1.5, a[0], 1e-12);
    EXPECT_NEAR(-2.0, a[1], 1e-12);
    EXPECT_NEAR(0.25, a[2], 1e-12);
    EXPECT_NEAR(0.0, chi, 1e-20);
    // err depends only on the degrees of freedom here: sqrt(2 / (8 - 3)).
    EXPECT_DOUBLE_EQ(sqrt(2.0 / 5), err);
}

TEST_F(Fitting, LinearFitHoldsFixedParameters)
{
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 6; ++i) {
        x.push_back(i);
        y.push_back(1.5 - 2.0 * i + 0.25 * i * i);
        sigma.push_back(0.5);
    }
    double a[3] = {0, 0, 0.25};
    // Mask 0 holds a2 at the value given in a, 0.25.
    int mask[3] = {1, 1, 0};
    Matrix covar(3, 3);
    double chi, err;
    ASSERT_EQ(FIT_OK, LinearLeastSquaresFit(x.data(), y.data(), sigma.data(), 6, a, mask, 3, PolynomialBasis,
                                            covar.m, &chi, &err));
    EXPECT_NEAR(1.5, a[0], 1e-12);
    EXPECT_NEAR(-2.0, a[1], 1e-12);
    // A held parameter is returned exactly as given.
    EXPECT_EQ(0.25, a[2]);
    for (int i = 0; i < 3; ++i) {
        // The held parameter's row and column of the covariance are exactly zero.
        EXPECT_EQ(0.0, covar[2][i]) << i;
        EXPECT_EQ(0.0, covar[i][2]) << i;
    }
    EXPECT_GT(covar[0][0], 0.0);
}

TEST_F(Fitting, LinearFitEdgeResults)
{
    double x[3] = {0, 1, 2}, y[3] = {1, 3, 7}, sigma[3] = {1, 1, 1};
    double a[3] = {0, 0, 0};
    Matrix covar(3, 3);
    double chi = 0, err = 0;
    int none[3] = {0, 0, 0};
    // With every mask entry 0 the fit refuses to run.
    EXPECT_EQ(FIT_NOTHING_TO_FIT,
              LinearLeastSquaresFit(x, y, sigma, 3, a, none, 3, PolynomialBasis, covar.m, &chi, &err));
    // As many points as parameters: the curve goes through them, and there
    // is no chi-square per degree of freedom.
    int all[3] = {1, 1, 1};
    // The three points fix the quadratic: a1 + a2 = 2 and a1 + 2 a2 = 3 give a0 = a1 = a2 = 1,
    // with 3 - 3 = 0 degrees of freedom.
    ASSERT_EQ(FIT_OK, LinearLeastSquaresFit(x, y, sigma, 3, a, all, 3, PolynomialBasis, covar.m, &chi, &err));
    EXPECT_NEAR(1.0, a[0], 1e-12);
    EXPECT_NEAR(1.0, a[1], 1e-12);
    EXPECT_NEAR(1.0, a[2], 1e-12);
    EXPECT_TRUE(std::isnan(chi));
    EXPECT_TRUE(std::isnan(err));
    // Two equal abscissae for a line through three parameters: singular.
    double same[3] = {1, 1, 1};
    // Equal abscissae make every row of the design matrix the same, so the normal equations cannot
    // be solved.
    EXPECT_EQ(FIT_SINGULAR, LinearLeastSquaresFit(same, y, sigma, 3, a, all, 3, PolynomialBasis, covar.m, &chi, &err));
}

TEST_F(Fitting, LinearFitAndFitLineAgreeOnErrorsAndCorrelation)
{
    LineData d;
    double a[2] = {0, 0};
    int mask[2] = {1, 1};
    Matrix covar(2, 2);
    double chiPerDof, err;
    ASSERT_EQ(FIT_OK, LinearLeastSquaresFit(d.x.data(), d.y.data(), d.sigma.data(), d.n(), a, mask, 2,
                                            PolynomialBasis, covar.m, &chiPerDof, &err));
    double la, lb, sa, sb, chi, q;
    FitLine(d.x.data(), d.y.data(), d.n(), d.sigma.data(), true, &la, &lb, &sa, &sb, &chi, &q);
    EXPECT_NEAR(la, a[0], 1e-12);
    EXPECT_NEAR(lb, a[1], 1e-12);
    EXPECT_NEAR(sa, covar[0][0], 1e-12);
    EXPECT_NEAR(sb, covar[1][1], 1e-12);
    // chiPerDof is chi-square over n - 2 = 8 degrees of freedom.
    EXPECT_NEAR(chi / (d.n() - 2), chiPerDof, 1e-12);
    // The correlation of intercept and slope: -Sx / sqrt(S Sxx).
    double s = 0, sx = 0, sxx = 0;
    for (int i = 0; i < d.n(); ++i) {
        double w = 1 / (d.sigma[i] * d.sigma[i]);
        s += w;
        sx += w * d.x[i];
        sxx += w * d.x[i] * d.x[i];
    }
    EXPECT_NEAR(-sx / sqrt(s * sxx), covar[0][1], 1e-12);
    // The covariance must be exactly symmetric.
    EXPECT_EQ(covar[0][1], covar[1][0]);
}

// ---- Levenberg-Marquardt --------------------------------------------------------

TEST_F(Fitting, LevenbergMarquardtFitsALineFromZero)
{
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 10; ++i) {
        x.push_back(i);
        y.push_back(2.0 + 3.0 * i);
        sigma.push_back(1.0);
    }
    double a[2] = {0, 0};
    int mask[2] = {1, 1};
    Matrix covar(2, 2);
    double chi, err;
    EXPECT_EQ(FIT_OK, LevenbergMarquardtFit(x.data(), y.data(), sigma.data(), 10, a, mask, 2, LineModel, covar.m,
                                            &chi, &err, 1e-6, 100));
    EXPECT_NEAR(2.0, a[0], 2e-6);
    EXPECT_NEAR(3.0, a[1], 3e-6);
    // err is sqrt(2 / (10 - 2)); like the linear fit, it depends only on the degrees of freedom.
    EXPECT_DOUBLE_EQ(0.5, err);  // sqrt(2 / 8)

    double b[2] = {0, 0};
    // One iteration is not enough from a zero start, so the limit code comes back.
    EXPECT_EQ(FIT_ITERATION_LIMIT, LevenbergMarquardtFit(x.data(), y.data(), sigma.data(), 10, b, mask, 2, LineModel,
                                                         covar.m, &chi, &err, 1e-6, 1));
}

TEST_F(Fitting, LevenbergMarquardtFitsAnExponentialDecay)
{
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 20; ++i) {
        x.push_back(0.5 * i);
        y.push_back(5.0 * exp(-x.back() / 2.0) + 1.0);
        sigma.push_back(0.1);
    }
    // The start is off in all three parameters, so the fit must travel to 5, 2, 1.
    double a[3] = {3.0, 1.0, 0.0};
    int mask[3] = {1, 1, 1};
    Matrix covar(3, 3);
    double chi, err;
    ASSERT_EQ(FIT_OK, LevenbergMarquardtFit(x.data(), y.data(), sigma.data(), 20, a, mask, 3, DecayModel, covar.m,
                                            &chi, &err, 1e-8, 200));
    EXPECT_NEAR(5.0, a[0], 1e-7);
    EXPECT_NEAR(2.0, a[1], 1e-7);
    EXPECT_NEAR(1.0, a[2], 1e-7);
    EXPECT_LT(chi, 1e-10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(covar[i][i], 0.0);
        for (int j = 0; j < 3; ++j) {
            if (i != j) {
                // Off-diagonal entries are correlations, so each lies in [-1, 1].
                EXPECT_LE(fabs(covar[i][j]), 1.0);
            }
        }
    }
}

TEST_F(Fitting, LevenbergMarquardtKeepsAFixedParameterOutOfTheCovariance)
{
    // A exp(-x / tau) + c with one of the three held at its true value.
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 20; ++i) {
        x.push_back(0.5 * i);
        y.push_back(5.0 * exp(-x.back() / 2.0) + 1.0);
        sigma.push_back(0.1);
    }
    const double truth[3] = {5.0, 2.0, 1.0};
    // Each case holds one parameter at its true value and starts the other two away from theirs.
    struct Case {
        int mask[3];
        double start[3];
    } cases[] = {
        {{1, 1, 0}, {3.0, 1.0, 1.0}},
        {{1, 0, 1}, {3.0, 2.0, 0.5}},
        {{0, 1, 1}, {5.0, 1.0, 0.5}},
    };
    for (const Case& c : cases) {
        double a[3] = {c.start[0], c.start[1], c.start[2]};
        Matrix covar(3, 3);
        double chi, err;
        ASSERT_EQ(FIT_OK, LevenbergMarquardtFit(x.data(), y.data(), sigma.data(), 20, a, c.mask, 3, DecayModel,
                                                covar.m, &chi, &err, 1e-8, 200));
        // Two fitted parameters and 20 points give sqrt(2 / 18).
        EXPECT_DOUBLE_EQ(sqrt(2.0 / 18), err);
        for (int i = 0; i < 3; ++i) {
            if (!c.mask[i]) {
                // A held parameter comes back bit for bit as it went in.
                EXPECT_EQ(c.start[i], a[i]);
                // Zero covariance stays zero: no correlation of 0 / 0.
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(0.0, covar[i][j]) << "fixed " << i << ", entry " << j;
                    EXPECT_EQ(0.0, covar[j][i]) << "fixed " << i << ", entry " << j;
                }
                continue;
            }
            EXPECT_NEAR(truth[i], a[i], 1e-7) << i;
            EXPECT_GT(covar[i][i], 0.0) << i;
            for (int j = 0; j < 3; ++j)
                if (j != i && c.mask[j]) {
                    EXPECT_LE(fabs(covar[i][j]), 1.0) << i << " " << j;
                    EXPECT_EQ(covar[i][j], covar[j][i]) << i << " " << j;
                }
        }
    }
}

TEST_F(Fitting, LevenbergMarquardtErrorsMatchTheStraightLineFormulas)
{
    LineData d;
    // Started at (1, 1), the fit has to converge to FitLine's answer; the tolerance is looser than
    // the direct linear fit's.
    double a[2] = {1, 1};
    int mask[2] = {1, 1};
    Matrix covar(2, 2);
    double chiPerDof, err;
    ASSERT_EQ(FIT_OK, LevenbergMarquardtFit(d.x.data(), d.y.data(), d.sigma.data(), d.n(), a, mask, 2, LineModel,
                                            covar.m, &chiPerDof, &err, 1e-9, 100));
    double la, lb, sa, sb, chi, q;
    FitLine(d.x.data(), d.y.data(), d.n(), d.sigma.data(), true, &la, &lb, &sa, &sb, &chi, &q);
    EXPECT_NEAR(la, a[0], 1e-8);
    EXPECT_NEAR(lb, a[1], 1e-8);
    EXPECT_NEAR(sa, covar[0][0], 1e-10);
    EXPECT_NEAR(sb, covar[1][1], 1e-10);
    EXPECT_NEAR(chi / (d.n() - 2), chiPerDof, 1e-10);
}

TEST_F(Fitting, LevenbergMarquardtWithoutDegreesOfFreedom)
{
    double x[2] = {0, 1}, y[2] = {1, 4}, sigma[2] = {1, 1};
    double a[2] = {0, 0};
    int mask[2] = {1, 1};
    Matrix covar(2, 2);
    double chi = 0, err = 0;
    // Two points and two parameters: the line through (0, 1) and (1, 4) is 1 + 3 x, and with zero
    // degrees of freedom both chi and err are NaN. The return code is not checked.
    LevenbergMarquardtFit(x, y, sigma, 2, a, mask, 2, LineModel, covar.m, &chi, &err, 1e-8, 50);
    EXPECT_NEAR(1.0, a[0], 1e-6);
    EXPECT_NEAR(3.0, a[1], 1e-6);
    EXPECT_TRUE(std::isnan(chi));
    EXPECT_TRUE(std::isnan(err));
}

TEST_F(Fitting, LevenbergMarquardtStepLambdaProtocol)
{
    // Starting at the exact solution no step can lower chi-square.
    double x[4] = {0, 1, 2, 3}, y[4] = {2, 5, 8, 11}, sigma[4] = {1, 1, 1, 1};
    double a[2] = {2, 3};
    int mask[2] = {1, 1};
    Matrix covar(2, 2), alpha(2, 2);
    double chi = -1, lambda = -1;
    // A negative lambda starts the fit. No step lowers chi-square here, so the step is refused
    // (return 0) and a stays put. lambda ends at 0.01, the starting 0.001 raised tenfold.
    EXPECT_EQ(0, LevenbergMarquardtStep(x, y, sigma, 4, a, mask, 2, covar.m, alpha.m, &chi, LineModel, &lambda));
    EXPECT_DOUBLE_EQ(0.01, lambda);
    EXPECT_EQ(0.0, chi);
    EXPECT_EQ(2.0, a[0]);
    EXPECT_EQ(3.0, a[1]);
    // lambda = 0 ends the fit with the covariance: (J^T J)^-1 of a line
    // through x = 0..3, whose variance of the slope is 1 / 5.
    lambda = 0;
    EXPECT_EQ(1, LevenbergMarquardtStep(x, y, sigma, 4, a, mask, 2, covar.m, alpha.m, &chi, LineModel, &lambda));
    // Unlike a whole fit's covar, this diagonal holds variances. With S = 4, Sx = 6, Sxx = 14 and
    // S Sxx - Sx^2 = 20, they are 14 / 20 = 0.7 and 4 / 20 = 0.2.
    EXPECT_NEAR(0.2, covar[1][1], 1e-14);
    EXPECT_NEAR(0.7, covar[0][0], 1e-14);
    // The fit has ended: a further step has no work state.
    lambda = 0.1;
    // The call with lambda 0 freed the work state, so a further step fails with the memory code.
    EXPECT_EQ(FIT_NO_MEMORY,
              LevenbergMarquardtStep(x, y, sigma, 4, a, mask, 2, covar.m, alpha.m, &chi, LineModel, &lambda));
    // A step that lowers chi-square is taken and lambda falls tenfold.
    double start[2] = {0, 0};
    lambda = -1;
    // A fresh start from (0, 0): the taken step divides the starting 0.001 by ten, giving 0.0001.
    EXPECT_EQ(1, LevenbergMarquardtStep(x, y, sigma, 4, start, mask, 2, covar.m, alpha.m, &chi, LineModel, &lambda));
    EXPECT_DOUBLE_EQ(0.0001, lambda);
    EXPECT_NEAR(2.0, start[0], 0.01);
    EXPECT_NEAR(3.0, start[1], 0.01);
    lambda = 0;
    // lambda 0 ends this second fit and frees its state; the return is not checked.
    LevenbergMarquardtStep(x, y, sigma, 4, start, mask, 2, covar.m, alpha.m, &chi, LineModel, &lambda);
}

// y = a0 + 0 a1: a1 has no influence, its curvature row is zero.
void FlatInSecondParameter(double x, const double* a, double* y, double* dyda, int)
{
    *y = a[0] + x;
    dyda[0] = 1.0;
    dyda[1] = 0.0;
}

TEST_F(Fitting, LevenbergMarquardtSingularStepEndsTheFit)
{
    double x[4] = {0, 1, 2, 3}, y[4] = {1, 2, 3, 4.5}, sigma[4] = {1, 1, 1, 1};
    int mask[2] = {1, 1};
    Matrix covar(2, 2), alpha(2, 2);
    double a[2] = {0, 0}, chi = 0, lambda = -1;
    EXPECT_EQ(FIT_SINGULAR,
              LevenbergMarquardtStep(x, y, sigma, 4, a, mask, 2, covar.m, alpha.m, &chi, FlatInSecondParameter, &lambda));
    // The work state went with the failed step: there is no fit to go on
    // with or to end.
    lambda = 0.01;
    EXPECT_EQ(FIT_NO_MEMORY,
              LevenbergMarquardtStep(x, y, sigma, 4, a, mask, 2, covar.m, alpha.m, &chi, FlatInSecondParameter, &lambda));
    lambda = 0;
    EXPECT_EQ(FIT_NO_MEMORY,
              LevenbergMarquardtStep(x, y, sigma, 4, a, mask, 2, covar.m, alpha.m, &chi, FlatInSecondParameter, &lambda));

    double err;
    // A whole fit on the same flat model also ends with the singular code.
    EXPECT_EQ(FIT_SINGULAR, LevenbergMarquardtFit(x, y, sigma, 4, a, mask, 2, FlatInSecondParameter, covar.m, &chi,
                                                  &err, 1e-8, 20));
    double b[2] = {0, 0};
    // Least squares of 1, 2, 3, 4.5 on x = 0..3: Sy = 10.5, Sxy = 21.5. That gives a = (14 * 10.5
    // - 6 * 21.5) / 20 = 0.9 and b = (4 * 21.5 - 6 * 10.5) / 20 = 1.15.
    EXPECT_EQ(FIT_OK, LevenbergMarquardtFit(x, y, sigma, 4, b, mask, 2, LineModel, covar.m, &chi, &err, 1e-10, 50));
    EXPECT_NEAR(0.9, b[0], 1e-8);
    EXPECT_NEAR(1.15, b[1], 1e-8);
}

TEST_F(Fitting, LevenbergMarquardtNeedsAParameterToFit)
{
    double x[3] = {0, 1, 2}, y[3] = {0, 1, 2}, sigma[3] = {1, 1, 1};
    double a[2] = {0, 1};
    int mask[2] = {0, 0};
    Matrix covar(2, 2);
    double chi, err;
    // With every parameter held, the fit refuses to run and a is left untouched.
    EXPECT_EQ(FIT_NOTHING_TO_FIT,
              LevenbergMarquardtFit(x, y, sigma, 3, a, mask, 2, LineModel, covar.m, &chi, &err, 1e-6, 10));
    EXPECT_EQ(0.0, a[0]);
    EXPECT_EQ(1.0, a[1]);
}

// ---- Lines and planes -----------------------------------------------------------

TEST_F(Fitting, FitLineThroughExactPoints)
{
    double x[3] = {0, 1, 2}, y[3] = {1, 3, 5};
    double a, b, sa, sb, chi, q;
    // No sigmas and mwt false: an unweighted fit, whose q is exactly 1.
    FitLine(x, y, 3, nullptr, false, &a, &b, &sa, &sb, &chi, &q);
    EXPECT_NEAR(1.0, a, 1e-15);
    EXPECT_NEAR(2.0, b, 1e-15);
    EXPECT_NEAR(0.0, chi, 1e-28);
    EXPECT_EQ(1.0, q);
    EXPECT_NEAR(0.0, sa, 1e-14);
    EXPECT_NEAR(0.0, sb, 1e-14);

    double sigma[3] = {0.5, 0.5, 0.5};
    // The same points weighted with equal sigmas.
    FitLine(x, y, 3, sigma, true, &a, &b, &sa, &sb, &chi, &q);
    EXPECT_NEAR(2.0, b, 1e-15);
    EXPECT_NEAR(1.0, q, 1e-12);  // Q(1/2, 0)
    // sigma_b^2 = sigma^2 / sum (x - mean)^2 = 0.25 / 2
    EXPECT_NEAR(sqrt(0.125), sb, 1e-15);
}

TEST_F(Fitting, FitLineScalesUnweightedErrorsByTheScatter)
{
    // Residuals +-0.1 about y = x: chi-square 0.04, scatter sqrt(0.04 / 2).
    double x[4] = {0, 1, 2, 3}, y[4] = {0.1, 0.9, 1.9, 3.1};
    double a, b, sa, sb, chi, q;
    // Residuals +0.1, -0.1, -0.1, +0.1 about y = x. Unweighted errors are scaled by the scatter
    // sqrt(chi / (n - 2)); x = 0..3 gives sum (x - mean)^2 = 5 and Sx^2 = 36.
    FitLine(x, y, 4, nullptr, false, &a, &b, &sa, &sb, &chi, &q);
    EXPECT_NEAR(1.0, b, 1e-14);
    EXPECT_NEAR(0.0, a, 1e-14);
    EXPECT_NEAR(0.04, chi, 1e-14);
    EXPECT_NEAR(sqrt(0.02) * sqrt(1.0 / 5), sb, 1e-14);
    EXPECT_NEAR(sqrt(0.02) * sqrt((1 + 36.0 / (4 * 5)) / 4), sa, 1e-14);
}

TEST_F(Fitting, FitLineThroughTheOrigin)
{
    double x[4] = {1, 2, 3, 4}, y[4] = {2.5, 5, 7.5, 10}, sigma[4] = {1, 1, 2, 2};
    double b, sb, chi, q;
    // Exact points of y = 2.5 x through the origin; sb is 1 / sqrt(sum x^2 / sigma^2).
    FitLineThroughOrigin(x, y, 4, sigma, true, &b, &sb, &chi, &q);
    EXPECT_NEAR(2.5, b, 1e-15);
    EXPECT_NEAR(0.0, chi, 1e-25);
    EXPECT_NEAR(1.0, q, 1e-12);
    EXPECT_NEAR(1.0 / sqrt(1 + 4 + 9.0 / 4 + 16.0 / 4), sb, 1e-15);
    double noisy[4] = {2.6, 4.9, 7.5, 10};
    FitLineThroughOrigin(x, noisy, 4, nullptr, false, &b, &sb, &chi, &q);
    // Unweighted slope through the origin: sum x y / sum x^2, with sum x^2 = 30.
    EXPECT_NEAR((2.6 + 9.8 + 22.5 + 40) / 30, b, 1e-14);
    EXPECT_EQ(1.0, q);
}

TEST_F(Fitting, PlaneRegressionRecoversAPlane)
{
    std::vector<double> x, y, z;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            x.push_back(i);
            y.push_back(j * 1.5);
            z.push_back(0.5 - 2.0 * i + 3.0 * j * 1.5);
        }
    double a, b, c;
    // Twenty exact points of z = 0.5 - 2 x + 3 y on a 5 x 4 grid.
    PlaneRegression(int(x.size()), x.data(), y.data(), z.data(), &a, &b, &c);
    EXPECT_NEAR(0.5, a, 1e-12);
    EXPECT_NEAR(-2.0, b, 1e-12);
    EXPECT_NEAR(3.0, c, 1e-12);

    double lx[3] = {0, 1, 2}, ly[3] = {0, 1, 2}, lz[3] = {1, 2, 3};
    // Collinear points do not fix a plane, so b comes out infinite or NaN.
    PlaneRegression(3, lx, ly, lz, &a, &b, &c);
    EXPECT_FALSE(std::isfinite(b));
}

// ---- Gamma functions -----------------------------------------------------------

TEST_F(Fitting, IncompleteGammaQKnownValues)
{
    // Q(1, x) = exp(-x), and Q(1, 0) is exactly 1.
    EXPECT_EQ(1.0, IncompleteGammaQ(1.0, 0.0));
    // Both expansions stop at a relative term of 3e-7.
    for (double x : {0.3, 1.5, 2.5, 7.0})
        EXPECT_NEAR(exp(-x), IncompleteGammaQ(1.0, x), 1e-6 * exp(-x)) << x;
    // Q(1/2, x) = erfc(sqrt(x)); Q(3, x) = exp(-x) (1 + x + x^2 / 2).
    for (double x : {0.01, 0.4, 1.4, 3.0, 10.0}) {
        EXPECT_NEAR(erfc(sqrt(x)), IncompleteGammaQ(0.5, x), 1e-6 * erfc(sqrt(x))) << x;
        double q3 = exp(-x) * (1 + x + x * x / 2);
        EXPECT_NEAR(q3, IncompleteGammaQ(3.0, x), 1e-6 * q3) << x;
    }
}

TEST_F(Fitting, IncompleteGammaQFailureCodes)
{
    // A non-positive a or a negative x gives -1.
    EXPECT_EQ(-1.0, IncompleteGammaQ(0.0, 1.0));
    EXPECT_EQ(-1.0, IncompleteGammaQ(-1.0, 1.0));
    EXPECT_EQ(-1.0, IncompleteGammaQ(1.0, -0.5));
    // Near x = a for large a neither expansion converges in 100 rounds.
    EXPECT_EQ(-2.0, IncompleteGammaQ(1e4, 1e4 - 2));
    EXPECT_EQ(-3.0, IncompleteGammaQ(1e4, 1e4 + 2));
    double p = 0;
    // The series alone also refuses a negative x, and gives p = 0 at x = 0.
    EXPECT_EQ(-1, IncompleteGammaSeries(1.0, -1.0, &p));
    EXPECT_EQ(0, IncompleteGammaSeries(1.0, 0.0, &p));
    EXPECT_EQ(0.0, p);
}

TEST_F(Fitting, LogGammaOfFactorialsAndOneHalf)
{
    double factorial = 1;
    for (int n = 1; n <= 15; ++n) {
        // factorial is (n - 1)! when compared, so this checks LogGamma(n) = log((n - 1)!).
        EXPECT_NEAR(log(factorial), LogGamma(n), 1e-9 * std::max(1.0, log(factorial))) << n;
        factorial *= n;
    }
    // Gamma(1/2) = sqrt(pi).
    EXPECT_NEAR(0.5 * log(3.141592653589793), LogGamma(0.5), 1e-9);
    EXPECT_NEAR(lgamma(123.4), LogGamma(123.4), 1e-9 * lgamma(123.4));
}

// ---- Singular value decomposition ---------------------------------------------------

TEST_F(Fitting, SvdReconstructsItsMatrix)
{
    const int m = 4, n = 3;
    const double values[m][n] = {{1, 2, 0}, {-3, 1, 4}, {2, 2, 2}, {0.5, -1, 3}};
    Matrix a(m, n), v(n, n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            a[i][j] = values[i][j];
    double w[n];
    // SvdDecompose leaves U in a, the singular values in w and V in v.
    ASSERT_EQ(FIT_OK, SvdDecompose(a.m, m, n, w, v.m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < n; ++k)
                sum += a[i][k] * w[k] * v[j][k];
            EXPECT_NEAR(values[i][j], sum, 1e-13) << i << " " << j;
        }
    for (int p = 0; p < n; ++p) {
        EXPECT_GE(w[p], 0.0);
        for (int q = 0; q < n; ++q) {
            double uu = 0, vv = 0;
            for (int i = 0; i < m; ++i)
                uu += a[i][p] * a[i][q];
            for (int i = 0; i < n; ++i)
                vv += v[i][p] * v[i][q];
            // U and V must have orthonormal columns.
            EXPECT_NEAR(p == q ? 1.0 : 0.0, uu, 1e-14);
            EXPECT_NEAR(p == q ? 1.0 : 0.0, vv, 1e-14);
        }
    }
}

TEST_F(Fitting, SvdSingularValuesOfAKnownMatrix)
{
    // A^T A = [[25, 20], [20, 25]] has the eigenvalues 45 and 5.
    Matrix a(2, 2), v(2, 2);
    a[0][0] = 3;
    a[0][1] = 0;
    a[1][0] = 4;
    a[1][1] = 5;
    double w[2];
    ASSERT_EQ(FIT_OK, SvdDecompose(a.m, 2, 2, w, v.m));
    double big = std::max(w[0], w[1]), small = std::min(w[0], w[1]);
    EXPECT_NEAR(sqrt(45.0), big, 1e-14);
    EXPECT_NEAR(sqrt(5.0), small, 1e-14);
    EXPECT_DOUBLE_EQ(5.0, Pythag(3, 4));
    // Squaring 3e300 would overflow a double, so Pythag must avoid the plain sum of squares.
    EXPECT_DOUBLE_EQ(5e300, Pythag(3e300, 4e300));
    // Pythag(0, 0) must be exactly 0.
    EXPECT_EQ(0.0, Pythag(0, 0));
}

TEST_F(Fitting, SvdFitRecoversAQuadraticAndItsCovariance)
{
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 9; ++i) {
        x.push_back(0.25 * i - 1);
        y.push_back(0.75 + 1.5 * x.back() - 0.5 * x.back() * x.back());
        sigma.push_back(0.2);
    }
    Matrix u(9, 3), v(3, 3), cov(3, 3), linear(3, 3);
    double a[3], w[3], chi;
    // Nine exact points of a quadratic, so chi-square is near zero.
    ASSERT_EQ(FIT_OK, SvdFit(x.data(), y.data(), sigma.data(), 9, a, 3, u.m, v.m, w, &chi, PolynomialBasis));
    EXPECT_NEAR(0.75, a[0], 1e-13);
    EXPECT_NEAR(1.5, a[1], 1e-13);
    EXPECT_NEAR(-0.5, a[2], 1e-13);
    EXPECT_NEAR(0.0, chi, 1e-20);
    // SvdCovariance builds the covariance from V and w alone.
    ASSERT_EQ(FIT_OK, SvdCovariance(v.m, 3, w, cov.m));
    // The same covariance from the normal equations.
    double b[3] = {0, 0, 0}, chiLinear;
    int mask[3] = {1, 1, 1};
    // LinearLeastSquares fills linear with the covariance from the normal equations, the reference
    // for cov.
    ASSERT_EQ(FIT_OK, LinearLeastSquares(x.data(), y.data(), sigma.data(), 9, b, mask, 3, linear.m, &chiLinear,
                                         PolynomialBasis));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(linear[i][j], cov[i][j], 1e-12) << i << " " << j;
}

TEST_F(Fitting, SvdFitCopesWithADegenerateBasis)
{
    std::vector<double> x, y, sigma;
    for (int i = 0; i < 6; ++i) {
        x.push_back(i);
        y.push_back(1.0 + 4.0 * i);
        sigma.push_back(1.0);
    }
    Matrix u(6, 3), v(3, 3);
    double a[3], w[3], chi;
    // The two equal basis columns make one singular value exactly zero. The fit still succeeds and
    // returns the solution with the smallest norm, which splits the slope 4 into 2 + 2.
    ASSERT_EQ(FIT_OK, SvdFit(x.data(), y.data(), sigma.data(), 6, a, 3, u.m, v.m, w, &chi, DuplicateBasis));
    EXPECT_NEAR(1.0, a[0], 1e-12);
    // The two equal basis functions share the slope equally.
    EXPECT_NEAR(2.0, a[1], 1e-12);
    EXPECT_NEAR(2.0, a[2], 1e-12);
    EXPECT_NEAR(0.0, chi, 1e-20);
    EXPECT_EQ(0.0, std::min(w[0], std::min(w[1], w[2])));
}
