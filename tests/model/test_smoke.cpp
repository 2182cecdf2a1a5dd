#include <gtest/gtest.h>

#include "model/random.h"

TEST(Random, FirstOutputsFromStateOne)
{
    seedGenerator(1);
    EXPECT_EQ(nextRandom(), 41);
    EXPECT_EQ(nextRandom(), 18467);
}
