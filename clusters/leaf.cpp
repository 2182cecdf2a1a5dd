#include "clusters/leaf.h"

#include <vector>

namespace glomeran {

namespace {

// The positions from..to that are not labelled yet, in increasing order.
// A position that gets a number never loses it during a leaf, so the scans
// can step over labelled positions instead of testing them one by one; the
// overlap tests made, and their order, are those of a plain scan.
struct Unlabelled {
    int32_t from = 0;
    int32_t to = -1;
    std::vector<int32_t> next; // index p - from; to + 1 - from ends the range

    Unlabelled(const Sphere* scratch, int32_t first, int32_t last) : from(first), to(last)
    {
        const int32_t count = last >= first ? last - first + 1 : 0;
        next.resize(static_cast<size_t>(count) + 1);
        for (int32_t i = 0; i < count; ++i)
            next[i] = scratch[first + i].clno == 0 ? i : i + 1;
        next[count] = count;
    }

    // The smallest unlabelled position at or above p, or to + 1.
    int32_t find(int32_t p)
    {
        if (p > to)
            return to + 1;
        int32_t i = p < from ? 0 : p - from;
        while (next[i] != i) {
            next[i] = next[next[i]]; // path halving
            i = next[i];
        }
        return from + i;
    }

    void markLabelled(int32_t p)
    {
        if (p >= from && p <= to)
            next[p - from] = p - from + 1;
    }
};

// A pending call of the flood fill: its seed and where its scan goes on.
struct FillFrame {
    int32_t seed;
    int32_t resume;
};

// Depth first from the seed, in the order the recursive form visits the
// spheres, with the pending calls on an explicit stack: a cluster of every
// sphere of a large leaf would otherwise overflow the call stack.
void fill(Sphere* scratch, Unlabelled& open, int32_t from, int32_t to, int32_t seed, int32_t number)
{
    Sphere probe(scratch[seed].c.dim);
    scratch[seed].clno = number;
    open.markLabelled(seed);
    std::vector<FillFrame> pending;
    pending.push_back({seed, from});
    while (!pending.empty()) {
        const int32_t current = pending.back().seed;
        int32_t j = open.find(pending.back().resume);
        bool descended = false;
        while (j <= to) {
            if (spheresOverlap(scratch[current], scratch[j], probe)) {
                pending.back().resume = j + 1;
                scratch[j].clno = number;
                open.markLabelled(j);
                pending.push_back({j, from});
                descended = true;
                break;
            }
            j = open.find(j + 1);
        }
        if (!descended)
            pending.pop_back();
    }
}

// With every radius 0 no two spheres overlap (the test is strict), so each
// unlabelled sphere is a cluster of its own; spares the m^2 tests of, say,
// all spheres at the origin before the first throw.
bool noOverlapPossible(const Sphere* scratch, int32_t from, int32_t to)
{
    for (int32_t i = from; i <= to; ++i)
        if (scratch[i].r != 0.0 || scratch[i].c.dim != scratch[from].c.dim)
            return false;
    return true;
}

} // namespace

int32_t labelLeaf(Sphere* spheres, const IndexList& list, int32_t first)
{
    const int32_t m = static_cast<int32_t>(list.size());
    if (m == 0)
        return first;
    std::vector<Sphere> scratch(static_cast<size_t>(m) + 1);
    int32_t k = 1;
    for (int32_t s : list)
        scratch[k++] = spheres[s];
    const int32_t next = labelRange(scratch.data(), 1, m, first);
    k = 1;
    for (int32_t s : list)
        spheres[s] = scratch[k++];
    return next;
}

int32_t labelRange(Sphere* scratch, int32_t from, int32_t to, int32_t first)
{
    int32_t number = first;
    if (noOverlapPossible(scratch, from, to)) {
        for (int32_t i = from; i <= to; ++i)
            if (scratch[i].clno == 0)
                scratch[i].clno = number++;
        return number;
    }
    Unlabelled open(scratch, from, to);
    for (int32_t i = from; i <= to; ++i) {
        if (scratch[i].clno == 0) {
            fill(scratch, open, i, to, i, number);
            ++number;
        }
    }
    return number;
}

void floodFill(Sphere* scratch, int32_t from, int32_t to, int32_t seed, int32_t number)
{
    Unlabelled open(scratch, from, to);
    fill(scratch, open, from, to, seed, number);
}

} // namespace glomeran
