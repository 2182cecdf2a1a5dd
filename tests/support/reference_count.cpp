#include "support/reference_count.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace glomeran {

namespace {

struct DisjointSets {
    std::vector<int32_t> parent;
    std::vector<int32_t> rank;

    explicit DisjointSets(int32_t n) : parent(static_cast<size_t>(n)), rank(static_cast<size_t>(n), 0)
    {
        std::iota(parent.begin(), parent.end(), 0);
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
        if (rank[a] < rank[b])
            std::swap(a, b);
        parent[b] = a;
        if (rank[a] == rank[b])
            ++rank[a];
    }
};

} // namespace

namespace {

// spheresOverlap written out: float differences of the components, squared
// and summed in double in component order, against (r1 + r2)^2.
inline bool overlapIn(int32_t d, const float* a, const float* b, double ra, double rb)
{
    double d2 = 0.0;
    for (int32_t k = 0; k < d; ++k) {
        const double x = static_cast<float>(a[k] - b[k]);
        d2 += x * x;
    }
    const double s = ra + rb;
    return d2 < s * s;
}

} // namespace

ReferencePartition referenceCount(const Sphere* spheres, int32_t N)
{
    ReferencePartition result;
    result.smallest.assign(static_cast<size_t>(N) + 1, 0);
    result.size.assign(static_cast<size_t>(N) + 1, 0);
    if (N < 1)
        return result;

    const int32_t d = spheres[1].c.dim;
    double rmax = 0.0;
    double lo[3] = {0.0, 0.0, 0.0};
    double hi[3] = {0.0, 0.0, 0.0};
    for (int32_t k = 0; k < d; ++k)
        lo[k] = hi[k] = spheres[1].c.comp[k];
    for (int32_t s = 1; s <= N; ++s) {
        rmax = std::max(rmax, std::fabs(spheres[s].r));
        for (int32_t k = 0; k < d; ++k) {
            lo[k] = std::min(lo[k], static_cast<double>(spheres[s].c.comp[k]));
            hi[k] = std::max(hi[k], static_cast<double>(spheres[s].c.comp[k]));
        }
    }

    // Cells a little wider than a diameter, so that rounding of the float
    // differences can never make a pair in non-neighbouring cells overlap;
    // no more cells than about twice the spheres.
    const double perAxisCap = std::max(1.0, std::floor(std::cbrt(2.0 * N)));
    int32_t cells[3] = {1, 1, 1};
    double edge[3] = {1.0, 1.0, 1.0};
    const double minEdge = 2.0 * rmax * (1.0 + 1e-6) + 1e-30;
    for (int32_t k = 0; k < d; ++k) {
        const double extent = hi[k] - lo[k];
        const double n = std::clamp(std::floor(extent / minEdge), 1.0, perAxisCap);
        cells[k] = static_cast<int32_t>(n);
        edge[k] = std::max(extent / n, minEdge);
    }
    auto cellOf = [&](int32_t s, int32_t k) {
        const double t = (spheres[s].c.comp[k] - lo[k]) / edge[k];
        if (!(t > 0.0))
            return 0;
        if (t >= cells[k] - 1)
            return cells[k] - 1;
        return static_cast<int32_t>(t);
    };
    const int32_t cellCount = cells[0] * cells[1] * cells[2];

    // Counting sort of the spheres by cell, with their centres and radii
    // copied in that order.
    std::vector<int32_t> cellOfSphere(static_cast<size_t>(N) + 1);
    std::vector<int32_t> start(static_cast<size_t>(cellCount) + 1, 0);
    for (int32_t s = 1; s <= N; ++s) {
        int32_t c = 0;
        for (int32_t k = d - 1; k >= 0; --k)
            c = c * cells[k] + cellOf(s, k);
        cellOfSphere[s] = c;
        ++start[c + 1];
    }
    for (int32_t c = 0; c < cellCount; ++c)
        start[c + 1] += start[c];
    std::vector<int32_t> order(static_cast<size_t>(N));
    std::vector<float> centre(3 * static_cast<size_t>(N), 0.0f);
    std::vector<double> radius(static_cast<size_t>(N));
    {
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (int32_t s = 1; s <= N; ++s) {
            const int32_t i = fill[cellOfSphere[s]]++;
            order[i] = s;
            for (int32_t k = 0; k < d; ++k)
                centre[3 * static_cast<size_t>(i) + k] = spheres[s].c.comp[k];
            radius[i] = spheres[s].r;
        }
    }

    DisjointSets sets(N + 1);
    const int32_t stride[3] = {1, cells[0], cells[0] * cells[1]};
    for (int32_t c = 0; c < cellCount; ++c) {
        if (start[c] == start[c + 1])
            continue;
        const int32_t cx = c % cells[0];
        const int32_t cy = (c / cells[0]) % cells[1];
        const int32_t cz = c / (cells[0] * cells[1]);
        const int32_t at[3] = {cx, cy, cz};
        // Every neighbouring cell with a larger index, and the cell itself.
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t delta[3] = {dx, dy, dz};
                    bool inside = true;
                    int32_t other = c;
                    for (int32_t k = 0; k < 3; ++k) {
                        const int32_t p = at[k] + delta[k];
                        if (p < 0 || p >= cells[k])
                            inside = false;
                        other += delta[k] * stride[k];
                    }
                    if (!inside || other < c)
                        continue;
                    for (int32_t i = start[c]; i < start[c + 1]; ++i) {
                        const int32_t jFirst = other == c ? i + 1 : start[other];
                        const float* a = &centre[3 * static_cast<size_t>(i)];
                        for (int32_t j = jFirst; j < start[other + 1]; ++j)
                            if (overlapIn(d, a, &centre[3 * static_cast<size_t>(j)], radius[i], radius[j]))
                                sets.unite(order[i], order[j]);
                    }
                }
    }

    std::vector<int32_t> smallestOfRoot(static_cast<size_t>(N) + 1, 0);
    std::vector<int32_t> sizeOfRoot(static_cast<size_t>(N) + 1, 0);
    for (int32_t s = 1; s <= N; ++s) {
        const int32_t root = sets.find(s);
        if (smallestOfRoot[root] == 0) {
            smallestOfRoot[root] = s;
            ++result.clusters;
        }
        ++sizeOfRoot[root];
    }
    for (int32_t s = 1; s <= N; ++s) {
        const int32_t root = sets.find(s);
        result.smallest[s] = smallestOfRoot[root];
        result.size[s] = sizeOfRoot[root];
        result.biggest = std::max(result.biggest, sizeOfRoot[root]);
    }
    return result;
}

std::array<std::vector<int32_t>, 3> referenceSpanning(const Sphere* spheres, int32_t N, double R,
                                                      const ReferencePartition& partition)
{
    const float low = static_cast<float>(0.0 + R);
    const float high = static_cast<float>(1.0 - R);
    std::array<std::vector<int32_t>, 3> result;
    std::vector<uint8_t> touches(static_cast<size_t>(N) + 1);
    for (int32_t k = 0; k < 3; ++k) {
        std::fill(touches.begin(), touches.end(), 0);
        for (int32_t s = 1; s <= N; ++s) {
            const float x = spheres[s].c.comp[k];
            uint8_t& t = touches[partition.smallest[s]];
            if (x < low)
                t |= 1;
            if (x >= high)
                t |= 2;
        }
        for (int32_t s = 1; s <= N; ++s)
            if (touches[s] == 3)
                result[k].push_back(s);
    }
    return result;
}

std::vector<int32_t> canonicalFromLabels(const Sphere* spheres, int32_t N)
{
    std::vector<int32_t> smallestOfCluster(static_cast<size_t>(N) + 2, 0);
    for (int32_t s = 1; s <= N; ++s) {
        const int32_t c = spheres[s].clno;
        if (c >= 0 && c <= N + 1 && smallestOfCluster[c] == 0)
            smallestOfCluster[c] = s;
    }
    std::vector<int32_t> canonical(static_cast<size_t>(N) + 1, 0);
    for (int32_t s = 1; s <= N; ++s) {
        const int32_t c = spheres[s].clno;
        canonical[s] = (c >= 0 && c <= N + 1) ? smallestOfCluster[c] : -1;
    }
    return canonical;
}

} // namespace glomeran
