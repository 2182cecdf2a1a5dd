#pragma once

#include <cstdint>

namespace glomeran {

// 2 * acos(0), computed before SphereArray and ClusterTable are created.
extern const double& PI;

// The model's marker for "no value", compared exactly.
inline constexpr double UNKNOWN = -1.0;

struct FfcFit {
    double ffcInfinity;
    double amplitude;
    double exponent;
};

// Rows for d = 0..11; d = 0 is unknown, d = 1 follows the upper curve.
extern const FfcFit FFC_FIT[12];

double ballVolume(int32_t d);
double fillingFactor(double r, int32_t N, float L, int32_t d);
double radiusForFillingFactor(double eta, int32_t N, float L, int32_t d);
double ffc(int32_t N, int32_t d);
double ffcOrDefault(int32_t N, int32_t d);
double upperFillingFactor(int32_t N, int32_t d);
double criticalRadius(int32_t N, float L, int32_t d);

} // namespace glomeran
