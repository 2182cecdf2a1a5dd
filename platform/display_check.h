#pragma once

#include <functional>
#include <string>

namespace glomeran {

// Whether the program can open its window, asked before Qt is started:
// without a display Qt would abort with a long message and a core dump.

// Reads one environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;
// Whether an X display of this name accepts a connection.
using XDisplayProbe = std::function<bool(const std::string&)>;

// Empty when a window can be shown (or the platform is one Qt needs no
// display for); otherwise the single line to print, naming the program as
// given in program.
std::string displayProblem(const std::string& program, const EnvironmentLookup& env, const XDisplayProbe& canOpenX);

// The real probe: connects to the X server and disconnects again.
bool canOpenXDisplay(const std::string& name);

} // namespace glomeran
