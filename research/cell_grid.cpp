#include "research/cell_grid.h"

#include <algorithm>
#include <cmath>

namespace glomeran {

namespace {

// A cell index may come out one cell off by float rounding near a cell
// wall; cells this much wider than the reach keep every pair closer than
// the reach in neighbouring cells all the same.
constexpr double CELL_MARGIN = 0.9998;
constexpr int32_t MAX_SIDE = 1024;

int32_t cellOf(float x, float scale, int32_t side)
{
    const auto c = static_cast<int32_t>(x * scale);
    return c < side ? c : side - 1;
}

} // namespace

int32_t gridSide(double reach, int32_t N, Boundary boundary)
{
    double side = reach > 0.0 ? std::floor(CELL_MARGIN / reach) : MAX_SIDE;
    const double cap = std::floor(std::cbrt(2.0 * std::max(N, 1)));
    side = std::clamp(side, 1.0, std::min(cap, static_cast<double>(MAX_SIDE)));
    const auto s = static_cast<int32_t>(side);
    if (boundary == Boundary::Periodic && s < 3)
        return 1; // with two cells a neighbour would be met from both sides
    return s;
}

void buildGrid(const std::vector<Centre>& centres, double reach, Boundary boundary, bool keepOrder, CellGrid& grid)
{
    buildGridOfSide(centres, gridSide(reach, static_cast<int32_t>(centres.size()), boundary), 1.0, keepOrder, grid);
}

void buildGridOfSide(const std::vector<Centre>& centres, int32_t side, double extent, bool keepOrder, CellGrid& grid)
{
    const auto N = static_cast<int32_t>(centres.size());
    grid.side = side;
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side) * static_cast<size_t>(side);
    grid.start.assign(cells + 1, 0);
    const auto scale = static_cast<float>(side / extent);
    auto cell = [side, scale](const Centre& c) {
        return (cellOf(c.x[2], scale, side) * side + cellOf(c.x[1], scale, side)) * side + cellOf(c.x[0], scale, side);
    };
    // Counted, then placed: the cell of each centre is worked out twice
    // rather than kept, which would take four more bytes per centre.
    for (const Centre& c : centres)
        ++grid.start[static_cast<size_t>(cell(c)) + 1];
    for (size_t i = 1; i <= cells; ++i)
        grid.start[i] += grid.start[i - 1];
    grid.points.resize(centres.size());
    if (keepOrder)
        grid.order.resize(centres.size());
    else
        grid.order.clear();
    // Placed with the offsets counted up from the cell starts, which are then
    // one cell ahead; shifting them back restores the starts.
    for (int32_t i = 0; i < N; ++i) {
        const int32_t at = grid.start[static_cast<size_t>(cell(centres[static_cast<size_t>(i)]))]++;
        grid.points[static_cast<size_t>(at)] = centres[static_cast<size_t>(i)];
        if (keepOrder)
            grid.order[static_cast<size_t>(at)] = i;
    }
    for (size_t i = cells; i > 0; --i)
        grid.start[i] = grid.start[i - 1];
    grid.start[0] = 0;
}

} // namespace glomeran
