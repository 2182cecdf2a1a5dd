#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "model/params.h"
#include "research/merge.h"
#include "research/run.h"
#include "research/summary.h"
#include "research/tables.h"

using namespace glomeran;

namespace {

TEST(Summary, WilsonIntervalsOfKnownCases)
{
    struct Case {
        uint64_t hits, trials;
        double low, high;
    };
    // Published values of the 95 % Wilson score interval; at 0 and n hits
    // one end is z^2 / (n + z^2) from the other side.
    const double z2 = WILSON_Z * WILSON_Z;
    for (const Case& c : {Case{0, 10, 0.0, 0.27753}, Case{5, 10, 0.23659, 0.76341}, Case{10, 10, 0.72247, 1.0},
                          Case{0, 1000, 0.0, z2 / (1000 + z2)}, Case{1000, 1000, 1000 / (1000 + z2), 1.0}}) {
        const Interval w = wilsonInterval(c.hits, c.trials);
        EXPECT_NEAR(w.low, c.low, 5e-5) << c.hits << "/" << c.trials;
        EXPECT_NEAR(w.high, c.high, 5e-5) << c.hits << "/" << c.trials;
    }
    // k of n mirrors n - k of n, and every interval holds its estimate.
    for (uint64_t k = 0; k <= 37; ++k) {
        const Interval a = wilsonInterval(k, 37);
        const Interval b = wilsonInterval(37 - k, 37);
        EXPECT_NEAR(a.low, 1.0 - b.high, 1e-12) << k;
        EXPECT_LE(a.low, k / 37.0);
        EXPECT_GE(a.high, k / 37.0);
    }
}

// The fields of every row after the header.
std::vector<std::vector<std::string>> rowsOf(const std::string& table)
{
    std::vector<std::vector<std::string>> rows;
    size_t start = table.find('\n') + 1;
    while (start < table.size()) {
        const size_t end = table.find('\n', start);
        std::vector<std::string> f;
        size_t at = start;
        while (true) {
            const size_t tab = table.find('\t', at);
            if (tab == std::string::npos || tab > end) {
                f.push_back(table.substr(at, end - at));
                break;
            }
            f.push_back(table.substr(at, tab - at));
            at = tab + 1;
        }
        rows.push_back(f);
        start = end + 1;
    }
    return rows;
}

TEST(Summary, ThresholdStatisticsOfKnownValues)
{
    ThresholdSummary s{1000, Boundary::Free, {}};
    const double values[] = {0.01, 0.02, 0.03, 0.06};
    for (double r : values) {
        Thresholds t;
        t.radius[0] = r;
        t.radius[1] = 2 * r;
        t.radius[2] = 3 * r;
        addThresholds(s, t);
    }
    const auto rows = rowsOf(formatThresholdSummary(s));
    ASSERT_EQ(rows.size(), 5u);
    const char* names[] = {"x", "y", "z", "any", "all"};
    const double scale[] = {1, 2, 3, 1, 3}; // any is x and all is z, pass by pass
    for (size_t d = 0; d < 5; ++d) {
        const auto& f = rows[d];
        ASSERT_EQ(f.size(), 9u);
        EXPECT_EQ(f[0], "1000");
        EXPECT_EQ(f[1], "free");
        EXPECT_EQ(f[2], names[d]);
        EXPECT_EQ(f[3], "4");
        // Mean 0.03 and sample deviation sqrt(0.0014 / 3), times the scale.
        EXPECT_NEAR(std::stod(f[4]), 0.03 * scale[d], 1e-15);
        EXPECT_NEAR(std::stod(f[5]), std::sqrt(0.0014 / 3) * scale[d], 1e-15);
        EXPECT_NEAR(std::stod(f[6]), std::sqrt(0.0014 / 3) * scale[d] / 2, 1e-15);
        double eta = 0.0;
        for (double r : values)
            eta += fillingFactor(r * scale[d], 1000, 1.0f, 3) / 4;
        EXPECT_NEAR(std::stod(f[7]), eta, 1e-15 * eta);
    }
    // One pass has no spread.
    ThresholdSummary one{1000, Boundary::Free, {}};
    addThresholds(one, Thresholds{{0.1, 0.2, 0.3}});
    EXPECT_EQ(rowsOf(formatThresholdSummary(one))[0][5], "nan");
}

TEST(Summary, CountTalliesGiveFractionsMeansAndTheMeanClusterSize)
{
    CountSummary s{10, Boundary::Periodic, {}};
    ClusterCount a;
    a.clusters = 3;
    a.biggest = 6;
    a.spanning[0] = 1;
    a.secondMoment = 3 * 3 + 1; // sizes 6, 3, 1
    ClusterCount b;
    b.clusters = 10;
    b.biggest = 1;
    b.secondMoment = 9; // ten single spheres
    addCount(tallyOf(s, 0.1), a);
    addCount(tallyOf(s, 0.1), b);
    const std::string out = formatCountSummary(s);
    const std::vector<std::string> f = rowsOf(out).at(0);
    ASSERT_EQ(f.size(), 25u) << out;
    EXPECT_EQ(f[5], "2");                      // passes
    EXPECT_EQ(f[6], "0.5");                    // p_x
    EXPECT_EQ(f[9], "0");                      // p_y
    EXPECT_EQ(f[15], "0.5");                   // p_any
    EXPECT_EQ(f[18], "0");                     // p_all
    EXPECT_EQ(f[21], "6.5");                   // mean_clusters
    EXPECT_EQ(f[22], "3.5");                   // mean_biggest
    EXPECT_EQ(f[23], formatReal(19.0 / 13.0)); // (10 + 9) / ((10 - 6) + (10 - 1))
    EXPECT_EQ(f[24], "0.34999999999999998");   // 7 / 20
}

// Tables written as a run writes them, in a scratch directory.
class MergeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/glomeran-merge-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        for (const std::string& f : files)
            unlink(f.c_str());
        rmdir(dir.c_str());
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        return path;
    }

    std::string dir;
    std::vector<std::string> files;
};

// The tables and the summary of one run, as the batch tool makes them.
struct Written {
    std::vector<std::string> rows; // per pass, all its rows
    std::string summary;
};

Written runOf(const RunPlan& plan)
{
    Written w;
    CountSummary counts{plan.spheres, plan.boundary, {}};
    for (double r : plan.radii)
        tallyOf(counts, r);
    ThresholdSummary thresholds{plan.spheres, plan.boundary, {}};
    runPasses(
        plan,
        [&](PassResult& r) {
            std::string text;
            if (plan.thresholds) {
                text = thresholdRow(plan, r);
                addThresholds(thresholds, r.thresholds);
            } else {
                for (const RowResult& row : r.rows) {
                    text += passRow(plan, r.pass, row);
                    addCount(tallyOf(counts, row.radius), row.count);
                }
            }
            w.rows.push_back(text);
            return true;
        },
        [](uint64_t) {});
    w.summary = plan.thresholds ? formatThresholdSummary(thresholds) : formatCountSummary(counts);
    return w;
}

TEST_F(MergeFiles, ShardsMergeIntoTheSummaryOfOneRun)
{
    for (bool thresholds : {false, true}) {
        RunPlan p;
        p.spheres = 500;
        p.generator = GeneratorKind::Mt19937_64;
        p.boundary = Boundary::Periodic;
        p.thresholds = thresholds;
        p.passes = 10;
        const double rc = criticalRadius(500, 1.0f, 3);
        p.radii = {1.1 * rc, 0.9 * rc};
        const Written whole = runOf(p);
        const std::string header = thresholds ? thresholdHeader() : passHeader();
        // Shards of 3, 3 and 4 passes, given out of order.
        std::vector<std::string> paths;
        for (auto [from, to] : {std::pair{6, 10}, std::pair{0, 3}, std::pair{3, 6}}) {
            std::string text = header;
            for (int i = from; i < to; ++i)
                text += whole.rows[static_cast<size_t>(i)];
            paths.push_back(write("shard" + std::to_string(from) + (thresholds ? "t" : "c") + ".tsv", text));
        }
        const MergeOutcome m = mergeTables(paths);
        ASSERT_TRUE(m.ok) << m.problem.message;
        EXPECT_EQ(m.summary, whole.summary);
    }
}

TEST_F(MergeFiles, FaultyTablesNameTheFileAndLine)
{
    RunPlan p;
    p.spheres = 300;
    p.passes = 3;
    const double rc = criticalRadius(300, 1.0f, 3);
    p.radii = {rc};
    const Written w = runOf(p);
    const std::string good = write("good.tsv", passHeader() + w.rows[0] + w.rows[1]);
    RunPlan other = p;
    other.spheres = 301;
    other.radii = {criticalRadius(301, 1.0f, 3)};
    RunPlan twoRadii = p;
    twoRadii.radii = {rc, 2 * rc};
    RunPlan thresholds = p;
    thresholds.thresholds = true;
    std::string cut = w.rows[2];
    cut.resize(cut.rfind('\t'));
    cut += "\n";
    struct Case {
        const char* what;
        std::string text;
        uint64_t line;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"repeated pass", passHeader() + w.rows[1], 0, "repeats seed 4, pass 2"},
        {"other N", passHeader() + runOf(other).rows[2], 2, "has 301 spheres"},
        {"other radii", passHeader() + runOf(twoRadii).rows[2], 0, "other radii"},
        {"not a table", "hello\n", 1, "is not a table"},
        {"empty", "", 0, "is empty"},
        {"a column short", passHeader() + cut, 2, "has 16 columns, not 17"},
        {"threshold rows after pass rows", thresholdHeader() + runOf(thresholds).rows[2], 1, "mixes"},
        {"a word for a number", passHeader() + "3\t300\tabc" + w.rows[2].substr(w.rows[2].find('\t', 6)), 2,
         "not a row"},
    };
    for (const Case& c : cases) {
        const std::string bad = write(std::string("bad-") + std::to_string(&c - cases.data()) + ".tsv", c.text);
        const MergeOutcome m = mergeTables({good, bad});
        ASSERT_FALSE(m.ok) << c.what;
        EXPECT_EQ(m.problem.file, 1u) << c.what;
        EXPECT_EQ(m.problem.line, c.line) << c.what << ": " << m.problem.message;
        EXPECT_NE(m.problem.message.find(c.says), std::string::npos) << c.what << ": " << m.problem.message;
    }
    const MergeOutcome missing = mergeTables({good, dir + "/missing.tsv"});
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(missing.problem.message, "cannot be read");
}

} // namespace
