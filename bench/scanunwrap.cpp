// Speed of the step-function scans on a wrapped phase of about 40 fringes:
// the 2D scan (four quadrants column by column) and the spiral scan (rings
// voted pixel by pixel) from the field's centre, and applying the orders.
#include "base/numerics.h"
#include "processing/scanunwrap.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const double kPi = 3.141592653589793;

// Owns the wrapped phase P and the byte matrix O that the scans fill; copying is deleted so that
// each matrix is freed exactly once.
struct Phase {
    int n;
    double** P;
    unsigned char** O;

    explicit Phase(int size) : n(size), P(NewDoubleMatrix(size, size)), O(NewByteMatrix(size, size))
    {
        // k scales the quadratic term to about 125 rad at a corner whatever the size: at n = 512,
        // c = 255.5 and k * 2 * 255.5^2 ≈ 124.5, about 20 fringes from the centre.
        const double c = 0.5 * (n - 1), k = 250.0 / (double(n) * n);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                double phase = k * ((x - c) * (x - c) + (y - c) * (y - c)) + 0.05 * x;
                // atan2 of sin and cos wraps the phase into (-π, π].
                P[y][x] = atan2(sin(phase), cos(phase));
            }
        }
    }
    Phase(const Phase&) = delete;
    Phase& operator=(const Phase&) = delete;
    ~Phase()
    {
        DeleteDoubleMatrix(P);
        DeleteByteMatrix(O);
    }
};

void ScanOrders(benchmark::State& state)
{
    // range(0) is the side of the square field, 512 or 2048.
    Phase f(int(state.range(0)));
    for (auto _ : state) {
        ScanUnwrapOrders(f.P, f.O, f.n, f.n, nullptr, f.n / 2, f.n / 2, kPi);
        benchmark::DoNotOptimize(f.O[0][0]);
    }
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void SpiralOrders(benchmark::State& state)
{
    Phase f(int(state.range(0)));
    for (auto _ : state) {
        SpiralUnwrapOrders(f.P, f.O, nullptr, f.n, f.n, f.n / 2, f.n / 2, kPi);
        benchmark::DoNotOptimize(f.O[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void ApplyOrders(benchmark::State& state)
{
    Phase f(int(state.range(0)));
    // The orders are found once, outside the timing, so the loop times only their addition.
    ScanUnwrapOrders(f.P, f.O, f.n, f.n, nullptr, f.n / 2, f.n / 2, kPi);
    for (auto _ : state) {
        double** U = AddFringeOrders(f.P, f.O, f.n, f.n);
        benchmark::DoNotOptimize(U[0][0]);
        // The result is freed every pass, so its allocation is timed with the arithmetic.
        DeleteDoubleMatrix(U);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

} // namespace

BENCHMARK(ScanOrders)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(SpiralOrders)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyOrders)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
