#pragma once

// The configurations the benchmarks share: the seed-4 throw of all 160000
// spheres, of which spheres 1..N get the radius factor x the critical radius
// for N, counted at the depth the program chooses.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "clusters/model_context.h"
#include "model/index_list.h"
#include "model/sphere.h"
#include "platform/program_model.h"

namespace glomeran {

struct Config {
    int32_t N = 0;
    double factor = 0.0;
    double R = 0.0;
    int32_t depth = 0;
};

// The benchmarks count in the program's own model (programModel()), with
// its workspace grown before main.

// Arguments: N and the radius factor in percent.
Config configOf(const benchmark::State& state);
// Throws the 160000 spheres from seed 4 (once per process) and gives
// spheres 1..N the radius R.
void prepareSpheres(const Config& c);
IndexList allSpheres(int32_t N);
// One full count of a counting run, with the cluster sizes stored.
void countOnce(const Config& c, const IndexList& all);

} // namespace glomeran
