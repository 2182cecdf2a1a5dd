#include "spanning/spanning.h"

#include <algorithm>
#include <vector>

#include "clusters/combine.h"
#include "model/report.h"

namespace {

// The slab tests of selectSlab for the two faces, with its check of the
// direction for every sphere.
bool nearLowFace(const Sphere& sphere, float threshold, int32_t k)
{
    return belowInDirection(sphere.c, threshold, k);
}

bool nearHighFace(const Sphere& sphere, float threshold, int32_t k)
{
    return !belowInDirection(sphere.c, threshold, k);
}

// The way through slab lists and sorted number lists, for cluster numbers
// spread far wider than a count leaves them, where a table indexed by
// number would not fit.
int32_t spanningThroughLists(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k,
                             float lo, float hi, double width)
{
    IndexList lowSlab;
    IndexList highSlab;
    selectSlab(spheres, members, lowSlab, lo, width, -k);
    selectSlab(spheres, members, highSlab, hi, width, +k);
    IndexList lowNumbers;
    IndexList highNumbers;
    collectClusterNumbers(spheres, lowSlab, lowNumbers);
    collectClusterNumbers(spheres, highSlab, highNumbers);
    return commonNumbers(lowNumbers, highNumbers, out);
}

} // namespace

// The same result as selecting both slabs, reducing them to sorted numbers
// and intersecting those, in two passes over members and one over the
// numbers: a table of what each cluster number touches.
int32_t spanningInDirection(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k,
                            float lo, float hi, double width)
{
    if (members.empty())
        return 0;
    const float lowThreshold = static_cast<float>(lo + width);
    const float highThreshold = static_cast<float>(hi - width);
    int32_t smallest = spheres[members.front()].clno;
    int32_t largest = smallest;
    for (int32_t s : members) {
        smallest = std::min(smallest, spheres[s].clno);
        largest = std::max(largest, spheres[s].clno);
    }
    const int64_t span = static_cast<int64_t>(largest) - smallest + 1;
    if (span > 4 * static_cast<int64_t>(members.size()) + 1024)
        return spanningThroughLists(spheres, members, out, k, lo, hi, width);

    constexpr uint8_t LOW = 1, HIGH = 2;
    std::vector<uint8_t> touches(static_cast<size_t>(span), 0);
    for (int32_t s : members) {
        const Sphere& sphere = spheres[s];
        uint8_t& t = touches[sphere.clno - smallest];
        if (nearLowFace(sphere, lowThreshold, k))
            t |= LOW;
        if (nearHighFace(sphere, highThreshold, k))
            t |= HIGH;
    }
    int32_t count = 0;
    for (int64_t i = 0; i < span; ++i)
        if (touches[i] == (LOW | HIGH)) {
            out.push_back(static_cast<int32_t>(smallest + i));
            ++count;
        }
    return count;
}

void collectClusterNumbers(const Sphere* spheres, const IndexList& list, IndexList& out)
{
    for (int32_t s : list)
        out.push_back(spheres[s].clno);
    if (out.size() >= 2)
        out.sort();
    out.unique();
}

int32_t commonNumbers(const IndexList& a, const IndexList& b, IndexList& out)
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

void markDirection(Cluster* table, const IndexList& clusters, int32_t k)
{
    for (int32_t n : clusters)
        table[n].addDirection(k);
}

void markSpanningClusters(const Sphere* spheres, const IndexList& members, float lo, float hi,
                          double width, int32_t d, Cluster* table)
{
    if (static_cast<uint32_t>(d) > static_cast<uint32_t>(MAX_DIRECTIONS)) {
        reportError("too many directions-bits necessary");
        fatalExit();
    }
    for (int32_t k = 1; k <= d; ++k) {
        IndexList spanning;
        if (spanningInDirection(spheres, members, spanning, k, lo, hi, width) != 0)
            markDirection(table, spanning, k);
    }
}

void markSpanningInUnitCube(const Sphere* spheres, const IndexList& all, Cluster* table, int32_t N,
                            double R)
{
    clearDirbits(table, N);
    markSpanningClusters(spheres, all, 0.0f, 1.0f, R, 3, table);
}
