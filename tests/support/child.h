#pragma once

#include <functional>
#include <string>
#include <vector>

namespace glomeran {

struct ChildResult {
    int exitCode = -1; // -1 when the child did not exit normally
    int signal = 0;    // the signal that ended it, if any
    std::string out;   // everything it wrote to standard output
};

// Runs body in a forked child and collects its standard output and exit
// status; a body that returns exits with status 0.
ChildResult runInChild(const std::function<void()>& body);

struct ProgramRun {
    int exitCode = -1; // -1 when it did not exit normally
    int signal = 0;    // the signal that ended it, if any
    std::string out;
    std::string err;
};

// Runs the program at path with the given arguments and collects both of
// its output streams; beforeExec, if given, runs in the child just before
// the program replaces it (limits, signal dispositions, another user).
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::function<void()>& beforeExec = {});

// In a child, as root: becomes nobody (65534), so that permissions count.
// True when the process is not root (any longer) and can still reach every
// path given (a private directory on the way, such as a home directory or
// a chroot made by mktemp, would hide them from nobody).
bool becomeAnotherUser(const std::vector<std::string>& reachable = {});

} // namespace glomeran
