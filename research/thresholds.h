#pragma once

// The exact critical radii of one configuration: the smallest radius at
// which some cluster spans (free) or wraps (periodic) in each direction, in
// one sweep over the overlapping pairs in order of distance and, free, the
// face contacts in order of the radius that makes them, joined by a
// union-find. The candidates are gathered in stages of growing radius, each
// continuing the sweep where the last one stopped.

#include <cstdint>
#include <vector>

#include "research/boundary.h"
#include "research/cell_grid.h"
#include "research/union_find.h"

namespace glomeran {

struct Thresholds {
    // Infinite where no radius does it (a periodic configuration of too few
    // spheres may never wrap under minimum-image distances).
    double radius[3] = {0.0, 0.0, 0.0};
    double any() const;
    double all() const;
};

// Sphere numbers below 2^24 leave room in j for the image shifts.
inline constexpr int32_t MAX_THRESHOLD_SPHERES = 1 << 24;

struct ThresholdPair {
    int32_t i = 0;
    uint32_t j = 0;   // the sphere below bit 24, the image shift codes above
    float key = 0.0f; // the squared distance rounded to float
};

struct FaceContact {
    double radius = 0.0;
    int32_t point = 0;
    int32_t face = 0; // 2k: low face of direction k, 2k + 1: high face
};

struct ThresholdWorkspace {
    std::vector<Centre> input;     // the caller's, during a sweep
    std::vector<Centre> canonical; // the first stage's grid order, once a later stage regrids
    CellGrid grid;
    SphereSets sets;
    std::vector<ThresholdPair> pairs;
    std::vector<FaceContact> faces;
    std::vector<uint32_t> bucketStarts;
    int32_t stages = 0;     // of the last sweep
    bool restarted = false; // the last sweep found a direction spanning below its floor
};

// Centres as wrapIntoUnitCube leaves them for periodic runs; at most
// MAX_THRESHOLD_SPHERES. They are lent to the workspace during the sweep
// and given back unchanged.
Thresholds findThresholds(std::vector<Centre>& centres, Boundary boundary, ThresholdWorkspace& ws);

// Below this radius a sweep joins pairs without ordering them, checking
// afterwards that nothing spans yet (and sweeping again from 0 if it does).
double floorRadius(int32_t N);

// The radius of the first stage: the candidate pairs are those closer than
// twice this. About one configuration in a hundred needs a second stage.
double firstCandidateRadius(int32_t N, Boundary boundary);

} // namespace glomeran
