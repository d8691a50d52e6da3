// Speed of the 2D transforms: the packed real 2D FFT and its inverse, and
// the 2D cosine transform, alone (on one thread and on all the pool has, to
// give each kernel's speed-up) and paired with their yardsticks (see
// pairs.h): FFTW's real 2D transform forward and back, with an
// FFTW_MEASURE plan and with an FFTW_ESTIMATE one (both planned before the
// timing, see fftwyardstick.h), on one thread and, with FFTW's threads, on
// as many threads as the program; scipy.fft's rfft2 and irfft2; and for the
// cosine transform the forward RealFFT2D of the same size (the two should
// cost about the same), FFTW's REDFT10 in two dimensions (FFTW's slow
// path) and the same cosine transform built on FFTW's real FFT by
// Makhoul's method (one thread).  fftw_spread.sh runs the FFTW_MEASURE pair
// at 4096 x 4096 in separate processes: FFTW's planner picks a different
// plan in each.
#include "bench/fftwyardstick.h"
#include "bench/pairs.h"
#include "bench/python.h"
#include "base/numerics.h"
#include "processing/fft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

// range(0): the side; range(1): the threads of the program's pool.
void RealFFT2DForward(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    BenchThreads threads(state.range(1));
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
    BenchThreads threads(state.range(1));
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
    BenchThreads threads(state.range(1));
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
// FFTW_ESTIMATE; range(2): the threads of both sides.
void RealFFT2DVsFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (state.range(2) > 1 && !BenchThreads::FftwHasThreads()) {
        state.SkipWithError("FFTW without threads in this build");
        return;
    }
    BenchThreads threads(state.range(2));
    ProgramRealFFT2D program{size_t(n)};
    const size_t half = size_t(n) * size_t(n / 2 + 1);
    double* real = fftw_alloc_real(size_t(n) * size_t(n));
    fftw_complex* spectrum = fftw_alloc_complex(half);
    // Planning with FFTW_MEASURE overwrites the arrays: the field is copied
    // in before every call.
    fftw_plan forward = fftw_plan_dft_r2c_2d(n, n, real, spectrum, HonestPlannerFlag(state.range(1)));
    fftw_plan back = fftw_plan_dft_c2r_2d(n, n, spectrum, real, HonestPlannerFlag(state.range(1)));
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

// range(0): the side; range(1): 1 for FFTW_MEASURE plans, 0 for
// FFTW_ESTIMATE.
void Cosine2DVsFftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    BenchThreads threads(1);
    ProgramCosine2D program{size_t(n)};
    double* data = fftw_alloc_real(size_t(n) * size_t(n));
    fftw_plan plan = fftw_plan_r2r_2d(n, n, data, data, FFTW_REDFT10, FFTW_REDFT10,
                                      HonestPlannerFlag(state.range(1)));
    TimedSide fftw{[&] { memcpy(data, program.field.data(), program.field.size() * sizeof(double)); },
                   [&] { fftw_execute(plan); }};
    RunPair(state, program.Side(), fftw);
    fftw_destroy_plan(plan);
    fftw_free(data);
}

// The 2D type-II cosine transform of an n x n field (rows in one block)
// built on FFTW's real FFT by Makhoul's method, per dimension as one writes
// it on FFTW (dct(dct(a)^T)^T): the even samples of each row ascending and
// then the odd ones descending, a batch of real FFTs of the rows, and the
// twiddle 2 exp(-i pi k / 2n) (Y(k) = Re, Y(n - k) = -Im of the twiddled
// value), the result written transposed (and, for the second pass, already
// in the reordered sequence); then the same on the rows of the transpose,
// written back transposed.  FFTW's real FFTs of strided columns are slower
// than these transposes.  The 2 per dimension gives FFTW's REDFT10
// normalisation, 4 times the program's in two dimensions.
class MakhoulCosine2D {
public:
    MakhoulCosine2D(int size, unsigned flag)
        : n(size), half(size / 2 + 1), cosines(size_t(half)), sines(size_t(half)),
          block(kBlock * size_t(size))
    {
        const size_t count = size_t(n) * size_t(n);
        v = fftw_alloc_real(count);
        c = fftw_alloc_complex(size_t(half) * size_t(n));
        const int length[] = {n};
        rows = fftw_plan_many_dft_r2c(1, length, n, v, nullptr, 1, n, c, nullptr, 1, half, flag);
        for (int k = 0; k < half; ++k) {
            cosines[size_t(k)] = 2 * cos(-M_PI * k / (2.0 * n));
            sines[size_t(k)] = 2 * sin(-M_PI * k / (2.0 * n));
        }
    }
    ~MakhoulCosine2D()
    {
        fftw_destroy_plan(rows);
        fftw_free(v);
        fftw_free(c);
    }
    MakhoulCosine2D(const MakhoulCosine2D&) = delete;
    MakhoulCosine2D& operator=(const MakhoulCosine2D&) = delete;

    // In place on the n x n block x.
    void Run(double* x)
    {
        const size_t N = size_t(n);
        for (size_t y = 0; y < N; ++y) {
            const double* in = x + y * N;
            double* out = v + y * N;
            for (size_t m = 0; m < N / 2; ++m) {
                out[m] = in[2 * m];
                out[N - 1 - m] = in[2 * m + 1];
            }
        }
        fftw_execute(rows);
        TwiddleTransposed(v, true);
        fftw_execute(rows);
        TwiddleTransposed(x, false);
    }

private:
    static const size_t kBlock = 8;

    // Where value y of a line goes in the reordered line.
    size_t Reordered(size_t y) const { return y % 2 == 0 ? y / 2 : size_t(n) - 1 - y / 2; }

    // The cosine transforms of the rows from their half spectra in c,
    // written to out transposed, kBlock rows at a time so that each line
    // of out is written a few values at once.
    void TwiddleTransposed(double* out, bool reorder)
    {
        const size_t N = size_t(n);
        for (size_t first = 0; first < N; first += kBlock) {
            size_t to[kBlock];
            for (size_t i = 0; i < kBlock; ++i) {
                const fftw_complex* in = c + (first + i) * size_t(half);
                double* t = block.data() + i * N;
                // Written out: std::complex's product checks for
                // infinities on every call.
                for (size_t k = 0; k < size_t(half); ++k) {
                    t[k] = cosines[k] * in[k][0] - sines[k] * in[k][1];
                    if (k != 0 && k != N / 2)
                        t[N - k] = -(cosines[k] * in[k][1] + sines[k] * in[k][0]);
                }
                to[i] = reorder ? Reordered(first + i) : first + i;
            }
            for (size_t k = 0; k < N; ++k) {
                double* line = out + k * N;
                for (size_t i = 0; i < kBlock; ++i)
                    line[to[i]] = block[i * N + k];
            }
        }
    }

    int n, half;
    std::vector<double> cosines, sines, block;
    double* v = nullptr;
    fftw_complex* c = nullptr;
    fftw_plan rows = nullptr;
};

// The same cosine transform by Makhoul's method in two dimensions: the
// field reordered along both axes, one real 2D FFT, and with
// A = w2^k2 V(k1, k2), B = conj(w2^k2 V(n - k1, k2)) (w = exp(-i pi / 2n))
// Y(k1, k2) = 2 Re(w1^k1 (A + B)) and Y(k1, n - k2) = -2 Im(w1^k1 (A - B)):
// no transposes, so this is the strongest form on FFTW.
class Makhoul2DCosine2D {
public:
    Makhoul2DCosine2D(int size, unsigned flag)
        : n(size), half(size / 2 + 1), cosines(size_t(size)), sines(size_t(size))
    {
        const size_t count = size_t(n) * size_t(n);
        v = fftw_alloc_real(count);
        c = fftw_alloc_complex(size_t(half) * size_t(n));
        plan = fftw_plan_dft_r2c_2d(n, n, v, c, flag);
        for (int k = 0; k < n; ++k) {
            cosines[size_t(k)] = cos(-M_PI * k / (2.0 * n));
            sines[size_t(k)] = sin(-M_PI * k / (2.0 * n));
        }
    }
    ~Makhoul2DCosine2D()
    {
        fftw_destroy_plan(plan);
        fftw_free(v);
        fftw_free(c);
    }
    Makhoul2DCosine2D(const Makhoul2DCosine2D&) = delete;
    Makhoul2DCosine2D& operator=(const Makhoul2DCosine2D&) = delete;

    // In place on the n x n block x.
    void Run(double* x)
    {
        const size_t N = size_t(n), H = size_t(half);
        for (size_t y = 0; y < N; ++y) {
            const double* in = x + y * N;
            double* out = v + (y % 2 == 0 ? y / 2 : N - 1 - y / 2) * N;
            for (size_t m = 0; m < N / 2; ++m) {
                out[m] = in[2 * m];
                out[N - 1 - m] = in[2 * m + 1];
            }
        }
        fftw_execute(plan);
        for (size_t k1 = 0; k1 < N; ++k1) {
            const fftw_complex* row = c + k1 * H;
            const fftw_complex* mirror = c + ((N - k1) % N) * H;
            const double w1r = 2 * cosines[k1], w1i = 2 * sines[k1];
            double* out = x + k1 * N;
            for (size_t k2 = 0; k2 < H; ++k2) {
                const double w2r = cosines[k2], w2i = sines[k2];
                const double pr = w2r * row[k2][0] - w2i * row[k2][1];
                const double pi = w2r * row[k2][1] + w2i * row[k2][0];
                const double qr = w2r * mirror[k2][0] - w2i * mirror[k2][1];
                const double qi = w2r * mirror[k2][1] + w2i * mirror[k2][0];
                const double sr = pr + qr, si = pi - qi;
                out[k2] = w1r * sr - w1i * si;
                if (k2 != 0 && k2 != N / 2) {
                    const double dr = pr - qr, di = pi + qi;
                    out[N - k2] = -(w1r * di + w1i * dr);
                }
            }
        }
    }

private:
    int n, half;
    std::vector<double> cosines, sines;
    double* v = nullptr;
    fftw_complex* c = nullptr;
    fftw_plan plan = nullptr;
};

// A Makhoul yardstick must give REDFT10's numbers to rounding, and the
// program's four times over: a wrong yardstick would make every figure
// beside it wrong, so the benchmark stops.
template <class Makhoul>
void CheckMakhoul(const std::vector<double>& field, int n, const char* name)
{
    const size_t count = size_t(n) * size_t(n);
    std::vector<double> makhoul(field), program(field);
    Makhoul(n, HonestPlannerFlag(false)).Run(makhoul.data());
    double* reference = fftw_alloc_real(count);
    fftw_plan plan = fftw_plan_r2r_2d(n, n, reference, reference, FFTW_REDFT10, FFTW_REDFT10,
                                      HonestPlannerFlag(false));
    memcpy(reference, field.data(), count * sizeof(double));
    fftw_execute(plan);
    std::vector<double*> rows(static_cast<size_t>(n));
    for (size_t y = 0; y < size_t(n); ++y)
        rows[y] = program.data() + y * size_t(n);
    CosineTransform2D(rows.data(), unsigned(n), unsigned(n), 1);
    double largest = 0, offMakhoul = 0, offProgram = 0;
    for (size_t i = 0; i < count; ++i) {
        largest = std::max(largest, std::fabs(reference[i]));
        offMakhoul = std::max(offMakhoul, std::fabs(makhoul[i] - reference[i]));
        offProgram = std::max(offProgram, std::fabs(4 * program[i] - reference[i]));
    }
    fftw_destroy_plan(plan);
    fftw_free(reference);
    if (!(offMakhoul <= 1e-12 * largest) || !(offProgram <= 1e-12 * largest)) {
        fprintf(stderr,
                "The %s cosine transform at %d x %d is no yardstick: %g from REDFT10 "
                "(the program %g) of a largest value %g\n",
                name, n, n, offMakhoul, offProgram, largest);
        std::abort();
    }
}

// range(0): the side; range(1): 1 for FFTW_MEASURE plans, 0 for
// FFTW_ESTIMATE.
template <class Makhoul>
void CosineVsMakhoul(benchmark::State& state, const char* name)
{
    const int n = int(state.range(0));
    BenchThreads threads(1);
    ProgramCosine2D program{size_t(n)};
    CheckMakhoul<Makhoul>(program.field, n, name);
    std::vector<double> data(program.field.size());
    Makhoul makhoul(n, HonestPlannerFlag(state.range(1)));
    TimedSide yardstick{[&] { memcpy(data.data(), program.field.data(), data.size() * sizeof(double)); },
                        [&] { makhoul.Run(data.data()); }};
    RunPair(state, program.Side(), yardstick);
}

void Cosine2DVsMakhoul(benchmark::State& state)
{
    CosineVsMakhoul<MakhoulCosine2D>(state, "per-dimension Makhoul");
}

void Cosine2DVsMakhoul2D(benchmark::State& state)
{
    CosineVsMakhoul<Makhoul2DCosine2D>(state, "two-dimensional Makhoul");
}

// The pairs with FFTW's real 2D transform: every size with both plans on
// one thread; with FFTW_MEASURE plans also on all the pool's threads.
void FftwPairArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"n", "measure", "threads"});
    for (int64_t n : {1024, 2048, 4096})
        for (int64_t measure : {1, 0})
            b->Args({n, measure, 1});
    for (int64_t threads : BenchThreadCounts())
        if (threads > 1)
            for (int64_t n : {1024, 2048, 4096})
                b->Args({n, 1, threads});
}
#endif

// The cosine transform beside the forward real transform of the same size.
void Cosine2DVsRealFFT2D(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    BenchThreads threads(1);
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
    BenchThreads threads(1);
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

BENCHMARK(RealFFT2DForward)
    ->ArgsProduct({{512, 1024, 2048, 4096}, BenchThreadCounts()})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RealFFT2DInverse)
    ->ArgsProduct({{512, 1024, 2048, 4096}, BenchThreadCounts()})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CosineTransform2DForward)
    ->ArgsProduct({{1024, 2048}, BenchThreadCounts()})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Cosine2DVsRealFFT2D)->Arg(1024)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_FFTW
BENCHMARK(RealFFT2DVsFftw)->Apply(FftwPairArgs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Cosine2DVsFftw)
    ->ArgsProduct({{1024, 2048}, {1, 0}})
    ->ArgNames({"n", "measure"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Cosine2DVsMakhoul)
    ->ArgsProduct({{1024, 2048}, {1, 0}})
    ->ArgNames({"n", "measure"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Cosine2DVsMakhoul2D)
    ->ArgsProduct({{1024, 2048}, {1, 0}})
    ->ArgNames({"n", "measure"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
#ifdef FENK_BENCH_PYTHON
BENCHMARK(RealFFT2DVsScipy)->Arg(1024)->Arg(2048)->Arg(4096)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
