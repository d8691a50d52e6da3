#include "processing/oned/tomography.h"

#include "base/containers.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "base/seams.h"
#include "processing/numerical.h"
#include "processing/vectorclones.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// The progress texts count whole seconds.
static double WholeSeconds()
{
    return std::floor(MonotonicSeconds());
}

namespace {

const double kPi = 3.141592653589793;

// "label hh:mm:ss" of whole seconds (negative counts as 0).
void FormatDuration(char* text, size_t size, const char* label, double seconds)
{
    long long s = seconds > 0 ? (long long)seconds : 0;
    snprintf(text, size, "%s%02d:%02d:%02d", label, int(s / 3600), int(s / 60 % 60),
             int(s % 60));
}

const size_t kLine = 48;

// Every angle is a finite number of radians.
bool AllFinite(const double* angles, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(angles[i]))
            return false;
    return true;
}

// The three rows of a ray path for half size c; null when memory runs out.
double** NewRayPath(int c)
{
    double** path = nullptr;
    return tMatrix(path, RayPathCapacity(c), 3);
}

} // namespace

// ---- Quarter turns and progress ----------------------------------------------------------

void RotateSquareClockwise(double** m, int size)
{
    for (int a = 0; a < size / 2; ++a)
        for (int b = a; b < size - 1 - a; ++b) {
            int a2 = size - 1 - a, b2 = size - 1 - b;
            double keep = m[a][b];
            m[a][b] = m[b2][a];
            m[b2][a] = m[a2][b2];
            m[a2][b2] = m[b][a2];
            m[b][a2] = keep;
        }
}

void RotateSquareCounterClockwise(double** m, int size)
{
    for (int a = 0; a < size / 2; ++a)
        for (int b = a; b < size - 1 - a; ++b) {
            int a2 = size - 1 - a, b2 = size - 1 - b;
            double keep = m[a][b];
            m[a][b] = m[b][a2];
            m[b][a2] = m[a2][b2];
            m[a2][b2] = m[b2][a];
            m[b2][a] = keep;
        }
}

void ProjectionProgressText(int n, int i, double elapsed, int* percent, char* line1, char* line2,
                            char* line3)
{
    double q = (i + 1) * 100.0 / n;
    *percent = int(q);
    snprintf(line1, kLine, "Projection:                         %3d", i + 1);
    FormatDuration(line2, kLine, "Duration so far:               ", elapsed);
    if (elapsed == 0)
        snprintf(line3, kLine, "                                 n/a  ");
    else
        FormatDuration(line3, kLine, "Time to wait:                  ", (100 / q - 1) * elapsed);
}

// ---- Convolution back-projection ---------------------------------------------------------

double FilterTap(double u, double hanning)
{
    const double a = hanning, pu = kPi * u, u21 = u * u - 1;
    double window = a / (2 * pu) * (std::sin(pu) + (std::cos(pu) - 1) / pu);
    double rest = (1 - a) / (2 * kPi * u21)
                  * ((1 + u * u) * (std::cos(kPi * (1 + u)) - 1) / (kPi * u21)
                     + u * std::sin(kPi * (1 + u)));
    return window + rest;
}

void ConvolutionKernel(double* taps, double hanning, int lengthUnit, int h)
{
    const double a = hanning, L2 = double(lengthUnit) * lengthUnit, pi2 = kPi * kPi;
    for (int k = 0; k <= 2 * h; ++k) {
        double t;
        if (k == 0) {
            t = a * (0.25 + 1 / pi2) - 1 / pi2;
        } else if (k == lengthUnit) {
            // The limit of the general form at u = 1, where it reads 0/0.
            t = 0.125 - a * (0.125 + 1 / pi2);
        } else {
            t = FilterTap(double(k) / lengthUnit, a);
        }
        taps[k] = t / L2;
    }
}

namespace {

// The taps of a projection of m = 2h + 1 samples mirrored about the
// centre: 2m - 1 values, mirrored[m - 1 + d] = taps[|d|].
void MirrorTaps(const double* taps, int h, double* mirrored)
{
    const int m = 2 * h + 1;
    for (int d = 0; d < m; ++d)
        mirrored[m - 1 + d] = mirrored[m - 1 - d] = taps[d];
}

// The convolution of ConvolveProjection into out (m = 2h + 1 values) with
// the mirrored taps.  Sample by sample of the input, every output at once:
// the inner loop is an independent update along both arrays, which
// vectorises without reordering the sum of any output (each still adds
// its terms values[j] taps[|i - j|] in the order of j).
FENK_VECTOR_CLONES void ConvolveInto(const double* __restrict values,
                                     const double* __restrict mirrored, int h,
                                     double* __restrict out)
{
    const int m = 2 * h + 1;
    std::fill(out, out + m, 0.0);
    for (int j = 0; j < m; ++j) {
        const double v = values[j];
        const double* t = mirrored + (m - 1 - j);
        for (int i = 0; i < m; ++i)
            out[i] += v * t[i];
    }
}

} // namespace

double* ConvolveProjection(const double* values, const double* taps, int h)
{
    std::unique_ptr<double[]> mirrored(new (std::nothrow) double[size_t(4 * h + 1)]);
    double* out = new (std::nothrow) double[size_t(2 * h + 1)];
    if (!mirrored || !out) {
        delete[] out;
        return nullptr;
    }
    MirrorTaps(taps, h, mirrored.get());
    ConvolveInto(values, mirrored.get(), h, out);
    return out;
}

namespace {

// The back-projection of one row at the pixels b0..b1 - 1, all of which
// take their two samples from inside the projection: no test per pixel, so
// that many pixels go at a time.
FENK_VECTOR_CLONES __attribute__((optimize("vect-cost-model=dynamic")))
void BackProjectRow(const double* __restrict filtered, double* __restrict row, int b0, int b1,
                    double xc, int hs, double sn, double weight)
{
    for (int b = b0; b < b1; ++b) {
        double t = xc + double(b - hs) * sn;
        int k = int(t);
        double f = t - k;
        row[b] += weight * (filtered[k] + f * (filtered[k + 1] - filtered[k]));
    }
}

// The direction of projection i of n, taken at i pi / n.
struct Direction {
    double c = 0, sn = 0;
    Direction() = default;
    Direction(int i, int n)
    {
        const double theta = i * kPi / n;
        c = std::cos(theta);
        sn = std::sin(theta);
    }
};

// The back-projection of one filtered projection onto row a of the
// working frame.
void BackProjectLine(const double* filtered, double* row, int a, int h, int hs,
                     const Direction& direction, double weight)
{
    const double c = direction.c, sn = direction.sn, top = 2.0 * h;
    const int S = 2 * hs + 1;
    // t = x cos(theta) + y sin(theta) + h: the pixel takes the samples
    // floor(t) and the next, both inside exactly for 0 <= t < 2h.
    const double xc = (a - hs) * c + h;
    auto T = [&](int b) { return xc + double(b - hs) * sn; };
    if (sn > 0) {
        // t rises along the row: the pixels inside form one run, found
        // from an estimate corrected with t itself.
        double e0 = hs - xc / sn, e1 = hs + (top - xc) / sn;
        int lo = e0 < 0 ? 0 : e0 > S ? S : int(e0);
        int hi = e1 < 0 ? 0 : e1 > S ? S : int(e1);
        while (lo > 0 && T(lo - 1) >= 0)
            --lo;
        while (lo < S && T(lo) < 0)
            ++lo;
        while (hi > 0 && T(hi - 1) >= top)
            --hi;
        while (hi < S && T(hi) < top)
            ++hi;
        if (lo < hi)
            BackProjectRow(filtered, row, lo, hi, xc, hs, sn, weight);
    } else {
        for (int b = 0; b < S; ++b) {
            double t = T(b);
            if (t >= 0 && t < top) {
                int k = int(t);
                double f = t - k;
                row[b] += weight * (filtered[k] + f * (filtered[k + 1] - filtered[k]));
            }
        }
    }
}

// How many projections go to the pool at a time: each thread adds them to
// a row one after another while the row is in the cache, and the progress
// of the batch follows.  Large batches mean few waits for the slowest
// thread, which a busy machine makes long.
const int kProjectionBatch = 64;

} // namespace

void BackProject(const double* filtered, double** matrix, int h, int hs, int i, int n)
{
    const Direction direction(i, n);
    const double weight = kPi / n;
    for (int a = 0; a < 2 * hs + 1; ++a)
        BackProjectLine(filtered, matrix[a], a, h, hs, direction, weight);
}

double** ConvolutionBackProject(const double* const* sinogram, int size, int p, int n,
                                double hanning, int lengthUnit, ProgressFrame** progress)
{
    const int h = (p - 1) / 2, hs = (size - 1) / 2;
    const int batch = std::max(1, std::min(n, kProjectionBatch));
    std::unique_ptr<double[]> taps(new (std::nothrow) double[size_t(2 * h + 1)]);
    std::unique_ptr<double[]> mirrored(new (std::nothrow) double[size_t(4 * h + 1)]);
    // Two batches of filtered projections and their directions: the one
    // being back-projected and the next one, filtered meanwhile.
    std::unique_ptr<Direction[]> directions(new (std::nothrow) Direction[size_t(2 * batch)]);
    double** filtered = nullptr;
    double** matrix = nullptr;
    if (!taps || !mirrored || !directions || !tMatrix(filtered, 2 * h + 1, 2 * batch) ||
        !tMatrix(matrix, size, size, true)) {
        tFreeMatrix(filtered);
        return nullptr;
    }
    ConvolutionKernel(taps.get(), hanning, lengthUnit, h);
    MirrorTaps(taps.get(), h, mirrored.get());
    const double weight = kPi / n;
    const double start = WholeSeconds();

    // Projection first + k of a batch is filtered into row half + k of
    // filtered (half 0 or batch).
    auto filter = [&](int first, int k, int half) {
        ConvolveInto(sinogram[first + k], mirrored.get(), h, filtered[half + k]);
        directions[half + k] = Direction(first + k, n);
    };
    // The projections go in batches.  Threads share out the rows of the
    // grid, each adding the batch's projections to a row in their order,
    // so every pixel sums the projections in order as one thread would;
    // the same loop filters the next batch.  The progress calls of a batch
    // follow in order; after an abort the result is dropped.
    int half = 0;
    ParallelFor(std::min(batch, n), [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k)
            filter(0, k, half);
    });
    bool aborted = false;
    for (int first = 0; first < n && !aborted; first += batch) {
        const int count = std::min(batch, n - first);
        const int next = first + batch, nextCount = std::max(0, std::min(batch, n - next));
        const int nextHalf = batch - half;
        ParallelFor(size + nextCount, [&](int i0, int i1) {
            for (int i = i0; i < i1; ++i) {
                if (i >= size) {
                    filter(next, i - size, nextHalf);
                    continue;
                }
                for (int k = 0; k < count; ++k)
                    BackProjectLine(filtered[half + k], matrix[i], i, h, hs, directions[half + k],
                                    weight);
            }
        });
        for (int k = 0; k < count && progress && !aborted; ++k) {
            char l1[kLine], l2[kLine], l3[kLine];
            int percent = 0;
            ProjectionProgressText(n, first + k, WholeSeconds() - start, &percent, l1, l2, l3);
            aborted = Progress(progress, "", PROGRESS_CHECK, percent, 3, l1, l2, l3) == 1;
        }
        half = nextHalf;
    }
    tFreeMatrix(filtered);
    if (aborted) {
        tFreeMatrix(matrix);
        return nullptr;
    }
    if (progress)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    RotateSquareCounterClockwise(matrix, size);
    return matrix;
}

// ---- Rays ----------------------------------------------------------------------------------

int RayPathCapacity(int c)
{
    // The tracer's own bound: at most 4c + 1 cells and the end mark.
    return 4 * c + 2;
}

double RayGridEntry(const double* const* grid, int base, int c, double theta, double s,
                    double* const* path, int* count)
{
    int last = -1;
    double sum = RayGridSum(grid, base, c, theta, s, path[0], path[1], path[2], &last);
    *count = last + 1;
    return sum;
}

// ---- Forward projection ------------------------------------------------------------------

double** ForwardProject(const double* const* field, int S, int p, int n, const double* angles,
                        ProgressFrame** progress)
{
    const int h = (p - 1) / 2, hs = (S - 1) / 2;
    if (h < 1 || p > S || n < 1 || !AllFinite(angles, n))
        return nullptr;
    // The rays are traced through copies: the caller's field (a window's
    // own data) stays untouched also while Progress yields.  The working
    // frame W serves the rays that run more along its rows, its transpose
    // (the field upside down) those that run more along its columns, where
    // the line at angle theta is the one at pi/2 - theta: each ray walks
    // through the memory of a row at a time.
    double** work = nullptr;
    double** turned = nullptr;
    double** result = nullptr;
    if (!tMatrix(work, S, S) || !tMatrix(turned, S, S) || !tMatrix(result, p, n, true)) {
        tFreeMatrix(work);
        tFreeMatrix(turned);
        return nullptr;
    }
    for (int a = 0; a < S; ++a)
        for (int b = 0; b < S; ++b) {
            work[a][b] = field[S - 1 - b][a];
            turned[b][a] = work[a][b];
        }

    // The projections are traced on the pool in large batches (few waits
    // for the slowest thread), each by one thread with a ray path of its
    // own; then the calling thread reports the batch's projections in
    // order.  An abort drops the result.
    const int batch = InOrderBatch(16);
    std::atomic<bool> outOfMemory{false};
    const double start = WholeSeconds();
    bool aborted = false;
    for (int first = 0; first < n && !aborted && !outOfMemory; first += batch) {
        ParallelFor(std::min(batch, n - first), [&](int k0, int k1) {
            double** path = NewRayPath(h);
            if (!path) {
                outOfMemory = true;
                return;
            }
            for (int i = first + k0; i < first + k1; ++i) {
                const double theta = angles[i];
                const bool alongRows = std::fabs(std::sin(theta)) <= std::fabs(std::cos(theta));
                double** grid = alongRows ? work : turned;
                const double traced = alongRows ? theta : kPi / 2 - theta;
                for (int k = 0; k < p; ++k) {
                    int count = 0;
                    result[i][k] = RayGridEntry(grid, hs, h, traced, k - h, path, &count);
                }
            }
            tFreeMatrix(path);
        });
        for (int i = first; i < std::min(n, first + batch) && progress && !aborted &&
                            !outOfMemory;
             ++i) {
            char l1[kLine], l2[kLine], l3[kLine];
            int percent = 0;
            ProjectionProgressText(n, i, WholeSeconds() - start, &percent, l1, l2, l3);
            aborted = Progress(progress, "", PROGRESS_CHECK, percent, 3, l1, l2, l3) == 1;
        }
    }
    tFreeMatrix(work);
    tFreeMatrix(turned);
    // Memory that ran out during the run ends it too; the progress window,
    // which an abort has closed already, is closed then as well.
    if (!aborted && progress)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    if (aborted || outOfMemory) {
        tFreeMatrix(result);
        return nullptr;
    }
    return result;
}

// ---- Algebraic reconstruction ----------------------------------------------------------

void ARTProjectionOrder(int n, int* order)
{
    const int m = (n + 1) / 2;
    for (int j = 0; j < n; ++j)
        order[j] = j % 2 == 0 ? j / 2 : m + j / 2;
}

void ARTApplyCorrection(double** grid, const double* const* path, double correction, bool limit,
                        double lower, double upper)
{
    for (int i = 0; path[0][i] != RAY_LIST_END; ++i) {
        double& cell = grid[int(path[0][i])][int(path[1][i])];
        cell += correction * path[2][i];
        if (limit) {
            if (cell < lower)
                cell = lower;
            if (cell > upper)
                cell = upper;
        }
    }
}

void ARTZeroRay(double** grid, const double* const* path)
{
    for (int i = 0; path[0][i] != RAY_LIST_END; ++i)
        grid[int(path[0][i])][int(path[1][i])] = 0;
}

void ARTSelectiveSmoothing(double** grid, int size, int c, double percentage)
{
    double lo = grid[0][0], hi = grid[0][0];
    for (int a = 0; a < size; ++a)
        for (int b = 0; b < size; ++b) {
            lo = std::fmin(lo, grid[a][b]);
            hi = std::fmax(hi, grid[a][b]);
        }
    const double threshold = percentage / 100 * (hi - lo);
    const int half = (c - 1) / 2;
    for (int a = 0; a < size; ++a)
        for (int b = 0; b < size; ++b) {
            const double centre = grid[a][b];
            double weights = 1.5, sum = 1.5 * centre;
            for (int k = -half; k <= half; ++k) {
                if (a + k < 0 || a + k >= size)
                    continue;
                for (int l = -half; l <= half; ++l) {
                    if ((k == 0 && l == 0) || b + l < 0 || b + l >= size)
                        continue;
                    double value = grid[a + k][b + l];
                    if (std::fabs(value - centre) < threshold) {
                        double w = 1 / std::sqrt(double(k * k + l * l));
                        weights += w;
                        sum += w * value;
                    }
                }
            }
            grid[a][b] = sum / weights;
        }
}

void ARTProgressText(int it, int j, int maximumIterations, int n, double elapsed, double A,
                     double Q, double E, int* percent, char* const lines[6])
{
    double total = maximumIterations * (A + n * (elapsed - it * A) / (double(it) * n + j + 1));
    double pct = elapsed != 0 && total != 0
                     ? 100 * elapsed / total
                     : 100 * (it + double(j + 1) / n) / maximumIterations;
    *percent = int(pct);
    snprintf(lines[0], kLine, "Iteration:                          %3d", it + 1);
    snprintf(lines[1], kLine, "Projection:                         %3d", j + 1);
    FormatDuration(lines[2], kLine, "Duration so far:               ", elapsed);
    FormatDuration(lines[3], kLine, "Time to wait:                  ", total - elapsed);
    if (j == n - 1) {
        snprintf(lines[4], kLine, "Actual Correction Value:      %4.3E", Q);
        if (it == 0)
            snprintf(lines[5], kLine, "Actual Iteration Error:             n/a");
        else
            snprintf(lines[5], kLine, "Actual Iteration Error:      %+4.3E", E);
    }
}

double ARTCorrectProjection(ARTRun& run, int r, int it)
{
    const ARTParameters& q = run.parameters;
    const double g = q.weighting;
    const double theta = run.angles[r];
    double sum = 0;
    for (int k = run.h - run.hs; k <= run.h + run.hs; ++k) {
        int count = 0;
        double R = RayGridEntry(run.grid, -1, run.hs, theta, k - run.h, run.path, &count);
        double N = 0;
        for (int i = 0; i < count; ++i)
            N += run.path[2][i] * run.path[2][i];
        const double M = run.sinogram[r][k];
        double lambda = q.relaxation;
        // A sinogram of zeros gives no scale for the adaptive relaxation:
        // RP stays.
        if (it >= q.adjustmentIteration && run.maxAbs > 0) {
            lambda = 1 - 500 * std::fabs(R - M) / run.maxAbs;
            if (lambda < 0)
                lambda = 0.001;
            if (lambda > 1)
                lambda = 1;
        }
        double delta = lambda * (g * (M - R) - run.v[r][k]) / (1 + g * g * N);
        run.v[r][k] += delta;
        const double c = g * delta;
        if (c > 1e-10)
            sum += c * c;
        if (q.zeroCorrection && std::fabs(M) < 0.001)
            ARTZeroRay(run.grid, run.path);
        else
            ARTApplyCorrection(run.grid, run.path, c, q.limitCorrection, q.lowerLimit,
                               q.upperLimit);
    }
    return sum;
}

int ARTReconstruct(double** grid, const double* const* sinogram, int size, int p, int n,
                   const double* angles, const ARTParameters& parameters,
                   ProgressFrame** progress)
{
    const int hs = (size - 1) / 2, h = (p - 1) / 2;
    // A ray at an angle that is no number crosses no cell.
    if (!AllFinite(angles, n))
        return -1;
    // One cell has no ray worth tracing: the start field stands.
    if (hs < 1 || n < 1)
        return 1;
    ARTRun run;
    run.grid = grid;
    run.sinogram = sinogram;
    run.angles = angles;
    run.hs = hs;
    run.h = h;
    run.parameters = parameters;
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < p; ++k)
            run.maxAbs = std::fmax(run.maxAbs, std::fabs(sinogram[r][k]));
    std::unique_ptr<int[]> order(new (std::nothrow) int[size_t(n)]);
    run.path = NewRayPath(hs);
    if (!order || !run.path || !tMatrix(run.v, p, n, true)) {
        tFreeMatrix(run.path);
        return 0;
    }
    ARTProjectionOrder(n, order.get());
    RotateSquareClockwise(grid, size);

    const double start = WholeSeconds();
    if (progress)
        Progress(progress, "", PROGRESS_UPDATE, 0, 0);
    char text[6][kLine] = {};
    char* const lines[6] = {text[0], text[1], text[2], text[3], text[4], text[5]};
    double previousQ = 9.9e100, smoothingSeconds = 0, meanSmoothing = 0;
    int percent = 0;
    for (int it = 0;; ++it) {
        double Q = 0;
        for (int j = 0; j < n; ++j) {
            Q += ARTCorrectProjection(run, order[j], it);
            if (progress) {
                ARTProgressText(it, j, parameters.maximumIterations, n,
                                WholeSeconds() - start, meanSmoothing, Q, previousQ - Q,
                                &percent, lines);
                Progress(progress, "", PROGRESS_UPDATE, percent, 6, lines[0], lines[1], lines[2],
                         lines[3], lines[4], lines[5]);
            }
        }
        const double E = previousQ - Q;
        previousQ = Q;
        if (parameters.smoothingSize > 0) {
            double before = WholeSeconds();
            ARTSelectiveSmoothing(grid, size, parameters.smoothingSize,
                                  parameters.smoothingPercentage);
            smoothingSeconds += WholeSeconds() - before;
            meanSmoothing = smoothingSeconds / (it + 1);
        }
        bool stop = it >= parameters.maximumIterations - 1 || Q <= parameters.minimumCorrection ||
                    (E >= 0 && E <= parameters.minimumIterationError);
        if (progress &&
            Progress(progress, "", stop ? PROGRESS_FINISH : PROGRESS_CHECK, percent, 6, lines[0],
                     lines[1], lines[2], lines[3], lines[4], lines[5]) == 1)
            stop = true;
        if (stop)
            break;
    }
    RotateSquareCounterClockwise(grid, size);
    tFreeMatrix(run.v);
    tFreeMatrix(run.path);
    return 1;
}

// ---- Interpolation -------------------------------------------------------------------------

int InterpolateSinogram(int d, int n, int p, const double* const* source, double** target,
                        const double* sourceAngles, const double* targetAngles)
{
    const double* a = sourceAngles;
    for (int j = 0; j < n; ++j) {
        const double t = targetAngles[j];
        int i = 0;
        if (t > a[0]) {
            i = 1;
            while (i < d && a[i] < t)
                ++i;
        }
        double* out = target[j];
        if (i > 0 && i < d) {
            const double w = (t - a[i - 1]) / (a[i] - a[i - 1]);
            for (int k = 0; k < p; ++k)
                out[k] = source[i - 1][k] + w * (source[i][k] - source[i - 1][k]);
        } else if (i == 0) {
            // Below the first angle: the last projection read backwards
            // stands half a turn earlier.
            const double span = a[0] - a[d - 1] + kPi;
            const double w = span == 0 ? 0.5 : (t - a[d - 1] + kPi) / span;
            const double* last = source[d - 1];
            for (int k = 0; k < p; ++k) {
                double m = last[p - 1 - k];
                out[k] = m + w * (source[0][k] - m);
            }
        } else {
            // Above the last angle: the first projection read backwards
            // stands half a turn later.
            const double span = a[0] + kPi - a[d - 1];
            const double w = span == 0 ? 0.5 : (t - a[d - 1]) / span;
            const double* last = source[d - 1];
            for (int k = 0; k < p; ++k) {
                double m = source[0][p - 1 - k];
                out[k] = last[k] + w * (m - last[k]);
            }
        }
    }
    return 1;
}
