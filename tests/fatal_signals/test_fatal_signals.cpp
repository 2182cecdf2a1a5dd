#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "fatal_signals/fatal_signals.h"
#include "support/child.h"

using namespace glomeran;

namespace {

void writeA()
{
    (void)!write(STDOUT_FILENO, "a", 1);
}

void writeB()
{
    (void)!write(STDOUT_FILENO, "b", 1);
}

void handlerFoundBefore(int)
{
    (void)!write(STDOUT_FILENO, "h", 1);
    _exit(5);
}

TEST(FatalSignals, EveryCleanupRunsOnceAndTheSignalEndsTheProcess)
{
    for (const int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGUSR1, SIGXFSZ, SIGABRT}) {
        const ChildResult child = runInChild([signal] {
            std::signal(SIGQUIT, SIG_DFL);
            EXPECT_TRUE(runOnFatalSignals(writeA));
            EXPECT_TRUE(runOnFatalSignals(writeB));
            EXPECT_TRUE(runOnFatalSignals(writeA));
            raise(signal);
            (void)!write(STDOUT_FILENO, "!", 1);
        });
        EXPECT_EQ(child.out, "ab") << signal;
        EXPECT_EQ(child.signal, signal);
    }
}

TEST(FatalSignals, AHandlerFoundBeforeStillGetsTheSignal)
{
    const ChildResult child = runInChild([] {
        std::signal(SIGUSR1, handlerFoundBefore);
        runOnFatalSignals(writeA);
        raise(SIGUSR1);
    });
    EXPECT_EQ(child.out, "ah");
    EXPECT_EQ(child.exitCode, 5);
}

TEST(FatalSignals, AnIgnoredSignalStaysIgnored)
{
    const ChildResult child = runInChild([] {
        std::signal(SIGUSR2, SIG_IGN);
        runOnFatalSignals(writeA);
        raise(SIGUSR2);
        (void)!write(STDOUT_FILENO, "-", 1);
    });
    EXPECT_EQ(child.out, "-");
    EXPECT_EQ(child.exitCode, 0);
}

TEST(FatalSignals, ASignalWhileBlockedComesAfterwards)
{
    const ChildResult child = runInChild([] {
        runOnFatalSignals(writeA);
        {
            FatalSignalsBlocked blocked;
            raise(SIGTERM);
            (void)!write(STDOUT_FILENO, "-", 1);
        }
        (void)!write(STDOUT_FILENO, "!", 1);
    });
    EXPECT_EQ(child.out, "-a");
    EXPECT_EQ(child.signal, SIGTERM);
}

TEST(FatalSignals, ThereIsRoomForAFixedNumberOfCleanups)
{
    static int calls = 0;
    static void (*const many[])() = {
        [] { ++calls; }, [] { ++calls; }, [] { ++calls; }, [] { ++calls; }, [] { ++calls; },
        [] { ++calls; }, [] { ++calls; }, [] { ++calls; }, [] { ++calls; },
    };
    static_assert(std::size(many) == MAX_FATAL_SIGNAL_CLEANUPS + 1);
    const ChildResult child = runInChild([] {
        for (int i = 0; i < MAX_FATAL_SIGNAL_CLEANUPS; ++i)
            if (!runOnFatalSignals(many[i]))
                _exit(10 + i);
        if (runOnFatalSignals(many[MAX_FATAL_SIGNAL_CLEANUPS]))
            _exit(3);
        // Still one that is there already.
        if (!runOnFatalSignals(many[0]))
            _exit(4);
    });
    EXPECT_EQ(child.exitCode, 0);
}

} // namespace
