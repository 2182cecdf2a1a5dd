#include "clusters/cluster_table.h"

#include <cstdio>
#include <cstdlib>
#include <new>

void swapClusters(Cluster& a, Cluster& b)
{
    const int32_t bits = a.dirbits;
    a.dirbits = b.dirbits;
    b.dirbits = bits;
    a.members.swap(b.members);
}

Cluster* createClusterTable()
{
    Cluster* table = new (std::nothrow) Cluster[CLUSTER_TABLE_SIZE];
    if (table == nullptr) {
        std::fprintf(stderr, "glomeran: not enough memory for the %d cluster table entries\n",
                     CLUSTER_TABLE_SIZE);
        std::exit(1);
    }
    return table;
}

Cluster* ClusterTable = nullptr;

namespace {
struct ClusterTableInitializer {
    ClusterTableInitializer() { ClusterTable = createClusterTable(); }
} clusterTableInitializer __attribute__((init_priority(103)));
} // namespace

void resetClusters(Cluster* table, int32_t n)
{
    for (int32_t i = 0; i <= n; ++i) {
        table[i].members.clear();
        table[i].dirbits = 0;
    }
}

void clearDirbits(Cluster* table, int32_t n)
{
    for (int32_t i = 0; i <= n; ++i)
        table[i].dirbits = 0;
}

void appendRange(IndexList& list, int32_t count)
{
    for (int32_t i = 1; i <= count; ++i)
        list.push_back(i);
}

void fileIntoClusters(const Sphere* spheres, const IndexList& list, Cluster* table)
{
    for (int32_t s : list)
        table[spheres[s].clno].members.push_back(s);
}

void relabel(Sphere* spheres, const IndexList& list, int32_t v)
{
    for (int32_t s : list)
        spheres[s].clno = v;
}

void storeClusterSizes(Sphere* spheres, const IndexList& list, const Cluster* table)
{
    for (int32_t s : list)
        spheres[s].clsize = static_cast<int32_t>(table[spheres[s].clno].members.size());
}
