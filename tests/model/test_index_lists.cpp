#include <gtest/gtest.h>

#include <vector>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "support/model_test.h"

using namespace glomeran;

using ClusterTable = ModelTest;

// The list operations the counting code relies on, with the orders it
// relies on.
TEST(IndexList, MoveAllSplicesInOrderAndEmptiesTheSource)
{
    IndexList target{1, 2};
    IndexList source{3, 4, 5, 6, 7};
    const int32_t* firstMoved = &source.front();
    target.splice(target.end(), source);
    EXPECT_EQ(target, (IndexList{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(target.size(), 7u);
    EXPECT_TRUE(source.empty());
    // Relinked, not copied.
    EXPECT_EQ(&*std::next(target.begin(), 2), firstMoved);

    IndexList empty;
    target.splice(target.end(), empty);
    EXPECT_EQ(target.size(), 7u);
}

TEST(IndexList, MergeKeepsThisListsEqualElementsFirst)
{
    IndexList a{1, 3, 3};
    IndexList b{2, 3};
    const int32_t* firstThreeOfA = &*std::next(a.begin());
    a.merge(b);
    EXPECT_EQ(a, (IndexList{1, 2, 3, 3, 3}));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(&*std::next(a.begin(), 2), firstThreeOfA);
}

TEST(IndexList, SortThenUnique)
{
    IndexList list{4, 1, 4, 2, 1};
    list.sort();
    list.unique();
    EXPECT_EQ(list, (IndexList{1, 2, 4}));
}

TEST(IndexList, RemoveYieldsTheFollowingPosition)
{
    IndexList list{5, 6, 7};
    auto next = list.erase(std::next(list.begin()));
    EXPECT_EQ(*next, 7);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(ClusterTable, ResetTouchesExactlyZeroToN)
{
    for (int32_t i = 0; i <= 6; ++i) {
        model.table[i].members = {i};
        model.table[i].dirbits = 1;
    }
    resetClusters(model.table, 5);
    for (int32_t i = 0; i <= 5; ++i) {
        EXPECT_TRUE(model.table[i].members.empty()) << i;
        EXPECT_EQ(model.table[i].dirbits, 0) << i;
    }
    EXPECT_EQ(model.table[6].members, (IndexList{6}));
    EXPECT_EQ(model.table[6].dirbits, 1);

    resetClusters(model.table, -1);
    EXPECT_EQ(model.table[6].members, (IndexList{6}));

    model.table[2].members = {9};
    model.table[2].dirbits = 4;
    clearDirbits(model.table, 6);
    EXPECT_EQ(model.table[6].dirbits, 0);
    EXPECT_EQ(model.table[2].members, (IndexList{9}));
    resetClusters(model.table, 6);
}

TEST_F(ClusterTable, AppendRange)
{
    IndexList list;
    appendRange(list, 0);
    EXPECT_TRUE(list.empty());
    appendRange(list, -3);
    EXPECT_TRUE(list.empty());
    list = {9};
    appendRange(list, 3);
    EXPECT_EQ(list, (IndexList{9, 1, 2, 3}));
}

TEST_F(ClusterTable, FileRelabelAndStoreSizes)
{
    resetClusters(model.table, 10);
    resetCentres(model.spheres, 1, 10, 3);
    model.table[3].members = {1};
    IndexList list{8, 2, 5};
    relabel(model.spheres, list, 3);
    fileIntoClusters(model.spheres, list, model.table);
    EXPECT_EQ(model.table[3].members, (IndexList{1, 8, 2, 5}));

    IndexList seven{1, 2, 3, 4, 5, 6, 7};
    resetClusters(model.table, 10);
    relabel(model.spheres, seven, 4);
    fileIntoClusters(model.spheres, seven, model.table);
    storeClusterSizes(model.spheres, seven, model.table);
    for (int32_t s : seven)
        EXPECT_EQ(model.spheres[s].clsize, 7);
    resetClusters(model.table, 10);
}

TEST_F(ClusterTable, SwapExchangesEverything)
{
    Cluster a;
    Cluster b;
    a.members = {5, 1, 4, 2, 3};
    a.setDirbits(6);
    swapClusters(a, b);
    EXPECT_TRUE(a.members.empty());
    EXPECT_EQ(a.dirbits, 0);
    EXPECT_EQ(b.members, (IndexList{5, 1, 4, 2, 3}));
    EXPECT_EQ(b.dirbits, 6);
}

TEST_F(ClusterTable, DirectionBits)
{
    Cluster c;
    EXPECT_FALSE(c.spans());
    c.addDirection(1);
    c.addDirection(3);
    EXPECT_EQ(c.dirbits, 5);
    c.addDirection(3);
    EXPECT_EQ(c.dirbits, 5);
    c.addDirection(31);
    EXPECT_EQ(c.dirbits, 5 | (1 << 30));
    EXPECT_GT(c.dirbits, 0);
}
