// Least-squares fitting: Levenberg-Marquardt for models non-linear in
// their parameters, general linear least squares (normal equations solved
// by Gauss-Jordan elimination, or by singular value decomposition), the
// straight line with its goodness of fit, and the least-squares plane.
//
// Arrays are 0-based.  Data are n points x, y with standard deviations
// sigma.  A parameter array a of nparams values comes with a fit mask of
// nparams ints: non-zero marks a parameter to fit, zero one held fixed
// (never changed).  Results are codes, never aborts: 0 success, 1 the
// iteration limit was reached, -1 singular matrix, -2 memory exhausted,
// -3 no parameter to fit.
#pragma once

enum FitResult {
    FIT_OK = 0,
    FIT_ITERATION_LIMIT = 1,
    FIT_SINGULAR = -1,
    FIT_NO_MEMORY = -2,
    FIT_NOTHING_TO_FIT = -3,
};

// Stores the model value at x into *y and its derivative by each parameter
// into dyda[0 .. nparams - 1].
typedef void (*FitModelFunction)(double x, const double* a, double* y, double* dyda, int nparams);
// Stores the values of the nparams basis functions at x; the model is the
// sum of a[k] basis[k].
typedef void (*FitBasisFunction)(double x, double* basis, int nparams);

// A zero-filled rows x cols matrix (one block plus row pointers); null when
// a size is <= 0 or memory runs out.
double** NewFitMatrix(int rows, int cols);
void DeleteFitMatrix(double** m);

// ---- Levenberg-Marquardt -----------------------------------------------------

// Iterates LevenbergMarquardtStep until the largest relative change of a
// fitted parameter is below tolerance (0) or maxIterations steps were made
// (1).  Afterwards covar (nparams x nparams) holds the correlation matrix
// with the standard errors on its diagonal; fixed parameters have a zero
// row and column.  Negative codes are passed on at once.
int LevenbergMarquardtFit(const double* x, const double* y, const double* sigma, int n, double* a,
                          const int* mask, int nparams, FitModelFunction model, double** covar,
                          double* chiSquarePerDof, double* errorOfChiSquarePerDof, double tolerance,
                          int maxIterations);

// One step of the method.  *lambda < 0 starts a fit (lambda becomes 0.001),
// *lambda > 0 makes a step, *lambda = 0 ends it with the covariance matrix
// in covar.  Keeps its work state in static storage between calls, so one
// fit runs at a time.  1 when the step was taken (or the covariance
// computed), 0 when it was refused, or a negative code.
int LevenbergMarquardtStep(const double* x, const double* y, const double* sigma, int n, double* a,
                           const int* mask, int nparams, double** covar, double** alpha, double* chiSquare,
                           FitModelFunction model, double* lambda);

// The curvature matrix alpha and gradient beta of chi-square, packed over
// the fitted parameters, and chi-square itself.  0, or -2.
int LevenbergMarquardtCoefficients(const double* x, const double* y, const double* sigma, int n,
                                   const double* a, const int* mask, int nparams, double** alpha,
                                   double* beta, double* chiSquare, FitModelFunction model);

// Spreads the nfit x nfit covariance of the fitted parameters over the
// full nparams x nparams matrix; fixed parameters get zero rows and columns.
void ExpandCovariance(double** covar, int nparams, const int* mask, int nfit);

// ---- Linear least squares ----------------------------------------------------

// LinearLeastSquares, then chi-square per degree of freedom (n - nparams;
// theInvalidValue for both outputs when n equals nparams) and the
// correlation matrix with the standard errors on its diagonal.
int LinearLeastSquaresFit(const double* x, const double* y, const double* sigma, int n, double* a,
                          const int* mask, int nparams, FitBasisFunction basis, double** covar,
                          double* chiSquarePerDof, double* errorOfChiSquarePerDof);

// The fitted parameters by the normal equations, chi-square and the
// covariance matrix.
int LinearLeastSquares(const double* x, const double* y, const double* sigma, int n, double* a,
                       const int* mask, int nparams, double** covar, double* chiSquare, FitBasisFunction basis);

// Gauss-Jordan elimination with full pivoting: a (n x n) is replaced by
// its inverse and the m columns of b (n x m) by the solutions.
int GaussJordanSolve(double** a, int n, double** b, int m);

// ---- Straight lines and planes -----------------------------------------------

// y = a + b x with the standard errors of a and b, chi-square and the
// probability q of a chi-square this large.  Without weights sigma is not
// read, chi-square is the plain sum of squares, q is 1 and the errors are
// scaled by the scatter of the data.
void FitLine(const double* x, const double* y, int n, const double* sigma, bool weighted, double* a, double* b,
             double* sigmaA, double* sigmaB, double* chiSquare, double* q);

// y = b x, the same way.
void FitLineThroughOrigin(const double* x, const double* y, int n, const double* sigma, bool weighted,
                          double* b, double* sigmaB, double* chiSquare, double* q);

// z = a + b x + c y through n points; collinear or fewer than three points
// give non-finite values.
void PlaneRegression(int n, const double* x, const double* y, const double* z, double* a, double* b,
                     double* c);

// ---- Gamma functions -----------------------------------------------------------

// Q(a, x) = 1 - P(a, x), the complement of the regularised incomplete
// gamma function; -1.0 for x < 0 or a <= 0, -2.0 when the series and -3.0
// when the continued fraction does not converge.
double IncompleteGammaQ(double a, double x);
// P(a, x) by its series (for x < a + 1); -1 when it does not converge in
// 100 terms or x < 0, else 0.
int IncompleteGammaSeries(double a, double x, double* p);
// Q(a, x) by its continued fraction (for x >= a + 1); -1 when it does not
// converge in 100 rounds, else 0.
int IncompleteGammaContinuedFraction(double a, double x, double* q);
// ln Gamma(x) for x > 0.
double LogGamma(double x);

// ---- Singular value decomposition ------------------------------------------------

// sqrt(a^2 + b^2) without overflow or underflow on the way.
double Pythag(double a, double b);

// a = U diag(w) V^T for the m x n matrix a: a is replaced by U, w gets the
// n singular values, v (n x n) V.  0; 1 when an iteration did not converge
// in 30 rounds; -2.
int SvdDecompose(double** a, int m, int n, double* w, double** v);

// x (n values) solving U diag(w) V^T x = b (m values); singular values of
// zero are left out.  0, or -2.
int SvdBackSubstitute(double** u, const double* w, double** v, int m, int n, const double* b, double* x);

// The covariance matrix (nparams x nparams) of a fit from V and w;
// singular values of zero are left out.  0, or -2.
int SvdCovariance(double** v, int nparams, const double* w, double** covar);

// Linear least squares by singular value decomposition, which stays sound
// where the normal equations are near-singular: singular values below
// 1e-5 times the largest are set to zero.  u is n x nparams, v nparams x
// nparams, w nparams values.  0; 1 when the decomposition did not
// converge; -2.
int SvdFit(const double* x, const double* y, const double* sigma, int n, double* a, int nparams, double** u,
           double** v, double* w, double* chiSquare, FitBasisFunction basis);
