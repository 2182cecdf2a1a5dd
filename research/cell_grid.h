#pragma once

// The neighbour search of the research counts, kept apart from what is done
// with the pairs: the centres sorted into a uniform grid of cells at least
// one reach wide, and every pair closer than a limit visited once.

#include <cstdint>
#include <vector>

#include "research/boundary.h"
#include "research/series.h"

struct CellGrid {
    int32_t side = 1;           // cells per direction
    std::vector<int32_t> start; // side^3 + 1 offsets into points, x fastest
    std::vector<Centre> points; // the centres in cell order
    std::vector<int32_t> order; // the original index of each point, if kept
};

// Cells per direction for pairs up to `reach` apart: as fine as the reach
// allows, but no more than about two cells per centre, since sparse grids
// cost more in empty cells than they save in tests. Periodic grids have at
// least three cells per direction or one.
int32_t gridSide(double reach, int32_t N, Boundary boundary);

// Centres in [0, 1 + 2^-15] (free) or [0, 1) (periodic).
void buildGrid(const std::vector<Centre>& centres, double reach, Boundary boundary, bool keepOrder,
               CellGrid& grid);

// Every pair of points i < j (grid positions) whose squared distance d2 is
// below `limit`, each once: visit(i, j, d2, s), where d2 is the sum of the
// squares, in double, of the float centre differences (periodic: of their
// minimum images) and s[k] the integer that the minimum image subtracted
// from x_j - x_i in direction k (always 0 when free). `limit` must not
// exceed the square of the reach the grid was built for.
template <Boundary B, class Visit>
void forEachClosePair(const CellGrid& grid, double limit, Visit&& visit)
{
    const int32_t side = grid.side;
    const int32_t* start = grid.start.data();
    const Centre* pts = grid.points.data();
    auto cellIndex = [side](int32_t x, int32_t y, int32_t z) { return (z * side + y) * side + x; };

    struct Range {
        int32_t begin, end;
    };
    Range ranges[12];

    for (int32_t cz = 0; cz < side; ++cz) {
        for (int32_t cy = 0; cy < side; ++cy) {
            for (int32_t cx = 0; cx < side; ++cx) {
                const int32_t cell = cellIndex(cx, cy, cz);
                const int32_t begin = start[cell];
                const int32_t end = start[cell + 1];
                if (begin == end)
                    continue;

                // The forward half of the neighbourhood: the own cell from
                // the next point on, the next cell of the own row, and
                // three cells (x - 1 .. x + 1) of the rows (y + 1, z) and
                // (y - 1 .. y + 1, z + 1). Rows are contiguous in x.
                int32_t count = 0;
                int32_t ownEnd = end;
                auto addRow = [&](int32_t y, int32_t z, int32_t x0, int32_t x1) {
                    if constexpr (B == Boundary::Periodic) {
                        y = (y + side) % side;
                        z = (z + side) % side;
                        if (x0 < 0) {
                            ranges[count++] = {start[cellIndex(side - 1, y, z)], start[cellIndex(side - 1, y, z) + 1]};
                            x0 = 0;
                        }
                        if (x1 >= side) {
                            ranges[count++] = {start[cellIndex(0, y, z)], start[cellIndex(0, y, z) + 1]};
                            x1 = side - 1;
                        }
                    } else {
                        if (y < 0 || y >= side || z >= side)
                            return;
                        x0 = x0 < 0 ? 0 : x0;
                        x1 = x1 >= side ? side - 1 : x1;
                    }
                    if (x0 <= x1)
                        ranges[count++] = {start[cellIndex(x0, y, z)], start[cellIndex(x1, y, z) + 1]};
                };
                if (side > 1) {
                    if (cx + 1 < side)
                        ownEnd = start[cell + 2];
                    else if constexpr (B == Boundary::Periodic)
                        addRow(cy, cz, side, side); // only the wrapped x + 1
                    addRow(cy + 1, cz, cx - 1, cx + 1);
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        addRow(cy + dy, cz + 1, cx - 1, cx + 1);
                }

                for (int32_t i = begin; i < end; ++i) {
                    const Centre p = pts[i];
                    auto test = [&](int32_t from, int32_t to) {
                        for (int32_t j = from; j < to; ++j) {
                            float d[3] = {pts[j].x[0] - p.x[0], pts[j].x[1] - p.x[1], pts[j].x[2] - p.x[2]};
                            int32_t s[3] = {0, 0, 0};
                            if constexpr (B == Boundary::Periodic)
                                for (int32_t k = 0; k < 3; ++k)
                                    s[k] = minimumImage(d[k]);
                            const double d2 = static_cast<double>(d[0]) * d[0] +
                                              static_cast<double>(d[1]) * d[1] +
                                              static_cast<double>(d[2]) * d[2];
                            if (d2 < limit)
                                visit(i, j, d2, s);
                        }
                    };
                    test(i + 1, ownEnd);
                    for (int32_t r = 0; r < count; ++r)
                        test(ranges[r].begin, ranges[r].end);
                }
            }
        }
    }
}
