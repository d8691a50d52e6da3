// Speed of the phase-shift kernels on camera-sized frames: 2048 x 2048
// frames evaluated by the four-frame and the 4+1 technique, as bytes and
// as ints, with the validity mask in use.  The figure of merit is pixels
// per second.  The four-frame and 4+1 kernels on bytes are also paired
// (see pairs.h) with numpy evaluating the arc tangent of the same formula
// on the same frames, converted to doubles as numpy needs them.
//
// Every kernel runs on one thread and on all of them (the argument
// "threads": 1 and ThreadCount(), which FENK_THREADS sets); the speed-up
// is the ratio of the two figures.  numpy's arc tangent runs on one thread
// whatever the program does: the pair on all threads sets the program's
// every core against numpy's one.
//
// Every call returns a new cleared 32 MB result matrix, mapped afresh for
// every call, and the first touch of its pages can cost more than the
// evaluation (on virtual machines above all); the matrix blocks ask for
// large pages to cut that cost.  ResultMatrix times that allocation and
// first touch alone, so that the evaluation's own share is the difference;
// the SmallPages runs repeat a benchmark with large pages refused to the
// process, as a yardstick of what they bring.
#include "bench/pairs.h"
#include "bench/python.h"
#include "bench/threads.h"
#include "base/numerics.h"
#include "processing/phaseshift.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace {

const int kSize = 2048;

// Five frames pi/2 apart of a tilted, slightly curved wavefront with
// camera noise.
template <class T, class New>
std::vector<T**> MakeFrames(New newMatrix, double mean, double amplitude)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 1.5);
    std::vector<T**> frames;
    for (int n = 0; n < 5; ++n) {
        T** f = newMatrix(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double phase = 0.05 * x + 0.03 * y + 1e-5 * x * y + n * 1.5707963267948966;
                f[y][x] = T(std::lround(mean + amplitude * std::cos(phase) + noise(gen)));
            }
        frames.push_back(f);
    }
    return frames;
}

// The phases of the frames by the technique of count frames: 4 the
// four-frame technique, 5 the 4+1.
template <class T>
double** Evaluate(int count, const std::vector<T**>& frames, unsigned char* mask);

template <>
double** Evaluate(int count, const std::vector<unsigned char**>& f, unsigned char* mask)
{
    return count == 4 ? PhaseFourFrameByte(f[0], f[1], f[2], f[3], mask, 1, 0.0, kSize, kSize,
                                           10, 10)
                      : PhaseFourPlusOneByte(f[0], f[1], f[2], f[3], f[4], mask, 1, 0.0, kSize,
                                             kSize, 10, 10);
}

template <>
double** Evaluate(int count, const std::vector<int**>& f, unsigned char* mask)
{
    return count == 4 ? PhaseFourFrameInt(f[0], f[1], f[2], f[3], mask, 1, 0.0, kSize, kSize,
                                          10, 10)
                      : PhaseFourPlusOneInt(f[0], f[1], f[2], f[3], f[4], mask, 1, 0.0, kSize,
                                            kSize, 10, 10);
}

template <class T>
void Kernel(benchmark::State& state, const std::vector<T**>& frames, int count)
{
    PoolThreads threads(state.range(0));
    std::vector<unsigned char> mask(size_t(kSize) * kSize / 8);
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(mask.begin(), mask.end(), 0);
        state.ResumeTiming();
        double** phase = Evaluate(count, frames, mask.data());
        benchmark::DoNotOptimize(phase[0][0]);
        DeleteDoubleMatrix(phase);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

void FourFrameByte(benchmark::State& state)
{
    auto frames = MakeFrames<unsigned char>(NewByteMatrix, 128, 100);
    Kernel(state, frames, 4);
    for (unsigned char** f : frames)
        DeleteByteMatrix(f);
}

void FourPlusOneByte(benchmark::State& state)
{
    auto frames = MakeFrames<unsigned char>(NewByteMatrix, 128, 100);
    Kernel(state, frames, 5);
    for (unsigned char** f : frames)
        DeleteByteMatrix(f);
}

void FourPlusOneInt(benchmark::State& state)
{
    auto frames = MakeFrames<int>(NewIntMatrix, 2000, 1500);
    Kernel(state, frames, 5);
    for (int** f : frames)
        DeleteIntMatrix(f);
}

// A new result matrix with each of its 4 KB pages written once, as a
// kernel writes them: the allocation's share of a call.
void ResultMatrix(benchmark::State& state)
{
    const size_t elements = size_t(kSize) * kSize;
    for (auto _ : state) {
        double** m = NewDoubleMatrix(kSize, kSize);
        for (size_t i = 0; i < elements; i += 512)
            m[0][i] = 1;
        benchmark::ClobberMemory();
        DeleteDoubleMatrix(m);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

// Runs a benchmark with transparent large pages refused to the process.
template <void (*run)(benchmark::State&)>
void SmallPages(benchmark::State& state)
{
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    run(state);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

#ifdef FENK_BENCH_PYTHON
// range(0): the program's threads; range(1): 4 for the four-frame
// technique, 5 for 4+1.  Besides the ratio, each side's pixels per second.
void PhaseShiftVsNumpy(benchmark::State& state)
{
    PoolThreads threads(state.range(0));
    const int count = int(state.range(1));
    auto frames = MakeFrames<unsigned char>(NewByteMatrix, 128, 100);
    std::vector<unsigned char> mask(size_t(kSize) * kSize / 8);
    const size_t bytes = size_t(kSize) * kSize;
    const char* formula = count == 4 ? "np.arctan2(i[3] - i[1], i[0] - i[2])"
                                     : "np.arctan2(2 * (i[1] - i[3]), 2 * i[2] - i[0] - i[4])";
    PythonYardstick numpy("n = " + std::to_string(kSize) + R"(
frames = [np.frombuffer(b, dtype=np.uint8).reshape(n, n) for b in (f0, f1, f2, f3, f4)]
def run():
    i = [f.astype(np.float64) for f in frames[:)" + std::to_string(count) + R"(]]
    return )" + formula + "\n",
                          {{"f0", frames[0][0], bytes},
                           {"f1", frames[1][0], bytes},
                           {"f2", frames[2][0], bytes},
                           {"f3", frames[3][0], bytes},
                           {"f4", frames[4][0], bytes}});
    if (!numpy.IsOk()) {
        state.SkipWithError(numpy.Error().c_str());
        for (unsigned char** f : frames)
            DeleteByteMatrix(f);
        return;
    }
    TimedSide program{[&] { std::fill(mask.begin(), mask.end(), 0); },
                      [&] {
                          double** phase = Evaluate(count, frames, mask.data());
                          benchmark::DoNotOptimize(phase[0][0]);
                          DeleteDoubleMatrix(phase);
                      }};
    RunPair(state, program, {nullptr, [&] { numpy.Run(); }});
    const double megapixels = double(kSize) * kSize / 1e6;
    state.counters["program_Mpx_s"] = megapixels / (1e-3 * state.counters["program_ms"]);
    state.counters["yardstick_Mpx_s"] = megapixels / (1e-3 * state.counters["yardstick_ms"]);
    for (unsigned char** f : frames)
        DeleteByteMatrix(f);
}
#endif

} // namespace

BENCHMARK(ResultMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallPages<ResultMatrix>)->Unit(benchmark::kMillisecond);
BENCHMARK(FourFrameByte)->Apply(OneAndAllThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FourPlusOneByte)->Apply(OneAndAllThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SmallPages<FourPlusOneByte>)
    ->Apply(OneAndAllThreads)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FourPlusOneInt)->Apply(OneAndAllThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SmallPages<FourPlusOneInt>)
    ->Apply(OneAndAllThreads)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_PYTHON
BENCHMARK(PhaseShiftVsNumpy)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->ArgNames({"threads", "frames"});
        for (int64_t threads : BenchThreadCounts())
            for (int frames : {4, 5})
                b->Args({threads, frames});
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
