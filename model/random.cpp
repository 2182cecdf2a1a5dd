#include "model/random.h"

namespace glomeran {

namespace {
constexpr uint32_t MULTIPLIER = 214013u;
constexpr uint32_t INCREMENT = 2531011u;

uint32_t state = 1;
} // namespace

void seedGenerator(uint32_t s)
{
    state = s;
}

uint32_t generatorState()
{
    return state;
}

int32_t nextRandom(uint32_t& s)
{
    s = s * MULTIPLIER + INCREMENT;
    return static_cast<int32_t>((s >> 16) & 0x7FFFu);
}

int32_t nextRandom()
{
    return nextRandom(state);
}

double randomCoordinate(uint32_t& s, double edge)
{
    const double r1 = nextRandom(s);
    const double t = r1 * COORD_SCALE;
    const double r2 = nextRandom(s);
    return ((r2 + t) * edge) * COORD_SCALE;
}

double randomCoordinate(double edge)
{
    return randomCoordinate(state, edge);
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

uint32_t advanceGenerator(uint32_t s, uint64_t draws)
{
    // One step is x -> a x + c; composing the map with itself squares it:
    // (a, c) -> (a a, a c + c). All arithmetic mod 2^32.
    uint32_t a = MULTIPLIER;
    uint32_t c = INCREMENT;
    uint32_t accA = 1;
    uint32_t accC = 0;
    for (uint64_t n = draws & 0xFFFFFFFFu; n != 0; n >>= 1) {
        if (n & 1u) {
            accA = accA * a;
            accC = accC * a + c;
        }
        c = c * a + c;
        a = a * a;
    }
    return accA * s + accC;
}

} // namespace glomeran
