#include "research/cluster_count.h"

#include <algorithm>
#include <cmath>

#include "research/tables.h"

namespace glomeran {

namespace {

// Free flags: bit 2k for the low face of direction k, bit 2k + 1 for the
// high face, with the viewer's face rule at radius R.
void setFaceFlags(const CellGrid& grid, double R, SphereSets& sets)
{
    const float low = static_cast<float>(R);
    const float high = static_cast<float>(1.0 - R);
    const auto n = grid.points.size();
    for (size_t i = 0; i < n; ++i) {
        uint8_t f = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const float v = grid.points[i].x[k];
            f |= static_cast<uint8_t>((v < low) << (2 * k));
            f |= static_cast<uint8_t>(!(v < high) << (2 * k + 1));
        }
        sets.flags[i] = f;
    }
}

bool spansDirection(uint8_t flags, Boundary boundary, int32_t k)
{
    if (boundary == Boundary::Periodic)
        return (flags >> k) & 1u;
    return ((flags >> (2 * k)) & 3u) == 3u;
}

// Above this reduced density the count goes through cells in which every
// two spheres overlap: it then costs about what it costs at the density
// where the two ways meet, instead of growing with the pairs.
constexpr double DENSE_ETA = 5.0;
// Cells of a dense count are this much narrower than 2R / sqrt(3), so that
// any two centres in one cell, float rounding included, overlap.
constexpr double CLIQUE_MARGIN = 0.999;
// The reach of a dense cell's neighbourhood: centres two cells apart may
// overlap, three apart may not (3 w > 2R).
constexpr int32_t DENSE_REACH = 2;
// Periodic cells are at most 1/7 wide: centres in cells up to two apart
// then differ by less than 3/7 in each coordinate, or, across the wrap, by
// more than 1 - 3/7, so that every pair of centres in two such cells has
// the same image shift, with room to spare for the rounding of the cells.
constexpr int32_t DENSE_PERIODIC_SIDE = 7;
// The largest free coordinate of the classic generator, 32768/32767.
constexpr double FREE_EXTENT = 1.0 + 1.0 / 32767.0;

int32_t denseSide(double R, Boundary boundary)
{
    const double width = 2.0 * R / std::sqrt(3.0) * CLIQUE_MARGIN;
    const double extent = boundary == Boundary::Free ? FREE_EXTENT : 1.0;
    const double side = std::ceil(extent / width);
    if (side > 1024.0)
        return 0;
    // Spheres this large on the torus: cells of 1/7, still cliques, and
    // every two of them compared (see joinEveryCellPair).
    if (boundary == Boundary::Periodic)
        return std::max(static_cast<int32_t>(side), DENSE_PERIODIC_SIDE);
    return static_cast<int32_t>(side);
}

} // namespace

bool countsDensely(double R, int32_t N, Boundary boundary)
{
    if (reducedDensity(R, N) <= DENSE_ETA)
        return false;
    return denseSide(R, boundary) > 0;
}

namespace {

// The dense count: each cell's spheres joined at once, then for each pair of
// cells at most DENSE_REACH apart the first overlapping pair joins them, and
// cells already in one set (periodic: one that wraps every way) are not
// looked at. All pairs between two cells join the same two sets with the
// same image shift, so one pair says all.
template <Boundary B>
void joinDensely(CountWorkspace& ws, double limit)
{
    const CellGrid& g = ws.grid;
    const int32_t side = g.side;
    const int32_t* start = g.start.data();
    const Centre* pts = g.points.data();
    SphereSets& sets = ws.sets;
    const int32_t zero[3] = {0, 0, 0};
    const int32_t cells = side * side * side;
    for (int32_t c = 0; c < cells; ++c)
        for (int32_t i = start[c] + 1; i < start[c + 1]; ++i) {
            if constexpr (B == Boundary::Free)
                joinSets(sets, start[c], i);
            else
                joinSetsWrapped(sets, start[c], i, zero);
        }

    auto firstOverlap = [&](int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
        for (int32_t a = a0; a < a1; ++a)
            for (int32_t b = b0; b < b1; ++b) {
                double d2 = 0.0;
                int32_t s[3] = {0, 0, 0};
                for (int32_t k = 0; k < 3; ++k) {
                    float d = pts[b].x[k] - pts[a].x[k];
                    if constexpr (B == Boundary::Periodic)
                        s[k] = minimumImage(d);
                    d2 += static_cast<double>(d) * d;
                }
                if (d2 < limit) {
                    if constexpr (B == Boundary::Free)
                        joinSets(sets, a, b);
                    else
                        joinSetsWrapped(sets, a, b, s);
                    return;
                }
            }
    };
    // Periodic: first the cell pairs that do not cross the wrap, whose
    // pairs all have the shift 0 and so can only join sets (within one set
    // they close no winding path, as every shift inside it is 0 too); then
    // those that cross it, which may wind, until a set wraps every way.
    // Each way, the touching cells first: their pairs overlap most, so the
    // sets (and the windings) form early, and the cells two apart mostly
    // find both of theirs in one set that wraps every way.
    for (const bool acrossTheWrap : {false, true})
        for (int32_t ring = 1; ring <= DENSE_REACH; ++ring) {
            if (B == Boundary::Free && acrossTheWrap)
                break;
            for (int32_t cz = 0; cz < side; ++cz)
                for (int32_t cy = 0; cy < side; ++cy)
                    for (int32_t cx = 0; cx < side; ++cx) {
                        const int32_t a = (cz * side + cy) * side + cx;
                        if (start[a] == start[a + 1])
                            continue;
                        // The forward half of the cells up to DENSE_REACH away.
                        for (int32_t dz = 0; dz <= DENSE_REACH; ++dz)
                            for (int32_t dy = dz == 0 ? 0 : -DENSE_REACH; dy <= DENSE_REACH; ++dy)
                                for (int32_t dx = dz == 0 && dy == 0 ? 1 : -DENSE_REACH; dx <= DENSE_REACH; ++dx) {
                                    if (std::max({std::abs(dx), std::abs(dy), dz}) != ring)
                                        continue;
                                    int32_t x = cx + dx;
                                    int32_t y = cy + dy;
                                    int32_t z = cz + dz;
                                    const bool wraps = x < 0 || x >= side || y < 0 || y >= side || z >= side;
                                    if (wraps != acrossTheWrap)
                                        continue;
                                    if (wraps) {
                                        x = (x + side) % side;
                                        y = (y + side) % side;
                                        z = z % side;
                                    }
                                    const int32_t b = (z * side + y) * side + x;
                                    if (start[b] == start[b + 1])
                                        continue;
                                    const int32_t ra = B == Boundary::Free ? findRoot(sets, start[a])
                                                                           : rootOf(sets, start[a]);
                                    const int32_t rb = B == Boundary::Free ? findRoot(sets, start[b])
                                                                           : rootOf(sets, start[b]);
                                    if (ra == rb &&
                                        (!acrossTheWrap || sets.flags[static_cast<size_t>(ra)] == WRAPS_EVERY_WAY))
                                        continue;
                                    firstOverlap(start[a], start[a + 1], start[b], start[b + 1]);
                                }
                    }
        }
}

// Periodic spheres so large that cells of 1/7 do not hold the reach:
// every two cells compared, nearest first, until both are in one set that
// wraps every way. Cells up to two apart (of seven) share one image shift
// for all their pairs, so the first overlapping pair says all; cells three
// apart do not, and every pair of theirs goes with its own shift.
void joinEveryCellPair(CountWorkspace& ws, double limit)
{
    const CellGrid& g = ws.grid;
    const int32_t side = g.side;
    const int32_t* start = g.start.data();
    const Centre* pts = g.points.data();
    SphereSets& sets = ws.sets;
    const int32_t zero[3] = {0, 0, 0};
    const int32_t cells = side * side * side;
    for (int32_t c = 0; c < cells; ++c)
        for (int32_t i = start[c] + 1; i < start[c + 1]; ++i)
            joinSetsWrapped(sets, start[c], i, zero);
    auto apart = [side](int32_t a, int32_t b) {
        int32_t most = 0;
        for (int32_t k = 0; k < 3; ++k) {
            int32_t d = std::abs(a % side - b % side);
            d = std::min(d, side - d);
            most = std::max(most, d);
            a /= side;
            b /= side;
        }
        return most;
    };
    // Two cells are at least one apart.
    for (int32_t ring = 1; ring <= side / 2; ++ring)
        for (int32_t a = 0; a < cells; ++a)
            for (int32_t b = a + 1; b < cells; ++b) {
                if (start[a] == start[a + 1] || start[b] == start[b + 1] || apart(a, b) != ring)
                    continue;
                const int32_t ra = rootOf(sets, start[a]);
                if (ra == rootOf(sets, start[b]) && sets.flags[static_cast<size_t>(ra)] == WRAPS_EVERY_WAY)
                    continue;
                const bool oneShift = 2 * (ring + 1) < side;
                bool joined = false;
                for (int32_t i = start[a]; i < start[a + 1] && !joined; ++i)
                    for (int32_t j = start[b]; j < start[b + 1] && !joined; ++j) {
                        double d2 = 0.0;
                        int32_t s[3];
                        for (int32_t k = 0; k < 3; ++k) {
                            float d = pts[j].x[k] - pts[i].x[k];
                            s[k] = minimumImage(d);
                            d2 += static_cast<double>(d) * d;
                        }
                        if (d2 < limit) {
                            joinSetsWrapped(sets, i, j, s);
                            joined = oneShift;
                        }
                    }
            }
}

} // namespace

ClusterCount countClusters(const std::vector<Centre>& centres, double R, Boundary boundary, CountWorkspace& ws)
{
    const double reach = R + R;
    const double limit = reach * reach;
    const auto N = static_cast<int32_t>(centres.size());
    const bool dense = countsDensely(R, N, boundary);
    if (dense)
        buildGridOfSide(centres, denseSide(R, boundary), boundary == Boundary::Free ? FREE_EXTENT : 1.0, true, ws.grid);
    else
        buildGrid(centres, reach, boundary, true, ws.grid);
    SphereSets& sets = ws.sets;
    resetSets(sets, N, boundary == Boundary::Periodic);
    if (boundary == Boundary::Free)
        setFaceFlags(ws.grid, R, sets);
    if (dense) {
        if (boundary == Boundary::Free)
            joinDensely<Boundary::Free>(ws, limit);
        else if (2.0 * R / std::sqrt(3.0) * CLIQUE_MARGIN * DENSE_PERIODIC_SIDE < 1.0)
            joinDensely<Boundary::Periodic>(ws, limit);
        else
            joinEveryCellPair(ws, limit);
    } else if (boundary == Boundary::Free) {
        forEachClosePair<Boundary::Free>(
            ws.grid, limit, [&sets](int32_t i, int32_t j, double, const int32_t*) { joinSets(sets, i, j); });
    } else {
        forEachClosePair<Boundary::Periodic>(ws.grid, limit, [&sets](int32_t i, int32_t j, double, const int32_t* s) {
            joinSetsWrapped(sets, i, j, s);
        });
    }

    ClusterCount count;
    for (int32_t i = 0; i < N; ++i) {
        const int32_t p = sets.parent[static_cast<size_t>(i)];
        if (p >= 0)
            continue;
        const int32_t size = -p;
        ++count.clusters;
        count.biggest = std::max(count.biggest, size);
        count.secondMoment += static_cast<uint64_t>(size) * static_cast<uint64_t>(size);
        for (int32_t k = 0; k < 3; ++k)
            count.spanning[k] += spansDirection(sets.flags[static_cast<size_t>(i)], boundary, k);
    }
    count.secondMoment -= static_cast<uint64_t>(count.biggest) * static_cast<uint64_t>(count.biggest);
    return count;
}

void clusterSizes(CountWorkspace& ws, std::vector<SizeCount>& out)
{
    std::vector<int32_t>& sizes = ws.scratch;
    sizes.clear();
    for (int32_t p : ws.sets.parent)
        if (p < 0)
            sizes.push_back(-p);
    std::sort(sizes.begin(), sizes.end());
    out.clear();
    for (int32_t s : sizes) {
        if (out.empty() || out.back().size != s)
            out.push_back({s, 0});
        ++out.back().clusters;
    }
}

void clusterLabels(CountWorkspace& ws, std::vector<int32_t>& cluster, std::vector<int32_t>& size)
{
    const std::vector<int32_t>& order = ws.grid.order;
    const size_t n = order.size();
    std::vector<int32_t>& position = ws.scratch;
    position.assign(n, 0);
    for (size_t at = 0; at < n; ++at)
        position[static_cast<size_t>(order[at])] = static_cast<int32_t>(at);
    // Numbers go to the roots as their clusters are first met.
    std::vector<int32_t> number(n, 0);
    cluster.assign(n, 0);
    size.assign(n, 0);
    int32_t next = 0;
    for (size_t s = 0; s < n; ++s) {
        const auto root = static_cast<size_t>(rootOf(ws.sets, position[s]));
        if (number[root] == 0)
            number[root] = ++next;
        cluster[s] = number[root];
        size[s] = -ws.sets.parent[root];
    }
}

} // namespace glomeran
