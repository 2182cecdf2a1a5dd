#include <gtest/gtest.h>

#include "model/pause.h"

using namespace glomeran;

namespace {

// A clock that moves on by a fixed step at every reading.
struct SteppingClock {
    int32_t now = 1000;
    int32_t step = 1;
    int readings = 0;
};

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setClockSource([this] {
            ++clock.readings;
            const int32_t t = clock.now;
            clock.now = static_cast<int32_t>(static_cast<uint32_t>(clock.now) + static_cast<uint32_t>(clock.step));
            return t;
        });
        setPauseHook([this] { ++hookCalls; });
    }
    void TearDown() override
    {
        setClockSource({});
        setPauseHook({});
    }
    SteppingClock clock;
    int hookCalls = 0;
};

} // namespace

TEST_F(PauseTest, ZeroLengthReadsTheClockOnceMore)
{
    pauseFor(0);
    EXPECT_EQ(clock.readings, 2); // the start, then one reading
    clock.readings = 0;
    pauseUntil(clock.now, 0);
    EXPECT_EQ(clock.readings, 1);
    pauseFor(-5);
    EXPECT_EQ(hookCalls, 0);
}

TEST_F(PauseTest, StartLongAgoReturnsAfterOneReading)
{
    pauseUntil(clock.now - 100, 50);
    EXPECT_EQ(clock.readings, 1);
}

TEST_F(PauseTest, WaitsUntilTheLengthHasPassed)
{
    clock.step = 7;
    const int32_t start = clock.now;
    pauseFor(5000);
    // The last reading taken is the first at least 5000 past the start.
    EXPECT_GE(clock.now - clock.step - start, 5000);
    EXPECT_LT(clock.now - 2 * clock.step - start, 5000);
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(PauseTest, WrappedClockDoesNotOverflow)
{
    clock.now = INT32_MAX - 3;
    pauseFor(10);
    EXPECT_EQ(clock.readings, 11); // the start and ten steps
}

TEST(RealClock, CountsForwardFromProgramStart)
{
    const int32_t a = clockMs();
    const int32_t b = clockMs();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
    pauseFor(2);
    EXPECT_GE(clockMs() - a, 2);
}
