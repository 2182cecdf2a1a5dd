#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_options.h"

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
    EXPECT_EQ(p.options.radiusFactor, 1.0);
    EXPECT_EQ(p.options.throws, 1);
    EXPECT_FALSE(p.options.labels);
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
    const ParseOutcome p = parse({"--spheres", "160000", "--radius-factor=0.25", "--throws", "1000000", "--labels",
                                  "--picture", "out/a.png", "--box=1x10000", "--views", "show6,show1,show5,show1",
                                  "--draw-radius", "2e-1", "--red-spanning", "--no-circle-pen", "--effect3d",
                                  "--biggest-only", "--stop-at-half"});
    ASSERT_EQ(p.status, ParseStatus::Run) << p.error;
    EXPECT_EQ(p.options.spheres, 160000);
    EXPECT_EQ(p.options.radiusFactor, 0.25);
    EXPECT_EQ(p.options.throws, 1000000);
    EXPECT_TRUE(p.options.labels);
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
    EXPECT_EQ(p.options.radiusFactor, 10.0);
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
        EXPECT_EQ(p.options.radiusFactor, c.value) << c.text;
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
        {{"--spheres", "-5"}, "--spheres: '-5' is out of range (1 to 160000)"},
        {{"--spheres", "0"}, "--spheres: '0' is out of range (1 to 160000)"},
        {{"--spheres", "160001"}, "--spheres: '160001' is out of range (1 to 160000)"},
        {{"--spheres", "99999999999999999999999"}, "--spheres: '99999999999999999999999' is out of range (1 to 160000)"},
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
        {{"--labels=yes"}, "--labels takes no value"},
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
        {{"--spheres", "0", "--help"}, "--spheres: '0' is out of range (1 to 160000)"},
    };
    for (const BadCase& c : cases) {
        const ParseOutcome p = parse(c.args);
        EXPECT_EQ(p.status, ParseStatus::Error) << c.message;
        EXPECT_EQ(p.error, c.message);
    }
}

} // namespace
