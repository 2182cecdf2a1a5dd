#include "support/plain_count.h"

#include <iostream>
#include <vector>

#include "model/depth.h"
#include "model/report.h"

namespace glomeran {

namespace {

constexpr int32_t ABSORBED = -1;
constexpr int32_t PLAIN_MAX_DIRECTIONS = 31;

bool isMarked(const IndexList& list)
{
    return !list.empty() && list.front() == ABSORBED;
}

// The positions from..to not labelled yet; the scans step over labelled
// positions, which makes the same overlap tests in the same order.
struct Unlabelled {
    int32_t from = 0;
    int32_t to = -1;
    std::vector<int32_t> next;

    Unlabelled(const Sphere* scratch, int32_t first, int32_t last) : from(first), to(last)
    {
        const int32_t count = last >= first ? last - first + 1 : 0;
        next.resize(static_cast<size_t>(count) + 1);
        for (int32_t i = 0; i < count; ++i)
            next[i] = scratch[first + i].clno == 0 ? i : i + 1;
        next[count] = count;
    }

    int32_t find(int32_t p)
    {
        if (p > to)
            return to + 1;
        int32_t i = p < from ? 0 : p - from;
        while (next[i] != i) {
            next[i] = next[next[i]];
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

struct FillFrame {
    int32_t seed;
    int32_t resume;
};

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

bool noOverlapPossible(const Sphere* scratch, int32_t from, int32_t to)
{
    for (int32_t i = from; i <= to; ++i)
        if (scratch[i].r != 0.0 || scratch[i].c.dim != scratch[from].c.dim)
            return false;
    return true;
}

int32_t plainLabelRange(Sphere* scratch, int32_t from, int32_t to, int32_t first)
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

void plainSwapClusters(Cluster& a, Cluster& b)
{
    const int32_t bits = a.dirbits;
    a.dirbits = b.dirbits;
    b.dirbits = bits;
    a.members.swap(b.members);
}

void plainCheckSwappedEmpty(const Cluster* table, int32_t p, int32_t q)
{
    if (table[q].members.empty())
        return;
    reportError("error in getting rid of empty clusters (after swap)");
    std::cout << "should be empty: clno j=" << q << '\n';
    std::cout.flush();
    std::cout << "was swapped: clno =" << p << '\n';
    std::cout.flush();
    fatalExit();
}

void plainMarkDirection(Cluster* table, const IndexList& clusters, int32_t k)
{
    for (int32_t n : clusters)
        table[n].addDirection(k);
}

} // namespace

void plainPartitionAt(const Sphere* spheres, const IndexList& list, IndexList& lower, IndexList& upper,
                      float x, int32_t k)
{
    for (int32_t s : list) {
        if (belowInDirection(spheres[s].c, x, k))
            lower.push_back(s);
        else
            upper.push_back(s);
    }
}

int32_t plainCountCell(Sphere* spheres, const IndexList& list, float lo, float hi, float lo0, float hi0,
                       int32_t level, int32_t levels, int32_t k, Cluster* table, int32_t first)
{
    // A cell of at most one sphere is labelled at once, and cuts that can
    // no longer halve the extent are skipped.
    const bool small = list.size() <= 1;
    const int32_t cuts = k >= 1 ? levels / k : 0;
    if (level < cuts && !small) {
        const float x = (lo + hi) / 2.0f;
        IndexList lower;
        IndexList upper;
        plainPartitionAt(spheres, list, lower, upper, x, k);
        const int32_t next = (x == lo || x == hi) ? cuts : level + 1;
        const int32_t mid = plainCountCell(spheres, lower, lo, x, lo0, hi0, next, levels, k, table, first);
        const int32_t end = plainCountCell(spheres, upper, x, hi, lo0, hi0, next, levels, k, table, mid);
        return plainCombine(spheres, lower, upper, table, first, mid, end, x, k);
    }
    if (k <= 1 || small) {
        const int32_t next = plainLabelLeaf(spheres, list, first);
        plainFileIntoClusters(spheres, list, table);
        return next;
    }
    return plainCountCell(spheres, list, lo0, hi0, lo0, hi0, 0, levels - level, k - 1, table, first);
}

int32_t plainClusterStatistics(const Cluster* table, int32_t first, int32_t last, int32_t& biggest)
{
    biggest = 0;
    int32_t total = 0;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t s = static_cast<int32_t>(table[i].members.size());
        if (s > biggest)
            biggest = s;
        total += s;
    }
    return total;
}

int32_t plainFindClusters(int32_t L, Sphere* spheres, const IndexList& all, Cluster* table,
                          int32_t& biggest)
{
    biggest = 0;
    if (all.empty())
        return 0;
    const int32_t d = spheres[all.front()].c.dim;
    const int32_t next = plainCountCell(spheres, all, 0.0f, 1.0f, 0.0f, 1.0f, 0, L, d, table, 1);
    const int32_t K = next - 1;
    const int32_t total = plainClusterStatistics(table, 1, K, biggest);
    const int32_t N = static_cast<int32_t>(all.size());
    if (total != N) {
        reportError("not all the spheres are in clusters!");
        std::cout << "number of spheres: N=" << N << "  counted=" << total << '\n';
        fatalExit();
    }
    return K;
}

int32_t plainLabelLeaf(Sphere* spheres, const IndexList& list, int32_t first)
{
    const int32_t m = static_cast<int32_t>(list.size());
    if (m == 0)
        return first;
    std::vector<Sphere> scratch(static_cast<size_t>(m) + 1);
    int32_t k = 1;
    for (int32_t s : list)
        scratch[k++] = spheres[s];
    const int32_t next = plainLabelRange(scratch.data(), 1, m, first);
    k = 1;
    for (int32_t s : list)
        spheres[s] = scratch[k++];
    return next;
}

void plainSelectSlab(const Sphere* spheres, const IndexList& source, IndexList& target, float cut,
                     double width, int32_t signedDirection)
{
    if (signedDirection > 0) {
        const float t = static_cast<float>(cut - width);
        for (int32_t s : source)
            if (!belowInDirection(spheres[s].c, t, signedDirection))
                target.push_back(s);
    } else {
        const float t = static_cast<float>(cut + width);
        for (int32_t s : source)
            if (belowInDirection(spheres[s].c, t, -signedDirection))
                target.push_back(s);
    }
}

int32_t plainCombine(Sphere* spheres, const IndexList& lower, const IndexList& upper, Cluster* table,
                     int32_t first, int32_t mid, int32_t end, float x, int32_t k)
{
    if (lower.empty() || upper.empty())
        return end;

    const Sphere s1 = spheres[lower.front()];
    const Sphere s2 = spheres[upper.front()];
    if (s1.clno > s2.clno) {
        reportError("combine is not possible, \n"
                    "because clusno's in first list greater than in second list");
        std::cout << s1.clno << '\t' << s2.clno << '\n';
        fatalExit();
    }
    if (belowInDirection(s2.c - s1.c, 0.0f, k)) {
        reportError("combine is not possible, \n"
                    "because coordinates of first list are higher than of second list");
        std::cout << "(in direction " << k << " ): s1.c=" << s1.c << " s2.c=" << s2.c << '\n';
        fatalExit();
    }

    const double rmaxLower = maxRadiusOf(spheres, lower);
    const double rmaxUpper = maxRadiusOf(spheres, upper);
    const double width = 2.0 * (rmaxLower < rmaxUpper ? rmaxUpper : rmaxLower);
    IndexList lowerSlab;
    IndexList upperSlab;
    plainSelectSlab(spheres, lower, lowerSlab, x, width, +k);
    plainSelectSlab(spheres, upper, upperSlab, x, width, -k);

    std::vector<IndexList> neighbours(static_cast<size_t>(end - first));
    auto neighboursOf = [&](int32_t n) -> IndexList& { return neighbours[n - first]; };

    Sphere probe(s1.c.dim);
    for (int32_t a : lowerSlab) {
        for (int32_t b : upperSlab) {
            if (spheresOverlap(spheres[a], spheres[b], probe)) {
                neighboursOf(spheres[a].clno).push_back(spheres[b].clno);
                neighboursOf(spheres[b].clno).push_back(spheres[a].clno);
            }
        }
    }
    lowerSlab.clear();
    upperSlab.clear();

    for (int32_t i = first; i < mid; ++i) {
        IndexList& list = neighboursOf(i);
        if (list.empty())
            continue;
        if (list.front() == ABSORBED) {
            list.clear();
            continue;
        }
        for (auto it = list.begin(); it != list.end();) {
            const int32_t j = *it;
            IndexList& other = neighboursOf(j);
            if (j == i || isMarked(other)) {
                it = list.erase(it);
                continue;
            }
            if (!other.empty())
                list.splice(list.end(), other);
            other.push_front(ABSORBED);
            ++it;
        }
    }

    for (int32_t i = first; i < mid; ++i) {
        for (int32_t j : neighboursOf(i)) {
            plainRelabel(spheres, table[j].members, i);
            if (!table[j].members.empty())
                table[i].members.splice(table[i].members.end(), table[j].members);
        }
    }
    neighbours.clear();

    int32_t result = end;
    for (int32_t p = first; p < end; ++p) {
        if (!table[p].members.empty())
            continue;
        int32_t q = p + 1;
        while (q < end && table[q].members.empty())
            ++q;
        if (q >= end) {
            result = p;
            break;
        }
        plainSwapClusters(table[p], table[q]);
        plainRelabel(spheres, table[p].members, p);
        plainCheckSwappedEmpty(table, p, q);
    }
    return result;
}

void plainFileIntoClusters(const Sphere* spheres, const IndexList& list, Cluster* table)
{
    for (int32_t s : list)
        table[spheres[s].clno].members.push_back(s);
}

void plainRelabel(Sphere* spheres, const IndexList& list, int32_t v)
{
    for (int32_t s : list)
        spheres[s].clno = v;
}

void plainStoreClusterSizes(Sphere* spheres, const IndexList& list, const Cluster* table)
{
    for (int32_t s : list)
        spheres[s].clsize = static_cast<int32_t>(table[spheres[s].clno].members.size());
}

int32_t plainSpanningInDirection(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k,
                                 float lo, float hi, double width)
{
    IndexList lowSlab;
    IndexList highSlab;
    plainSelectSlab(spheres, members, lowSlab, lo, width, -k);
    plainSelectSlab(spheres, members, highSlab, hi, width, +k);
    IndexList lowNumbers;
    IndexList highNumbers;
    plainCollectClusterNumbers(spheres, lowSlab, lowNumbers);
    plainCollectClusterNumbers(spheres, highSlab, highNumbers);
    return plainCommonNumbers(lowNumbers, highNumbers, out);
}

void plainCollectClusterNumbers(const Sphere* spheres, const IndexList& list, IndexList& out)
{
    for (int32_t s : list)
        out.push_back(spheres[s].clno);
    if (out.size() >= 2)
        out.sort();
    out.unique();
}

int32_t plainCommonNumbers(const IndexList& a, const IndexList& b, IndexList& out)
{
    if (a.empty())
        return 0;
    int32_t count = 0;
    auto ia = a.begin();
    auto ib = b.begin();
    while (ib != b.end()) {
        while (*ia < *ib) {
            if (++ia == a.end())
                return count;
        }
        if (*ia == *ib) {
            ++count;
            out.push_back(*ib);
            ++ib;
        } else {
            while (ib != b.end() && *ib < *ia)
                ++ib;
        }
    }
    return count;
}

void plainMarkSpanningClusters(const Sphere* spheres, const IndexList& members, float lo, float hi,
                               double width, int32_t d, Cluster* table)
{
    if (static_cast<uint32_t>(d) > static_cast<uint32_t>(PLAIN_MAX_DIRECTIONS)) {
        reportError("too many directions-bits necessary");
        fatalExit();
    }
    for (int32_t k = 1; k <= d; ++k) {
        IndexList spanning;
        if (plainSpanningInDirection(spheres, members, spanning, k, lo, hi, width) != 0)
            plainMarkDirection(table, spanning, k);
    }
}

void plainMarkSpanningInUnitCube(const Sphere* spheres, const IndexList& all, Cluster* table, int32_t N,
                                 double R)
{
    for (int32_t i = 0; i <= N; ++i)
        table[i].dirbits = 0;
    plainMarkSpanningClusters(spheres, all, 0.0f, 1.0f, R, 3, table);
}

int32_t plainCountSpheres(Sphere* spheres, const IndexList& all, Cluster* table, int32_t N, double R,
                          int32_t& biggest)
{
    const int32_t depth = subdivisionDepth(3, N, R);
    setClusterNumbers(spheres, 1, N, 0);
    for (int32_t i = 0; i <= N; ++i) {
        table[i].members.clear();
        table[i].dirbits = 0;
    }
    const int32_t K = plainFindClusters(depth, spheres, all, table, biggest);
    plainStoreClusterSizes(spheres, all, table);
    return K;
}

} // namespace glomeran
