#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "brute_force.h"
#include "model/params.h"
#include "research/cluster_count.h"
#include "research/series.h"

using namespace glomeran;

namespace {

// Same partition: the grid count's labels name the same groups as the
// brute force's lowest members.
void expectSamePartition(CountWorkspace& ws, const BruteCount& expected, const char* what)
{
    std::vector<int32_t> cluster;
    std::vector<int32_t> size;
    clusterLabels(ws, cluster, size);
    std::map<int32_t, int32_t> toLowest;
    for (size_t s = 0; s < cluster.size(); ++s) {
        auto [it, fresh] = toLowest.emplace(cluster[s], expected.component[s]);
        ASSERT_EQ(it->second, expected.component[s]) << what << " sphere " << s;
        ASSERT_EQ(size[s], expected.size[s]) << what << " sphere " << s;
    }
    ASSERT_EQ(static_cast<int32_t>(toLowest.size()), expected.clusters) << what;
}

void expectSameCount(const ClusterCount& got, const BruteCount& expected, const char* what)
{
    EXPECT_EQ(got.clusters, expected.clusters) << what;
    EXPECT_EQ(got.biggest, expected.biggest) << what;
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(got.spanning[k], expected.spanning[k]) << what << " direction " << k;
}

TEST(ClusterCount, AgreesWithEveryPairTestedOnSmallConfigurations)
{
    CountWorkspace ws;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const int32_t N = 1 + static_cast<int32_t>(seed * 37 % 300);
        for (Boundary b : {Boundary::Free, Boundary::Periodic}) {
            std::vector<Centre> c = mixedConfiguration(seed, N);
            // Radii from far below to far above the critical one, and the
            // large radii of few spheres where cells are few.
            const double R = criticalRadius(N, 1.0f, 3) * (0.3 + 0.4 * (seed % 25));
            const std::string what = std::string(boundaryName(b)) + " seed " + std::to_string(seed) + " N " +
                                     std::to_string(N) + " R " + std::to_string(R);
            const ClusterCount got = countClusters(c, R, b, ws);
            const BruteCount expected = bruteCount(c, R, b);
            expectSameCount(got, expected, what.c_str());
            expectSamePartition(ws, expected, what.c_str());
        }
    }
}

TEST(ClusterCount, FreeCountsAreTheViewersCounts)
{
    CountWorkspace ws;
    for (int32_t N : {39, 2500, 20000}) {
        std::vector<Centre> c;
        throwPass(GeneratorKind::Classic, 4, 2, N, c);
        for (double factor : {0.25, 0.8, 1.0, 1.3, 2.0, 2.5, 3.0, 4.0, 6.0, 8.0, 10.0}) {
            const double R = factor * criticalRadius(N, 1.0f, 3);
            const std::string what = "N " + std::to_string(N) + " factor " + std::to_string(factor);
            const ClusterCount got = countClusters(c, R, Boundary::Free, ws);
            const BruteCount viewer = viewerCount(c, R);
            expectSameCount(got, viewer, what.c_str());
            expectSamePartition(ws, viewer, what.c_str());
        }
    }
}

// Far above the threshold whole cells of spheres join at once; the
// partition and the wrapping stay those of every pair tested.
TEST(ClusterCount, DenseCountsAgreeWithEveryPairTested)
{
    CountWorkspace ws;
    int32_t dense = 0;
    for (int32_t N : {400, 1500})
        for (double factor : {2.5, 3.0, 4.0, 5.0, 7.0, 10.0})
            for (Boundary b : {Boundary::Free, Boundary::Periodic}) {
                std::vector<Centre> c = mixedConfiguration(static_cast<uint32_t>(N * 10 + factor), N);
                const double R = factor * criticalRadius(N, 1.0f, 3);
                dense += countsDensely(R, N, b);
                const std::string what = std::string(boundaryName(b)) + " N " + std::to_string(N) + " factor " +
                                         std::to_string(factor);
                const ClusterCount got = countClusters(c, R, b, ws);
                const BruteCount expected = bruteCount(c, R, b);
                expectSameCount(got, expected, what.c_str());
                expectSamePartition(ws, expected, what.c_str());
            }
    EXPECT_GT(dense, 12);

    // A heap at one corner makes the count dense; the only pair elsewhere
    // lies two cells apart (cells 2R / sqrt(3) wide) and must still join;
    // a ring around x wraps (or spans) x alone, the heap nothing.
    std::vector<Centre> heap(1198, Centre{{0.05f, 0.05f, 0.05f}});
    heap.push_back({{0.40f, 0.5f, 0.5f}});
    heap.push_back({{0.58f, 0.5f, 0.5f}});
    for (int32_t i = 0; i < 7; ++i)
        heap.push_back({{0.05f + 0.15f * static_cast<float>(i), 0.8f, 0.8f}});
    // And a chain across the wrap in y that does not close.
    for (float y : {0.6f, 0.75f, 0.9f, 0.05f, 0.2f, 0.35f})
        heap.push_back({{0.5f, y, 0.25f}});
    for (Boundary b : {Boundary::Free, Boundary::Periodic}) {
        const auto n = static_cast<int32_t>(heap.size());
        ASSERT_TRUE(countsDensely(0.1, n, b));
        const ClusterCount got = countClusters(heap, 0.1, b, ws);
        // Free, the chain is two.
        EXPECT_EQ(got.clusters, b == Boundary::Free ? 5 : 4) << boundaryName(b);
        EXPECT_EQ(got.biggest, 1198) << boundaryName(b);
        EXPECT_EQ(got.spanning[0], 1) << boundaryName(b);
        EXPECT_EQ(got.spanning[1] + got.spanning[2], 0) << boundaryName(b);
        expectSameCount(got, bruteCount(heap, 0.1, b), boundaryName(b).data());
    }
    // Spheres as large as a sixth of the torus and more, every cell
    // against every other.
    for (double factor : {6.0, 8.0, 10.0})
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            std::vector<Centre> c = mixedConfiguration(seed, 30);
            const double R = factor * criticalRadius(30, 1.0f, 3);
            expectSameCount(countClusters(c, R, Boundary::Periodic, ws), bruteCount(c, R, Boundary::Periodic),
                            ("large spheres, seed " + std::to_string(seed)).c_str());
        }
}

// Hand-made rings of spheres around the torus: a ring wraps once it
// closes, a ring with a gap or a free cube never does.
TEST(ClusterCount, RingsWrapTheTorusInTheirDirections)
{
    struct Case {
        const char* what;
        int32_t spheres;
        float step[3];
        double R;
        Boundary boundary;
        int32_t wraps[3];
    };
    const Case cases[] = {
        {"closed ring along x", 10, {0.1f, 0.0f, 0.0f}, 0.051, Boundary::Periodic, {1, 0, 0}},
        {"ring along x, spheres apart", 10, {0.1f, 0.0f, 0.0f}, 0.049, Boundary::Periodic, {0, 0, 0}},
        {"ring with a gap", 9, {0.1f, 0.0f, 0.0f}, 0.051, Boundary::Periodic, {0, 0, 0}},
        {"diagonal ring in x and y", 10, {0.1f, 0.1f, 0.0f}, 0.071, Boundary::Periodic, {1, 1, 0}},
        {"ring along z, every sphere doubled", 10, {0.0f, 0.0f, 0.2f}, 0.101, Boundary::Periodic, {0, 0, 1}},
        {"the same ring, free", 10, {0.1f, 0.0f, 0.0f}, 0.051, Boundary::Free, {1, 0, 0}},
        {"ring with a gap, free", 9, {0.1f, 0.0f, 0.0f}, 0.051, Boundary::Free, {0, 0, 0}},
    };
    CountWorkspace ws;
    for (const Case& c : cases) {
        std::vector<Centre> centres;
        for (int32_t i = 0; i < c.spheres; ++i) {
            Centre p{{0.05f, 0.5f, 0.5f}};
            for (int32_t k = 0; k < 3; ++k) {
                p.x[k] += static_cast<float>(i) * c.step[k];
                while (p.x[k] >= 1.0f)
                    p.x[k] -= 1.0f;
            }
            centres.push_back(p);
        }
        const ClusterCount got = countClusters(centres, c.R, c.boundary, ws);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(got.spanning[k], c.wraps[k]) << c.what << " direction " << k;
        expectSameCount(got, bruteCount(centres, c.R, c.boundary), c.what);
    }
}

TEST(ClusterCount, SizesAddUpAndSecondMomentLeavesOutOneBiggest)
{
    CountWorkspace ws;
    std::vector<Centre> c;
    throwPass(GeneratorKind::Mt19937_64, 9, 1, 20000, c);
    for (Boundary b : {Boundary::Free, Boundary::Periodic}) {
        const ClusterCount got = countClusters(c, criticalRadius(20000, 1.0f, 3), b, ws);
        std::vector<SizeCount> sizes;
        clusterSizes(ws, sizes);
        int64_t spheres = 0;
        int64_t clusters = 0;
        uint64_t squares = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(sizes[i - 1].size, sizes[i].size);
            }
            spheres += sizes[i].size * sizes[i].clusters;
            clusters += sizes[i].clusters;
            squares += static_cast<uint64_t>(sizes[i].size) * sizes[i].size * sizes[i].clusters;
        }
        EXPECT_EQ(spheres, 20000);
        EXPECT_EQ(clusters, got.clusters);
        EXPECT_EQ(sizes.back().size, got.biggest);
        EXPECT_EQ(got.secondMoment, squares - static_cast<uint64_t>(got.biggest) * got.biggest);
    }
}

TEST(ClusterCount, CoincidentCentresAreOneCluster)
{
    CountWorkspace ws;
    const std::vector<Centre> c(1000, Centre{{0.3f, 0.3f, 0.3f}});
    for (Boundary b : {Boundary::Free, Boundary::Periodic}) {
        const ClusterCount got = countClusters(c, 1e-9, b, ws);
        EXPECT_EQ(got.clusters, 1);
        EXPECT_EQ(got.biggest, 1000);
        EXPECT_EQ(got.secondMoment, 0u);
    }
}

} // namespace
