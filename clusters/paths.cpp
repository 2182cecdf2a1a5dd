// The spheres of the list, their paths through the cuts of labelCell as bit
// codes, the positions they take in the order of the leaves, and the cuts
// with their slabs and the order of their joins.

#include <algorithm>
#include <cmath>

#include "clusters/combine.h"
#include "clusters/radix_sort.h"
#include "clusters/search_state.h"

namespace {

// Codes of up to this many bits are sorted in one counting pass.
constexpr int32_t SHORT_CODE_BITS = 16;

// Throws put a centre at most 1/32767 above 1.
constexpr float CUBE_TOP = 1.0f + 1.0f / 16384.0f;

} // namespace

bool gatherSpheres(Gathered& g, const Sphere* spheres, const IndexList& all, const Cluster* table)
{
    if (all.empty() || all.size() > static_cast<size_t>(MAX_SPHERES))
        return false;
    const int32_t n = static_cast<int32_t>(all.size());
    const int32_t d = spheres[all.front()].c.dim;
    if (d < 1 || d > 3)
        return false;
    for (int32_t i = 1; i <= n; ++i)
        if (!table[i].members.empty() || table[i].dirbits != 0)
            return false;

    g.n = n;
    g.d = d;
    g.sameRadius = true;
    g.inCube = true;
    g.sphereOf.resize(static_cast<size_t>(n));
    for (auto& c : g.comp)
        c.resize(static_cast<size_t>(n));
    g.radius.clear();
    g.seen.resize(static_cast<size_t>(MAX_SPHERES) + 1);
    if (++g.stamp == 0) {
        std::fill(g.seen.begin(), g.seen.end(), 0);
        g.stamp = 1;
    }
    const double firstRadius = spheres[all.front()].r;
    double biggest = 0.0;
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    float* comp[3] = {g.comp[0].data(), g.comp[1].data(), g.comp[2].data()};
    int32_t rank = 0;
    for (int32_t id : all) {
        if (id < 0 || id > MAX_SPHERES || g.seen[id] == g.stamp)
            return false;
        g.seen[id] = g.stamp;
        const Sphere& sphere = spheres[id];
        if (sphere.c.dim != d || sphere.clno != 0 || !(sphere.r >= 0.0))
            return false;
        for (int32_t k = 0; k < 3; ++k) {
            const float v = k < d ? sphere.c.comp[k] : 0.0f;
            if (!std::isfinite(v))
                return false;
            comp[k][rank] = v;
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
        g.sphereOf[rank] = id;
        biggest = std::max(biggest, sphere.r);
        if (sphere.r != firstRadius && g.sameRadius) {
            g.sameRadius = false;
            g.radius.assign(static_cast<size_t>(n), firstRadius);
        }
        if (!g.sameRadius)
            g.radius[rank] = sphere.r;
        ++rank;
    }
    g.biggestRadius = biggest;
    for (int32_t k = 0; k < 3; ++k) {
        g.lo[k] = lo[k];
        g.hi[k] = hi[k];
        g.inCube = g.inCube && lo[k] >= 0.0f && hi[k] <= CUBE_TOP;
    }
    return true;
}

namespace {

// The path of one sphere through the cuts of labelCell: direction d first,
// direction k taking levels / k of the levels left, each cut at the float
// middle of the extent, and a cut that cannot halve the extent ending the
// cuts of its direction. Returns the number of cuts on the path. With want
// >= 0 it stops at that cut instead and gives its value and axis.
int32_t followPath(const Gathered& g, const Bisection& b, int32_t rank, uint64_t& code, int32_t want,
                   float* cutValue, int32_t* axis)
{
    code = 0;
    int32_t length = 0;
    for (int32_t k = g.d; k >= 1; --k) {
        const int32_t cutsHere = b.cutsIn[k];
        int32_t level = 0;
        float lo = 0.0f;
        float hi = 1.0f;
        const float v = g.comp[k - 1][rank];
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

// Up to 24 cuts in a direction every middle is an exact dyadic fraction
// strictly inside its extent, so the path is the binary expansion of the
// component: the cell of 2^cuts equal ones that holds it.
void fullPathCodes(const Gathered& g, Bisection& b)
{
    // Directions without cuts (and beyond d) give cell 0 at shift 0.
    int32_t shift[3] = {0, 0, 0};
    float scale[3] = {0.0f, 0.0f, 0.0f};
    int32_t top[3] = {0, 0, 0};
    int32_t used = 0;
    for (int32_t k = g.d; k >= 1; --k) {
        const int32_t cuts = std::max(0, b.cutsIn[k]);
        used += cuts;
        shift[k - 1] = cuts > 0 ? CODE_BITS - used : 0;
        scale[k - 1] = static_cast<float>(1 << cuts);
        top[k - 1] = (1 << cuts) - 1;
    }
    const float* x = g.comp[0].data();
    const float* y = g.comp[1].data();
    const float* z = g.comp[2].data();
    uint64_t* out = b.code.data();
    auto cellOf = [](float v, float s, int32_t top) {
        const float scaled = std::clamp(v * s, 0.0f, static_cast<float>(top)); // exact
        return static_cast<uint64_t>(static_cast<int32_t>(scaled));
    };
    for (int32_t r = 0; r < g.n; ++r)
        out[r] = (cellOf(x[r], scale[0], top[0]) << shift[0]) | (cellOf(y[r], scale[1], top[1]) << shift[1]) |
                 (cellOf(z[r], scale[2], top[2]) << shift[2]);
}

// The cells of positions from..to-1, whose codes agree in their first bit
// bits: the cuts with spheres on both sides, their slabs and the order of
// their joins (after both halves, lower first). Returns the largest radius.
double findCuts(const Gathered& g, Bisection& b, int32_t from, int32_t to, int32_t bit, int32_t enclosing)
{
    const int32_t length = b.fullPaths ? b.fullLength : b.pathLength[b.rankAt[from]];
    if (to - from == 1 || bit >= length) {
        const int32_t leaf = static_cast<int32_t>(b.leafCut.size());
        b.leafCut.push_back(enclosing);
        b.leafCode.push_back(b.codeAt[from]);
        double rmax = g.sameRadius ? g.biggestRadius : 0.0;
        for (int32_t p = from; p < to; ++p) {
            b.leafAt[p] = leaf;
            if (!g.sameRadius)
                rmax = std::max(rmax, b.radius[p]);
        }
        return rmax;
    }
    const uint64_t* code = b.codeAt.data();
    const int32_t mid = static_cast<int32_t>(
        std::partition_point(code + from, code + to, [&](uint64_t c) { return !upperAt(c, bit); }) - code);
    if (mid == from || mid == to)
        return findCuts(g, b, from, to, bit + 1, enclosing);
    const int32_t cut = static_cast<int32_t>(b.cuts.size());
    b.cuts.push_back({});
    b.cuts[cut].parent = enclosing;
    b.cuts[cut].bit = bit;
    b.cuts[cut].mid = mid;
    const double rmax = std::max(findCuts(g, b, from, mid, bit + 1, cut), findCuts(g, b, mid, to, bit + 1, cut));
    uint64_t unused = 0;
    float x = 0.0f;
    int32_t axis = 0;
    followPath(g, b, b.rankAt[from], unused, bit, &x, &axis);
    Cut& c = b.cuts[cut];
    c.axis = axis;
    if (!b.nodeCut.empty())
        b.nodeCut[treeNode(b.codeAt[from], bit)] = cut;
    const SlabBounds bounds = slabBounds(x, 2.0 * rmax);
    c.low = bounds.low;
    c.high = bounds.high;
    c.order = b.joins++;
    return rmax;
}

} // namespace

void bisect(const Gathered& g, Bisection& b)
{
    const int32_t n = g.n;
    int32_t levels = b.L;
    b.fullPaths = true;
    b.fullLength = 0;
    for (int32_t k = g.d; k >= 1; --k) {
        b.cutsIn[k] = levels / k;
        levels -= std::max(0, b.cutsIn[k]);
        b.fullPaths = b.fullPaths && b.cutsIn[k] <= 24;
        b.fullLength += std::max(0, b.cutsIn[k]);
    }
    b.code.resize(static_cast<size_t>(n));
    int32_t longest = b.fullLength;
    if (b.fullPaths) {
        fullPathCodes(g, b);
    } else {
        b.pathLength.resize(static_cast<size_t>(n));
        longest = 0;
        for (int32_t r = 0; r < n; ++r) {
            const int32_t length = followPath(g, b, r, b.code[r], NONE, nullptr, nullptr);
            b.pathLength[r] = static_cast<uint8_t>(length);
            longest = std::max(longest, length);
        }
    }

    // Stably by code: the leaves in the recursion's order, list order inside.
    b.rankAt.resize(static_cast<size_t>(n));
    b.positionOf.resize(static_cast<size_t>(n));
    b.codeAt.resize(static_cast<size_t>(n));
    if (longest <= SHORT_CODE_BITS) {
        // One counting pass.
        const int32_t shift = CODE_BITS - longest;
        const uint64_t* code = b.code.data();
        b.counts.assign((size_t(1) << longest) + 1, 0);
        uint32_t* count = b.counts.data();
        for (int32_t r = 0; r < n; ++r)
            ++count[longest == 0 ? 1 : (code[r] >> shift) + 1];
        for (size_t c = 1; c < b.counts.size(); ++c)
            count[c] += count[c - 1];
        for (int32_t r = 0; r < n; ++r)
            b.positionOf[r] = static_cast<int32_t>(count[longest == 0 ? 0 : code[r] >> shift]++);
    } else {
        b.sorting.resize(static_cast<size_t>(n));
        for (int32_t r = 0; r < n; ++r)
            b.sorting[r] = {b.code[r], r};
        radixSort(b.sorting, b.sortScratch, b.counts, CODE_BITS - longest, CODE_BITS,
                  [](const Bisection::Keyed& k) { return k.code; });
        for (int32_t p = 0; p < n; ++p)
            b.positionOf[b.sorting[p].rank] = p;
    }
    // Into position order; the positions of a leaf follow one another, so
    // the writes go to as many places at once as there are leaves.
    for (auto& c : b.comp)
        c.resize(static_cast<size_t>(n));
    b.radius.resize(g.sameRadius ? 0 : static_cast<size_t>(n));
    for (int32_t r = 0; r < n; ++r) {
        const int32_t p = b.positionOf[r];
        b.rankAt[p] = r;
        b.codeAt[p] = b.code[r];
        for (int32_t k = 0; k < 3; ++k)
            b.comp[k][p] = g.comp[k][r];
        if (!g.sameRadius)
            b.radius[p] = g.radius[r];
    }
    b.leafAt.resize(static_cast<size_t>(n));
    b.leafCut.clear();
    b.leafCode.clear();
    b.cuts.clear();
    b.joins = 0;
    if (longest <= NODE_TABLE_BITS)
        b.nodeCut.assign(size_t(1) << longest, NONE);
    else
        b.nodeCut.clear();
    findCuts(g, b, 0, n, 0, NONE);
}
