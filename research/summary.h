#pragma once

// Summaries of research runs, fed row by row, from a run as it goes or from
// the tables of earlier runs (--merge), with the same result either way:
// integer tallies are exact, and the threshold statistics are taken over
// the passes in order of (seed, pass).

#include <cstdint>
#include <string>
#include <vector>

#include "research/boundary.h"
#include "research/cluster_count.h"
#include "research/thresholds.h"

namespace glomeran {

// z of the two-sided 95 % Wilson score interval.
inline constexpr double WILSON_Z = 1.959963984540054;

struct Interval {
    double low = 0.0;
    double high = 0.0;
};

// The Wilson score interval of `hits` successes in `trials` (> 0) trials.
Interval wilsonInterval(uint64_t hits, uint64_t trials);

// x, y, z, any (at least one of the three), all (every one of the three).
inline constexpr int32_t SUMMARY_DIRECTIONS = 5;
inline constexpr const char* DIRECTION_NAMES[SUMMARY_DIRECTIONS] = {"x", "y", "z", "any", "all"};

struct CountTally {
    double radius = 0.0;
    uint64_t passes = 0;
    uint64_t spanned[SUMMARY_DIRECTIONS] = {0, 0, 0, 0, 0};
    unsigned __int128 clusters = 0;
    unsigned __int128 biggest = 0;
    unsigned __int128 secondMoment = 0;
};

struct CountSummary {
    int32_t spheres = 0;
    Boundary boundary = Boundary::Free;
    std::vector<CountTally> radii; // one per radius, in the order given
};

// The tally of `radius`, made at its first row.
CountTally& tallyOf(CountSummary& summary, double radius);
void addCount(CountTally& tally, const ClusterCount& count);
std::string countSummaryHeader();
std::string formatCountSummary(const CountSummary& summary);

struct ThresholdSummary {
    int32_t spheres = 0;
    Boundary boundary = Boundary::Free;
    std::vector<double> radii[SUMMARY_DIRECTIONS]; // per pass, in order
};

void addThresholds(ThresholdSummary& summary, const Thresholds& t);
std::string thresholdSummaryHeader();
std::string formatThresholdSummary(const ThresholdSummary& summary);

} // namespace glomeran
