#include "model/depth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/params.h"

namespace glomeran {

const int32_t DEPTH_KEYS[DEPTH_KEY_COUNT] = {39,    78,    156,   312,   625,    1250,   2500,  5000,
                                             10000, 20000, 40000, 80000, 160000, 320000, 480000};

const int32_t DEPTH_AT_CRITICAL[11][DEPTH_KEY_COUNT + 1] = {
    {0, 0, 0, 2, 4, 5, 5, 6, 7, 7, 9, 9, 11, 11, 11, 8}, {0, 0, 0, 2, 4, 5, 5, 6, 7, 7, 9, 9, 11, 11, 11, 8},
    {0, 0, 0, 3, 4, 5, 5, 6, 7, 7, 8, 8, 8, 8, 8, 7},    {0, 0, 0, 2, 4, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 6},
    {0, 0, 0, 2, 3, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 6},    {0, 0, 0, 0, 1, 3, 5, 5, 6, 6, 6, 7, 7, 7, 7, 6},
    {0, 0, 0, 0, 0, 1, 6, 5, 6, 7, 7, 7, 7, 7, 7, 6},    {0, 0, 0, 0, 0, 1, 3, 4, 5, 7, 7, 7, 7, 7, 7, 6},
    {0, 0, 0, 0, 0, 1, 3, 4, 8, 8, 8, 8, 8, 8, 8, 6},    {0, 0, 0, 0, 0, 1, 3, 3, 4, 4, 5, 6, 6, 6, 6, 6},
    {0, 0, 0, 0, 0, 1, 3, 3, 4, 4, 4, 8, 8, 8, 8, 6},
};

const int32_t DEPTH_AT_UPPER[11][DEPTH_KEY_COUNT + 1] = {
    {0, 0, 0, 3, 3, 5, 5, 6, 7, 8, 9, 10, 11, 11, 12, 5}, {0, 0, 0, 3, 4, 4, 5, 5, 7, 7, 9, 9, 9, 9, 9, 5},
    {0, 0, 0, 3, 3, 3, 3, 4, 4, 5, 5, 7, 7, 7, 7, 4},     {0, 0, 0, 0, 0, 0, 2, 4, 4, 4, 5, 5, 5, 6, 7, 4},
    {0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 5, 5, 5, 6, 7, 3},     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 5, 5, 6, 2},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0},     {0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 1},     {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 0},
};

namespace {

// floor(x + 0.5), kept in double so that no non-finite value is ever
// converted to an integer.
double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

} // namespace

int32_t depthKey(int32_t N)
{
    const double k = roundHalfUp(std::log(0.0128 * N) / std::log(2.0));
    const double p = roundHalfUp(std::pow(2.0, k + 1.0));
    const double key = 39.0625 * p;
    if (!(key >= 0.0))
        return 0;
    if (key > 480000.0)
        return 480000;
    return static_cast<int32_t>(key);
}

int32_t depthTableLookup(const int32_t (&table)[11][DEPTH_KEY_COUNT + 1], int32_t d, int32_t key)
{
    if (d < 1 || d > 11)
        return 6;
    for (int32_t col = 0; col < DEPTH_KEY_COUNT; ++col)
        if (DEPTH_KEYS[col] == key)
            return table[d - 1][col];
    return table[d - 1][DEPTH_KEY_COUNT];
}

int32_t subdivisionDepth(int32_t d, int32_t N, double r)
{
    const double rc = radiusForFillingFactor(ffcOrDefault(N, d), N, 1.0f, d);
    const double ru = radiusForFillingFactor(upperFillingFactor(N, d), N, 1.0f, d);
    const int32_t key = depthKey(N);
    const int32_t t1 = depthTableLookup(DEPTH_AT_CRITICAL, d, key);
    const int32_t t2 = std::min(depthTableLookup(DEPTH_AT_UPPER, d, key), t1);
    if (d == 1)
        return t1;
    const double v = roundHalfUp(t1 + ((t2 - t1) * (r - rc)) / (ru - rc));
    if (!(v > 0.0))
        return 0;
    // The model itself has no upper bound; the type has.
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

} // namespace glomeran
