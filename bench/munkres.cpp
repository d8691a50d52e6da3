// Speed of the assignment on square matrices of random int costs, as the
// global residue pairing builds them (squared distances, up to a million).
#include "processing/fields/munkres.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void MunkresRandom(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::mt19937 gen {unsigned(n)};
    std::uniform_int_distribution<int> value(0, 1000000);
    std::vector<int> block(size_t(n) * size_t(n), 0);
    for (int& v : block)
        v = value(gen);
    std::vector<const int*> rows(size_t(n), nullptr);
    for (int i = 0; i < n; ++i)
        rows[size_t(i)] = block.data() + size_t(i) * size_t(n);
    std::vector<int> columns(size_t(n), -1);
    for (auto _ : state) {
        bool aborted = false;
        if (MunkresSolve(rows.data(), n, columns.data(), nullptr, &aborted) != 0)
            state.SkipWithError("assignment failed");
        benchmark::DoNotOptimize(columns.data());
    }
}

} // namespace

BENCHMARK(MunkresRandom)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
