#include <gtest/gtest.h>

#include <vector>

#include "clusters/cluster_table.h"
#include "model/index_list.h"

using namespace glomeran;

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

TEST(ClusterTable, ExistsWithAllEntries)
{
    ASSERT_NE(ClusterTable, nullptr);
    ClusterTable[CLUSTER_TABLE_SIZE - 1].dirbits = 3;
    EXPECT_TRUE(ClusterTable[CLUSTER_TABLE_SIZE - 1].spans());
    ClusterTable[CLUSTER_TABLE_SIZE - 1].dirbits = 0;
}

TEST(ClusterTable, ResetTouchesExactlyZeroToN)
{
    for (int32_t i = 0; i <= 6; ++i) {
        ClusterTable[i].members = {i};
        ClusterTable[i].dirbits = 1;
    }
    resetClusters(ClusterTable, 5);
    for (int32_t i = 0; i <= 5; ++i) {
        EXPECT_TRUE(ClusterTable[i].members.empty()) << i;
        EXPECT_EQ(ClusterTable[i].dirbits, 0) << i;
    }
    EXPECT_EQ(ClusterTable[6].members, (IndexList{6}));
    EXPECT_EQ(ClusterTable[6].dirbits, 1);

    resetClusters(ClusterTable, -1);
    EXPECT_EQ(ClusterTable[6].members, (IndexList{6}));

    ClusterTable[2].members = {9};
    ClusterTable[2].dirbits = 4;
    clearDirbits(ClusterTable, 6);
    EXPECT_EQ(ClusterTable[6].dirbits, 0);
    EXPECT_EQ(ClusterTable[2].members, (IndexList{9}));
    resetClusters(ClusterTable, 6);
}

TEST(ClusterTable, AppendRange)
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

TEST(ClusterTable, FileRelabelAndStoreSizes)
{
    resetClusters(ClusterTable, 10);
    resetCentres(SphereArray, 1, 10, 3);
    ClusterTable[3].members = {1};
    IndexList list{8, 2, 5};
    relabel(SphereArray, list, 3);
    fileIntoClusters(SphereArray, list, ClusterTable);
    EXPECT_EQ(ClusterTable[3].members, (IndexList{1, 8, 2, 5}));

    IndexList seven{1, 2, 3, 4, 5, 6, 7};
    resetClusters(ClusterTable, 10);
    relabel(SphereArray, seven, 4);
    fileIntoClusters(SphereArray, seven, ClusterTable);
    storeClusterSizes(SphereArray, seven, ClusterTable);
    for (int32_t s : seven)
        EXPECT_EQ(SphereArray[s].clsize, 7);
    resetClusters(ClusterTable, 10);
}

TEST(ClusterTable, SwapExchangesEverything)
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

TEST(ClusterTable, DirectionBits)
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
