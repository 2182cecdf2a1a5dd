#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "fixtures.h"
#include "spanning/spanning.h"
#include "support/child.h"
#include "support/model_test.h"

using namespace glomeran;

namespace {

using CollectClusterNumbers = ModelTest;
using SpanningInDirection = ModelTest;
using MarkSpanningClusters = ModelTest;
using MarkSpanningInUnitCube = ModelTest;
using MarkDirection = ModelTest;
using MarkSpanningErrors = ModelTest;

using V = std::vector<int32_t>;

TEST(CommonNumbers, Intersections)
{
    struct Case {
        V a, b, expected;
    };
    const Case cases[] = {
        {{1, 4, 6, 9}, {2, 4, 9, 11}, {4, 9}},
        {{}, {1, 2}, {}},
        {{1, 2}, {}, {}},
        {{5}, {1, 2, 3}, {}},
        {{1, 2, 3}, {3}, {3}},
        {{3}, {1, 2, 3, 4}, {3}},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {{2, 4, 6}, {1, 3, 5, 7}, {}},
        {{1, 10}, {10, 20}, {10}},
    };
    for (const Case& c : cases) {
        IndexList out{99};
        const IndexList a(c.a.begin(), c.a.end());
        const IndexList b(c.b.begin(), c.b.end());
        EXPECT_EQ(commonNumbers(a, b, out), static_cast<int32_t>(c.expected.size()));
        V expected{99};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(asVector(out), expected);
    }
}

TEST_F(CollectClusterNumbers, SortsAndDropsRepeatsOfTheWholeList)
{
    clearSpheres(model, 5);
    const int32_t numbers[] = {0, 4, 2, 4, 9, 2};
    for (int32_t s = 1; s <= 5; ++s)
        model.spheres[s].clno = numbers[s];
    IndexList out{9, 1};
    collectClusterNumbers(model.spheres, listOf({1, 2, 3, 4, 5}), out);
    EXPECT_EQ(asVector(out), V({1, 2, 4, 9}));
    IndexList empty;
    collectClusterNumbers(model.spheres, IndexList{}, empty);
    EXPECT_TRUE(empty.empty());
}

// Spheres in a row along direction k, labelled as given.
void row(const ModelContext& model, int32_t k, const std::vector<std::pair<float, int32_t>>& spheres, double r)
{
    clearSpheres(model, static_cast<int32_t>(spheres.size()));
    int32_t s = 1;
    for (const auto& [position, cluster] : spheres) {
        float c[3] = {0.5f, 0.5f, 0.5f};
        c[k - 1] = position;
        place(model, s, c[0], c[1], c[2], r);
        model.spheres[s].clno = cluster;
        ++s;
    }
}

TEST_F(SpanningInDirection, OneClusterCountedOnce)
{
    row(model, 2, {{0.01f, 3}, {0.02f, 3}, {0.5f, 3}, {0.99f, 3}, {0.97f, 3}}, 0.05);
    IndexList out;
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(5), out, 2, 0.0f, 1.0f, 0.05), 1);
    EXPECT_EQ(asVector(out), V({3}));
    IndexList none;
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(5), none, 1, 0.0f, 1.0f, 0.05), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(SpanningInDirection, FaceThresholds)
{
    const double R = 0.1;
    const float low = static_cast<float>(0.0 + R);
    const float high = static_cast<float>(1.0 - R);
    // Cluster 1 sits exactly on the low threshold (not touching), cluster 2
    // just inside it; both reach the high face exactly at its threshold.
    row(model, 3, {{low, 1}, {high, 1}, {std::nextafter(low, 0.0f), 2}, {high, 2}}, R);
    IndexList out;
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(4), out, 3, 0.0f, 1.0f, R), 1);
    EXPECT_EQ(asVector(out), V({2}));
    // Just below the high threshold no longer touches.
    model.spheres[4].c[2] = std::nextafter(high, 0.0f);
    out.clear();
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(4), out, 3, 0.0f, 1.0f, R), 0);
}

TEST_F(SpanningInDirection, OnlyOneFaceIsNotEnough)
{
    row(model, 1, {{0.01f, 1}, {0.02f, 1}, {0.98f, 2}, {0.5f, 3}}, 0.05);
    IndexList out;
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(4), out, 1, 0.0f, 1.0f, 0.05), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(spanningInDirection(model.spheres, IndexList{}, out, 1, 0.0f, 1.0f, 0.05), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(SpanningInDirection, BigSphereSpansAlone)
{
    row(model, 1, {{0.5f, 4}}, 0.6);
    IndexList out;
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(1), out, 1, 0.0f, 1.0f, 0.6), 1);
    EXPECT_EQ(asVector(out), V({4}));
}

TEST_F(SpanningInDirection, AscendingBehindWhatOutHeld)
{
    row(model, 1, {{0.99f, 7}, {0.01f, 7}, {0.01f, 2}, {0.02f, 5}, {0.99f, 5}, {0.98f, 2}, {0.5f, 1}}, 0.05);
    IndexList out{100};
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(7), out, 1, 0.0f, 1.0f, 0.05), 3);
    EXPECT_EQ(asVector(out), V({100, 2, 5, 7}));
}

TEST_F(SpanningInDirection, OtherFaces)
{
    row(model, 1, {{0.26f, 1}, {0.74f, 1}, {0.36f, 2}, {0.8f, 2}}, 0.05);
    IndexList out;
    EXPECT_EQ(spanningInDirection(model.spheres, allUpTo(4), out, 1, 0.3f, 0.7f, 0.05), 1);
    EXPECT_EQ(asVector(out), V({1}));
}

// Cluster 1 spans directions 1 and 3, cluster 2 all three, cluster 3 none.
void threeClusters(const ModelContext& model)
{
    clearSpheres(model, 9);
    const double R = 0.05;
    place(model, 1, 0.01f, 0.5f, 0.01f, R);
    place(model, 2, 0.99f, 0.5f, 0.99f, R);
    place(model, 3, 0.01f, 0.01f, 0.01f, R);
    place(model, 4, 0.99f, 0.99f, 0.99f, R);
    place(model, 5, 0.5f, 0.5f, 0.5f, R);
    place(model, 6, 0.01f, 0.5f, 0.5f, R);
    const int32_t cluster[] = {0, 1, 1, 2, 2, 3, 3};
    for (int32_t s = 1; s <= 6; ++s) {
        model.spheres[s].clno = cluster[s];
        model.table[cluster[s]].members.push_back(s);
    }
}

TEST_F(MarkSpanningClusters, DirectionBits)
{
    threeClusters(model);
    model.table[3].dirbits = 8; // spans nowhere: left as it was
    markSpanningClusters(model.spheres, allUpTo(6), 0.0f, 1.0f, 0.05, 3, model.table);
    EXPECT_EQ(model.table[1].dirbits, 5);
    EXPECT_EQ(model.table[2].dirbits, 7);
    EXPECT_EQ(model.table[3].dirbits, 8);
    EXPECT_TRUE(model.table[1].spans());
}

TEST_F(MarkSpanningClusters, NoDirectionsAndThirtyOne)
{
    threeClusters(model);
    markSpanningClusters(model.spheres, allUpTo(6), 0.0f, 1.0f, 0.05, 0, model.table);
    EXPECT_EQ(model.table[1].dirbits, 0);
    EXPECT_EQ(model.table[2].dirbits, 0);
    // 31 directions are accepted; with no member no direction is searched.
    markSpanningClusters(model.spheres, IndexList{}, 0.0f, 1.0f, 0.05, 31, model.table);
    EXPECT_EQ(model.table[2].dirbits, 0);
}

TEST_F(MarkSpanningInUnitCube, ClearsTheBitsOfTheCountFirst)
{
    threeClusters(model);
    model.table[3].dirbits = 8;
    model.table[7].dirbits = 2;
    markSpanningInUnitCube(model.spheres, allUpTo(6), model.table, 6, 0.05);
    EXPECT_EQ(model.table[1].dirbits, 5);
    EXPECT_EQ(model.table[2].dirbits, 7);
    EXPECT_EQ(model.table[3].dirbits, 0);
    EXPECT_EQ(model.table[7].dirbits, 2);
    model.table[7].dirbits = 0;
}

TEST_F(MarkDirection, AddsOneBit)
{
    clearSpheres(model, 4);
    model.table[2].dirbits = 1;
    markDirection(model.table, listOf({2, 4}), 3);
    EXPECT_EQ(model.table[2].dirbits, 5);
    EXPECT_EQ(model.table[4].dirbits, 4);
    EXPECT_EQ(model.table[3].dirbits, 0);
    model.table[1].addDirection(31);
    EXPECT_EQ(model.table[1].dirbits, 1 << 30);
    resetClusters(model.table, 4);
}

TEST_F(MarkSpanningErrors, TooManyDirections)
{
    for (int32_t d : {32, -1}) {
        const ChildResult r = runInChild([&, d] {
            threeClusters(model);
            markSpanningClusters(model.spheres, allUpTo(6), 0.0f, 1.0f, 0.05, d, model.table);
        });
        EXPECT_EQ(r.exitCode, 1) << d;
        EXPECT_EQ(r.out, "ERROR: too many directions-bits necessary\n") << d;
    }
}

TEST_F(MarkSpanningErrors, MoreDirectionsThanTheSpaceHas)
{
    const ChildResult r = runInChild([&] {
        threeClusters(model);
        markSpanningClusters(model.spheres, allUpTo(6), 0.0f, 1.0f, 0.05, 4, model.table);
        std::cout << "not reached\n";
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: space direction < 1 or > dim\n");
}

} // namespace
