#include "model/params.h"

#include <cmath>

namespace glomeran {

namespace {

double piValue = 0.0;

// The first of the program-wide objects: PI, SphereArray, ClusterTable.
struct PiInitializer {
    PiInitializer() { piValue = 2.0 * std::acos(0.0); }
} piInitializer __attribute__((init_priority(101)));

} // namespace

const double& PI = piValue;

const FfcFit FFC_FIT[12] = {
    {-1.0, 0.0, 0.0}, // d = 0: unknown
    {-1.0, 0.0, 0.0}, // d = 1: the upper reference curve instead
    {1.1282, 1.96, -0.734},    {0.3416, 0.738, -0.462},    {0.13, 0.614, -0.52},      {0.0543, 0.433, -0.56},
    {0.02346, 0.235, -0.534},  {0.0105, 0.122, -0.519},    {0.00481, 0.0714, -0.524}, {0.00227, 0.0489, -0.564},
    {0.00106, 0.0273, -0.567}, {0.000505, 0.0161, -0.588},
};

double ballVolume(int32_t d)
{
    double h = d * 0.5;
    const double c = std::pow(PI, static_cast<double>(static_cast<int32_t>(h)));
    double p = 1.0;
    do {
        p = p * h;
        h = h - 1.0;
    } while (h > 0.0);
    return c / p;
}

double fillingFactor(double r, int32_t N, float L, int32_t d)
{
    return (ballVolume(d) * (N / std::pow(static_cast<double>(L), d))) * std::pow(r, d);
}

double radiusForFillingFactor(double eta, int32_t N, float L, int32_t d)
{
    const double q = N / std::pow(static_cast<double>(L), d);
    const double a = eta / q;
    const double b = a / ballVolume(d);
    return std::pow(b, 1.0 / d);
}

double ffc(int32_t N, int32_t d)
{
    if (d == 1)
        return upperFillingFactor(N, 1);
    // Dimensions beyond the table have no fit.
    if (d < 0 || d > 11 || FFC_FIT[d].ffcInfinity == UNKNOWN)
        return UNKNOWN;
    const FfcFit& row = FFC_FIT[d];
    return std::pow(static_cast<double>(N), row.exponent) * row.amplitude + row.ffcInfinity;
}

double ffcOrDefault(int32_t N, int32_t d)
{
    const double x = ffc(N, d);
    if (x == UNKNOWN)
        return std::pow(0.5, d);
    return x;
}

double upperFillingFactor(int32_t N, int32_t d)
{
    const double lg = std::log10(static_cast<double>(N));
    if (d == 1)
        return lg * 2.31157 + 0.4886;
    if (d == 2)
        return lg * 0.46472 + 1.18622;
    if (d <= 0)
        return UNKNOWN;
    return std::pow(0.74046, d) * (lg * 0.69157 + 1.91307);
}

double criticalRadius(int32_t N, float L, int32_t d)
{
    const double x = ffc(N, d);
    if (x == UNKNOWN)
        return UNKNOWN;
    return radiusForFillingFactor(x, N, L, d);
}

} // namespace glomeran
