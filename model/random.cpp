#include "model/random.h"

namespace {
uint32_t state = 1;
}

void seedGenerator(uint32_t s)
{
    state = s;
}

uint32_t generatorState()
{
    return state;
}

int32_t nextRandom()
{
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

double randomCoordinate(double edge)
{
    const double r1 = nextRandom();
    const double t = r1 * COORD_SCALE;
    const double r2 = nextRandom();
    return ((r2 + t) * edge) * COORD_SCALE;
}

void placeUniformly(Vec& v, float edge)
{
    for (int32_t i = 0; i < v.dim; ++i)
        v.comp[i] = static_cast<float>(randomCoordinate(edge));
}

void throwSpheres(Sphere* spheres, int32_t first, int32_t last)
{
    for (int32_t i = first; i <= last; ++i)
        placeUniformly(spheres[i].c, 1.0f);
}
