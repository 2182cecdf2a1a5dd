/*
 * Checks how overlapping spheres get their cluster numbers: each connected group of unlabelled
 * spheres takes the next number, and the first unused number is returned. Small hand-made cases
 * fix the labels for labelLeaf, while floodFill and labelRange are called directly on scratch
 * arrays counted from 1. Random spheres are compared with a plain recursion that gives the
 * expected labels. Two runs with MAX_SPHERES spheres cover the extremes, one chain through all of
 * them and no overlap at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "clusters/leaf.h"
#include "fixtures.h"
#include "support/model_test.h"

using namespace glomeran;

namespace {

using Leaf = ModelTest;

// The flood fill as plain recursion, to compare the labels with.
void recursiveFill(Sphere* scratch, int32_t from, int32_t to, int32_t seed, int32_t number)
{
    Sphere probe(3);
    // The seed is labelled before the search goes on; otherwise two overlapping spheres would call
    // each other without end.
    scratch[seed].clno = number;
    // The loop starts at from and not behind the seed, because a later sphere can lead back to an
    // earlier one: if 1 and 2 are joined only through 3, the call for 3 has to find 2.
    for (int32_t j = from; j <= to; ++j)
        if (scratch[j].clno == 0 && spheresOverlap(scratch[seed], scratch[j], probe))
            recursiveFill(scratch, from, to, j, number);
}

// The fill may start at i, since everything before i in the range is labelled by then. Two groups
// starting from number 5 get 5 and 6, and 7 is returned.
int32_t recursiveRange(Sphere* scratch, int32_t from, int32_t to, int32_t number)
{
    for (int32_t i = from; i <= to; ++i)
        if (scratch[i].clno == 0)
            recursiveFill(scratch, i, to, i, number++);
    return number;
}

// Sphere s takes its values from index s - 1 of the vectors. An empty preset leaves all spheres
// unlabelled.
struct LeafCase {
    const char* name;
    std::vector<std::vector<float>> centres; // x, y, z, radius
    std::vector<int32_t> preset;             // clno on entry, 0 = unlabelled
    std::vector<int32_t> expected;           // clno afterwards
    // The number labelLeaf must return: one above the last it gave out, or the starting 4 if it
    // gave out none.
    int32_t next;
};

class LeafCases : public ::testing::TestWithParam<LeafCase> {
protected:
    // storage has to be declared before model, because members are initialised in this order and
    // the context is taken from the storage.
    ModelStorage storage;
    const ModelContext model = storage.context();
};

TEST_P(LeafCases, LabelsAndNextNumber)
{
    const LeafCase& c = GetParam();
    const int32_t n = static_cast<int32_t>(c.centres.size());
    clearSpheres(model, n + 1);
    IndexList list;
    for (int32_t s = 1; s <= n; ++s) {
        const auto& p = c.centres[s - 1];
        place(model, s, p[0], p[1], p[2], p[3]);
        model.spheres[s].clno = c.preset.empty() ? 0 : c.preset[s - 1];
        list.push_back(s);
    }
    // Starting at 4 instead of 1 shows that the numbering follows the argument.
    EXPECT_EQ(labelLeaf(model.spheres, list, 4), c.next);
    EXPECT_EQ(labels(model, n), c.expected);
}

// In the rows of three, neighbours are 0.1 apart and the radii add up to 0.12, so they overlap,
// while the ends, 0.2 apart, do not. In the last case the sphere of radius 0 still joins the
// others, because the sum of radii, 1e-9, is above the distance 0.
INSTANTIATE_TEST_SUITE_P(
    Leaf, LeafCases,
    ::testing::Values(LeafCase{"OneSphere", {{0.5f, 0.5f, 0.5f, 0.1f}}, {}, {4}, 5},
                      LeafCase{"ChainThroughMiddle",
                               {{0.1f, 0.5f, 0.5f, 0.06f}, {0.2f, 0.5f, 0.5f, 0.06f}, {0.3f, 0.5f, 0.5f, 0.06f}},
                               {},
                               {4, 4, 4},
                               5},
                      // The first and last overlap only through the middle, which comes last.
                      LeafCase{"BridgeLast",
                               {{0.1f, 0.5f, 0.5f, 0.06f}, {0.3f, 0.5f, 0.5f, 0.06f}, {0.2f, 0.5f, 0.5f, 0.06f}},
                               {},
                               {4, 4, 4},
                               5},
                      LeafCase{"OnlySecondAndThird",
                               {{0.1f, 0.5f, 0.5f, 0.05f}, {0.5f, 0.5f, 0.5f, 0.05f}, {0.55f, 0.5f, 0.5f, 0.05f}},
                               {},
                               {4, 5, 5},
                               6},
                      // Centres exactly r1 + r2 apart do not overlap.
                      LeafCase{"ExactlyTouching", {{0.0f, 0.0f, 0.0f, 0.25}, {0.5f, 0.0f, 0.0f, 0.25}}, {}, {4, 5}, 6},
                      // A labelled sphere is neither a seed nor reached, so it does not
                      // bridge its two neighbours.
                      LeafCase{"PresetNotReached",
                               {{0.1f, 0.5f, 0.5f, 0.06f}, {0.2f, 0.5f, 0.5f, 0.06f}, {0.3f, 0.5f, 0.5f, 0.06f}},
                               {0, 9, 0},
                               {4, 9, 5},
                               6},
                      LeafCase{"AllPreset", {{0.1f, 0.5f, 0.5f, 0.06f}, {0.2f, 0.5f, 0.5f, 0.06f}}, {2, 3}, {2, 3}, 4},
                      // Radius 0 never overlaps, not even at the same centre.
                      LeafCase{"ZeroRadiusSameCentre",
                               {{0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}},
                               {0, 7, 0},
                               {4, 7, 5},
                               6},
                      LeafCase{"SameCentrePositiveRadius",
                               {{0.5f, 0.5f, 0.5f, 1e-9f}, {0.5f, 0.5f, 0.5f, 1e-9f}, {0.5f, 0.5f, 0.5f, 0.0f}},
                               {},
                               {4, 4, 4},
                               5}),
    [](const ::testing::TestParamInfo<LeafCase>& info) { return std::string(info.param.name); });

// Without spheres no number is used up, so the first number comes back as it went in.
TEST_F(Leaf, EmptyListReturnsFirst)
{
    clearSpheres(model, 2);
    EXPECT_EQ(labelLeaf(model.spheres, IndexList{}, 7), 7);
    EXPECT_EQ(labels(model, 2), (std::vector<int32_t>{0, 0}));
}

TEST_F(Leaf, NumbersFollowListOrderAndOnlyClnoChanges)
{
    clearSpheres(model, 4);
    place(model, 1, 0.1f, 0.1f, 0.1f);
    place(model, 2, 0.9f, 0.9f, 0.9f);
    place(model, 3, 0.5f, 0.5f, 0.5f);
    place(model, 4, 0.12f, 0.1f, 0.1f);
    // Each sphere gets a clsize of its own, 41 to 44, so that a value ending up at the wrong
    // sphere would show.
    for (int32_t s = 1; s <= 4; ++s)
        model.spheres[s].clsize = 40 + s;
    // In list order sphere 3 gets 1, sphere 2 gets 2, and sphere 4 gets 3 and takes sphere 1
    // along, only 0.02 away. The next number is 4, and read by sphere the labels are 3, 2, 1, 3.
    EXPECT_EQ(labelLeaf(model.spheres, listOf({3, 2, 4, 1}), 1), 4);
    EXPECT_EQ(labels(model, 4), (std::vector<int32_t>{3, 2, 1, 3}));
    for (int32_t s = 1; s <= 4; ++s) {
        EXPECT_EQ(model.spheres[s].clsize, 40 + s);
        EXPECT_EQ(model.spheres[s].r, 0.05);
        EXPECT_EQ(model.spheres[s].c.dim, 3);
    }
    EXPECT_EQ(model.spheres[4].c[0], 0.12f);
}

TEST_F(Leaf, FloodFillStaysInsideItsRange)
{
    // Positions 1..5 in a row, each overlapping its neighbours.
    std::vector<Sphere> scratch(6, Sphere(3));
    for (int32_t i = 1; i <= 5; ++i) {
        scratch[i].c[0] = 0.1f * static_cast<float>(i);
        scratch[i].r = 0.06;
        scratch[i].clno = 0;
    }
    // Spheres 2 and 5 overlap the ends of the range 3..4 but lie outside it, so they must stay 0.
    floodFill(scratch.data(), 3, 4, 3, 8);
    EXPECT_EQ(scratch[1].clno, 0);
    EXPECT_EQ(scratch[2].clno, 0);
    EXPECT_EQ(scratch[3].clno, 8);
    EXPECT_EQ(scratch[4].clno, 8);
    EXPECT_EQ(scratch[5].clno, 0);
    // Now the whole row is labelled from 2 on. Spheres 1 and 2 form one group, 3 and 4 keep their
    // 8 and are not passed through, so 5 becomes a group of its own with number 3.
    EXPECT_EQ(labelRange(scratch.data(), 1, 5, 2), 4);
    EXPECT_EQ(scratch[1].clno, 2);
    EXPECT_EQ(scratch[2].clno, 2);
    EXPECT_EQ(scratch[5].clno, 3);
}

TEST_F(Leaf, SameLabelsAsPlainRecursion)
{
    seedGenerator(11);
    for (int32_t round = 0; round < 300; ++round) {
        // With draws from 0 to 32767, m lies in 1..60 and r between 0.02 and 0.22, from scattered
        // spheres to crowded ones.
        const int32_t m = 1 + nextRandom() % 60;
        const double r = 0.02 + 0.2 * (nextRandom() / 32767.0);
        std::vector<Sphere> a(static_cast<size_t>(m) + 1, Sphere(3));
        for (int32_t i = 1; i <= m; ++i) {
            placeUniformly(a[i].c, 1.0f);
            a[i].r = r;
            // About one sphere in eight is labelled beforehand. Values above 1000 cannot be
            // mistaken for new numbers, which start at 5 and stay below 65 with at most 60
            // spheres.
            a[i].clno = nextRandom() % 8 == 0 ? 1000 + i : 0;
        }
        std::vector<Sphere> b = a;
        // The range may start anywhere, and the comparison below still runs from 1, so a label
        // changed before from is noticed.
        const int32_t from = 1 + nextRandom() % m;
        ASSERT_EQ(labelRange(a.data(), from, m, 5), recursiveRange(b.data(), from, m, 5));
        for (int32_t i = 1; i <= m; ++i)
            ASSERT_EQ(a[i].clno, b[i].clno) << "round " << round << " position " << i;
    }
}

// 160000 spheres in a row, each overlapping only its neighbours, in list
// order: the fill goes 160000 spheres deep, beyond any call stack.
TEST_F(Leaf, ChainOfAllSpheresIsOneCluster)
{
    const int32_t m = MAX_SPHERES;
    clearSpheres(model, m);
    // Centres are h apart and the radii add up to 1.5 h, so neighbours overlap and spheres 2 h
    // apart do not. Rounding the centres to float shifts them by about a hundredth of h at most,
    // far less than the margin of h / 2.
    const double h = 1.0 / (m + 1);
    for (int32_t s = 1; s <= m; ++s)
        place(model, s, static_cast<float>(s * h), 0.5f, 0.5f, 0.75 * h);
    EXPECT_EQ(labelLeaf(model.spheres, allUpTo(m), 3), 4);
    for (int32_t s = 1; s <= m; ++s)
        ASSERT_EQ(model.spheres[s].clno, 3) << s;

    // Backwards the fill starts at the far end and still reaches every sphere.
    setClusterNumbers(model.spheres, 1, m, 0);
    // The labels had to return to 0 first: labelled spheres are passed over, and the call would
    // give back 1 without labelling anything.
    IndexList backwards;
    for (int32_t s = m; s >= 1; --s)
        backwards.push_back(s);
    EXPECT_EQ(labelLeaf(model.spheres, backwards, 1), 2);
    for (int32_t s = 1; s <= m; ++s)
        ASSERT_EQ(model.spheres[s].clno, 1) << s;
}

// Every sphere at the origin with radius 0, as before the first throw:
// 160000 clusters of one, numbered in list order.
TEST_F(Leaf, AllAtOriginWithRadiusZero)
{
    const int32_t m = MAX_SPHERES;
    clearSpheres(model, m);
    // Overlap needs a distance below the sum of the radii, and 0 is not below 0, so no two spheres
    // join and the next number is m + 1.
    EXPECT_EQ(labelLeaf(model.spheres, allUpTo(m), 1), m + 1);
    for (int32_t s = 1; s <= m; ++s)
        ASSERT_EQ(model.spheres[s].clno, s);
}

} // namespace
