#include "spanning/spanning.h"

#include "clusters/combine.h"
#include "model/report.h"

int32_t spanningInDirection(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k,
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
