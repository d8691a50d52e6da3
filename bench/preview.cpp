// Speed of the live preview of the display dialogs: a trial palette
// applied to a 4096 x 4096 rectangle of display bytes into the RGB backing
// store, the step that runs on every slider move.  The figure of merit is
// the time per call.
//
// Yardstick in pairs (see pairs.h), where OpenCV is installed
// (libopencv-dev): cv::cvtColor (GRAY2RGB) followed by cv::LUT with a
// 3-channel table on the same bytes, timed together, on one thread.  The
// program itself never uses OpenCV.
#include "bench/pairs.h"
#include "data/bytefield.h"
#include "data/palette.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef FENK_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

const int kSize = 4096;

// An interferogram's display bytes with camera noise.
ByteField& Display()
{
    static ByteField display = [] {
        std::mt19937 gen(11);
        std::uniform_int_distribution<int> noise(-6, 6);
        ByteField f(kSize, kSize, false);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int v = 128 + ((x * 7 + y * 3) % 180) - 90 + noise(gen);
                f.rows[y][x] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        return f;
    }();
    return display;
}

// The trial palette of a brightness move.
const unsigned char* TrialPalette()
{
    static unsigned char palette[PALETTE_SIZE];
    Palette::Copy(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY));
    Palette::Shift(palette, 37);
    return palette;
}

TimedSide ProgramPreview(std::vector<unsigned char>& store)
{
    return {nullptr, [&store] {
                MapThroughPalette(TrialPalette(), Display(), PixelRect{0, 0, kSize - 1, kSize - 1},
                                  store.data());
                benchmark::DoNotOptimize(store.data());
            }};
}

void Preview(benchmark::State& state)
{
    std::vector<unsigned char> store(3 * size_t(kSize) * kSize);
    TimedSide program = ProgramPreview(store);
    for (auto _ : state)
        program.run();
}

#ifdef FENK_BENCH_OPENCV
void PreviewVsOpenCvLut(benchmark::State& state)
{
    cv::setNumThreads(1);
    std::vector<unsigned char> store(3 * size_t(kSize) * kSize);
    const unsigned char* palette = TrialPalette();
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec3b>(0, i) = cv::Vec3b(palette[1 + i], palette[257 + i], palette[513 + i]);
    cv::Mat src(kSize, kSize, CV_8UC1, Display().rows[0]);
    cv::Mat rgb, dst;
    RunPair(state, ProgramPreview(store), {nullptr, [&] {
                                                cv::cvtColor(src, rgb, cv::COLOR_GRAY2RGB);
                                                cv::LUT(rgb, table, dst);
                                            }});
}
#endif

} // namespace

BENCHMARK(Preview)->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_OPENCV
BENCHMARK(PreviewVsOpenCvLut)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK_MAIN();
