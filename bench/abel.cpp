// Speed of the Abel inversions on a whole image inverted row by row: 1025
// rows of 513 samples from the boundary to the axis (R = 512), the
// f-interpolation with 20 pieces and the Fourier method with orders
// 1..20.  The figure of merit is the time per image.
//
// Yardstick: PyAbel's published per-image times at n = 1025 (three_point
// 1.7 ms, hansenlaw 29 ms); the targets are 3 times the hansenlaw figure
// for the f-interpolation and 10 times it for the Fourier method, which
// solves a least-squares system per row.
//
// The Backus-Gilbert inversion of one profile of n = 101 .. 2001 samples
// from the axis to the boundary: the coefficients of all radii from one
// reduction of order n^3, then O(n^2) per radius, on one thread and on
// all (threads:0 is ThreadCount()).  Yardstick: PyAbel's basex, a
// comparable regularised method, building its basis for the same n
// (basis_dir=None and its cache cleared before every call, so that the
// basis is built each time), paired call by call; where PyAbel cannot be
// imported the pair skips itself.  The Abel analysis runs both series
// (orders 1..20, counts 2..20) on one profile of R = 256.
#include "bench/pairs.h"
#include "bench/python.h"
#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "processing/oned/abel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const int kRows = 1025, kR = 512;

// Rows of a Gaussian's projection, slightly different from row to row.
std::vector<std::vector<double>> Image()
{
    std::vector<std::vector<double>> rows(kRows, std::vector<double>(kR + 1));
    for (int r = 0; r < kRows; ++r) {
        double sigma = 60 + 40.0 * r / kRows;
        for (int x = 0; x <= kR; ++x) {
            double y = kR - x;
            rows[r][x] = x == 0 ? 0.0 : 1.7724538509055159 * sigma * std::exp(-y * y / (sigma * sigma));
        }
    }
    return rows;
}

void FInterpolation(benchmark::State& state)
{
    auto image = Image();
    std::vector<double> rec(2 * kR + 1), trans(2 * kR + 1), dev(2 * kR + 1);
    double chi, curvature;
    for (auto _ : state)
        for (const auto& row : image)
            AbelFInterpolationKernel(rec.data(), row.data(), 0, kR, 20, trans.data(), dev.data(),
                                     &chi, &curvature);
    benchmark::DoNotOptimize(rec.data());
}
BENCHMARK(FInterpolation)->Unit(benchmark::kMillisecond);

void Fourier(benchmark::State& state)
{
    auto image = Image();
    std::vector<double> rec(2 * kR + 1), trans(2 * kR + 1), dev(2 * kR + 1);
    double chi, curvature;
    AbelProjectionTable();  // built at first use, outside the timing
    for (auto _ : state)
        for (const auto& row : image)
            AbelFourierKernel(rec.data(), row.data(), 0, kR, 1, 20, trans.data(), dev.data(),
                              &chi, &curvature);
    benchmark::DoNotOptimize(rec.data());
}
BENCHMARK(Fourier)->Unit(benchmark::kMillisecond);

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
    SetThreadCount(int(state.range(1)));
    DoubleArray profile = Profile(n - 1, (n - 1) / 5.0);
    for (auto _ : state) {
        DoubleArray r(profile.AbelBackusGilbert(0, n - 1, 5e-7, false, nullptr));
        benchmark::DoNotOptimize(r.items);
    }
    state.counters["threads"] = ThreadCount();
    SetThreadCount(0);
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
// 2001 samples take some 30 s on eight threads (and minutes on one).
BENCHMARK(BackusGilbert)
    ->ArgsProduct({{2001}, {0}})
    ->ArgNames({"n", "threads"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#ifdef FENK_BENCH_PYTHON
void BackusGilbertVsBasex(benchmark::State& state)
{
    InitFloatingPoint();
    const int n = int(state.range(0));
    SetThreadCount(int(state.range(1)));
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
        SetThreadCount(0);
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
    state.counters["threads"] = ThreadCount();
    SetThreadCount(0);
}
BENCHMARK(BackusGilbertVsBasex)
    ->ArgsProduct({{1001}, {1, 0}})
    ->ArgNames({"n", "threads"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif

void Analysis(benchmark::State& state)
{
    InitFloatingPoint();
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
BENCHMARK(Analysis)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
