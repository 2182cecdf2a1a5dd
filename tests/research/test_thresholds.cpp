#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brute_force.h"
#include "model/params.h"
#include "research/cluster_count.h"
#include "research/series.h"
#include "research/thresholds.h"

using namespace glomeran;

namespace {

constexpr double TOLERANCE = 1e-6;

// A threshold is right when the count spans just above it and not just
// below it; an infinite one when nothing spans even at the largest radius
// that counts every pair.
Thresholds expectThresholdsAgreeWithCounts(std::vector<Centre> c, Boundary b, const std::string& what)
{
    ThresholdWorkspace tw;
    CountWorkspace cw;
    const std::vector<Centre> lent = c;
    const Thresholds t = findThresholds(c, b, tw);
    for (size_t i = 0; i < c.size(); ++i)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(c[i].x[k], lent[i].x[k]) << what << ": the centres come back as they were";
    for (int32_t k = 0; k < 3; ++k) {
        const double r = t.radius[k];
        if (std::isinf(r)) {
            EXPECT_EQ(b, Boundary::Periodic) << what;
            EXPECT_EQ(countClusters(c, 0.45, b, cw).spanning[k], 0) << what << " direction " << k;
            continue;
        }
        EXPECT_GT(r, 0.0) << what;
        EXPECT_GT(countClusters(c, r * (1 + TOLERANCE), b, cw).spanning[k], 0) << what << " direction " << k;
        EXPECT_EQ(countClusters(c, r * (1 - TOLERANCE), b, cw).spanning[k], 0) << what << " direction " << k;
        if (c.size() <= 400) {
            // Every pair tested, windings unwrapped breadth-first.
            EXPECT_GT(bruteCount(c, r * (1 + TOLERANCE), b).spanning[k], 0) << what << " direction " << k;
            EXPECT_EQ(bruteCount(c, r * (1 - TOLERANCE), b).spanning[k], 0) << what << " direction " << k;
        }
        if (b == Boundary::Free) {
            // The viewer's own count and face rule say the same.
            EXPECT_GT(viewerCount(c, r * (1 + TOLERANCE)).spanning[k], 0) << what << " direction " << k;
            EXPECT_EQ(viewerCount(c, r * (1 - TOLERANCE)).spanning[k], 0) << what << " direction " << k;
        }
    }
    EXPECT_EQ(t.any(), std::min({t.radius[0], t.radius[1], t.radius[2]}));
    EXPECT_EQ(t.all(), std::max({t.radius[0], t.radius[1], t.radius[2]}));
    return t;
}

TEST(Thresholds, AgreeWithTheCountOnFewSpheres)
{
    for (Boundary b : {Boundary::Free, Boundary::Periodic})
        for (int32_t N = 1; N <= 39; ++N)
            for (uint32_t seed = 1; seed <= 6; ++seed)
                expectThresholdsAgreeWithCounts(mixedConfiguration(seed * 1000 + static_cast<uint32_t>(N), N), b,
                                                std::string(boundaryName(b)) + " N " + std::to_string(N) + " seed " +
                                                    std::to_string(seed));
}

TEST(Thresholds, AgreeWithTheCountOnSeriesPasses)
{
    for (Boundary b : {Boundary::Free, Boundary::Periodic})
        for (int32_t N : {100, 400, 2500, 20000})
            for (uint64_t pass = 1; pass <= 3; ++pass) {
                std::vector<Centre> c;
                throwPass(GeneratorKind::Classic, 4, pass, N, c);
                if (b == Boundary::Periodic)
                    wrapIntoUnitCube(c);
                expectThresholdsAgreeWithCounts(
                    c, b, std::string(boundaryName(b)) + " N " + std::to_string(N) + " pass " + std::to_string(pass));
            }
}

TEST(Thresholds, OneSphereSpansAloneOnceItTouchesBothFaces)
{
    ThresholdWorkspace ws;
    std::vector<Centre> c{{{0.25f, 0.5f, 0.875f}}};
    const Thresholds t = findThresholds(c, Boundary::Free, ws);
    // Low face below R, high face at 1 - R or above: the larger of v and 1 - v.
    EXPECT_NEAR(t.radius[0], 0.75, 1e-7);
    EXPECT_NEAR(t.radius[1], 0.5, 1e-7);
    EXPECT_NEAR(t.radius[2], 0.875, 1e-7);
    EXPECT_TRUE(std::isinf(findThresholds(c, Boundary::Periodic, ws).all()));
}

TEST(Thresholds, CoincidentCentresJoinAtOnce)
{
    ThresholdWorkspace ws;
    // Two stacks of coincident centres a little apart, on a ring in x.
    std::vector<Centre> c;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t copy = 0; copy < 3; ++copy)
            c.push_back({{0.125f + 0.25f * static_cast<float>(i), 0.5f, 0.5f}});
    const Thresholds t = findThresholds(c, Boundary::Periodic, ws);
    EXPECT_NEAR(t.radius[0], 0.125, 1e-7);
    EXPECT_TRUE(std::isinf(t.radius[1]));
    expectThresholdsAgreeWithCounts(c, Boundary::Periodic, "stacks on a ring");
    expectThresholdsAgreeWithCounts(c, Boundary::Free, "stacks on a line");
}

// A dense chain across the cube spans long before random spheres do: the
// joins below the floor radius, made without order, must not hide it.
TEST(Thresholds, AChainSpanningBelowTheFloorIsFoundExactly)
{
    for (Boundary b : {Boundary::Free, Boundary::Periodic}) {
        std::vector<Centre> c;
        throwPass(GeneratorKind::Mt19937_64, 5, 1, 20000, c);
        const int32_t links = 1000;
        for (int32_t i = 0; i < links; ++i)
            c[static_cast<size_t>(i)] = {{(static_cast<float>(i) + 0.5f) / links, 0.5f, 0.5f}};
        ASSERT_LT(0.5 / links, floorRadius(20000) / 2);
        const Thresholds t = expectThresholdsAgreeWithCounts(c, b, std::string(boundaryName(b)) + " chain");
        EXPECT_NEAR(t.radius[0], 0.5 / links, 1e-7);
        EXPECT_GT(t.radius[1], floorRadius(20000) / 2);
    }
}

} // namespace
