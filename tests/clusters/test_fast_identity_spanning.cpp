#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "spanning/spanning.h"
#include "support/child.h"
#include "support/model_test.h"

using namespace glomeran;

namespace {

using FastSpanningIdentity = ModelTest;

using V = std::vector<int32_t>;

// The cluster numbers among members that touch both faces, sphere by
// sphere: a sphere touches the low face below lo + width and the high face
// unless below hi - width (each threshold rounded to float); a negative
// direction turns the sides around, as selectSlab does.
V spanningSphereBySphere(const Sphere* spheres, const std::vector<int32_t>& members, int32_t k, float lo, float hi,
                         double width)
{
    const int32_t axis = std::abs(k) - 1;
    std::set<int32_t> low, high;
    for (int32_t s : members) {
        const float v = spheres[s].c.comp[axis];
        const bool atLow = k > 0 ? v < static_cast<float>(lo + width) : !(v < static_cast<float>(lo - width));
        const bool atHigh = k > 0 ? !(v < static_cast<float>(hi - width)) : v < static_cast<float>(hi + width);
        if (atLow)
            low.insert(spheres[s].clno);
        if (atHigh)
            high.insert(spheres[s].clno);
    }
    V both;
    for (int32_t c : low)
        if (high.count(c))
            both.push_back(c);
    return both;
}

// spanningInDirection against that, on labels as given (not necessarily
// those of a count), with out holding something already.
void expectSameSpanning(const ModelContext& model, const std::vector<int32_t>& members, double width, const char* what)
{
    const IndexList list(members.begin(), members.end());
    // A negative direction is not a direction of the cube, but selectSlab
    // gives it a meaning (its sides swapped), which is kept.
    for (int32_t k : {1, 2, 3, -1, -2, -3}) {
        IndexList out{-7};
        const int32_t count = spanningInDirection(model.spheres, list, out, k, 0.0f, 1.0f, width);
        V wanted = spanningSphereBySphere(model.spheres, members, k, 0.0f, 1.0f, width);
        EXPECT_EQ(count, static_cast<int32_t>(wanted.size())) << what << " k=" << k;
        wanted.insert(wanted.begin(), -7);
        EXPECT_EQ(asVector(out), wanted) << what << " k=" << k;
    }
}

TEST_F(FastSpanningIdentity, LabelsAsGiven)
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
        throwRandom(model, n, 17, 0.05);
        for (int32_t s = 1; s <= n; ++s)
            model.spheres[s].clno = c.label(s, n);
        std::vector<int32_t> members;
        for (int32_t s = n; s >= 1; s -= 2)
            members.push_back(s);
        for (double width : {0.0, 0.05, 0.3, 0.6})
            expectSameSpanning(model, members, width, c.name);
    }
}

// Centres exactly at the thresholds, outside the cube and not a number
// (which the high-face test, a negated comparison, takes in).
TEST_F(FastSpanningIdentity, CentresAtTheThresholdsAndBeyond)
{
    const double width = 0.125;
    const float values[] = {0.0f,
                            0.125f,
                            std::nextafter(0.125f, 0.0f),
                            0.875f,
                            std::nextafter(0.875f, 0.0f),
                            1.0f,
                            -0.5f,
                            1.5f,
                            std::nanf(""),
                            INFINITY,
                            -INFINITY,
                            0.5f};
    const int32_t count = static_cast<int32_t>(std::size(values));
    clearSpheres(model, count * count);
    std::vector<int32_t> members;
    int32_t s = 0;
    for (float a : values)
        for (float b : values) {
            ++s;
            place(model, s, a, b, values[(s * 5) % count], width);
            model.spheres[s].clno = 1 + s % 9;
            members.push_back(s);
        }
    expectSameSpanning(model, members, width, "thresholds");
}

// One cluster whose span hangs on a single sphere at one face: exactly at
// a threshold that float(1 - w) rounds differently from 1 - float(w), or a
// centre that is not a number (which the high-face test, a negated
// comparison, takes in).
TEST_F(FastSpanningIdentity, OneSphereDecidesTheSpan)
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
        clearSpheres(model, 4);
        place(model, 1, c.lowFace, 0.5f, 0.5f, w);
        place(model, 2, c.highFace, 0.5f, 0.5f, w);
        place(model, 3, 0.5f, 0.5f, 0.5f, w);
        model.spheres[1].clno = model.spheres[2].clno = 2;
        model.spheres[3].clno = 1;
        IndexList out;
        const int32_t count = spanningInDirection(model.spheres, allUpTo(3), out, 1, 0.0f, 1.0f, w);
        EXPECT_EQ(count, c.spans ? 1 : 0) << c.lowFace << " " << c.highFace;
        expectSameSpanning(model, {1, 2, 3}, w, "one sphere");
    }
}

// The spanning detection of a counting run after a count, and a direction
// beyond the dimension: the same bits and the same exit as direction by
// direction.
std::string markInChild(const ModelContext& model, bool byDirection, int32_t d)
{
    const ChildResult r = runInChild([&] {
        throwRandom(model, 300, 5, 0.12);
        for (int32_t s = 1; s <= 300; ++s)
            model.spheres[s].clno = 1 + s % 13;
        model.spheres[150].c.dim = 2;
        const IndexList all = allUpTo(300);
        clearDirbits(model.table, 300);
        if (byDirection) {
            for (int32_t k = 1; k <= d; ++k) {
                IndexList spanning;
                spanningInDirection(model.spheres, all, spanning, k, 0.0f, 1.0f, 0.12);
                markDirection(model.table, spanning, k);
            }
        } else {
            markSpanningClusters(model.spheres, all, 0.0f, 1.0f, 0.12, d, model.table);
        }
        for (int32_t i = 0; i <= 14; ++i)
            std::cout << model.table[i].dirbits << '\n';
    });
    std::ostringstream out;
    out << "exit " << r.exitCode << '\n' << r.out;
    return out.str();
}

TEST_F(FastSpanningIdentity, DirectionBeyondTheDimensionEndsTheSameWay)
{
    for (int32_t d : {2, 3}) {
        const std::string fast = markInChild(model, false, d);
        EXPECT_EQ(fast, markInChild(model, true, d)) << "d=" << d;
        if (d == 3) {
            EXPECT_NE(fast.find("space direction < 1 or > dim"), std::string::npos);
        }
    }
    // More directions than the bits hold, or fewer than none: nothing marked.
    for (int32_t d : {32, -1})
        EXPECT_EQ(markInChild(model, false, d), "exit 1\nERROR: too many directions-bits necessary\n") << "d=" << d;
}

} // namespace
