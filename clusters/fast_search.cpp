#include "clusters/fast_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Why the outcome is that of the cell-by-cell search:
//
// - Positions. The bisection is replayed on an array: position p is the
//   p-th sphere when the leaves are read in the order the recursion visits
//   them (lower half first). Inside a cell, list order is the order of the
//   sphere list itself, its rank.
// - Numbers. Every cell numbers its clusters in the order of their first
//   sphere by position: a leaf does so by construction, and a join keeps
//   the lower half ahead of the upper half, gives a group the number of its
//   smallest lower cluster and closes the gaps in order. So a cluster is
//   named here by its first position and numbered only at the end.
// - Leaves. Only connectivity matters inside a leaf (its member lists are
//   in list order), so a leaf is labelled by union-find over its pairs.
// - Joins. A cut tests each lower-slab sphere, in rank order, against each
//   upper-slab sphere, in rank order; the pairs that cross a cut are sorted
//   that way, and the neighbour lists, the walk and the join are replayed on
//   them, so that member lists are concatenated exactly as before.

namespace {

constexpr int32_t NONE = -1;
constexpr int32_t RANK_BITS = 18; // more than MAX_SPHERES + 1 ranks
constexpr uint64_t RANK_MASK = (uint64_t(1) << RANK_BITS) - 1;

// Configurations far denser than any the program throws (thousands of
// spheres around one point) would need this many pair tests or crossing
// pairs; the cell-by-cell way copes with them better.
constexpr int64_t MAX_CANDIDATES = int64_t(1) << 28;
constexpr size_t MAX_CROSSING = size_t(1) << 22;

// A cut whose halves both hold spheres.
struct Cut {
    int32_t parent = NONE; // the enclosing cut
    int32_t depth = 0;
    int32_t mid = 0;       // first position of the upper half
    int32_t axis = 0;      // component index
    float low = 0.0f;      // lower-half spheres at or above it are in the slab
    float high = 0.0f;     // upper-half spheres below it are in the slab
    int32_t order = 0;     // when its join happens among all joins
};

struct Search {
    int32_t n = 0;
    int32_t d = 0;
    // By rank.
    std::vector<int32_t> sphereOf;
    std::vector<float> centre; // 3 per rank
    std::vector<double> radius;
    // By position.
    std::vector<int32_t> rankAt;
    std::vector<int32_t> leafOf;
    std::vector<int32_t> positionOf; // by rank
    std::vector<int32_t> leafCut;    // by leaf: the innermost enclosing cut
    std::vector<Cut> cuts;
    int32_t joins = 0;
    std::vector<int32_t> scratch;
    double biggestRadius = 0.0;
};

float component(const Search& s, int32_t rank, int32_t axis)
{
    return s.centre[3 * static_cast<size_t>(rank) + axis];
}

bool gather(Search& s, const Sphere* spheres, const IndexList& all, const Cluster* table)
{
    if (all.empty() || all.size() > static_cast<size_t>(MAX_SPHERES))
        return false;
    s.n = static_cast<int32_t>(all.size());
    s.d = spheres[all.front()].c.dim;
    if (s.d < 1 || s.d > 3)
        return false;
    for (int32_t i = 1; i <= s.n; ++i)
        if (!table[i].members.empty() || table[i].dirbits != 0)
            return false;

    s.sphereOf.resize(s.n);
    s.centre.assign(3 * static_cast<size_t>(s.n), 0.0f);
    s.radius.resize(s.n);
    std::vector<uint8_t> seen(static_cast<size_t>(MAX_SPHERES) + 1, 0);
    int32_t rank = 0;
    for (int32_t id : all) {
        if (id < 0 || id > MAX_SPHERES || seen[id])
            return false;
        seen[id] = 1;
        const Sphere& sphere = spheres[id];
        if (sphere.c.dim != s.d || sphere.clno != 0 || !(sphere.r >= 0.0))
            return false;
        for (int32_t k = 0; k < s.d; ++k) {
            if (!std::isfinite(sphere.c.comp[k]))
                return false;
            s.centre[3 * static_cast<size_t>(rank) + k] = sphere.c.comp[k];
        }
        s.sphereOf[rank] = id;
        s.radius[rank] = sphere.r;
        s.biggestRadius = std::max(s.biggestRadius, sphere.r);
        ++rank;
    }
    return true;
}

// The cell recursion of labelCell, on positions b..e-1, including its two
// shortcuts: a cell of at most one sphere is a leaf, and a cut that cannot
// halve the extent ends the cuts in its direction.
void splitCell(Search& s, int32_t b, int32_t e, float lo, float hi, int32_t level, int32_t levels, int32_t k,
               int32_t enclosing, int32_t depth)
{
    if (b == e)
        return;
    const bool small = e - b <= 1;
    const int32_t cutsHere = k >= 1 ? levels / k : 0;
    if (level < cutsHere && !small) {
        const float x = (lo + hi) / 2.0f;
        const int32_t axis = k - 1;
        int32_t lower = b;
        int32_t upper = 0;
        double rmax = 0.0;
        for (int32_t p = b; p < e; ++p) {
            const int32_t r = s.rankAt[p];
            if (rmax < s.radius[r])
                rmax = s.radius[r];
            if (component(s, r, axis) < x)
                s.rankAt[lower++] = r;
            else
                s.scratch[upper++] = r;
        }
        std::copy(s.scratch.begin(), s.scratch.begin() + upper, s.rankAt.begin() + lower);
        const int32_t mid = lower;
        const int32_t next = (x == lo || x == hi) ? cutsHere : level + 1;
        int32_t cut = NONE;
        if (mid > b && mid < e) {
            cut = static_cast<int32_t>(s.cuts.size());
            Cut c;
            c.parent = enclosing;
            c.depth = depth;
            c.mid = mid;
            c.axis = axis;
            const double width = 2.0 * rmax;
            c.low = static_cast<float>(x - width);
            c.high = static_cast<float>(x + width);
            s.cuts.push_back(c);
        }
        const int32_t inner = cut != NONE ? cut : enclosing;
        const int32_t innerDepth = cut != NONE ? depth + 1 : depth;
        splitCell(s, b, mid, lo, x, next, levels, k, inner, innerDepth);
        splitCell(s, mid, e, x, hi, next, levels, k, inner, innerDepth);
        if (cut != NONE)
            s.cuts[cut].order = s.joins++;
        return;
    }
    if (k <= 1 || small) {
        const int32_t leaf = static_cast<int32_t>(s.leafCut.size());
        s.leafCut.push_back(enclosing);
        for (int32_t p = b; p < e; ++p)
            s.leafOf[p] = leaf;
        return;
    }
    splitCell(s, b, e, 0.0f, 1.0f, 0, levels - level, k - 1, enclosing, depth);
}

void bisect(Search& s, int32_t L)
{
    s.rankAt.resize(s.n);
    for (int32_t r = 0; r < s.n; ++r)
        s.rankAt[r] = r;
    s.scratch.resize(s.n);
    s.leafOf.assign(s.n, 0);
    splitCell(s, 0, s.n, 0.0f, 1.0f, 0, L, s.d, NONE, 0);
    s.positionOf.resize(s.n);
    for (int32_t p = 0; p < s.n; ++p)
        s.positionOf[s.rankAt[p]] = p;
}

// The innermost cut that separates two leaves.
int32_t separatingCut(const Search& s, int32_t leafA, int32_t leafB)
{
    int32_t u = s.leafCut[leafA];
    int32_t v = s.leafCut[leafB];
    while (s.cuts[u].depth > s.cuts[v].depth)
        u = s.cuts[u].parent;
    while (s.cuts[v].depth > s.cuts[u].depth)
        v = s.cuts[v].parent;
    while (u != v) {
        u = s.cuts[u].parent;
        v = s.cuts[v].parent;
    }
    return u;
}

// Union-find over positions; a set is named by its smallest position.
int32_t findSet(std::vector<int32_t>& parent, int32_t x)
{
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

void uniteSets(std::vector<int32_t>& parent, int32_t a, int32_t b)
{
    a = findSet(parent, a);
    b = findSet(parent, b);
    if (a < b)
        parent[b] = a;
    else if (b < a)
        parent[a] = b;
}

// The uniform grid of the pair search: cells at least one largest diameter
// wide (with a margin for the rounding of the float differences), so that
// overlapping spheres lie in the same or in neighbouring cells, and about
// as many cells as spheres.
struct Grid {
    int32_t cells[3] = {1, 1, 1};
    double origin[3] = {0.0, 0.0, 0.0};
    double scale[3] = {0.0, 0.0, 0.0};
    std::vector<int32_t> start; // per cell, into the arrays below
    std::vector<float> x, y, z;
    std::vector<double> r;
    std::vector<int32_t> position;
    std::vector<int32_t> leaf;
};

void buildGrid(const Search& s, Grid& g)
{
    double lo[3] = {0.0, 0.0, 0.0};
    double hi[3] = {0.0, 0.0, 0.0};
    for (int32_t k = 0; k < s.d; ++k)
        lo[k] = hi[k] = component(s, 0, k);
    for (int32_t r = 1; r < s.n; ++r)
        for (int32_t k = 0; k < s.d; ++k) {
            const double v = component(s, r, k);
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    const double minEdge = 2.0 * s.biggestRadius * (1.0 + 1e-5) + 1e-30;
    const double perAxis = std::max(1.0, std::floor(std::pow(static_cast<double>(s.n), 1.0 / s.d)));
    for (int32_t k = 0; k < s.d; ++k) {
        const double extent = hi[k] - lo[k];
        const double count = std::clamp(std::floor(extent / minEdge), 1.0, perAxis);
        g.cells[k] = static_cast<int32_t>(count);
        g.origin[k] = lo[k];
        g.scale[k] = extent > 0.0 ? count / extent : 0.0;
    }
    const int32_t cellCount = g.cells[0] * g.cells[1] * g.cells[2];

    std::vector<int32_t> cellOf(s.n);
    g.start.assign(static_cast<size_t>(cellCount) + 1, 0);
    for (int32_t p = 0; p < s.n; ++p) {
        const int32_t rank = s.rankAt[p];
        int32_t c = 0;
        for (int32_t k = 2; k >= 0; --k) {
            int32_t i = 0;
            if (k < s.d) {
                const double t = (component(s, rank, k) - g.origin[k]) * g.scale[k];
                i = std::clamp(static_cast<int32_t>(t), 0, g.cells[k] - 1);
            }
            c = c * g.cells[k] + i;
        }
        cellOf[p] = c;
        ++g.start[c + 1];
    }
    for (int32_t c = 0; c < cellCount; ++c)
        g.start[c + 1] += g.start[c];
    std::vector<int32_t> fill(g.start.begin(), g.start.end() - 1);
    g.x.resize(s.n);
    g.y.resize(s.n);
    g.z.resize(s.n);
    g.r.resize(s.n);
    g.position.resize(s.n);
    g.leaf.resize(s.n);
    for (int32_t p = 0; p < s.n; ++p) {
        const int32_t i = fill[cellOf[p]]++;
        const int32_t rank = s.rankAt[p];
        g.x[i] = component(s, rank, 0);
        g.y[i] = component(s, rank, 1);
        g.z[i] = component(s, rank, 2);
        g.r[i] = s.radius[rank];
        g.position[i] = p;
        g.leaf[i] = s.leafOf[p];
    }
}

// The cell itself and the 13 neighbours with a larger index, so that every
// pair of neighbouring cells is visited once.
struct Offset {
    int32_t dx, dy, dz;
};
constexpr Offset FORWARD[13] = {{1, 0, 0},  {-1, 1, 0}, {0, 1, 0},  {1, 1, 0},  {-1, -1, 1},
                                {0, -1, 1}, {1, -1, 1}, {-1, 0, 1}, {0, 0, 1},  {1, 0, 1},
                                {-1, 1, 1}, {0, 1, 1},  {1, 1, 1}};

template <typename Visit>
void forEachCellPair(const Grid& g, Visit&& visit)
{
    for (int32_t cz = 0; cz < g.cells[2]; ++cz)
        for (int32_t cy = 0; cy < g.cells[1]; ++cy)
            for (int32_t cx = 0; cx < g.cells[0]; ++cx) {
                const int32_t c = (cz * g.cells[1] + cy) * g.cells[0] + cx;
                visit(c, c);
                for (const Offset& o : FORWARD) {
                    const int32_t nx = cx + o.dx, ny = cy + o.dy, nz = cz + o.dz;
                    if (nx < 0 || ny < 0 || nz < 0 || nx >= g.cells[0] || ny >= g.cells[1] || nz >= g.cells[2])
                        continue;
                    visit(c, (nz * g.cells[1] + ny) * g.cells[0] + nx);
                }
            }
}

int64_t candidatePairs(const Grid& g)
{
    int64_t total = 0;
    forEachCellPair(g, [&](int32_t a, int32_t b) {
        const int64_t na = g.start[a + 1] - g.start[a];
        const int64_t nb = g.start[b + 1] - g.start[b];
        total += a == b ? na * (na - 1) / 2 : na * nb;
    });
    return total;
}

// The overlap test of spheresOverlap, term by term: float differences,
// squared and summed in double in component order, against (r1 + r2)^2.
inline bool overlapping(const Grid& g, int32_t i, int32_t j, int32_t d)
{
    const double dx = static_cast<float>(g.x[i] - g.x[j]);
    double d2 = dx * dx;
    if (d >= 2) {
        const double dy = static_cast<float>(g.y[i] - g.y[j]);
        d2 = d2 + dy * dy;
    }
    if (d >= 3) {
        const double dz = static_cast<float>(g.z[i] - g.z[j]);
        d2 = d2 + dz * dz;
    }
    const double sum = g.r[i] + g.r[j];
    return d2 < sum * sum;
}

// Pairs inside a leaf are united at once; pairs across a cut are kept, as
// (join order, rank of the lower sphere, rank of the upper sphere), when
// both spheres lie in that cut's slabs.
bool findPairs(Search& s, const Grid& g, std::vector<int32_t>& parent, std::vector<uint64_t>& crossing)
{
    bool fits = true;
    auto pair = [&](int32_t i, int32_t j) {
        if (g.leaf[i] == g.leaf[j]) {
            uniteSets(parent, g.position[i], g.position[j]);
            return;
        }
        int32_t lower = g.position[i];
        int32_t upper = g.position[j];
        if (upper < lower)
            std::swap(lower, upper);
        const Cut& cut = s.cuts[separatingCut(s, g.leaf[i], g.leaf[j])];
        const int32_t rankLower = s.rankAt[lower];
        const int32_t rankUpper = s.rankAt[upper];
        if (component(s, rankLower, cut.axis) < cut.low || !(component(s, rankUpper, cut.axis) < cut.high))
            return;
        if (crossing.size() >= MAX_CROSSING) {
            fits = false;
            return;
        }
        crossing.push_back((uint64_t(cut.order) << (2 * RANK_BITS)) | (uint64_t(rankLower) << RANK_BITS) |
                           uint64_t(rankUpper));
    };
    const int32_t d = s.d;
    forEachCellPair(g, [&](int32_t a, int32_t b) {
        const int32_t aEnd = g.start[a + 1];
        const int32_t bEnd = g.start[b + 1];
        for (int32_t i = g.start[a]; i < aEnd; ++i)
            for (int32_t j = a == b ? i + 1 : g.start[b]; j < bEnd; ++j)
                if (overlapping(g, i, j, d))
                    pair(i, j);
    });
    return fits;
}

// Least significant digit first, 11 bits at a time; digits that are the
// same in every key are skipped.
void radixSort(std::vector<uint64_t>& keys)
{
    constexpr int32_t BITS = 11;
    constexpr int32_t BUCKETS = 1 << BITS;
    constexpr int32_t PASSES = (64 + BITS - 1) / BITS;
    if (keys.size() < 2)
        return;
    std::vector<uint32_t> counts(static_cast<size_t>(PASSES) * BUCKETS, 0);
    for (uint64_t key : keys)
        for (int32_t pass = 0; pass < PASSES; ++pass)
            ++counts[pass * BUCKETS + ((key >> (pass * BITS)) & (BUCKETS - 1))];
    std::vector<uint64_t> other(keys.size());
    for (int32_t pass = 0; pass < PASSES; ++pass) {
        uint32_t* count = &counts[pass * BUCKETS];
        const uint64_t digit = (keys.front() >> (pass * BITS)) & (BUCKETS - 1);
        if (count[digit] == keys.size())
            continue;
        uint32_t sum = 0;
        for (int32_t b = 0; b < BUCKETS; ++b) {
            const uint32_t c = count[b];
            count[b] = sum;
            sum += c;
        }
        for (uint64_t key : keys)
            other[count[(key >> (pass * BITS)) & (BUCKETS - 1)]++] = key;
        keys.swap(other);
    }
}

// The neighbour lists of one join: singly linked entries of a pool, with
// head and tail per cluster (named by its first position).
struct Neighbours {
    struct Entry {
        int32_t cluster;
        int32_t next;
    };
    std::vector<Entry> pool;
    std::vector<int32_t> head, tail;
    std::vector<uint8_t> marked;
    std::vector<int32_t> touched;

    explicit Neighbours(int32_t n) : head(n, NONE), tail(n, NONE), marked(n, 0) {}

    void append(int32_t of, int32_t cluster)
    {
        const int32_t e = static_cast<int32_t>(pool.size());
        pool.push_back({cluster, NONE});
        if (head[of] == NONE) {
            head[of] = e;
            touched.push_back(of);
        } else {
            pool[tail[of]].next = e;
        }
        tail[of] = e;
    }

    void clear()
    {
        for (int32_t c : touched) {
            head[c] = tail[c] = NONE;
            marked[c] = 0;
        }
        touched.clear();
        pool.clear();
    }
};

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

bool fastSearch(int32_t L, Sphere* spheres, const IndexList& all, Cluster* table, int32_t& next)
{
    Search s;
    if (!gather(s, spheres, all, table))
        return false;
    bisect(s, L);

    std::vector<int32_t> parent(s.n);
    std::vector<uint64_t> crossing;
    {
        Grid g;
        buildGrid(s, g);
        if (candidatePairs(g) > MAX_CANDIDATES)
            return false;
        for (int32_t p = 0; p < s.n; ++p)
            parent[p] = p;
        if (!findPairs(s, g, parent, crossing))
            return false;
    }

    // Leaf clusters: members in position order, which inside a leaf is list
    // order. A cluster's list starts at its first position.
    std::vector<int32_t> following(s.n, NONE);
    std::vector<int32_t> last(s.n, NONE);
    for (int32_t p = 0; p < s.n; ++p) {
        parent[p] = parent[parent[p]];
        const int32_t c = parent[p];
        if (c != p)
            following[last[c]] = p;
        last[c] = p;
    }

    radixSort(crossing);
    std::vector<int32_t> cutOfJoin(s.cuts.size());
    for (size_t i = 0; i < s.cuts.size(); ++i)
        cutOfJoin[s.cuts[i].order] = static_cast<int32_t>(i);

    Neighbours nb(s.n);
    std::vector<int32_t> roots;
    size_t i = 0;
    while (i < crossing.size()) {
        const uint64_t join = crossing[i] >> (2 * RANK_BITS);
        const int32_t mid = s.cuts[cutOfJoin[join]].mid;
        for (; i < crossing.size() && (crossing[i] >> (2 * RANK_BITS)) == join; ++i) {
            const int32_t a = findSet(parent, s.positionOf[(crossing[i] >> RANK_BITS) & RANK_MASK]);
            const int32_t b = findSet(parent, s.positionOf[crossing[i] & RANK_MASK]);
            nb.append(a, b);
            nb.append(b, a);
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
                parent[j] = root;
            }
        }
        nb.clear();
    }

    int32_t number = 0;
    for (int32_t p = 0; p < s.n; ++p) {
        if (findSet(parent, p) != p)
            continue;
        ++number;
        IndexList& members = table[number].members;
        for (int32_t q = p; q != NONE; q = following[q]) {
            const int32_t id = s.sphereOf[s.rankAt[q]];
            spheres[id].clno = number;
            members.push_back(id);
        }
    }
    // The cell-by-cell search copies whole sphere records, which clears the
    // components beyond the dimension.
    if (s.d < 3)
        for (int32_t id : s.sphereOf)
            for (int32_t k = s.d; k < 3; ++k)
                spheres[id].c.comp[k] = 0.0f;
    next = number + 1;
    return true;
}
