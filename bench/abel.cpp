// Speed of the Abel inversions.  AbelImage: a 1001 x 1001 image inverted
// row by row, each row a profile of its own from the boundary (column 0)
// through the axis (column 500, R = 500) to the other boundary, by the
// Fourier method with orders 1..20 and by the f-interpolation with 20
// pieces, on one thread and on all of them.  The figure of merit is the
// time per image.  The image entries build what is the same for every row
// once; the "RowByRow" variants call the one-profile kernel per row, as a
// caller without the image entries would, for comparison.
//
// Yardstick in pairs (see pairs.h), on one thread as the pair's program
// side: PyAbel's hansenlaw and three_point inverse transforms of the same
// image through the embedded interpreter.  PyAbel is not a Debian package:
// where `import abel` fails the pairs report that and skip themselves.
//
// The Backus-Gilbert inversion of one profile of n = 101 .. 2001 samples
// from the axis to the boundary: the coefficients of all radii from one
// reduction of order n^3, then O(n^2) per radius, on one thread and on
// all (threads:0 is ThreadCount()).  Yardstick: PyAbel's basex, a
// comparable regularised method, building its basis for the same n
// (basis_dir=None and its cache cleared before every call, so that the
// basis is built each time), paired call by call; where PyAbel cannot be
// imported the pair skips itself.  The Abel analysis runs both series
// (orders 1..20, counts 2..20) on one profile of R = 256, on one thread and
// on all of them.
#include "bench/pairs.h"
#include "bench/python.h"
#include "bench/threads.h"
#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "processing/hessenberg.h"
#include "processing/oned/abel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

const int kImage = 1001, kAxis = 500;

// Rows of a Gaussian's projection, mirrored about the axis, 0 at both
// boundaries; the width changes from row to row.
std::vector<double>& Image()
{
    static std::vector<double> image = [] {
        std::vector<double> m(size_t(kImage) * kImage);
        for (int r = 0; r < kImage; ++r) {
            double sigma = 60 + 40.0 * r / kImage;
            for (int x = 0; x < kImage; ++x) {
                double y = x - kAxis;
                m[size_t(r) * kImage + x] =
                    x == 0 || x == kImage - 1
                        ? 0.0
                        : 1.7724538509055159 * sigma * std::exp(-y * y / (sigma * sigma));
            }
        }
        return m;
    }();
    return image;
}

enum AbelMethod { FOURIER, FINT };

// The outputs of an image inversion: three rows of 2 R + 1 per image row.
struct ImageResults {
    std::vector<double> rec, trans, dev, chi, curvature;
    std::vector<const double*> in;
    std::vector<double*> recRows, transRows, devRows;
    ImageResults()
        : rec(size_t(kImage) * kImage), trans(rec.size()), dev(rec.size()), chi(kImage),
          curvature(kImage)
    {
        for (int r = 0; r < kImage; ++r) {
            size_t at = size_t(r) * kImage;
            in.push_back(Image().data() + at);
            recRows.push_back(rec.data() + at);
            transRows.push_back(trans.data() + at);
            devRows.push_back(dev.data() + at);
        }
    }
    void Invert(AbelMethod method)
    {
        if (method == FOURIER)
            AbelFourierRows(kImage, in.data(), 0, kAxis, 1, 20, recRows.data(), transRows.data(),
                            devRows.data(), chi.data(), curvature.data());
        else
            AbelFInterpolationRows(kImage, in.data(), 0, kAxis, 20, recRows.data(),
                                   transRows.data(), devRows.data(), chi.data(),
                                   curvature.data());
        benchmark::DoNotOptimize(rec.data());
    }
    void InvertRowByRow(AbelMethod method)
    {
        for (int r = 0; r < kImage; ++r) {
            if (method == FOURIER)
                AbelFourierKernel(recRows[r], in[r], 0, kAxis, 1, 20, transRows[r], devRows[r],
                                  &chi[r], &curvature[r]);
            else
                AbelFInterpolationKernel(recRows[r], in[r], 0, kAxis, 20, transRows[r],
                                         devRows[r], &chi[r], &curvature[r]);
        }
        benchmark::DoNotOptimize(rec.data());
    }
};

void AbelImage(benchmark::State& state, AbelMethod method)
{
    InitFloatingPoint();
    AbelProjectionTable();  // built at first use, outside the timing
    PoolThreads threads(state.range(0));  // 0: all of them
    ReportThreads(state);
    ImageResults results;
    for (auto _ : state)
        results.Invert(method);
}

void AbelImageFourier(benchmark::State& state)
{
    AbelImage(state, FOURIER);
}

void AbelImageFInterpolation(benchmark::State& state)
{
    AbelImage(state, FINT);
}

void AbelImageRowByRow(benchmark::State& state, AbelMethod method)
{
    InitFloatingPoint();
    AbelProjectionTable();
    ImageResults results;
    for (auto _ : state)
        results.InvertRowByRow(method);
}

void AbelImageFourierRowByRow(benchmark::State& state)
{
    AbelImageRowByRow(state, FOURIER);
}

void AbelImageFInterpolationRowByRow(benchmark::State& state)
{
    AbelImageRowByRow(state, FINT);
}

BENCHMARK(AbelImageFourier)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(AbelImageFInterpolation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(AbelImageFourierRowByRow)->Unit(benchmark::kMillisecond);
BENCHMARK(AbelImageFInterpolationRowByRow)->Unit(benchmark::kMillisecond);

#ifdef FENK_BENCH_PYTHON
// The program's image entry on thread count argument 0 against one PyAbel
// method (argument 1: 0 hansenlaw, 1 three_point) on the same image.
void AbelImageVsPyAbel(benchmark::State& state, AbelMethod method)
{
    InitFloatingPoint();
    AbelProjectionTable();
    PoolThreads threads(state.range(0));
    ReportThreads(state);
    const char* pyMethod = state.range(1) == 0 ? "hansenlaw" : "three_point";
    PythonYardstick pyabel("n = " + std::to_string(kImage) + "\nmethod = '" + pyMethod + "'" + R"(
import abel
image = np.frombuffer(data, dtype=np.float64).reshape(n, n)
def run():
    return abel.Transform(image, direction='inverse', method=method).transform
)",
                           {{"data", Image().data(), Image().size() * sizeof(double)}});
    ImageResults results;
    if (pyabel.IsOk())
        RunPair(state, {nullptr, [&] { results.Invert(method); }}, {nullptr, [&] { pyabel.Run(); }});
    else
        state.SkipWithError(pyabel.Error().c_str());
}

void AbelImageFourierVsPyAbel(benchmark::State& state)
{
    AbelImageVsPyAbel(state, FOURIER);
}

void AbelImageFInterpolationVsPyAbel(benchmark::State& state)
{
    AbelImageVsPyAbel(state, FINT);
}

// PyAbel runs on one thread (python.h), so the program does too.
BENCHMARK(AbelImageFourierVsPyAbel)
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AbelImageFInterpolationVsPyAbel)
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

// A Gaussian's projection over R samples from the boundary to the axis,
// mirrored beyond the axis.
DoubleArray Profile(int R, double sigma)
{
    DoubleArray a(2 * R + 1, false);
    for (int x = 0; x <= 2 * R; ++x) {
        double y = x - R;
        a.items[x] = x == 0 || x == 2 * R
                         ? 0.0
                         : 1.7724538509055159 * sigma * std::exp(-y * y / (sigma * sigma));
    }
    a.kind = KIND_ABEL_INTEGRAL;
    return a;
}

void BackusGilbert(benchmark::State& state)
{
    InitFloatingPoint();
    const int n = int(state.range(0));
    PoolThreads threads(state.range(1));
    DoubleArray profile = Profile(n - 1, (n - 1) / 5.0);
    for (auto _ : state) {
        DoubleArray r(profile.AbelBackusGilbert(0, n - 1, 5e-7, false, nullptr));
        benchmark::DoNotOptimize(r.items);
    }
    ReportThreads(state);
}
BENCHMARK(BackusGilbert)
    ->ArgsProduct({{101, 201, 501}, {1, 0}})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BackusGilbert)
    ->ArgsProduct({{1001}, {1, 0}})
    ->ArgNames({"n", "threads"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// 2001 samples take some 3.5 s on eight threads (and up to 30 s on one).
BENCHMARK(BackusGilbert)
    ->ArgsProduct({{2001}, {0}})
    ->ArgNames({"n", "threads"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The reduction to Hessenberg form alone, the O(N^3) step of the
// Backus-Gilbert coefficients (N = 2n: 2002 for a 1001-sample profile), of
// a random N x N matrix copied in afresh before each run.
void Hessenberg(benchmark::State& state)
{
    InitFloatingPoint();
    const int N = int(state.range(0));
    PoolThreads threads(state.range(1));
    double** source = NewDoubleMatrix(N, N);
    double** A = NewDoubleMatrix(N, N);
    double** V = NewDoubleMatrix(N, N);
    std::vector<double> tau(N);
    if (!source || !A || !V) {
        state.SkipWithError("out of memory");
    } else {
        std::mt19937_64 random(71);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
                source[r][c] = uniform(random);
        for (auto _ : state) {
            state.PauseTiming();
            for (int r = 0; r < N; ++r)
                std::copy(source[r], source[r] + N, A[r]);
            state.ResumeTiming();
            ReduceToHessenberg(A, N, V, tau.data());
            benchmark::DoNotOptimize(A[0]);
        }
    }
    DeleteDoubleMatrix(source);
    DeleteDoubleMatrix(A);
    DeleteDoubleMatrix(V);
    ReportThreads(state);
}
BENCHMARK(Hessenberg)
    ->ArgsProduct({{2002}, {1, 0}})
    ->ArgNames({"N", "threads"})
    ->Unit(benchmark::kMillisecond);

#ifdef FENK_BENCH_PYTHON
void BackusGilbertVsBasex(benchmark::State& state)
{
    InitFloatingPoint();
    const int n = int(state.range(0));
    PoolThreads threads(state.range(1));
    DoubleArray profile = Profile(n - 1, (n - 1) / 5.0);
    // The one-sided profile from the axis out, as basex takes it.
    std::vector<double> half(profile.items + n - 1, profile.items + 2 * n - 1);
    PythonYardstick basex(R"(
import abel
import abel.basex
profile = np.frombuffer(half, dtype=np.float64).copy()[np.newaxis, :]
def run():
    abel.basex.cache_cleanup()
    abel.basex.basex_transform(profile, basis_dir=None, direction='inverse', verbose=False)
)",
                          {{"half", half.data(), half.size() * sizeof(double)}});
    if (!basex.IsOk()) {
        state.SkipWithError(basex.Error().c_str());
        return;
    }
    RunPair(state,
            {nullptr,
             [&] {
                 DoubleArray r(profile.AbelBackusGilbert(0, n - 1, 5e-7, false, nullptr));
                 benchmark::DoNotOptimize(r.items);
             }},
            {nullptr, [&] { basex.Run(); }});
    ReportThreads(state);
}
BENCHMARK(BackusGilbertVsBasex)
    ->ArgsProduct({{1001}, {1, 0}})
    ->ArgNames({"n", "threads"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif

// Argument 0: the thread count of the runs (0 for all).
void Analysis(benchmark::State& state)
{
    InitFloatingPoint();
    PoolThreads threads(state.range(0));
    ReportThreads(state);
    const int R = 256;
    DoubleArray profile = Profile(R, R / 4.0);
    AbelProjectionTable();
    for (auto _ : state) {
        DoubleField fourier, fint, table;
        DoubleArray chiF, chiI, curvatureF, curvatureI, changeF, changeI;
        profile.AbelAnalysis(0, R, 20, 20, fourier, fint, chiF, chiI, curvatureF, curvatureI,
                             changeF, changeI, table, nullptr);
        benchmark::DoNotOptimize(table.rows);
    }
}
BENCHMARK(Analysis)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
