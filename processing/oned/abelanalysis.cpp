#include "processing/oned/abelanalysis.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "base/progress.h"
#include "processing/oned/abel.h"

#include <cmath>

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

int AbelAnalysisRun(int maxOrder, double** fourierRows, double* fourierChi,
                    double* fourierCurvature, double* fourierChange, int firstCount,
                    int countRuns, double** fintRows, double* fintChi, double* fintCurvature,
                    double* fintChange, const double* data, int left, int centre,
                    ProgressFrame** progress)
{
    const int W = 2 * (centre - left) + 1;
    const int total = maxOrder + countRuns;
    // The re-projection and the deviation of every run go to shared
    // buffers: the analysis keeps only the reconstructions and measures.
    double* transformation = NewDoubles(W);
    double* deviation = NewDoubles(W);
    auto release = [&](int result) {
        DeleteDoubles(transformation);
        DeleteDoubles(deviation);
        return result;
    };
    if (!transformation || !deviation)
        return release(0);

    for (int i = 0; i < maxOrder; ++i) {
        if (AbelFourierKernel(fourierRows[i], data, left, centre, 1, i + 1, transformation,
                              deviation, &fourierChi[i], &fourierCurvature[i]) != 0)
            return release(0);
        if (i >= 1)
            fourierChange[i] = AbelSquaredChange(fourierRows[i], fourierRows[i - 1], W);
        if (progress && Progress(progress, "", PROGRESS_CHECK, 100 * (i + 1) / total, 2,
                                 "Fourier Method:  Calculating ...", " ") == 1)
            return release(0);
    }
    fintChange[0] = thePlusInfinity;
    for (int j = 0; j < countRuns; ++j) {
        if (AbelFInterpolationKernel(fintRows[j], data, left, centre, firstCount + j,
                                     transformation, deviation, &fintChi[j],
                                     &fintCurvature[j]) != 0)
            return release(0);
        if (j >= 1)
            fintChange[j] = AbelSquaredChange(fintRows[j], fintRows[j - 1], W);
        if (progress && Progress(progress, "", PROGRESS_CHECK, 100 * (maxOrder + j + 1) / total,
                                 2, "f-Interpolation: Calculating ...", " ") == 1)
            return release(0);
    }
    return release(1);
}
