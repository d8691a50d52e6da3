// Speed of least-squares unwrapping by the cosine transform at 1024 x 1024
// and 2048 x 2048, and of the 2D cosine transform alone (on one thread and
// on all the pool has, to give each kernel's speed-up), each beside its
// yardsticks in pairs (see pairs.h): the same unwrapping built on FFTW's
// cosine transforms (REDFT10 forward, REDFT01 back) with FFTW_MEASURE
// plans and with FFTW_ESTIMATE ones, both planned before the timing (see
// fftwyardstick.h), on one thread and, with FFTW_MEASURE, on as many
// threads as the program (FFTW's threads for the transforms, threads of
// its own for its loops); and built on scipy.fft's dctn
// and idctn (one thread).  Every side makes its result afresh, as the
// command does.
//
// The unpaired figures (UnwrapDCT, DCT2D) map the result's pages afresh
// on every call at 2048 x 2048, where the 32 MB block lies above the C
// library's threshold for blocks of their own; on virtual machines that
// first touch can cost as much as the transforms, and
// MALLOC_MMAP_THRESHOLD_=4294967296 in the environment isolates the
// arithmetic.  The pairs keep freed blocks in the heap themselves.
#include "bench/fftwyardstick.h"
#include "bench/pairs.h"
#include "bench/python.h"
#include "data/doublefield.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// range(0): the side; range(1): the threads of the program's pool.
void UnwrapDCT(benchmark::State& state)
{
    BenchThreads threads(state.range(1));
    DoubleField f = WrappedPhase(int(state.range(0)));
    for (auto _ : state) {
        DoubleField u(f.UnwrapDCT());
        benchmark::DoNotOptimize(u.rows);
    }
}

void DCT2D(benchmark::State& state)
{
    BenchThreads threads(state.range(1));
    DoubleField f = WrappedPhase(int(state.range(0)));
    for (auto _ : state) {
        f.DCT();
        benchmark::DoNotOptimize(f.rows[0][0]);
    }
}

TimedSide ProgramUnwrap(const DoubleField& f)
{
    return {nullptr, [&f] {
                DoubleField u(f.UnwrapDCT());
                benchmark::DoNotOptimize(u.rows);
            }};
}

#ifdef FENK_BENCH_FFTW
// body(begin, end) on threads equal shares of rows [0, n), as one writes it
// with std::thread (or OpenMP's static schedule) beside FFTW.
void OnThreads(int n, int threads, const std::function<void(int, int)>& body)
{
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(body, int(int64_t(n) * t / threads), int(int64_t(n) * (t + 1) / threads));
    body(0, int(int64_t(n) / threads));
    for (std::thread& h : helpers)
        h.join();
}

inline double WrapDifference(double d)
{
    if (!(d >= -2 * M_PI && d <= 2 * M_PI))
        return 0.0;
    return d > M_PI ? d - 2 * M_PI : d <= -M_PI ? d + 2 * M_PI : d;
}

// The same unwrapping on FFTW: the divergence of the wrapped gradient row
// by row, the forward transform, the division by the eigenvalues of the
// Laplacian (its table made once, as a program would keep it), the
// transform back into a new array.  range(1): 1 for FFTW_MEASURE plans,
// 0 for FFTW_ESTIMATE; range(2): the threads of both sides.
void UnwrapDCTVsFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (state.range(2) > 1 && !BenchThreads::FftwHasThreads()) {
        state.SkipWithError("FFTW without threads in this build");
        return;
    }
    BenchThreads threads(state.range(2));
    const int loopThreads = int(state.range(2));
    DoubleField f = WrappedPhase(n);
    const size_t count = size_t(n) * size_t(n);
    double* planned = fftw_alloc_real(count);
    fftw_plan forward = fftw_plan_r2r_2d(n, n, planned, planned, FFTW_REDFT10, FFTW_REDFT10,
                                         HonestPlannerFlag(state.range(1)));
    fftw_plan back = fftw_plan_r2r_2d(n, n, planned, planned, FFTW_REDFT01, FFTW_REDFT01,
                                      HonestPlannerFlag(state.range(1)));
    fftw_free(planned);
    std::vector<double> c(static_cast<size_t>(n)), divisor(count);
    for (int k = 0; k < n; ++k) {
        double s = std::sin(M_PI * k / (2.0 * n));
        c[size_t(k)] = -4 * s * s;
    }
    // FFTW's pair multiplies by 4 n^2.
    for (int l = 0; l < n; ++l)
        for (int k = 0; k < n; ++k)
            divisor[size_t(l) * n + k] = 4.0 * n * n * (k || l ? c[size_t(k)] + c[size_t(l)] : 1.0);
    // Each row takes the vertical differences of the row above afresh, so
    // that the rows can go to threads of their own.
    auto divergence = [&](double* rho, int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const double* r = f.rows[y];
            const double* above = y > 0 ? f.rows[y - 1] : nullptr;
            const double* below = y + 1 < n ? f.rows[y + 1] : nullptr;
            double* out = rho + size_t(y) * n;
            double left = 0;
            for (int x = 0; x < n; ++x) {
                double gx = x + 1 < n ? WrapDifference(r[x + 1] - r[x]) : 0.0;
                double g = below ? WrapDifference(below[x] - r[x]) : 0.0;
                double up = above ? WrapDifference(r[x] - above[x]) : 0.0;
                out[x] = gx - left + g - up;
                left = gx;
            }
        }
    };
    TimedSide fftw{nullptr, [&] {
                       double* rho = fftw_alloc_real(count);
                       OnThreads(n, loopThreads, [&](int begin, int end) { divergence(rho, begin, end); });
                       fftw_execute_r2r(forward, rho, rho);
                       OnThreads(n, loopThreads, [&](int begin, int end) {
                           for (size_t i = size_t(begin) * n; i < size_t(end) * n; ++i)
                               rho[i] /= divisor[i];
                       });
                       rho[0] = 0;
                       fftw_execute_r2r(back, rho, rho);
                       benchmark::DoNotOptimize(rho[0]);
                       fftw_free(rho);
                   }};
    RunPair(state, ProgramUnwrap(f), fftw);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(back);
}
#endif

#ifdef FENK_BENCH_PYTHON
// The same unwrapping in numpy and scipy.fft, as a physicist would write
// it there.
void UnwrapDCTVsScipy(benchmark::State& state)
{
    const int n = int(state.range(0));
    BenchThreads threads(1);
    DoubleField f = WrappedPhase(n);
    PythonYardstick scipy("n = " + std::to_string(n) + R"(
import scipy.fft
f = np.frombuffer(field, dtype=np.float64).reshape(n, n)
c = -4 * np.sin(np.pi * np.arange(n) / (2.0 * n)) ** 2
divisor = c[:, None] + c[None, :]
divisor[0, 0] = 1
def wrap(d):
    return np.where(np.abs(d) > 2 * np.pi, 0, (d + np.pi) % (2 * np.pi) - np.pi)
def run():
    gx = np.zeros_like(f)
    gx[:, :-1] = wrap(np.diff(f, axis=1))
    gy = np.zeros_like(f)
    gy[:-1, :] = wrap(np.diff(f, axis=0))
    rho = gx + gy
    rho[:, 1:] -= gx[:, :-1]
    rho[1:, :] -= gy[:-1, :]
    r = scipy.fft.dctn(rho, type=2, overwrite_x=True)
    r /= divisor
    r[0, 0] = 0
    return scipy.fft.idctn(r, type=2, overwrite_x=True)
)",
                          {{"field", f.rows[0], size_t(n) * size_t(n) * sizeof(double)}});
    if (!scipy.IsOk()) {
        state.SkipWithError(scipy.Error().c_str());
        return;
    }
    RunPair(state, ProgramUnwrap(f), {nullptr, [&] { scipy.Run(); }});
}
#endif

}  // namespace

BENCHMARK(UnwrapDCT)
    ->ArgsProduct({{1024, 2048}, BenchThreadCounts()})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DCT2D)
    ->ArgsProduct({{1024, 2048}, BenchThreadCounts()})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_FFTW
// Every size with both plans on one thread; with FFTW_MEASURE plans also on
// all the pool's threads.
void FftwPairArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"n", "measure", "threads"});
    for (int64_t n : {1024, 2048})
        for (int64_t measure : {1, 0})
            b->Args({n, measure, 1});
    for (int64_t threads : BenchThreadCounts())
        if (threads > 1)
            for (int64_t n : {1024, 2048})
                b->Args({n, 1, threads});
}
BENCHMARK(UnwrapDCTVsFftw)->Apply(FftwPairArgs)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
#ifdef FENK_BENCH_PYTHON
BENCHMARK(UnwrapDCTVsScipy)->Arg(1024)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
