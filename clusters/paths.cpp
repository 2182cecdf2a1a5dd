// The spheres of the list, their paths through the cuts of labelCell as bit
// codes, the positions they take in the order of the leaves, and the cuts
// with their slabs and the order of their joins.

#include <algorithm>
#include <cmath>

#include "clusters/combine.h"
#include "clusters/radix_sort.h"
#include "clusters/search_state.h"

namespace glomeran {

namespace {

// Throws put a centre at most 1/32767 above 1.
constexpr float CUBE_TOP = 1.0f + 1.0f / 16384.0f;

// The loop of gatherSpheres for centres of D components.
template <int32_t D>
bool gatherAll(Gathered& g, const Sphere* spheres, const IndexList& all)
{
    const uint32_t stamp = g.stamp;
    uint32_t* seen = g.seen.data();
    int32_t* sphereOf = g.sphereOf.data();
    float* x = g.comp[0].data();
    float* y = g.comp[1].data();
    float* z = g.comp[2].data();
    const double firstRadius = spheres[all.front()].r;
    double biggest = 0.0;
    float loX = INFINITY, loY = INFINITY, loZ = INFINITY;
    float hiX = -INFINITY, hiY = -INFINITY, hiZ = -INFINITY;
    // Every test of a sphere at once, without a branch on each.
    bool fine = true;
    int32_t rank = 0;
    for (int32_t id : all) {
        if (static_cast<uint32_t>(id) > static_cast<uint32_t>(MAX_SPHERES) || seen[id] == stamp)
            return false;
        seen[id] = stamp;
        const Sphere& sphere = spheres[id];
        const float vx = sphere.c.comp[0];
        const float vy = D >= 2 ? sphere.c.comp[1] : 0.0f;
        const float vz = D >= 3 ? sphere.c.comp[2] : 0.0f;
        // Finite components (a difference with itself is 0) and a radius
        // >= 0 (not a number fails).
        fine &= (sphere.c.dim == D) & (sphere.clno == 0) & (sphere.r >= 0.0) &
                ((vx - vx) + (vy - vy) + (vz - vz) == 0.0f);
        loX = std::min(loX, vx);
        loY = std::min(loY, vy);
        loZ = std::min(loZ, vz);
        hiX = std::max(hiX, vx);
        hiY = std::max(hiY, vy);
        hiZ = std::max(hiZ, vz);
        x[rank] = vx;
        y[rank] = vy;
        z[rank] = vz;
        sphereOf[rank] = id;
        biggest = std::max(biggest, sphere.r);
        if (sphere.r != firstRadius) {
            if (g.sameRadius) {
                g.sameRadius = false;
                g.radius.assign(static_cast<size_t>(g.n), firstRadius);
            }
            g.radius[rank] = sphere.r;
        }
        ++rank;
    }
    g.biggestRadius = biggest;
    const float lo[3] = {loX, loY, loZ}, hi[3] = {hiX, hiY, hiZ};
    g.inCube = true;
    for (int32_t k = 0; k < 3; ++k) {
        g.lo[k] = lo[k];
        g.hi[k] = hi[k];
        g.inCube = g.inCube && lo[k] >= 0.0f && hi[k] <= CUBE_TOP;
    }
    return fine;
}

} // namespace

bool gatherSpheres(Gathered& g, const Sphere* spheres, const IndexList& all)
{
    if (all.empty() || all.size() > static_cast<size_t>(MAX_SPHERES))
        return false;
    const int32_t n = static_cast<int32_t>(all.size());
    const int32_t d = spheres[all.front()].c.dim;
    if (d < 1 || d > 3)
        return false;
    g.n = n;
    g.d = d;
    g.sameRadius = true;
    g.sphereOf.resize(static_cast<size_t>(n));
    for (auto& c : g.comp)
        c.resize(static_cast<size_t>(n));
    g.radius.clear();
    g.seen.resize(static_cast<size_t>(MAX_SPHERES) + 1);
    if (++g.stamp == 0) {
        std::fill(g.seen.begin(), g.seen.end(), 0);
        g.stamp = 1;
    }
    return d == 3   ? gatherAll<3>(g, spheres, all)
           : d == 2 ? gatherAll<2>(g, spheres, all)
                    : gatherAll<1>(g, spheres, all);
}

namespace {

// The path of one sphere through the cuts of labelCell: direction d first,
// direction k taking levels / k of the levels left, each cut at the float
// middle of the extent, and a cut that cannot halve the extent ending the
// cuts of its direction. Returns the number of cuts on the path. With want
// >= 0 it stops at that cut instead and gives its value and axis.
int32_t followPath(const Gathered& g, const Bisection& b, int32_t rank, uint64_t& code, int32_t want, float* cutValue,
                   int32_t* axis)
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
    const int32_t* shift = b.codeShift;
    const int32_t used = b.fullLength;
    float scale[3] = {0.0f, 0.0f, 0.0f};
    int32_t top[3] = {0, 0, 0};
    for (int32_t k = g.d; k >= 1; --k) {
        const int32_t cuts = std::max(0, b.cutsIn[k]);
        scale[k - 1] = static_cast<float>(1 << cuts);
        top[k - 1] = (1 << cuts) - 1;
    }
    const float* x = g.comp[0].data();
    const float* y = g.comp[1].data();
    const float* z = g.comp[2].data();
    uint64_t* out = b.code.data();
    auto cellOf = [](float v, float s, int32_t highest) {
        const float scaled = std::clamp(v * s, 0.0f, static_cast<float>(highest)); // exact
        return static_cast<uint64_t>(static_cast<int32_t>(scaled));
    };
    auto codeOf = [&](int32_t r) {
        return (cellOf(x[r], scale[0], top[0]) << shift[0]) | (cellOf(y[r], scale[1], top[1]) << shift[1]) |
               (cellOf(z[r], scale[2], top[2]) << shift[2]);
    };
    if (used > SHORT_CODE_BITS) {
        for (int32_t r = 0; r < g.n; ++r)
            out[r] = codeOf(r);
        return;
    }
    // Counted for the sort as they are made.
    b.counts.assign(size_t(1) << used, 0);
    uint32_t* count = b.counts.data();
    const int32_t digitShift = CODE_BITS - used;
    for (int32_t r = 0; r < g.n; ++r) {
        const uint64_t code = codeOf(r);
        out[r] = code;
        ++count[used == 0 ? 0 : code >> digitShift];
    }
}

// The cells of leaves from..to-1, whose codes agree in their first bit
// bits: the cuts with spheres on both sides, their slabs and the order of
// their joins (after both halves, lower first). Returns the largest radius.
double findCuts(const Gathered& g, Bisection& b, int32_t from, int32_t to, int32_t bit, int32_t enclosing)
{
    if (to - from == 1) {
        b.leafCut[from] = enclosing;
        if (g.sameRadius)
            return g.biggestRadius;
        double rmax = 0.0;
        for (int32_t p = b.leafStart[from]; p < b.leafStart[from + 1]; ++p)
            rmax = std::max(rmax, b.radius[p]);
        return rmax;
    }
    // Distinct leaves differ in a bit before the end of their paths.
    const uint64_t* code = b.leafCode.data();
    const int32_t mid = static_cast<int32_t>(
        std::partition_point(code + from, code + to, [&](uint64_t c) { return !upperAt(c, bit); }) - code);
    if (mid == from || mid == to)
        return findCuts(g, b, from, to, bit + 1, enclosing);
    const int32_t cut = static_cast<int32_t>(b.cuts.size());
    b.cuts.push_back({});
    b.cuts[cut].parent = enclosing;
    b.cuts[cut].bit = bit;
    b.cuts[cut].mid = b.leafStart[mid];
    const double rmax = std::max(findCuts(g, b, from, mid, bit + 1, cut), findCuts(g, b, mid, to, bit + 1, cut));
    uint64_t unused = 0;
    float x = 0.0f;
    int32_t axis = 0;
    followPath(g, b, b.rankAt[b.leafStart[from]], unused, bit, &x, &axis);
    Cut& c = b.cuts[cut];
    c.axis = axis;
    if (!b.nodeCut.empty())
        b.nodeCut[treeNode(code[from], bit)] = cut;
    const SlabBounds bounds = slabBounds(x, 2.0 * rmax);
    c.low = bounds.low;
    c.high = bounds.high;
    c.order = b.joins++;
    return rmax;
}

// Stably by code: the leaves in the recursion's order, list order inside,
// and the centres into that order. Spheres share a leaf exactly when their
// codes are equal: paths that agree so far meet the same extents, so they
// also end alike. The positions of a leaf follow one another, so the writes
// go to as many places at once as there are leaves.
void sortByCode(const Gathered& g, Bisection& b, int32_t longest, bool counted)
{
    const int32_t n = g.n;
    const uint64_t* code = b.code.data();
    int32_t* positionOf = b.positionOf.data();
    int32_t* rankAt = b.rankAt.data();
    b.placed.resize(static_cast<size_t>(n));
    b.radius.resize(g.sameRadius ? 0 : static_cast<size_t>(n));
    Placed* placed = b.placed.data();
    const float* from[3] = {g.comp[0].data(), g.comp[1].data(), g.comp[2].data()};
    auto place = [&](int32_t r, int32_t p, int32_t leaf) {
        positionOf[r] = p;
        rankAt[p] = r;
        placed[p] = {from[0][r], from[1][r], from[2][r], leaf};
        if (!g.sameRadius)
            b.radius[p] = g.radius[r];
    };
    b.leafStart.clear();
    b.leafCode.clear();
    if (longest <= SHORT_CODE_BITS) {
        // One counting pass, a leaf for each code that occurs.
        const int32_t shift = CODE_BITS - longest;
        auto digit = [&](uint64_t c) { return longest == 0 ? uint64_t(0) : c >> shift; };
        const size_t buckets = size_t(1) << longest;
        if (!counted) {
            b.counts.assign(buckets, 0);
            for (int32_t r = 0; r < n; ++r)
                ++b.counts[digit(code[r])];
        }
        uint32_t* count = b.counts.data();
        b.leafOfDigit.resize(buckets);
        uint32_t sum = 0;
        for (size_t c = 0; c < buckets; ++c) {
            const uint32_t here = count[c];
            count[c] = sum;
            b.leafOfDigit[c] = static_cast<int32_t>(b.leafCode.size());
            if (here > 0) {
                b.leafStart.push_back(static_cast<int32_t>(sum));
                b.leafCode.push_back(longest == 0 ? 0 : uint64_t(c) << shift);
            }
            sum += here;
        }
        const int32_t* leafOfDigit = b.leafOfDigit.data();
        for (int32_t r = 0; r < n; ++r) {
            const uint64_t c = digit(code[r]);
            place(r, static_cast<int32_t>(count[c]++), leafOfDigit[c]);
        }
    } else {
        b.sorting.resize(static_cast<size_t>(n));
        for (int32_t r = 0; r < n; ++r)
            b.sorting[r] = {code[r], r};
        radixSort(b.sorting, b.sortScratch, b.counts, CODE_BITS - longest, CODE_BITS,
                  [](const Bisection::Keyed& k) { return k.code; });
        for (int32_t p = 0; p < n; ++p) {
            if (p == 0 || b.sorting[p].code != b.sorting[p - 1].code) {
                b.leafStart.push_back(p);
                b.leafCode.push_back(b.sorting[p].code);
            }
            place(b.sorting[p].rank, p, static_cast<int32_t>(b.leafCode.size()) - 1);
        }
    }
    b.leafStart.push_back(n);
}

} // namespace

void bisect(const Gathered& g, Bisection& b)
{
    const int32_t n = g.n;
    int32_t levels = b.L;
    b.fullPaths = true;
    int32_t& fullLength = b.fullLength;
    fullLength = 0;
    for (int32_t k = 0; k < 3; ++k)
        b.codeShift[k] = 0;
    for (int32_t k = g.d; k >= 1; --k) {
        b.cutsIn[k] = levels / k;
        levels -= std::max(0, b.cutsIn[k]);
        b.fullPaths = b.fullPaths && b.cutsIn[k] <= 24;
        const int32_t cuts = std::max(0, b.cutsIn[k]);
        fullLength += cuts;
        b.codeShift[k - 1] = cuts > 0 ? CODE_BITS - fullLength : 0;
    }
    b.code.resize(static_cast<size_t>(n));
    int32_t longest = fullLength;
    if (b.fullPaths) {
        fullPathCodes(g, b);
    } else {
        longest = 0;
        for (int32_t r = 0; r < n; ++r)
            longest = std::max(longest, followPath(g, b, r, b.code[r], NONE, nullptr, nullptr));
    }

    b.rankAt.resize(static_cast<size_t>(n));
    b.positionOf.resize(static_cast<size_t>(n));
    sortByCode(g, b, longest, b.fullPaths && longest <= SHORT_CODE_BITS);

    const int32_t leaves = static_cast<int32_t>(b.leafCode.size());
    b.leafCut.resize(static_cast<size_t>(leaves));
    b.cuts.clear();
    b.joins = 0;
    if (longest <= NODE_TABLE_BITS)
        b.nodeCut.assign(size_t(1) << longest, NONE);
    else
        b.nodeCut.clear();
    findCuts(g, b, 0, leaves, 0, NONE);
}

} // namespace glomeran
