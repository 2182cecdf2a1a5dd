#pragma once

// The research runs' cluster count: every overlapping pair of the cell grid
// joined by a union-find, with free or periodic boundaries. Spheres overlap
// as in the viewer (squared distance of the float centre differences, in
// double, below (2R)^2); periodic distances are minimum images. The
// partition is that of the viewer's count; the numbering is not (see
// clusterLabels).

#include <cstdint>
#include <vector>

#include "research/boundary.h"
#include "research/cell_grid.h"
#include "research/union_find.h"

namespace glomeran {

struct ClusterCount {
    int32_t clusters = 0;
    int32_t biggest = 0;
    // Clusters that span (free) or wrap (periodic) in x, y, z.
    int32_t spanning[3] = {0, 0, 0};
    // The sum of size^2 over every cluster but one biggest.
    uint64_t secondMoment = 0;
};

struct SizeCount {
    int32_t size = 0;
    int64_t clusters = 0;
};

// Kept between counts so that a series allocates once.
struct CountWorkspace {
    CellGrid grid;
    SphereSets sets;
    std::vector<int32_t> scratch;
};

// Centres as wrapIntoUnitCube leaves them for periodic runs.
ClusterCount countClusters(const std::vector<Centre>& centres, double R, Boundary boundary, CountWorkspace& ws);

// Whether a count at R goes through cells in which every two spheres
// overlap (dense configurations, far above the threshold).
bool countsDensely(double R, int32_t N, Boundary boundary);

// Of the last count: the number of clusters of every size, by increasing size.
void clusterSizes(CountWorkspace& ws, std::vector<SizeCount>& out);

// Of the last count, per sphere in the caller's order: its cluster, numbered
// 1..K in the order of each cluster's first sphere, and the cluster's size.
void clusterLabels(CountWorkspace& ws, std::vector<int32_t>& cluster, std::vector<int32_t>& size);

} // namespace glomeran
