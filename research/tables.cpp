#include "research/tables.h"

#include <cmath>
#include <cstdio>

#include "model/depth.h"
#include "model/params.h"

namespace glomeran {

double reducedDensity(double R, int32_t N)
{
    return fillingFactor(R, N, 1.0f, 3);
}

double coveredFraction(double R, int32_t N)
{
    return -std::expm1(-reducedDensity(R, N));
}

std::string formatReal(double x)
{
    if (std::isnan(x))
        return "nan";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

std::string passHeader()
{
    return "pass\tspheres\tradius\tfilling_factor\tdepth\tclusters\tbiggest\tspanning_x\tspanning_y\tspanning_z\t"
           "count_ms\tcovered_fraction\tpass_ms\tseed\tgenerator\tboundary\tsecond_moment\n";
}

std::string passRow(const RunPlan& plan, uint64_t pass, const RowResult& row)
{
    const int32_t N = plan.spheres;
    const ClusterCount& c = row.count;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%llu\t%d\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\t%s\t%.2f\t%u\t%s\t%s\t%llu\n",
                  static_cast<unsigned long long>(pass), N, formatReal(row.radius).c_str(),
                  formatReal(reducedDensity(row.radius, N)).c_str(), subdivisionDepth(3, N, row.radius), c.clusters,
                  c.biggest, c.spanning[0], c.spanning[1], c.spanning[2], row.countMs,
                  formatReal(coveredFraction(row.radius, N)).c_str(), row.passMs, plan.seed,
                  std::string(generatorName(plan.generator)).c_str(), std::string(boundaryName(plan.boundary)).c_str(),
                  static_cast<unsigned long long>(c.secondMoment));
    return buffer;
}

std::string thresholdHeader()
{
    return "pass\tspheres\tseed\tgenerator\tboundary\tradius_x\tradius_y\tradius_z\tradius_any\tradius_all\tpass_ms\n";
}

std::string thresholdRow(const RunPlan& plan, const PassResult& result)
{
    const Thresholds& t = result.thresholds;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%llu\t%d\t%u\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%.2f\n",
                  static_cast<unsigned long long>(result.pass), plan.spheres, plan.seed,
                  std::string(generatorName(plan.generator)).c_str(), std::string(boundaryName(plan.boundary)).c_str(),
                  formatReal(t.radius[0]).c_str(), formatReal(t.radius[1]).c_str(), formatReal(t.radius[2]).c_str(),
                  formatReal(t.any()).c_str(), formatReal(t.all()).c_str(), result.passMs);
    return buffer;
}

std::string labelsHeader()
{
    return "sphere\tx\ty\tz\tcluster\tcluster_size\n";
}

std::string sizesHeader()
{
    return "radius\tsize\tclusters\n";
}

} // namespace glomeran
