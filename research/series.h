#pragma once

// The configurations of a research run: pass k of a series is a function of
// (generator, seed, k) alone, so that a series can be cut into shards, run
// on many threads or machines, and extended later.

#include <cstdint>
#include <string_view>
#include <vector>

namespace glomeran {

struct Centre {
    float x[3];
};

enum class GeneratorKind { Classic, Mt19937_64 };

// The program's own generator (the viewer's "Initialize" and throw loop):
// pass 1 seeds it, throws all MAX_SPHERES spheres and keeps 1..N; every
// later pass throws 1..N anew from where the generator stands. A sphere
// takes six draws; the state repeats after 2^32 draws.
inline constexpr uint64_t CLASSIC_PERIOD = uint64_t{1} << 32;
inline constexpr uint64_t CLASSIC_DRAWS_PER_SPHERE = 6;
// mt19937_64 passes are numbered as the seed sequence takes them.
inline constexpr uint64_t MAX_PASS = 4294967295u;

std::string_view generatorName(GeneratorKind kind);

// Draws of the classic generator before pass `pass` of a series of N.
uint64_t classicDrawsBefore(int32_t N, uint64_t pass);
// The last pass of a classic series of N whose draws all lie within one
// period of the generator.
uint64_t lastClassicPass(int32_t N);

// The N centres of pass `pass` (1-based) of the series. Classic: as above,
// reached in O(log) steps. mt19937_64: an engine of its own seeded with
// std::seed_seq{seed, pass}; for sphere 1..N, x, y, z in turn, each
// coordinate the top 24 bits of one output times 2^-24, so every centre
// lies in [0, 1) on a grid of 2^-24 that floats hold exactly.
void throwPass(GeneratorKind kind, uint32_t seed, uint64_t pass, int32_t N, std::vector<Centre>& out);

// Periodic runs take every coordinate modulo 1 (the classic generator
// reaches up to 32768/32767).
void wrapIntoUnitCube(std::vector<Centre>& centres);

} // namespace glomeran
