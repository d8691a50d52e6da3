// Speed of the branch-cut unwrapping of a 1024 x 1024 wrapped phase of
// about 40 fringes with noise, which gives about a thousand residues: the
// whole road (residues, cuts, flood integration) for each pairing.  The
// counters show the residues found and the sum of squared cut lengths.
//
// Yardstick: the reliability-sorting unwrapper of scikit-image
// (skimage.restoration.unwrap_phase) takes about half a second on the
// same field.
//
// The unwrapping writes "floodmask.msk" into the current folder, so the
// program runs in a temporary folder of its own.
#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "data/bytefield.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kSize = 1024;
const double kNoise = 1.52;  // uniform noise of +-kNoise radians

// A value in -1..1 that depends on the pixel alone, the same on every run.
double Noise(int x, int y)
{
    unsigned s = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
    s = s * 1664525u + 1013904223u;
    s ^= s >> 13;
    s = s * 1664525u + 1013904223u;
    s ^= s >> 16;
    return double(s >> 8) / double(1u << 23) - 1.0;
}

DoubleField& NoisyPhase()
{
    static DoubleField field;
    if (field.IsEmpty()) {
        field.Create(kSize, kSize, false);
        const double c = 0.5 * (kSize - 1), k = 250.0 / (double(kSize) * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double phase = k * ((x - c) * (x - c) + (y - c) * (y - c)) + 0.05 * x +
                               kNoise * Noise(x, y);
                field.rows[y][x] = std::atan2(std::sin(phase), std::cos(phase));
            }
        field.kind = KIND_PHASE_MOD_2PI;
    }
    return field;
}

enum Pairing { NEAREST, LOCAL, GLOBAL };

void Unwrap(benchmark::State& state, Pairing pairing)
{
    InitFloatingPoint();
    const DoubleField& f = NoisyPhase();
    ByteArray mask((kSize * kSize + 7) / 8, true);
    IntField start(2, 1, false, 0);
    start.rows[0][0] = start.rows[0][1] = 2;
    DoubleArray value(0.0, 1);
    int plus = 0, minus = 0, border = 0;
    f.CountResidues(mask, 0.0, plus, minus, border);
    int error = 0, sum = 0;
    for (auto _ : state) {
        double rms, perValid;
        ByteField residues;
        ByteArray cuts;
        DoubleField r;
        switch (pairing) {
        case NEAREST:
            r = f.UnwrapBranchCutNearest(mask, start, kSize / 2, kSize / 2, value, 0.0, 1e-12,
                                         false, false, false, error, sum, rms, perValid,
                                         residues, cuts);
            break;
        case LOCAL:
            r = f.UnwrapBranchCutLocalMatching(mask, start, value, 3, 1, 0.0, 1e-12, false,
                                               false, false, error, sum, rms, perValid,
                                               residues, cuts, nullptr);
            break;
        case GLOBAL:
            r = f.UnwrapBranchCutMatching(mask, start, value, 1, 0, 4, 0.0, 1e-12, false, false,
                                          false, error, sum, rms, perValid, residues, cuts,
                                          nullptr);
            break;
        }
        benchmark::DoNotOptimize(r.rows);
    }
    if (error)
        state.SkipWithError("unwrapping failed");
    state.counters["residues"] = plus + minus;
    state.counters["sum_d2"] = sum;
}

void Nearest(benchmark::State& state)
{
    Unwrap(state, NEAREST);
}
void LocalMatching(benchmark::State& state)
{
    Unwrap(state, LOCAL);
}
void GlobalMatching(benchmark::State& state)
{
    Unwrap(state, GLOBAL);
}

} // namespace

BENCHMARK(Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(LocalMatching)->Unit(benchmark::kMillisecond);
BENCHMARK(GlobalMatching)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::string folder = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                         "/fenk-bench-XXXXXX";
    char previous[4096];
    if (!mkdtemp(&folder[0]) || !getcwd(previous, sizeof previous) || chdir(folder.c_str()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove("floodmask.msk");
    int back = chdir(previous);
    rmdir(folder.c_str());
    return back;
}
