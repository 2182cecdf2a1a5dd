#include <gtest/gtest.h>

#include <vector>

#include <cmath>

#include "fixtures.h"
#include "model/params.h"
#include "support/model_test.h"
#include "support/reference_count.h"
#include "support/union_find_count.h"

using namespace glomeran;

namespace {

using ReferenceCount = ModelTest;
using UnionFindYardstick = ModelTest;

using V = std::vector<int32_t>;

// The reference itself on hand-made spheres, so that agreeing with it means
// something.
TEST_F(ReferenceCount, HandMadePartition)
{
    clearSpheres(model, 6);
    place(model, 1, 0.9f, 0.9f, 0.9f, 0.05);
    place(model, 2, 0.1f, 0.1f, 0.1f, 0.05);
    place(model, 3, 0.18f, 0.1f, 0.1f, 0.05); // overlaps 2
    place(model, 4, 0.3f, 0.1f, 0.1f, 0.05);  // apart from 3
    place(model, 5, 0.0f, 0.5f, 0.5f, 0.25);
    place(model, 6, 0.5f, 0.5f, 0.5f, 0.25); // exactly r1 + r2 from 5: apart
    const ReferencePartition ref = referenceCount(model.spheres, 6);
    EXPECT_EQ(ref.smallest, V({0, 1, 2, 2, 4, 5, 6}));
    EXPECT_EQ(ref.size, V({0, 1, 2, 2, 1, 1, 1}));
    EXPECT_EQ(ref.clusters, 5);
    EXPECT_EQ(ref.biggest, 2);
}

TEST_F(ReferenceCount, ChainAcrossManyCells)
{
    const int32_t n = 2000;
    clearSpheres(model, n);
    // A zigzag along direction 1: one cluster far longer than a cell.
    for (int32_t s = 1; s <= n; ++s)
        place(model, s, static_cast<float>(s) / n, (s % 2) ? 0.3f : 0.3005f, 0.7f, 0.0004);
    place(model, n, 0.5f, 0.9f, 0.1f, 0.0004);
    const ReferencePartition ref = referenceCount(model.spheres, n);
    EXPECT_EQ(ref.clusters, 2);
    EXPECT_EQ(ref.biggest, n - 1);
    EXPECT_EQ(ref.smallest[n - 1], 1);
    EXPECT_EQ(ref.smallest[n], n);
}

TEST_F(ReferenceCount, SpanningByTheFaceRule)
{
    clearSpheres(model, 4);
    const double R = 0.1;
    place(model, 1, static_cast<float>(R), 0.05f, 0.5f, R);       // on the low threshold: not touching
    place(model, 2, static_cast<float>(1.0 - R), 0.95f, 0.5f, R); // on the high threshold: touching
    place(model, 3, 0.05f, 0.5f, 0.5f, R);
    place(model, 4, 0.95f, 0.5f, 0.5f, R);
    ReferencePartition partition;
    partition.smallest = {0, 1, 1, 3, 3};
    const auto spanning = referenceSpanning(model.spheres, 4, R, partition);
    EXPECT_EQ(spanning[0], V({3}));
    EXPECT_EQ(spanning[1], V({1}));
    EXPECT_EQ(spanning[2], V({}));
}

} // namespace

// The yardstick of the benchmarks must count what the reference counts, or
// its times mean nothing: random throws across the radius factors, mixed
// radii (zero among them), lower dimensions, exactly touching pairs on a
// lattice and heaps at one point.
namespace {

struct YardstickCase {
    const char* what;
    int32_t n;
    void (*prepare)(const ModelContext& model, int32_t n, int32_t round);
};

void expectSameAsReference(const ModelContext& model, const char* what, int32_t n, int32_t round)
{
    static UnionFindWorkspace w;
    const ReferencePartition ref = referenceCount(model.spheres, n);
    const UnionFindResult fast = unionFindCount(model.spheres, n, w);
    ASSERT_EQ(fast.clusters, ref.clusters) << what << " round " << round;
    ASSERT_EQ(fast.biggest, ref.biggest) << what << " round " << round;
    ASSERT_EQ(unionFindSmallest(w, n), ref.smallest) << what << " round " << round;
}

constexpr double FACTORS[] = {0.25, 0.7, 1.0, 1.3, 2.0, 4.0, 10.0};

TEST_F(UnionFindYardstick, SamePartitionAsTheReference)
{
    const YardstickCase cases[] = {
        {"throw", 3000,
         [](const ModelContext& model, int32_t n, int32_t round) {
             throwRandom(model, n, 100u + round, FACTORS[round % 7] * criticalRadius(n, 1.0f, 3));
         }},
        {"mixed radii", 2000,
         [](const ModelContext& model, int32_t n, int32_t round) {
             throwRandom(model, n, 200u + round, 1.0);
             const double R = FACTORS[round % 7] * criticalRadius(n, 1.0f, 3);
             for (int32_t s = 1; s <= n; ++s)
                 model.spheres[s].r = R * (nextRandom() % 5) / 2.0;
         }},
        {"one and two dimensions", 1500,
         [](const ModelContext& model, int32_t n, int32_t round) {
             throwRandom(model, n, 300u + round, FACTORS[round % 7] * (round % 2 ? 1.0 / n : 0.6 / std::sqrt(n)));
             for (int32_t s = 1; s <= n; ++s)
                 model.spheres[s].c.dim = 1 + round % 2;
         }},
        {"lattice, pairs exactly touching", 1000,
         [](const ModelContext& model, int32_t n, int32_t round) {
             const int32_t g = 4 << (round % 3);
             clearSpheres(model, n);
             for (int32_t s = 1; s <= n; ++s)
                 place(model, s, static_cast<float>(nextRandom() % (g + 1)) / g,
                       static_cast<float>(nextRandom() % (g + 1)) / g, static_cast<float>(nextRandom() % (g + 1)) / g,
                       0.5 / g);
         }},
        {"heap at one point", 800,
         [](const ModelContext& model, int32_t n, int32_t round) {
             clearSpheres(model, n);
             for (int32_t s = 1; s <= n; ++s)
                 place(model, s, 0.5f, 0.5f, 0.5f + 0.001f * (s % (1 + round)), 0.001);
         }},
    };
    for (const YardstickCase& c : cases)
        for (int32_t round = 0; round < 14; ++round) {
            c.prepare(model, c.n, round);
            expectSameAsReference(model, c.what, c.n, round);
        }
}

} // namespace
