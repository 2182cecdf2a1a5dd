#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "spanning/spanning.h"
#include "support/child.h"
#include "support/plain_count.h"

using namespace glomeran;

namespace {

using V = std::vector<int32_t>;

// spanningInDirection against the slab lists of the reference, on labels
// as given (not necessarily those of a count), with out holding something
// already.
void expectSameSpanning(const std::vector<int32_t>& members, double width, const char* what)
{
    const IndexList list(members.begin(), members.end());
    // A negative direction is not a direction of the cube, but selectSlab
    // gives it a meaning (its sides swapped), which is kept.
    for (int32_t k : {1, 2, 3, -1, -2, -3}) {
        IndexList fast{-7};
        IndexList plain{-7};
        const int32_t fastCount = spanningInDirection(SphereArray, list, fast, k, 0.0f, 1.0f, width);
        const int32_t plainCount = plainSpanningInDirection(SphereArray, list, plain, k, 0.0f, 1.0f, width);
        EXPECT_EQ(fastCount, plainCount) << what << " k=" << k;
        EXPECT_EQ(asVector(fast), asVector(plain)) << what << " k=" << k;
    }
}

TEST(FastSpanningIdentity, LabelsAsGiven)
{
    struct Labels {
        const char* name;
        int32_t (*label)(int32_t s, int32_t n);
    };
    const Labels cases[] = {
        {"one cluster", [](int32_t, int32_t) { return 1; }},
        {"clusters of ten", [](int32_t s, int32_t) { return 1 + s / 10; }},
        {"unlabelled and labelled", [](int32_t s, int32_t) { return s % 3 == 0 ? 0 : s % 7; }},
        {"negative numbers", [](int32_t s, int32_t) { return -(s % 5); }},
        {"numbers far apart", [](int32_t s, int32_t) { return s % 2 ? 3 : 2000000000; }},
        {"numbers far above the spheres", [](int32_t s, int32_t n) { return 10 * n + s % 4; }},
    };
    const int32_t n = 400;
    for (const Labels& c : cases) {
        throwRandom(n, 17, 0.05);
        for (int32_t s = 1; s <= n; ++s)
            SphereArray[s].clno = c.label(s, n);
        std::vector<int32_t> members;
        for (int32_t s = n; s >= 1; s -= 2)
            members.push_back(s);
        for (double width : {0.0, 0.05, 0.3, 0.6})
            expectSameSpanning(members, width, c.name);
    }
}

// Centres exactly at the thresholds, outside the cube and not a number
// (which the high-face test, a negated comparison, takes in).
TEST(FastSpanningIdentity, CentresAtTheThresholdsAndBeyond)
{
    const double width = 0.125;
    const float values[] = {0.0f,   0.125f,  std::nextafter(0.125f, 0.0f), 0.875f, std::nextafter(0.875f, 0.0f),
                            1.0f,   -0.5f,   1.5f,  std::nanf(""), INFINITY, -INFINITY, 0.5f};
    const int32_t count = static_cast<int32_t>(std::size(values));
    clearSpheres(count * count);
    std::vector<int32_t> members;
    int32_t s = 0;
    for (float a : values)
        for (float b : values) {
            ++s;
            place(s, a, b, values[(s * 5) % count], width);
            SphereArray[s].clno = 1 + s % 9;
            members.push_back(s);
        }
    expectSameSpanning(members, width, "thresholds");
}

// One cluster whose span hangs on a single sphere at one face: exactly at
// a threshold that float(1 - w) rounds differently from 1 - float(w), or a
// centre that is not a number (which the high-face test, a negated
// comparison, takes in).
TEST(FastSpanningIdentity, OneSphereDecidesTheSpan)
{
    const double w = 0.012451678900000001;
    struct Case {
        float lowFace, highFace;
        bool spans;
    };
    const Case cases[] = {
        {0.0f, static_cast<float>(1.0 - w), true},
        {0.0f, std::nextafter(static_cast<float>(1.0 - w), 0.0f), false},
        {std::nextafter(static_cast<float>(0.0 + w), 0.0f), 1.0f, true},
        {static_cast<float>(0.0 + w), 1.0f, false},
        {0.0f, std::nanf(""), true},
        {std::nanf(""), 1.0f, false},
    };
    for (const Case& c : cases) {
        clearSpheres(4);
        place(1, c.lowFace, 0.5f, 0.5f, w);
        place(2, c.highFace, 0.5f, 0.5f, w);
        place(3, 0.5f, 0.5f, 0.5f, w);
        SphereArray[1].clno = SphereArray[2].clno = 2;
        SphereArray[3].clno = 1;
        IndexList out;
        const int32_t count = spanningInDirection(SphereArray, allUpTo(3), out, 1, 0.0f, 1.0f, w);
        EXPECT_EQ(count, c.spans ? 1 : 0) << c.lowFace << " " << c.highFace;
        expectSameSpanning({1, 2, 3}, w, "one sphere");
    }
}

// The spanning detection of a counting run after a count, and a direction
// beyond the dimension: the same bits, the same exit.
std::string markInChild(bool plain, int32_t d)
{
    const ChildResult r = runInChild([&] {
        throwRandom(300, 5, 0.12);
        for (int32_t s = 1; s <= 300; ++s)
            SphereArray[s].clno = 1 + s % 13;
        SphereArray[150].c.dim = 2;
        const IndexList all = allUpTo(300);
        clearDirbits(ClusterTable, 300);
        if (plain)
            plainMarkSpanningClusters(SphereArray, all, 0.0f, 1.0f, 0.12, d, ClusterTable);
        else
            markSpanningClusters(SphereArray, all, 0.0f, 1.0f, 0.12, d, ClusterTable);
        for (int32_t i = 0; i <= 14; ++i)
            std::cout << ClusterTable[i].dirbits << '\n';
    });
    std::ostringstream out;
    out << "exit " << r.exitCode << '\n' << r.out;
    return out.str();
}

TEST(FastSpanningIdentity, DirectionBeyondTheDimensionEndsTheSameWay)
{
    for (int32_t d : {2, 3, 32, -1}) {
        const std::string fast = markInChild(false, d);
        EXPECT_EQ(fast, markInChild(true, d)) << "d=" << d;
        if (d == 3) {
            EXPECT_NE(fast.find("space direction < 1 or > dim"), std::string::npos);
        }
    }
}

} // namespace
