#pragma once

#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

// Disjoint sets over 0..n-1 with path halving. The pair search joins by
// size and keeps the least of given values per set (the first position of
// a leaf cluster); the replay of the joins links a root under a chosen
// one, so that a set keeps the name of its first position.
struct UnionFind {
    std::vector<int32_t> parent;
    std::vector<int32_t> size;
    std::vector<int32_t> least; // by root, where joins go by size

    // Each element a set of its own; sizes only where joins go by size.
    void reset(int32_t n, bool bySize)
    {
        parent.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            parent[i] = i;
        if (bySize)
            size.assign(static_cast<size_t>(n), 1);
    }

    int32_t find(int32_t x)
    {
        int32_t* p = parent.data();
        while (p[x] != x) {
            p[x] = p[p[x]];
            x = p[x];
        }
        return x;
    }

    void uniteBySize(int32_t a, int32_t b)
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
        least[a] = std::min(least[a], least[b]);
    }

    // Both roots; root stays one.
    void link(int32_t root, int32_t other) { parent[other] = root; }
};
