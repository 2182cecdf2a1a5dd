#include "clusters/count_pass.h"

#include "clusters/bisection.h"
#include "model/depth.h"

namespace glomeran {

CountResult countSpheres(Sphere* spheres, const IndexList& all, Cluster* table, int32_t N, double R)
{
    CountResult result;
    result.depth = subdivisionDepth(3, N, R);
    setClusterNumbers(spheres, 1, N, 0);
    resetClusters(table, N);
    result.clusters = findClusters(result.depth, spheres, all, table, result.biggest);
    storeClusterSizes(spheres, all, table);
    return result;
}

} // namespace glomeran
