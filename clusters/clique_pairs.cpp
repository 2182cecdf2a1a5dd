// The pair search for dense configurations. Far above the critical radius a
// sphere overlaps hundreds of others, and testing every pair costs seconds.
// Cells so small that any two of their spheres overlap need no test inside;
// two neighbouring cells of one leaf need testing only until one pair joins
// them (or never, once they are in one cluster); and of the pairs between
// two cells across a cut only the first in the join's order counts, since
// all spheres of a cell lie in one leaf cluster. The cells are aligned with
// the leaves, so that no cell straddles a cut.

#include <algorithm>
#include <cmath>

#include "clusters/overlap_block.h"
#include "clusters/search_state.h"

namespace glomeran {

namespace {

// From this many spheres per cell on (on average), the cells pay.
constexpr double CLIQUE_SPHERES = 2.0;
// Neighbours farther than this many cells make too many pairs of cells.
constexpr int32_t MAX_REACH = 3;
// Beyond the cell's own width: the rounding of the cell of a component and
// the last step of a throw above 1.
constexpr double CELL_SLACK = 1.0 / 16384.0 + 1e-6;

struct Plan {
    int32_t cells[3] = {1, 1, 1};
    int32_t perSlice[3] = {1, 1, 1}; // cells in each slice of a leaf
    int32_t reach[3] = {0, 0, 0};    // neighbours to look at, in cells
    int32_t shift[3] = {0, 0, 0};    // where the direction's cuts lie in a code
    int32_t cuts[3] = {0, 0, 0};
};

// The cells of the plan, or false where cliques do not apply or do not pay.
bool planCliques(const Gathered& g, const Bisection& b, Plan& plan)
{
    const double R = g.biggestRadius;
    if (!g.sameRadius || !g.inCube || !b.fullPaths || !(R > 0.0) || !(R < 1.0))
        return false;
    // Two spheres of a cell lie at most width + slack apart in each
    // component; they overlap when d such squares stay below (2R)^2 with a
    // margin for the roundings of the test.
    const double widest = 2.0 * R / std::sqrt(g.d * (1.0 + 1e-5)) - CELL_SLACK;
    if (!(widest > 0.0) || g.n * std::pow(widest, g.d) < CLIQUE_SPHERES)
        return false;
    for (int32_t k = 0; k < g.d; ++k) {
        plan.cuts[k] = std::max(0, b.cutsIn[k + 1]);
        plan.shift[k] = b.codeShift[k];
    }
    double total = 1.0;
    for (int32_t k = 0; k < g.d; ++k) {
        const double slices = std::ldexp(1.0, plan.cuts[k]);
        const double perSlice = std::ceil(1.0 / (slices * widest));
        const double cells = slices * perSlice;
        if (cells > 4096.0)
            return false;
        plan.perSlice[k] = static_cast<int32_t>(perSlice);
        plan.cells[k] = static_cast<int32_t>(cells);
        // Cells o apart hold spheres at least (o - 1) / cells - slack apart.
        plan.reach[k] = static_cast<int32_t>(std::floor(cells * (2.0 * R * (1.0 + 1e-5) + CELL_SLACK))) + 1;
        if (plan.reach[k] > MAX_REACH)
            return false;
        total *= cells + 2.0 * plan.reach[k];
    }
    return total <= 4.0 * g.n + 4096.0;
}

// Each position into the cell of its leaf slice that holds its component.
void placeInCells(const Gathered& g, const Bisection& b, const Plan& plan, Grid& grid)
{
    grid.pad = std::max({plan.reach[0], plan.reach[1], plan.reach[2]});
    for (int32_t k = 0; k < 3; ++k)
        grid.cells[k] = plan.cells[k];
    const int32_t row = grid.cells[0] + 2 * grid.pad;
    const int32_t stride[3] = {1, row, row * (grid.cells[1] + 2 * grid.pad)};
    grid.cellAt.resize(static_cast<size_t>(g.n));
    for (int32_t p = 0; p < g.n; ++p) {
        const Placed& sphere = b.placed[p];
        const uint64_t code = b.leafCode[sphere.leaf];
        const float v[3] = {sphere.x, sphere.y, sphere.z};
        int32_t c = 0;
        for (int32_t k = 0; k < 3; ++k) {
            int32_t at = 0;
            if (k < g.d) {
                const int32_t slice = plan.cuts[k] > 0 ? static_cast<int32_t>((code >> plan.shift[k]) &
                                                                              ((uint64_t(1) << plan.cuts[k]) - 1))
                                                       : 0;
                const int32_t first = slice * plan.perSlice[k];
                at = std::clamp(static_cast<int32_t>(v[k] * static_cast<float>(plan.cells[k])), first,
                                first + plan.perSlice[k] - 1);
            }
            c += (at + grid.pad) * stride[k];
        }
        grid.cellAt[p] = c;
    }
}

struct CliqueFinder {
    const float* x;
    const float* y;
    const float* z;
    const int32_t* leaf;
    const uint64_t* leafCode;
    const int32_t* start;
    Sets sets;
    std::vector<uint64_t>& crossing;
    double limit;
    PreLimits pre;
    int64_t tests = 0;

    // Whether a sphere of from..to-1 overlaps slot a; the first that does,
    // in slot order, or NONE.
    int32_t firstPartner(int32_t a, int32_t from, int32_t to)
    {
        const float ax = x[a], ay = y[a], az = z[a];
        tests += to - from;
        for (int32_t j = from; j < to; j += 4) {
            const Floats d2 = squaredDistances4(ax, ay, az, x, y, z, j);
            const uint32_t valid = validLanes(j, to);
            const uint32_t sure = laneBits(d2 < pre.low) & valid;
            uint32_t maybe = laneBits(d2 <= pre.high) & valid;
            while (maybe != 0) {
                const int32_t k = __builtin_ctz(maybe);
                maybe &= maybe - 1;
                if (((sure >> k) & 1) || exactSquaredDistance(ax, ay, az, x[j + k], y[j + k], z[j + k]) < limit)
                    return j + k;
            }
        }
        return NONE;
    }

    // The first overlapping pair of the two cells in slot order, a in the
    // first cell, b in the second.
    bool firstPair(int32_t pFrom, int32_t pTo, int32_t qFrom, int32_t qTo, int32_t& a, int32_t& b)
    {
        for (a = pFrom; a < pTo; ++a)
            if ((b = firstPartner(a, qFrom, qTo)) != NONE)
                return true;
        return false;
    }

    // The first pair of the two cells in list order, lower cell first: its
    // slots are in list order, and so are those of the upper cell.
    void firstCrossing(int32_t lowerFrom, int32_t lowerTo, int32_t upperFrom, int32_t upperTo)
    {
        int32_t a = 0, b = 0;
        if (firstPair(lowerFrom, lowerTo, upperFrom, upperTo, a, b))
            crossing.push_back(slotPair(a, b));
    }

    bool joined(int32_t pFrom, int32_t pTo, int32_t qFrom, int32_t qTo)
    {
        int32_t a = 0, b = 0;
        return firstPair(pFrom, pTo, qFrom, qTo, a, b);
    }

    bool run(const Grid& grid, const std::vector<int32_t>& offsets)
    {
        // Every cell is one set to begin with.
        const int32_t padded = static_cast<int32_t>(grid.start.size()) - 1;
        for (int32_t c = 0; c < padded; ++c)
            for (int32_t i = start[c] + 1; i < start[c + 1]; ++i)
                sets.unite(start[c], i);
        const int32_t pad = grid.pad, row = grid.row, layer = grid.layer;
        for (int32_t cz = pad; cz < pad + grid.cells[2]; ++cz)
            for (int32_t cy = pad; cy < pad + grid.cells[1]; ++cy)
                for (int32_t cx = pad; cx < pad + grid.cells[0]; ++cx) {
                    const int32_t c = cz * layer + cy * row + cx;
                    const int32_t pFrom = start[c], pTo = start[c + 1];
                    if (pFrom == pTo)
                        continue;
                    const int32_t ownLeaf = leaf[pFrom];
                    for (int32_t offset : offsets) {
                        const int32_t qFrom = start[c + offset], qTo = start[c + offset + 1];
                        if (qFrom == qTo)
                            continue;
                        if (leaf[qFrom] == ownLeaf) {
                            if (sets.find(pFrom) != sets.find(qFrom) && joined(pFrom, pTo, qFrom, qTo))
                                sets.unite(pFrom, qFrom);
                            continue;
                        }
                        const uint64_t own = leafCode[ownLeaf];
                        if (upperAt(own, __builtin_clzll(own ^ leafCode[leaf[qFrom]])))
                            firstCrossing(qFrom, qTo, pFrom, pTo);
                        else
                            firstCrossing(pFrom, pTo, qFrom, qTo);
                    }
                    if (tests > MAX_PAIR_TESTS || crossing.size() > MAX_CROSSING_PAIRS)
                        return false;
                }
        return true;
    }
};

} // namespace

bool findPairsInCliques(const Gathered& g, const Bisection& b, Grid& grid, UnionFind& sets,
                        std::vector<uint64_t>& crossing)
{
    Plan plan;
    if (!planCliques(g, b, plan))
        return false;
    placeInCells(g, b, plan, grid);
    fillGrid(g, b, grid);

    // The neighbours later in slot order that can hold an overlapping
    // sphere, nearer ones first, so that most cells are joined before the
    // farther ones are looked at.
    const double reach = 2.0 * g.biggestRadius * (1.0 + 1e-5);
    std::vector<std::pair<int32_t, int32_t>> near;
    for (int32_t oz = -plan.reach[2]; oz <= plan.reach[2]; ++oz)
        for (int32_t oy = -plan.reach[1]; oy <= plan.reach[1]; ++oy)
            for (int32_t ox = -plan.reach[0]; ox <= plan.reach[0]; ++ox) {
                const int32_t offset = oz * grid.layer + oy * grid.row + ox;
                if (offset <= 0)
                    continue;
                const int32_t o[3] = {ox, oy, oz};
                double gap2 = 0.0;
                for (int32_t k = 0; k < 3; ++k) {
                    const double gap = std::max(0.0, (std::abs(o[k]) - 1.0) / plan.cells[k] - CELL_SLACK);
                    gap2 += gap * gap;
                }
                if (gap2 < reach * reach)
                    near.emplace_back(std::abs(ox) + std::abs(oy) + std::abs(oz), offset);
            }
    std::sort(near.begin(), near.end());
    std::vector<int32_t> offsets;
    offsets.reserve(near.size());
    for (const auto& n : near)
        offsets.push_back(n.second);

    resetLeafSets(g, grid, sets);
    crossing.clear();
    const double sum = g.biggestRadius + g.biggestRadius;
    CliqueFinder finder{grid.x.data(),     grid.y.data(), grid.z.data(), grid.leaf.data(), b.leafCode.data(),
                        grid.start.data(), sets.sets(),   crossing,      sum * sum,        preLimits(sum * sum)};
    return finder.run(grid, offsets);
}

} // namespace glomeran
