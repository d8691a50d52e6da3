// The Hooks evaluation: the phase along one row of 2D data, over which the
// wavelength changes from pixel to pixel, turned into the strengths of up
// to five spectral lines.  A lambda scale gives every pixel its wavelength,
// a Sellmeier-type model (one resonance term per line plus a background of
// degree 1, 2 or 3) is fitted linearly, each line is then refined by a
// non-linear fit of its strength and centre on its own part of the row,
// and the strengths become Nfl values (number density times oscillator
// strength times path length, 1/m^2) by dividing by the classical electron
// radius.
//
// Wavelengths are in metres, positions in pixels along the row segment
// counted from its first pixel.  The arrays that the evaluation makes are
// array-new arrays owned by the caller afterwards.
#pragma once

enum {
    HOOKS_MAX_LINES = 5,
    HOOKS_DEGREES = 3,
};

// Nfl per fitted strength: the reciprocal of the classical electron radius
// 2.817938e-15 m.
const double kHooksNflPerStrength = 354869411605223.4;

// ---- Fit preferences --------------------------------------------------------
extern int theFitIterations;        // Levenberg-Marquardt iterations per line fit (50)
extern double theFitEpsilon;        // relative precision of a line fit (1e-05)
extern int theFitErrorPropagation;  // errors of the linear fit weight the line fits (0)
extern double theHooksDeviation;    // standard deviation of every phase value (0.314)

// False, and no change, for n < 1.
bool SetFitIterations(int n);
// False, and no change, for e < 0 or not a number; 0 is accepted.
bool SetFitEpsilon(double e);
// Always true.
bool SetFitErrorPropagation(int flag);

// What SellmeierBasis reads: the line centres and the degree of the fit
// under way.  Every evaluation overwrites them.
extern double theHooksLineCentres[HOOKS_MAX_LINES];
extern int theHooksFitDegree;

// ---- Records ------------------------------------------------------------------

struct HooksFitInput {
    double lineCentre[HOOKS_MAX_LINES] = {};  // metres; entries 0 .. lineCount - 1
    double dispersion = 0.0;                  // metres per pixel, used with one line
    int lineCount = 0;                        // 1..5
    int fitFlags[HOOKS_DEGREES] = {};         // 1: fit degree index + 1
    int pointCount = 0;                       // pixels of the row segment
    const double* values = nullptr;           // pointCount phase values
};

// Per row: where the lines lie on it, and the lambda scale made for it.
struct HooksResonanceLineInput {
    int notFound[HOOKS_MAX_LINES] = {};       // 1: line k does not reach this row
    double position[HOOKS_MAX_LINES] = {};    // pixel position of line k
    double gradient = 0.0;                    // out: metres per pixel
    double constant = 0.0;                    // out: wavelength of pixel 0
    double* lambdaScale = nullptr;            // out: pointCount wavelengths, caller's
};

// The Sellmeier fit of one degree.
struct HooksLinearResult {
    double background[4] = {};       // A, B, C, D of A + B/l + C l^2 + D l^3
    double variance = 0.0;           // reduced chi-square
    double backgroundError[4] = {};
    double varianceError = 0.0;      // sqrt(2 / degrees of freedom)
    double nfl[HOOKS_MAX_LINES] = {};
    double nflError[HOOKS_MAX_LINES] = {};
    double* corrected = nullptr;     // the row minus the fitted background
    double* linearModel = nullptr;   // the fitted resonance part
    int status = 0;                  // 0, -1 memory, -2 singular, -5 other
};

// The non-linear line fits of one degree.
struct HooksNonLinearResult {
    double nfl[HOOKS_MAX_LINES] = {};
    double nflError[HOOKS_MAX_LINES] = {};
    double centre[HOOKS_MAX_LINES] = {};       // pixels along the segment
    double centreError[HOOKS_MAX_LINES] = {};
    double variance[HOOKS_MAX_LINES] = {};     // reduced chi-square per line
    double varianceError[HOOKS_MAX_LINES] = {};
    double* model = nullptr;                   // the model of the whole row
    // The last line handled decides: 0 converged, 1 precision missed within
    // the iterations, -1 memory, -3 a line fit failed (the lines after it
    // and the model are not made), -4 the last line is not on this row.
    int status = 0;
};

// Frees the arrays of a degree's records and sets their pointers to null.
void FreeHooksArrays(HooksLinearResult& linear, HooksNonLinearResult& nonLinear);

// The statuses of the Hooks records from the codes of processing/fitting.h.
int HooksLinearStatus(int fitCode);
int HooksLineFitStatus(int fitCode);

// ---- The evaluation -------------------------------------------------------------

// The whole evaluation of one row: the lambda scale into row (also when a
// fit fails), then for each flagged degree the linear fit and, when it
// succeeded, the line fits; Nfl values and their errors converted with
// kHooksNflPerStrength.  A line that is not found on the row takes no part
// in the lambda scale; one line needs itself and the dispersion, several
// lines need at least two found ones.  The six records' arrays are made
// here (invalid-filled; null for an unflagged degree).  0 when every
// requested linear fit succeeded; -1 when the lambda scale is not made,
// memory runs out or a linear fit failed.
int EvaluateHooks(const HooksFitInput& input, HooksResonanceLineInput& row, int iterations,
                  double epsilon, int errorPropagation, HooksLinearResult linear[HOOKS_DEGREES],
                  HooksNonLinearResult nonLinear[HOOKS_DEGREES]);

// n wavelengths constant + gradient x i through the line positions: with
// one line the dispersion through it, with two the straight line through
// both, with three or more the least-squares line (reported in the
// protocol when report is set).  Array new; null when memory runs out or
// the least-squares fit fails.
double* FitLambdaScale(const double* positions, const double* centres, double dispersion, int n,
                       int lineCount, int report, double* gradient, double* constant);

// The linear fit of the row to the L + degree + 1 Sellmeier parameters.
// Fills the record (strengths not yet converted) and the n values of
// corrected, errors (may be null) and linearModel.  Pixels within two
// pixels' wavelength span of a line centre take no part in the fit and
// have an invalid linear model.  0, -1 memory, -2 singular, -5 another
// failure of the fit.
int FitSellmeierLinear(const double* values, const double* lambda, int n, int lineCount,
                       const double* centres, int degree, HooksLinearResult& result,
                       double* corrected, double* errors, double* linearModel);

// The non-linear fit of every line on its segment of the row, starting
// from the linear strengths; y (the corrected phase) and errors (may be
// null) are changed.  Lines not fitted keep zero entries and no part in
// the model.  Returns the record's status.
int FitResonanceLines(double* y, double* errors, const double* lambda, int n, int lineCount,
                      const double* centres, const HooksResonanceLineInput& row, double gradient,
                      double constant, const double* strengths, const double* strengthErrors,
                      double epsilon, int iterations, HooksNonLinearResult& result,
                      double* model);

// Ordinary least squares y = intercept + slope x.
void FitStraightLine(int n, double* slope, double* intercept, const double* x, const double* y);

// Basis and model functions in the forms that processing/fitting.h calls.
// SellmeierBasis: c_k^2 x / (x^2 - c_k^2) for the count - degree - 1 lines,
// then 1, 1/x, and x^2, x^3 as the degree asks.
void SellmeierBasis(double x, double* basis, int count);
void StraightLineBasis(double x, double* basis, int count);
// p = (A, c): A c^2 x / (x^2 - c^2) and its derivatives by A and c.
void ResonanceLineModel(double x, const double* p, double* value, double* derivatives, int count);
