// The window filters on one thread and on every thread of the pool
// (FENK_THREADS or the machine's cores), on camera-sized data: 2048 x 2048
// bytes and doubles.  The second argument of each benchmark is the thread
// count; the speed-up of a filter is its one-thread time over its
// all-thread time.
//
// Yardsticks in pairs (see pairs.h) where OpenCV is installed, in the
// same thread count as the program: cv::medianBlur of the byte image and
// cv::filter2D of the double field (CV_64F), with cv::setNumThreads(1)
// beside the program's one thread and OpenCV's default threads beside
// all of the program's.  The program itself never uses OpenCV.
#include "bench/filterdata.h"
#include "bench/pairs.h"
#include "bench/threads.h"
#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "processing/filters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#ifdef FENK_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace filterdata;

// The interferogram's phase modulo 2 pi with a few invalid pixels, so
// that the filters of valid values have some to leave out.
double** PhaseField()
{
    static double** field = [] {
        InitFloatingPoint();
        std::mt19937 gen(13);
        double** m = NewDoubleMatrix(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                m[y][x] = std::remainder(Interferogram(x, y, gen) / 40.0, 2 * M_PI);
        for (int i = 0; i < 2000; ++i)
            m[gen() % kSize][gen() % kSize] = theInvalidValue;
        return m;
    }();
    return field;
}

// The pool's count (the second argument) for the time of a benchmark,
// then the environment's.
class Threads {
public:
    explicit Threads(const benchmark::State& state) : pool_(state.range(1))
    {
#ifdef FENK_BENCH_OPENCV
        // OpenCV's own default beside all of the program's threads.
        cv::setNumThreads(state.range(1) == 1 ? 1 : -1);
#endif
    }

private:
    PoolThreads pool_;
};

void MedianByte(benchmark::State& state)
{
    Threads threads(state);
    TimeMedianByte(state);
    ReportThreads(state);
}

// The byte median over the top left side x side pixels (the first
// argument): small images, where waking the pool's threads would cost more
// than the filter, run on the calling thread; the third argument is k.
void MedianByteSmall(benchmark::State& state)
{
    PoolThreads pool(state.range(1));
    const int side = int(state.range(0)), k = int(state.range(2));
    unsigned char** out = NewByteMatrix(kSize, kSize);
    FilterArgs<unsigned char> a = WindowOf(ByteImage(), out, k);
    a.w = a.h = side;
    for (auto _ : state)
        benchmark::DoNotOptimize(MedianFilterByte(a));
    ReportThreads(state);
    DeleteByteMatrix(out);
}

// The double filters by name: the median, the median of valid values, the
// adaptive median of phase, the substitution of invalid values.
enum DoubleFilter { kMedian, kMedianValid, kAdaptive, kSubstitute };

void WindowDouble(benchmark::State& state, DoubleFilter which)
{
    Threads threads(state);
    const int k = int(state.range(0));
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = WindowOf(which == kMedian ? DoubleField() : PhaseField(), out, k);
    a.minValid = 3;
    a.c = 2.0;
    a.beta = 1.0;
    a.gamma = 0.5;
    a.requiredDeviation = 0.1;
    int (*filter)(FilterArgs<double>) = which == kMedian        ? MedianFilterDouble
                                        : which == kMedianValid ? MedianFilterValidDouble
                                        : which == kAdaptive    ? AdaptiveMedianPhase
                                                                : SubstituteInvalidMedian;
    for (auto _ : state)
        benchmark::DoNotOptimize(filter(a));
    ReportThreads(state);
    DeleteDoubleMatrix(out);
}

void MedianDouble(benchmark::State& state)
{
    WindowDouble(state, kMedian);
}

void MedianValidDouble(benchmark::State& state)
{
    WindowDouble(state, kMedianValid);
}

void AdaptiveMedian(benchmark::State& state)
{
    WindowDouble(state, kAdaptive);
}

void SubstituteMedian(benchmark::State& state)
{
    WindowDouble(state, kSubstitute);
}

void ConvolveDoubleField(benchmark::State& state)
{
    Threads threads(state);
    TimeConvolveDouble(state);
    ReportThreads(state);
}

#ifdef FENK_BENCH_OPENCV

void MedianByteVsOpenCv(benchmark::State& state)
{
    Threads threads(state);
    const int k = int(state.range(0));
    unsigned char** out = NewByteMatrix(kSize, kSize);
    FilterArgs<unsigned char> a = WindowOf(ByteImage(), out, k);
    cv::Mat src(kSize, kSize, CV_8UC1, ByteImage()[0]);
    cv::Mat dst;
    RunPair(state, {nullptr, [&] { benchmark::DoNotOptimize(MedianFilterByte(a)); }},
            {nullptr, [&] { cv::medianBlur(src, dst, k); }});
    ReportThreads(state);
    state.counters["opencv_threads"] = double(cv::getNumThreads());
    DeleteByteMatrix(out);
}

void ConvolveDoubleVsOpenCv(benchmark::State& state)
{
    Threads threads(state);
    const int k = int(state.range(0));
    std::vector<double> kernel = Kernel(k);
    double** field = DoubleField();
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = ConvolutionOf(field, out, kernel, k);
    cv::Mat src(kSize, kSize, CV_64FC1, field[0]);
    cv::Mat coefficients(k, k, CV_64FC1, kernel.data());
    coefficients = coefficients / double(k * k);
    cv::Mat dst;
    RunPair(state, {nullptr, [&] { benchmark::DoNotOptimize(ConvolveDouble(a)); }},
            {nullptr, [&] { cv::filter2D(src, dst, CV_64F, coefficients); }});
    ReportThreads(state);
    state.counters["opencv_threads"] = double(cv::getNumThreads());
    DeleteDoubleMatrix(out);
}

#endif

// Window sides, each on one thread and on all of them.
void OnOneAndAllThreads(benchmark::internal::Benchmark* b, std::initializer_list<int> sides)
{
    for (int k : sides)
        for (int64_t threads : BenchThreadCounts())
            b->Args({k, threads});
    b->ArgNames({"k", "threads"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(MedianByte)->Apply([](auto* b) { OnOneAndAllThreads(b, {3, 5, 21}); });
BENCHMARK(MedianByteSmall)->Apply([](auto* b) {
    for (int side : {64, 256, 512})
        for (int k : {3, 21})
            for (int64_t threads : BenchThreadCounts())
                b->Args({side, threads, k});
    b->ArgNames({"side", "threads", "k"})->Unit(benchmark::kMicrosecond);
});
BENCHMARK(MedianDouble)->Apply([](auto* b) { OnOneAndAllThreads(b, {3, 5, 9}); });
BENCHMARK(MedianValidDouble)->Apply([](auto* b) { OnOneAndAllThreads(b, {5}); });
BENCHMARK(AdaptiveMedian)->Apply([](auto* b) { OnOneAndAllThreads(b, {5}); });
BENCHMARK(SubstituteMedian)->Apply([](auto* b) { OnOneAndAllThreads(b, {5}); });
BENCHMARK(ConvolveDoubleField)->Apply([](auto* b) { OnOneAndAllThreads(b, {5, 15}); });
#ifdef FENK_BENCH_OPENCV
BENCHMARK(MedianByteVsOpenCv)->Apply([](auto* b) {
    OnOneAndAllThreads(b, {5});
    b->UseManualTime();
});
BENCHMARK(ConvolveDoubleVsOpenCv)->Apply([](auto* b) {
    OnOneAndAllThreads(b, {5, 15});
    b->UseManualTime();
});
#endif

BENCHMARK_MAIN();
