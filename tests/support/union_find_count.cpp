#include "support/union_find_count.h"

#include <algorithm>
#include <cmath>

#include "clusters/overlap_block.h"
#include "clusters/union_find.h"

namespace glomeran {

namespace {

// Slots a block of four tests may read beyond a range.
constexpr int32_t SLACK = 4;
// About this many spheres per cell at most; denser configurations get
// cells of one diameter.
constexpr double SPHERES_PER_CELL = 1.0;

struct Scan {
    const float* x;
    const float* y;
    const float* z;
    const double* radius;
    Sets sets;
    double limit;
    PreLimits pre;
    int32_t* hits; // room for every candidate of one sphere
};

template <bool SameRadius, bool FewHits>
void findPairs(const Scan& s, const int32_t* start, const int32_t cells[3])
{
    // Padded: one empty cell on every side, so that no range needs a bounds
    // test. The half of the neighbourhood each cell looks at: the rest of
    // itself and the next cell of its row, then three cells in each of the
    // rows y + 1 and, in the next layer, y - 1, y, y + 1.
    const int32_t row = cells[0] + 2;
    const int32_t layer = row * (cells[1] + 2);
    const int32_t rows[4] = {row - 1, layer - row - 1, layer - 1, layer + row - 1};
    for (int32_t cz = 1; cz <= cells[2]; ++cz)
        for (int32_t cy = 1; cy <= cells[1]; ++cy) {
            const int32_t first = cz * layer + cy * row + 1;
            for (int32_t c = first; c < first + cells[0]; ++c) {
                const int32_t begin = start[c], end = start[c + 1];
                if (begin == end)
                    continue;
                const int32_t ownEnd = start[c + 2];
                int32_t from[4], to[4];
                for (int32_t r = 0; r < 4; ++r) {
                    from[r] = start[c + rows[r]];
                    to[r] = start[c + rows[r] + 3];
                }
                for (int32_t i = begin; i < end; ++i) {
                    int32_t count = collectOverlaps<SameRadius, FewHits>(s.x, s.y, s.z, s.radius, s.limit, s.pre, i,
                                                                         i + 1, ownEnd, s.hits, 0);
                    for (int32_t r = 0; r < 4; ++r)
                        count = collectOverlaps<SameRadius, FewHits>(s.x, s.y, s.z, s.radius, s.limit, s.pre, i,
                                                                     from[r], to[r], s.hits, count);
                    for (int32_t h = 0; h < count; ++h)
                        s.sets.unite(i, s.hits[h]);
                }
            }
        }
}

} // namespace

UnionFindResult unionFindCount(const Sphere* spheres, int32_t N, UnionFindWorkspace& w)
{
    UnionFindResult result;
    if (N < 1)
        return result;
    const int32_t d = spheres[1].c.dim;
    double rmax = 0.0;
    bool sameRadius = true;
    float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < d; ++k)
        lo[k] = hi[k] = spheres[1].c.comp[k];
    for (int32_t s = 1; s <= N; ++s) {
        const Sphere& sphere = spheres[s];
        rmax = std::max(rmax, sphere.r);
        sameRadius = sameRadius && sphere.r == spheres[1].r;
        for (int32_t k = 0; k < d; ++k) {
            lo[k] = std::min(lo[k], sphere.c.comp[k]);
            hi[k] = std::max(hi[k], sphere.c.comp[k]);
        }
    }

    // Cells no narrower than a diameter and the rounding of the float
    // differences; no more of them than about N / SPHERES_PER_CELL.
    const double reach = 2.0 * rmax * (1.0 + 1e-5) + 1e-30;
    const double perAxis = std::max(1.0, std::floor(std::pow(N / SPHERES_PER_CELL, 1.0 / d)));
    int32_t cells[3] = {1, 1, 1};
    double scale[3] = {0.0, 0.0, 0.0};
    for (int32_t k = 0; k < d; ++k) {
        const double extent = static_cast<double>(hi[k]) - lo[k];
        const double c = std::clamp(std::floor(extent / reach), 1.0, perAxis);
        cells[k] = static_cast<int32_t>(c);
        scale[k] = extent > 0.0 ? c / extent : 0.0;
    }
    const int32_t row = cells[0] + 2;
    const int32_t layer = row * (cells[1] + 2);
    const int32_t padded = layer * (cells[2] + 2);

    // Counting sort of the spheres by cell.
    w.slotOf.resize(static_cast<size_t>(N) + 1);
    w.start.assign(static_cast<size_t>(padded) + 2, 0);
    for (int32_t s = 1; s <= N; ++s) {
        int32_t at[3] = {1, 1, 1};
        for (int32_t k = 0; k < d; ++k) {
            const double t = (spheres[s].c.comp[k] - lo[k]) * scale[k];
            at[k] = 1 + std::min(static_cast<int32_t>(t), cells[k] - 1);
        }
        const int32_t c = at[2] * layer + at[1] * row + at[0];
        w.slotOf[s] = c;
        ++w.start[c + 2];
    }
    for (size_t c = 2; c < w.start.size(); ++c)
        w.start[c] += w.start[c - 1];
    const size_t slots = static_cast<size_t>(N) + SLACK;
    w.x.resize(slots);
    w.y.resize(slots);
    w.z.resize(slots);
    for (size_t i = static_cast<size_t>(N); i < slots; ++i)
        w.x[i] = w.y[i] = w.z[i] = 0.0f;
    w.radius.resize(sameRadius ? 0 : slots);
    for (int32_t s = 1; s <= N; ++s) {
        const int32_t i = w.start[w.slotOf[s] + 1]++;
        const Sphere& sphere = spheres[s];
        w.x[i] = sphere.c.comp[0];
        w.y[i] = d >= 2 ? sphere.c.comp[1] : 0.0f;
        w.z[i] = d >= 3 ? sphere.c.comp[2] : 0.0f;
        if (!sameRadius)
            w.radius[i] = sphere.r;
        w.slotOf[s] = i;
    }
    w.start.pop_back(); // start[c]: first slot of cell c

    w.parent.resize(static_cast<size_t>(N));
    w.size.assign(static_cast<size_t>(N), 1);
    for (int32_t i = 0; i < N; ++i)
        w.parent[i] = i;
    // Radius 0 overlaps nothing: the test is strict.
    if (rmax > 0.0) {
        const double sum = rmax + rmax;
        w.hits.resize(static_cast<size_t>(N) + SLACK);
        const Scan scanner{w.x.data(),
                           w.y.data(),
                           w.z.data(),
                           w.radius.data(),
                           Sets{w.parent.data(), w.size.data(), nullptr},
                           sum * sum,
                           preLimits(sum * sum),
                           w.hits.data()};
        double cellVolume = 1.0;
        for (int32_t k = 0; k < d; ++k)
            cellVolume *= scale[k] > 0.0 ? 1.0 / scale[k] : reach;
        const bool fewHits = fewOverlaps(d, sum, cellVolume);
        if (sameRadius)
            fewHits ? findPairs<true, true>(scanner, w.start.data(), cells)
                    : findPairs<true, false>(scanner, w.start.data(), cells);
        else
            fewHits ? findPairs<false, true>(scanner, w.start.data(), cells)
                    : findPairs<false, false>(scanner, w.start.data(), cells);
    }

    for (int32_t i = 0; i < N; ++i) {
        if (w.parent[i] == i) {
            ++result.clusters;
            result.biggest = std::max(result.biggest, w.size[i]);
        }
    }
    return result;
}

std::vector<int32_t> unionFindSmallest(UnionFindWorkspace& w, int32_t N)
{
    const Sets sets{w.parent.data(), w.size.data(), nullptr};
    std::vector<int32_t> smallestOfRoot(static_cast<size_t>(N), 0);
    for (int32_t s = N; s >= 1; --s)
        smallestOfRoot[sets.find(w.slotOf[s])] = s;
    std::vector<int32_t> smallest(static_cast<size_t>(N) + 1, 0);
    for (int32_t s = 1; s <= N; ++s)
        smallest[s] = smallestOfRoot[sets.find(w.slotOf[s])];
    return smallest;
}

} // namespace glomeran
