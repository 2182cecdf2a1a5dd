// The research runs' count and threshold sweep, each on fresh passes of a
// series (the throw is outside the timed part).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/params.h"
#include "research/cluster_count.h"
#include "research/run.h"
#include "research/series.h"
#include "research/thresholds.h"

namespace {

Boundary boundaryOf(int64_t arg)
{
    return arg == 0 ? Boundary::Free : Boundary::Periodic;
}

std::vector<Centre> passOf(int32_t N, uint64_t pass, Boundary b)
{
    std::vector<Centre> c;
    throwPass(GeneratorKind::Classic, 4, pass, N, c);
    if (b == Boundary::Periodic)
        wrapIntoUnitCube(c);
    return c;
}

// Arguments: N, the radius factor in percent, free (0) or periodic (1).
void BM_ResearchCount(benchmark::State& state)
{
    const auto N = static_cast<int32_t>(state.range(0));
    const double R = static_cast<double>(state.range(1)) / 100.0 * criticalRadius(N, 1.0f, 3);
    const Boundary b = boundaryOf(state.range(2));
    CountWorkspace ws;
    uint64_t pass = 2;
    std::vector<Centre> c = passOf(N, pass, b);
    int32_t K = 0;
    for (auto _ : state) {
        K = countClusters(c, R, b, ws).clusters;
        benchmark::DoNotOptimize(K);
        state.PauseTiming();
        c = passOf(N, ++pass, b);
        state.ResumeTiming();
    }
    state.counters["K"] = K;
}

// Arguments: N, free (0) or periodic (1).
void BM_ResearchThresholds(benchmark::State& state)
{
    const auto N = static_cast<int32_t>(state.range(0));
    const Boundary b = boundaryOf(state.range(1));
    ThresholdWorkspace ws;
    uint64_t pass = 2;
    std::vector<Centre> c = passOf(N, pass, b);
    double attempts = 0;
    double restarts = 0;
    double passes = 0;
    for (auto _ : state) {
        const Thresholds t = findThresholds(c, b, ws);
        benchmark::DoNotOptimize(t);
        attempts += ws.stages;
        restarts += ws.restarted;
        passes += 1;
        state.PauseTiming();
        c = passOf(N, ++pass, b);
        state.ResumeTiming();
    }
    state.counters["stages"] = attempts / passes;
    state.counters["restarts"] = restarts / passes;
}

void researchGrid(benchmark::internal::Benchmark* b)
{
    for (int64_t boundary : {0, 1})
        for (int64_t n : {2500, 20000, 160000})
            for (int64_t f : {25, 100, 200})
                b->Args({n, f, boundary});
}

} // namespace

BENCHMARK(BM_ResearchCount)->Apply(researchGrid)->ArgNames({"N", "f%", "periodic"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResearchThresholds)
    ->ArgsProduct({{2500, 20000, 160000}, {0, 1}})
    ->ArgNames({"N", "periodic"})
    ->Unit(benchmark::kMillisecond);

namespace {

// Whole passes of a research run (throw, count or sweep), on 1 or more
// threads: the passes per second of glomeran-batch without its output.
// Arguments: N, jobs, counts (0) or thresholds (1).
void BM_ResearchPasses(benchmark::State& state)
{
    RunPlan plan;
    plan.spheres = static_cast<int32_t>(state.range(0));
    plan.jobs = static_cast<int32_t>(state.range(1));
    plan.thresholds = state.range(2) != 0;
    plan.radii = {criticalRadius(plan.spheres, 1.0f, 3)};
    // Enough passes that every thread has work for a while.
    plan.passes = static_cast<uint64_t>(std::max<int64_t>(4 * state.range(1), 2000000 / state.range(0)));
    uint64_t passes = 0;
    for (auto _ : state) {
        runPasses(
            plan, [](PassResult&) { return true; }, [](uint64_t) {});
        passes += plan.passes;
        plan.firstPass += plan.passes;
    }
    state.counters["passes_per_s"] = benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ResearchPasses)
    ->ArgsProduct({{2500, 20000, 160000}, {1, 8}, {0, 1}})
    ->ArgNames({"N", "jobs", "thresholds"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
