#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

// One entry per cluster number: the directions it spans (bit k-1 for
// direction k) and the numbers of its spheres.
struct Cluster {
    int32_t dirbits = 0;
    IndexList members;

    Cluster() = default;
    // Members with their nodes from the given resource.
    explicit Cluster(std::pmr::memory_resource* nodes) : members(nodes) {}

    void setDirbits(int32_t value) { dirbits = value; }
    bool spans() const { return dirbits != 0; }
    // k in 1..31.
    void addDirection(int32_t k) { dirbits |= static_cast<int32_t>(1u << (k - 1)); }
};

// Exchanges direction bits and member lists, element order kept.
void swapClusters(Cluster& a, Cluster& b);

inline constexpr int32_t CLUSTER_TABLE_SIZE = MAX_SPHERES + 1;

class MemberPool;

// 160001 entries indexed by cluster number 0..160000; a search over N
// spheres never uses a number above N. Their member lists take their nodes
// from the pool (member_pool.h), which is given room for one node per
// sphere at once; it must outlive the entries. On lack of memory a message
// and exit status 1.
std::vector<Cluster> createClusterTable(MemberPool& pool);

// Entries 0..n: members emptied and dirbits 0; nothing for n < 0.
void resetClusters(Cluster* table, int32_t n);
// Entries 0..n: dirbits 0, members untouched.
void clearDirbits(Cluster* table, int32_t n);
// Appends 1..count behind what the list holds.
void appendRange(IndexList& list, int32_t count);
// Each listed sphere to the back of the entry its clno names.
void fileIntoClusters(const Sphere* spheres, const IndexList& list, Cluster* table);
void relabel(Sphere* spheres, const IndexList& list, int32_t v);
// clsize = member count of the sphere's cluster.
void storeClusterSizes(Sphere* spheres, const IndexList& list, const Cluster* table);

} // namespace glomeran
