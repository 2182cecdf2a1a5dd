// The research runs' count and threshold sweep, each on fresh passes of a
// series (the throw is outside the timed part).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "model/params.h"
#include "research/cluster_count.h"
#include "research/run.h"
#include "research/series.h"
#include "research/thresholds.h"

using namespace glomeran;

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

// Every radius factor the batch tool takes above 2, against 2 itself.
void highFactors(benchmark::internal::Benchmark* b)
{
    for (int64_t boundary : {0, 1})
        for (int64_t n : {2500, 20000, 160000})
            for (int64_t f : {200, 250, 300, 400, 500, 600, 700, 800, 900, 1000})
                b->Args({n, f, boundary});
}

} // namespace

BENCHMARK(BM_ResearchCount)
    ->Apply(highFactors)
    ->ArgNames({"N", "f%", "periodic"})
    ->Name("BM_ResearchCountHigh")
    ->Unit(benchmark::kMillisecond);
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

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The peak resident memory of glomeran-batch itself on one large periodic
// pass, counted or swept, as the kernel reports it for the child process.
// Arguments: N, counts (0) or thresholds (1).
void BM_LargeRunPeakMemory(benchmark::State& state)
{
    const std::string n = std::to_string(state.range(0));
    std::vector<std::string> args = {
        GLOMERAN_BATCH_BINARY, "--generator", "mt19937_64", "--boundary", "periodic", "--spheres", n, "--quiet"};
    if (state.range(1) != 0)
        args.push_back("--thresholds");
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("glomeran-batch failed");
        peakKb = usage.ru_maxrss;
    }
    const double bytes = static_cast<double>(peakKb) * 1024.0;
    state.counters["peak_MB"] = bytes / 1e6;
    // The budget is 64 bytes per sphere above 50 MB.
    state.counters["bytes_per_sphere_above_50MB"] = (bytes - 50e6) / static_cast<double>(state.range(0));
}

// The time per sphere of one pass at large N, to see it grow with N no
// faster than the memory hierarchy makes it. Arguments: N, counts (0) or
// thresholds (1); periodic, mt19937_64.
void BM_LargeRunCost(benchmark::State& state)
{
    RunPlan plan;
    plan.spheres = static_cast<int32_t>(state.range(0));
    plan.generator = GeneratorKind::Mt19937_64;
    plan.boundary = Boundary::Periodic;
    plan.thresholds = state.range(1) != 0;
    plan.radii = {criticalRadius(plan.spheres, 1.0f, 3)};
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runPasses(
            plan, [](PassResult&) { return true; }, [](uint64_t) {});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++plan.firstPass;
    }
    state.counters["ns_per_sphere"] = seconds * 1e9 /
                                      (static_cast<double>(plan.spheres) * static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_LargeRunPeakMemory)
    ->ArgsProduct({{1000000, 4000000, 16777216}, {0, 1}})
    ->ArgNames({"N", "thresholds"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeRunCost)
    ->ArgsProduct({{100000, 1000000, 4000000, 16777216}, {0, 1}})
    ->ArgNames({"N", "thresholds"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
