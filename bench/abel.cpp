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
// The Backus-Gilbert inversion of one profile of n = 101 and 201 samples
// from the axis to the boundary builds, factors and solves an n x n spread
// matrix per radius.  Yardstick: PyAbel's published basis generation of its
// basex method at n = 513 (692 ms), the nearest analogue of building a
// matrix per radius; the target at n = 201 is 1.5 times that figure.  The
// Abel analysis runs both series (orders 1..20, counts 2..20) on one
// profile of R = 256.
#include "base/floatingpoint.h"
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
    DoubleArray profile = Profile(n - 1, (n - 1) / 5.0);
    for (auto _ : state) {
        DoubleArray r(profile.AbelBackusGilbert(0, n - 1, 5e-7, false, nullptr));
        benchmark::DoNotOptimize(r.items);
    }
}
BENCHMARK(BackusGilbert)->Arg(101)->Arg(201)->Unit(benchmark::kMillisecond);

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
