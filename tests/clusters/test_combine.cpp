#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "clusters/combine.h"
#include "fixtures.h"
#include "support/child.h"
#include "support/model_test.h"

using namespace glomeran;

namespace {

using Combine = ModelTest;
using SelectSlab = ModelTest;
using CombineErrors = ModelTest;

using V = std::vector<int32_t>;

// Gives sphere s the cluster number n and files it into entry n.
void label(const ModelContext& model, int32_t s, int32_t n)
{
    model.spheres[s].clno = n;
    model.table[n].members.push_back(s);
}

// A merge of lower clusters 1, 2, 3 with upper 4, 5, 6,
// cut in direction 1 at 0.5. Cluster 2 touches 5 (found first), then 3
// touches another sphere of 5.
struct SixClusters {
    IndexList lower{1, 2, 3, 4, 5};
    IndexList upper{6, 7, 8, 9, 10};

    explicit SixClusters(const ModelContext& model)
    {
        clearSpheres(model, 12);
        place(model, 1, 0.10f, 0.5f, 0.5f);  // cluster 1
        place(model, 2, 0.49f, 0.2f, 0.5f);  // cluster 2, at the plane
        place(model, 3, 0.30f, 0.2f, 0.5f);  // cluster 2
        place(model, 4, 0.49f, 0.8f, 0.5f);  // cluster 3, at the plane
        place(model, 5, 0.30f, 0.8f, 0.5f);  // cluster 3
        place(model, 6, 0.90f, 0.5f, 0.1f);  // cluster 4
        place(model, 7, 0.51f, 0.2f, 0.5f);  // cluster 5, meets sphere 2
        place(model, 8, 0.51f, 0.8f, 0.5f);  // cluster 5, meets sphere 4
        place(model, 9, 0.90f, 0.9f, 0.9f);  // cluster 6
        place(model, 10, 0.70f, 0.2f, 0.5f); // cluster 5
        label(model, 1, 1);
        label(model, 2, 2);
        label(model, 3, 2);
        label(model, 4, 3);
        label(model, 5, 3);
        label(model, 6, 4);
        label(model, 7, 5);
        label(model, 8, 5);
        label(model, 10, 5);
        label(model, 9, 6);
    }
};

TEST_F(Combine, ThreeClustersBecomeOne)
{
    SixClusters ex(model);
    EXPECT_EQ(combine(model.spheres, ex.lower, ex.upper, model.table, 1, 4, 7, 0.5f, 1), 5);
    EXPECT_EQ(asVector(model.table[1].members), V({1}));
    // The root's own members, then those of 5, then those of 3.
    EXPECT_EQ(asVector(model.table[2].members), V({2, 3, 7, 8, 10, 4, 5}));
    EXPECT_EQ(asVector(model.table[3].members), V({6}));
    EXPECT_EQ(asVector(model.table[4].members), V({9}));
    EXPECT_TRUE(model.table[5].members.empty());
    EXPECT_TRUE(model.table[6].members.empty());
    EXPECT_EQ(labels(model, 10), V({1, 2, 2, 2, 2, 3, 2, 2, 4, 2}));
    // The halves are left as they were.
    EXPECT_EQ(asVector(ex.lower), V({1, 2, 3, 4, 5}));
    EXPECT_EQ(asVector(ex.upper), V({6, 7, 8, 9, 10}));
}

TEST_F(Combine, EmptyHalfChangesNothing)
{
    SixClusters ex(model);
    // With a half empty not even the entry checks run.
    model.spheres[1].clno = 99;
    EXPECT_EQ(combine(model.spheres, ex.lower, IndexList{}, model.table, 1, 4, 4, 0.5f, 1), 4);
    EXPECT_EQ(combine(model.spheres, IndexList{}, ex.upper, model.table, 4, 4, 7, 0.5f, 1), 7);
    EXPECT_EQ(model.spheres[1].clno, 99);
    EXPECT_EQ(asVector(model.table[2].members), V({2, 3}));
    EXPECT_EQ(asVector(model.table[5].members), V({7, 8, 10}));
}

TEST_F(Combine, NoOverlapAcrossThePlane)
{
    SixClusters ex(model);
    setRadii(model.spheres, 1, 10, 0.005);
    EXPECT_EQ(combine(model.spheres, ex.lower, ex.upper, model.table, 1, 4, 7, 0.5f, 1), 7);
    EXPECT_EQ(labels(model, 10), V({1, 2, 2, 3, 3, 4, 5, 5, 6, 5}));
    EXPECT_EQ(asVector(model.table[5].members), V({7, 8, 10}));
}

TEST_F(Combine, OneLowerTouchingTwoUpper)
{
    clearSpheres(model, 5);
    place(model, 1, 0.1f, 0.5f, 0.5f);   // 1
    place(model, 2, 0.49f, 0.5f, 0.5f);  // 2 touches both upper spheres
    place(model, 3, 0.51f, 0.47f, 0.5f); // 3
    place(model, 4, 0.8f, 0.5f, 0.5f);   // 4
    place(model, 5, 0.51f, 0.53f, 0.5f); // 5
    for (int32_t s = 1; s <= 5; ++s)
        label(model, s, s);
    EXPECT_EQ(combine(model.spheres, listOf({1, 2}), listOf({3, 4, 5}), model.table, 1, 3, 6, 0.5f, 1), 4);
    EXPECT_EQ(labels(model, 5), V({1, 2, 2, 3, 2}));
    EXPECT_EQ(asVector(model.table[2].members), V({2, 3, 5}));
    EXPECT_EQ(asVector(model.table[3].members), V({4}));
}

TEST_F(Combine, TwoLowerTouchingOneUpperTakeTheSmallerNumber)
{
    clearSpheres(model, 4);
    place(model, 1, 0.49f, 0.45f, 0.5f); // 1
    place(model, 2, 0.49f, 0.55f, 0.5f); // 2, apart from 1 in its own half
    place(model, 3, 0.2f, 0.5f, 0.5f);   // 3
    place(model, 4, 0.52f, 0.5f, 0.5f);  // 4 touches 1 and 2
    setRadii(model.spheres, 1, 4, 0.04);
    for (int32_t s = 1; s <= 4; ++s)
        label(model, s, s);
    // Number 3 comes from the lower half but touches nothing; list order
    // puts sphere 2 (cluster 2) first in the slab.
    EXPECT_EQ(combine(model.spheres, listOf({2, 1, 3}), listOf({4}), model.table, 1, 4, 5, 0.5f, 1), 3);
    EXPECT_EQ(labels(model, 4), V({1, 1, 2, 1}));
    // Pairs are found 2-4 then 1-4: root 1 reaches 4 first, then 2 through 4.
    EXPECT_EQ(asVector(model.table[1].members), V({1, 4, 2}));
    EXPECT_EQ(asVector(model.table[2].members), V({3}));
    EXPECT_TRUE(model.table[3].members.empty());
}

TEST_F(Combine, ManyPairsBetweenTwoClustersJoinOnce)
{
    clearSpheres(model, 8);
    for (int32_t i = 0; i < 4; ++i) {
        place(model, 1 + i, 0.49f, 0.2f + 0.2f * i, 0.5f);
        place(model, 5 + i, 0.51f, 0.2f + 0.2f * i, 0.5f);
        label(model, 1 + i, 1);
        label(model, 5 + i, 2);
    }
    EXPECT_EQ(combine(model.spheres, listOf({1, 2, 3, 4}), listOf({5, 6, 7, 8}), model.table, 1, 2, 3, 0.5f, 1), 2);
    EXPECT_EQ(asVector(model.table[1].members), V({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(model.table[2].members.empty());
    EXPECT_EQ(labels(model, 8), V(8, 1));
}

TEST_F(Combine, CutsInDirectionThree)
{
    clearSpheres(model, 3);
    place(model, 1, 0.5f, 0.5f, 0.24f, 0.02);
    place(model, 2, 0.5f, 0.5f, 0.26f, 0.02);
    place(model, 3, 0.5f, 0.5f, 0.1f, 0.02);
    label(model, 1, 1);
    label(model, 3, 2);
    label(model, 2, 3);
    EXPECT_EQ(combine(model.spheres, listOf({1, 3}), listOf({2}), model.table, 1, 3, 4, 0.25f, 3), 3);
    EXPECT_EQ(labels(model, 3), V({1, 1, 2}));
}

TEST_F(SelectSlab, ThresholdsAreRoundedToFloat)
{
    clearSpheres(model, 4);
    const float cut = 0.5f;
    const double width = 0.1;
    const float below = static_cast<float>(cut - width);
    const float above = static_cast<float>(cut + width);
    place(model, 1, below, 0.5f, 0.5f);
    place(model, 2, std::nextafter(below, 0.0f), 0.5f, 0.5f);
    place(model, 3, above, 0.5f, 0.5f);
    place(model, 4, std::nextafter(above, 0.0f), 0.5f, 0.5f);
    IndexList target{9};
    selectSlab(model.spheres, listOf({1, 2, 3, 4}), target, cut, width, +1);
    EXPECT_EQ(asVector(target), V({9, 1, 3, 4}));
    target.clear();
    selectSlab(model.spheres, listOf({4, 3, 2, 1}), target, cut, width, -1);
    EXPECT_EQ(asVector(target), V({4, 2, 1}));
}

TEST_F(SelectSlab, NothingOutsideTheSlab)
{
    clearSpheres(model, 2);
    place(model, 1, 0.5f, 0.1f, 0.5f);
    place(model, 2, 0.5f, 0.9f, 0.5f);
    IndexList target;
    selectSlab(model.spheres, listOf({1}), target, 0.5f, 0.2, +2);
    selectSlab(model.spheres, listOf({2}), target, 0.5f, 0.2, -2);
    selectSlab(model.spheres, IndexList{}, target, 0.5f, 0.2, +9);
    EXPECT_TRUE(target.empty());
}

TEST_F(CombineErrors, NumbersOfTheLowerHalfAboveTheUpper)
{
    const ChildResult r = runInChild([&] {
        clearSpheres(model, 2);
        place(model, 1, 0.4f, 0.5f, 0.5f);
        place(model, 2, 0.6f, 0.5f, 0.5f);
        label(model, 1, 2);
        label(model, 2, 1);
        combine(model.spheres, listOf({1}), listOf({2}), model.table, 1, 2, 3, 0.5f, 1);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: combine is not possible, \n"
                     "because clusno's in first list greater than in second list\n"
                     "2\t1\n");
}

TEST_F(CombineErrors, LowerHalfHigherThanTheUpper)
{
    const ChildResult r = runInChild([&] {
        clearSpheres(model, 2);
        place(model, 1, 0.7f, 0.25f, 0.5f);
        place(model, 2, 0.5f, 0.123456789f, 1.0f);
        label(model, 1, 1);
        label(model, 2, 2);
        combine(model.spheres, listOf({1}), listOf({2}), model.table, 1, 2, 3, 0.5f, 1);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: combine is not possible, \n"
                     "because coordinates of first list are higher than of second list\n"
                     "(in direction 1 ): s1.c=(0.7,0.25,0.5) s2.c=(0.5,0.123457,1)\n");
}

TEST_F(CombineErrors, EntryLeftNonEmptyAfterTheSwap)
{
    const ChildResult r = runInChild([&] {
        clearSpheres(model, 4);
        model.table[4].members.push_back(1);
        checkSwappedEmpty(model.table, 3, 3); // empty: nothing happens
        checkSwappedEmpty(model.table, 2, 4);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: error in getting rid of empty clusters (after swap)\n"
                     "should be empty: clno j=4\n"
                     "was swapped: clno =2\n");
}

TEST_F(CombineErrors, DirectionOutsideTheSpace)
{
    const ChildResult r = runInChild([&] {
        SixClusters ex(model);
        combine(model.spheres, ex.lower, ex.upper, model.table, 1, 4, 7, 0.5f, 4);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ERROR: space direction < 1 or > dim\n");
}

} // namespace
