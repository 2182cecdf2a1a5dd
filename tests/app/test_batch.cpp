#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch_tables.h"
#include "clusters/cluster_table.h"
#include "clusters/count_pass.h"
#include "model/params.h"
#include "model/random.h"
#include "model/sphere.h"
#include "support/child.h"
#include "support/memory_limit.h"
#include "support/model_test.h"
#include "support/reference_count.h"
#include "support/scratch_dir.h"
#include "test_window_process.h"

using namespace glomeran;

namespace {

using BatchTool = ModelTest;

using BatchRun = ProgramRun;

// Runs the batch tool with the given arguments and collects both streams.
BatchRun runBatch(const std::vector<std::string>& args)
{
    return runProgram(GLOMERAN_BATCH_BINARY, args);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    return splitText(text, separator);
}

std::string format(const char* pattern, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

const char* const HEADER = "pass\tspheres\tradius\tfilling_factor\tdepth\tclusters\tbiggest\t"
                           "spanning_x\tspanning_y\tspanning_z\tcount_ms\tcovered_fraction\tpass_ms\tseed\t"
                           "generator\tboundary\tsecond_moment";

// The viewer's configuration after "Initialize", counted in this process.
struct Expected {
    int32_t depth = 0;
    int32_t clusters = 0;
    int32_t biggest = 0;
    size_t spanning[3] = {0, 0, 0};
    uint64_t secondMoment = 0; // over every cluster but one biggest
};

Expected countHere(const ModelContext& model, int32_t n, double R)
{
    Expected e;
    IndexList all;
    appendRange(all, n);
    const CountResult count = countSpheres(model, all, n, R);
    e.depth = count.depth;
    e.clusters = count.clusters;
    e.biggest = count.biggest;
    const ReferencePartition ref = referenceCount(model.spheres, n);
    EXPECT_EQ(ref.clusters, count.clusters);
    EXPECT_EQ(ref.biggest, count.biggest);
    const auto spanning = referenceSpanning(model.spheres, n, R, ref);
    for (int k = 0; k < 3; ++k)
        e.spanning[k] = spanning[k].size();
    // Each cluster once, at its smallest sphere.
    for (int32_t s = 1; s <= n; ++s)
        if (ref.smallest[s] == s)
            e.secondMoment += static_cast<uint64_t>(ref.size[s]) * static_cast<uint64_t>(ref.size[s]);
    e.secondMoment -= static_cast<uint64_t>(ref.biggest) * static_cast<uint64_t>(ref.biggest);
    return e;
}

void initializeHere(const ModelContext& model, int32_t n, double R)
{
    resetCentres(model.spheres, 0, MAX_SPHERES, 3);
    seedGenerator(4);
    throwSpheres(model.spheres, 1, MAX_SPHERES);
    setRadii(model.spheres, 1, n, R);
}

void expectRow(const std::string& line, int pass, int32_t n, double R, const Expected& e)
{
    const std::vector<std::string> f = split(line, '\t');
    ASSERT_EQ(f.size(), 17u) << line;
    EXPECT_EQ(f[0], std::to_string(pass));
    EXPECT_EQ(f[1], std::to_string(n));
    EXPECT_EQ(f[2], format("%.17g", R));
    EXPECT_EQ(std::strtod(f[2].c_str(), nullptr), R);
    EXPECT_EQ(f[3], format("%.17g", fillingFactor(R, n, 1.0f, 3)));
    EXPECT_EQ(f[4], std::to_string(e.depth));
    EXPECT_EQ(f[5], std::to_string(e.clusters));
    EXPECT_EQ(f[6], std::to_string(e.biggest));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f[7 + k], std::to_string(e.spanning[k]));
    // Milliseconds with two decimals.
    for (const std::string& ms : {f[10], f[12]}) {
        ASSERT_GE(ms.size(), 4u);
        EXPECT_EQ(ms[ms.size() - 3], '.') << ms;
        EXPECT_GE(std::strtod(ms.c_str(), nullptr), 0.0);
    }
    EXPECT_NEAR(std::strtod(f[11].c_str(), nullptr), 1.0 - std::exp(-fillingFactor(R, n, 1.0f, 3)), 1e-15);
    EXPECT_EQ(f[13], "4");
    EXPECT_EQ(f[14], "classic");
    EXPECT_EQ(f[15], "free");
    EXPECT_EQ(f[16], std::to_string(e.secondMoment));
}

TEST_F(BatchTool, DefaultRunCountsTheInitializedSpheres)
{
    const BatchRun run = runBatch({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = split(run.out, '\n');
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], HEADER);
    EXPECT_EQ(run.out.back(), '\n');

    const int32_t n = 2500;
    const double R = criticalRadius(n, 1.0f, 3);
    initializeHere(model, n, R);
    const Expected e = countHere(model, n, R);
    expectRow(lines[1], 1, n, R, e);
    // The numbers of this configuration, as the viewer shows it after
    // "Initialize"; they change only if the model or the count changes.
    EXPECT_EQ(split(lines[1], '\t')[2], "0.03255977542817997");
    EXPECT_EQ(e.depth, 5);
    EXPECT_EQ(e.clusters, 391);
    EXPECT_EQ(e.biggest, 1171);
    EXPECT_EQ(e.spanning[0] + e.spanning[1] + e.spanning[2], 3u);
}

TEST_F(BatchTool, FurtherPassesThrowFromTheContinuingGenerator)
{
    const int32_t n = 625;
    const double factor = 1.2;
    const BatchRun run = runBatch({"--spheres", "625", "--radius-factor", "1.2", "--throws", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = split(run.out, '\n');
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], HEADER);
    const double R = factor * criticalRadius(n, 1.0f, 3);
    initializeHere(model, n, R);
    for (int pass = 1; pass <= 3; ++pass) {
        if (pass > 1)
            throwSpheres(model.spheres, 1, n);
        expectRow(lines[pass], pass, n, R, countHere(model, n, R));
    }
}

TEST_F(BatchTool, LabelsOfTheLastPassGoIntoTheirFile)
{
    ScratchDirectory scratch;
    const std::string labels = scratch.path + "/labels.tsv";
    const int32_t n = 312;
    const BatchRun run = runBatch({"--spheres", "100", "--labels", labels, "--throws", "2", "--spheres", "312"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard output holds one table only.
    EXPECT_EQ(split(run.out, '\n').size(), 3u) << run.out;
    const std::vector<std::string> lines = split(fileContent(labels), '\n');
    ASSERT_EQ(lines.size(), 1u + n);
    EXPECT_EQ(lines[0], "sphere\tx\ty\tz\tcluster\tcluster_size");

    const double R = criticalRadius(n, 1.0f, 3);
    initializeHere(model, n, R);
    throwSpheres(model.spheres, 1, n);
    countHere(model, n, R);
    for (int32_t s = 1; s <= n; ++s) {
        const std::vector<std::string> f = split(lines[static_cast<size_t>(s)], '\t');
        ASSERT_EQ(f.size(), 6u) << lines[static_cast<size_t>(s)];
        EXPECT_EQ(f[0], std::to_string(s));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(f[1 + k], format("%.9g", model.spheres[s].c[k]));
            EXPECT_EQ(std::strtof(f[1 + k].c_str(), nullptr), model.spheres[s].c[k]);
        }
        // The viewer's own numbering.
        EXPECT_EQ(f[4], std::to_string(model.spheres[s].clno));
        EXPECT_EQ(f[5], std::to_string(model.spheres[s].clsize));
    }
}

TEST_F(BatchTool, Help)
{
    const BatchRun run = runBatch({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: glomeran-batch", 0), 0u) << run.out;
}

TEST_F(BatchTool, BadArgumentsGiveOneLineAndStatusTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"extra"},
        {"--spheres"},
        {"--throws"},
        {"--spheres", "abc"},
        {"--spheres", "12abc"},
        {"--spheres", "-3"},
        {"--spheres", "0"},
        {"--spheres", "160001"},
        {"--throws", "0"},
        {"--throws", "-1"},
        {"--throws", "1000001"},
        {"--radius-factor", "0"},
        {"--radius-factor", "-0.5"},
        {"--radius-factor", "10.5"},
        {"--radius-factor", "nan"},
        {"--radius-factor", "inf"},
        {"--radius-factor", "1,,5"},
        {"--labels"},
        {"--box", "0x600"},
        {"--views", "show1,show8"},
        {"--spheres", "2500", "--labels", "--radius-factor"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        const BatchRun run = runBatch(args);
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.rfind("glomeran-batch: ", 0), 0u) << shown << run.err;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << run.err;
    }
}

// Runs the tool with SIGPIPE ignored, as some shells and Python do, reads
// the first bytes of its output and goes away.
Finished readAndGoAway(std::vector<std::string> args, size_t bytes)
{
    args.insert(args.begin(), GLOMERAN_BATCH_BINARY);
    // Ignored here, ignored in the child and after its exec.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    Spawned s = spawnProgram(args, {});
    std::signal(SIGPIPE, previous);
    size_t got = 0;
    pollfd p = {s.out, POLLIN, 0};
    while (got < bytes && poll(&p, 1, 10000) > 0) {
        char buffer[4096];
        const ssize_t n = read(s.out, buffer, std::min(sizeof buffer, bytes - got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // finish() reads on from s.out and closes it: an empty file stands in.
    close(s.out);
    s.out = open("/dev/null", O_RDONLY);
    // A limit against a hang only: a run that went on would take hours.
    return finish(s, std::chrono::seconds(60));
}

TEST_F(BatchTool, AReaderThatGoesAwayEndsTheRunWithoutAMessage)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--throws", "200000"},
        {"--spheres", "20000", "--throws", "30000", "--jobs", "4"},
    };
    for (const auto& args : cases) {
        const Finished run = readAndGoAway(args, 300);
        EXPECT_TRUE(run.exited) << args[0];
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
    }
}

TEST_F(BatchTool, OtherFailedWritesOfTheRowsAreReported)
{
    ScratchDirectory scratch;
    const std::string picture = scratch.path + "/run.png";
    struct Case {
        std::vector<std::string> args;
        const char* output; // opened as standard output; nullptr: closed
        std::string message;
    };
    const Case cases[] = {
        {{"--throws", "3"}, "/dev/full", "No space left on device"},
        {{"--summary", "--throws", "3"}, "/dev/full", "No space left on device"},
        {{"--picture", picture}, "/dev/full", "No space left on device"},
        // The picture's file must not take the place of standard output.
        {{"--picture", picture}, nullptr, "Bad file descriptor"},
        {{}, nullptr, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(GLOMERAN_BATCH_BINARY, c.args, [&c] {
            if (c.output)
                dup2(open(c.output, O_WRONLY), 1);
            else
                close(1);
        });
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.err, "glomeran-batch: cannot write the output: " + c.message + "\n");
        EXPECT_EQ(directoryEntries(scratch.path), std::vector<std::string>{});
    }
}

// Under limits of the address space from too little up to enough, the run
// ends with status 1 and one line naming what the memory was for, never
// with an abort, or at last with status 0; a picture is either whole or not
// there.
TEST_F(BatchTool, NotEnoughMemoryEndsWithOneLineAndStatusOne)
{
    SKIP_UNDER_ASAN();
    ScratchDirectory scratch;
    const std::string picture = scratch.path + "/run.png";
    const std::vector<std::string> args = {"--spheres",     "160000", "--radius-factor", "2",
                                           "--picture",     picture,  "--box",           "1500x1500",
                                           "--draw-radius", "0.05",   "--views",         "initialshow,show1,show6"};
    const std::string allowed[] = {
        "glomeran-batch: not enough memory for the count of 160000 spheres\n",
        "glomeran-batch: not enough memory for a picture of 1500x1500\n",
        "glomeran: not enough memory for the 160001 sphere records\n",
        "glomeran: not enough memory for the 160001 cluster table entries\n",
    };
    int lacking = 0;
    bool enough = false;
    for (rlim_t megabytes = 64; megabytes <= 512 && !enough; megabytes += 8) {
        const ProgramRun run = runProgram(GLOMERAN_BATCH_BINARY, args, [megabytes] {
            const rlimit limit{megabytes << 20, megabytes << 20};
            setrlimit(RLIMIT_AS, &limit);
        });
        const std::string where = std::to_string(megabytes) + " MB: " + run.err;
        EXPECT_EQ(run.signal, 0) << where;
        if (run.exitCode == 127) // the libraries could not even be loaded
            continue;
        if (run.exitCode == 0) {
            enough = true;
            EXPECT_EQ(run.err, "") << where;
            QImage image;
            EXPECT_TRUE(image.load(QString::fromStdString(picture), "PNG")) << where;
            EXPECT_EQ(image.size(), QSize(1500, 1500)) << where;
        } else {
            ++lacking;
            EXPECT_EQ(run.exitCode, 1) << where;
            EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), run.err), std::end(allowed)) << where;
        }
        EXPECT_LE(directoryEntries(scratch.path).size(), 1u) << where;
        std::remove(picture.c_str());
    }
    EXPECT_GT(lacking, 0);
    EXPECT_TRUE(enough);
}

} // namespace
