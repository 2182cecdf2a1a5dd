/*
 * Checks where MemberPool places list nodes, by comparing the addresses of the stored values
 * before and after nodes are given back. The tests cover a pool that becomes empty, one that still
 * has live nodes, growth to 200000 nodes, and the cluster table whose lists share one pool.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "clusters/cluster_table.h"
#include "clusters/member_pool.h"
#include "clusters/model_context.h"

using namespace glomeran;

namespace {

// A list node stays where it is while it is linked, so the address of its value identifies the
// place the pool gave out.
std::vector<const int32_t*> addresses(const IndexList& list)
{
    std::vector<const int32_t*> out;
    for (const int32_t& v : list)
        out.push_back(&v);
    return out;
}

TEST(MemberPool, OnceEveryNodeIsBackTheNextListTakesTheSamePlacesInOrder)
{
    // The pool is declared before its lists, because they give their nodes back when destroyed and
    // the pool must still exist then.
    MemberPool pool;
    IndexList list(&pool);
    for (int32_t i = 0; i < 1000; ++i)
        list.push_back(i);
    const std::vector<const int32_t*> first = addresses(list);
    for (size_t i = 1; i < first.size(); ++i)
        ASSERT_GT(first[i], first[i - 1]) << "nodes handed out in order";
    list.clear();
    for (int32_t i = 0; i < 1000; ++i)
        list.push_back(-i);
    EXPECT_EQ(addresses(list), first);
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), -999);
}

TEST(MemberPool, NodesGivenBackWhileOthersLiveAreUsedAgain)
{
    MemberPool pool;
    // These nodes stay in use throughout, so the pool never becomes empty and has to reuse single
    // nodes instead of starting over.
    IndexList kept(&pool);
    IndexList freed(&pool);
    for (int32_t i = 0; i < 300; ++i) {
        kept.push_back(i);
        freed.push_back(i);
    }
    const std::vector<const int32_t*> before = addresses(freed);
    // A set, because only the places matter here and not the order in which they are used again.
    const std::set<const int32_t*> places(before.begin(), before.end());
    freed.clear();
    IndexList next(&pool);
    for (int32_t i = 0; i < 300; ++i)
        next.push_back(7);
    for (const int32_t* p : addresses(next))
        EXPECT_TRUE(places.count(p)) << "a fresh place while freed ones were there";
    EXPECT_EQ(kept.size(), 300u);
    EXPECT_EQ(kept.back(), 299);
}

TEST(MemberPool, ManyBlocksAndOtherSizes)
{
    MemberPool pool;
    // Far fewer than the nodes used below, so the pool has to grow beyond what was reserved.
    pool.reserve(10);
    // Other sizes come from the heap and do not disturb the count of nodes.
    void* big = pool.allocate(100, 8);
    IndexList list(&pool);
    const int32_t n = 200000; // beyond one block
    for (int32_t i = 0; i < n; ++i)
        list.push_back(i);
    pool.deallocate(big, 100, 8);
    int32_t expected = 0;
    for (int32_t v : list)
        ASSERT_EQ(v, expected++);
    const std::vector<const int32_t*> first = addresses(list);
    // Equal sizes mean that no place was given out twice.
    EXPECT_EQ(std::set<const int32_t*>(first.begin(), first.end()).size(), first.size());
    list.clear();
    list.push_back(1);
    EXPECT_EQ(&list.front(), first.front()) << "all nodes back: from the first block again";
}

TEST(MemberPool, TableListsShareThePoolAndCopiesTakeTheHeap)
{
    ModelStorage storage;
    const ModelContext model = storage.context();
    IndexList& a = model.table[1].members;
    IndexList& b = model.table[2].members;
    a.clear();
    b.clear();
    a = {1, 2, 3};
    b = {4, 5};
    EXPECT_EQ(a.get_allocator().resource(), b.get_allocator().resource());
    EXPECT_NE(a.get_allocator().resource(), std::pmr::get_default_resource());
    // splice relinks nodes without copying them, which is allowed only between lists with equal
    // allocators; hence the check of the resources above.
    a.splice(a.end(), b);
    swapClusters(model.table[1], model.table[2]);
    // a and b still refer to entries 1 and 2, so after the swap the joined list is seen through b.
    EXPECT_EQ(b, (IndexList{1, 2, 3, 4, 5}));
    EXPECT_TRUE(a.empty());
    // Copy construction of a pmr list does not take over the source's resource but uses the
    // default one.
    const IndexList copy = b;
    EXPECT_EQ(copy.get_allocator().resource(), std::pmr::get_default_resource());
    EXPECT_EQ(copy, b);
    b.clear();
}

#if defined(__SANITIZE_ADDRESS__)
// kept holds a node so that the pool does not become empty, and the volatile read cannot be
// optimised away. The test exists only in builds with AddressSanitizer, whose report it looks for.
TEST(MemberPoolDeathTest, ANodeGivenBackCannotBeReadUnnoticed)
{
    EXPECT_DEATH(
        {
            MemberPool pool;
            IndexList kept(&pool);
            kept.push_back(1);
            IndexList list(&pool);
            list.push_back(42);
            const int32_t* node = &list.front();
            list.clear();
            volatile int32_t v = *node;
            (void)v;
        },
        "use-after-poison");
}
#endif

} // namespace
