// Speed of the tomographic reconstructions and projections, each paired
// (see pairs.h) with its scikit-image counterpart where Python and
// scikit-image can be imported:
// - the convolution back-projection of 400 projections of 401 samples onto
//   a 401 x 401 grid, beside skimage.transform.iradon (ramp filter, linear
//   interpolation) of a 400 x 400 image's sinogram at 400 angles; target:
//   at most half its time;
// - the forward projection of a 401 x 401 field at 400 angles, beside
//   skimage.transform.radon of a 400 x 400 image at 400 angles; target:
//   at most half its time;
// - one ART iteration at S = p = 201 with 180 projections, beside one
//   skimage.transform.iradon_sart sweep of the same size; target: at most
//   its time.
//
// The back-projection and the forward projection run on one thread and on
// all of them (the argument "threads": 1 and ThreadCount(), which
// FENK_THREADS sets); the speed-up is the ratio of the two figures.
// scikit-image runs on one thread whatever the program does: the pairs on
// all threads set the program's every core against its one.  ART runs on
// one thread: its rays correct the grid one after another.
#include "bench/pairs.h"
#include "bench/python.h"
#include "bench/threads.h"
#include "base/containers.h"
#include "data/doublefield.h"
#include "data/tomodata.h"
#include "processing/oned/tomography.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// An ellipse phantom of value 1 in an S x S field with a smaller bright
// disc, in the field's frame.
std::vector<double> Phantom(int S)
{
    std::vector<double> f(size_t(S) * S, 0.0);
    const double hs = (S - 1) / 2.0;
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j) {
            double x = (j - hs) / hs, y = (hs - i) / hs;
            double v = x * x / 0.5 + y * y / 0.3 < 1 ? 1.0 : 0.0;
            if ((x - 0.2) * (x - 0.2) + y * y < 0.01)
                v += 2;
            f[size_t(i) * S + j] = v;
        }
    return f;
}

// The forward projection of the phantom at n equidistant angles, as a set.
void PhantomSet(TomoData& set, int S, int n)
{
    DoubleField field(S, S, false);
    std::vector<double> f = Phantom(S);
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            field.rows[i][j] = f[size_t(i) * S + j];
    DoubleArray noAngles;
    set = field.Projections(n, S, noAngles, nullptr);
}

struct ProgramConvolution {
    TomoData set;
    ProgramConvolution() { PhantomSet(set, 401, 400); }
    TimedSide Side()
    {
        return {nullptr, [this] {
                    DoubleField r(set.ConvolutionReconstruction(401, 1.0, 1, nullptr));
                    benchmark::DoNotOptimize(r.rows);
                }};
    }
};

void ConvolutionReconstruction(benchmark::State& state)
{
    PoolThreads threads(state.range(0));
    ProgramConvolution program;
    TimedSide side = program.Side();
    for (auto _ : state)
        side.run();
}
BENCHMARK(ConvolutionReconstruction)
    ->Apply(OneAndAllThreads)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

struct ProgramForward {
    const int S = 401, n = 400;
    double** field = nullptr;
    std::vector<double> angles;
    ProgramForward()
    {
        tMatrix(field, S, S);
        std::vector<double> f = Phantom(S);
        for (int i = 0; i < S; ++i)
            for (int j = 0; j < S; ++j)
                field[i][j] = f[size_t(i) * S + j];
        for (int i = 0; i < n; ++i)
            angles.push_back(i * kPi / n);
    }
    ~ProgramForward() { tFreeMatrix(field); }
    TimedSide Side()
    {
        return {nullptr, [this] {
                    double** r = ForwardProject(field, S, S, n, angles.data(), nullptr);
                    benchmark::DoNotOptimize(r);
                    tFreeMatrix(r);
                }};
    }
};

void ForwardProjection(benchmark::State& state)
{
    PoolThreads threads(state.range(0));
    ProgramForward program;
    TimedSide side = program.Side();
    for (auto _ : state)
        side.run();
}
BENCHMARK(ForwardProjection)->Apply(OneAndAllThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

struct ProgramART {
    const int S = 201, n = 180;
    TomoData set;
    DoubleField none;
    ProgramART() { PhantomSet(set, S, n); }
    TimedSide Side()
    {
        return {nullptr, [this] {
                    DoubleField r(set.ARTReconstruction(S, 1.0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1.0,
                                                        none, nullptr));
                    benchmark::DoNotOptimize(r.rows);
                }};
    }
};

void ARTIteration(benchmark::State& state)
{
    ProgramART program;
    TimedSide side = program.Side();
    for (auto _ : state)
        side.run();
}
BENCHMARK(ARTIteration)->Unit(benchmark::kMillisecond);

#ifdef FENK_BENCH_PYTHON
// The setup of a scikit-image yardstick on an n x n phantom image.
std::string Skimage(int n, int angles, const std::string& body)
{
    return "n = " + std::to_string(n) + "\nm = " + std::to_string(angles) + R"(
from skimage.transform import radon, iradon, iradon_sart
y, x = np.mgrid[0:n, 0:n]
x = (x - (n - 1) / 2) / ((n - 1) / 2)
y = ((n - 1) / 2 - y) / ((n - 1) / 2)
image = (x * x / 0.5 + y * y / 0.3 < 1).astype(np.float64)
image += 2.0 * ((x - 0.2) ** 2 + y * y < 0.01)
theta = np.arange(m) * 180.0 / m
)" + body;
}

void Pair(benchmark::State& state, TimedSide program, const std::string& setup)
{
    PythonYardstick skimage(setup, {});
    if (!skimage.IsOk()) {
        state.SkipWithError(skimage.Error().c_str());
        return;
    }
    RunPair(state, program, {nullptr, [&] { skimage.Run(); }});
}

void ConvolutionVsIradon(benchmark::State& state)
{
    PoolThreads threads(state.range(0));
    ProgramConvolution program;
    Pair(state, program.Side(), Skimage(400, 400, R"(
sinogram = radon(image, theta=theta, circle=True)
def run():
    iradon(sinogram, theta=theta, filter_name='ramp', interpolation='linear', circle=True)
)"));
}
BENCHMARK(ConvolutionVsIradon)
    ->Apply(OneAndAllThreads)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void ForwardProjectionVsRadon(benchmark::State& state)
{
    PoolThreads threads(state.range(0));
    ProgramForward program;
    Pair(state, program.Side(), Skimage(400, 400, R"(
def run():
    radon(image, theta=theta, circle=True)
)"));
}
BENCHMARK(ForwardProjectionVsRadon)
    ->Apply(OneAndAllThreads)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void ARTIterationVsSart(benchmark::State& state)
{
    ProgramART program;
    Pair(state, program.Side(), Skimage(201, 180, R"(
sinogram = radon(image, theta=theta, circle=True)
def run():
    iradon_sart(sinogram, theta=theta)
)"));
}
BENCHMARK(ARTIterationVsSart)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
