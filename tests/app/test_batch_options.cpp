#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/batch_options.h"
#include "model/exit_status.h"
#include "model/params.h"
#include "research/series.h"

using namespace glomeran;

namespace {

ParseOutcome parse(const std::vector<std::string>& args)
{
    return parseBatchOptions(args);
}

TEST(BatchOptions, Defaults)
{
    const ParseOutcome p = parse({});
    ASSERT_EQ(p.status, ParseStatus::Run);
    EXPECT_EQ(p.options.spheres, 2500);
    EXPECT_EQ(p.options.radiusUnit, RadiusUnit::Factor);
    EXPECT_EQ(p.options.radiusValues, std::vector<double>{1.0});
    EXPECT_EQ(p.options.throws, 1);
    EXPECT_EQ(p.options.firstPass, 1u);
    EXPECT_EQ(p.options.seed, 4u);
    EXPECT_EQ(p.options.generator, GeneratorKind::Classic);
    EXPECT_EQ(p.options.boundary, Boundary::Free);
    EXPECT_EQ(p.options.jobs, 1);
    EXPECT_FALSE(p.options.thresholds || p.options.summary || p.options.quiet || p.options.merge);
    EXPECT_TRUE(p.options.labels.empty());
    EXPECT_TRUE(p.options.sizes.empty());
    EXPECT_TRUE(p.options.picture.empty());
    EXPECT_EQ(p.options.boxWidth, 600);
    EXPECT_EQ(p.options.boxHeight, 600);
    EXPECT_EQ(p.options.views, VIEW_INITIAL | VIEW_SHOW1);
    EXPECT_EQ(p.options.drawRadius, 1.0);
    EXPECT_TRUE(p.options.circlePen);
    EXPECT_FALSE(p.options.redSpanning || p.options.effect3D || p.options.biggestOnly || p.options.stopAtHalf);
}

TEST(BatchOptions, EveryOption)
{
    const ParseOutcome p = parse({"--spheres",
                                  "160000",
                                  "--radius-factor=0.25",
                                  "--throws",
                                  "4000",
                                  "--labels",
                                  "l.tsv",
                                  "--sizes=s.tsv",
                                  "--first-pass",
                                  "474",
                                  "--seed",
                                  "4294967295",
                                  "--jobs",
                                  "256",
                                  "--summary",
                                  "--quiet",
                                  "--picture",
                                  "out/a.png",
                                  "--box=1x10000",
                                  "--views",
                                  "show6,show1,show5,show1",
                                  "--draw-radius",
                                  "2e-1",
                                  "--red-spanning",
                                  "--no-circle-pen",
                                  "--effect3d",
                                  "--biggest-only",
                                  "--stop-at-half"});
    ASSERT_EQ(p.status, ParseStatus::Run) << p.error;
    EXPECT_EQ(p.options.spheres, 160000);
    EXPECT_EQ(p.options.radiusValues, std::vector<double>{0.25});
    EXPECT_EQ(p.options.throws, 4000);
    EXPECT_EQ(p.options.labels, "l.tsv");
    EXPECT_EQ(p.options.sizes, "s.tsv");
    EXPECT_EQ(p.options.firstPass, 474u);
    EXPECT_EQ(p.options.seed, 4294967295u);
    EXPECT_EQ(p.options.jobs, 256);
    EXPECT_TRUE(p.options.summary && p.options.quiet);
    EXPECT_EQ(p.options.picture, "out/a.png");
    EXPECT_EQ(p.options.boxWidth, 1);
    EXPECT_EQ(p.options.boxHeight, 10000);
    EXPECT_EQ(p.options.views, VIEW_SHOW1 | VIEW_SHOW5 | VIEW_SHOW6);
    EXPECT_EQ(p.options.drawRadius, 0.2);
    EXPECT_TRUE(p.options.redSpanning);
    EXPECT_FALSE(p.options.circlePen);
    EXPECT_TRUE(p.options.effect3D && p.options.biggestOnly && p.options.stopAtHalf);
}

TEST(BatchOptions, LastValueWins)
{
    const ParseOutcome p = parse({"--spheres", "39", "--radius-factor", "2", "--spheres=625", "--radius-factor", "10"});
    ASSERT_EQ(p.status, ParseStatus::Run);
    EXPECT_EQ(p.options.spheres, 625);
    EXPECT_EQ(p.options.radiusValues, std::vector<double>{10.0});
}

TEST(BatchOptions, NumberForms)
{
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"1", 1.0}, Case{"+0.5", 0.5}, Case{".25", 0.25}, Case{"2.", 2.0}, Case{"1e1", 10.0},
                          Case{"9.99E+0", 9.99}, Case{"0.97", 0.97}}) {
        const ParseOutcome p = parse({"--radius-factor", c.text});
        ASSERT_EQ(p.status, ParseStatus::Run) << c.text << ": " << p.error;
        EXPECT_EQ(p.options.radiusValues, std::vector<double>{c.value}) << c.text;
    }
    EXPECT_EQ(parse({"--spheres", "+7"}).options.spheres, 7);
    EXPECT_EQ(parse({"--spheres", "007"}).options.spheres, 7);
}

TEST(BatchOptions, Help)
{
    EXPECT_EQ(parse({"--help"}).status, ParseStatus::Help);
    EXPECT_EQ(parse({"--spheres", "5", "--help"}).status, ParseStatus::Help);
    EXPECT_NE(batchUsage().find("--radius-factor"), std::string::npos);
}

// The help states the limits the options are held to.
TEST(BatchOptions, HelpStatesTheLimits)
{
    const auto real = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    const auto whole = [](auto v) { return std::to_string(v); };
    const std::string stated[] = {
        "1 to " + whole(BATCH_MAX_SPHERES_CLASSIC) + " with the classic generator, to " + whole(BATCH_MAX_SPHERES),
        "passes, 1 to " + whole(BATCH_MAX_THROWS) + " (default 1)",
        "0 to " + whole(std::numeric_limits<uint32_t>::max()) + " (default 4)",
        "threads, 1 to " + whole(BATCH_MAX_JOBS) + " (default 1)",
        "above 0, at most " + real(BATCH_MAX_RADIUS_FACTOR) + "\n",
        "Picture of the last pass (free boundaries, at most " + whole(MAX_SPHERES) + " spheres)",
        "size of the box, 1 to " + whole(BATCH_MAX_BOX_SIDE) + " each",
        "above 0 and at most " + real(BATCH_MAX_DRAW_RADIUS) + " (default 1.0)",
        "throws all " + whole(MAX_SPHERES) + " spheres",
        "(" + whole(lastClassicPass(MAX_SPHERES)) + " for " + whole(MAX_SPHERES) + ")",
        "free runs of at\nmost " + whole(MAX_SPHERES) + " spheres",
        "exit\nstatus " + whole(EXIT_ARGUMENTS) + ". A failed write or too little memory: exit status " +
            whole(EXIT_FAILED) + ".",
    };
    const std::string usage = batchUsage();
    for (const std::string& text : stated)
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

TEST(BatchOptions, ViewNames)
{
    EXPECT_EQ(viewByName("initialshow"), VIEW_INITIAL);
    EXPECT_EQ(viewByName("show7"), VIEW_SHOW7);
    EXPECT_EQ(viewByName("show8"), 0u);
    EXPECT_EQ(viewByName("Show1"), 0u);
    EXPECT_EQ(viewByName(""), 0u);
}

struct BadCase {
    std::vector<std::string> args;
    const char* message; // the whole error, without the program's name
};

TEST(BatchOptions, BadArguments)
{
    const BadCase cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"-s", "5"}, "unexpected argument '-s' (see --help)"},
        {{"2500"}, "unexpected argument '2500' (see --help)"},
        {{"--spheres"}, "--spheres needs a value"},
        {{"--radius-factor"}, "--radius-factor needs a value"},
        {{"--spheres", "many"}, "--spheres: 'many' is not a whole number"},
        {{"--spheres", "12abc"}, "--spheres: '12abc' is not a whole number"},
        {{"--spheres", ""}, "--spheres: '' is not a whole number"},
        {{"--spheres", " 12"}, "--spheres: ' 12' is not a whole number"},
        {{"--spheres", "1.5"}, "--spheres: '1.5' is not a whole number"},
        {{"--spheres", "-5"}, "--spheres: '-5' is out of range (1 to 16777216)"},
        {{"--spheres", "0"}, "--spheres: '0' is out of range (1 to 16777216)"},
        {{"--spheres", "16777217"}, "--spheres: '16777217' is out of range (1 to 16777216)"},
        {{"--spheres", "99999999999999999999999"},
         "--spheres: '99999999999999999999999' is out of range (1 to 16777216)"},
        {{"--spheres", "160001"},
         "--spheres: 160001 is out of range for the classic generator (1 to 160000; --generator mt19937_64 takes up to "
         "16777216)"},
        {{"--throws", "0"}, "--throws: '0' is out of range (1 to 1000000)"},
        {{"--throws", "1000001"}, "--throws: '1000001' is out of range (1 to 1000000)"},
        {{"--radius-factor", "nan"}, "--radius-factor: 'nan' is not a finite number"},
        {{"--radius-factor", "inf"}, "--radius-factor: 'inf' is not a finite number"},
        {{"--radius-factor", "1e999"}, "--radius-factor: '1e999' is not a finite number"},
        {{"--radius-factor", "0x1p-2"}, "--radius-factor: '0x1p-2' is not a finite number"},
        {{"--radius-factor", "1.0x"}, "--radius-factor: '1.0x' is not a finite number"},
        {{"--radius-factor", "1e"}, "--radius-factor: '1e' is not a finite number"},
        {{"--radius-factor", "."}, "--radius-factor: '.' is not a finite number"},
        {{"--radius-factor", "0"}, "--radius-factor: '0' is out of range (above 0, at most 10)"},
        {{"--radius-factor", "-1"}, "--radius-factor: '-1' is out of range (above 0, at most 10)"},
        {{"--radius-factor", "10.000001"}, "--radius-factor: '10.000001' is out of range (above 0, at most 10)"},
        {{"--radius-factor", "1e-400"}, "--radius-factor: '1e-400' is out of range (above 0, at most 10)"},
        {{"--draw-radius", "0"}, "--draw-radius: '0' is out of range (above 0, at most 100)"},
        {{"--summary=yes"}, "--summary takes no value"},
        {{"--labels"}, "--labels needs a value"},
        {{"--labels", "--summary"}, "--labels needs a value"},
        {{"--labels", ""}, "--labels needs a file name"},
        {{"--sizes="}, "--sizes needs a file name"},
        {{"--picture", ""}, "--picture needs a file name"},
        {{"--box", "600"}, "--box: '600' is not of the form WIDTHxHEIGHT, e.g. 600x600"},
        {{"--box", "600x"}, "--box: '600x' is not of the form WIDTHxHEIGHT, e.g. 600x600"},
        {{"--box", "-6x600"}, "--box: '-6x600' is not of the form WIDTHxHEIGHT, e.g. 600x600"},
        {{"--box", "0x600"}, "--box: '0x600' is out of range (1 to 10000 each)"},
        {{"--box", "600x10001"}, "--box: '600x10001' is out of range (1 to 10000 each)"},
        {{"--box", "4294967306x10"}, "--box: '4294967306x10' is out of range (1 to 10000 each)"},
        {{"--views", "show1,show9"}, "--views: unknown view 'show9' (initialshow, show1 ... show7)"},
        {{"--views", "show1,"}, "--views: unknown view '' (initialshow, show1 ... show7)"},
        {{"--views", ""}, "--views: unknown view '' (initialshow, show1 ... show7)"},
        {{"--spheres", "1\n2"}, "--spheres: '1?2' is not a whole number"},
        // The first problem is reported, even with --help behind it.
        {{"--spheres", "0", "--help"}, "--spheres: '0' is out of range (1 to 16777216)"},
    };
    for (const BadCase& c : cases) {
        const ParseOutcome p = parse(c.args);
        EXPECT_EQ(p.status, ParseStatus::Error) << c.message;
        EXPECT_EQ(p.error, c.message);
    }
}

// The options of research runs, each wrong in every way it can be.
TEST(BatchOptions, BadResearchArguments)
{
    const BadCase cases[] = {
        {{"--seed", "-1"}, "--seed: '-1' is out of range (0 to 4294967295)"},
        {{"--seed", "4294967296"}, "--seed: '4294967296' is out of range (0 to 4294967295)"},
        {{"--seed", "four"}, "--seed: 'four' is not a whole number"},
        {{"--first-pass", "0"}, "--first-pass: '0' is out of range (1 to 4294967295)"},
        {{"--first-pass", "1e3"}, "--first-pass: '1e3' is not a whole number"},
        {{"--jobs", "0"}, "--jobs: '0' is out of range (1 to 256)"},
        {{"--jobs", "257"}, "--jobs: '257' is out of range (1 to 256)"},
        {{"--generator", "mt19937"}, "--generator: 'mt19937' is not a generator (classic, mt19937_64)"},
        {{"--boundary", "Periodic"}, "--boundary: 'Periodic' is not a boundary (free, periodic)"},
        {{"--radius-factor", "1,,2"}, "--radius-factor: '1,,2' has an empty item"},
        {{"--radius-factor", "1,"}, "--radius-factor: '1,' has an empty item"},
        {{"--radius-factor", ","}, "--radius-factor: ',' has an empty item"},
        {{"--radius-factor", "1,x"}, "--radius-factor: 'x' is not a finite number"},
        {{"--radius-factor", "1,nan"}, "--radius-factor: 'nan' is not a finite number"},
        {{"--radius-factor", "0.5,11"}, "--radius-factor: '11' is out of range (above 0, at most 10)"},
        {{"--radius-factor", "1,2,1"}, "--radius-factor: '1,2,1' gives a value twice"},
        {{"--radius-factor", "1:2:0"}, "--radius-factor: '1:2:0' has a step that is not above 0"},
        {{"--radius-factor", "1:2:-0.1"}, "--radius-factor: '1:2:-0.1' has a step that is not above 0"},
        {{"--radius-factor", "2:1:0.1"}, "--radius-factor: '2:1:0.1' ends below its start"},
        {{"--radius-factor", "0:1:0.1"}, "--radius-factor: '0:1:0.1' is out of range (above 0, at most 10)"},
        {{"--radius-factor", "1:20:1"}, "--radius-factor: '1:20:1' is out of range (above 0, at most 10)"},
        {{"--radius-factor", "1:2"}, "--radius-factor: '1:2' is not a range A:B:STEP"},
        {{"--radius-factor", "1:2:0.5:1"}, "--radius-factor: '1:2:0.5:1' is not a range A:B:STEP"},
        {{"--radius-factor", "1::0.5"}, "--radius-factor: '1::0.5' has an empty item"},
        {{"--radius-factor", "1:inf:0.5"}, "--radius-factor: 'inf' is not a finite number"},
        {{"--radius-factor", "0.0001:10:0.0001"}, "--radius-factor: '0.0001:10:0.0001' has more than 10000 values"},
        {{"--radius", "-0.01"}, "--radius: '-0.01' is out of range (above 0)"},
        {{"--radius", "0.5"},
         "--radius: a value is out of range (above 0, at most 0.325598 for 2500 spheres: 10 times the critical "
         "radius)"},
        {{"--eta", "0.3,400"},
         "--eta: a value is out of range (above 0, at most 361.47 for 2500 spheres: 10 times the critical radius)"},
        {{"--radius", "0.01", "--eta", "0.3"},
         "--radius and --eta: give at most one of --radius-factor, --radius and --eta"},
        {{"--radius-factor", "1", "--radius", "0.01"},
         "--radius-factor and --radius: give at most one of --radius-factor, --radius and --eta"},
        {{"--thresholds", "--picture", "a.png"},
         "--thresholds and --picture: a threshold run finds its own radii and writes no counts"},
        {{"--thresholds", "--radius-factor", "1"},
         "--thresholds and --radius-factor: a threshold run finds its own radii and writes no counts"},
        {{"--thresholds", "--labels", "l.tsv"},
         "--thresholds and --labels: a threshold run finds its own radii and writes no counts"},
        {{"--thresholds", "--sizes", "s.tsv"},
         "--thresholds and --sizes: a threshold run finds its own radii and writes no counts"},
        {{"--picture", "a.png", "--boundary", "periodic"},
         "--picture: the viewer draws the free cube, not a periodic run"},
        {{"--picture", "a.png", "--generator", "mt19937_64", "--spheres", "160001"},
         "--picture: the viewer draws at most 160000 spheres"},
        {{"--labels", "a.tsv", "--sizes", "a.tsv"}, "--labels and --sizes name the same file"},
        {{"--spheres", "160000", "--first-pass", "4474"},
         "pass 4474 would repeat draws of the classic generator: the last pass for 160000 spheres is 4473 "
         "(--generator mt19937_64 has no such limit)"},
        {{"--spheres", "160000", "--first-pass", "4000", "--throws", "475"},
         "pass 4474 would repeat draws of the classic generator: the last pass for 160000 spheres is 4473 "
         "(--generator mt19937_64 has no such limit)"},
        {{"--generator", "mt19937_64", "--first-pass", "4294967295", "--throws", "2"},
         "pass 4294967296 is beyond the last pass, 4294967295"},
        {{"--merge"}, "--merge needs at least one file"},
        {{"--summary", "--merge", "a.tsv"}, "--merge takes files only, no other option (--summary)"},
    };
    for (const BadCase& c : cases) {
        const ParseOutcome p = parse(c.args);
        EXPECT_EQ(p.status, ParseStatus::Error) << c.message;
        EXPECT_EQ(p.error, c.message);
    }
}

TEST(BatchOptions, RadiusListsAndRanges)
{
    struct Case {
        std::vector<std::string> args;
        RadiusUnit unit;
        std::vector<double> values;
    };
    const Case cases[] = {
        {{"--radius-factor", "0.5,1,2"}, RadiusUnit::Factor, {0.5, 1.0, 2.0}},
        {{"--radius-factor", "2,0.5"}, RadiusUnit::Factor, {2.0, 0.5}},
        {{"--radius-factor", "0.8:1.2:0.1"}, RadiusUnit::Factor, {0.8, 0.8 + 0.1, 0.8 + 2 * 0.1, 0.8 + 3 * 0.1, 1.2}},
        {{"--radius-factor", "1:1:0.5"}, RadiusUnit::Factor, {1.0}},
        {{"--radius-factor", "1:2.2:0.5"}, RadiusUnit::Factor, {1.0, 1.5, 2.0}},
        {{"--radius", "0.01"}, RadiusUnit::Radius, {0.01}},
        {{"--eta=0.3:0.35:0.01"}, RadiusUnit::Eta, {0.3, 0.31, 0.32, 0.33, 0.34, 0.35}},
    };
    for (const Case& c : cases) {
        const ParseOutcome p = parse(c.args);
        ASSERT_EQ(p.status, ParseStatus::Run) << c.args[0] << " " << p.error;
        EXPECT_EQ(p.options.radiusUnit, c.unit);
        ASSERT_EQ(p.options.radiusValues.size(), c.values.size()) << c.args.back();
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(p.options.radiusValues[i], c.values[i], 1e-15) << c.args.back() << " " << i;
    }
    // The end of a range is the number given, not its sum of steps.
    EXPECT_EQ(parse({"--eta", "0.3:0.35:0.01"}).options.radiusValues.back(), 0.35);
    // Each unit to the radius itself.
    BatchOptions o;
    o.spheres = 20000;
    o.radiusValues = {0.5};
    EXPECT_EQ(radiiOf(o)[0], 0.5 * criticalRadius(20000, 1.0f, 3));
    o.radiusUnit = RadiusUnit::Eta;
    EXPECT_NEAR(fillingFactor(radiiOf(o)[0], 20000, 1.0f, 3), 0.5, 1e-15);
    o.radiusUnit = RadiusUnit::Radius;
    EXPECT_EQ(radiiOf(o)[0], 0.5);
}

TEST(BatchOptions, MergeTakesEveryLaterArgumentAsAFile)
{
    const ParseOutcome p = parse({"--merge", "a.tsv", "--b.tsv", "c"});
    ASSERT_EQ(p.status, ParseStatus::Run) << p.error;
    EXPECT_TRUE(p.options.merge);
    EXPECT_EQ(p.options.mergeFiles, (std::vector<std::string>{"a.tsv", "--b.tsv", "c"}));
}

} // namespace
