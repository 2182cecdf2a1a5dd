// The cell grid and the search for overlapping pairs.

#include <algorithm>
#include <cmath>

#include "clusters/overlap_block.h"
#include "clusters/search_state.h"

namespace glomeran {

namespace {

// No more cells than about one per sphere: emptier grids cost more in
// cells walked than they save in pairs tested.
constexpr double SPHERES_PER_CELL = 1.0;
// Up to this many spheres the slots are written in place.
constexpr int32_t CACHED_SPHERES = 32768;

} // namespace

void resetLeafSets(const Gathered& g, const Grid& grid, UnionFind& sets)
{
    sets.reset(g.n);
    sets.least.assign(grid.position.begin(), grid.position.end());
}

void fillGrid(const Gathered& g, const Bisection& b, Grid& grid)
{
    const int32_t n = g.n;
    const int32_t pad = grid.pad;
    grid.row = grid.cells[0] + 2 * pad;
    grid.layer = grid.row * (grid.cells[1] + 2 * pad);
    const int32_t padded = grid.layer * (grid.cells[2] + 2 * pad);
    grid.start.assign(static_cast<size_t>(padded) + 2, 0);
    int32_t* start = grid.start.data();
    const int32_t* cellAt = grid.cellAt.data();
    for (int32_t p = 0; p < n; ++p)
        ++start[cellAt[p] + 2];
    for (int32_t c = 2; c < padded + 2; ++c)
        start[c] += start[c - 1];

    const size_t slots = static_cast<size_t>(n) + GRID_SLACK;
    grid.x.resize(slots);
    grid.y.resize(slots);
    grid.z.resize(slots);
    grid.leaf.resize(static_cast<size_t>(n));
    grid.position.resize(static_cast<size_t>(n));
    grid.radius.resize(g.sameRadius ? 0 : slots);
    float* __restrict x = grid.x.data();
    float* __restrict y = grid.y.data();
    float* __restrict z = grid.z.data();
    int32_t* __restrict leaf = grid.leaf.data();
    int32_t* __restrict position = grid.position.data();
    const Placed* __restrict placed = b.placed.data();
    if (n <= CACHED_SPHERES) {
        // All of it stays in the cache: straight into the slots.
        for (int32_t p = 0; p < n; ++p) {
            const int32_t i = start[cellAt[p] + 1]++;
            x[i] = placed[p].x;
            y[i] = placed[p].y;
            z[i] = placed[p].z;
            leaf[i] = placed[p].leaf;
            position[i] = p;
            if (!g.sameRadius)
                grid.radius[i] = b.radius[p];
        }
    } else {
        // Each sphere written to one place only, as a whole record, and
        // the records taken apart in slot order.
        grid.staging.resize(static_cast<size_t>(n));
        Placed* __restrict staging = grid.staging.data();
        for (int32_t p = 0; p < n; ++p) {
            const int32_t i = start[cellAt[p] + 1]++;
            staging[i] = placed[p];
            position[i] = p;
            if (!g.sameRadius)
                grid.radius[i] = b.radius[p];
        }
        for (int32_t i = 0; i < n; ++i) {
            x[i] = staging[i].x;
            y[i] = staging[i].y;
            z[i] = staging[i].z;
            leaf[i] = staging[i].leaf;
        }
    }
    grid.start.pop_back(); // start[c]: the first slot of cell c
    for (size_t i = static_cast<size_t>(n); i < slots; ++i)
        x[i] = y[i] = z[i] = 0.0f;
}

namespace {

// Cells at least one largest diameter wide, with a margin for the rounding
// of the float differences, so that overlapping spheres lie in the same or
// in neighbouring cells.
void buildGrid(const Gathered& g, const Bisection& b, Grid& grid)
{
    const int32_t n = g.n;
    const double reach = 2.0 * g.biggestRadius * (1.0 + 1e-5) + 1e-30;
    const double perAxis = std::max(1.0, std::floor(std::pow(n / SPHERES_PER_CELL, 1.0 / g.d)));
    float scale[3] = {0.0f, 0.0f, 0.0f};
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float top[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < 3; ++k) {
        grid.cells[k] = 1;
        if (k >= g.d)
            continue;
        const double extent = static_cast<double>(g.hi[k]) - g.lo[k];
        const double c = std::clamp(std::floor(extent / reach), 1.0, perAxis);
        grid.cells[k] = static_cast<int32_t>(c);
        // A float scale a little below c / extent: cells a little wider.
        scale[k] = extent > 0.0 ? static_cast<float>(c / extent * (1.0 - 1e-6)) : 0.0f;
        lo[k] = g.lo[k];
        top[k] = static_cast<float>(c - 1.0);
    }
    grid.pad = 1;
    const int32_t row = grid.cells[0] + 2, layer = row * (grid.cells[1] + 2);
    const Placed* placed = b.placed.data();
    grid.cellAt.resize(static_cast<size_t>(n));
    int32_t* cellAt = grid.cellAt.data();
    const auto at = [&](float v, int32_t k) {
        return 1 + static_cast<int32_t>(std::min((v - lo[k]) * scale[k], top[k]));
    };
    for (int32_t p = 0; p < n; ++p)
        cellAt[p] = at(placed[p].z, 2) * layer + at(placed[p].y, 1) * row + at(placed[p].x, 0);
    fillGrid(g, b, grid);
}

// Raw pointers throughout: the loops write through some of them, and with
// vectors the compiler would reload every array's start after each write.
struct Finder {
    const float* x;
    const float* y;
    const float* z;
    const double* radius;
    const int32_t* leaf;
    int32_t* hits; // room for every candidate of one sphere
    Sets sets;
    std::vector<uint64_t>& crossing;
    double limit;
    PreLimits pre;
    bool fits = true;

    void overlapping(int32_t i, int32_t j)
    {
        if (leaf[i] == leaf[j]) {
            sets.unite(i, j);
            return;
        }
        if (crossing.size() >= MAX_CROSSING_PAIRS) {
            fits = false;
            return;
        }
        crossing.push_back(slotPair(i, j));
    }

    template <bool SameRadius, bool FewHits>
    __attribute__((always_inline)) int32_t scan(int32_t i, int32_t from, int32_t to, int32_t count)
    {
        return collectOverlaps<SameRadius, FewHits>(x, y, z, radius, limit, pre, i, from, to, hits, count);
    }

    // Every pair of neighbouring cells once: each cell with the rest of
    // itself and the next cell of its row, and with three cells in each of
    // the rows y + 1 and, in the next layer, y - 1, y, y + 1.
    template <bool SameRadius, bool FewHits>
    bool run(const Grid& grid)
    {
        const int32_t* start = grid.start.data();
        const int32_t row = grid.row, layer = grid.layer;
        const int32_t rows[4] = {row - 1, layer - row - 1, layer - 1, layer + row - 1};
        int64_t candidates = 0;
        for (int32_t cz = 1; cz <= grid.cells[2]; ++cz)
            for (int32_t cy = 1; cy <= grid.cells[1]; ++cy) {
                const int32_t first = cz * layer + cy * row + 1;
                for (int32_t c = first; c < first + grid.cells[0]; ++c) {
                    const int32_t begin = start[c], end = start[c + 1];
                    if (begin == end)
                        continue;
                    const int32_t ownEnd = start[c + 2];
                    int32_t from[4], to[4];
                    int64_t others = ownEnd - begin;
                    for (int32_t r = 0; r < 4; ++r) {
                        from[r] = start[c + rows[r]];
                        to[r] = start[c + rows[r] + 3];
                        others += to[r] - from[r];
                    }
                    candidates += (end - begin) * others;
                    if (candidates > MAX_PAIR_TESTS)
                        return false;
                    for (int32_t i = begin; i < end; ++i) {
                        int32_t count = scan<SameRadius, FewHits>(i, i + 1, ownEnd, 0);
                        for (int32_t r = 0; r < 4; ++r)
                            count = scan<SameRadius, FewHits>(i, from[r], to[r], count);
                        for (int32_t h = 0; h < count; ++h)
                            overlapping(i, hits[h]);
                    }
                    if (!fits)
                        return false;
                }
            }
        return true;
    }
};

} // namespace

bool findPairsInCells(const Gathered& g, const Bisection& b, Grid& grid, UnionFind& sets,
                      std::vector<uint64_t>& crossing)
{
    crossing.clear();
    buildGrid(g, b, grid);
    resetLeafSets(g, grid, sets);
    // Radius 0 overlaps nothing: the test is strict.
    if (!(g.biggestRadius > 0.0))
        return true;
    const double sum = g.biggestRadius + g.biggestRadius;
    grid.hits.resize(static_cast<size_t>(g.n) + GRID_SLACK);
    Finder finder{grid.x.data(),    grid.y.data(), grid.z.data(), grid.radius.data(), grid.leaf.data(),
                  grid.hits.data(), sets.sets(),   crossing,      sum * sum,          preLimits(sum * sum)};
    double cellVolume = 1.0;
    for (int32_t k = 0; k < g.d; ++k)
        cellVolume *= (static_cast<double>(g.hi[k]) - g.lo[k]) / grid.cells[k];
    const bool fewHits = fewOverlaps(g.d, sum, cellVolume);
    if (g.sameRadius)
        return fewHits ? finder.run<true, true>(grid) : finder.run<true, false>(grid);
    return fewHits ? finder.run<false, true>(grid) : finder.run<false, false>(grid);
}

bool findPairs(const Gathered& g, const Bisection& b, Grid& grid, UnionFind& sets, std::vector<uint64_t>& crossing)
{
    if (findPairsInCliques(g, b, grid, sets, crossing))
        return true;
    return findPairsInCells(g, b, grid, sets, crossing);
}

} // namespace glomeran
