#pragma once

#include <cstdint>
#include <utility>

#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

// Sorts the listed sphere numbers by component |k| of their centres, into
// out: ascending behind what out holds for k > 0, descending in front of it
// for k < 0. scratch needs room for list.size() entries. False, with nothing
// changed, for an empty list, out being list itself, or k = 0.
bool sortByComponent(const Sphere* spheres, int32_t* scratch, const IndexList& list, IndexList& out, int32_t k);

// Sorts a[left..right] ascending by component index; the tie order is the
// one of this particular partition scheme and is relied upon.
void quicksortByComponent(const Sphere* spheres, int32_t* a, int32_t left, int32_t right, int32_t index);

bool componentGreater(const Sphere* spheres, int32_t i, int32_t j, int32_t index);
// The exchange the sort is written with.
inline void swapEntries(int32_t& p, int32_t& q)
{
    std::swap(p, q);
}

} // namespace glomeran
