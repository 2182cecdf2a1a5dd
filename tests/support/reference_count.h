#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/sphere.h"

namespace glomeran {

// An independent count of spheres 1..N: union-find over a uniform grid of
// cells at least one sphere diameter wide, with the same strict overlap test.
struct ReferencePartition {
    // Indexed by sphere number 1..N (entry 0 unused): the smallest sphere
    // number of the sphere's cluster, and the cluster's size.
    std::vector<int32_t> smallest;
    std::vector<int32_t> size;
    int32_t clusters = 0;
    int32_t biggest = 0;
};

ReferencePartition referenceCount(const Sphere* spheres, int32_t N);

// Per direction 1..3 (index k - 1): the clusters, named by their smallest
// sphere number, ascending, that have a sphere with component k below
// (float)(0 + R) and one at or above (float)(1 - R).
std::array<std::vector<int32_t>, 3> referenceSpanning(const Sphere* spheres, int32_t N, double R,
                                                      const ReferencePartition& partition);

// The same canonical form read from a count: the smallest member of the
// cluster that each sphere's clno names.
std::vector<int32_t> canonicalFromLabels(const Sphere* spheres, int32_t N);

} // namespace glomeran
