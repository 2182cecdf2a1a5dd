#pragma once

#include <cstdint>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

// Joins the clusters first..mid-1 of the lower half with mid..end-1 of the
// upper half where they overlap across the plane component k == x, and closes
// the gaps in the numbers. Returns the next free number.
int32_t combine(Sphere* spheres, const IndexList& lower, const IndexList& upper, Cluster* table, int32_t first,
                int32_t mid, int32_t end, float x, int32_t k);

// The thresholds of a cut's slabs: lower-half spheres with component k at or
// above low, upper-half spheres below high. The overlap test rounds each
// centre difference to float, so a pair it joins can lie a little more than
// width apart; the thresholds lie beyond x -/+ width by more than that
// rounding, so no such pair is left out. A wider slab adds only pairs that
// are tested and fail.
struct SlabBounds {
    float low;
    float high;
};
SlabBounds slabBounds(float x, double width);

// Appends to target the spheres of source within width of the plane
// component |signedDirection| == cut: on its lower side for a positive
// direction (component >= cut - width), its upper side for a negative one
// (component < cut + width). Thresholds are rounded to float.
void selectSlab(const Sphere* spheres, const IndexList& source, IndexList& target, float cut, double width,
                int32_t signedDirection);

// The check after each exchange while closing the gaps: entry q, which just
// gave its members to entry p, must be empty; otherwise a fatal error.
void checkSwappedEmpty(const Cluster* table, int32_t p, int32_t q);

} // namespace glomeran
