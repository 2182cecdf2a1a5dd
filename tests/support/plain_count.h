#pragma once

// The count and the spanning detection written step by step, list by list,
// exactly as the program first did them. The tests hold the production
// count against it: every number, every member list in its order, every
// direction bit and every error exit must come out the same.

#include <cstdint>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

int32_t plainFindClusters(int32_t L, Sphere* spheres, const IndexList& all, Cluster* table,
                          int32_t& biggest);

int32_t plainCountCell(Sphere* spheres, const IndexList& list, float lo, float hi, float lo0, float hi0,
                       int32_t level, int32_t levels, int32_t k, Cluster* table, int32_t first);

void plainPartitionAt(const Sphere* spheres, const IndexList& list, IndexList& lower, IndexList& upper,
                      float x, int32_t k);
int32_t plainClusterStatistics(const Cluster* table, int32_t first, int32_t last, int32_t& biggest);

int32_t plainLabelLeaf(Sphere* spheres, const IndexList& list, int32_t first);

int32_t plainCombine(Sphere* spheres, const IndexList& lower, const IndexList& upper, Cluster* table,
                     int32_t first, int32_t mid, int32_t end, float x, int32_t k);
void plainSelectSlab(const Sphere* spheres, const IndexList& source, IndexList& target, float cut,
                     double width, int32_t signedDirection);

void plainFileIntoClusters(const Sphere* spheres, const IndexList& list, Cluster* table);
void plainRelabel(Sphere* spheres, const IndexList& list, int32_t v);
void plainStoreClusterSizes(Sphere* spheres, const IndexList& list, const Cluster* table);

int32_t plainSpanningInDirection(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k,
                                 float lo, float hi, double width);
void plainCollectClusterNumbers(const Sphere* spheres, const IndexList& list, IndexList& out);
int32_t plainCommonNumbers(const IndexList& a, const IndexList& b, IndexList& out);
void plainMarkSpanningClusters(const Sphere* spheres, const IndexList& members, float lo, float hi,
                               double width, int32_t d, Cluster* table);
void plainMarkSpanningInUnitCube(const Sphere* spheres, const IndexList& all, Cluster* table, int32_t N,
                                 double R);

// The count of a counting run: depth, labels cleared, entries 0..N reset,
// the search and the stored sizes; returns K and sets biggest.
int32_t plainCountSpheres(Sphere* spheres, const IndexList& all, Cluster* table, int32_t N, double R,
                          int32_t& biggest);

} // namespace glomeran
