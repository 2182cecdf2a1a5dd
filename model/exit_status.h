#pragma once

// How glomeran and glomeran-batch end, as their callers see it.

namespace glomeran {

inline constexpr int EXIT_OK = 0;
// A consistency error (after its ERROR: lines on standard output), too
// little memory, a write that failed.
inline constexpr int EXIT_FAILED = 1;
// glomeran-batch: a wrong argument; nothing was computed or written.
inline constexpr int EXIT_ARGUMENTS = 2;
// glomeran: no display to open; the program never started.
inline constexpr int EXIT_NO_DISPLAY = 2;

} // namespace glomeran
