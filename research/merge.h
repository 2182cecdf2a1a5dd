#pragma once

// The summary of several earlier runs (the shards of one study) from their
// tables: what one run over all their passes would print.

#include <cstdint>
#include <string>
#include <vector>

namespace glomeran {

struct MergeProblem {
    size_t file = 0;   // index into the paths given
    uint64_t line = 0; // 1-based; 0 when the problem is the file as a whole
    std::string message;
};

struct MergeOutcome {
    bool ok = false;
    std::string summary;  // when ok
    MergeProblem problem; // otherwise
};

// Every file must hold a table of pass rows or of threshold rows, all of one
// kind, of one number of spheres, boundary and generator, every file the
// same radii, and no (seed, pass, radius) twice.
MergeOutcome mergeTables(const std::vector<std::string>& paths);

} // namespace glomeran
