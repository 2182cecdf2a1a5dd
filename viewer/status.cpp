#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "viewer/viewer.h"

namespace glomeran {

namespace {

// Drops the zeros that end the fraction; the point itself stays.
std::string trimFraction(const std::string& digits)
{
    const size_t point = digits.find('.');
    if (point == std::string::npos)
        return digits;
    size_t end = digits.size();
    while (end > point + 1 && digits[end - 1] == '0')
        --end;
    return digits.substr(0, end);
}

} // namespace

std::string formatFactor(double value)
{
    char buffer[64];
    if (!std::isfinite(value)) {
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }
    // The exponent after rounding to nine significant digits decides the
    // notation, as it does for 9.999999999 (which becomes 10.).
    std::snprintf(buffer, sizeof buffer, "%.8e", value);
    const std::string scientific = buffer;
    const size_t e = scientific.find('e');
    const int exponent = value == 0.0 ? 0 : std::atoi(scientific.c_str() + e + 1);
    if (exponent >= -1 && exponent <= 8) {
        std::snprintf(buffer, sizeof buffer, "%#.*f", 8 - exponent, value);
        return trimFraction(buffer);
    }
    std::snprintf(buffer, sizeof buffer, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return trimFraction(scientific.substr(0, e)) + "e" + buffer;
}

std::vector<std::string> statusLines(const Settings& settings)
{
    if (settings.numSpheres == 0)
        return {"not initialized yet!"};
    return {"number of spheres N= " + std::to_string(settings.numSpheres),
            "radius of sphere R= " + formatFactor(settings.radiusFactor),
            "drawn radius=" + formatFactor(settings.drawRadiusFactor)};
}

} // namespace glomeran
