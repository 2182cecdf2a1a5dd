#pragma once

// The exact critical radii of one configuration: the smallest radius at
// which some cluster spans (free) or wraps (periodic) in each direction, in
// one sweep over the candidate pairs in order of distance and, free, the
// face contacts in order of the radius that makes them, joined by a
// union-find.

#include <cstdint>
#include <vector>

#include "research/boundary.h"
#include "research/cell_grid.h"
#include "research/union_find.h"

struct Thresholds {
    // Infinite where no radius does it (a periodic configuration of too few
    // spheres may never wrap under minimum-image distances).
    double radius[3] = {0.0, 0.0, 0.0};
    double any() const;
    double all() const;
};

struct ThresholdPair {
    int32_t i = 0;
    int32_t j = 0;
    float key = 0.0f; // the squared distance rounded to float
};

struct FaceContact {
    double radius = 0.0;
    int32_t point = 0;
};

struct ThresholdWorkspace {
    CellGrid grid;
    UnionFind sets;
    std::vector<ThresholdPair> pairs;
    std::vector<uint32_t> bucketEnds;
    std::vector<FaceContact> faces[6];
    int32_t attempts = 0; // of the last sweep: 1 unless the first candidate radius fell short
};

// Centres as wrapIntoUnitCube leaves them for periodic runs.
Thresholds findThresholds(const std::vector<Centre>& centres, Boundary boundary, ThresholdWorkspace& ws);

// The radius at which a sweep starts looking: the candidate pairs are those
// closer than twice this. Larger only costs time; a sweep that falls short
// grows it and starts again.
double firstCandidateRadius(int32_t N);
