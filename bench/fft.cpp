// Speed of the 2D transforms: the packed real 2D FFT and its inverse, and
// the 2D cosine transform, alone and paired with their yardsticks (see
// pairs.h): FFTW's real 2D transform forward and back, with an
// FFTW_MEASURE plan and with an FFTW_ESTIMATE one (both planned before the
// timing), scipy.fft's rfft2 and irfft2, and for the cosine transform the
// forward RealFFT2D of the same size (the two should cost about the same)
// and FFTW's REDFT10 in two dimensions.  One thread throughout.
#include "bench/pairs.h"
#include "bench/python.h"
#include "base/numerics.h"
#include "processing/fft.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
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

void CosineTransform2DForward(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    double** rows = NewDoubleMatrix(int(n), int(n));
    std::vector<double> field = Field(n * n);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(rows[0], field.data(), n * n * sizeof(double));
        state.ResumeTiming();
        CosineTransform2D(rows, unsigned(n), unsigned(n), 1);
        benchmark::DoNotOptimize(rows[0][0]);
    }
    DeleteDoubleMatrix(rows);
}

// The program's forward and inverse real 2D transform of a field, as the
// first side of a pair.
struct ProgramRealFFT2D {
    size_t n;
    std::vector<double> field;
    double** rows;
    explicit ProgramRealFFT2D(size_t size)
        : n(size), field(Field(size * size)), rows(NewDoubleMatrix(int(PackedRows(n, n)), int(n)))
    {
    }
    ~ProgramRealFFT2D() { DeleteDoubleMatrix(rows); }
    TimedSide Side()
    {
        return {[this] { memcpy(rows[0], field.data(), n * n * sizeof(double)); },
                [this] {
                    RealFFT2D(rows, rows[n], unsigned(n), unsigned(n), 1);
                    RealFFT2D(rows, rows[n], unsigned(n), unsigned(n), -1);
                }};
    }
};

// The program's 2D cosine transform, forward.
struct ProgramCosine2D {
    size_t n;
    std::vector<double> field;
    double** rows;
    explicit ProgramCosine2D(size_t size)
        : n(size), field(Field(size * size)), rows(NewDoubleMatrix(int(n), int(n)))
    {
    }
    ~ProgramCosine2D() { DeleteDoubleMatrix(rows); }
    TimedSide Side()
    {
        return {[this] { memcpy(rows[0], field.data(), n * n * sizeof(double)); },
                [this] { CosineTransform2D(rows, unsigned(n), unsigned(n), 1); }};
    }
};

#ifdef FENK_BENCH_FFTW
// range(0): the side; range(1): 1 for an FFTW_MEASURE plan, 0 for
// FFTW_ESTIMATE.
unsigned PlannerFlag(const benchmark::State& state)
{
    return state.range(1) ? FFTW_MEASURE : FFTW_ESTIMATE;
}

void RealFFT2DVsFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    ProgramRealFFT2D program{size_t(n)};
    const size_t half = size_t(n) * size_t(n / 2 + 1);
    double* real = fftw_alloc_real(size_t(n) * size_t(n));
    fftw_complex* spectrum = fftw_alloc_complex(half);
    // Planning with FFTW_MEASURE overwrites the arrays: the field is copied
    // in before every call.
    fftw_plan forward = fftw_plan_dft_r2c_2d(n, n, real, spectrum, PlannerFlag(state));
    fftw_plan back = fftw_plan_dft_c2r_2d(n, n, spectrum, real, PlannerFlag(state));
    TimedSide fftw{[&] { memcpy(real, program.field.data(), program.field.size() * sizeof(double)); },
                   [&] {
                       fftw_execute(forward);
                       fftw_execute(back);
                   }};
    RunPair(state, program.Side(), fftw);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(back);
    fftw_free(real);
    fftw_free(spectrum);
}

void Cosine2DVsFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    ProgramCosine2D program{size_t(n)};
    double* data = fftw_alloc_real(size_t(n) * size_t(n));
    fftw_plan plan = fftw_plan_r2r_2d(n, n, data, data, FFTW_REDFT10, FFTW_REDFT10, PlannerFlag(state));
    TimedSide fftw{[&] { memcpy(data, program.field.data(), program.field.size() * sizeof(double)); },
                   [&] { fftw_execute(plan); }};
    RunPair(state, program.Side(), fftw);
    fftw_destroy_plan(plan);
    fftw_free(data);
}
#endif

// The cosine transform beside the forward real transform of the same size.
void Cosine2DVsRealFFT2D(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    ProgramCosine2D program{n};
    std::vector<double> field = Field(n * n);
    double** rows = NewDoubleMatrix(int(PackedRows(n, n)), int(n));
    TimedSide real{[&] { memcpy(rows[0], field.data(), n * n * sizeof(double)); },
                   [&] { RealFFT2D(rows, rows[n], unsigned(n), unsigned(n), 1); }};
    RunPair(state, program.Side(), real);
    DeleteDoubleMatrix(rows);
}

#ifdef FENK_BENCH_PYTHON
void RealFFT2DVsScipy(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    ProgramRealFFT2D program{n};
    PythonYardstick scipy("n = " + std::to_string(n) + R"(
import scipy.fft
a = np.frombuffer(field, dtype=np.float64).reshape(n, n)
def run():
    scipy.fft.irfft2(scipy.fft.rfft2(a), s=a.shape)
)",
                          {{"field", program.field.data(), program.field.size() * sizeof(double)}});
    if (!scipy.IsOk()) {
        state.SkipWithError(scipy.Error().c_str());
        return;
    }
    RunPair(state, program.Side(), {nullptr, [&] { scipy.Run(); }});
}
#endif

} // namespace

BENCHMARK(RealFFT2DForward)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(RealFFT2DInverse)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(CosineTransform2DForward)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(Cosine2DVsRealFFT2D)->Arg(1024)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_FFTW
BENCHMARK(RealFFT2DVsFftw)
    ->ArgsProduct({{1024, 2048, 4096}, {1, 0}})
    ->ArgNames({"n", "measure"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Cosine2DVsFftw)
    ->ArgsProduct({{1024, 2048}, {1, 0}})
    ->ArgNames({"n", "measure"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
#ifdef FENK_BENCH_PYTHON
BENCHMARK(RealFFT2DVsScipy)->Arg(1024)->Arg(2048)->Arg(4096)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
