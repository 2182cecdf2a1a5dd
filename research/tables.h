#pragma once

// The tab-separated tables of research runs: one header line, then rows;
// numbers as C's printf writes them, doubles with 17 significant digits so
// that they read back exactly, "inf" and "nan" where a value is infinite or
// undefined (pandas and R read both).

#include <cstdint>
#include <string>

#include "research/run.h"

namespace glomeran {

// The reduced density eta = N (4/3) pi R^3 and the covered fraction
// 1 - exp(-eta) of N spheres of radius R in the unit cube.
double reducedDensity(double R, int32_t N);
double coveredFraction(double R, int32_t N);

// %.17g, but never "-nan".
std::string formatReal(double x);

// One row per pass and radius.
std::string passHeader();
std::string passRow(const RunPlan& plan, uint64_t pass, const RowResult& row);

// One row per pass.
std::string thresholdHeader();
std::string thresholdRow(const RunPlan& plan, const PassResult& result);

// Per-sphere table of one pass.
std::string labelsHeader();

// Cluster sizes summed over passes.
std::string sizesHeader();

} // namespace glomeran
