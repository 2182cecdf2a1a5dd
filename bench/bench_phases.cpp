// The fast search phase by phase, at the configurations of the count
// benchmarks: milliseconds per count for each phase, as counters.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench_setup.h"
#include "clusters/search_state.h"

using namespace glomeran;

namespace {

// Runs the steps of the fast search one by one on the program's own workspace w. Each step takes
// what earlier ones left there, so their order is fixed.
void BM_CountPhases(benchmark::State& state)
{
    const Config c = configOf(state);
    prepareSpheres(c);
    const IndexList all = allSpheres(c.N);
    const ModelContext m = programModel();
    SearchWorkspace& w = *m.workspace;
    constexpr int32_t PHASES = 7;
    const char* names[PHASES] = {"1 gather", "2 paths", "3 pairs", "4 leaves", "5 crossing", "6 joins", "7 store"};
    double total[PHASES] = {};
    for (auto _ : state) {
        state.PauseTiming();
        // Labels and table entries from the previous iteration are cleared while the timer is
        // paused, and before the lap clock starts, so neither timing includes it.
        setClusterNumbers(m.spheres, 1, c.N, 0);
        resetClusters(m.table, c.N);
        state.ResumeTiming();
        using Clock = std::chrono::steady_clock;
        Clock::time_point t = Clock::now();
        int32_t phase = 0;
        // Charges the time since the previous lap to the next slot of total, then restarts the
        // clock. The body must call it exactly PHASES times per iteration: an eighth call would
        // write past the array.
        auto lap = [&] {
            const Clock::time_point now = Clock::now();
            total[phase++] += std::chrono::duration<double, std::milli>(now - t).count();
            t = now;
        };
        if (!gatherSpheres(w.g, m.spheres, all))
            state.SkipWithError("not gathered");
        lap();
        w.b.L = c.depth;
        bisect(w.g, w.b);
        lap();
        if (!findPairs(w.g, w.b, w.grid, w.sets, w.pairs))
            state.SkipWithError("no pairs");
        lap();
        leafClusters(w.grid, w.sets, w.clusters);
        lap();
        crossingKeys(w.b, w.grid, w.pairs, w.crossing, w.cache);
        // Sorting shares a lap with building the keys, so "5 crossing" covers both.
        sortCrossing(w);
        lap();
        replayJoins(w.b, w.crossing, w.clusters, w.nb);
        lap();
        FastCount count;
        benchmark::DoNotOptimize(storeClusters(w, m.spheres, m.table, count));
        lap();
    }
    // The totals are sums over the run; kAvgIterations divides them, so 30 ms over 10 iterations
    // shows as 3.
    for (int32_t p = 0; p < PHASES; ++p)
        state.counters[names[p]] = benchmark::Counter(total[p], benchmark::Counter::kAvgIterations);
    // Sizes left by the last iteration, not averages.
    state.counters["pairs across"] = static_cast<double>(w.pairs.size());
    state.counters["keys"] = static_cast<double>(w.crossing.size());
}

} // namespace

BENCHMARK(BM_CountPhases)
    ->Args({2500, 25})
    ->Args({2500, 100})
    ->Args({160000, 25})
    ->Args({160000, 100})
    ->Args({160000, 200})
    ->ArgNames({"N", "f%"})
    ->Unit(benchmark::kMillisecond);
