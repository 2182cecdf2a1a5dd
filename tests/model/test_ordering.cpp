#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "model/ordering.h"
#include "model/random.h"
#include "support/model_test.h"

using namespace glomeran;

namespace {

using Ordering = ModelTest;

void placeZ(const ModelContext& model, std::initializer_list<std::pair<int32_t, float>> spheres)
{
    for (auto [number, z] : spheres) {
        resetCentres(model.spheres, number, number, 3);
        model.spheres[number].c[2] = z;
    }
}

std::vector<int32_t> sorted(const ModelContext& model, const IndexList& list, int32_t k, IndexList out = {})
{
    std::vector<int32_t> scratch(list.size() + 1, -7);
    EXPECT_TRUE(sortByComponent(model.spheres, scratch.data(), list, out, k));
    return {out.begin(), out.end()};
}

using Order = std::vector<int32_t>;

} // namespace

TEST_F(Ordering, TiesComeOutAsThePartitionLeavesThem)
{
    placeZ(model, {{1, 0.3f}, {2, 0.1f}, {3, 0.2f}, {4, 0.3f}});
    EXPECT_EQ(sorted(model, {1, 2, 3, 4}, 2), (Order{2, 3, 4, 1}));
    EXPECT_EQ(sorted(model, {1, 2, 3, 4}, -2), (Order{1, 4, 3, 2}));

    placeZ(model, {{5, 0.5f}, {9, 0.5f}});
    EXPECT_EQ(sorted(model, {5, 9}, 2), (Order{9, 5}));
    EXPECT_EQ(sorted(model, {5, 9}, -2), (Order{5, 9}));
}

TEST_F(Ordering, AscendingGoesBehindDescendingInFront)
{
    placeZ(model, {{1, 0.3f}, {2, 0.1f}, {3, 0.2f}});
    EXPECT_EQ(sorted(model, {1, 2, 3}, 2, {7}), (Order{7, 2, 3, 1}));
    EXPECT_EQ(sorted(model, {1, 2, 3}, -2, {7}), (Order{1, 3, 2, 7}));
    placeZ(model, {{6, 0.9f}});
    EXPECT_EQ(sorted(model, {6}, 2, {7}), (Order{7, 6}));
    EXPECT_EQ(sorted(model, {6}, -2, {7}), (Order{6, 7}));
}

TEST_F(Ordering, RefusesAndChangesNothing)
{
    placeZ(model, {{1, 0.3f}, {2, 0.1f}});
    std::vector<int32_t> scratch(4, -7);
    IndexList list{1, 2};
    IndexList out{7};
    IndexList empty;
    EXPECT_FALSE(sortByComponent(model.spheres, scratch.data(), empty, out, 2));
    EXPECT_FALSE(sortByComponent(model.spheres, scratch.data(), list, out, 0));
    EXPECT_FALSE(sortByComponent(model.spheres, scratch.data(), list, list, 2));
    EXPECT_EQ(out, (IndexList{7}));
    EXPECT_EQ(list, (IndexList{1, 2}));
    EXPECT_EQ(scratch, (std::vector<int32_t>(4, -7)));
}

TEST_F(Ordering, ScratchHoldsTheAscendingOrder)
{
    placeZ(model, {{1, 0.3f}, {2, 0.1f}, {3, 0.2f}});
    std::vector<int32_t> scratch(3);
    IndexList out;
    ASSERT_TRUE(sortByComponent(model.spheres, scratch.data(), IndexList{1, 2, 3}, out, -2));
    EXPECT_EQ(scratch, (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(Ordering, SortsRandomCentresByAnyComponent)
{
    resetCentres(model.spheres, 1, 5000, 3);
    seedGenerator(11);
    throwSpheres(model.spheres, 1, 5000);
    IndexList all;
    for (int32_t i = 1; i <= 5000; ++i)
        all.push_back(i);
    for (int32_t k : {1, 2, -1, -2}) {
        const Order order = sorted(model, all, k);
        ASSERT_EQ(order.size(), 5000u);
        Order check = order;
        std::sort(check.begin(), check.end());
        EXPECT_EQ(check.front(), 1);
        EXPECT_TRUE(std::adjacent_find(check.begin(), check.end()) == check.end()) << "a number twice";
        const int32_t index = k < 0 ? -k : k;
        for (size_t i = 1; i < order.size(); ++i) {
            const float before = model.spheres[order[i - 1]].c[index];
            const float after = model.spheres[order[i]].c[index];
            ASSERT_TRUE(k > 0 ? before <= after : before >= after) << "k " << k << " at " << i;
        }
    }
}

TEST_F(Ordering, AllEqualComponentsDoNotExhaustTheStack)
{
    // Before the first throw every centre is at the origin: the worst case
    // of this partition scheme, which sends every tie to the left part, one
    // level deeper per entry. On a small stack a recursive sort would crash.
    constexpr int32_t n = 10000;
    resetCentres(model.spheres, 1, n, 3);
    struct Job {
        Sphere* spheres;
        std::vector<int32_t> a;
    } job{model.spheres, {}};
    job.a.resize(n);
    std::iota(job.a.begin(), job.a.end(), 1);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      quicksortByComponent(j->spheres, j->a.data(), 0, n - 1, 2);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    Order part = job.a;
    std::sort(part.begin(), part.end());
    Order expected(n);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(part, expected);
}

TEST_F(Ordering, SwapAndCompare)
{
    int32_t a = 3, b = 4;
    swapEntries(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 3);
    swapEntries(a, a);
    EXPECT_EQ(a, 4);
    placeZ(model, {{1, 0.3f}, {2, 0.1f}});
    EXPECT_TRUE(componentGreater(model.spheres, 1, 2, 2));
    EXPECT_FALSE(componentGreater(model.spheres, 2, 1, 2));
    EXPECT_FALSE(componentGreater(model.spheres, 1, 1, 2));
}
