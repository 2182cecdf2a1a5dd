#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "model/random.h"
#include "support/model_test.h"

using namespace glomeran;

namespace {

using Random = ModelTest;

// The state whose next two outputs are the given pair, if there is one.
std::optional<uint32_t> stateBefore(int32_t first, int32_t second)
{
    // Inverse of the multiplier modulo 2^32 (Newton's iteration).
    uint32_t inv = 214013u;
    for (int i = 0; i < 5; ++i)
        inv *= 2u - 214013u * inv;
    for (uint32_t low = 0; low < 0x10000u; ++low) {
        for (uint32_t high : {0u, 0x80000000u}) {
            const uint32_t next = high | (static_cast<uint32_t>(first) << 16) | low;
            const uint32_t after = next * 214013u + 2531011u;
            if (static_cast<int32_t>((after >> 16) & 0x7FFFu) == second)
                return (next - 2531011u) * inv;
        }
    }
    return std::nullopt;
}

std::string sixDigits(float x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(x));
    return buffer;
}

} // namespace

TEST_F(Random, SequenceFromTheUnseededState)
{
    seedGenerator(1);
    EXPECT_EQ(nextRandom(), 41);
    EXPECT_EQ(nextRandom(), 18467);
    EXPECT_EQ(nextRandom(), 6334);
    EXPECT_EQ(nextRandom(), 26500);
}

TEST_F(Random, SequenceAfterSeedFour)
{
    seedGenerator(4);
    for (int32_t expected : {51, 17945, 27159, 386, 17345, 27504})
        EXPECT_EQ(nextRandom(), expected);
}

TEST_F(Random, FirstSphereAfterSeedFour)
{
    resetCentres(model.spheres, 1, 2, 3);
    model.spheres[1].r = 0.125;
    model.spheres[1].clno = 5;
    seedGenerator(4);
    throwSpheres(model.spheres, 1, 1);
    EXPECT_EQ(sixDigits(model.spheres[1].c[0]), "0.547655");
    EXPECT_EQ(sixDigits(model.spheres[1].c[1]), "0.0118054");
    EXPECT_EQ(sixDigits(model.spheres[1].c[2]), "0.839397");
    // Only the centre is thrown, and only sphere 1.
    EXPECT_EQ(model.spheres[1].r, 0.125);
    EXPECT_EQ(model.spheres[1].clno, 5);
    EXPECT_EQ(model.spheres[2].c[0], 0.0f);
    // Exactly six outputs were used: the next one continues the sequence.
    seedGenerator(4);
    for (int i = 0; i < 6; ++i)
        nextRandom();
    const uint32_t afterSix = generatorState();
    seedGenerator(4);
    throwSpheres(model.spheres, 1, 1);
    EXPECT_EQ(generatorState(), afterSix);
}

TEST_F(Random, CoordinateIsFinePartFirst)
{
    seedGenerator(4);
    const double x = randomCoordinate(1.0);
    EXPECT_EQ(x, ((17945.0 + 51.0 * COORD_SCALE) * 1.0) * COORD_SCALE);
}

TEST_F(Random, CoordinateExtremes)
{
    const auto zeros = stateBefore(0, 0);
    ASSERT_TRUE(zeros.has_value());
    seedGenerator(*zeros);
    EXPECT_EQ(randomCoordinate(1.0), 0.0);

    const auto tops = stateBefore(32767, 32767);
    ASSERT_TRUE(tops.has_value());
    seedGenerator(*tops);
    const double top = randomCoordinate(1.0);
    EXPECT_NEAR(top, 32768.0 / 32767.0, 1e-15);
    // Stored unclamped, slightly outside the unit cube.
    Vec v(1);
    seedGenerator(*tops);
    placeUniformly(v, 1.0f);
    EXPECT_EQ(v[0], 1.000030517578125f);
}

TEST_F(Random, ThrowingRangesLeavesOthersAlone)
{
    resetCentres(model.spheres, 1, 160000, 3);
    seedGenerator(4);
    throwSpheres(model.spheres, 1, 160000);
    const Sphere first625 = model.spheres[625];
    const Sphere s2501 = model.spheres[2501];
    // Throwing 1..N anew keeps N+1.. where they were.
    throwSpheres(model.spheres, 1, 2500);
    EXPECT_EQ(model.spheres[2501].c[0], s2501.c[0]);
    EXPECT_EQ(model.spheres[2501].c[2], s2501.c[2]);
    EXPECT_NE(model.spheres[625].c[0], first625.c[0]);
    // last < first throws nothing and draws nothing.
    const uint32_t state = generatorState();
    throwSpheres(model.spheres, 5, 4);
    EXPECT_EQ(generatorState(), state);
    // Every coordinate is non-negative and at most 32768/32767.
    for (int32_t i = 1; i <= 160000; ++i)
        for (int32_t k = 0; k < 3; ++k) {
            ASSERT_GE(model.spheres[i].c[k], 0.0f);
            ASSERT_LE(model.spheres[i].c[k], 1.000030517578125f);
        }
}
