#pragma once

#include <cstdint>

#include "model/sphere.h"

namespace glomeran {

// The nearest double to 1/32767.
inline constexpr double COORD_SCALE = 3.0518509475997192e-05;

// One process-wide 32-bit state, initially 1; nothing else draws from it.
void seedGenerator(uint32_t s);
uint32_t generatorState();
// state = state * 214013 + 2531011; returns (state >> 16) & 0x7FFF.
int32_t nextRandom();

// A fine and then a coarse draw: in [0, edge * 32768/32767].
double randomCoordinate(double edge);
void placeUniformly(Vec& v, float edge);
// Spheres first..last, in increasing number; radius and labels untouched.
void throwSpheres(Sphere* spheres, int32_t first, int32_t last);

// The same generator on a state of the caller's, for series drawn away from
// the process-wide state (several at once, or from any point of a series).
int32_t nextRandom(uint32_t& state);
double randomCoordinate(uint32_t& state, double edge);
// The state after `draws` further draws, in O(log draws) steps; the period
// is 2^32, so only draws mod 2^32 matter.
uint32_t advanceGenerator(uint32_t state, uint64_t draws);

} // namespace glomeran
