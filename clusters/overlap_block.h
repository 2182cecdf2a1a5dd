#pragma once

// The overlap test of spheresOverlap on four candidates at once: float
// differences of the centres, their squares summed in float as a pre-test,
// and the exact sum in double (squared and summed in component order)
// wherever the float sum cannot decide.

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace glomeran {

using Floats = float __attribute__((vector_size(16)));
using Lanes = int32_t __attribute__((vector_size(16)));

inline Floats loadFloats(const float* p)
{
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bit k set where lane k is true.
inline uint32_t laneBits(Lanes m)
{
#if defined(__SSE__)
    return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    const Lanes w = m & Lanes{1, 2, 4, 8};
    return static_cast<uint32_t>(w[0] | w[1] | w[2] | w[3]);
#endif
}

// Bounds of the float sum of squares around an exact limit (r1 + r2)^2:
// below low the pair surely overlaps, above high surely not. The float sum
// lies within a few float roundings of the double one, far inside the
// margin; outside the range where that holds, every pair gets the exact
// test.
struct PreLimits {
    float low = -INFINITY;
    float high = INFINITY;
};

inline PreLimits preLimits(double limit)
{
    if (!(limit >= 1e-30 && limit <= 1e30))
        return {};
    return {std::nextafter(static_cast<float>(limit * (1.0 - 1e-6)), 0.0f),
            std::nextafter(static_cast<float>(limit * (1.0 + 1e-6)), INFINITY)};
}

// The squared distance of spheresOverlap for centres a and b.
inline double exactSquaredDistance(float ax, float ay, float az, float bx, float by, float bz)
{
    const double dx = static_cast<float>(ax - bx);
    const double dy = static_cast<float>(ay - by);
    const double dz = static_cast<float>(az - bz);
    return dx * dx + dy * dy + dz * dz;
}

// Float squared distances from (ax, ay, az) to the four centres from j on.
inline Floats squaredDistances4(float ax, float ay, float az, const float* x, const float* y, const float* z, int32_t j)
{
    const Floats dx = ax - loadFloats(x + j), dy = ay - loadFloats(y + j), dz = az - loadFloats(z + j);
    return dx * dx + dy * dy + dz * dz;
}

// The lanes of a block from j that lie before to.
inline uint32_t validLanes(int32_t j, int32_t to)
{
    return to - j < 4 ? (1u << (to - j)) - 1 : 15u;
}

// Slot i against the slots from..to-1, four at a time in float: the sure
// overlaps are appended to hits (from count on) without a branch on each
// outcome; the double test decides the few the float one cannot, or, when
// the radii differ, every pair the float test passes. Returns the new count.
// hits needs room for to - from + 3 more; the centres are read up to three
// slots beyond to.
template <bool SameRadius, bool FewHits>
__attribute__((always_inline)) inline int32_t
collectOverlaps(const float* x, const float* y, const float* z, const double* radius, double limit, PreLimits pre,
                int32_t i, int32_t from, int32_t to, int32_t* hits, int32_t count)
{
    const float ax = x[i], ay = y[i], az = z[i];
    for (int32_t j = from; j < to; j += 4) {
        const Floats d2 = squaredDistances4(ax, ay, az, x, y, z, j);
        const uint32_t valid = validLanes(j, to);
        // Where most blocks hold no overlap, skipping them is a branch that
        // is rarely mispredicted.
        if (FewHits && (laneBits(d2 <= pre.high) & valid) == 0)
            continue;
        uint32_t sure = 0;
        if constexpr (SameRadius) {
            sure = laneBits(d2 < pre.low) & valid;
            for (int32_t k = 0; k < 4; ++k) {
                hits[count] = j + k;
                count += static_cast<int32_t>((sure >> k) & 1);
            }
        }
        uint32_t maybe = laneBits(d2 <= pre.high) & valid & ~sure;
        while (maybe != 0) {
            const int32_t k = j + __builtin_ctz(maybe);
            maybe &= maybe - 1;
            double pairLimit = limit;
            if constexpr (!SameRadius) {
                const double sum = radius[i] + radius[k];
                pairLimit = sum * sum;
            }
            hits[count] = k;
            count += exactSquaredDistance(ax, ay, az, x[k], y[k], z[k]) < pairLimit;
        }
    }
    return count;
}

// Whether collectOverlaps should skip blocks without an overlap by a
// branch: below this share of overlaps among the candidates, a half ball of
// radius 2R against the cells a sphere is tested against.
inline bool fewOverlaps(int32_t d, double diameter, double cellVolume)
{
    constexpr double FEW = 0.12;
    const double ball = d == 1   ? diameter
                        : d == 2 ? M_PI * diameter * diameter
                                 : 4.0 * M_PI * diameter * diameter * diameter / 3.0;
    const double tested = (d == 1 ? 1.5 : d == 2 ? 4.5 : 13.5) * cellVolume;
    return !(ball / 2.0 >= FEW * tested);
}

} // namespace glomeran
