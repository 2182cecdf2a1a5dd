#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "model/depth.h"
#include "model/params.h"

using namespace glomeran;

namespace {

std::string sixDigits(double x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
}

} // namespace

TEST(Params, BallVolume)
{
    EXPECT_EQ(ballVolume(1), 2.0);
    EXPECT_DOUBLE_EQ(ballVolume(2), PI);
    EXPECT_NEAR(ballVolume(3), 4.18879020478639, 1e-14);
    EXPECT_NEAR(ballVolume(4), 4.93480220054468, 1e-14);
    // The closed form for every dimension of the model.
    for (int32_t d = 1; d <= 11; ++d)
        EXPECT_NEAR(ballVolume(d), std::pow(PI, d / 2.0) / std::tgamma(d / 2.0 + 1.0), 1e-12) << d;
}

TEST(Params, CriticalValuesForTheViewersSphereCounts)
{
    struct Row {
        int32_t n;
        const char* ffc;
        const char* rc;
        const char* upper;
    };
    const Row rows[] = {
        {39, "0.477427", "0.142972", "1.22338"},      {312, "0.393571", "0.0670285", "1.47694"},
        {625, "0.379302", "0.0525217", "1.56165"},    {1250, "0.368971", "0.0413045", "1.64617"},
        {2500, "0.36147", "0.0325598", "1.73069"},    {5000, "0.356026", "0.0257123", "1.8152"},
        {10000, "0.352073", "0.0203321", "1.89972"},  {20000, "0.349203", "0.0160936", "1.98424"},
        {40000, "0.34712", "0.012748", "2.06876"},    {80000, "0.345607", "0.0101034", "2.15328"},
        {160000, "0.344509", "0.00801058", "2.2378"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(sixDigits(ffc(row.n, 3)), row.ffc) << row.n;
        EXPECT_EQ(sixDigits(criticalRadius(row.n, 1.0f, 3)), row.rc) << row.n;
        EXPECT_EQ(sixDigits(upperFillingFactor(row.n, 3)), row.upper) << row.n;
    }
}

TEST(Params, FillingFactorAndRadiusAreInverse)
{
    for (int32_t d = 1; d <= 11; ++d) {
        for (int32_t n : {39, 2500, 160000}) {
            const double rc = criticalRadius(n, 1.0f, d);
            ASSERT_NE(rc, UNKNOWN);
            EXPECT_NEAR(fillingFactor(rc, n, 1.0f, d), ffc(n, d), 1e-12 * ffc(n, d)) << d << " " << n;
            const double eta = 0.3;
            EXPECT_NEAR(radiusForFillingFactor(eta, n, 400.0f, d), 400.0 * radiusForFillingFactor(eta, n, 1.0f, d),
                        1e-9)
                << d << " " << n;
        }
    }
}

TEST(Params, OneDimensionFollowsTheUpperCurve)
{
    EXPECT_EQ(ffc(1000, 1), upperFillingFactor(1000, 1));
    EXPECT_EQ(sixDigits(ffc(1000, 1)), "7.42331");
    EXPECT_NEAR(upperFillingFactor(1000, 2), 3.0 * 0.46472 + 1.18622, 1e-12);
}

TEST(Params, UnknownDimension)
{
    EXPECT_EQ(ffc(2500, 0), UNKNOWN);
    EXPECT_EQ(criticalRadius(2500, 1.0f, 0), UNKNOWN);
    EXPECT_EQ(ffcOrDefault(2500, 0), 1.0);
    EXPECT_EQ(upperFillingFactor(2500, 0), UNKNOWN);
    EXPECT_EQ(upperFillingFactor(2500, -3), UNKNOWN);
    EXPECT_EQ(ffc(2500, 12), UNKNOWN);
    EXPECT_EQ(ffcOrDefault(2500, 3), ffc(2500, 3));
}

namespace {

int32_t depthAt(int32_t n, double multiple)
{
    return subdivisionDepth(3, n, multiple * criticalRadius(n, 1.0f, 3));
}

} // namespace

TEST(Depth, ThreeDimensionsAtEveryRadiusMultiple)
{
    const double multiples[] = {0.25, 0.55, 0.70, 0.90, 1.00, 1.20, 2.00};
    struct Row {
        int32_t n;
        int32_t t1, t2;
        int32_t depth[7];
    };
    const Row rows[] = {
        {39, 0, 0, {0, 0, 0, 0, 0, 0, 0}},      {312, 3, 3, {3, 3, 3, 3, 3, 3, 3}},
        {625, 4, 3, {5, 5, 4, 4, 4, 4, 2}},     {1250, 5, 3, {7, 6, 6, 5, 5, 4, 2}},
        {2500, 5, 3, {7, 6, 6, 5, 5, 4, 2}},    {5000, 6, 4, {8, 7, 7, 6, 6, 5, 3}},
        {10000, 7, 4, {10, 9, 8, 7, 7, 6, 3}},  {20000, 7, 5, {9, 8, 8, 7, 7, 6, 4}},
        {40000, 8, 5, {11, 10, 9, 8, 8, 7, 4}}, {80000, 8, 7, {9, 9, 8, 8, 8, 8, 7}},
        {160000, 8, 7, {9, 9, 8, 8, 8, 8, 7}},
    };
    for (const Row& row : rows) {
        const int32_t key = depthKey(row.n);
        EXPECT_EQ(key, row.n);
        EXPECT_EQ(depthTableLookup(DEPTH_AT_CRITICAL, 3, key), row.t1) << row.n;
        EXPECT_EQ(std::min(depthTableLookup(DEPTH_AT_UPPER, 3, key), row.t1), row.t2) << row.n;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(depthAt(row.n, multiples[i]), row.depth[i]) << row.n << " x " << multiples[i];
    }
}

TEST(Depth, EndsOfTheInterpolation)
{
    // At the upper reference radius the depth is t2.
    for (int32_t n : {625, 5000, 40000}) {
        const double ru = radiusForFillingFactor(upperFillingFactor(n, 3), n, 1.0f, 3);
        const int32_t t1 = depthTableLookup(DEPTH_AT_CRITICAL, 3, n);
        const int32_t t2 = std::min(depthTableLookup(DEPTH_AT_UPPER, 3, n), t1);
        EXPECT_EQ(subdivisionDepth(3, n, ru), t2) << n;
        EXPECT_EQ(subdivisionDepth(3, n, criticalRadius(n, 1.0f, 3)), t1) << n;
    }
}

TEST(Depth, KeyMapping)
{
    struct Case {
        int32_t n, key;
    };
    const Case cases[] = {
        {1, 0},          {13, 0},          {14, 39},         {220, 156}, {221, 312}, {312, 312},
        {113137, 80000}, {113138, 160000}, {500000, 480000}, {0, 0},     {-5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depthKey(c.n), c.key) << c.n;
}

TEST(Depth, TableLookupFallbacks)
{
    // A key that is not a class reads the last column; a dimension outside
    // the tables gives 6.
    EXPECT_EQ(depthTableLookup(DEPTH_AT_CRITICAL, 3, 0), 7);
    EXPECT_EQ(depthTableLookup(DEPTH_AT_UPPER, 3, 12345), 4);
    EXPECT_EQ(depthTableLookup(DEPTH_AT_CRITICAL, 12, 2500), 6);
    EXPECT_EQ(depthTableLookup(DEPTH_AT_UPPER, 0, 2500), 6);
    // The tables are not monotonic everywhere.
    EXPECT_EQ(depthTableLookup(DEPTH_AT_CRITICAL, 7, 2500), 6);
    EXPECT_EQ(depthTableLookup(DEPTH_AT_CRITICAL, 7, 5000), 5);
    EXPECT_EQ(depthTableLookup(DEPTH_AT_CRITICAL, 9, 10000), 8);
}

TEST(Depth, OneDimensionIgnoresTheRadius)
{
    for (double r : {0.0, 1e-6, 0.01, 1.0, 100.0})
        EXPECT_EQ(subdivisionDepth(1, 5000, r), 6) << r;
}

TEST(Depth, SmallAndLargeRadii)
{
    // Small radii extrapolate above the critical depth; large ones clamp at 0.
    EXPECT_EQ(depthAt(3, 0.25), 52);
    EXPECT_GT(depthAt(1, 10.0), 100);
    EXPECT_EQ(depthAt(2500, 10.0), 0);
    // Not a number, or beyond what an int holds: no undefined conversion.
    EXPECT_EQ(subdivisionDepth(3, 2500, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(subdivisionDepth(3, 2500, -1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(subdivisionDepth(3, 2500, 1e300), 0);
}
