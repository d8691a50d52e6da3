// Speed of least-squares unwrapping by the cosine transform at 1024 x 1024
// and 2048 x 2048, beside the 2D cosine transform alone and, where FFTW is
// installed, the same unwrapping built on FFTW's cosine transforms (REDFT10
// forward, REDFT01 back) as a yardstick.
//
// Each call makes its work field afresh, as the command does.  At 2048 x
// 2048 that field (32 MB) lies above the C library's largest threshold for
// mapping blocks of their own, so every call pays the first touch of new
// pages, which on virtual machines can cost as much as the transforms;
// MALLOC_MMAP_THRESHOLD_=4294967296 in the environment keeps freed blocks
// in the heap and isolates the arithmetic.
#include "data/doublefield.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#ifdef FENK_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

// A wrapped phase of many fringes.
DoubleField WrappedPhase(int n)
{
    DoubleField f(n, n, false);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double u = double(x) / n - 0.4, v = double(y) / n - 0.55;
            double p = 300 * (u * u + 0.7 * v * v) + 40 * u;
            f.rows[y][x] = std::atan2(std::sin(p), std::cos(p));
        }
    f.kind = KIND_PHASE_MOD_2PI;
    return f;
}

void UnwrapDCT(benchmark::State& state)
{
    DoubleField f = WrappedPhase(int(state.range(0)));
    for (auto _ : state) {
        DoubleField u(f.UnwrapDCT());
        benchmark::DoNotOptimize(u.rows);
    }
}

void DCT2D(benchmark::State& state)
{
    DoubleField f = WrappedPhase(int(state.range(0)));
    for (auto _ : state) {
        f.DCT();
        benchmark::DoNotOptimize(f.rows[0][0]);
    }
}

#ifdef FENK_BENCH_FFTW
double WrapDifference(double d)
{
    return d > M_PI ? d - 2 * M_PI : d <= -M_PI ? d + 2 * M_PI : d;
}

void FftwUnwrapDCT(benchmark::State& state)
{
    const int n = int(state.range(0));
    DoubleField f = WrappedPhase(n);
    double* rho = fftw_alloc_real(size_t(n) * n);
    fftw_plan forward = fftw_plan_r2r_2d(n, n, rho, rho, FFTW_REDFT10, FFTW_REDFT10, FFTW_ESTIMATE);
    fftw_plan back = fftw_plan_r2r_2d(n, n, rho, rho, FFTW_REDFT01, FFTW_REDFT01, FFTW_ESTIMATE);
    std::vector<double> c(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        double s = std::sin(M_PI * k / (2.0 * n));
        c[size_t(k)] = -4 * s * s;
    }
    for (auto _ : state) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double* r = f.rows[y];
                double gx = x + 1 < n ? WrapDifference(r[x + 1] - r[x]) : 0;
                double gxl = x > 0 ? WrapDifference(r[x] - r[x - 1]) : 0;
                double gy = y + 1 < n ? WrapDifference(f.rows[y + 1][x] - r[x]) : 0;
                double gyu = y > 0 ? WrapDifference(r[x] - f.rows[y - 1][x]) : 0;
                rho[size_t(y) * n + x] = gx - gxl + gy - gyu;
            }
        fftw_execute(forward);
        for (int l = 0; l < n; ++l)
            for (int k = 0; k < n; ++k)
                if (k || l)
                    rho[size_t(l) * n + k] /= c[size_t(k)] + c[size_t(l)];
        fftw_execute(back);
        benchmark::DoNotOptimize(rho[0]);
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(back);
    fftw_free(rho);
}
BENCHMARK(FftwUnwrapDCT)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK(UnwrapDCT)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(DCT2D)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
