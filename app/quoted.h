#pragma once

#include <string>

namespace glomeran {

// text in single quotes for a one-line message on a terminal: control
// characters (C0, DEL, C1) and bytes that are not UTF-8 become '?', so that a
// name can neither break the line nor send the terminal a command.
std::string quoted(const std::string& text);

} // namespace glomeran
