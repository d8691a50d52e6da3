// The Abel analysis: the Fourier method for every maximum order and the
// f-interpolation for every count of pieces on one set of Abel integral
// data, their changes from run to run, and the ordering of the
// comparisons between the two series.
#pragma once

class ProgressFrame;

// One comparison of a Fourier result (orders 1..order) with an
// f-interpolation result (count pieces).
struct analysisRecord {
    double deviation;
    int order;
    int count;
};

// The squared differences of two results of n points, summed over the
// points whose difference is at least 1e-10 in magnitude (a NaN
// difference does not count).
double AbelSquaredChange(const double* a, const double* b, int n);

// Shell's method on records[0 .. count - 1], ascending by deviation, with
// the increments 1, 4, 13, 40, ... from the largest one not above count:
// each record moves down while the one an increment before it has a
// strictly greater deviation (a NaN deviation stops the move).
void SortDeviations(int count, analysisRecord* records);

// Runs both series into the rows of 2 (centre - left) + 1 points:
// fourierRows[i] and the Fourier values [i] with orders 1..i + 1 for
// i < maxOrder, fintRows[j] and the f-interpolation values [j] with
// firstCount + j pieces for j < countRuns.  The change of each run after
// the first of its series is its AbelSquaredChange from the run before;
// fintChange[0] becomes +infinity.  Progress (when a handle is given)
// after every run, as the share of all runs.  The runs of a series go to
// the pool of threads; rows, values and progress are committed in run
// order on the calling thread, and no run after an abort is written.  1 when every run was done,
// 0 when a kernel ran out of memory or the user aborted: the runs left
// out keep what their rows and values held.
int AbelAnalysisRun(int maxOrder, double** fourierRows, double* fourierChi,
                    double* fourierCurvature, double* fourierChange, int firstCount,
                    int countRuns, double** fintRows, double* fintChi, double* fintCurvature,
                    double* fintChange, const double* data, int left, int centre,
                    ProgressFrame** progress);
