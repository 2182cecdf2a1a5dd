// Research runs of glomeran-batch through the program itself: series that
// can be cut anywhere, threads that change nothing but the times, shards
// merged back, the files of a run, progress on a terminal.

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "batch_tables.h"
#include "model/params.h"
#include "support/child.h"
#include "support/scratch_dir.h"

using namespace glomeran;

namespace {

ProgramRun batch(const std::vector<std::string>& args)
{
    return runProgram(GLOMERAN_BATCH_BINARY, args);
}

// Runs a shell command line with the tool's path as $B.
ProgramRun shell(const std::string& script)
{
    // The macro has to be a string literal, for the compiler joins it to the text on both sides.
    return runProgram("/bin/bash", {"-c", "B='" GLOMERAN_BATCH_BINARY "'; " + script});
}

std::vector<std::string> linesOf(const std::string& text)
{
    // A closing line feed must give no empty last line: the tests below take size() as the heading
    // plus the rows.
    return splitText(text, '\n');
}

TEST(BatchResearch, ALaterFirstPassRepeatsTheRowsOfTheWholeSeries)
{
    for (const char* generator : {"classic", "mt19937_64"})
        for (const char* kind : {"--summary", "--thresholds"}) {
            std::vector<std::string> common = {"--spheres", "700", "--generator", generator, "--seed", "99"};
            if (std::string(kind) == "--thresholds")
                common.push_back(kind);
            else
                common.insert(common.end(), {"--radius-factor", "0.9,1.1"});
            // The whole series has passes 1 to 9, the tail starts at 5 and has 5, so both end with
            // pass 9.
            std::vector<std::string> whole = common;
            whole.insert(whole.end(), {"--throws", "9"});
            std::vector<std::string> tail = common;
            tail.insert(tail.end(), {"--first-pass", "5", "--throws", "5"});
            const ProgramRun a = batch(whole);
            const ProgramRun b = batch(tail);
            ASSERT_EQ(a.exitCode, 0) << a.err;
            ASSERT_EQ(b.exitCode, 0) << b.err;
            const std::vector<std::string> la = linesOf(withoutTimings(a.out));
            const std::vector<std::string> lb = linesOf(withoutTimings(b.out));
            // One row per pass for thresholds, otherwise one for each of the two radii.
            const size_t perPass = std::string(kind) == "--thresholds" ? 1 : 2;
            ASSERT_EQ(la.size(), 1 + 9 * perPass);
            ASSERT_EQ(lb.size(), 1 + 5 * perPass);
            EXPECT_EQ(lb[0], la[0]);
            // Four passes come before the tail. With two radii, row 1 of the tail is row 1 + 4 * 2
            // = 9 of the whole, the first of pass 5.
            for (size_t i = 1; i < lb.size(); ++i)
                EXPECT_EQ(lb[i], la[i + 4 * perPass]) << generator << " " << kind << " row " << i;
        }
}

TEST(BatchResearch, ThreadsChangeNothingButTheTimes)
{
    const std::vector<std::vector<std::string>> runs = {
        {"--spheres", "3000", "--throws", "40", "--radius-factor", "0.8:1.2:0.2"},
        {"--spheres", "3000", "--throws", "40", "--boundary", "periodic", "--generator", "mt19937_64", "--eta",
         "0.3,0.34"},
        {"--spheres", "3000", "--throws", "40", "--thresholds"},
        {"--spheres", "3000", "--throws", "40", "--thresholds", "--boundary", "periodic", "--summary"},
    };
    // args is a copy, so --jobs is added for the second run only. 40 passes do not divide evenly
    // among 7 threads.
    for (std::vector<std::string> args : runs) {
        const ProgramRun one = batch(args);
        args.insert(args.end(), {"--jobs", "7"});
        const ProgramRun seven = batch(args);
        ASSERT_EQ(one.exitCode, 0) << one.err;
        ASSERT_EQ(seven.exitCode, 0) << seven.err;
        EXPECT_EQ(withoutTimings(seven.out), withoutTimings(one.out)) << args[5];
        EXPECT_EQ(seven.err, "");
    }
}

// The smallest radius at which a pass spans, read back from its row, is
// where the count of that pass starts to span.
TEST(BatchResearch, ThresholdRowsAgreeWithCountsOfTheSamePass)
{
    for (const char* boundary : {"free", "periodic"}) {
        const ProgramRun t = batch({"--spheres", "4000", "--boundary", boundary, "--thresholds", "--first-pass", "3"});
        ASSERT_EQ(t.exitCode, 0) << t.err;
        const std::vector<std::string> f = splitText(linesOf(t.out).at(1), '\t');
        for (int k = 0; k < 3; ++k) {
            // In a thresholds row the three directions checked here start at column 5, in a row of
            // counts at column 7.
            const double r = std::strtod(f[5 + static_cast<size_t>(k)].c_str(), nullptr);
            char radii[96];
            // 17 significant digits bring a double back exactly, so the program gets these very
            // radii, one part in a million below and above the threshold. Two numbers of at most
            // 24 characters fit the buffer with room to spare.
            std::snprintf(radii, sizeof radii, "%.17g,%.17g", r * (1 - 1e-6), r * (1 + 1e-6));
            const ProgramRun c =
                batch({"--spheres", "4000", "--boundary", boundary, "--first-pass", "3", "--radius", radii});
            ASSERT_EQ(c.exitCode, 0) << c.err;
            const std::vector<std::string> rows = linesOf(c.out);
            ASSERT_EQ(rows.size(), 3u);
            // The rows follow the order of the radii given: just below the threshold nothing spans
            // in this direction, just above something does.
            EXPECT_EQ(splitText(rows[1], '\t')[7 + static_cast<size_t>(k)], "0") << boundary << " " << k;
            EXPECT_NE(splitText(rows[2], '\t')[7 + static_cast<size_t>(k)], "0") << boundary << " " << k;
        }
    }
}

// A study cut into four shards, run by GNU parallel, merges into what one
// run over all passes prints.
TEST(BatchResearch, ShardsRunByGnuParallelMergeIntoTheSummaryOfOneRun)
{
    if (system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "GNU parallel is not installed (scripts/deps.sh installs it)";
    ScratchDirectory scratch;
    for (const std::string study : {"--spheres 1500 --radius-factor 0.8:1.2:0.1 --boundary periodic",
                                    "--spheres 1500 --thresholds --generator mt19937_64"}) {
        // The four jobs begin at passes 1, 26, 51 and 76 with 25 each, which makes the 100 of the
        // whole run. The double quotes let the shell put in $B before parallel sees the command.
        // Shards of the study before are removed first, since the merge takes its files by
        // pattern.
        const ProgramRun shards =
            shell("cd '" + scratch.path + "' && rm -f shard-*.tsv && parallel --will-cite -j 4 \"$B " + study +
                  " --first-pass {} --throws 25 > shard-{}.tsv\" ::: 1 26 51 76 && $B --merge shard-*.tsv");
        const ProgramRun whole = shell("$B " + study + " --throws 100 --summary");
        ASSERT_EQ(shards.exitCode, 0) << shards.err;
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        // Compared without withoutTimings, so a summary must hold nothing that changes from run to
        // run.
        EXPECT_EQ(shards.out, whole.out) << study;
        // Five radii, or five directions.
        EXPECT_EQ(linesOf(whole.out).size(), 6u);
    }
}

TEST(BatchResearch, MergeRefusesWhatIsNotOneStudy)
{
    ScratchDirectory scratch;
    const std::string a = scratch.path + "/a.tsv";
    const std::string b = scratch.path + "/b.tsv";
    // a has passes 1 to 3 and b passes 3 and 4, so they overlap in one.
    ASSERT_EQ(
        shell("$B --spheres 300 --throws 3 > " + a + " && $B --spheres 300 --throws 2 --first-pass 3 > " + b).exitCode,
        0);
    // Pass 3 is in both.
    const ProgramRun repeated = batch({"--merge", a, b});
    EXPECT_EQ(repeated.exitCode, 2);
    EXPECT_EQ(repeated.out, "");
    EXPECT_EQ(repeated.err,
              "glomeran-batch: --merge: '" + b + "' repeats seed 4, pass 3, radius 0.06796521228681815\n");
    const ProgramRun missing = batch({"--merge", a, scratch.path + "/none.tsv"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "glomeran-batch: --merge: '" + scratch.path + "/none.tsv' cannot be read\n");
    // The last row without its last column.
    const std::string whole = fileContent(a);
    writeFile(b, whole.substr(0, whole.rfind('\t')) + "\n");
    const ProgramRun cut = batch({"--merge", a, b});
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_EQ(cut.err.rfind("glomeran-batch: --merge: '" + b + "', line 4, has 16 columns, not 17", 0), 0u) << cut.err;
}

TEST(BatchResearch, SizesAddUpToEverySphereOfEveryPass)
{
    ScratchDirectory scratch;
    const std::string sizes = scratch.path + "/sizes.tsv";
    // The larger radius is given first, so the order checked below is the program's sorting and
    // not that of the arguments.
    const ProgramRun run = batch({"--spheres", "2000", "--throws", "6", "--radius-factor", "1.3,0.7", "--boundary",
                                  "periodic", "--sizes", sizes, "--summary"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(fileContent(sizes));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "radius\tsize\tclusters");
    std::map<double, int64_t> spheres;
    std::map<double, int64_t> clusters;
    double lastRadius = 0.0;
    int64_t lastSize = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = splitText(lines[i], '\t');
        ASSERT_EQ(f.size(), 3u);
        const double r = std::strtod(f[0].c_str(), nullptr);
        const int64_t s = std::stoll(f[1]);
        const int64_t n = std::stoll(f[2]);
        // By increasing radius, then size.
        EXPECT_TRUE(r > lastRadius || (r == lastRadius && s > lastSize)) << lines[i];
        lastRadius = r;
        lastSize = s;
        // n clusters of s spheres hold s * n of them. Over six passes of 2000 spheres a radius
        // must come to 12000, with no sphere lost or counted twice.
        spheres[r] += s * n;
        clusters[r] += n;
    }
    ASSERT_EQ(spheres.size(), 2u);
    for (const auto& [r, n] : spheres)
        EXPECT_EQ(n, 2000 * 6) << r;
    // And the clusters are those the summary counts.
    const auto rows = linesOf(run.out);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        const std::vector<std::string> f = splitText(rows[i], '\t');
        const double r = std::strtod(f[2].c_str(), nullptr);
        // Column 21 is the mean number per pass, so times 6 it is the total of the sizes file. The
        // lookup needs the radius to read back as the same double from both tables: an unknown key
        // would be inserted with 0.
        EXPECT_DOUBLE_EQ(std::strtod(f[21].c_str(), nullptr) * 6, static_cast<double>(clusters[r]));
    }
}

TEST(BatchResearch, PeriodicLabelsNumberClustersByTheirFirstSphere)
{
    ScratchDirectory scratch;
    const std::string labels = scratch.path + "/labels.tsv";
    const ProgramRun run = batch({"--spheres", "3000", "--boundary", "periodic", "--generator", "mt19937_64",
                                  "--radius-factor", "1", "--labels", labels});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(fileContent(labels));
    ASSERT_EQ(lines.size(), 3001u);
    // next is the lowest number not yet given. Labels 1, 1, 2, 1, 3 raise it to 4; 1, 3 fails at
    // the second row, as 3 is above the expected 2.
    int next = 1;
    std::map<int, int> members;
    std::map<int, int> size;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = splitText(lines[i], '\t');
        ASSERT_EQ(f.size(), 6u);
        for (int k = 1; k <= 3; ++k) {
            const double x = std::strtod(f[static_cast<size_t>(k)].c_str(), nullptr);
            EXPECT_TRUE(x >= 0.0 && x < 1.0) << lines[i];
        }
        const int c = std::stoi(f[4]);
        EXPECT_LE(c, next) << "a cluster is numbered before its first sphere";
        if (c == next)
            ++next;
        ++members[c];
        // The size stands in every row of a cluster; the last one read is kept and compared below
        // with the rows counted in members.
        size[c] = std::stoi(f[5]);
    }
    for (const auto& [c, n] : members)
        EXPECT_EQ(size[c], n) << c;
    // As many clusters as the row counts.
    EXPECT_EQ(std::to_string(next - 1), splitText(linesOf(run.out).at(1), '\t')[5]);
}

TEST(BatchResearch, ProgressOnATerminalOnlyAndClearedAtTheEnd)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    for (bool quiet : {false, true}) {
        std::vector<std::string> args = {"--spheres", "20000", "--throws", "150", "--summary"};
        if (quiet)
            args.push_back("--quiet");
        // Only standard error is moved to the terminal; standard output still goes to runProgram.
        // The terminal is read after the run has ended, so what is shown must fit its buffer, or
        // the run would block.
        const ProgramRun run = runProgram(GLOMERAN_BATCH_BINARY, args, [slave] { dup2(slave, 2); });
        ASSERT_EQ(run.exitCode, 0);
        std::string shown;
        char buffer[4096];
        // What the run left on the terminal, without waiting for more.
        while (true) {
            // select may change both the set and the time, so they are made anew in each turn. The
            // test holds the slave end open too, so read would wait forever once the terminal is
            // empty; 0.2 s without data ends the loop.
            fd_set set;
            FD_ZERO(&set);
            FD_SET(master, &set);
            timeval none{0, 200000};
            if (select(master + 1, &set, nullptr, nullptr, &none) <= 0)
                break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, static_cast<size_t>(n));
        }
        if (quiet) {
            EXPECT_EQ(shown, "");
            continue;
        }
        ASSERT_NE(shown.find("\rglomeran-batch: "), std::string::npos) << shown;
        EXPECT_NE(shown.find(" of 150 passes"), std::string::npos) << shown;
        // Cleared at the end: the last thing written erases the line.
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << shown;
    }
    close(master);
    close(slave);
}

// Wrong research arguments through the program: one line, nothing on
// standard output, status 2, and no file left behind.
TEST(BatchResearch, WrongArgumentsLeaveNothingBehind)
{
    ScratchDirectory scratch;
    const std::string labels = scratch.path + "/labels.tsv";
    const std::string sizes = scratch.path + "/sizes.tsv";
    // Several cases name an output file that could be written and fail on another argument, so a
    // file created before all arguments are checked would be found at the end of the round.
    const std::vector<std::vector<std::string>> cases = {
        {"--labels", labels, "--sizes", sizes, "--radius-factor", "1:0.5:0.1"},
        {"--labels", labels, "--thresholds"},
        {"--sizes", sizes, "--spheres", "160000", "--first-pass", "5000"},
        {"--sizes", sizes, "--eta", "nan"},
        {"--labels", labels, "--jobs", "300"},
        {"--sizes", scratch.path + "/missing/sizes.tsv"},
        {"--merge", scratch.path},
    };
    for (const auto& args : cases) {
        const ProgramRun run = batch(args);
        EXPECT_EQ(run.exitCode, 2) << args.back() << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("glomeran-batch: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(directoryEntries(scratch.path), std::vector<std::string>{});
    }
}

} // namespace
