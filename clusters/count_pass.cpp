/*
 * Makes a count independent of earlier ones on the same model by clearing old labels and table
 * entries before the search.
 */
#include "clusters/count_pass.h"

#include "clusters/bisection.h"
#include "model/depth.h"

namespace glomeran {

CountResult countSpheres(const ModelContext& model, const IndexList& all, int32_t N, double R)
{
    CountResult result;
    result.depth = subdivisionDepth(3, N, R);
    setClusterNumbers(model.spheres, 1, N, 0);
    resetClusters(model.table, N);
    result.clusters = findClusters(result.depth, model, all, result.biggest);
    // Needs the clno and member lists the search leaves behind.
    storeClusterSizes(model.spheres, all, model.table);
    return result;
}

} // namespace glomeran
