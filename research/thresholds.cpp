#include "research/thresholds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/params.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// The sweep grows its candidate radius by this much when it falls short.
constexpr double GROWTH = 1.3;
// Free: at this radius every sphere touches both faces of every direction
// on its own, so every direction has spanned.
constexpr double FREE_LAST_RADIUS = 1.0001;
// Periodic: beyond this every pair's minimum image (at most sqrt(3)/2
// apart) is a candidate, and what has not wrapped never will.
constexpr double PERIODIC_LAST_RADIUS = 0.4331;

// The squared distance of grid points i and j as the overlap test takes
// it, and the image shifts of x_j - x_i.
template <Boundary B>
double distance2(const Centre* pts, int32_t i, int32_t j, int32_t s[3])
{
    double d2 = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        float d = pts[j].x[k] - pts[i].x[k];
        s[k] = 0;
        if constexpr (B == Boundary::Periodic)
            s[k] = minimumImage(d);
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

// Candidate pairs into buckets by a monotone function of the key that is
// about uniform for random centres (pairs closer than r grow as r^3), in
// place, then each bucket in exact order: by key, and equal keys by the
// squared distance in double.
template <Boundary B>
void sortPairs(ThresholdWorkspace& ws, float limit)
{
    std::vector<ThresholdPair>& pairs = ws.pairs;
    const size_t n = pairs.size();
    const auto buckets = static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(n / 4, 1u << 24)));
    const float scale = static_cast<float>(buckets);
    auto bucketOf = [limit, scale, buckets](float key) {
        const float x = key / limit;
        const auto b = static_cast<uint32_t>(std::sqrt(x) * x * scale);
        return b < buckets ? b : buckets - 1;
    };
    std::vector<uint32_t>& ends = ws.bucketEnds;
    ends.assign(buckets + 1, 0);
    for (const ThresholdPair& p : pairs)
        ++ends[bucketOf(p.key) + 1];
    for (uint32_t b = 1; b <= buckets; ++b)
        ends[b] += ends[b - 1];
    // ends[b] is where bucket b starts; it moves on as the bucket fills.
    std::vector<uint32_t> next(ends.begin(), ends.end() - 1);
    for (uint32_t b = 0; b < buckets; ++b) {
        const uint32_t stop = ends[b + 1];
        while (next[b] < stop) {
            ThresholdPair v = pairs[next[b]];
            uint32_t t = bucketOf(v.key);
            while (t != b) {
                std::swap(v, pairs[next[t]++]);
                t = bucketOf(v.key);
            }
            pairs[next[b]++] = v;
        }
    }
    const Centre* pts = ws.grid.points.data();
    auto before = [pts](const ThresholdPair& a, const ThresholdPair& b) {
        if (a.key != b.key)
            return a.key < b.key;
        int32_t s[3];
        return distance2<B>(pts, a.i, a.j, s) < distance2<B>(pts, b.i, b.j, s);
    };
    for (uint32_t b = 0; b < buckets; ++b)
        if (ends[b + 1] - ends[b] > 1)
            std::sort(pairs.begin() + ends[b], pairs.begin() + ends[b + 1], before);
}

template <Boundary B>
void collectPairs(ThresholdWorkspace& ws, double candidate)
{
    const double reach = candidate + candidate;
    const double limit = reach * reach;
    const auto N = static_cast<double>(ws.grid.points.size());
    // About as many as random centres give, so that the list seldom grows.
    const double expected = N * (N - 1.0) / 2.0 * (4.0 / 3.0) * PI * reach * reach * reach;
    ws.pairs.clear();
    ws.pairs.reserve(static_cast<size_t>(std::min(expected, N * (N - 1.0) / 2.0) * 1.02 + 64.0));
    forEachClosePair<B>(ws.grid, limit, [&ws](int32_t i, int32_t j, double d2, const int32_t*) {
        ws.pairs.push_back({i, j, static_cast<float>(d2)});
    });
    sortPairs<B>(ws, static_cast<float>(limit));
}

void collectFaces(ThresholdWorkspace& ws, double candidate)
{
    const std::vector<Centre>& pts = ws.grid.points;
    for (int32_t k = 0; k < 3; ++k) {
        std::vector<FaceContact>& low = ws.faces[2 * k];
        std::vector<FaceContact>& high = ws.faces[2 * k + 1];
        low.clear();
        high.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const float v = pts[i].x[k];
            const double l = lowFaceRadius(v);
            const double h = highFaceRadius(v);
            if (l < candidate)
                low.push_back({l, static_cast<int32_t>(i)});
            if (h < candidate)
                high.push_back({h, static_cast<int32_t>(i)});
        }
        for (std::vector<FaceContact>* f : {&low, &high})
            std::sort(f->begin(), f->end(),
                      [](const FaceContact& a, const FaceContact& b) { return a.radius < b.radius; });
    }
}

// One sweep up to the candidate radius; true when every direction was
// settled below it.
template <Boundary B>
bool sweep(ThresholdWorkspace& ws, double candidate, Thresholds& out)
{
    collectPairs<B>(ws, candidate);
    if constexpr (B == Boundary::Free)
        collectFaces(ws, candidate);
    const auto N = static_cast<int32_t>(ws.grid.points.size());
    UnionFind& sets = ws.sets;
    resetSets(sets, N, B == Boundary::Periodic);
    const Centre* pts = ws.grid.points.data();

    bool found[3] = {false, false, false};
    int32_t remaining = 3;
    for (double& r : out.radius)
        r = INF;
    auto settle = [&](int32_t root, double radius) {
        const uint8_t flags = sets.flags[static_cast<size_t>(root)];
        for (int32_t k = 0; k < 3; ++k) {
            const bool spans = B == Boundary::Periodic ? ((flags >> k) & 1u) : (((flags >> (2 * k)) & 3u) == 3u);
            if (spans && !found[k]) {
                found[k] = true;
                out.radius[k] = radius;
                --remaining;
            }
        }
    };

    size_t nextPair = 0;
    size_t nextFace[6] = {0, 0, 0, 0, 0, 0};
    while (remaining > 0) {
        // The next event: the nearest pair, or a face contact before it.
        double radius = INF;
        int32_t face = -1;
        int32_t s[3];
        if (nextPair < ws.pairs.size()) {
            const ThresholdPair& p = ws.pairs[nextPair];
            radius = std::sqrt(distance2<B>(pts, p.i, p.j, s)) / 2.0;
        }
        if constexpr (B == Boundary::Free)
            for (int32_t f = 0; f < 6; ++f)
                if (nextFace[f] < ws.faces[f].size() && ws.faces[f][nextFace[f]].radius < radius) {
                    radius = ws.faces[f][nextFace[f]].radius;
                    face = f;
                }
        if (radius == INF)
            break;
        int32_t root;
        if (face >= 0) {
            const FaceContact& c = ws.faces[face][nextFace[face]++];
            root = findRoot(sets, c.point);
            sets.flags[static_cast<size_t>(root)] |= static_cast<uint8_t>(1u << face);
        } else {
            const ThresholdPair& p = ws.pairs[nextPair++];
            if constexpr (B == Boundary::Free)
                root = joinSets(sets, p.i, p.j);
            else
                root = joinSetsWrapped(sets, p.i, p.j, s);
        }
        settle(root, radius);
    }
    return remaining == 0;
}

template <Boundary B>
Thresholds findWith(const std::vector<Centre>& centres, ThresholdWorkspace& ws)
{
    Thresholds out;
    const auto N = static_cast<int32_t>(centres.size());
    const double last = B == Boundary::Free ? FREE_LAST_RADIUS : PERIODIC_LAST_RADIUS;
    double candidate = std::min(firstCandidateRadius(N), last);
    ws.attempts = 0;
    while (true) {
        ++ws.attempts;
        buildGrid(centres, candidate + candidate, B, false, ws.grid);
        // Directions left unsettled by the last candidate never settle:
        // only a periodic configuration can end so.
        if (sweep<B>(ws, candidate, out) || candidate >= last)
            return out;
        candidate = std::min(candidate * GROWTH, last);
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

double firstCandidateRadius(int32_t N)
{
    // The spanning thresholds of N spheres scatter about the critical
    // filling factor by roughly N^(-1/(3 nu)); this reaches past nearly
    // all of them.
    const double n = std::max(N, 1);
    const double eta = 0.3419 * (1.0 + 2.5 * std::pow(n, -0.38));
    return radiusForFillingFactor(eta, std::max(N, 1), 1.0f, 3);
}

Thresholds findThresholds(const std::vector<Centre>& centres, Boundary boundary, ThresholdWorkspace& ws)
{
    if (boundary == Boundary::Free)
        return findWith<Boundary::Free>(centres, ws);
    return findWith<Boundary::Periodic>(centres, ws);
}
