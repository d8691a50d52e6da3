#include "processing/oned/abelanalysis.h"

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "processing/oned/abel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

double AbelSquaredChange(const double* a, const double* b, int n)
{
    double sum = 0.0;
    for (int p = 0; p < n; ++p) {
        double d = a[p] - b[p];
        if (std::fabs(d) >= 1e-10)
            sum += d * d;
    }
    return sum;
}

void SortDeviations(int count, analysisRecord* records)
{
    int h = 1;
    while (3 * h + 1 <= count)
        h = 3 * h + 1;
    for (; h >= 1; h /= 3)
        for (int i = h; i < count; ++i) {
            analysisRecord v = records[i];
            int j = i;
            while (j >= h && records[j - h].deviation > v.deviation) {
                records[j] = records[j - h];
                j -= h;
            }
            records[j] = v;
        }
}

namespace {

// One run of a series into its scratch: reconstruction, transformation and
// deviation of W points, chi and curvature; the kernel's code.
using SeriesKernel = std::function<int(int run, double* reconstruction, double* transformation,
                                       double* deviation, double* chi, double* curvature)>;

// The runs of one series on the pool of threads, each into a scratch slot,
// committed in order on the calling thread: its row, values and change
// from the run before, then stop(run) (the progress check).  A kernel that
// ran out of memory or a stop ends the series with that run; no later run
// is committed.  True when every run was committed and none stopped.
bool RunSeries(int runs, int W, const SeriesKernel& kernel, double** rows, double* chi,
               double* curvature, double* change, const std::function<bool(int run)>& stop)
{
    const int batch = InOrderBatch(2);
    const size_t width = size_t(W);
    std::unique_ptr<double[]> scratch(new (std::nothrow) double[size_t(batch) * 3 * width]);
    std::unique_ptr<double[]> values(new (std::nothrow) double[2 * size_t(batch)]);
    std::unique_ptr<int[]> codes(new (std::nothrow) int[size_t(batch)]);
    if (!scratch || !values || !codes)
        return false;
    bool complete = true;
    ParallelInOrder(
        runs, batch,
        [&](int run, int slot) {
            double* s = scratch.get() + size_t(slot) * 3 * width;
            codes[size_t(slot)] = kernel(run, s, s + width, s + 2 * width,
                                         &values[2 * size_t(slot)], &values[2 * size_t(slot) + 1]);
        },
        [&](int run, int slot) {
            if (codes[size_t(slot)] != 0) {
                complete = false;
                return false;
            }
            const double* s = scratch.get() + size_t(slot) * 3 * width;
            std::copy(s, s + width, rows[run]);
            chi[run] = values[2 * size_t(slot)];
            curvature[run] = values[2 * size_t(slot) + 1];
            if (run >= 1)
                change[run] = AbelSquaredChange(rows[run], rows[run - 1], W);
            if (stop(run)) {
                complete = false;
                return false;
            }
            return true;
        });
    return complete;
}

} // namespace

int AbelAnalysisRun(int maxOrder, double** fourierRows, double* fourierChi,
                    double* fourierCurvature, double* fourierChange, int firstCount,
                    int countRuns, double** fintRows, double* fintChi, double* fintCurvature,
                    double* fintChange, const double* data, int left, int centre,
                    ProgressFrame** progress)
{
    const int W = 2 * (centre - left) + 1;
    const int total = maxOrder + countRuns;
    // The runs are independent: they go to the pool, and their rows,
    // values and progress are committed in the order of the runs.
    if (!RunSeries(
            maxOrder, W,
            [&](int i, double* rec, double* trans, double* dev, double* chi, double* bend) {
                return AbelFourierKernel(rec, data, left, centre, 1, i + 1, trans, dev, chi, bend);
            },
            fourierRows, fourierChi, fourierCurvature, fourierChange, [&](int i) {
                return progress && Progress(progress, "", PROGRESS_CHECK, 100 * (i + 1) / total,
                                            2, "Fourier Method:  Calculating ...", " ") == 1;
            }))
        return 0;
    fintChange[0] = thePlusInfinity;
    if (!RunSeries(
            countRuns, W,
            [&](int j, double* rec, double* trans, double* dev, double* chi, double* bend) {
                return AbelFInterpolationKernel(rec, data, left, centre, firstCount + j, trans,
                                                dev, chi, bend);
            },
            fintRows, fintChi, fintCurvature, fintChange, [&](int j) {
                return progress &&
                       Progress(progress, "", PROGRESS_CHECK, 100 * (maxOrder + j + 1) / total, 2,
                                "f-Interpolation: Calculating ...", " ") == 1;
            }))
        return 0;
    return 1;
}
