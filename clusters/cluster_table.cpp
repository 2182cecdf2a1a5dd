/*
 * Creates the cluster table and offers the small steps that keep it in line with the spheres. Each
 * side refers to the other, clno naming an entry and the entry listing sphere numbers, but relabel
 * changes just the spheres and fileIntoClusters just the table. A caller therefore pairs these
 * steps so that both sides agree before sizes are stored.
 */
#include "clusters/cluster_table.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "clusters/member_pool.h"
#include "model/exit_status.h"

namespace glomeran {

void swapClusters(Cluster& a, Cluster& b)
{
    const int32_t bits = a.dirbits;
    a.dirbits = b.dirbits;
    b.dirbits = bits;
    a.members.swap(b.members);
}

std::vector<Cluster> createClusterTable(MemberPool& pool)
{
    std::vector<Cluster> table;
    try {
        pool.reserve(MAX_SPHERES);
        // One by one: a copied entry would take its nodes from the heap.
        table.reserve(CLUSTER_TABLE_SIZE);
        for (int32_t i = 0; i < CLUSTER_TABLE_SIZE; ++i)
            table.emplace_back(&pool);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "glomeran: not enough memory for the %d cluster table entries\n", CLUSTER_TABLE_SIZE);
        std::exit(EXIT_FAILED);
    }
    return table;
}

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

// Appends without clearing, so a second call with the same list would enter and count its spheres
// twice unless the entries are reset between.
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

// A sphere still at clno 0 gets the member count of entry 0.
void storeClusterSizes(Sphere* spheres, const IndexList& list, const Cluster* table)
{
    for (int32_t s : list)
        spheres[s].clsize = static_cast<int32_t>(table[spheres[s].clno].members.size());
}

} // namespace glomeran
