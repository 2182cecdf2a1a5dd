#pragma once

// Disjoint sets of grid points with union by size and path halving. For
// periodic runs every point also keeps the integer image shift that places
// it, unwrapped, next to its parent: a join of two points of one set whose
// shifts disagree closes a path that winds around the torus.

#include <cstdint>
#include <utility>
#include <vector>

namespace glomeran {

struct Shift {
    int32_t n[3] = {0, 0, 0};
};

// Periodic flags of a set that wraps in x, y and z.
inline constexpr uint8_t WRAPS_EVERY_WAY = 7;

struct SphereSets {
    std::vector<int32_t> parent; // a root holds -(its set's size)
    std::vector<uint8_t> flags;  // per root: what its set touches or wraps
    std::vector<Shift> shift;    // periodic only: image shift relative to the parent
};

inline void resetSets(SphereSets& u, int32_t n, bool periodic)
{
    u.parent.assign(static_cast<size_t>(n), -1);
    u.flags.assign(static_cast<size_t>(n), 0);
    if (periodic)
        u.shift.assign(static_cast<size_t>(n), Shift{});
    else
        u.shift.clear();
}

// Halves the path as it goes: free sets only (see rootOf).
inline int32_t findRoot(SphereSets& u, int32_t x)
{
    int32_t* parent = u.parent.data();
    while (parent[x] >= 0) {
        const int32_t p = parent[x];
        const int32_t g = parent[p];
        if (g < 0)
            return p;
        parent[x] = g;
        x = g;
    }
    return x;
}

// The root of x without shortening the path: safe on periodic sets, whose
// shifts a plain findRoot would leave wrong.
inline int32_t rootOf(const SphereSets& u, int32_t x)
{
    const int32_t* parent = u.parent.data();
    while (parent[x] >= 0)
        x = parent[x];
    return x;
}

// The root of x, and in `at` the shift of x relative to the root.
inline int32_t findRoot(SphereSets& u, int32_t x, Shift& at)
{
    int32_t* parent = u.parent.data();
    Shift* shift = u.shift.data();
    at = Shift{};
    while (parent[x] >= 0) {
        const int32_t p = parent[x];
        if (parent[p] >= 0) {
            for (int32_t k = 0; k < 3; ++k)
                shift[x].n[k] += shift[p].n[k];
            parent[x] = parent[p];
        }
        for (int32_t k = 0; k < 3; ++k)
            at.n[k] += shift[x].n[k];
        x = parent[x];
    }
    return x;
}

// Joins the sets of i and j; returns the root of the joined set.
inline int32_t joinSets(SphereSets& u, int32_t i, int32_t j)
{
    int32_t a = findRoot(u, i);
    int32_t b = findRoot(u, j);
    if (a == b)
        return a;
    int32_t* parent = u.parent.data();
    if (parent[a] > parent[b]) // b's set is bigger
        std::swap(a, b);
    parent[a] += parent[b];
    parent[b] = a;
    u.flags[static_cast<size_t>(a)] |= u.flags[static_cast<size_t>(b)];
    return a;
}

// The periodic join along an edge i -> j whose minimum image subtracted s
// from x_j - x_i: unwrapped, j's image lies s lower than i's. Sets bit k of
// the root's flags when the edge closes a path winding in direction k.
// Returns the root of the joined set.
inline int32_t joinSetsWrapped(SphereSets& u, int32_t i, int32_t j, const int32_t s[3])
{
    // Within a set that wraps every way already there is nothing to learn:
    // the roots alone tell, without adding up shifts.
    {
        const int32_t a = rootOf(u, i);
        if (u.flags[static_cast<size_t>(a)] == WRAPS_EVERY_WAY && rootOf(u, j) == a)
            return a;
    }
    Shift si;
    Shift sj;
    int32_t a = findRoot(u, i, si);
    int32_t b = findRoot(u, j, sj);
    if (a == b) {
        uint8_t winding = 0;
        for (int32_t k = 0; k < 3; ++k)
            if (si.n[k] - s[k] != sj.n[k])
                winding |= static_cast<uint8_t>(1u << k);
        u.flags[static_cast<size_t>(a)] |= winding;
        return a;
    }
    int32_t* parent = u.parent.data();
    Shift link;
    if (parent[a] <= parent[b]) { // a's set is at least as big: b goes below a
        for (int32_t k = 0; k < 3; ++k)
            link.n[k] = si.n[k] - s[k] - sj.n[k];
    } else {
        for (int32_t k = 0; k < 3; ++k)
            link.n[k] = sj.n[k] + s[k] - si.n[k];
        std::swap(a, b);
    }
    parent[a] += parent[b];
    parent[b] = a;
    u.shift[static_cast<size_t>(b)] = link;
    u.flags[static_cast<size_t>(a)] |= u.flags[static_cast<size_t>(b)];
    return a;
}

} // namespace glomeran
