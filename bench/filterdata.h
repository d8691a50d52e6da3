// The camera-sized data of the window filter benchmarks: a 2048 x 2048
// interferogram with camera noise as bytes and as doubles, the record of
// a filter over the whole of it (a window or a convolution), a smooth
// kernel of k x k, and the timed loops that the one-core and the
// all-thread benchmarks share.
#pragma once

#include "base/numerics.h"
#include "processing/filters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace filterdata {

const int kSize = 2048;

// An interferogram with camera noise.  The noise draws on gen alone (a
// distribution kept between calls would carry a spare value from one
// image into the next, and make an image depend on which were made
// before it).
inline double Interferogram(int x, int y, std::mt19937& gen)
{
    std::normal_distribution<double> noise(0.0, 6.0);
    double phase = 0.05 * x + 0.03 * y + 1e-5 * x * y;
    return 128 + 90 * std::cos(phase) + noise(gen);
}

inline unsigned char** ByteImage()
{
    static unsigned char** image = [] {
        std::mt19937 gen(7);
        unsigned char** m = NewByteMatrix(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                m[y][x] = (unsigned char)std::clamp(std::lround(Interferogram(x, y, gen)), 0L, 255L);
        return m;
    }();
    return image;
}

inline double** DoubleField()
{
    static double** field = [] {
        std::mt19937 gen(11);
        double** m = NewDoubleMatrix(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                m[y][x] = Interferogram(x, y, gen) / 40.0;
        return m;
    }();
    return field;
}

template <class T>
FilterArgs<T> WholeField(T** rows, T** out)
{
    FilterArgs<T> a;
    a.rows = rows;
    a.width = a.height = a.w = a.h = kSize;
    a.out = out;
    return a;
}

// A window of k x k over the whole of rows into out.
template <class T>
FilterArgs<T> WindowOf(T** rows, T** out, int k)
{
    FilterArgs<T> a = WholeField(rows, out);
    a.wx = a.wy = k;
    return a;
}

inline std::vector<double> Kernel(int k)
{
    std::vector<double> kernel(size_t(k) * size_t(k));
    for (size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = 1.0 + std::sin(0.7 * double(i));
    return kernel;
}

// The convolution of the whole of rows into out with kernel, k x k,
// divided by its size.
inline FilterArgs<double> ConvolutionOf(double** rows, double** out,
                                        const std::vector<double>& kernel, int k)
{
    FilterArgs<double> a = WholeField(rows, out);
    a.kernel = kernel.data();
    a.kw = a.kh = k;
    a.factor = 1.0 / double(k * k);
    return a;
}

// The median of the byte image over k x k, k the benchmark's first
// argument, on the pool's threads as they are set.
inline void TimeMedianByte(benchmark::State& state)
{
    const int k = int(state.range(0));
    unsigned char** out = NewByteMatrix(kSize, kSize);
    FilterArgs<unsigned char> a = WindowOf(ByteImage(), out, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(MedianFilterByte(a));
    DeleteByteMatrix(out);
}

// The convolution of the double field with the k x k kernel, k the
// benchmark's first argument, on the pool's threads as they are set.
inline void TimeConvolveDouble(benchmark::State& state)
{
    const int k = int(state.range(0));
    std::vector<double> kernel = Kernel(k);
    double** out = NewDoubleMatrix(kSize, kSize);
    FilterArgs<double> a = ConvolutionOf(DoubleField(), out, kernel, k);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvolveDouble(a));
    DeleteDoubleMatrix(out);
}

} // namespace filterdata
