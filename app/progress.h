#pragma once

// The progress line of a long run on a terminal: passes done of the total,
// passes per second and the time left, redrawn in place at most ten times
// a second and cleared at the end.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace glomeran {

struct Progress {
    std::FILE* stream = stderr;
    bool shown = false; // whether the line is drawn at all
    uint64_t total = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    bool drawn = false; // a line is on the terminal now
};

// Shown when the stream is a terminal, the run has more than one pass and
// it is not to be quiet.
Progress startProgress(uint64_t total, bool quiet, std::FILE* stream = stderr);
void updateProgress(Progress& p, uint64_t done);
void clearProgress(Progress& p);

// "glomeran-batch: 120 of 1000 passes, 35.2 passes/s, 25 s left".
std::string progressText(uint64_t done, uint64_t total, double seconds);

} // namespace glomeran
