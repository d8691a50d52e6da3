// Speed of the 2D transforms: the packed real 2D FFT and its inverse, and
// the cosine transform of every row and column of a field.  Where FFTW is
// installed, its real 2D transform of the same size (one thread, an
// FFTW_ESTIMATE plan) runs in the same program as a yardstick.
#include "data/base/numerics.h"
#include "processing/fft.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef FENK_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

std::vector<double> Field(size_t n)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> dist(0.0, 255.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

size_t PackedRows(size_t W, size_t H)
{
    return H + 2 * H / W + (2 * H < W ? 1 : 0);
}

void RealFFT2DForward(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const size_t R = PackedRows(n, n);
    double** rows = NewDoubleMatrix(int(R), int(n));
    std::vector<double> field = Field(n * n);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(rows[0], field.data(), n * n * sizeof(double));
        state.ResumeTiming();
        RealFFT2D(rows, rows[n], unsigned(n), unsigned(n), 1);
        benchmark::DoNotOptimize(rows[0][0]);
    }
    DeleteDoubleMatrix(rows);
}

void RealFFT2DInverse(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const size_t R = PackedRows(n, n);
    double** rows = NewDoubleMatrix(int(R), int(n));
    std::vector<double> field = Field(n * n);
    memcpy(rows[0], field.data(), n * n * sizeof(double));
    RealFFT2D(rows, rows[n], unsigned(n), unsigned(n), 1);
    std::vector<double> spectrum(rows[0], rows[0] + R * n);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(rows[0], spectrum.data(), R * n * sizeof(double));
        state.ResumeTiming();
        RealFFT2D(rows, rows[n], unsigned(n), unsigned(n), -1);
        benchmark::DoNotOptimize(rows[0][0]);
    }
    DeleteDoubleMatrix(rows);
}

// The cosine transform of every row, then of every column.  The columns
// are reached through a transposed copy, as the field operation turns the
// field to reach them; only the transforms are timed.
void CosineTransform2D(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<double> field = Field(n * n), work(n * n), turned(n * n);
    for (auto _ : state) {
        state.PauseTiming();
        work = field;
        state.ResumeTiming();
        for (size_t y = 0; y < n; ++y)
            CosineTransform(work.data() + y * n - 1, int(n), 1);
        state.PauseTiming();
        for (size_t y = 0; y < n; ++y)
            for (size_t x = 0; x < n; ++x)
                turned[x * n + y] = work[y * n + x];
        state.ResumeTiming();
        for (size_t x = 0; x < n; ++x)
            CosineTransform(turned.data() + x * n - 1, int(n), 1);
        benchmark::DoNotOptimize(turned[0]);
    }
}

#ifdef FENK_BENCH_FFTW
void FftwRealForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    double* in = fftw_alloc_real(size_t(n) * n);
    fftw_complex* out = fftw_alloc_complex(size_t(n) * (n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_2d(n, n, in, out, FFTW_ESTIMATE);
    std::vector<double> field = Field(size_t(n) * n);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(in, field.data(), field.size() * sizeof(double));
        state.ResumeTiming();
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[0][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

void FftwRealInverse(benchmark::State& state)
{
    const int n = int(state.range(0));
    const size_t half = size_t(n) * (n / 2 + 1);
    double* real = fftw_alloc_real(size_t(n) * n);
    fftw_complex* spectrum = fftw_alloc_complex(half);
    std::vector<double> field = Field(size_t(n) * n);
    memcpy(real, field.data(), field.size() * sizeof(double));
    fftw_plan forward = fftw_plan_dft_r2c_2d(n, n, real, spectrum, FFTW_ESTIMATE);
    fftw_execute(forward);
    fftw_destroy_plan(forward);
    std::vector<double> saved(&spectrum[0][0], &spectrum[0][0] + 2 * half);
    fftw_plan plan = fftw_plan_dft_c2r_2d(n, n, spectrum, real, FFTW_ESTIMATE);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(spectrum, saved.data(), saved.size() * sizeof(double));
        state.ResumeTiming();
        fftw_execute(plan);
        benchmark::DoNotOptimize(real[0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(real);
    fftw_free(spectrum);
}
#endif

} // namespace

BENCHMARK(RealFFT2DForward)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(RealFFT2DInverse)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_FFTW
BENCHMARK(FftwRealForward)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(FftwRealInverse)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(CosineTransform2D)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
