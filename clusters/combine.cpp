/*
 * Merges the separately numbered clusters of two halves of a cut. Spheres near the plane are
 * tested pairwise, the touches become neighbour lists per cluster, and a walk over these gathers
 * each connected group under its smallest lower number. Members are then moved, spheres relabelled
 * and gaps closed, so that clno and the table agree again on return.
 */
#include "clusters/combine.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "model/report.h"

namespace glomeran {

namespace {

// Cluster numbers index the table and are not negative, so -1 at the front of a neighbour list
// cannot be mistaken for a neighbour.
constexpr int32_t ABSORBED = -1;

bool isMarked(const IndexList& list)
{
    return !list.empty() && list.front() == ABSORBED;
}

} // namespace

void selectSlab(const Sphere* spheres, const IndexList& source, IndexList& target, float cut, double width,
                int32_t signedDirection)
{
    // With cut 0.5 and width 0.25, direction 3 takes components from 0.25 up and -3 those below
    // 0.75. The far side of the cut is not filtered out, so source should hold one half only.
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

SlabBounds slabBounds(float x, double width)
{
    // Centres lie within [0, 1 + 1/32767], so a rounded difference is off by
    // at most 2^-24; the extra float step covers the rounding of the
    // threshold itself.
    constexpr double slack = 1.0 / (1 << 22);
    const float low = static_cast<float>(x - width - slack);
    const float high = static_cast<float>(x + width + slack);
    return {std::nextafter(low, -INFINITY), std::nextafter(high, INFINITY)};
}

void checkSwappedEmpty(const Cluster* table, int32_t p, int32_t q)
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

int32_t combine(Sphere* spheres, const IndexList& lower, const IndexList& upper, Cluster* table, int32_t first,
                int32_t mid, int32_t end, float x, int32_t k)
{
    // Nothing can touch across the plane, and front() below needs both lists filled.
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
    // Centres of overlapping spheres lie less than the sum of their radii apart, which twice the
    // largest radius of both halves bounds.
    const double width = 2.0 * (rmaxLower < rmaxUpper ? rmaxUpper : rmaxLower);
    IndexList lowerSlab;
    IndexList upperSlab;
    const SlabBounds bounds = slabBounds(x, width);
    for (int32_t s : lower)
        if (!belowInDirection(spheres[s].c, bounds.low, k))
            lowerSlab.push_back(s);
    for (int32_t s : upper)
        if (belowInDirection(spheres[s].c, bounds.high, k))
            upperSlab.push_back(s);

    // neighbours[i - first]: the clusters that cluster i touches across the plane.
    std::vector<IndexList> neighbours(static_cast<size_t>(end - first));
    auto neighboursOf = [&](int32_t n) -> IndexList& { return neighbours[n - first]; };

    Sphere probe(s1.c.dim);
    for (int32_t a : lowerSlab) {
        for (int32_t b : upperSlab) {
            if (spheresOverlap(spheres[a], spheres[b], probe)) {
                // Recorded on both sides, because the walk reaches a second lower cluster through
                // the list of an upper one. Repeats are dropped there.
                neighboursOf(spheres[a].clno).push_back(spheres[b].clno);
                neighboursOf(spheres[b].clno).push_back(spheres[a].clno);
            }
        }
    }
    lowerSlab.clear();
    upperSlab.clear();

    // Each group gathers under its smallest lower-half number: the root's
    // list ends up holding every other member of the group once.
    for (int32_t i = first; i < mid; ++i) {
        IndexList& list = neighboursOf(i);
        if (list.empty())
            continue;
        // An earlier root has taken this cluster; the marker must go, or the merge below would use
        // -1 as a table index.
        if (list.front() == ABSORBED) {
            list.clear();
            continue;
        }
        // Splicing puts the neighbours of j behind the current list, so the same loop visits them
        // too. With lower clusters 1 and 2 both touching upper 3, list 1 grows from 3 to 3, 1, 2,
        // drops 1, takes in the 3 from list 2, drops it as marked, and ends as 3, 2.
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
            // Relabelling comes first, since the splice empties the list it reads.
            relabel(spheres, table[j].members, i);
            if (!table[j].members.empty())
                table[i].members.splice(table[i].members.end(), table[j].members);
        }
    }
    neighbours.clear();

    int32_t result = end;
    // If 2 of the entries 1..4 is empty, 3 moves to 2, then 4 to 3, and 4 is returned as the next
    // free number. Without gaps the result stays end.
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
        swapClusters(table[p], table[q]);
        relabel(spheres, table[p].members, p);
        checkSwappedEmpty(table, p, q);
    }
    return result;
}

} // namespace glomeran
