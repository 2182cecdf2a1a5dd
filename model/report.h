#pragma once

namespace glomeran {

// Error lines go to standard output, as the program has always written them.
// reportError never ends the process; fatal callers follow with fatalExit().
void reportError(const char* text);

// Normal process exit with EXIT_FAILED, so that buffered output is flushed.
[[noreturn]] void fatalExit();

} // namespace glomeran
