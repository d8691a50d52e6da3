// Speed of the Abel inversions on a whole image inverted row by row: 1025
// rows of 513 samples from the boundary to the axis (R = 512), the
// f-interpolation with 20 pieces and the Fourier method with orders
// 1..20.  The figure of merit is the time per image.
//
// Yardstick: PyAbel's published per-image times at n = 1025 (three_point
// 1.7 ms, hansenlaw 29 ms); the targets are 3 times the hansenlaw figure
// for the f-interpolation and 10 times it for the Fourier method, which
// solves a least-squares system per row.
#include "oned/kernels/abel.h"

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

} // namespace

BENCHMARK_MAIN();
