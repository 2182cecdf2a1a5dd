#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

#include "clusters/model_context.h"
#include "model/params.h"
#include "model/report.h"
#include "model/sphere.h"
#include "support/child.h"

using namespace glomeran;

namespace {

// Captures what the code under test writes to standard output.
class CoutCapture {
public:
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

Vec vec3(float x, float y, float z)
{
    Vec v(3);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}

Sphere sphereAt(Vec c, double r)
{
    Sphere s(c.dim);
    s.c = c;
    s.r = r;
    return s;
}

std::string printed(const Vec& v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

} // namespace

TEST(ReportError, WritesErrorLineAndReturns)
{
    CoutCapture capture;
    reportError("something odd");
    EXPECT_EQ(capture.text(), "ERROR: something odd\n");
}

TEST(Vec, AssignmentChecksDimension)
{
    Vec a = vec3(1, 2, 3);
    Vec b(2);
    b[0] = 9;
    b[1] = 8;
    CoutCapture capture;
    a = b;
    EXPECT_EQ(capture.text(), "ERROR: '=' different dimensionality\n");
    EXPECT_EQ(a.dim, 3);
    EXPECT_EQ(printed(a), "(1,2,3)");
}

TEST(Vec, SubtractionReportsItsOwnMessageAndYieldsLeftOperand)
{
    const Vec a = vec3(1, 2, 3);
    Vec b(2);
    CoutCapture capture;
    const Vec d = a - b;
    EXPECT_EQ(capture.text(), "ERROR: '-' different dimensionality\n");
    EXPECT_EQ(printed(d), "(1,2,3)");
}

TEST(Vec, InPlaceSubtractionChecksDimension)
{
    Vec a = vec3(1, 2, 3);
    Vec b(2);
    CoutCapture capture;
    a -= b;
    EXPECT_EQ(capture.text(), "ERROR: '-=' different dimensionality\n");
    EXPECT_EQ(printed(a), "(1,2,3)");
}

TEST(Vec, SubtractionRoundsEachComponentToFloat)
{
    const Vec d = vec3(0.3f, 1.0f, 0.0f) - vec3(0.1f, 0.25f, 1.0f);
    EXPECT_EQ(d[0], 0.3f - 0.1f);
    EXPECT_EQ(d[1], 0.75f);
    EXPECT_EQ(d[2], -1.0f);
}

TEST(Vec, SquaredLengthIsDoubleAndZeroForNoComponents)
{
    const Vec v = vec3(0.1f, 0.2f, 0.3f);
    const double x = 0.1f, y = 0.2f, z = 0.3f;
    EXPECT_EQ(squaredLength(v), x * x + y * y + z * z);
    EXPECT_EQ(squaredLength(Vec()), 0.0);
}

TEST(Vec, PrintFormat)
{
    EXPECT_EQ(printed(vec3(0.5f, 0.25f, 1.0f)), "(0.5,0.25,1)");
    EXPECT_EQ(printed(vec3(0.123456789f, 2.0f, 3.0f)), "(0.123457,2,3)");
}

TEST(Vec, BelowInDirectionIsStrict)
{
    const Vec v = vec3(0.5f, 0.25f, 1.0f);
    EXPECT_FALSE(belowInDirection(v, 0.5f, 1));
    EXPECT_TRUE(belowInDirection(v, 0.5000001f, 1));
    EXPECT_TRUE(belowInDirection(v, 0.5f, 2));
    EXPECT_FALSE(belowInDirection(v, 1.0f, 3));
}

TEST(Vec, BelowInDirectionOutsideTheSpaceIsFatal)
{
    for (int32_t k : {0, 4, -1}) {
        const ChildResult r = runInChild([k] { belowInDirection(vec3(0, 0, 0), 0.5f, k); });
        EXPECT_EQ(r.exitCode, 1) << "k = " << k;
        EXPECT_EQ(r.out, "ERROR: space direction < 1 or > dim\n") << "k = " << k;
    }
}

TEST(Sphere, CopyTakesTheSourceDimensionWithoutReport)
{
    Sphere source = sphereAt(vec3(0.1f, 0.2f, 0.3f), 0.5);
    source.clno = 4;
    source.clsize = 9;
    Sphere target(2);
    CoutCapture capture;
    target = source;
    const Sphere copied(source);
    EXPECT_EQ(capture.text(), "");
    for (const Sphere* s : {static_cast<const Sphere*>(&target), &copied}) {
        EXPECT_EQ(s->c.dim, 3);
        EXPECT_EQ(printed(s->c), "(0.1,0.2,0.3)");
        EXPECT_EQ(s->r, 0.5);
        EXPECT_EQ(s->clno, 4);
        EXPECT_EQ(s->clsize, 9);
    }
}

TEST(Sphere, OverlapIsStrict)
{
    struct Case {
        Vec a, b;
        double ra, rb;
        bool overlap;
    };
    const Case cases[] = {
        {vec3(0, 0, 0), vec3(0.5f, 0, 0), 0.25, 0.25, false},          // exactly touching
        {vec3(0, 0, 0), vec3(0.5f, 0, 0), 0.25, 0.2500001, true},      // a hair closer
        {vec3(0.2f, 0.2f, 0.2f), vec3(0.2f, 0.2f, 0.2f), 0, 0, false}, // radius 0, same place
        {vec3(0, 0, 0), vec3(0.3f, 0.4f, 0), 0.3, 0.2, false},         // 3-4-5: distance 0.5
        {vec3(0, 0, 0), vec3(0.3f, 0.4f, 0), 0.3, 0.21, true},
        {vec3(0, 0, 0), vec3(0, 0, 0.1f), std::nan(""), 1.0, false}, // not a number
    };
    Sphere scratch(3);
    for (const Case& c : cases) {
        const Sphere a = sphereAt(c.a, c.ra);
        const Sphere b = sphereAt(c.b, c.rb);
        EXPECT_EQ(spheresOverlap(a, b, scratch), c.overlap) << printed(c.a) << printed(c.b) << c.ra << " " << c.rb;
        EXPECT_EQ(spheresOverlap(b, a, scratch), c.overlap);
    }
}

TEST(Sphere, OverlapsItselfExactlyWhenRadiusPositive)
{
    Sphere scratch(3);
    const Sphere s = sphereAt(vec3(0.7f, 0.1f, 0.2f), 1e-9);
    EXPECT_TRUE(spheresOverlap(s, s, scratch));
    const Sphere z = sphereAt(vec3(0.7f, 0.1f, 0.2f), 0.0);
    EXPECT_FALSE(spheresOverlap(z, z, scratch));
}

TEST(Sphere, OverlapWithMismatchedScratchReports)
{
    Sphere scratch(2);
    const Sphere a = sphereAt(vec3(0, 0, 0), 0.1);
    CoutCapture capture;
    spheresOverlap(a, a, scratch);
    EXPECT_EQ(capture.text(), "ERROR: '=' different dimensionality\nERROR: '-=' different dimensionality\n");
}

TEST(Sphere, MaxRadiusOfWalksTheList)
{
    ModelStorage storage;
    const ModelContext model = storage.context();
    model.spheres[1].r = 0.1;
    model.spheres[2].r = 0.3;
    model.spheres[3].r = 0.2;
    EXPECT_EQ(maxRadiusOf(model.spheres, IndexList{}), 0.0);
    EXPECT_EQ(maxRadiusOf(model.spheres, IndexList{1, 3}), 0.2);
    EXPECT_EQ(maxRadiusOf(model.spheres, IndexList{3, 2, 1}), 0.3);
}

TEST(Sphere, RangeOperationsTouchExactlyTheirRange)
{
    ModelStorage storage;
    const ModelContext model = storage.context();
    resetCentres(model.spheres, 0, 10, 3);
    setRadii(model.spheres, 0, 10, 0.0);
    setClusterNumbers(model.spheres, 0, 10, 0);
    model.spheres[4].c[1] = 0.5f;

    // last < first: nothing.
    resetCentres(model.spheres, 5, 4, 3);
    setRadii(model.spheres, 5, 4, 1.0);
    setClusterNumbers(model.spheres, 5, 4, 9);
    EXPECT_EQ(model.spheres[4].c[1], 0.5f);
    EXPECT_EQ(model.spheres[4].r, 0.0);
    EXPECT_EQ(model.spheres[5].clno, 0);

    setRadii(model.spheres, 2, 3, 0.25);
    setClusterNumbers(model.spheres, 3, 4, 8);
    resetCentres(model.spheres, 4, 4, 2);
    EXPECT_EQ(model.spheres[1].r, 0.0);
    EXPECT_EQ(model.spheres[2].r, 0.25);
    EXPECT_EQ(model.spheres[3].r, 0.25);
    EXPECT_EQ(model.spheres[4].r, 0.0);
    EXPECT_EQ(model.spheres[2].clno, 0);
    EXPECT_EQ(model.spheres[3].clno, 8);
    EXPECT_EQ(model.spheres[4].clno, 8);
    EXPECT_EQ(model.spheres[5].clno, 0);
    EXPECT_EQ(model.spheres[4].c.dim, 2);
    EXPECT_EQ(model.spheres[4].c[1], 0.0f);
    resetCentres(model.spheres, 0, 10, 3);
}
