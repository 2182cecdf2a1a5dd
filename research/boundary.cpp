#include "research/boundary.h"

namespace glomeran {

std::string_view boundaryName(Boundary boundary)
{
    return boundary == Boundary::Free ? "free" : "periodic";
}

} // namespace glomeran
