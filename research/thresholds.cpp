#include "research/thresholds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "model/params.h"

namespace glomeran {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Each further stage reaches this much farther.
constexpr double GROWTH = 1.15;
// Free: at this radius every sphere touches both faces of every direction
// on its own, so every direction has spanned.
constexpr double FREE_LAST_RADIUS = 1.0001;
// Periodic: beyond this every pair's minimum image (at most sqrt(3)/2
// apart) is a candidate, and what has not wrapped never will.
constexpr double PERIODIC_LAST_RADIUS = 0.4331;

constexpr uint32_t SPHERE_BITS = 24;
constexpr uint32_t SPHERE_MASK = (1u << SPHERE_BITS) - 1;

uint32_t packShifts(const int32_t s[3])
{
    uint32_t code = 0;
    for (int32_t k = 0; k < 3; ++k)
        code |= static_cast<uint32_t>(s[k] + 1) << (2 * k);
    return code << SPHERE_BITS;
}

void unpackShifts(uint32_t j, int32_t s[3])
{
    for (int32_t k = 0; k < 3; ++k)
        s[k] = static_cast<int32_t>((j >> (SPHERE_BITS + 2 * k)) & 3u) - 1;
}

// The squared distance of spheres i and j as the overlap test takes it.
template <Boundary B>
double distance2(const std::vector<Centre>& c, int32_t i, int32_t j)
{
    double d2 = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        float d = c[static_cast<size_t>(j)].x[k] - c[static_cast<size_t>(i)].x[k];
        if constexpr (B == Boundary::Periodic)
            minimumImage(d);
        d2 += static_cast<double>(d) * d;
    }
    return d2;
}

// The smallest radius R with v < float(R): the midpoint between v and the
// next float up (R at the midpoint itself may round either way).
double lowFaceRadius(float v)
{
    const float up = std::nextafter(v, std::numeric_limits<float>::infinity());
    return (static_cast<double>(v) + static_cast<double>(up)) / 2.0;
}

// The smallest radius R with !(v < float(1 - R)).
double highFaceRadius(float v)
{
    return 1.0 - lowFaceRadius(v);
}

// One in-place distribution of [first, last) into at most 2048 buckets by
// a bucket function; `starts` gets buckets + 1 boundaries.
template <class BucketOf>
void distribute(ThresholdPair* first, ThresholdPair* last, uint32_t buckets, BucketOf bucketOf,
                std::vector<uint32_t>& starts)
{
    starts.assign(buckets + 1, 0);
    for (ThresholdPair* p = first; p != last; ++p)
        ++starts[bucketOf(*p) + 1];
    for (uint32_t b = 1; b <= buckets; ++b)
        starts[b] += starts[b - 1];
    uint32_t next[1u << 11];
    std::copy(starts.begin(), starts.end() - 1, next);
    for (uint32_t b = 0; b < buckets; ++b) {
        const uint32_t stop = starts[b + 1];
        while (next[b] < stop) {
            ThresholdPair v = first[next[b]];
            uint32_t t = bucketOf(v);
            while (t != b) {
                std::swap(v, first[next[t]++]);
                t = bucketOf(v);
            }
            first[next[b]++] = v;
        }
    }
}

// The pairs of a stage into exact order: by key, equal keys by the
// squared distance in double. Keys are non-negative floats, whose bits
// order as integers: two rounds of buckets by the top bits, then each
// small bucket by insertion.
template <Boundary B>
void sortPairs(ThresholdWorkspace& ws, const std::vector<Centre>& centres)
{
    std::vector<ThresholdPair>& pairs = ws.pairs;
    constexpr uint32_t DIGIT = 11;
    constexpr uint32_t BUCKETS = 1u << DIGIT;
    auto digit = [](uint32_t shift) {
        return [shift](const ThresholdPair& p) { return (std::bit_cast<uint32_t>(p.key) >> shift) & (BUCKETS - 1); };
    };
    auto before = [&centres](const ThresholdPair& a, const ThresholdPair& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return distance2<B>(centres, a.i, static_cast<int32_t>(a.j & SPHERE_MASK)) <
               distance2<B>(centres, b.i, static_cast<int32_t>(b.j & SPHERE_MASK));
    };
    std::vector<uint32_t> top;
    distribute(pairs.data(), pairs.data() + pairs.size(), BUCKETS, digit(32 - DIGIT), top);
    for (uint32_t t = 0; t < BUCKETS; ++t) {
        ThresholdPair* first = pairs.data() + top[t];
        ThresholdPair* last = pairs.data() + top[t + 1];
        if (last - first < 2)
            continue;
        if (last - first > 16) {
            distribute(first, last, BUCKETS, digit(32 - 2 * DIGIT), ws.bucketStarts);
        } else {
            ws.bucketStarts.assign({0, static_cast<uint32_t>(last - first)});
        }
        for (size_t b = 0; b + 1 < ws.bucketStarts.size(); ++b) {
            ThresholdPair* from = first + ws.bucketStarts[b];
            ThresholdPair* to = first + ws.bucketStarts[b + 1];
            for (ThresholdPair* p = from + 1; p < to; ++p)
                for (ThresholdPair* q = p; q > from && before(*q, *(q - 1)); --q)
                    std::swap(*q, *(q - 1));
        }
    }
}

// The centres the union-find and the pairs number: the first stage's grid
// order, so that the joins of a scan meet their sets close together.
const std::vector<Centre>& numbered(const ThresholdWorkspace& ws)
{
    return ws.canonical.empty() ? ws.grid.points : ws.canonical;
}

// A stage looks at the pairs and face contacts with a radius in [lo, hi):
// those below `floor` joined at once in the order of the scan, the others
// kept, sorted and swept.
struct Stage {
    double lo = 0.0;
    double floor = 0.0;
    double hi = 0.0;
};

template <Boundary B>
void scanPairs(ThresholdWorkspace& ws, const Stage& stage)
{
    if (ws.canonical.empty() && stage.lo > 0.0)
        ws.canonical.swap(ws.grid.points); // the first stage's grid, numbered from now on
    const bool first = ws.canonical.empty();
    if (first)
        buildGrid(ws.input, stage.hi + stage.hi, B, false, ws.grid);
    else
        buildGrid(ws.canonical, stage.hi + stage.hi, B, true, ws.grid);
    const double below = (stage.lo + stage.lo) * (stage.lo + stage.lo);
    const double joined = (stage.floor + stage.floor) * (stage.floor + stage.floor);
    const double limit = (stage.hi + stage.hi) * (stage.hi + stage.hi);
    const auto N = static_cast<double>(ws.grid.points.size());
    // About as many as random centres give, so that the list seldom grows.
    const double expected = N * (N - 1.0) / 2.0 * (4.0 / 3.0) * PI *
                            (std::pow(stage.hi + stage.hi, 3.0) - std::pow(stage.floor + stage.floor, 3.0));
    ws.pairs.clear();
    ws.pairs.reserve(static_cast<size_t>(std::min(expected, N * (N - 1.0) / 2.0) * 1.02 + 64.0));
    const int32_t* order = ws.grid.order.data();
    SphereSets& sets = ws.sets;
    forEachClosePair<B>(ws.grid, limit, [&](int32_t i, int32_t j, double d2, const int32_t* s) {
        if (d2 < below)
            return;
        const int32_t a = first ? i : order[i];
        const int32_t b = first ? j : order[j];
        if (d2 < joined) {
            if constexpr (B == Boundary::Free)
                joinSets(sets, a, b);
            else
                joinSetsWrapped(sets, a, b, s);
            return;
        }
        // The shifts were taken for x_j - x_i of the grid's pair, and are
        // kept with the spheres in the same order.
        ws.pairs.push_back({a, static_cast<uint32_t>(b) | packShifts(s), static_cast<float>(d2)});
    });
    sortPairs<B>(ws, numbered(ws));
}

void scanFaces(ThresholdWorkspace& ws, const Stage& stage)
{
    const std::vector<Centre>& centres = numbered(ws);
    ws.faces.clear();
    auto add = [&](double r, size_t i, int32_t face) {
        if (r < stage.lo || r >= stage.hi)
            return;
        if (r < stage.floor) {
            const int32_t root = findRoot(ws.sets, static_cast<int32_t>(i));
            ws.sets.flags[static_cast<size_t>(root)] |= static_cast<uint8_t>(1u << face);
        } else {
            ws.faces.push_back({r, static_cast<int32_t>(i), face});
        }
    };
    // Only centres within hi of a face (with a float step to spare) can
    // touch it below hi.
    const double nearLow = stage.hi + 1e-6;
    const double nearHigh = 1.0 - stage.hi - 1e-6;
    for (size_t i = 0; i < centres.size(); ++i)
        for (int32_t k = 0; k < 3; ++k) {
            const float v = centres[i].x[k];
            if (v < nearLow)
                add(lowFaceRadius(v), i, 2 * k);
            if (v > nearHigh)
                add(highFaceRadius(v), i, 2 * k + 1);
        }
    std::sort(ws.faces.begin(), ws.faces.end(),
              [](const FaceContact& a, const FaceContact& b) { return a.radius < b.radius; });
}

bool spans(Boundary boundary, uint8_t flags, int32_t k)
{
    return boundary == Boundary::Periodic ? ((flags >> k) & 1u) : (((flags >> (2 * k)) & 3u) == 3u);
}

struct SweepState {
    bool found[3] = {false, false, false};
    int32_t remaining = 3;
};

// One stage. False when something already spans below the floor, where the
// order of the joins was not kept.
template <Boundary B>
bool sweepStage(ThresholdWorkspace& ws, const Stage& stage, SweepState& state, Thresholds& out)
{
    scanPairs<B>(ws, stage);
    if constexpr (B == Boundary::Free)
        scanFaces(ws, stage);
    SphereSets& sets = ws.sets;
    if (stage.floor > stage.lo)
        for (size_t i = 0; i < sets.parent.size(); ++i)
            if (sets.parent[i] < 0)
                for (int32_t k = 0; k < 3; ++k)
                    if (spans(B, sets.flags[i], k))
                        return false;

    const std::vector<Centre>& centres = numbered(ws);
    auto settle = [&](int32_t root, auto radiusOf) {
        const uint8_t flags = sets.flags[static_cast<size_t>(root)];
        for (int32_t k = 0; k < 3; ++k) {
            if (spans(B, flags, k) && !state.found[k]) {
                state.found[k] = true;
                out.radius[k] = radiusOf();
                --state.remaining;
            }
        }
    };

    size_t nextPair = 0;
    size_t nextFace = 0;
    const size_t pairCount = ws.pairs.size();
    const size_t faceCount = ws.faces.size();
    while (state.remaining > 0 && (nextPair < pairCount || nextFace < faceCount)) {
        // A face contact goes first when its radius is below the pair's
        // half distance: compared on the float keys where they differ.
        bool face = nextPair == pairCount;
        if (!face && nextFace < faceCount) {
            const ThresholdPair& p = ws.pairs[nextPair];
            const double r = ws.faces[nextFace].radius;
            const double q = (r + r) * (r + r);
            const auto fq = static_cast<float>(q);
            face = fq < p.key ||
                   (fq == p.key && q < distance2<B>(centres, p.i, static_cast<int32_t>(p.j & SPHERE_MASK)));
        }
        if (face) {
            const FaceContact& c = ws.faces[nextFace++];
            const int32_t root = findRoot(sets, c.point);
            sets.flags[static_cast<size_t>(root)] |= static_cast<uint8_t>(1u << c.face);
            settle(root, [&c] { return c.radius; });
        } else {
            const ThresholdPair& p = ws.pairs[nextPair++];
            const auto j = static_cast<int32_t>(p.j & SPHERE_MASK);
            int32_t root;
            if constexpr (B == Boundary::Free) {
                root = joinSets(sets, p.i, j);
            } else {
                int32_t s[3];
                unpackShifts(p.j, s);
                root = joinSetsWrapped(sets, p.i, j, s);
            }
            settle(root, [&] { return std::sqrt(distance2<B>(centres, p.i, j)) / 2.0; });
        }
    }
    return true;
}

template <Boundary B>
Thresholds findWith(ThresholdWorkspace& ws, double floor)
{
    Thresholds out;
    for (double& r : out.radius)
        r = INF;
    const auto N = static_cast<int32_t>(ws.input.size());
    resetSets(ws.sets, N, B == Boundary::Periodic);
    ws.canonical.clear();
    const double last = B == Boundary::Free ? FREE_LAST_RADIUS : PERIODIC_LAST_RADIUS;
    Stage stage;
    stage.hi = std::min(firstCandidateRadius(N, B), last);
    stage.floor = std::min(floor, stage.hi);
    SweepState state;
    ws.stages = 0;
    while (true) {
        ++ws.stages;
        if (!sweepStage<B>(ws, stage, state, out)) {
            ws.restarted = true;
            return findWith<B>(ws, 0.0);
        }
        // Directions left unsettled at the last radius never settle: only a
        // periodic configuration can end so.
        if (state.remaining == 0 || stage.hi >= last)
            return out;
        stage.lo = stage.floor = stage.hi;
        stage.hi = std::min(stage.hi * GROWTH, last);
    }
}

} // namespace

double Thresholds::any() const
{
    return std::min({radius[0], radius[1], radius[2]});
}

double Thresholds::all() const
{
    return std::max({radius[0], radius[1], radius[2]});
}

double floorRadius(int32_t N)
{
    // Below the smallest of the three thresholds by about N^-0.36: some
    // configuration in a hundred or so spans below it.
    const double n = std::max(N, 1);
    const double eta = 0.3419 * (1.0 - 4.0 * std::pow(n, -0.36));
    return eta > 0.0 ? radiusForFillingFactor(eta, std::max(N, 1), 1.0f, 3) : 0.0;
}

double firstCandidateRadius(int32_t N, Boundary boundary)
{
    // The largest of the three thresholds scatters above the critical
    // filling factor by about N^-0.4; this is near the 99th percentile of
    // that scatter, as measured for both boundaries. A later stage scans
    // the whole grid again, while the pairs between the floor and this
    // radius cost little to sort.
    const double n = std::max(N, 1);
    const double a = boundary == Boundary::Free ? 6.5 : 4.5;
    const double eta = 0.3419 * (1.0 + a * std::pow(n, -0.4));
    return radiusForFillingFactor(eta, std::max(N, 1), 1.0f, 3);
}

Thresholds findThresholds(std::vector<Centre>& centres, Boundary boundary, ThresholdWorkspace& ws)
{
    ws.input.swap(centres);
    ws.restarted = false;
    const double floor = floorRadius(static_cast<int32_t>(ws.input.size()));
    const Thresholds t = boundary == Boundary::Free ? findWith<Boundary::Free>(ws, floor)
                                                    : findWith<Boundary::Periodic>(ws, floor);
    ws.input.swap(centres);
    return t;
}

} // namespace glomeran
