// Speed of the assignment on square matrices of random int costs, as the
// global residue pairing builds them (squared distances, up to a million),
// alone and paired (see pairs.h) with scipy's linear_sum_assignment on the
// same costs as doubles, scipy's own type, made before the timing.  Both
// must find the same assignment: the costs are random enough for the
// cheapest one to be unique, and a difference fails the benchmark.
#include "bench/pairs.h"
#include "bench/python.h"
#include "fieldkernels/munkres.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Costs {
    int n;
    std::vector<int> block;
    std::vector<const int*> rows;
    explicit Costs(int size) : n(size), block(size_t(size) * size_t(size)), rows(size_t(size))
    {
        std::mt19937 gen{unsigned(size)};
        std::uniform_int_distribution<int> value(0, 1000000);
        for (int& v : block)
            v = value(gen);
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = block.data() + size_t(i) * size_t(n);
    }
};

void MunkresRandom(benchmark::State& state)
{
    Costs costs(int(state.range(0)));
    std::vector<int> columns(size_t(costs.n), -1);
    for (auto _ : state) {
        bool aborted = false;
        if (MunkresSolve(costs.rows.data(), costs.n, columns.data(), nullptr, &aborted) != 0)
            state.SkipWithError("assignment failed");
        benchmark::DoNotOptimize(columns.data());
    }
}

#ifdef FENK_BENCH_PYTHON
void MunkresVsScipy(benchmark::State& state)
{
    Costs costs(int(state.range(0)));
    const int n = costs.n;
    std::vector<int> columns(size_t(n), -1), scipyColumns(size_t(n), -1);
    PythonYardstick scipy("n = " + std::to_string(n) + R"(
import scipy.optimize
cost = np.frombuffer(costs, dtype=np.int32).reshape(n, n).astype(np.float64)
chosen = np.frombuffer(columns, dtype=np.int32)
def run():
    rows, cols = scipy.optimize.linear_sum_assignment(cost)
    chosen[rows] = cols
)",
                          {{"costs", costs.block.data(), costs.block.size() * sizeof(int)},
                           {"columns", scipyColumns.data(), scipyColumns.size() * sizeof(int)}});
    if (!scipy.IsOk()) {
        state.SkipWithError(scipy.Error().c_str());
        return;
    }
    bool failed = false;
    RunPair(state,
            {nullptr,
             [&] {
                 bool aborted = false;
                 failed |= MunkresSolve(costs.rows.data(), n, columns.data(), nullptr, &aborted) != 0;
             }},
            {nullptr, [&] { failed |= !scipy.Run(); }});
    if (failed)
        state.SkipWithError("assignment failed");
    else if (columns != scipyColumns)
        state.SkipWithError("the assignments differ");
}
#endif

} // namespace

BENCHMARK(MunkresRandom)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
#ifdef FENK_BENCH_PYTHON
BENCHMARK(MunkresVsScipy)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
