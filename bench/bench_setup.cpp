/*
 * Turns benchmark arguments into a configuration and readies the shared program model for it;
 * prepareSpheres must run before countOnce, which counts whatever centres the model holds.
 */
#include "bench_setup.h"

#include "clusters/count_pass.h"
#include "model/depth.h"
#include "model/params.h"
#include "model/random.h"

namespace glomeran {

Config configOf(const benchmark::State& state)
{
    Config c;
    c.N = static_cast<int32_t>(state.range(0));
    c.factor = static_cast<double>(state.range(1)) / 100.0;
    c.R = c.factor * criticalRadius(c.N, 1.0f, 3);
    c.depth = subdivisionDepth(3, c.N, c.R);
    return c;
}

void prepareSpheres(const Config& c)
{
    // Later calls change only the radii, so a benchmark that moves the centres must restore the
    // seed-4 throw itself.
    static bool thrown = false;
    if (!thrown) {
        resetCentres(programModel().spheres, 0, MAX_SPHERES, 3);
        seedGenerator(4);
        throwSpheres(programModel().spheres, 1, MAX_SPHERES);
        thrown = true;
    }
    setRadii(programModel().spheres, 1, c.N, c.R);
}

IndexList allSpheres(int32_t N)
{
    IndexList all;
    appendRange(all, N);
    return all;
}

void countOnce(const Config& c, const IndexList& all)
{
    countSpheres(programModel(), all, c.N, c.R);
}

} // namespace glomeran
