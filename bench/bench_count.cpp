// The count, the spanning detection and what the count is held to: the
// union-find yardstick and the cell-by-cell route.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_setup.h"
#include "clusters/bisection.h"
#include "clusters/cluster_table.h"
#include "clusters/count_pass.h"
#include "model/depth.h"
#include "model/random.h"
#include "spanning/spanning.h"
#include "support/union_find_count.h"

using namespace glomeran;

namespace {

void BM_Throw160000(benchmark::State& state)
{
    Sphere* spheres = programModel().spheres;
    resetCentres(spheres, 0, MAX_SPHERES, 3);
    for (auto _ : state) {
        seedGenerator(4);
        throwSpheres(spheres, 1, MAX_SPHERES);
        benchmark::ClobberMemory();
    }
    state.counters["N"] = MAX_SPHERES;
}

using SearchFunction = int32_t (*)(int32_t, const ModelContext&, const IndexList&, int32_t&);

// One count of spheres 1..N of the seed-4 throw; labels and table are
// cleared outside the timed part.
void timeSearch(benchmark::State& state, SearchFunction search)
{
    const Config c = configOf(state);
    prepareSpheres(c);
    const IndexList all = allSpheres(c.N);
    const ModelContext m = programModel();
    int32_t K = 0;
    int32_t biggest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setClusterNumbers(m.spheres, 1, c.N, 0);
        resetClusters(m.table, c.N);
        state.ResumeTiming();
        K = search(c.depth, m, all, biggest);
        benchmark::DoNotOptimize(K);
    }
    state.counters["L"] = c.depth;
    state.counters["K"] = K;
    state.counters["biggest"] = biggest;
}

void BM_FindClusters(benchmark::State& state)
{
    timeSearch(state, findClusters);
}

// What glomeran-batch reports as count_ms: a whole count of a counting run
// (depth, labels and entries cleared, the search, the stored sizes), the
// previous count's member lists freed included. Between the counts, as in
// the batch tool's passes and the throw loop, spheres 1..N are thrown anew
// and their spanning clusters found (not timed).
void BM_CountSpheres(benchmark::State& state)
{
    const Config c = configOf(state);
    prepareSpheres(c);
    const ModelContext m = programModel();
    seedGenerator(4);
    throwSpheres(m.spheres, 1, MAX_SPHERES);
    const IndexList all = allSpheres(c.N);
    int32_t K = 0;
    for (auto _ : state) {
        K = countSpheres(m, all, c.N, c.R).clusters;
        benchmark::DoNotOptimize(K);
        state.PauseTiming();
        markSpanningInUnitCube(m.spheres, all, m.table, c.N, c.R);
        throwSpheres(m.spheres, 1, c.N);
        state.ResumeTiming();
    }
    state.counters["K"] = K;
    // The other benchmarks count the seed-4 throw.
    seedGenerator(4);
    throwSpheres(m.spheres, 1, MAX_SPHERES);
}

// The route of the inputs the fast search declines.
int32_t cellByCell(int32_t L, const ModelContext& m, const IndexList& all, int32_t& biggest)
{
    const FastCount count = cellByCellSearch(L, m.spheres, all, m.table);
    biggest = count.biggest;
    return count.next - 1;
}

void BM_CellByCell(benchmark::State& state)
{
    timeSearch(state, cellByCell);
}

// The yardstick: the partition alone, by union-find over a cell grid.
void BM_UnionFindCount(benchmark::State& state)
{
    const Config c = configOf(state);
    prepareSpheres(c);
    static UnionFindWorkspace w;
    const Sphere* spheres = programModel().spheres;
    unionFindCount(spheres, c.N, w);
    int32_t K = 0;
    for (auto _ : state) {
        K = unionFindCount(spheres, c.N, w).clusters;
        benchmark::DoNotOptimize(K);
    }
    state.counters["K"] = K;
}

using SpanningFunction = void (*)(const Sphere*, const IndexList&, Cluster*, int32_t, double);

// The spanning detection of a counting run after one count.
void timeSpanning(benchmark::State& state, SpanningFunction mark)
{
    const Config c = configOf(state);
    prepareSpheres(c);
    const IndexList all = allSpheres(c.N);
    countOnce(c, all);
    const ModelContext m = programModel();
    for (auto _ : state) {
        mark(m.spheres, all, m.table, c.N, c.R);
        benchmark::ClobberMemory();
    }
}

void BM_Spanning(benchmark::State& state)
{
    timeSpanning(state, markSpanningInUnitCube);
}

void countGrid(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {2500, 20000, 160000})
        for (int64_t f : {25, 100, 200})
            b->Args({n, f});
}

} // namespace

BENCHMARK(BM_Throw160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindClusters)->Apply(countGrid)->ArgNames({"N", "f%"})->Unit(benchmark::kMillisecond);
// Far above the critical radius: every factor the batch tool takes.
BENCHMARK(BM_FindClusters)
    ->ArgsProduct({{2500, 20000, 160000}, {250, 300, 400, 500, 600, 700, 800, 900, 1000}})
    ->ArgNames({"N", "f%"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountSpheres)
    ->Args({160000, 25})
    ->Args({160000, 100})
    ->Args({160000, 200})
    ->ArgNames({"N", "f%"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionFindCount)->Apply(countGrid)->ArgNames({"N", "f%"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellByCell)->Apply(countGrid)->ArgNames({"N", "f%"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spanning)->Apply(countGrid)->ArgNames({"N", "f%"})->Unit(benchmark::kMillisecond);
