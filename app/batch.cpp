// glomeran-batch: the counting run of the viewer without a window, for batch
// experiments. Same model, count and spanning detection as the viewer.

#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/batch_options.h"
#include "app/batch_picture.h"
#include "app/row_output.h"
#include "clusters/cluster_table.h"
#include "clusters/count_pass.h"
#include "model/params.h"
#include "model/random.h"
#include "model/sphere.h"
#include "spanning/spanning.h"

namespace {

constexpr const char* PROGRAM = "glomeran-batch";

int argumentError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    return 2;
}

int32_t spanningCount(const Cluster* table, int32_t K, int32_t k)
{
    int32_t count = 0;
    for (int32_t i = 1; i <= K; ++i)
        if (table[i].dirbits & (1 << (k - 1)))
            ++count;
    return count;
}

int run(const BatchOptions& options)
{
    // The configuration the viewer has after "Initialize".
    resetCentres(SphereArray, 0, MAX_SPHERES, 3);
    seedGenerator(4);
    throwSpheres(SphereArray, 1, MAX_SPHERES);

    const int32_t N = options.spheres;
    const double R = options.radiusFactor * criticalRadius(N, 1.0f, 3);
    setRadii(SphereArray, 1, N, R);
    const double phi = fillingFactor(R, N, 1.0f, 3);
    IndexList all;
    appendRange(all, N);

    // Every row checked: a reader that went away stops the run.
    RowOutput rows;
    if (!writeRow(rows, "pass\tspheres\tradius\tfilling_factor\tdepth\tclusters\tbiggest\t"
                        "spanning_x\tspanning_y\tspanning_z\tcount_ms\n") ||
        !flushRows(rows))
        return rowFailure(rows, PROGRAM);
    int32_t biggest = 0;
    for (int32_t pass = 1; pass <= options.throws; ++pass) {
        if (pass > 1)
            throwSpheres(SphereArray, 1, N);
        const auto start = std::chrono::steady_clock::now();
        const CountResult count = countSpheres(SphereArray, all, ClusterTable, N, R);
        const auto stop = std::chrono::steady_clock::now();
        markSpanningInUnitCube(SphereArray, all, ClusterTable, N, R);
        biggest = count.biggest;
        const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
        if (!writeRow(rows, "%d\t%d\t%.17g\t%.17g\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\n", pass, N, R, phi,
                      count.depth, count.clusters, count.biggest, spanningCount(ClusterTable, count.clusters, 1),
                      spanningCount(ClusterTable, count.clusters, 2),
                      spanningCount(ClusterTable, count.clusters, 3), ms) ||
            !flushRows(rows))
            return rowFailure(rows, PROGRAM);
    }

    if (options.labels) {
        if (!writeRow(rows, "\nsphere\tx\ty\tz\tcluster\tcluster_size\n"))
            return rowFailure(rows, PROGRAM);
        for (int32_t s = 1; s <= N; ++s) {
            const Sphere& sphere = SphereArray[s];
            if (!writeRow(rows, "%d\t%.9g\t%.9g\t%.9g\t%d\t%d\n", s, static_cast<double>(sphere.c[0]),
                          static_cast<double>(sphere.c[1]), static_cast<double>(sphere.c[2]), sphere.clno,
                          sphere.clsize))
                return rowFailure(rows, PROGRAM);
        }
    }
    if (!options.picture.empty()) {
        if (!flushRows(rows))
            return rowFailure(rows, PROGRAM);
        const std::string problem = writePicture(options, biggest);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", PROGRAM, problem.c_str());
            return 1;
        }
    }
    return flushRows(rows) ? 0 : rowFailure(rows, PROGRAM);
}

} // namespace

int main(int argc, char** argv)
{
    fillClosedStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseOutcome parsed = parseBatchOptions(args);
    if (parsed.status == ParseStatus::Error)
        return argumentError(parsed.error);
    if (parsed.status == ParseStatus::Help) {
        std::fputs(batchUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!parsed.options.picture.empty()) {
        const std::string problem = checkPictureTarget(parsed.options.picture);
        if (!problem.empty())
            return argumentError(problem);
    }
    try {
        return run(parsed.options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: not enough memory for the count of %d spheres\n", PROGRAM,
                     parsed.options.spheres);
        return 1;
    }
}
