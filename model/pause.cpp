#include "model/pause.h"

#include <chrono>
#include <utility>

namespace glomeran {

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point programStart __attribute__((init_priority(101))) = SteadyClock::now();

std::function<int32_t()>& clockSource()
{
    static std::function<int32_t()> source;
    return source;
}

std::function<void()>& pauseHook()
{
    static std::function<void()> hook;
    return hook;
}

int32_t steadyMs()
{
    const auto elapsed = SteadyClock::now() - programStart;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void spinUntil(int32_t start, int32_t ms)
{
    if (ms > 0 && pauseHook())
        pauseHook()();
    for (;;) {
        const int32_t now = clockMs();
        // Wrapping difference: a clock past 2^31 ms must not overflow.
        const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start));
        if (static_cast<double>(elapsed) >= static_cast<double>(ms))
            return;
    }
}

} // namespace

int32_t clockMs()
{
    if (clockSource())
        return clockSource()();
    return steadyMs();
}

void setClockSource(std::function<int32_t()> source)
{
    clockSource() = std::move(source);
}

void setPauseHook(std::function<void()> hook)
{
    pauseHook() = std::move(hook);
}

void pauseFor(int32_t ms)
{
    spinUntil(clockMs(), ms);
}

void pauseUntil(int32_t start, int32_t ms)
{
    spinUntil(start, ms);
}

} // namespace glomeran
