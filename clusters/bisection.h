#pragma once

#include <cstdint>

#include "clusters/cluster_table.h"
#include "clusters/fast_search.h"
#include "clusters/model_context.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

// Counts the clusters of the listed spheres of the model (clno 0, entries
// 0..N of the table empty) by cutting the cube L times along directions 3,
// 2, 1. Returns K; the clusters are 1..K and biggest is the largest size.
int32_t findClusters(int32_t L, const ModelContext& model, const IndexList& all, int32_t& biggest);

// The search of findClusters cell by cell, the route it takes for what
// fastSearch declines; all must not be empty. The count comes out as
// fastSearch gives it, total being the members of the entries 1..K.
FastCount cellByCellSearch(int32_t L, Sphere* spheres, const IndexList& all, Cluster* table);

int32_t labelCell(Sphere* spheres, const IndexList& list, float lo, float hi, float lo0, float hi0, int32_t level,
                  int32_t levels, int32_t k, Cluster* table, int32_t first);

// Spheres with component k below x to lower, the others to upper; order kept.
void partitionAt(const Sphere* spheres, const IndexList& list, IndexList& lower, IndexList& upper, float x, int32_t k);

// Sum of the member counts of the entries first..last; biggest the largest.
int32_t clusterStatistics(const Cluster* table, int32_t first, int32_t last, int32_t& biggest);

} // namespace glomeran
