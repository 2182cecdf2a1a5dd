#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace glomeran {

// Disjoint sets over 0..n-1 with path halving, on arrays the caller keeps:
// raw pointers, since the loops around it write through others, and the
// compiler would reload every vector's start after each write. Joins go by
// size and keep the least of given values per set (the first position of a
// leaf cluster), or link a root under a chosen one (the replay of the
// joins, where a set keeps the name of its first position).
struct Sets {
    int32_t* parent;
    int32_t* size;
    int32_t* least;

    int32_t find(int32_t x) const
    {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }

    void unite(int32_t a, int32_t b) const
    {
        // Most pairs of a big cluster hang from one root already.
        if (parent[a] == parent[b])
            return;
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (size[a] < size[b])
            std::swap(a, b);
        parent[b] = a;
        size[a] += size[b];
        if (least != nullptr)
            least[a] = std::min(least[a], least[b]);
    }

    // Both roots; root stays one.
    void link(int32_t root, int32_t other) const { parent[other] = root; }
};

// The arrays of a Sets, kept from one search to the next.
struct UnionFind {
    std::vector<int32_t> parent;
    std::vector<int32_t> size;
    std::vector<int32_t> least;

    // Each element a set of its own.
    void reset(int32_t n)
    {
        parent.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            parent[i] = i;
        size.assign(static_cast<size_t>(n), 1);
    }

    Sets sets() { return {parent.data(), size.data(), least.empty() ? nullptr : least.data()}; }
    int32_t find(int32_t x) { return sets().find(x); }
};

} // namespace glomeran
