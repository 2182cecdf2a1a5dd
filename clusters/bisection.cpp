#include "clusters/bisection.h"

#include <iostream>

#include "clusters/combine.h"
#include "clusters/fast_search.h"
#include "clusters/leaf.h"
#include "model/report.h"

namespace glomeran {

void partitionAt(const Sphere* spheres, const IndexList& list, IndexList& lower, IndexList& upper, float x, int32_t k)
{
    for (int32_t s : list) {
        if (belowInDirection(spheres[s].c, x, k))
            lower.push_back(s);
        else
            upper.push_back(s);
    }
}

int32_t labelCell(Sphere* spheres, const IndexList& list, float lo, float hi, float lo0, float hi0, int32_t level,
                  int32_t levels, int32_t k, Cluster* table, int32_t first)
{
    // Cutting a cell of at most one sphere changes nothing: every further
    // cut leaves one half empty, and an empty half joins nothing. Labelling
    // it at once keeps huge depths (small N far below the critical radius)
    // from cutting empty cells without end.
    const bool small = list.size() <= 1;
    const int32_t cuts = k >= 1 ? levels / k : 0;
    if (level < cuts && !small) {
        const float x = (lo + hi) / 2.0f;
        IndexList lower;
        IndexList upper;
        partitionAt(spheres, list, lower, upper, x, k);
        // Once the extent can no longer be halved (x equals one of its
        // ends), every later cut in this direction would put all spheres of
        // either half on one side again: those cuts are skipped, so that
        // spheres no cut can separate do not cost one level per cut.
        const int32_t next = (x == lo || x == hi) ? cuts : level + 1;
        const int32_t mid = labelCell(spheres, lower, lo, x, lo0, hi0, next, levels, k, table, first);
        const int32_t end = labelCell(spheres, upper, x, hi, lo0, hi0, next, levels, k, table, mid);
        return combine(spheres, lower, upper, table, first, mid, end, x, k);
    }
    if (k <= 1 || small) {
        const int32_t next = labelLeaf(spheres, list, first);
        fileIntoClusters(spheres, list, table);
        return next;
    }
    return labelCell(spheres, list, lo0, hi0, lo0, hi0, 0, levels - level, k - 1, table, first);
}

int32_t clusterStatistics(const Cluster* table, int32_t first, int32_t last, int32_t& biggest)
{
    biggest = 0;
    int32_t total = 0;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t s = static_cast<int32_t>(table[i].members.size());
        if (s > biggest)
            biggest = s;
        total += s;
    }
    return total;
}

FastCount cellByCellSearch(int32_t L, Sphere* spheres, const IndexList& all, Cluster* table)
{
    FastCount count;
    const int32_t d = spheres[all.front()].c.dim;
    count.next = labelCell(spheres, all, 0.0f, 1.0f, 0.0f, 1.0f, 0, L, d, table, 1);
    count.total = clusterStatistics(table, 1, count.next - 1, count.biggest);
    return count;
}

int32_t findClusters(int32_t L, const ModelContext& model, const IndexList& all, int32_t& biggest)
{
    biggest = 0;
    if (all.empty())
        return 0;
    // Inputs the fast search does not take (see fast_search.h) go cell by
    // cell; both give the same result.
    FastCount count;
    if (!fastSearch(*model.workspace, L, model.spheres, all, model.table, count))
        count = cellByCellSearch(L, model.spheres, all, model.table);
    biggest = count.biggest;
    const int32_t N = static_cast<int32_t>(all.size());
    if (count.total != N) {
        reportError("not all the spheres are in clusters!");
        std::cout << "number of spheres: N=" << N << "  counted=" << count.total << '\n';
        fatalExit();
    }
    return count.next - 1;
}

} // namespace glomeran
