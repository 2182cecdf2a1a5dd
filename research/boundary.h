#pragma once

#include <cstdint>
#include <string_view>

namespace glomeran {

// Free: the unit cube with the viewer's rules (a cluster spans direction k
// when one member centre lies below R and one at or above 1 - R).
// Periodic: the cube as a 3-torus, distances by minimum image, and a
// cluster "spans" k when it wraps around the torus in k.
enum class Boundary { Free, Periodic };

std::string_view boundaryName(Boundary boundary);

// The minimum image of one float centre difference in (-1, 1): shifted by
// the nearest integer, a tie at +-0.5 left where it is. Returns the shift
// (-1, 0 or 1) that was subtracted; the subtraction is exact in float.
inline int32_t minimumImage(float& d)
{
    const int32_t shift = (d > 0.5f) - (d < -0.5f);
    d -= static_cast<float>(shift);
    return shift;
}

} // namespace glomeran
