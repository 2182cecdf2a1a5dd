#include "clusters/fast_search.h"

#include "clusters/combine.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
//   upper-slab sphere, in list order; the pairs that cross a cut are sorted
//   that way, and the neighbour lists, the walk and the join are replayed on
//   them, so that member lists are concatenated exactly as before.

namespace {

constexpr int32_t NONE = -1;
constexpr int32_t RANK_BITS = 18; // more than MAX_SPHERES ranks
constexpr uint64_t RANK_MASK = (uint64_t(1) << RANK_BITS) - 1;
constexpr int32_t CODE_BITS = 64;

// Configurations far denser than any the program throws (thousands of
// spheres around one point) would need this many pair tests or crossing
// pairs; the cell-by-cell way copes with them better.
constexpr int64_t MAX_CANDIDATES = int64_t(1) << 28;
constexpr size_t MAX_CROSSING = size_t(1) << 21;

// A cut whose halves both hold spheres.
struct Cut {
    int32_t parent = NONE; // the enclosing cut
    int32_t bit = 0;       // its place in the codes, 0 = first cut
    int32_t mid = 0;       // first position of the upper half
    int32_t axis = 0;      // component index
    float low = 0.0f;      // lower-half spheres at or above it are in the slab
    float high = 0.0f;     // upper-half spheres below it are in the slab
    int32_t order = 0;     // when its join happens among all joins
};

struct Search {
    int32_t n = 0;
    int32_t d = 0;
    int32_t L = 0;
    bool sameRadius = true;
    double biggestRadius = 0.0;
    // By rank (place in the sphere list).
    std::vector<int32_t> sphereOf;
    std::vector<float> comp[3];
    std::vector<double> radius;
    std::vector<uint64_t> code;
    std::vector<uint8_t> pathLength;
    std::vector<int32_t> positionOf;
    std::vector<int32_t> leafOf;
    // By position.
    std::vector<int32_t> rankAt;
    // By leaf, in position order: the innermost cut that encloses it, and
    // the code of its spheres.
    std::vector<int32_t> leafCut;
    std::vector<uint64_t> leafCode;
    std::vector<Cut> cuts;
    int32_t joins = 0;
    int32_t cutsIn[4] = {0, 0, 0, 0}; // by direction: levels / k of the levels left
    std::vector<uint8_t> seen;
    std::vector<int32_t> scratch, count;
};

bool gather(Search& s, const Sphere* spheres, const IndexList& all, const Cluster* table)
{
    if (all.empty() || all.size() > static_cast<size_t>(MAX_SPHERES))
        return false;
    s.n = static_cast<int32_t>(all.size());
    s.d = spheres[all.front()].c.dim;
    s.sameRadius = true;
    s.biggestRadius = 0.0;
    s.leafCut.clear();
    s.leafCode.clear();
    s.cuts.clear();
    s.joins = 0;
    if (s.d < 1 || s.d > 3)
        return false;
    for (int32_t i = 1; i <= s.n; ++i)
        if (!table[i].members.empty() || table[i].dirbits != 0)
            return false;

    s.sphereOf.resize(s.n);
    for (auto& c : s.comp)
        c.assign(s.n, 0.0f);
    s.radius.resize(s.n);
    std::vector<uint8_t>& seen = s.seen;
    seen.assign(static_cast<size_t>(MAX_SPHERES) + 1, 0);
    const double firstRadius = spheres[all.front()].r;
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
            s.comp[k][rank] = sphere.c.comp[k];
        }
        s.sphereOf[rank] = id;
        s.radius[rank] = sphere.r;
        s.biggestRadius = std::max(s.biggestRadius, sphere.r);
        if (sphere.r != firstRadius)
            s.sameRadius = false;
        ++rank;
    }
    return true;
}

// The path of one sphere through the cuts of labelCell: direction d first,
// direction k taking levels / k of the levels left, each cut at the float
// middle of the extent, and a cut that cannot halve the extent ending the
// cuts of its direction. Returns the number of cuts on the path. With want
// >= 0 it stops at that cut instead and gives its value and axis.
int32_t followPath(const Search& s, int32_t rank, uint64_t& code, int32_t want, float* cutValue, int32_t* axis)
{
    code = 0;
    int32_t length = 0;
    for (int32_t k = s.d; k >= 1; --k) {
        const int32_t cutsHere = s.cutsIn[k];
        int32_t level = 0;
        float lo = 0.0f;
        float hi = 1.0f;
        const float v = s.comp[k - 1][rank];
        // Up to 24 cuts every middle is an exact dyadic fraction strictly
        // inside its extent, so the path is the binary expansion of v.
        if (want < 0 && cutsHere > 0 && cutsHere <= 24) {
            const int32_t top = (1 << cutsHere) - 1;
            const float scaled = v * static_cast<float>(1 << cutsHere); // exact
            const int32_t cell = scaled >= static_cast<float>(top) ? top
                                 : scaled > 0.0f                   ? static_cast<int32_t>(scaled)
                                                                   : 0;
            code |= static_cast<uint64_t>(cell) << (CODE_BITS - length - cutsHere);
            length += cutsHere;
            continue;
        }
        while (level < cutsHere) {
            const float x = (lo + hi) / 2.0f;
            if (length == want) {
                *cutValue = x;
                *axis = k - 1;
                return length;
            }
            const bool upper = !(v < x);
            if (upper)
                code |= uint64_t(1) << (CODE_BITS - 1 - length);
            ++length;
            const bool stuck = x == lo || x == hi;
            if (upper)
                lo = x;
            else
                hi = x;
            level = stuck ? cutsHere : level + 1;
        }
    }
    return length;
}

// Stable sort of the ranks by their codes: least significant digit first,
// only over the bits that any path uses.
void sortByCode(Search& s, int32_t longest)
{
    constexpr int32_t BITS = 11;
    constexpr int32_t BUCKETS = 1 << BITS;
    s.rankAt.resize(s.n);
    for (int32_t r = 0; r < s.n; ++r)
        s.rankAt[r] = r;
    std::vector<int32_t>& other = s.scratch;
    std::vector<int32_t>& count = s.count;
    other.resize(s.n);
    count.resize(BUCKETS);
    for (int32_t low = CODE_BITS - longest; low < CODE_BITS; low += BITS) {
        std::fill(count.begin(), count.end(), 0);
        for (int32_t r : s.rankAt)
            ++count[(s.code[r] >> low) & (BUCKETS - 1)];
        int32_t sum = 0;
        for (int32_t& c : count) {
            const int32_t here = c;
            c = sum;
            sum += here;
        }
        for (int32_t r : s.rankAt)
            other[count[(s.code[r] >> low) & (BUCKETS - 1)]++] = r;
        s.rankAt.swap(other);
    }
    s.positionOf.resize(s.n);
    for (int32_t p = 0; p < s.n; ++p)
        s.positionOf[s.rankAt[p]] = p;
}

bool upperAt(uint64_t code, int32_t bit)
{
    return (code >> (CODE_BITS - 1 - bit)) & 1;
}

// The cells of positions b..e-1, whose codes agree in their first bit bits:
// the cuts with spheres on both sides, their slabs and the order of their
// joins (after both halves, lower first). Returns the largest radius.
double findCuts(Search& s, int32_t b, int32_t e, int32_t bit, int32_t enclosing)
{
    const int32_t first = s.rankAt[b];
    if (e - b == 1 || bit >= s.pathLength[first]) {
        const int32_t leaf = static_cast<int32_t>(s.leafCut.size());
        s.leafCut.push_back(enclosing);
        s.leafCode.push_back(s.code[first]);
        double rmax = 0.0;
        for (int32_t p = b; p < e; ++p) {
            s.leafOf[s.rankAt[p]] = leaf;
            rmax = std::max(rmax, s.radius[s.rankAt[p]]);
        }
        return rmax;
    }
    const int32_t mid = static_cast<int32_t>(
        std::partition_point(s.rankAt.begin() + b, s.rankAt.begin() + e,
                             [&](int32_t r) { return !upperAt(s.code[r], bit); }) -
        s.rankAt.begin());
    if (mid == b || mid == e)
        return findCuts(s, b, e, bit + 1, enclosing);
    const int32_t cut = static_cast<int32_t>(s.cuts.size());
    s.cuts.push_back({});
    s.cuts[cut].parent = enclosing;
    s.cuts[cut].bit = bit;
    s.cuts[cut].mid = mid;
    const double rmax = std::max(findCuts(s, b, mid, bit + 1, cut), findCuts(s, mid, e, bit + 1, cut));
    uint64_t unused = 0;
    float x = 0.0f;
    int32_t axis = 0;
    followPath(s, first, unused, bit, &x, &axis);
    Cut& c = s.cuts[cut];
    c.axis = axis;
    const SlabBounds bounds = slabBounds(x, 2.0 * rmax);
    c.low = bounds.low;
    c.high = bounds.high;
    c.order = s.joins++;
    return rmax;
}

void bisect(Search& s)
{
    int32_t levels = s.L;
    for (int32_t k = s.d; k >= 1; --k) {
        s.cutsIn[k] = levels / k;
        levels -= std::max(0, s.cutsIn[k]);
    }
    s.code.resize(s.n);
    s.pathLength.resize(s.n);
    int32_t longest = 0;
    for (int32_t r = 0; r < s.n; ++r) {
        const int32_t length = followPath(s, r, s.code[r], NONE, nullptr, nullptr);
        s.pathLength[r] = static_cast<uint8_t>(length);
        longest = std::max(longest, length);
    }
    sortByCode(s, longest);
    s.leafOf.resize(s.n);
    findCuts(s, 0, s.n, 0, NONE);
}

// Union-find over the grid's indices, by size with path halving.
struct Sets {
    std::vector<int32_t> parent;
    std::vector<int32_t> size;

    void reset(int32_t n)
    {
        parent.resize(n);
        size.assign(n, 1);
        for (int32_t i = 0; i < n; ++i)
            parent[i] = i;
    }

    int32_t find(int32_t x)
    {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }

    void unite(int32_t a, int32_t b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (size[a] < size[b])
            std::swap(a, b);
        parent[b] = a;
        size[a] += size[b];
    }
};

struct Point {
    float x, y, z;
    int32_t leaf;
};

// A uniform grid of cells at least one largest diameter wide (with a margin
// for the rounding of the float differences), so that overlapping spheres
// lie in the same or in neighbouring cells; about as many cells as spheres
// (a few more when they are sparse). Cells are stored row by row along x, so
// that three neighbouring cells of a row are one stretch of the arrays.
struct Grid {
    int32_t count[3] = {1, 1, 1};
    std::vector<int32_t> start; // per cell, and one more
    std::vector<Point> point;
    std::vector<int32_t> rank;
    std::vector<double> radius; // only when the radii differ
    std::vector<int32_t> cell;
};

void buildGrid(const Search& s, Grid& g)
{
    const int32_t n = s.n;
    const double reach = 2.0 * s.biggestRadius * (1.0 + 1e-5) + 1e-30;
    double lo[3] = {0.0, 0.0, 0.0}, scale[3] = {0.0, 0.0, 0.0};
    const double perAxis = std::max(1.0, std::floor(std::pow(4.0 * n, 1.0 / s.d)));
    for (int32_t k = 0; k < s.d; ++k) {
        float a = s.comp[k][0], b = a;
        for (float v : s.comp[k]) {
            a = std::min(a, v);
            b = std::max(b, v);
        }
        const double extent = static_cast<double>(b) - a;
        const double c = std::clamp(std::floor(extent / reach), 1.0, perAxis);
        g.count[k] = static_cast<int32_t>(c);
        lo[k] = a;
        scale[k] = extent > 0.0 ? c / extent : 0.0;
    }
    for (int32_t k = s.d; k < 3; ++k)
        g.count[k] = 1;
    const int32_t cells = g.count[0] * g.count[1] * g.count[2];

    g.cell.resize(n);
    g.start.assign(static_cast<size_t>(cells) + 2, 0);
    for (int32_t r = 0; r < n; ++r) {
        int32_t c = 0;
        for (int32_t k = s.d - 1; k >= 0; --k) {
            const double t = (s.comp[k][r] - lo[k]) * scale[k];
            c = c * g.count[k] + std::clamp(static_cast<int32_t>(t), 0, g.count[k] - 1);
        }
        g.cell[r] = c;
        ++g.start[c + 2];
    }
    for (size_t c = 2; c < g.start.size(); ++c)
        g.start[c] += g.start[c - 1];
    g.point.resize(n);
    g.rank.resize(n);
    g.radius.resize(s.sameRadius ? 0 : n);
    for (int32_t r = 0; r < n; ++r) {
        const int32_t i = g.start[g.cell[r] + 1]++;
        g.point[i] = Point{s.comp[0][r], s.comp[1][r], s.comp[2][r], s.leafOf[r]};
        g.rank[i] = r;
        if (!s.sameRadius)
            g.radius[i] = s.radius[r];
    }
    g.start.pop_back(); // start[c] is now where cell c begins
}

// The overlap test of spheresOverlap, term by term: float differences,
// squared and summed in double in component order, against (r1 + r2)^2.
template <int32_t D>
inline bool overlapping(const Point& a, const Point& b, double limit)
{
    const double dx = static_cast<float>(a.x - b.x);
    double d2 = dx * dx;
    if constexpr (D >= 2) {
        const double dy = static_cast<float>(a.y - b.y);
        d2 = d2 + dy * dy;
    }
    if constexpr (D >= 3) {
        const double dz = static_cast<float>(a.z - b.z);
        d2 = d2 + dz * dz;
    }
    return d2 < limit;
}

struct PairResult {
    bool fits = true;
    int64_t tested = 0;
};

// For every cell with spheres, the stretches its spheres are paired with:
// itself and the next cell of its row (begin..rowEnd), and the three cells
// around it in each of the later rows around its own (from[o]..to[o]).
template <typename Visit>
void forEachCellPairing(const Grid& g, Visit&& visit)
{
    const int32_t nx = g.count[0], ny = g.count[1], nz = g.count[2];
    const int32_t rows[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}}; // (dy, dz)
    for (int32_t cz = 0; cz < nz; ++cz) {
        for (int32_t cy = 0; cy < ny; ++cy) {
            const int32_t row = (cz * ny + cy) * nx;
            int32_t other[4];
            int32_t others = 0;
            for (const auto& d : rows) {
                const int32_t y = cy + d[0], z = cz + d[1];
                if (y >= 0 && y < ny && z < nz)
                    other[others++] = (z * ny + y) * nx;
            }
            for (int32_t cx = 0; cx < nx; ++cx) {
                const int32_t c = row + cx;
                const int32_t begin = g.start[c];
                const int32_t end = g.start[c + 1];
                if (begin == end)
                    continue;
                const int32_t rowEnd = g.start[cx + 1 < nx ? c + 2 : c + 1];
                const int32_t left = cx > 0 ? cx - 1 : 0;
                const int32_t right = cx + 1 < nx ? cx + 1 : cx;
                int32_t from[4], to[4];
                for (int32_t o = 0; o < others; ++o) {
                    from[o] = g.start[other[o] + left];
                    to[o] = g.start[other[o] + right + 1];
                }
                visit(begin, end, rowEnd, from, to, others);
            }
        }
    }
}

// Every pair of neighbouring cells once: a cell with itself, with the next
// cell of its row, and with the three cells around it in each of the four
// rows that come later among the eight rows around its own. Overlapping
// pairs inside a leaf are united at once; pairs across a cut are kept, as
// (join order, rank of the lower sphere, rank of the upper sphere), when
// both lie in that cut's slabs.
template <int32_t D, bool SameRadius>
PairResult findPairs(const Search& s, const Grid& g, Sets& sets, std::vector<uint64_t>& crossing)
{
    PairResult result;
    const double sameLimit = (s.radius[0] + s.radius[0]) * (s.radius[0] + s.radius[0]);
    const Point* point = g.point.data();
    auto handle = [&](int32_t i, int32_t j) {
        if (point[i].leaf == point[j].leaf) {
            if (sets.parent[i] != sets.parent[j])
                sets.unite(i, j);
            return;
        }
        const uint64_t ci = s.leafCode[point[i].leaf];
        const uint64_t cj = s.leafCode[point[j].leaf];
        const int32_t bit = __builtin_clzll(ci ^ cj);
        int32_t lower = i;
        int32_t upper = j;
        if (upperAt(ci, bit))
            std::swap(lower, upper);
        int32_t c = s.leafCut[point[lower].leaf];
        while (s.cuts[c].bit > bit)
            c = s.cuts[c].parent;
        const Cut& cut = s.cuts[c];
        const float lowerComp = cut.axis == 0 ? point[lower].x : cut.axis == 1 ? point[lower].y : point[lower].z;
        const float upperComp = cut.axis == 0 ? point[upper].x : cut.axis == 1 ? point[upper].y : point[upper].z;
        if (lowerComp < cut.low || !(upperComp < cut.high))
            return;
        if (crossing.size() >= MAX_CROSSING) {
            result.fits = false;
            return;
        }
        crossing.push_back((uint64_t(cut.order) << (2 * RANK_BITS)) | (uint64_t(g.rank[lower]) << RANK_BITS) |
                           uint64_t(g.rank[upper]));
    };
    // The tests of sphere i against j = from..to-1, without a branch on
    // their outcome (which is hard to predict); the hits are handled after.
    constexpr int32_t CHUNK = 64;
    int32_t hits[CHUNK];
    auto scan = [&](int32_t i, int32_t from, int32_t to) {
        const Point a = point[i];
        for (int32_t j = from; j < to;) {
            const int32_t stop = std::min(to, j + CHUNK);
            int32_t found = 0;
            for (; j < stop; ++j) {
                double limit = sameLimit;
                if constexpr (!SameRadius) {
                    const double sum = g.radius[i] + g.radius[j];
                    limit = sum * sum;
                }
                hits[found] = j;
                found += overlapping<D>(a, point[j], limit);
            }
            for (int32_t h = 0; h < found; ++h)
                handle(i, hits[h]);
        }
    };

    // Before any test: how many there would be.
    forEachCellPairing(g, [&](int32_t begin, int32_t end, int32_t rowEnd, const int32_t* from, const int32_t* to,
                              int32_t ranges) {
        const int64_t m = end - begin;
        int64_t others = rowEnd - end;
        for (int32_t o = 0; o < ranges; ++o)
            others += to[o] - from[o];
        result.tested += m * (m - 1) / 2 + m * others;
    });
    if (result.tested > MAX_CANDIDATES) {
        result.fits = false;
        return result;
    }
    forEachCellPairing(g, [&](int32_t begin, int32_t end, int32_t rowEnd, const int32_t* from, const int32_t* to,
                              int32_t ranges) {
        if (!result.fits)
            return;
        for (int32_t i = begin; i < end; ++i) {
            scan(i, i + 1, rowEnd);
            for (int32_t o = 0; o < ranges; ++o)
                scan(i, from[o], to[o]);
        }
    });
    return result;
}

template <int32_t D>
PairResult findPairsOf(const Search& s, const Grid& g, Sets& sets, std::vector<uint64_t>& crossing)
{
    return s.sameRadius ? findPairs<D, true>(s, g, sets, crossing) : findPairs<D, false>(s, g, sets, crossing);
}


// Least significant digit first, 11 bits at a time; digits that are the
// same in every key are skipped.
void radixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& other)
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
    other.resize(keys.size());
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

// Union-find over positions in which a set is named by its smallest
// position (the first sphere of its cluster).
int32_t findFirst(std::vector<int32_t>& parent, int32_t x)
{
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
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

    std::vector<int32_t> cutOfJoin, roots;

    void reset(int32_t n)
    {
        head.assign(n, NONE);
        tail.assign(n, NONE);
        marked.assign(n, 0);
        touched.clear();
        pool.clear();
    }

    // A number right behind itself in a list is always dropped by the walk
    // (the first one has marked it, or it is the root), so it is not kept;
    // many pairs between the same two clusters come in a row.
    void append(int32_t of, int32_t cluster)
    {
        if (head[of] != NONE && pool[tail[of]].cluster == cluster)
            return;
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

// The joins of all cuts in the order the recursion makes them; each joins
// the clusters its crossing pairs connect and concatenates their members.
void replayJoins(const Search& s, const std::vector<uint64_t>& crossing, Neighbours& nb,
                 std::vector<int32_t>& first, std::vector<int32_t>& following, std::vector<int32_t>& last)
{
    std::vector<int32_t>& cutOfJoin = nb.cutOfJoin;
    cutOfJoin.resize(s.cuts.size());
    for (size_t i = 0; i < s.cuts.size(); ++i)
        cutOfJoin[s.cuts[i].order] = static_cast<int32_t>(i);
    nb.reset(s.n);
    std::vector<int32_t>& roots = nb.roots;
    size_t i = 0;
    while (i < crossing.size()) {
        const uint64_t join = crossing[i] >> (2 * RANK_BITS);
        const int32_t mid = s.cuts[cutOfJoin[join]].mid;
        for (; i < crossing.size() && (crossing[i] >> (2 * RANK_BITS)) == join; ++i) {
            const int32_t a = findFirst(first, s.positionOf[(crossing[i] >> RANK_BITS) & RANK_MASK]);
            const int32_t b = findFirst(first, s.positionOf[crossing[i] & RANK_MASK]);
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
                first[j] = root;
            }
        }
        nb.clear();
    }
}

// Everything a search needs besides its result. Kept from one search to the
// next, so that a count does not pay for fresh pages every time: some 130
// bytes per sphere and 32 per pair across a cut, 20 to 30 MB for 160000.
// Like SphereArray and ClusterTable it serves one count at a time.
struct Workspace {
    Search s;
    Grid g;
    Sets sets;
    Neighbours nb;
    std::vector<int32_t> first, following, last, number, smallest;
    std::vector<uint64_t> crossing, sorting;
};

} // namespace

bool fastSearch(int32_t L, Sphere* spheres, const IndexList& all, Cluster* table, int32_t& next)
{
    // Paths of more cuts than a code holds go cell by cell.
    if (L > CODE_BITS)
        return false;
    static Workspace w;
    Search& s = w.s;
    s.L = L;
    if (!gather(s, spheres, all, table))
        return false;
    bisect(s);

    // first[p]: union-find over positions, named by the first position.
    std::vector<int32_t>& first = w.first;
    first.resize(s.n);
    std::vector<uint64_t>& crossing = w.crossing;
    crossing.clear();
    {
        Grid& g = w.g;
        Sets& sets = w.sets;
        sets.reset(s.n);
        // Radius 0 overlaps nothing: the test is strict.
        if (s.biggestRadius > 0.0) {
            buildGrid(s, g);
            const PairResult pairs = s.d == 1   ? findPairsOf<1>(s, g, sets, crossing)
                                     : s.d == 2 ? findPairsOf<2>(s, g, sets, crossing)
                                                : findPairsOf<3>(s, g, sets, crossing);
            if (!pairs.fits)
                return false;
        } else {
            g.rank.resize(s.n);
            for (int32_t r = 0; r < s.n; ++r)
                g.rank[r] = r;
        }
        std::vector<int32_t>& smallest = w.smallest;
        smallest.assign(s.n, s.n);
        for (int32_t i = 0; i < s.n; ++i) {
            int32_t& m = smallest[sets.find(i)];
            m = std::min(m, s.positionOf[g.rank[i]]);
        }
        for (int32_t i = 0; i < s.n; ++i)
            first[s.positionOf[g.rank[i]]] = smallest[sets.find(i)];
    }

    // Leaf clusters: members in position order, which inside a leaf is list
    // order. A cluster's list starts at its first position.
    std::vector<int32_t>& following = w.following;
    std::vector<int32_t>& last = w.last;
    following.assign(s.n, NONE);
    last.assign(s.n, NONE);
    for (int32_t p = 0; p < s.n; ++p) {
        const int32_t c = first[p];
        if (c != p)
            following[last[c]] = p;
        last[c] = p;
    }

    radixSort(crossing, w.sorting);
    replayJoins(s, crossing, w.nb, first, following, last);

    // Numbers in the order of the first positions.
    std::vector<int32_t>& number = w.number;
    number.assign(s.n, 0);
    int32_t clusters = 0;
    for (int32_t p = 0; p < s.n; ++p) {
        if (findFirst(first, p) != p)
            continue;
        number[p] = ++clusters;
        IndexList& members = table[clusters].members;
        for (int32_t q = p; q != NONE; q = following[q])
            members.push_back(s.sphereOf[s.rankAt[q]]);
    }
    for (int32_t r = 0; r < s.n; ++r) {
        Sphere& sphere = spheres[s.sphereOf[r]];
        sphere.clno = number[findFirst(first, s.positionOf[r])];
        // The cell-by-cell search copies whole sphere records, which clears
        // the components beyond the dimension.
        for (int32_t k = s.d; k < 3; ++k)
            sphere.c.comp[k] = 0.0f;
    }
    next = clusters + 1;
    return true;
}
