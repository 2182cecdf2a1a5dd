#pragma once

#include <cstdint>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

// The cluster search of findClusters by a faster route with exactly the
// same outcome: every clno, every member list in its order, K. It finds the
// overlapping pairs once through a grid, labels each leaf cell by
// union-find, and replays each cut's join on the pairs that cross it, in the
// order in which the cell-by-cell search meets them.
//
// It takes only inputs that satisfy the search's preconditions (each sphere
// listed once, all unlabelled, one common dimension 1..3, finite centres,
// radii >= 0, entries 1..N empty without direction bits) and whose
// pair counts stay moderate. Otherwise it returns false and has changed
// nothing, and the caller goes the cell-by-cell way. On success it returns
// true with next = K + 1, as labelCell would have, and what
// clusterStatistics would find in the entries 1..K, counted as they were
// filled. The workspace keeps its arrays from one search to the next.
struct FastCount {
    int32_t next = 0;
    int32_t biggest = 0;
    int32_t total = 0;
};
struct SearchWorkspace;
bool fastSearch(SearchWorkspace& workspace, int32_t L, Sphere* spheres, const IndexList& all, Cluster* table,
                FastCount& count);

} // namespace glomeran
