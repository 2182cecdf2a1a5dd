#include "research/series.h"

#include <random>

#include "model/random.h"
#include "model/sphere.h"

namespace glomeran {

std::string_view generatorName(GeneratorKind kind)
{
    return kind == GeneratorKind::Classic ? "classic" : "mt19937_64";
}

uint64_t classicDrawsBefore(int32_t N, uint64_t pass)
{
    if (pass <= 1)
        return 0;
    return CLASSIC_DRAWS_PER_SPHERE * (MAX_SPHERES + static_cast<uint64_t>(N) * (pass - 2));
}

uint64_t lastClassicPass(int32_t N)
{
    // Pass 1 draws for all MAX_SPHERES, every later pass for N.
    const uint64_t first = CLASSIC_DRAWS_PER_SPHERE * MAX_SPHERES;
    const uint64_t later = CLASSIC_DRAWS_PER_SPHERE * static_cast<uint64_t>(N);
    return 1 + (CLASSIC_PERIOD - first) / later;
}

void throwPass(GeneratorKind kind, uint32_t seed, uint64_t pass, int32_t N, std::vector<Centre>& out)
{
    out.resize(static_cast<size_t>(N));
    if (kind == GeneratorKind::Classic) {
        uint32_t state = advanceGenerator(seed, classicDrawsBefore(N, pass));
        for (Centre& c : out)
            for (float& x : c.x)
                x = static_cast<float>(randomCoordinate(state, 1.0f));
        return;
    }
    std::seed_seq sequence{seed, static_cast<uint32_t>(pass)};
    std::mt19937_64 engine(sequence);
    for (Centre& c : out)
        for (float& x : c.x)
            x = static_cast<float>(engine() >> 40) * 0x1p-24f;
}

void wrapIntoUnitCube(std::vector<Centre>& centres)
{
    for (Centre& c : centres)
        for (float& x : c.x)
            if (x >= 1.0f)
                x -= 1.0f; // exact: x is below 2
}

} // namespace glomeran
