// The joins of the cuts, replayed on the pairs that cross them.

#include <algorithm>

#include "clusters/search_state.h"

namespace glomeran {

void leafClusters(Grid& grid, UnionFind& sets, Clusters& clusters)
{
    const int32_t n = static_cast<int32_t>(grid.position.size());
    const int32_t* position = grid.position.data();
    UnionFind& first = clusters.first;
    first.parent.resize(static_cast<size_t>(n));
    grid.root.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t root = sets.least[sets.find(i)];
        first.parent[position[i]] = root;
        grid.root[i] = root;
    }

    // Members in position order, which inside a leaf is list order. A
    // cluster's chain starts at its first position. Whether a position
    // starts a cluster is hard to predict, so the link it would make goes to
    // a spare entry instead of a branch; the first positions are listed.
    clusters.following.assign(static_cast<size_t>(n) + 1, NONE);
    clusters.last.resize(static_cast<size_t>(n));
    clusters.roots.resize(static_cast<size_t>(n));
    int32_t* following = clusters.following.data();
    int32_t* last = clusters.last.data();
    int32_t* roots = clusters.roots.data();
    int32_t count = 0;
    for (int32_t p = 0; p < n; ++p) {
        const int32_t c = first.parent[p];
        const bool starts = c == p;
        following[starts ? n : last[c]] = p;
        last[c] = p;
        roots[count] = p;
        count += starts;
    }
    following[n] = NONE;
    clusters.roots.resize(static_cast<size_t>(count));
}

namespace {

constexpr int32_t CACHE_BITS = 12;
constexpr uint64_t EMPTY = ~uint64_t(0);

} // namespace

void crossingKeys(const Bisection& b, const Grid& grid, const std::vector<uint64_t>& pairs, std::vector<uint64_t>& keys,
                  CrossingCache& cache)
{
    keys.clear();
    // No larger than the pairs need: it is cleared for every count.
    int32_t bits = 4;
    while (bits < CACHE_BITS && (size_t(1) << bits) < pairs.size())
        ++bits;
    cache.entries.assign(size_t(1) << bits, {EMPTY, 0});
    for (uint64_t pair : pairs) {
        int32_t i = static_cast<int32_t>(pair >> 32);
        int32_t j = static_cast<int32_t>(pair & 0xffffffffu);
        // The cut that separates them, lower half first; kept when both lie
        // in its slabs.
        const uint64_t ci = b.leafCode[grid.leaf[i]];
        const int32_t bit = __builtin_clzll(ci ^ b.leafCode[grid.leaf[j]]);
        if (upperAt(ci, bit))
            std::swap(i, j);
        int32_t c = NONE;
        if (!b.nodeCut.empty()) {
            c = b.nodeCut[treeNode(ci, bit)];
        } else {
            c = b.leafCut[grid.leaf[i]];
            while (b.cuts[c].bit > bit)
                c = b.cuts[c].parent;
        }
        const Cut& cut = b.cuts[c];
        const float* comp = cut.axis == 0 ? grid.x.data() : cut.axis == 1 ? grid.y.data() : grid.z.data();
        if (comp[i] < cut.low || !(comp[j] < cut.high))
            continue;
        const uint64_t key = crossingKey(cut.order, b.rankAt[grid.position[i]], b.rankAt[grid.position[j]]);
        const uint64_t between = crossingKey(cut.order, grid.root[i], grid.root[j]);
        CrossingCache::Entry& e = cache.entries[(between * 0x9E3779B97F4A7C15ull) >> (64 - bits)];
        if (e.clusters == between) {
            e.key = std::min(e.key, key);
            continue;
        }
        if (e.clusters != EMPTY)
            keys.push_back(e.key);
        e = {between, key};
    }
    for (const CrossingCache::Entry& e : cache.entries)
        if (e.clusters != EMPTY)
            keys.push_back(e.key);
}

// Every join leaves the entries it touched as it found them, so they need
// setting only where the lists are longer than ever before.
void resetNeighbours(Neighbours& nb, int32_t n)
{
    const size_t size = static_cast<size_t>(n);
    if (nb.clean < size) {
        nb.head.assign(std::max(size, nb.head.size()), NONE);
        nb.tail.assign(nb.head.size(), NONE);
        nb.marked.assign(nb.head.size(), 0);
        nb.clean = nb.head.size();
    }
    nb.touched.clear();
    nb.pool.clear();
}

namespace {

// A number right behind itself in a list is always dropped by the walk
// (the first one has marked it, or it is the root), so it is not kept;
// many pairs between the same two clusters come in a row.
void append(Neighbours& nb, int32_t of, int32_t cluster)
{
    if (nb.head[of] != NONE && nb.pool[nb.tail[of]].cluster == cluster)
        return;
    const int32_t e = static_cast<int32_t>(nb.pool.size());
    nb.pool.push_back({cluster, NONE});
    if (nb.head[of] == NONE) {
        nb.head[of] = e;
        nb.touched.push_back(of);
    } else {
        nb.pool[nb.tail[of]].next = e;
    }
    nb.tail[of] = e;
}

void clearJoin(Neighbours& nb)
{
    for (int32_t c : nb.touched) {
        nb.head[c] = nb.tail[c] = NONE;
        nb.marked[c] = 0;
    }
    nb.touched.clear();
    nb.pool.clear();
}

// The walk of a group root: absorbed clusters' lists are moved to the back
// of the root's list, repeats and the root itself dropped, so that the list
// ends up holding the rest of the group once each, in the order reached.
void walkGroup(Neighbours& nb, int32_t root)
{
    int32_t previous = NONE;
    int32_t e = nb.head[root];
    while (e != NONE) {
        const int32_t j = nb.pool[e].cluster;
        if (j == root || nb.marked[j]) {
            const int32_t following = nb.pool[e].next;
            if (previous == NONE)
                nb.head[root] = following;
            else
                nb.pool[previous].next = following;
            if (nb.tail[root] == e)
                nb.tail[root] = previous;
            e = following;
            continue;
        }
        if (nb.head[j] != NONE) {
            nb.pool[nb.tail[root]].next = nb.head[j];
            nb.tail[root] = nb.tail[j];
            nb.head[j] = nb.tail[j] = NONE;
        }
        nb.marked[j] = 1;
        previous = e;
        e = nb.pool[e].next;
    }
}

} // namespace

void replayJoins(const Bisection& b, const std::vector<uint64_t>& crossing, Clusters& clusters, Neighbours& nb)
{
    std::vector<int32_t>& cutOfJoin = nb.cutOfJoin;
    cutOfJoin.resize(b.cuts.size());
    for (size_t i = 0; i < b.cuts.size(); ++i)
        cutOfJoin[b.cuts[i].order] = static_cast<int32_t>(i);
    const int32_t n = static_cast<int32_t>(b.rankAt.size());
    resetNeighbours(nb, n);
    const Sets first = clusters.first.sets();
    int32_t* following = clusters.following.data();
    int32_t* last = clusters.last.data();
    std::vector<int32_t>& roots = nb.roots;
    size_t i = 0;
    while (i < crossing.size()) {
        const uint64_t join = crossing[i] >> (2 * RANK_BITS);
        const int32_t mid = b.cuts[cutOfJoin[join]].mid;
        for (; i < crossing.size() && (crossing[i] >> (2 * RANK_BITS)) == join; ++i) {
            const int32_t lower = first.find(b.positionOf[(crossing[i] >> RANK_BITS) & RANK_MASK]);
            const int32_t upper = first.find(b.positionOf[crossing[i] & RANK_MASK]);
            append(nb, lower, upper);
            append(nb, upper, lower);
        }
        roots.clear();
        for (int32_t c : nb.touched)
            if (c < mid)
                roots.push_back(c);
        std::sort(roots.begin(), roots.end());
        for (int32_t c : roots)
            if (!nb.marked[c])
                walkGroup(nb, c);
        for (int32_t root : roots) {
            if (nb.marked[root])
                continue;
            for (int32_t e = nb.head[root]; e != NONE; e = nb.pool[e].next) {
                const int32_t j = nb.pool[e].cluster;
                following[last[root]] = j;
                last[root] = last[j];
                first.link(root, j);
            }
        }
        clearJoin(nb);
    }
}

} // namespace glomeran
