#pragma once

#include <cstdint>
#include <vector>

#include "model/sphere.h"

namespace glomeran {

// The yardstick of the count benchmarks: a single-thread union-find over a
// padded grid of cells about one diameter wide, with the strict overlap test
// of spheresOverlap (float differences, double squares and sum). It finds
// the partition only, with none of the numbering or list order of
// findClusters, and allocates nothing once its workspace has grown to N.
struct UnionFindWorkspace {
    // By grid slot, in cell order; a few slots beyond the last sphere so
    // that a block of four tests may read past the end of a range.
    std::vector<float> x, y, z;
    std::vector<double> radius;
    std::vector<int32_t> parent;
    std::vector<int32_t> size;
    std::vector<int32_t> hits;
    // By sphere number: its cell, then its slot.
    std::vector<int32_t> slotOf;
    std::vector<int32_t> start; // per padded cell, and one more
};

struct UnionFindResult {
    int32_t clusters = 0;
    int32_t biggest = 0;
};

// Spheres 1..N (N >= 0), all of the first sphere's dimension (1 to 3), with
// finite centres and radii.
UnionFindResult unionFindCount(const Sphere* spheres, int32_t N, UnionFindWorkspace& w);

// After unionFindCount: per sphere number 1..N (entry 0 unused), the smallest
// sphere number of its cluster.
std::vector<int32_t> unionFindSmallest(UnionFindWorkspace& w, int32_t N);

} // namespace glomeran
