#pragma once

#include <cstdint>

namespace glomeran {

inline constexpr int32_t DEPTH_KEY_COUNT = 15;
// 78.125 * 2^k truncated, k = -1..12, and the cap that stands for larger classes.
extern const int32_t DEPTH_KEYS[DEPTH_KEY_COUNT];

// Rows d = 1..11 (index d - 1); one column per key, then the column for any
// other key.
extern const int32_t DEPTH_AT_CRITICAL[11][DEPTH_KEY_COUNT + 1];
extern const int32_t DEPTH_AT_UPPER[11][DEPTH_KEY_COUNT + 1];

// The size class of N, capped at 480000; 0 for N below 14.
int32_t depthKey(int32_t N);
// A table entry by dimension and key; 6 outside d = 1..11.
int32_t depthTableLookup(const int32_t (&table)[11][DEPTH_KEY_COUNT + 1], int32_t d, int32_t key);

// Total bisection levels of a count of N spheres of radius r in dimension d.
int32_t subdivisionDepth(int32_t d, int32_t N, double r);

} // namespace glomeran
