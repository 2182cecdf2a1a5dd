#pragma once

#include <cstdint>
#include <functional>

namespace glomeran {

// Milliseconds since program start, on a monotonic clock (not processor
// time). A test or the window may put another source in its place.
int32_t clockMs();
void setClockSource(std::function<int32_t()> source); // empty: the real clock

// Called when a wait of a positive length is about to begin, so that the
// window can show what was drawn before it.
void setPauseHook(std::function<void()> hook);

// Busy waits: read the clock until (now - start) >= ms.
void pauseFor(int32_t ms);
void pauseUntil(int32_t start, int32_t ms);

} // namespace glomeran
