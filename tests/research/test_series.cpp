#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/random.h"
#include "model/sphere.h"
#include "research/series.h"

using namespace glomeran;

namespace {

// The series as the viewer makes it: "Initialize" with the seed, then the
// throw loop.
std::vector<Centre> viewerPass(uint32_t seed, uint64_t pass, int32_t N)
{
    std::vector<Sphere> spheres(MAX_SPHERES + 1, Sphere(3));
    seedGenerator(seed);
    throwSpheres(spheres.data(), 1, MAX_SPHERES);
    for (uint64_t k = 2; k <= pass; ++k)
        throwSpheres(spheres.data(), 1, N);
    std::vector<Centre> out(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i)
        for (int32_t k = 0; k < 3; ++k)
            out[static_cast<size_t>(i)].x[k] = spheres[static_cast<size_t>(i) + 1].c.comp[k];
    return out;
}

bool samePass(const std::vector<Centre>& a, const std::vector<Centre>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int32_t k = 0; k < 3; ++k)
            if (a[i].x[k] != b[i].x[k])
                return false;
    return true;
}

TEST(Series, ClassicPassesAreTheViewersSeries)
{
    struct Case {
        uint32_t seed;
        int32_t N;
        uint64_t pass;
    };
    for (const Case& c : {Case{4, 2500, 1}, Case{4, 2500, 2}, Case{4, 39, 5}, Case{123456789, 160000, 2}, Case{0, 1, 7},
                          Case{4294967295u, 20000, 3}}) {
        std::vector<Centre> jumped;
        throwPass(GeneratorKind::Classic, c.seed, c.pass, c.N, jumped);
        EXPECT_TRUE(samePass(jumped, viewerPass(c.seed, c.pass, c.N)))
            << "seed " << c.seed << " N " << c.N << " pass " << c.pass;
    }
}

TEST(Series, FirstSphereOfInitializeIsTheKnownOne)
{
    std::vector<Centre> c;
    throwPass(GeneratorKind::Classic, 4, 1, 1, c);
    EXPECT_NEAR(c[0].x[0], 0.547655, 1e-6);
    EXPECT_NEAR(c[0].x[1], 0.0118054, 1e-7);
    EXPECT_NEAR(c[0].x[2], 0.839397, 1e-6);
}

TEST(Series, AdvancingEqualsDrawingOneByOne)
{
    for (uint64_t n : {0ull, 1ull, 2ull, 3ull, 1000ull, 65537ull, 999999ull}) {
        uint32_t stepped = 77;
        for (uint64_t i = 0; i < n; ++i)
            nextRandom(stepped);
        EXPECT_EQ(advanceGenerator(77, n), stepped) << n;
    }
    // The period is 2^32: a whole period leaves the state where it was.
    EXPECT_EQ(advanceGenerator(12345, uint64_t{1} << 32), 12345u);
    EXPECT_EQ(advanceGenerator(12345, (uint64_t{1} << 32) + 5), advanceGenerator(12345, 5));
}

TEST(Series, LastClassicPassKeepsItsDrawsWithinOnePeriod)
{
    EXPECT_EQ(lastClassicPass(160000), 4473u);
    for (int32_t N : {1, 39, 2500, 20000, 160000}) {
        const uint64_t last = lastClassicPass(N);
        EXPECT_LE(classicDrawsBefore(N, last + 1), CLASSIC_PERIOD) << N;
        EXPECT_GT(classicDrawsBefore(N, last + 2), CLASSIC_PERIOD) << N;
    }
}

TEST(Series, MersennePassesAreOnTheGridInTheCubeAndIndependent)
{
    std::vector<Centre> a;
    std::vector<Centre> again;
    std::vector<Centre> other;
    throwPass(GeneratorKind::Mt19937_64, 4, 3, 5000, a);
    throwPass(GeneratorKind::Mt19937_64, 4, 3, 5000, again);
    throwPass(GeneratorKind::Mt19937_64, 4, 4, 5000, other);
    EXPECT_TRUE(samePass(a, again));
    EXPECT_FALSE(samePass(a, other));
    double sum = 0.0;
    for (const Centre& c : a)
        for (float v : c.x) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
            const float scaled = v * 0x1p24f;
            ASSERT_EQ(scaled, std::floor(scaled));
            sum += v;
        }
    EXPECT_NEAR(sum / (3.0 * 5000), 0.5, 0.01);
    // Fewer spheres take the first centres of the same pass.
    std::vector<Centre> fewer;
    throwPass(GeneratorKind::Mt19937_64, 4, 3, 10, fewer);
    EXPECT_TRUE(samePass(fewer, std::vector<Centre>(a.begin(), a.begin() + 10)));
}

TEST(Series, WrappingTakesCoordinatesModuloOne)
{
    std::vector<Centre> c{{{1.0f, 0.25f, 1.0000305f}}, {{0.0f, 0.99999994f, 0.5f}}};
    wrapIntoUnitCube(c);
    EXPECT_EQ(c[0].x[0], 0.0f);
    EXPECT_EQ(c[0].x[1], 0.25f);
    EXPECT_EQ(c[0].x[2], 1.0000305f - 1.0f);
    EXPECT_EQ(c[1].x[1], 0.99999994f);
}

} // namespace
