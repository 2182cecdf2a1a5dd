#pragma once

#include <cstdint>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

inline constexpr int32_t MAX_DIRECTIONS = 31;

// Appends to out, ascending and once each, the clusters among members that
// touch both faces lo and hi of direction k; returns how many.
int32_t spanningInDirection(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k, float lo,
                            float hi, double width);

// Appends the clno of each listed sphere to out, then sorts out and drops
// repeats.
void collectClusterNumbers(const Sphere* spheres, const IndexList& list, IndexList& out);

// Appends the numbers standing in both ascending, repeat-free lists.
int32_t commonNumbers(const IndexList& a, const IndexList& b, IndexList& out);

// Sets bit k-1 of dirbits in every cluster that spans direction k, k = 1..d.
void markSpanningClusters(const Sphere* spheres, const IndexList& members, float lo, float hi, double width, int32_t d,
                          Cluster* table);

void markDirection(Cluster* table, const IndexList& clusters, int32_t k);

// The spanning detection of a counting run: dirbits of entries 0..N cleared,
// then every direction of the three marked for the unit cube and radius R.
void markSpanningInUnitCube(const Sphere* spheres, const IndexList& all, Cluster* table, int32_t N, double R);

} // namespace glomeran
