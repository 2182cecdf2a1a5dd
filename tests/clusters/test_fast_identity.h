#pragma once

// Holds the production count and spanning detection against the
// step-by-step reference: both run on the same spheres, the production on
// SphereArray and ClusterTable, the reference on copies, and everything
// they leave behind is compared.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

struct CountRun {
    int32_t depth = 0;
    // The width handed to the spanning detection; below 0: no detection.
    double spanWidth = -1.0;
    // The sphere list; empty: 1..n in ascending order.
    std::vector<int32_t> order;
};

// Counts spheres 1..n of SphereArray both ways, from identical starting
// states (clno 0 and entries 0..n emptied first), with storeClusterSizes
// and, if asked, the spanning detection of a counting run for the unit cube.
// Compares K, the biggest size, every sphere record 0..n (centre, radius,
// clno, clsize) and every entry 0..n (members in order, dirbits).
::testing::AssertionResult sameAsPlain(int32_t n, const CountRun& run);

// The same for the starting state as it is: nothing is cleared before the
// count, so labels or members left over stay in place for both.
::testing::AssertionResult sameAsPlainFromCurrentState(int32_t n, const CountRun& run);

} // namespace glomeran
