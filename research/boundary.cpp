#include "research/boundary.h"

std::string_view boundaryName(Boundary boundary)
{
    return boundary == Boundary::Free ? "free" : "periodic";
}
