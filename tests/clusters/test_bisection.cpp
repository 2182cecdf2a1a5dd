#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "clusters/bisection.h"
#include "clusters/combine.h"
#include "clusters/count_pass.h"
#include "clusters/leaf.h"
#include "fixtures.h"
#include "model/depth.h"
#include "model/params.h"
#include "support/child.h"
#include "support/model_test.h"
#include "support/reference_count.h"

using namespace glomeran;

namespace {

using PartitionAt = ModelTest;
using FindClusters = ModelTest;
using ClusterStatistics = ModelTest;
using FindClustersErrors = ModelTest;
using CountSpheres = ModelTest;

using V = std::vector<int32_t>;

struct Snapshot {
    int32_t K = 0;
    int32_t biggest = 0;
    V clno;
    std::vector<V> members;
};

Snapshot snapshot(const ModelContext& model, int32_t n, int32_t K, int32_t biggest)
{
    Snapshot s{K, biggest, labels(model, n), {}};
    for (int32_t i = 0; i <= n; ++i)
        s.members.push_back(asVector(model.table[i].members));
    return s;
}

void prepareCount(const ModelContext& model, int32_t n)
{
    setClusterNumbers(model.spheres, 1, n, 0);
    resetClusters(model.table, n);
}

TEST_F(PartitionAt, KeepsOrderAndPutsTheCutIntoTheUpperHalf)
{
    clearSpheres(model, 4);
    place(model, 1, 0.7f, 0.5f, 0.5f);
    place(model, 2, 0.5f, 0.2f, 0.5f);
    place(model, 3, 0.1f, 0.5f, 0.5f);
    place(model, 4, std::nextafter(0.5f, 0.0f), 0.5f, 0.5f);
    IndexList lower{8};
    IndexList upper;
    partitionAt(model.spheres, listOf({4, 1, 2, 3}), lower, upper, 0.5f, 1);
    EXPECT_EQ(asVector(lower), V({8, 4, 3}));
    EXPECT_EQ(asVector(upper), V({1, 2}));
}

TEST_F(FindClusters, DepthZeroNumbersBySmallestSphere)
{
    clearSpheres(model, 5);
    place(model, 1, 0.9f, 0.9f, 0.9f);
    place(model, 2, 0.1f, 0.1f, 0.1f);
    place(model, 3, 0.92f, 0.9f, 0.9f);
    place(model, 4, 0.5f, 0.5f, 0.5f);
    place(model, 5, 0.12f, 0.1f, 0.1f);
    int32_t biggest = -1;
    EXPECT_EQ(findClusters(0, model, allUpTo(5), biggest), 3);
    EXPECT_EQ(biggest, 2);
    EXPECT_EQ(labels(model, 5), V({1, 2, 1, 3, 2}));
    EXPECT_EQ(asVector(model.table[1].members), V({1, 3}));
    EXPECT_EQ(asVector(model.table[2].members), V({2, 5}));
    EXPECT_EQ(asVector(model.table[3].members), V({4}));
}

TEST_F(FindClusters, OneCutInDirectionOneWithTheCutSphereAbove)
{
    clearSpheres(model, 3);
    place(model, 1, 0.7f, 0.5f, 0.5f);
    place(model, 2, 0.2f, 0.5f, 0.5f);
    place(model, 3, 0.5f, 0.1f, 0.5f);
    int32_t biggest = 0;
    EXPECT_EQ(findClusters(1, model, allUpTo(3), biggest), 3);
    // Lower half {2} first, then the upper half {1, 3}.
    EXPECT_EQ(labels(model, 3), V({2, 1, 3}));
}

TEST_F(FindClusters, ThreeCutsNumberTheOctantsZThenYThenX)
{
    clearSpheres(model, 8);
    // Sphere s sits in the octant whose number comes out as 9 - s.
    for (int32_t s = 1; s <= 8; ++s) {
        const int32_t octant = 8 - s; // bits: z y x
        place(model, s, (octant & 1) ? 0.75f : 0.25f, (octant & 2) ? 0.75f : 0.25f, (octant & 4) ? 0.75f : 0.25f);
    }
    int32_t biggest = 0;
    EXPECT_EQ(findClusters(3, model, allUpTo(8), biggest), 8);
    EXPECT_EQ(labels(model, 8), V({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(biggest, 1);
}

TEST_F(FindClusters, OverlapAcrossACutIsOneCluster)
{
    clearSpheres(model, 3);
    place(model, 1, 0.51f, 0.5f, 0.5f, 0.02);
    place(model, 2, 0.2f, 0.5f, 0.5f, 0.02);
    place(model, 3, 0.49f, 0.5f, 0.5f, 0.02);
    for (int32_t L = 0; L <= 6; ++L) {
        prepareCount(model, 3);
        int32_t biggest = 0;
        EXPECT_EQ(findClusters(L, model, allUpTo(3), biggest), 2) << L;
        EXPECT_EQ(biggest, 2);
        EXPECT_EQ(model.spheres[1].clno, model.spheres[3].clno);
        EXPECT_NE(model.spheres[1].clno, model.spheres[2].clno);
    }
}

TEST_F(FindClusters, SmallCounts)
{
    clearSpheres(model, 3);
    place(model, 1, 0.3f, 0.3f, 0.3f);
    int32_t biggest = 0;
    EXPECT_EQ(findClusters(5, model, allUpTo(1), biggest), 1);
    EXPECT_EQ(biggest, 1);
    EXPECT_EQ(model.spheres[1].clno, 1);

    place(model, 2, 0.32f, 0.3f, 0.3f);
    place(model, 3, 0.8f, 0.8f, 0.8f);
    prepareCount(model, 3);
    EXPECT_EQ(findClusters(5, model, allUpTo(3), biggest), 2);
    EXPECT_EQ(biggest, 2);
    EXPECT_TRUE(tableIsConsistent(model, 3, 2));
    EXPECT_EQ(model.table[model.spheres[1].clno].members.size(), 2u);
    EXPECT_EQ(model.table[model.spheres[3].clno].members.size(), 1u);
}

TEST_F(ClusterStatistics, TotalAndBiggest)
{
    clearSpheres(model, 6);
    model.table[2].members = {1, 2, 3};
    model.table[3].members = {4};
    model.table[4].members = {5, 6};
    model.table[5].members = {7, 8, 9, 10};
    int32_t biggest = -1;
    EXPECT_EQ(clusterStatistics(model.table, 2, 4, biggest), 6);
    EXPECT_EQ(biggest, 3);
    EXPECT_EQ(clusterStatistics(model.table, 4, 3, biggest), 0);
    EXPECT_EQ(biggest, 0);
    resetClusters(model.table, 6);
}

TEST_F(FindClustersErrors, NotAllSpheresInClusters)
{
    const ChildResult r = runInChild([&] {
        clearSpheres(model, 3);
        place(model, 1, 0.1f, 0.1f, 0.1f);
        place(model, 2, 0.5f, 0.5f, 0.5f);
        place(model, 3, 0.9f, 0.9f, 0.9f);
        // A label left over on entry: the sphere is filed above K.
        model.spheres[2].clno = 7;
        int32_t biggest = 0;
        findClusters(0, model, allUpTo(3), biggest);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: not all the spheres are in clusters!\n"
                     "number of spheres: N=3  counted=2\n");
}

TEST_F(FindClustersErrors, MoreMembersThanSpheres)
{
    const ChildResult r = runInChild([&] {
        clearSpheres(model, 3);
        place(model, 1, 0.1f, 0.1f, 0.1f);
        place(model, 2, 0.9f, 0.9f, 0.9f);
        // An entry that was not emptied before the search.
        model.table[1].members.push_back(3);
        int32_t biggest = 0;
        findClusters(2, model, allUpTo(2), biggest);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: not all the spheres are in clusters!\n"
                     "number of spheres: N=2  counted=3\n");
}

TEST_F(FindClusters, SameResultAsTheCellByCellRouteAndTheReference)
{
    struct Config {
        int32_t n;
        double factor;
    };
    const Config configs[] = {{40, 1.0}, {300, 0.7}, {625, 1.0}, {1250, 1.2}, {2500, 1.0}, {2500, 2.0}};
    uint32_t seed = 100;
    for (const Config& c : configs) {
        throwRandom(model, c.n, ++seed, c.factor * criticalRadius(c.n, 1.0f, 3));
        for (int32_t L = 0; L <= 11; ++L) {
            prepareCount(model, c.n);
            int32_t biggest = 0;
            const int32_t K = findClusters(L, model, allUpTo(c.n), biggest);
            const Snapshot production = snapshot(model, c.n, K, biggest);
            const ReferencePartition ref = referenceCount(model.spheres, c.n);
            ASSERT_EQ(K, ref.clusters) << c.n << " L=" << L;
            ASSERT_EQ(biggest, ref.biggest) << c.n << " L=" << L;
            ASSERT_EQ(canonicalFromLabels(model.spheres, c.n), ref.smallest) << c.n << " L=" << L;

            prepareCount(model, c.n);
            const FastCount cells = cellByCellSearch(L, model.spheres, allUpTo(c.n), model.table);
            const Snapshot cellByCell = snapshot(model, c.n, cells.next - 1, cells.biggest);

            ASSERT_EQ(production.K, cellByCell.K) << c.n << " L=" << L;
            ASSERT_EQ(production.biggest, cellByCell.biggest);
            ASSERT_EQ(production.clno, cellByCell.clno) << c.n << " L=" << L;
            ASSERT_EQ(production.members, cellByCell.members) << c.n << " L=" << L;
        }
    }
}

// Far below the critical radius the depth model asks small N for dozens or
// hundreds of cuts; almost all cells are empty then.
TEST_F(CountSpheres, SmallNumbersAtExtremeRadiiFinish)
{
    int32_t deepest = 0;
    for (int32_t n = 1; n <= 13; ++n) {
        for (double factor : {0.25, 10.0}) {
            const double R = factor * criticalRadius(n, 1.0f, 3);
            throwRandom(model, n, 4, R);
            const CountResult result = countSpheres(model, allUpTo(n), n, R);
            deepest = std::max(deepest, result.depth);
            EXPECT_EQ(result.depth, subdivisionDepth(3, n, R));
            ASSERT_TRUE(tableIsConsistent(model, n, result.clusters)) << n << " x" << factor;
            const ReferencePartition ref = referenceCount(model.spheres, n);
            EXPECT_EQ(result.clusters, ref.clusters);
            EXPECT_EQ(result.biggest, ref.biggest);
            EXPECT_EQ(canonicalFromLabels(model.spheres, n), ref.smallest) << n << " x" << factor;
        }
    }
    EXPECT_GT(deepest, 100);
}

// Spheres that no cut separates: identical centres with any depth at all.
TEST_F(FindClusters, IdenticalCentresWithHugeDepths)
{
    const int32_t n = 40;
    for (int32_t L : {64, 1000, std::numeric_limits<int32_t>::max()}) {
        clearSpheres(model, n);
        for (int32_t s = 1; s <= n; ++s)
            place(model, s, s <= 20 ? 0.0f : 0.75f, s <= 20 ? 0.0f : 0.3f, s <= 20 ? 0.0f : 1.0f, 0.01);
        // One sphere apart, one at a centre not quite the same.
        place(model, n, 0.5f, 0.5f, 0.5f, 0.01);
        place(model, n - 1, std::nextafter(0.75f, 1.0f), 0.3f, 1.0f, 0.01);
        int32_t biggest = 0;
        const int32_t K = findClusters(L, model, allUpTo(n), biggest);
        EXPECT_EQ(K, 3) << L;
        EXPECT_EQ(biggest, 20);
        EXPECT_TRUE(tableIsConsistent(model, n, K));
        EXPECT_EQ(model.spheres[1].clno, 1);
        EXPECT_EQ(model.spheres[n].clno, 2);
        EXPECT_EQ(model.spheres[n - 1].clno, 3);
    }
}

TEST_F(FindClusters, HugeDepthGivesTheLabelsOfTheFullRecursion)
{
    // Deep enough for the cells to reach the resolution of the floats. 15
    // centres, each shared by two spheres that overlap, 0.001 apart from
    // each other, which is wider than a diameter: every cluster in a leaf of
    // its own. The full recursion numbers the leaves by z, then y, then x,
    // and lists each cluster's spheres in ascending order.
    const int32_t n = 30;
    clearSpheres(model, n);
    for (int32_t s = 1; s <= n; ++s)
        place(model, s, 0.001f * (s % 3), 0.5f, 0.5f + 0.001f * (s % 5), 0.0004);
    std::vector<std::pair<std::pair<float, float>, int32_t>> byPlace;
    for (int32_t s = 1; s <= n; ++s)
        byPlace.push_back({{model.spheres[s].c[2], model.spheres[s].c[0]}, s});
    std::sort(byPlace.begin(), byPlace.end());
    V wantedLabels(static_cast<size_t>(n) + 1, 0);
    std::vector<V> wantedMembers(static_cast<size_t>(n) + 1);
    int32_t number = 0;
    for (size_t i = 0; i < byPlace.size(); ++i) {
        if (i == 0 || byPlace[i].first != byPlace[i - 1].first)
            ++number;
        wantedLabels[static_cast<size_t>(byPlace[i].second)] = number;
        wantedMembers[static_cast<size_t>(number)].push_back(byPlace[i].second);
    }
    wantedLabels.erase(wantedLabels.begin());
    for (int32_t L : {90, 200, 450}) {
        prepareCount(model, n);
        int32_t biggest = 0;
        const int32_t K = findClusters(L, model, allUpTo(n), biggest);
        const Snapshot production = snapshot(model, n, K, biggest);
        EXPECT_EQ(K, 15);
        EXPECT_EQ(number, 15);
        ASSERT_EQ(production.clno, wantedLabels) << L;
        ASSERT_EQ(production.members, wantedMembers) << L;
    }
}

// All centres at the origin, as when N (and perhaps a radius factor) is
// chosen before the first throw.
TEST_F(CountSpheres, AllSpheresAtTheOrigin)
{
    clearSpheres(model, MAX_SPHERES);
    const IndexList all = allUpTo(MAX_SPHERES);
    CountResult result = countSpheres(model, all, MAX_SPHERES, 0.0);
    EXPECT_EQ(result.clusters, MAX_SPHERES);
    EXPECT_EQ(result.biggest, 1);
    EXPECT_EQ(model.spheres[MAX_SPHERES].clno, MAX_SPHERES);
    EXPECT_EQ(model.spheres[17].clsize, 1);

    const double R = criticalRadius(MAX_SPHERES, 1.0f, 3);
    setRadii(model.spheres, 1, MAX_SPHERES, R);
    result = countSpheres(model, all, MAX_SPHERES, R);
    EXPECT_EQ(result.clusters, 1);
    EXPECT_EQ(result.biggest, MAX_SPHERES);
    EXPECT_EQ(model.spheres[MAX_SPHERES].clsize, MAX_SPHERES);
}

TEST_F(CountSpheres, ClearsOldLabelsAndStoresSizes)
{
    const int32_t n = 2500;
    const double R = criticalRadius(n, 1.0f, 3);
    clearSpheres(model, n + 1);
    seedGenerator(4);
    throwSpheres(model.spheres, 1, n);
    setRadii(model.spheres, 1, n, R);
    setClusterNumbers(model.spheres, 1, n, 12345);
    model.table[n].members = {1, 2, 3};
    model.table[n].dirbits = 3;
    model.table[n + 1].members = {7};
    const CountResult result = countSpheres(model, allUpTo(n), n, R);
    EXPECT_EQ(result.depth, 5);
    ASSERT_TRUE(tableIsConsistent(model, n, result.clusters));
    for (int32_t s = 1; s <= n; ++s)
        ASSERT_EQ(model.spheres[s].clsize, static_cast<int32_t>(model.table[model.spheres[s].clno].members.size()));
    // Entries above N are not touched.
    EXPECT_EQ(asVector(model.table[n + 1].members), V({7}));
    const ReferencePartition ref = referenceCount(model.spheres, n);
    EXPECT_EQ(result.clusters, ref.clusters);
    EXPECT_EQ(result.biggest, ref.biggest);
    resetClusters(model.table, n + 1);
}

} // namespace
