#include "research/summary.h"

#include <cmath>

#include "research/tables.h"

namespace glomeran {

namespace {

double ratio(unsigned __int128 a, unsigned __int128 b)
{
    return b == 0 ? std::nan("") : static_cast<double>(a) / static_cast<double>(b);
}

struct Spread {
    double mean = 0.0;
    double sd = 0.0;
    double se = 0.0;
};

// Sample statistics in the order given (two passes over the values).
Spread spreadOf(const std::vector<double>& v)
{
    Spread s;
    const auto n = static_cast<double>(v.size());
    double sum = 0.0;
    for (double x : v)
        sum += x;
    s.mean = sum / n;
    double squares = 0.0;
    for (double x : v)
        squares += (x - s.mean) * (x - s.mean);
    s.sd = v.size() > 1 ? std::sqrt(squares / (n - 1.0)) : std::nan("");
    s.se = s.sd / std::sqrt(n);
    return s;
}

} // namespace

Interval wilsonInterval(uint64_t hits, uint64_t trials)
{
    const auto n = static_cast<double>(trials);
    const double p = static_cast<double>(hits) / n;
    const double z2 = WILSON_Z * WILSON_Z;
    const double denominator = 1.0 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / denominator;
    const double half = WILSON_Z * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / denominator;
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

CountTally& tallyOf(CountSummary& summary, double radius)
{
    for (CountTally& t : summary.radii)
        if (t.radius == radius)
            return t;
    summary.radii.push_back({});
    summary.radii.back().radius = radius;
    return summary.radii.back();
}

void addCount(CountTally& tally, const ClusterCount& count)
{
    ++tally.passes;
    bool any = false;
    bool all = true;
    for (int32_t k = 0; k < 3; ++k) {
        const bool spans = count.spanning[k] > 0;
        tally.spanned[k] += spans;
        any = any || spans;
        all = all && spans;
    }
    tally.spanned[3] += any;
    tally.spanned[4] += all;
    tally.clusters += static_cast<unsigned>(count.clusters);
    tally.biggest += static_cast<unsigned>(count.biggest);
    tally.secondMoment += count.secondMoment;
}

std::string countSummaryHeader()
{
    std::string h = "spheres\tboundary\tradius\tfilling_factor\tcovered_fraction\tpasses";
    for (const char* d : DIRECTION_NAMES)
        h += std::string("\tp_") + d + "\tp_" + d + "_low\tp_" + d + "_high";
    return h + "\tmean_clusters\tmean_biggest\tmean_cluster_size\tbiggest_fraction\n";
}

std::string formatCountSummary(const CountSummary& summary)
{
    std::string out = countSummaryHeader();
    const int32_t N = summary.spheres;
    for (const CountTally& t : summary.radii) {
        out += std::to_string(N) + "\t" + std::string(boundaryName(summary.boundary)) + "\t" + formatReal(t.radius) +
               "\t" + formatReal(reducedDensity(t.radius, N)) + "\t" + formatReal(coveredFraction(t.radius, N)) + "\t" +
               std::to_string(t.passes);
        for (int32_t d = 0; d < SUMMARY_DIRECTIONS; ++d) {
            const Interval w = wilsonInterval(t.spanned[d], t.passes);
            out += "\t" + formatReal(ratio(t.spanned[d], t.passes)) + "\t" + formatReal(w.low) + "\t" +
                   formatReal(w.high);
        }
        // Every cluster but the biggest of each pass holds N - biggest spheres.
        const unsigned __int128 rest = static_cast<unsigned __int128>(N) * t.passes - t.biggest;
        out += "\t" + formatReal(ratio(t.clusters, t.passes)) + "\t" + formatReal(ratio(t.biggest, t.passes)) + "\t" +
               formatReal(ratio(t.secondMoment, rest)) + "\t" +
               formatReal(ratio(t.biggest, static_cast<unsigned __int128>(N) * t.passes)) + "\n";
    }
    return out;
}

void addThresholds(ThresholdSummary& summary, const Thresholds& t)
{
    summary.radii[0].push_back(t.radius[0]);
    summary.radii[1].push_back(t.radius[1]);
    summary.radii[2].push_back(t.radius[2]);
    summary.radii[3].push_back(t.any());
    summary.radii[4].push_back(t.all());
}

std::string thresholdSummaryHeader()
{
    return "spheres\tboundary\tdirection\tpasses\tmean_radius\tsd_radius\tse_radius\tmean_filling_factor\t"
           "se_filling_factor\n";
}

std::string formatThresholdSummary(const ThresholdSummary& summary)
{
    std::string out = thresholdSummaryHeader();
    const int32_t N = summary.spheres;
    for (int32_t d = 0; d < SUMMARY_DIRECTIONS; ++d) {
        const std::vector<double>& r = summary.radii[d];
        std::vector<double> eta;
        eta.reserve(r.size());
        for (double x : r)
            eta.push_back(reducedDensity(x, N));
        const Spread sr = spreadOf(r);
        const Spread se = spreadOf(eta);
        out += std::to_string(N) + "\t" + std::string(boundaryName(summary.boundary)) + "\t" + DIRECTION_NAMES[d] +
               "\t" + std::to_string(r.size()) + "\t" + formatReal(sr.mean) + "\t" + formatReal(sr.sd) + "\t" +
               formatReal(sr.se) + "\t" + formatReal(se.mean) + "\t" + formatReal(se.se) + "\n";
    }
    return out;
}

} // namespace glomeran
