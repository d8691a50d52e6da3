// Speed of the window filters on camera-sized data: the median of a
// 2048 x 2048 byte image and of a 2048 x 2048 double field with windows of
// 3, 5, 9 and 21, and the convolution of the double field with 5 x 5 and
// 15 x 15 kernels, also the flexible one over the valid pixels.  The
// figure of merit is the time per call.
//
// Yardsticks in the same run: the double median computed by sorting each
// window (the method the sliding sorted window replaces) and by
// nth_element per pixel, both at 9 x 9; and in pairs (see pairs.h), on one
// thread: where OpenCV is installed
// (libopencv-dev), cv::medianBlur on the same byte image and on the double
// field as floats (OpenCV's median takes no doubles; windows of 3 and 5
// only), and cv::filter2D on the same double field; where Python with
// scipy is, scipy.ndimage.median_filter on the double field.  The program
// itself never uses OpenCV or scipy.
//
// Every figure here is of one core: the program's filters run on one
// thread of its pool (SetThreadCount(1)) and OpenCV on one thread
// (cv::setNumThreads(1)); the figures on every core are in
// filterthreads.cpp.
#include "bench/filterdata.h"
#include "bench/pairs.h"
#include "bench/python.h"
#include "bench/threads.h"
#include "base/numerics.h"
#include "processing/filters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#ifdef FENK_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace filterdata;

void MedianByte(benchmark::State& state)
{
    PoolThreads oneThread(1);
    TimeMedianByte(state);
}

void MedianDouble(benchmark::State& state)
{
    PoolThreads oneThread(1);
    const int k = int(state.range(0));
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = WindowOf(DoubleField(), out, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(MedianFilterDouble(a));
    DeleteDoubleMatrix(out);
}

// The yardsticks of the double median: every window gathered and then
// sorted, or (select) partly ordered by nth_element.
void MedianDoublePerPixel(benchmark::State& state, bool select)
{
    const int k = int(state.range(0)), h = k / 2;
    double** in = DoubleField();
    double** out = NewDoubleMatrix(kSize, kSize);
    std::vector<double> window(size_t(k) * size_t(k));
    for (auto _ : state) {
        for (int y = h; y < kSize - h; ++y)
            for (int x = h; x < kSize - h; ++x) {
                size_t n = 0;
                for (int j = -h; j <= h; ++j)
                    for (int i = -h; i <= h; ++i)
                        window[n++] = in[y + j][x + i];
                auto mid = window.begin() + long(n / 2);
                if (select)
                    std::nth_element(window.begin(), mid, window.end());
                else
                    std::sort(window.begin(), window.end());
                out[y][x] = *mid;
            }
        benchmark::DoNotOptimize(out[h][h]);
    }
    DeleteDoubleMatrix(out);
}

void MedianDoubleSortPerPixel(benchmark::State& state)
{
    MedianDoublePerPixel(state, false);
}

void MedianDoubleSelectPerPixel(benchmark::State& state)
{
    MedianDoublePerPixel(state, true);
}

void ConvolveDoubleField(benchmark::State& state)
{
    PoolThreads oneThread(1);
    TimeConvolveDouble(state);
}

// The flexible convolution, which sums over the valid pixels only, on
// the same field with a NaN in every 97th pixel.
void ConvolveFlexibleDoubleField(benchmark::State& state)
{
    PoolThreads oneThread(1);
    const int k = int(state.range(0));
    std::vector<double> kernel = Kernel(k);
    double** in = NewDoubleMatrix(kSize, kSize);
    double** out = NewDoubleMatrix(kSize, kSize);
    for (size_t i = 0; i < size_t(kSize) * kSize; ++i)
        in[0][i] = i % 97 == 0 ? std::nan("") : DoubleField()[0][i];
    FilterArgs<double> a = ConvolutionOf(in, out, kernel, k);
    a.minValid = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvolveFlexibleDouble(a));
    DeleteDoubleMatrix(out);
    DeleteDoubleMatrix(in);
}

// The program's filters as the first side of a pair.
TimedSide ProgramMedianByte(FilterArgs<unsigned char>& a)
{
    return {nullptr, [&a] { benchmark::DoNotOptimize(MedianFilterByte(a)); }};
}

TimedSide ProgramMedianDouble(FilterArgs<double>& a)
{
    return {nullptr, [&a] { benchmark::DoNotOptimize(MedianFilterDouble(a)); }};
}

#ifdef FENK_BENCH_OPENCV

void MedianByteVsOpenCv(benchmark::State& state)
{
    PoolThreads oneThread(1);
    cv::setNumThreads(1);
    const int k = int(state.range(0));
    unsigned char** out = NewByteMatrix(kSize, kSize);
    FilterArgs<unsigned char> a = WindowOf(ByteImage(), out, k);
    cv::Mat src(kSize, kSize, CV_8UC1, ByteImage()[0]);
    cv::Mat dst;
    RunPair(state, ProgramMedianByte(a), {nullptr, [&] { cv::medianBlur(src, dst, k); }});
    DeleteByteMatrix(out);
}

void MedianDoubleVsOpenCvFloat(benchmark::State& state)
{
    PoolThreads oneThread(1);
    cv::setNumThreads(1);
    const int k = int(state.range(0));
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = WindowOf(DoubleField(), out, k);
    cv::Mat src;
    cv::Mat(kSize, kSize, CV_64FC1, DoubleField()[0]).convertTo(src, CV_32F);
    cv::Mat dst;
    RunPair(state, ProgramMedianDouble(a), {nullptr, [&] { cv::medianBlur(src, dst, k); }});
    DeleteDoubleMatrix(out);
}

void ConvolveDoubleVsOpenCv(benchmark::State& state)
{
    PoolThreads oneThread(1);
    cv::setNumThreads(1);
    const int k = int(state.range(0));
    std::vector<double> kernel = Kernel(k);
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = ConvolutionOf(DoubleField(), out, kernel, k);
    cv::Mat src(kSize, kSize, CV_64FC1, DoubleField()[0]);
    cv::Mat coefficients(k, k, CV_64FC1, kernel.data());
    coefficients = coefficients / double(k * k);
    cv::Mat dst;
    RunPair(state, {nullptr, [&] { benchmark::DoNotOptimize(ConvolveDouble(a)); }},
            {nullptr, [&] { cv::filter2D(src, dst, CV_64F, coefficients); }});
    DeleteDoubleMatrix(out);
}

#endif

#ifdef FENK_BENCH_PYTHON
void MedianDoubleVsScipy(benchmark::State& state)
{
    PoolThreads oneThread(1);
    const int k = int(state.range(0));
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = WindowOf(DoubleField(), out, k);
    PythonYardstick scipy("n = " + std::to_string(kSize) + "\nk = " + std::to_string(k) + R"(
import scipy.ndimage
a = np.frombuffer(field, dtype=np.float64).reshape(n, n)
def run():
    return scipy.ndimage.median_filter(a, size=k)
)",
                          {{"field", DoubleField()[0], size_t(kSize) * kSize * sizeof(double)}});
    if (scipy.IsOk())
        RunPair(state, ProgramMedianDouble(a), {nullptr, [&] { scipy.Run(); }});
    else
        state.SkipWithError(scipy.Error().c_str());
    DeleteDoubleMatrix(out);
}
#endif

} // namespace

BENCHMARK(MedianByte)->Arg(3)->Arg(5)->Arg(9)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(MedianDouble)->Arg(3)->Arg(5)->Arg(9)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(MedianDoubleSortPerPixel)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MedianDoubleSelectPerPixel)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ConvolveDoubleField)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvolveFlexibleDoubleField)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_OPENCV
BENCHMARK(MedianByteVsOpenCv)->Arg(3)->Arg(5)->Arg(9)->Arg(21)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(MedianDoubleVsOpenCvFloat)->Arg(3)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ConvolveDoubleVsOpenCv)->Arg(5)->Arg(15)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
#ifdef FENK_BENCH_PYTHON
// scipy takes tens of seconds for the largest window: one call per run.
BENCHMARK(MedianDoubleVsScipy)
    ->Arg(3)
    ->Arg(5)
    ->Arg(9)
    ->Arg(21)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
