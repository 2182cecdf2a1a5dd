#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "clusters/bisection.h"
#include "fixtures.h"
#include "model/params.h"
#include "spanning/spanning.h"
#include "support/model_test.h"
#include "support/reference_count.h"

using namespace glomeran;

namespace {

using Property = ModelTest;

// The spanning clusters of direction k, named by their smallest sphere.
std::vector<int32_t> spanningFromBits(const ModelContext& model, int32_t n, int32_t K, int32_t k)
{
    std::vector<int32_t> smallest(static_cast<size_t>(K) + 1, 0);
    for (int32_t i = 1; i <= K; ++i)
        smallest[i] = model.table[i].members.empty()
                          ? 0
                          : *std::min_element(model.table[i].members.begin(), model.table[i].members.end());
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= K; ++i)
        if (model.table[i].dirbits & (1 << (k - 1)))
            out.push_back(smallest[i]);
    std::sort(out.begin(), out.end());
    (void)n;
    return out;
}

// Counts spheres 1..n at every depth from minDepth to 11 and compares each
// count with the reference partition and spanning sets.
void checkAllDepths(const ModelContext& model, int32_t n, double R, const char* what, int32_t minDepth = 0)
{
    const ReferencePartition ref = referenceCount(model.spheres, n);
    const auto refSpanning = referenceSpanning(model.spheres, n, R, ref);
    const IndexList all = allUpTo(n);
    for (int32_t L = minDepth; L <= 11; ++L) {
        setClusterNumbers(model.spheres, 1, n, 0);
        resetClusters(model.table, n);
        int32_t biggest = 0;
        const int32_t K = findClusters(L, model, all, biggest);
        ASSERT_TRUE(tableIsConsistent(model, n, K)) << what << " n=" << n << " L=" << L;
        ASSERT_EQ(K, ref.clusters) << what << " n=" << n << " L=" << L;
        ASSERT_EQ(biggest, ref.biggest) << what << " n=" << n << " L=" << L;
        ASSERT_EQ(canonicalFromLabels(model.spheres, n), ref.smallest) << what << " n=" << n << " L=" << L;

        markSpanningInUnitCube(model.spheres, all, model.table, n, R);
        for (int32_t k = 1; k <= 3; ++k)
            ASSERT_EQ(spanningFromBits(model, n, K, k), refSpanning[k - 1])
                << what << " n=" << n << " L=" << L << " k=" << k;
    }
}

const double FACTORS[] = {0.25, 0.5, 0.8, 1.0, 1.0, 1.2, 1.5, 2.0, 3.0, 6.0};

TEST_F(Property, RandomConfigurationsAtEveryDepth)
{
    seedGenerator(2024);
    for (int32_t round = 0; round < 240; ++round) {
        const int32_t n = 1 + nextRandom() % 300;
        const double factor = FACTORS[round % 10];
        const double R = factor * criticalRadius(n, 1.0f, 3);
        const uint32_t seed = generatorState();
        throwRandom(model, n, seed, R);
        checkAllDepths(model, n, R, "random");
        seedGenerator(seed * 7u + 1u);
    }
}

// Centres on a coarse grid: many spheres exactly on the cut planes, on the
// slab thresholds and at identical centres.
TEST_F(Property, CentresOnAGrid)
{
    seedGenerator(77);
    for (int32_t round = 0; round < 120; ++round) {
        const int32_t n = 2 + nextRandom() % 200;
        const int32_t grid = 1 << (1 + nextRandom() % 5);
        const double R = (0.3 + (nextRandom() % 20) / 10.0) / grid;
        clearSpheres(model, n);
        for (int32_t s = 1; s <= n; ++s) {
            for (int32_t k = 0; k < 3; ++k)
                model.spheres[s].c[k] = static_cast<float>(nextRandom() % (grid + 1)) / static_cast<float>(grid);
            model.spheres[s].r = R;
        }
        const uint32_t state = generatorState();
        checkAllDepths(model, n, R, "grid");
        seedGenerator(state);
    }
}

TEST_F(Property, LargerConfigurations)
{
    struct Config {
        int32_t n;
        double factor;
        uint32_t seed;
    };
    const Config configs[] = {{2500, 1.0, 4}, {5000, 0.9, 5}, {10000, 1.1, 6}, {20000, 1.0, 7}};
    for (const Config& c : configs) {
        const double R = c.factor * criticalRadius(c.n, 1.0f, 3);
        throwRandom(model, c.n, c.seed, R);
        // A leaf costs the square of its spheres: the shallow depths of
        // many spheres belong in the benchmarks.
        int32_t minDepth = 0;
        while ((c.n >> minDepth) > 700)
            ++minDepth;
        checkAllDepths(model, c.n, R, "large", minDepth);
    }
}

} // namespace
