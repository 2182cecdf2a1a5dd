#pragma once

// The neighbour search of the research counts, kept apart from what is done
// with the pairs: the centres sorted into a uniform grid of cells at least
// one reach wide, and every pair closer than a limit visited once.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "research/boundary.h"
#include "research/series.h"

namespace glomeran {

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
void buildGrid(const std::vector<Centre>& centres, double reach, Boundary boundary, bool keepOrder, CellGrid& grid);
// The same with `side` cells per direction over [0, extent); a centre
// beyond goes into the last cell.
void buildGridOfSide(const std::vector<Centre>& centres, int32_t side, double extent, bool keepOrder, CellGrid& grid);

// Every pair of points i < j (grid positions) whose squared distance d2 is
// below `limit`, each once: visit(i, j, d2, s), where d2 is the sum of the
// squares, in double, of the float centre differences (periodic: of their
// minimum images) and s[k] the integer that the minimum image subtracted
// from x_j - x_i in direction k (always 0 when free). `limit` must not
// exceed the square of the reach the grid was built for.
// The candidates of one cell side by side (the cell's own points first),
// in blocks of eight that the compiler turns into vector code, padded with
// points too far away to meet anything.
struct CandidateBuffer {
    std::vector<float> x, y, z;
    std::vector<int32_t> index;
    int32_t size = 0;
};

inline constexpr int32_t CANDIDATE_BLOCK = 8;

template <Boundary B, class Visit>
void forEachClosePair(const CellGrid& grid, double limit, Visit&& visit)
{
    const int32_t side = grid.side;
    const int32_t* start = grid.start.data();
    const Centre* pts = grid.points.data();
    // Float sums of float squares err by a few units in the last place; a
    // candidate within this bound gets the exact test in double.
    const float bound = static_cast<float>(limit * (1.0 + 1e-5));
    constexpr float FAR = 1e18f;

    CandidateBuffer buf;
    auto reserve = [&buf](int32_t n) {
        const size_t want = static_cast<size_t>(n) + static_cast<size_t>(CANDIDATE_BLOCK);
        if (buf.x.size() < want) {
            const size_t grown = std::max(want, buf.x.size() * 2);
            buf.x.resize(grown);
            buf.y.resize(grown);
            buf.z.resize(grown);
            buf.index.resize(grown);
        }
    };
    auto add = [&](int32_t from, int32_t to) {
        for (int32_t j = from; j < to; ++j) {
            const auto at = static_cast<size_t>(buf.size++);
            buf.x[at] = pts[j].x[0];
            buf.y[at] = pts[j].x[1];
            buf.z[at] = pts[j].x[2];
            buf.index[at] = j;
        }
    };
    // Tests the first `own` entries against every later one.
    auto testCell = [&](int32_t own) {
        for (int32_t l = 0; l < CANDIDATE_BLOCK; ++l) {
            const size_t at = static_cast<size_t>(buf.size) + static_cast<size_t>(l);
            buf.x[at] = buf.y[at] = buf.z[at] = FAR;
        }
        const float* X = buf.x.data();
        const float* Y = buf.y.data();
        const float* Z = buf.z.data();
        for (int32_t a = 0; a < own; ++a) {
            const float px = X[a];
            const float py = Y[a];
            const float pz = Z[a];
            for (int32_t b = a + 1; b < buf.size; b += CANDIDATE_BLOCK) {
                float d2f[CANDIDATE_BLOCK];
                for (int32_t l = 0; l < CANDIDATE_BLOCK; ++l) {
                    float dx = X[b + l] - px;
                    float dy = Y[b + l] - py;
                    float dz = Z[b + l] - pz;
                    if constexpr (B == Boundary::Periodic) {
                        dx -= (dx > 0.5f ? 1.0f : 0.0f) - (dx < -0.5f ? 1.0f : 0.0f);
                        dy -= (dy > 0.5f ? 1.0f : 0.0f) - (dy < -0.5f ? 1.0f : 0.0f);
                        dz -= (dz > 0.5f ? 1.0f : 0.0f) - (dz < -0.5f ? 1.0f : 0.0f);
                    }
                    d2f[l] = dx * dx + dy * dy + dz * dz;
                }
                uint32_t hits = 0;
                for (int32_t l = 0; l < CANDIDATE_BLOCK; ++l)
                    hits |= static_cast<uint32_t>(d2f[l] <= bound) << l;
                while (hits != 0) {
                    const int32_t j = b + __builtin_ctz(hits);
                    hits &= hits - 1;
                    if (j >= buf.size)
                        break;
                    float d[3] = {X[j] - px, Y[j] - py, Z[j] - pz};
                    int32_t s[3] = {0, 0, 0};
                    if constexpr (B == Boundary::Periodic)
                        for (int32_t k = 0; k < 3; ++k)
                            s[k] = minimumImage(d[k]);
                    const double d2 = static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                                      static_cast<double>(d[2]) * d[2];
                    if (d2 < limit)
                        visit(buf.index[static_cast<size_t>(a)], buf.index[static_cast<size_t>(j)], d2, s);
                }
            }
        }
    };

    if (side == 1) {
        const auto n = static_cast<int32_t>(grid.points.size());
        reserve(n);
        buf.size = 0;
        add(0, n);
        testCell(n);
        return;
    }

    // The forward half of a cell's neighbourhood: the next cell of the own
    // row, and the cells x - 1 .. x + 1 of the rows (y + 1, z) and
    // (y - 1 .. y + 1, z + 1). Cells of a row lie next to each other, so
    // each row is one range, or two where a periodic row wraps.
    auto wrapped = [side](int32_t v) { return v < 0 ? v + side : (v >= side ? v - side : v); };
    for (int32_t cz = 0; cz < side; ++cz) {
        for (int32_t cy = 0; cy < side; ++cy) {
            int32_t rows[4];
            int32_t rowCount = 0;
            const int32_t neighbours[4][2] = {{cy + 1, cz}, {cy - 1, cz + 1}, {cy, cz + 1}, {cy + 1, cz + 1}};
            for (const auto& n : neighbours) {
                if constexpr (B == Boundary::Periodic)
                    rows[rowCount++] = (wrapped(n[1]) * side + wrapped(n[0])) * side;
                else if (n[0] >= 0 && n[0] < side && n[1] < side)
                    rows[rowCount++] = (n[1] * side + n[0]) * side;
            }
            const int32_t own = (cz * side + cy) * side;
            for (int32_t cx = 0; cx < side; ++cx) {
                const int32_t begin = start[own + cx];
                const int32_t end = start[own + cx + 1];
                if (begin == end)
                    continue;
                const int32_t x0 = cx > 0 ? cx - 1 : 0;
                const int32_t x1 = cx + 1 < side ? cx + 1 : side - 1;
                int32_t total = (cx + 1 < side ? start[own + cx + 2] : end) - begin;
                for (int32_t r = 0; r < rowCount; ++r)
                    total += start[rows[r] + x1 + 1] - start[rows[r] + x0];
                // The far end of each row, met across the wrap.
                const int32_t far = B == Boundary::Periodic ? (cx == 0 ? side - 1 : (cx + 1 == side ? 0 : -1)) : -1;
                if (far >= 0) {
                    for (int32_t r = 0; r < rowCount; ++r)
                        total += start[rows[r] + far + 1] - start[rows[r] + far];
                    if (cx + 1 == side)
                        total += start[own + 1] - start[own];
                }
                reserve(total);
                buf.size = 0;
                add(begin, cx + 1 < side ? start[own + cx + 2] : end);
                if (far >= 0 && cx + 1 == side)
                    add(start[own], start[own + 1]);
                for (int32_t r = 0; r < rowCount; ++r)
                    add(start[rows[r] + x0], start[rows[r] + x1 + 1]);
                if (far >= 0)
                    for (int32_t r = 0; r < rowCount; ++r)
                        add(start[rows[r] + far], start[rows[r] + far + 1]);
                testCell(end - begin);
            }
        }
    }
}

} // namespace glomeran
