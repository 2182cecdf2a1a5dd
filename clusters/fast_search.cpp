#include "clusters/fast_search.h"

#include <algorithm>

#include "clusters/radix_sort.h"
#include "clusters/search_state.h"

namespace glomeran {

// Why the outcome is that of the cell-by-cell search:
//
// - Positions. Every sphere's path through the cuts is a code of bits
//   (0 lower, 1 upper, first cut first), computed with the same float
//   arithmetic as the recursion. Sorted by code, stably, the spheres stand
//   in the order in which the recursion visits its leaves, each leaf in
//   list order; position p is the p-th sphere of that order. Two spheres
//   share a leaf when their codes are equal, and the first bit in which
//   their codes differ is the cut that separates them.
// - Numbers. Every cell numbers its clusters in the order of their first
//   sphere by position: a leaf does so by construction, and a join keeps
//   the lower half ahead of the upper half, gives a group the number of its
//   smallest lower cluster and closes the gaps in order. So a cluster is
//   named here by its first position and numbered only at the end.
// - Leaves. Only connectivity matters inside a leaf (its member lists are
//   in list order), so a leaf is labelled by union-find over its pairs.
// - Joins. A cut tests each lower-slab sphere, in list order, against each
//   upper-slab sphere, in list order, and appends to the neighbour lists of
//   both clusters; the walk and the join depend only on where each cluster
//   first appears in each list. So the pairs that cross a cut, sorted that
//   way, replay the join exactly, and of many pairs between the same two
//   clusters the first one suffices.

void prepareSearch(SearchWorkspace& w, int32_t n)
{
    const size_t s = static_cast<size_t>(n);
    const size_t slots = s + GRID_SLACK;
    // Touched, not only reserved: the pages are then there for the first
    // count as for any other.
    auto grow = [](auto& v, size_t size) {
        if (v.size() < size)
            v.resize(size);
    };
    // One per sphere.
    for (std::vector<int32_t>* v : {&w.g.sphereOf, &w.b.rankAt, &w.b.positionOf, &w.grid.cellAt, &w.grid.leaf,
                                    &w.grid.position, &w.grid.root, &w.sets.parent, &w.sets.size, &w.sets.least,
                                    &w.clusters.first.parent, &w.clusters.last, &w.clusters.roots, &w.scratch})
        grow(*v, s);
    for (std::vector<float>* v : {&w.g.comp[0], &w.g.comp[1], &w.g.comp[2]})
        grow(*v, s);
    for (std::vector<float>* v : {&w.grid.x, &w.grid.y, &w.grid.z})
        grow(*v, slots);
    grow(w.grid.hits, slots);
    grow(w.clusters.following, s + 1);
    grow(w.g.seen, static_cast<size_t>(MAX_SPHERES) + 1);
    grow(w.b.code, s);
    grow(w.b.placed, s);
    grow(w.grid.staging, s);
    grow(w.b.counts, size_t(1) << SHORT_CODE_BITS);
    grow(w.b.leafOfDigit, size_t(1) << SHORT_CODE_BITS);
    // Cells: about one per sphere for the cells of a diameter, at most four
    // for the cells of overlapping spheres, with their padding.
    grow(w.grid.start, 4 * s + 4096 + 2);
    resetNeighbours(w.nb, n);
    // Pairs across cuts: a few per sphere at twice the critical radius.
    grow(w.pairs, 2 * s);
    grow(w.crossing, s / 4);
    grow(w.sorting, s / 4);
    grow(w.nb.pool, s / 2);
}

void sortCrossing(SearchWorkspace& w)
{
    // The passes of the radix sort cost their buckets whatever the number
    // of keys.
    if (w.crossing.size() < 4096)
        std::sort(w.crossing.begin(), w.crossing.end());
    else
        radixSort(w.crossing, w.sorting, w.counts, 0, 3 * RANK_BITS, [](uint64_t k) { return k; });
}

namespace {

bool unused(const Cluster& entry)
{
    return entry.members.empty() && !entry.spans();
}

// Back to what the caller gave: the entries filled so far were empty.
bool undo(Cluster* table, int32_t filled)
{
    for (int32_t k = 1; k <= filled; ++k)
        table[k].members.clear();
    return false;
}

} // namespace

bool storeClusters(SearchWorkspace& w, Sphere* spheres, Cluster* table, FastCount& count)
{
    const Gathered& g = w.g;
    const Bisection& b = w.b;
    UnionFind& first = w.clusters.first;
    const int32_t* following = w.clusters.following.data();
    // Numbers by position first; the spheres are written in list order.
    w.scratch.resize(static_cast<size_t>(g.n));
    int32_t* number = w.scratch.data();
    count = FastCount{};
    int32_t clusters = 0;
    // Of the leaf clusters' first positions, those that no join absorbed.
    for (int32_t p : w.clusters.roots) {
        if (first.parent[p] != p)
            continue;
        ++clusters;
        // The last of the preconditions is checked as each entry is
        // reached, and for the rest after the last cluster.
        Cluster& entry = table[clusters];
        if (!unused(entry))
            return undo(table, clusters - 1);
        for (int32_t q = p; q != NONE; q = following[q]) {
            entry.members.push_back(g.sphereOf[b.rankAt[q]]);
            number[q] = clusters;
        }
        const int32_t size = static_cast<int32_t>(entry.members.size());
        count.biggest = std::max(count.biggest, size);
        count.total += size;
    }
    for (int32_t k = clusters + 1; k <= g.n; ++k)
        if (!unused(table[k]))
            return undo(table, clusters);
    for (int32_t r = 0; r < g.n; ++r) {
        Sphere& sphere = spheres[g.sphereOf[r]];
        sphere.clno = number[b.positionOf[r]];
        // The cell-by-cell search copies whole sphere records, which clears
        // the components beyond the dimension.
        for (int32_t k = g.d; k < 3; ++k)
            sphere.c.comp[k] = 0.0f;
    }
    count.next = clusters + 1;
    return true;
}

bool fastSearch(SearchWorkspace& w, int32_t L, Sphere* spheres, const IndexList& all, Cluster* table, FastCount& count)
{
    // Paths of more cuts than a code holds go cell by cell.
    if (L > CODE_BITS)
        return false;
    if (!gatherSpheres(w.g, spheres, all))
        return false;
    w.b.L = L;
    bisect(w.g, w.b);
    if (!findPairs(w.g, w.b, w.grid, w.sets, w.pairs))
        return false;
    leafClusters(w.grid, w.sets, w.clusters);
    crossingKeys(w.b, w.grid, w.pairs, w.crossing, w.cache);
    sortCrossing(w);
    replayJoins(w.b, w.crossing, w.clusters, w.nb);
    return storeClusters(w, spheres, table, count);
}

} // namespace glomeran
