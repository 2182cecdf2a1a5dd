#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "clusters/bisection.h"
#include "clusters/combine.h"
#include "clusters/count_pass.h"
#include "clusters/leaf.h"
#include "fixtures.h"
#include "model/depth.h"
#include "model/params.h"
#include "support/child.h"
#include "support/reference_count.h"

using namespace glomeran;

namespace {

using V = std::vector<int32_t>;

// The cell recursion exactly as written down, without the shortcuts for
// cells of at most one sphere and for extents that cannot be halved. For
// large depths it may leave out empty cells (trivially the same result),
// which it would otherwise cut 2^L times.
int32_t plainLabelCell(Sphere* spheres, const IndexList& list, float lo, float hi, float lo0, float hi0,
                       int32_t level, int32_t levels, int32_t k, Cluster* table, int32_t first,
                       bool skipEmpty = false)
{
    if (skipEmpty && list.empty())
        return first;
    if (level < levels / k) {
        const float x = (lo + hi) / 2.0f;
        IndexList lower;
        IndexList upper;
        partitionAt(spheres, list, lower, upper, x, k);
        const int32_t mid =
            plainLabelCell(spheres, lower, lo, x, lo0, hi0, level + 1, levels, k, table, first, skipEmpty);
        const int32_t end =
            plainLabelCell(spheres, upper, x, hi, lo0, hi0, level + 1, levels, k, table, mid, skipEmpty);
        return combine(spheres, lower, upper, table, first, mid, end, x, k);
    }
    if (k == 1) {
        const int32_t next = labelLeaf(spheres, list, first);
        fileIntoClusters(spheres, list, table);
        return next;
    }
    return plainLabelCell(spheres, list, lo0, hi0, lo0, hi0, 0, levels - level, k - 1, table, first,
                          skipEmpty);
}

struct Snapshot {
    int32_t K = 0;
    int32_t biggest = 0;
    V clno;
    std::vector<V> members;
};

Snapshot snapshot(int32_t n, int32_t K, int32_t biggest)
{
    Snapshot s{K, biggest, labels(n), {}};
    for (int32_t i = 0; i <= n; ++i)
        s.members.push_back(asVector(ClusterTable[i].members));
    return s;
}

void prepareCount(int32_t n)
{
    setClusterNumbers(SphereArray, 1, n, 0);
    resetClusters(ClusterTable, n);
}

TEST(PartitionAt, KeepsOrderAndPutsTheCutIntoTheUpperHalf)
{
    clearSpheres(4);
    place(1, 0.7f, 0.5f, 0.5f);
    place(2, 0.5f, 0.2f, 0.5f);
    place(3, 0.1f, 0.5f, 0.5f);
    place(4, std::nextafter(0.5f, 0.0f), 0.5f, 0.5f);
    IndexList lower{8};
    IndexList upper;
    partitionAt(SphereArray, listOf({4, 1, 2, 3}), lower, upper, 0.5f, 1);
    EXPECT_EQ(asVector(lower), V({8, 4, 3}));
    EXPECT_EQ(asVector(upper), V({1, 2}));
}

TEST(FindClusters, DepthZeroNumbersBySmallestSphere)
{
    clearSpheres(5);
    place(1, 0.9f, 0.9f, 0.9f);
    place(2, 0.1f, 0.1f, 0.1f);
    place(3, 0.92f, 0.9f, 0.9f);
    place(4, 0.5f, 0.5f, 0.5f);
    place(5, 0.12f, 0.1f, 0.1f);
    int32_t biggest = -1;
    EXPECT_EQ(findClusters(0, SphereArray, allUpTo(5), ClusterTable, biggest), 3);
    EXPECT_EQ(biggest, 2);
    EXPECT_EQ(labels(5), V({1, 2, 1, 3, 2}));
    EXPECT_EQ(asVector(ClusterTable[1].members), V({1, 3}));
    EXPECT_EQ(asVector(ClusterTable[2].members), V({2, 5}));
    EXPECT_EQ(asVector(ClusterTable[3].members), V({4}));
}

TEST(FindClusters, OneCutInDirectionOneWithTheCutSphereAbove)
{
    clearSpheres(3);
    place(1, 0.7f, 0.5f, 0.5f);
    place(2, 0.2f, 0.5f, 0.5f);
    place(3, 0.5f, 0.1f, 0.5f);
    int32_t biggest = 0;
    EXPECT_EQ(findClusters(1, SphereArray, allUpTo(3), ClusterTable, biggest), 3);
    // Lower half {2} first, then the upper half {1, 3}.
    EXPECT_EQ(labels(3), V({2, 1, 3}));
}

TEST(FindClusters, ThreeCutsNumberTheOctantsZThenYThenX)
{
    clearSpheres(8);
    // Sphere s sits in the octant whose number comes out as 9 - s.
    for (int32_t s = 1; s <= 8; ++s) {
        const int32_t octant = 8 - s; // bits: z y x
        place(s, (octant & 1) ? 0.75f : 0.25f, (octant & 2) ? 0.75f : 0.25f, (octant & 4) ? 0.75f : 0.25f);
    }
    int32_t biggest = 0;
    EXPECT_EQ(findClusters(3, SphereArray, allUpTo(8), ClusterTable, biggest), 8);
    EXPECT_EQ(labels(8), V({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(biggest, 1);
}

TEST(FindClusters, OverlapAcrossACutIsOneCluster)
{
    clearSpheres(3);
    place(1, 0.51f, 0.5f, 0.5f, 0.02);
    place(2, 0.2f, 0.5f, 0.5f, 0.02);
    place(3, 0.49f, 0.5f, 0.5f, 0.02);
    for (int32_t L = 0; L <= 6; ++L) {
        prepareCount(3);
        int32_t biggest = 0;
        EXPECT_EQ(findClusters(L, SphereArray, allUpTo(3), ClusterTable, biggest), 2) << L;
        EXPECT_EQ(biggest, 2);
        EXPECT_EQ(SphereArray[1].clno, SphereArray[3].clno);
        EXPECT_NE(SphereArray[1].clno, SphereArray[2].clno);
    }
}

TEST(FindClusters, SmallCounts)
{
    clearSpheres(3);
    place(1, 0.3f, 0.3f, 0.3f);
    int32_t biggest = 0;
    EXPECT_EQ(findClusters(5, SphereArray, allUpTo(1), ClusterTable, biggest), 1);
    EXPECT_EQ(biggest, 1);
    EXPECT_EQ(SphereArray[1].clno, 1);

    place(2, 0.32f, 0.3f, 0.3f);
    place(3, 0.8f, 0.8f, 0.8f);
    prepareCount(3);
    EXPECT_EQ(findClusters(5, SphereArray, allUpTo(3), ClusterTable, biggest), 2);
    EXPECT_EQ(biggest, 2);
    EXPECT_TRUE(tableIsConsistent(3, 2));
    EXPECT_EQ(ClusterTable[SphereArray[1].clno].members.size(), 2u);
    EXPECT_EQ(ClusterTable[SphereArray[3].clno].members.size(), 1u);
}

TEST(ClusterStatistics, TotalAndBiggest)
{
    clearSpheres(6);
    ClusterTable[2].members = {1, 2, 3};
    ClusterTable[3].members = {4};
    ClusterTable[4].members = {5, 6};
    ClusterTable[5].members = {7, 8, 9, 10};
    int32_t biggest = -1;
    EXPECT_EQ(clusterStatistics(ClusterTable, 2, 4, biggest), 6);
    EXPECT_EQ(biggest, 3);
    EXPECT_EQ(clusterStatistics(ClusterTable, 4, 3, biggest), 0);
    EXPECT_EQ(biggest, 0);
    resetClusters(ClusterTable, 6);
}

TEST(FindClustersErrors, NotAllSpheresInClusters)
{
    const ChildResult r = runInChild([] {
        clearSpheres(3);
        place(1, 0.1f, 0.1f, 0.1f);
        place(2, 0.5f, 0.5f, 0.5f);
        place(3, 0.9f, 0.9f, 0.9f);
        // A label left over on entry: the sphere is filed above K.
        SphereArray[2].clno = 7;
        int32_t biggest = 0;
        findClusters(0, SphereArray, allUpTo(3), ClusterTable, biggest);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: not all the spheres are in clusters!\n"
                     "number of spheres: N=3  counted=2\n");
}

TEST(FindClustersErrors, MoreMembersThanSpheres)
{
    const ChildResult r = runInChild([] {
        clearSpheres(3);
        place(1, 0.1f, 0.1f, 0.1f);
        place(2, 0.9f, 0.9f, 0.9f);
        // An entry that was not emptied before the search.
        ClusterTable[1].members.push_back(3);
        int32_t biggest = 0;
        findClusters(2, SphereArray, allUpTo(2), ClusterTable, biggest);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: not all the spheres are in clusters!\n"
                     "number of spheres: N=2  counted=3\n");
}

TEST(FindClusters, SameResultAsThePlainRecursion)
{
    struct Config {
        int32_t n;
        double factor;
    };
    const Config configs[] = {{40, 1.0}, {300, 0.7}, {625, 1.0}, {1250, 1.2}, {2500, 1.0}, {2500, 2.0}};
    uint32_t seed = 100;
    for (const Config& c : configs) {
        throwRandom(c.n, ++seed, c.factor * criticalRadius(c.n, 1.0f, 3));
        for (int32_t L = 0; L <= 11; ++L) {
            prepareCount(c.n);
            int32_t biggest = 0;
            const int32_t K = findClusters(L, SphereArray, allUpTo(c.n), ClusterTable, biggest);
            const Snapshot production = snapshot(c.n, K, biggest);

            prepareCount(c.n);
            const int32_t next =
                plainLabelCell(SphereArray, allUpTo(c.n), 0.0f, 1.0f, 0.0f, 1.0f, 0, L, 3, ClusterTable, 1);
            int32_t plainBiggest = 0;
            clusterStatistics(ClusterTable, 1, next - 1, plainBiggest);
            const Snapshot plain = snapshot(c.n, next - 1, plainBiggest);

            ASSERT_EQ(production.K, plain.K) << c.n << " L=" << L;
            ASSERT_EQ(production.biggest, plain.biggest);
            ASSERT_EQ(production.clno, plain.clno) << c.n << " L=" << L;
            ASSERT_EQ(production.members, plain.members) << c.n << " L=" << L;
        }
    }
}

// Far below the critical radius the depth model asks small N for dozens or
// hundreds of cuts; almost all cells are empty then.
TEST(CountSpheres, SmallNumbersAtExtremeRadiiFinish)
{
    int32_t deepest = 0;
    for (int32_t n = 1; n <= 13; ++n) {
        for (double factor : {0.25, 10.0}) {
            const double R = factor * criticalRadius(n, 1.0f, 3);
            throwRandom(n, 4, R);
            const CountResult result = countSpheres(SphereArray, allUpTo(n), ClusterTable, n, R);
            deepest = std::max(deepest, result.depth);
            EXPECT_EQ(result.depth, subdivisionDepth(3, n, R));
            ASSERT_TRUE(tableIsConsistent(n, result.clusters)) << n << " x" << factor;
            const ReferencePartition ref = referenceCount(SphereArray, n);
            EXPECT_EQ(result.clusters, ref.clusters);
            EXPECT_EQ(result.biggest, ref.biggest);
            EXPECT_EQ(canonicalFromLabels(SphereArray, n), ref.smallest) << n << " x" << factor;
        }
    }
    EXPECT_GT(deepest, 100);
}

// Spheres that no cut separates: identical centres with any depth at all.
TEST(FindClusters, IdenticalCentresWithHugeDepths)
{
    const int32_t n = 40;
    for (int32_t L : {64, 1000, std::numeric_limits<int32_t>::max()}) {
        clearSpheres(n);
        for (int32_t s = 1; s <= n; ++s)
            place(s, s <= 20 ? 0.0f : 0.75f, s <= 20 ? 0.0f : 0.3f, s <= 20 ? 0.0f : 1.0f, 0.01);
        // One sphere apart, one at a centre not quite the same.
        place(n, 0.5f, 0.5f, 0.5f, 0.01);
        place(n - 1, std::nextafter(0.75f, 1.0f), 0.3f, 1.0f, 0.01);
        int32_t biggest = 0;
        const int32_t K = findClusters(L, SphereArray, allUpTo(n), ClusterTable, biggest);
        EXPECT_EQ(K, 3) << L;
        EXPECT_EQ(biggest, 20);
        EXPECT_TRUE(tableIsConsistent(n, K));
        EXPECT_EQ(SphereArray[1].clno, 1);
        EXPECT_EQ(SphereArray[n].clno, 2);
        EXPECT_EQ(SphereArray[n - 1].clno, 3);
    }
}

TEST(FindClusters, HugeDepthGivesTheLabelsOfTheFullRecursion)
{
    // Deep enough for the cells to reach the resolution of the floats,
    // shallow enough for the plain recursion to be checked against.
    const int32_t n = 30;
    clearSpheres(n);
    for (int32_t s = 1; s <= n; ++s)
        place(s, 0.001f * (s % 3), 0.5f, 0.5f + 0.001f * (s % 5), 0.0004);
    for (int32_t L : {90, 200, 450}) {
        prepareCount(n);
        int32_t biggest = 0;
        const int32_t K = findClusters(L, SphereArray, allUpTo(n), ClusterTable, biggest);
        const Snapshot production = snapshot(n, K, biggest);
        prepareCount(n);
        const int32_t next =
            plainLabelCell(SphereArray, allUpTo(n), 0.0f, 1.0f, 0.0f, 1.0f, 0, L, 3, ClusterTable, 1, true);
        ASSERT_EQ(K, next - 1);
        EXPECT_EQ(K, 15);
        ASSERT_EQ(production.clno, labels(n));
        ASSERT_EQ(production.members, snapshot(n, K, 0).members);
    }
}

// All centres at the origin, as when N (and perhaps a radius factor) is
// chosen before the first throw.
TEST(CountSpheres, AllSpheresAtTheOrigin)
{
    clearSpheres(MAX_SPHERES);
    const IndexList all = allUpTo(MAX_SPHERES);
    CountResult result = countSpheres(SphereArray, all, ClusterTable, MAX_SPHERES, 0.0);
    EXPECT_EQ(result.clusters, MAX_SPHERES);
    EXPECT_EQ(result.biggest, 1);
    EXPECT_EQ(SphereArray[MAX_SPHERES].clno, MAX_SPHERES);
    EXPECT_EQ(SphereArray[17].clsize, 1);

    const double R = criticalRadius(MAX_SPHERES, 1.0f, 3);
    setRadii(SphereArray, 1, MAX_SPHERES, R);
    result = countSpheres(SphereArray, all, ClusterTable, MAX_SPHERES, R);
    EXPECT_EQ(result.clusters, 1);
    EXPECT_EQ(result.biggest, MAX_SPHERES);
    EXPECT_EQ(SphereArray[MAX_SPHERES].clsize, MAX_SPHERES);
}

TEST(CountSpheres, ClearsOldLabelsAndStoresSizes)
{
    const int32_t n = 2500;
    const double R = criticalRadius(n, 1.0f, 3);
    clearSpheres(n + 1);
    seedGenerator(4);
    throwSpheres(SphereArray, 1, n);
    setRadii(SphereArray, 1, n, R);
    setClusterNumbers(SphereArray, 1, n, 12345);
    ClusterTable[n].members = {1, 2, 3};
    ClusterTable[n].dirbits = 3;
    ClusterTable[n + 1].members = {7};
    const CountResult result = countSpheres(SphereArray, allUpTo(n), ClusterTable, n, R);
    EXPECT_EQ(result.depth, 5);
    ASSERT_TRUE(tableIsConsistent(n, result.clusters));
    for (int32_t s = 1; s <= n; ++s)
        ASSERT_EQ(SphereArray[s].clsize, static_cast<int32_t>(ClusterTable[SphereArray[s].clno].members.size()));
    // Entries above N are not touched.
    EXPECT_EQ(asVector(ClusterTable[n + 1].members), V({7}));
    const ReferencePartition ref = referenceCount(SphereArray, n);
    EXPECT_EQ(result.clusters, ref.clusters);
    EXPECT_EQ(result.biggest, ref.biggest);
    resetClusters(ClusterTable, n + 1);
}

} // namespace
