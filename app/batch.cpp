// glomeran-batch: research runs of the model without a window. A series of
// passes is thrown, counted at one or more radii (or swept for its critical
// radii) on several threads, and written as tab-separated tables, a summary,
// files of the last pass and its picture.

#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/batch_options.h"
#include "app/batch_picture.h"
#include "app/output_file.h"
#include "app/progress.h"
#include "app/quoted.h"
#include "app/row_output.h"
#include "clusters/count_pass.h"
#include "model/exit_status.h"
#include "model/params.h"
#include "model/sphere.h"
#include "platform/program_model.h"
#include "research/merge.h"
#include "research/run.h"
#include "research/summary.h"
#include "research/tables.h"
#include "spanning/spanning.h"

namespace glomeran {

namespace {

constexpr const char* PROGRAM = "glomeran-batch";

// Prints one line on standard error and returns the status for a wrong argument, so a caller can
// refuse and leave in one return statement.
int argumentError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    return EXIT_ARGUMENTS;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    return EXIT_FAILED;
}

// Takes over options that were already checked. The radii are converted here to lengths for this
// sphere count, in the order given, and plan.sizes is set only when --sizes names a file.
RunPlan planOf(const BatchOptions& o)
{
    RunPlan plan;
    plan.spheres = o.spheres;
    plan.generator = o.generator;
    plan.seed = o.seed;
    plan.firstPass = o.firstPass;
    plan.passes = static_cast<uint64_t>(o.throws);
    plan.boundary = o.boundary;
    plan.radii = radiiOf(o);
    plan.thresholds = o.thresholds;
    plan.sizes = !o.sizes.empty();
    plan.jobs = o.jobs;
    return plan;
}

// The viewer's count of the last pass in the program's own model, which the
// picture draws from; its numbers are the labels of free runs.
int32_t countAsTheViewer(const ModelContext& model, const std::vector<Centre>& centres, double R)
{
    const auto N = static_cast<int32_t>(centres.size());
    resetCentres(model.spheres, 0, MAX_SPHERES, 3);
    // Sphere numbers in the model start at 1, centres at index 0: centres[0] goes to spheres[1].
    // The caller must have checked that N is at most MAX_SPHERES; run does so before it calls.
    for (int32_t i = 0; i < N; ++i)
        for (int32_t k = 0; k < 3; ++k)
            model.spheres[i + 1].c.comp[k] = centres[static_cast<size_t>(i)].x[k];
    setRadii(model.spheres, 1, N, R);
    IndexList all;
    appendRange(all, N);
    const CountResult count = countSpheres(model, all, N, R);
    markSpanningInUnitCube(model.spheres, all, model.table, N, R);
    return count.biggest;
}

// --labels: the last pass at the last radius, read from the spheres the
// viewer counted if it did (viewerCounted not null).
std::string writeLabels(const BatchOptions& o, const RunPlan& plan, const std::vector<Centre>& centres,
                        const Sphere* viewerCounted)
{
    // The last radius in the order given, which need not be the largest: for --radius-factor
    // 1.2,0.8 it is the one at 0.8.
    const double R = plan.radii.back();
    std::vector<int32_t> cluster;
    std::vector<int32_t> size;
    if (viewerCounted) {
        for (int32_t s = 1; s <= plan.spheres; ++s) {
            cluster.push_back(viewerCounted[s].clno);
            size.push_back(viewerCounted[s].clsize);
        }
    } else {
        CountWorkspace ws;
        countClusters(centres, R, plan.boundary, ws);
        clusterLabels(ws, cluster, size);
    }
    OutputFile file;
    if (!openOutput(file, o.labels) || !writeOutput(file, labelsHeader()))
        return file.error;
    char line[128];
    for (size_t i = 0; i < centres.size(); ++i) {
        const Centre& c = centres[i];
        // Nine significant digits bring a float back exactly when the table is read. The longest
        // possible line has about 100 characters and fits the buffer.
        std::snprintf(line, sizeof line, "%zu\t%.9g\t%.9g\t%.9g\t%d\t%d\n", i + 1, static_cast<double>(c.x[0]),
                      static_cast<double>(c.x[1]), static_cast<double>(c.x[2]), cluster[i], size[i]);
        if (!writeOutput(file, line))
            return file.error;
    }
    return commitOutput(file) ? std::string() : file.error;
}

// --sizes: clusters of every size, summed over the passes, per radius.
using SizeTable = std::map<double, std::map<int32_t, int64_t>>;

// Both maps are sorted by key, so the rows come out by increasing radius and then by increasing
// size without a sort of their own. Returns an empty string on success, otherwise the file's
// error.
std::string writeSizes(const std::string& path, const SizeTable& sizes)
{
    OutputFile file;
    if (!openOutput(file, path) || !writeOutput(file, sizesHeader()))
        return file.error;
    for (const auto& [radius, counts] : sizes)
        for (const auto& [size, clusters] : counts)
            if (!writeOutput(file,
                             formatReal(radius) + "\t" + std::to_string(size) + "\t" + std::to_string(clusters) + "\n"))
                return file.error;
    return commitOutput(file) ? std::string() : file.error;
}

// Makes one summary from the tables of earlier runs. It is all or nothing: standard output stays
// empty unless mergeTables succeeds, and a table it refuses ends with the status of a wrong
// argument.
int merge(const BatchOptions& o)
{
    const MergeOutcome m = mergeTables(o.mergeFiles);
    if (!m.ok) {
        std::string where = quoted(o.mergeFiles[m.problem.file]);
        if (m.problem.line > 0)
            where += ", line " + std::to_string(m.problem.line) + ",";
        return argumentError("--merge: " + where + " " + m.problem.message);
    }
    RowOutput rows;
    if (!writeRow(rows, "%s", m.summary.c_str()) || !flushRows(rows))
        return rowFailure(rows, PROGRAM);
    return EXIT_OK;
}

// Computes the series and writes what was asked for in a fixed order: header, rows as passes
// arrive, summary, size file, then labels and picture. The first step that fails decides the exit
// status and the later ones are skipped; files completed before it stay in place.
int run(const BatchOptions& o)
{
    const RunPlan plan = planOf(o);
    RowOutput rows;
    if (!o.summary) {
        if (!writeRow(rows, "%s", (plan.thresholds ? thresholdHeader() : passHeader()).c_str()) || !flushRows(rows))
            return rowFailure(rows, PROGRAM);
    }

    CountSummary counts{plan.spheres, plan.boundary, {}};
    for (double R : plan.radii)
        tallyOf(counts, R);
    ThresholdSummary thresholds{plan.spheres, plan.boundary, {}};
    SizeTable sizes;
    Progress progress = startProgress(plan.passes, o.quiet);
    bool written = true;
    // The first callback takes in the result of one pass and returns false to end the series; the
    // second only reports progress. The size table has the radius as its key, so the clusters of
    // one radius add up over the passes.
    runPasses(
        plan,
        [&](PassResult& r) {
            if (plan.thresholds) {
                addThresholds(thresholds, r.thresholds);
                if (!o.summary)
                    written = writeRow(rows, "%s", thresholdRow(plan, r).c_str());
            } else {
                for (const RowResult& row : r.rows) {
                    addCount(tallyOf(counts, row.radius), row.count);
                    for (const SizeCount& s : row.sizes)
                        sizes[row.radius][s.size] += s.clusters;
                    if (!o.summary)
                        written = written && writeRow(rows, "%s", passRow(plan, r.pass, row).c_str());
                }
            }
            // Each pass reaches the reader at once; a reader that went
            // away ends the run.
            written = written && (o.summary || flushRows(rows));
            return written;
        },
        [&progress](uint64_t done) { updateProgress(progress, done); });
    clearProgress(progress);
    if (!written)
        return rowFailure(rows, PROGRAM);
    if (o.summary) {
        const std::string table = plan.thresholds ? formatThresholdSummary(thresholds) : formatCountSummary(counts);
        if (!writeRow(rows, "%s", table.c_str()) || !flushRows(rows))
            return rowFailure(rows, PROGRAM);
    }

    if (!o.sizes.empty())
        if (const std::string problem = writeSizes(o.sizes, sizes); !problem.empty())
            return failure(problem);
    if (!o.labels.empty() || !o.picture.empty()) {
        // The last pass once more, as the viewer counts it where it can.
        std::vector<Centre> last;
        // Passes are counted from firstPass, hence the minus 1: ten passes from pass 5 end at pass
        // 14. The pass can be thrown anew from its number, so its centres need not be kept during
        // the run.
        centresOfPass(plan, plan.firstPass + plan.passes - 1, last);
        const double R = plan.radii.back();
        // The viewer's count is used only for free boundaries and at most MAX_SPHERES spheres;
        // otherwise writeLabels counts for itself and biggest stays 0. A picture does not meet
        // that case, because checkTogether refuses it.
        const bool viewer = plan.boundary == Boundary::Free && plan.spheres <= MAX_SPHERES;
        const ModelContext model = programModel();
        const int32_t biggest = viewer ? countAsTheViewer(model, last, R) : 0;
        if (!o.labels.empty())
            if (const std::string problem = writeLabels(o, plan, last, viewer ? model.spheres : nullptr);
                !problem.empty())
                return failure(problem);
        // writePicture gets the radius as a multiple of the critical one, not as a length. It
        // draws from the model filled by countAsTheViewer, so it must come after that call.
        if (!o.picture.empty())
            if (const std::string problem = writePicture(o, model, R / criticalRadius(plan.spheres, 1.0f, 3), biggest);
                !problem.empty())
                return failure(problem);
    }
    return flushRows(rows) ? EXIT_OK : rowFailure(rows, PROGRAM);
}

} // namespace

int batchMain(int argc, char** argv)
{
    // Has to come before a file is opened: on POSIX systems a newly opened file takes the lowest
    // free descriptor, and rows meant for a closed standard output would land in it.
    fillClosedStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseOutcome parsed = parseBatchOptions(args);
    if (parsed.status == ParseStatus::Error)
        return argumentError(parsed.error);
    if (parsed.status == ParseStatus::Help) {
        RowOutput rows;
        if (!writeRow(rows, "%s", batchUsage().c_str()) || !flushRows(rows))
            return rowFailure(rows, PROGRAM);
        return EXIT_OK;
    }
    const BatchOptions& o = parsed.options;
    if (o.merge)
        return merge(o);
    // Every file is checked before anything is counted.
    if (!o.picture.empty())
        if (const std::string problem = checkPictureTarget(o.picture); !problem.empty())
            return argumentError(problem);
    for (const auto& [option, path] : {std::pair{"--labels", &o.labels}, std::pair{"--sizes", &o.sizes}})
        if (!path->empty())
            if (const std::string problem = checkOutputTarget(option, *path); !problem.empty())
                return argumentError(problem);
    try {
        return run(o);
    } catch (const std::bad_alloc&) {
        return failure("not enough memory for the count of " + std::to_string(o.spheres) + " spheres");
    }
}

} // namespace glomeran

int main(int argc, char** argv)
{
    return glomeran::batchMain(argc, argv);
}
