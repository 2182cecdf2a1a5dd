#include "research/cluster_count.h"

#include <algorithm>

namespace glomeran {

namespace {

// Free flags: bit 2k for the low face of direction k, bit 2k + 1 for the
// high face, with the viewer's face rule at radius R.
void setFaceFlags(const CellGrid& grid, double R, UnionFind& sets)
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

} // namespace

ClusterCount countClusters(const std::vector<Centre>& centres, double R, Boundary boundary, CountWorkspace& ws)
{
    const double reach = R + R;
    const double limit = reach * reach;
    buildGrid(centres, reach, boundary, true, ws.grid);
    const auto N = static_cast<int32_t>(centres.size());
    UnionFind& sets = ws.sets;
    resetSets(sets, N, boundary == Boundary::Periodic);
    if (boundary == Boundary::Free) {
        setFaceFlags(ws.grid, R, sets);
        forEachClosePair<Boundary::Free>(ws.grid, limit,
                                         [&sets](int32_t i, int32_t j, double, const int32_t*) { joinSets(sets, i, j); });
    } else {
        forEachClosePair<Boundary::Periodic>(
            ws.grid, limit, [&sets](int32_t i, int32_t j, double, const int32_t* s) { joinSetsWrapped(sets, i, j, s); });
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
        auto root = static_cast<size_t>(position[s]);
        while (ws.sets.parent[root] >= 0) // no halving: periodic shifts stay as they are
            root = static_cast<size_t>(ws.sets.parent[root]);
        if (number[root] == 0)
            number[root] = ++next;
        cluster[s] = number[root];
        size[s] = -ws.sets.parent[root];
    }
}

} // namespace glomeran
