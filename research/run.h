#pragma once

// A research run: passes of a series, each thrown once and counted at every
// radius (or swept for its critical radii), computed on several threads and
// handed back in pass order.

#include <cstdint>
#include <functional>
#include <vector>

#include "research/boundary.h"
#include "research/cluster_count.h"
#include "research/series.h"
#include "research/thresholds.h"

namespace glomeran {

inline constexpr int32_t MAX_JOBS = 256;

struct RunPlan {
    int32_t spheres = 2500;
    GeneratorKind generator = GeneratorKind::Classic;
    uint32_t seed = 4;
    uint64_t firstPass = 1;
    uint64_t passes = 1;
    Boundary boundary = Boundary::Free;
    std::vector<double> radii; // the radius of each row of a pass, in the order given
    bool thresholds = false;   // critical radii instead of counts
    bool sizes = false;        // keep each row's cluster sizes
    int32_t jobs = 1;
};

struct RowResult {
    double radius = 0.0;
    ClusterCount count;
    double countMs = 0.0; // the count, spanning included
    double passMs = 0.0;  // the throw and this row's count
    std::vector<SizeCount> sizes;
};

struct PassResult {
    uint64_t pass = 0;
    std::vector<RowResult> rows; // counting runs
    Thresholds thresholds;       // threshold runs
    double passMs = 0.0;         // threshold runs: the throw and the sweep
};

// The centres of one pass as the run uses them (periodic: modulo 1).
void centresOfPass(const RunPlan& plan, uint64_t pass, std::vector<Centre>& out);

// Runs every pass of the plan on plan.jobs threads. `deliver` is called on
// the calling thread for each pass in order, as soon as it and every pass
// before it are done; when it returns false the run stops. `idle` is
// called on the calling thread at least ten times a second with the number
// of passes delivered so far. Returns false when stopped by `deliver`. An
// exception thrown while computing a pass ends the run and is rethrown here.
bool runPasses(const RunPlan& plan, const std::function<bool(PassResult&)>& deliver,
               const std::function<void(uint64_t delivered)>& idle);

} // namespace glomeran
