#pragma once

// Independent answers for small research configurations: every pair tested,
// clusters by breadth-first search, windings by unwrapping along the search.

#include <cstdint>
#include <vector>

#include "research/boundary.h"
#include "research/series.h"

namespace glomeran {

struct BruteCount {
    std::vector<int32_t> component; // per sphere: the lowest sphere of its cluster
    std::vector<int32_t> size;      // per sphere: its cluster's size
    int32_t clusters = 0;
    int32_t biggest = 0;
    int32_t spanning[3] = {0, 0, 0};
};

BruteCount bruteCount(const std::vector<Centre>& centres, double R, Boundary boundary);

// Random centres of the classic generator's kind, with some coincident and
// some in a line, for the property tests.
std::vector<Centre> mixedConfiguration(uint32_t seed, int32_t N);

// The viewer's own count and spanning detection of the same centres (free
// boundaries), in the same form.
BruteCount viewerCount(const std::vector<Centre>& centres, double R);

} // namespace glomeran
