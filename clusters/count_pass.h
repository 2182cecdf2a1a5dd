#pragma once

#include <cstdint>

#include "clusters/model_context.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

struct CountResult {
    int32_t depth = 0;    // the subdivision depth used
    int32_t clusters = 0; // K
    int32_t biggest = 0;  // the biggest cluster size
};

// One count of the model's spheres of all (1..N), as a counting run makes
// it: the depth for radius R, clno cleared, entries 0..N reset, the search,
// and the stored cluster sizes. The spheres must already carry the radius R.
CountResult countSpheres(const ModelContext& model, const IndexList& all, int32_t N, double R);

} // namespace glomeran
