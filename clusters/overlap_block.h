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
inline Floats squaredDistances4(float ax, float ay, float az, const float* x, const float* y, const float* z,
                                int32_t j)
{
    const Floats dx = ax - loadFloats(x + j), dy = ay - loadFloats(y + j), dz = az - loadFloats(z + j);
    return dx * dx + dy * dy + dz * dz;
}

// The lanes of a block from j that lie before to.
inline uint32_t validLanes(int32_t j, int32_t to)
{
    return to - j < 4 ? (1u << (to - j)) - 1 : 15u;
}
