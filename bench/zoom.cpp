// Speed of the zoom window's magnification: a 601 x 601 area of display
// bytes magnified by an integer factor (ByteField::Zoom), which the zoom
// window runs each time it reads its view from the source.  The figure of
// merit is the time per call; the factor is the benchmark's argument.
//
// Yardstick in pairs (see pairs.h): the same magnification by a plain loop
// over the new pixels, each read from its source pixel, into a new block
// of the same size.
#include "bench/pairs.h"
#include "data/bytefield.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kArea = 601;

const ByteField& Area()
{
    static ByteField area = [] {
        ByteField f(kArea, kArea, false);
        for (int y = 0; y < kArea; ++y)
            for (int x = 0; x < kArea; ++x)
                f.rows[y][x] = (unsigned char)((x * 7 + y * 3) ^ (x >> 4));
        return f;
    }();
    return area;
}

void ZoomVsPlainLoop(benchmark::State& state)
{
    const int n = int(state.range(0));
    const ByteField& area = Area();
    ByteField field;
    TimedSide program{[&] { field = area.Copy(); },
                      [&] {
                          field.Zoom(n, n, false);
                          benchmark::DoNotOptimize(field.rows[0]);
                      }};
    TimedSide plain{nullptr, [&] {
                        const size_t w = size_t(kArea) * n, h = size_t(kArea) * n;
                        std::unique_ptr<unsigned char[]> out(new unsigned char[w * h]);
                        for (size_t y = 0; y < h; ++y) {
                            const unsigned char* from = area.rows[y / n];
                            unsigned char* to = out.get() + y * w;
                            for (size_t x = 0; x < w; ++x)
                                to[x] = from[x / n];
                        }
                        benchmark::DoNotOptimize(out.get());
                    }};
    RunPair(state, program, plain);
}

} // namespace

BENCHMARK(ZoomVsPlainLoop)->Arg(2)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
