#pragma once

// Holds the count (the fast route where it takes the input) against the
// cell-by-cell route it falls back on and against the union-find reference:
// the count runs on the test's model, the cell-by-cell route on copies, and
// everything they leave behind is compared.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clusters/cluster_table.h"
#include "clusters/model_context.h"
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

// Counts spheres 1..n of the model both ways, from identical starting
// states (clno 0 and entries 0..n emptied first), with storeClusterSizes
// and, if asked, the spanning detection of a counting run for the unit cube.
// Compares K, the biggest size, every sphere record 0..n (centre, radius,
// clno, clsize) and every entry 0..n (members in order, dirbits); then the
// partition, and the spanning clusters if asked, with the reference.
::testing::AssertionResult sameAsCellByCell(const ModelContext& model, int32_t n, const CountRun& run);

// The cell-by-cell route alone, as findClusters ends it: the process ends
// with the count's message when not every listed sphere was counted.
// Returns K.
int32_t cellByCellAsTheCount(int32_t L, const ModelContext& model, const IndexList& all, int32_t& biggest);

// The same for the starting state as it is: nothing is cleared before the
// count, so labels or members left over stay in place for both (and the
// reference, which knows nothing of them, is not asked).
::testing::AssertionResult sameAsCellByCellFromCurrentState(const ModelContext& model, int32_t n,
                                                            const CountRun& run);

} // namespace glomeran
