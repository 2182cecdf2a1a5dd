#pragma once

#include <cstdint>

#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

// Labels the listed spheres (all with clno 0) by direct comparison; the
// clusters get first, first+1, ... in the order of their first sphere in the
// list. Returns the next free number.
int32_t labelLeaf(Sphere* spheres, const IndexList& list, int32_t first);

// On scratch positions from..to; returns the next free number.
int32_t labelRange(Sphere* scratch, int32_t from, int32_t to, int32_t first);

// Gives the cluster of position seed the given number, within from..to.
void floodFill(Sphere* scratch, int32_t from, int32_t to, int32_t seed, int32_t number);

} // namespace glomeran
