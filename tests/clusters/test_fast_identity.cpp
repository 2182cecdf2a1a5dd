#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "clusters/bisection.h"
#include "fixtures.h"
#include "model/params.h"
#include "spanning/spanning.h"
#include "support/child.h"
#include "support/model_test.h"
#include "test_fast_identity.h"

using namespace glomeran;

namespace {

using FastIdentity = ModelTest;

// Radius factors from far below to far above the critical radius.
const double FACTORS[] = {0.25, 0.55, 0.9, 1.0, 1.1, 1.5, 2.0, 3.0, 6.0, 12.0};

TEST_F(FastIdentity, RandomConfigurationsAtEveryDepth)
{
    seedGenerator(9001);
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t n = 1 + nextRandom() % 400;
        const double factor = FACTORS[round % 10];
        const double R = factor * criticalRadius(n, 1.0f, 3);
        const uint32_t state = generatorState();
        throwRandom(model, n, state, R);
        for (int32_t L = 0; L <= 11; ++L)
            ASSERT_TRUE(sameAsCellByCell(model, n, {L, R, {}})) << "n=" << n << " x" << factor << " L=" << L;
        seedGenerator(state * 5u + 3u);
    }
}

// Centres on a grid of 1/g: many spheres exactly on cut planes and on slab
// thresholds, coincident centres, and pairs exactly touching (distance
// 2R, which is no overlap).
TEST_F(FastIdentity, CentresOnAGridWithCutsTouchingAndCoincidence)
{
    const double radiusInSpacings[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0};
    seedGenerator(31);
    for (int32_t round = 0; round < 120; ++round) {
        const int32_t n = 2 + nextRandom() % 300;
        const int32_t g = 1 << (1 + nextRandom() % 5);
        const double R = radiusInSpacings[round % 6] / g;
        clearSpheres(model, n);
        for (int32_t s = 1; s <= n; ++s) {
            for (int32_t k = 0; k < 3; ++k)
                model.spheres[s].c[k] = static_cast<float>(nextRandom() % (g + 1)) / static_cast<float>(g);
            model.spheres[s].r = R;
        }
        const uint32_t state = generatorState();
        for (int32_t L = 0; L <= 11; ++L)
            ASSERT_TRUE(sameAsCellByCell(model, n, {L, R, {}})) << "n=" << n << " g=" << g << " R=" << R << " L=" << L;
        seedGenerator(state);
    }
}

// Radii that differ from sphere to sphere, zero among them: the slab width
// follows the largest radius of each cell.
TEST_F(FastIdentity, MixedRadii)
{
    seedGenerator(555);
    for (int32_t round = 0; round < 80; ++round) {
        const int32_t n = 2 + nextRandom() % 500;
        const double R = FACTORS[round % 10] * criticalRadius(n, 1.0f, 3);
        throwRandom(model, n, generatorState(), R);
        for (int32_t s = 1; s <= n; ++s) {
            const int32_t pick = nextRandom() % 8;
            model.spheres[s].r = pick == 0 ? 0.0 : R * pick / 4.0;
        }
        for (int32_t L = 0; L <= 11; ++L)
            ASSERT_TRUE(sameAsCellByCell(model, n, {L, R, {}})) << "n=" << n << " L=" << L;
    }
}

// Lists that are not 1..n ascending: list order, not sphere number, decides
// the numbering inside a leaf and the order of the pair tests of a cut.
TEST_F(FastIdentity, ListsInOtherOrders)
{
    enum class Order { Reversed, Shuffled, EvenNumbersOnly };
    seedGenerator(77);
    for (int32_t round = 0; round < 60; ++round) {
        const int32_t n = 4 + nextRandom() % 600;
        const double R = FACTORS[round % 10] * criticalRadius(n, 1.0f, 3);
        throwRandom(model, n, generatorState(), R);
        std::vector<int32_t> order;
        const Order kind = static_cast<Order>(round % 3);
        for (int32_t s = 1; s <= n; ++s)
            if (kind != Order::EvenNumbersOnly || s % 2 == 0)
                order.push_back(s);
        if (kind == Order::Reversed)
            std::reverse(order.begin(), order.end());
        if (kind == Order::Shuffled)
            for (size_t i = order.size() - 1; i > 0; --i)
                std::swap(order[i], order[nextRandom() % (i + 1)]);
        for (int32_t L = 0; L <= 11; ++L)
            ASSERT_TRUE(sameAsCellByCell(model, n, {L, R, order})) << "n=" << n << " kind=" << round % 3 << " L=" << L;
    }
}

// Centres of one and two components; a component beyond the dimension holds
// a stale value, which the count clears as it copies the records.
TEST_F(FastIdentity, LowerDimensions)
{
    seedGenerator(4242);
    for (int32_t round = 0; round < 60; ++round) {
        const int32_t d = 1 + round % 2;
        const int32_t n = 2 + nextRandom() % 300;
        clearSpheres(model, n);
        // Near percolation in one and two dimensions, times the factor.
        const double R = (d == 1 ? 0.6 : 0.9) * FACTORS[round % 10] / n * (d == 1 ? 1.0 : std::sqrt(n));
        for (int32_t s = 1; s <= n; ++s) {
            model.spheres[s].c.dim = d;
            for (int32_t k = 0; k < 3; ++k)
                model.spheres[s].c.comp[k] = static_cast<float>(nextRandom()) / 32768.0f;
            model.spheres[s].r = R;
        }
        for (int32_t L = 0; L <= 11; ++L) {
            ASSERT_TRUE(sameAsCellByCell(model, n, {L, -1.0, {}})) << "d=" << d << " n=" << n << " L=" << L;
            for (int32_t s = 1; s <= n; ++s)
                model.spheres[s].c.comp[2] = 0.5f;
        }
    }
}

// Dense heaps: all spheres around one point, or all at one point, some of
// them on the first cut plane.
TEST_F(FastIdentity, DenseHeaps)
{
    struct Heap {
        int32_t n;
        float spread;
        double r;
    };
    const Heap heaps[] = {{1000, 0.0f, 0.01}, {1000, 0.01f, 0.01}, {800, 0.05f, 0.04}, {500, 0.2f, 0.3}};
    for (const Heap& h : heaps) {
        seedGenerator(12);
        clearSpheres(model, h.n);
        for (int32_t s = 1; s <= h.n; ++s) {
            for (int32_t k = 0; k < 3; ++k)
                model.spheres[s].c[k] = 0.5f + h.spread * (static_cast<float>(nextRandom() % 2001) / 1000.0f - 1.0f);
            model.spheres[s].r = h.r;
        }
        for (int32_t L : {0, 1, 3, 6, 9})
            ASSERT_TRUE(sameAsCellByCell(model, h.n, {L, h.r, {}}))
                << "n=" << h.n << " spread=" << h.spread << " L=" << L;
    }
}

// Depths at and beyond the resolution of the floats, where cuts stop
// halving: spheres bunched near 1 (where a float step is 2^-24) and near 0,
// in one and in three dimensions.
TEST_F(FastIdentity, HugeDepths)
{
    struct Case {
        int32_t d;
        std::vector<int32_t> depths;
    };
    const Case cases[] = {
        {1, {20, 24, 25, 30, 40, 63, 64, 65, 200}},
        {3, {24, 48, 63, 64, 65, 90, 450, std::numeric_limits<int32_t>::max()}},
    };
    const int32_t n = 60;
    for (const Case& c : cases) {
        clearSpheres(model, n);
        for (int32_t s = 1; s <= n; ++s) {
            model.spheres[s].c.dim = c.d;
            const float nearOne = std::nextafter(1.0f, 0.0f) - 6e-8f * static_cast<float>(s % 7);
            const float nearZero = 1e-7f * static_cast<float>(s % 5);
            model.spheres[s].c.comp[0] = s % 2 ? nearOne : nearZero;
            model.spheres[s].c.comp[1] = 0.5f + 1e-7f * static_cast<float>(s % 3);
            model.spheres[s].c.comp[2] = 0.25f + 0.001f * static_cast<float>(s % 5);
            model.spheres[s].r = 4e-8 * (1 + s % 2);
        }
        for (int32_t L : c.depths)
            ASSERT_TRUE(sameAsCellByCell(model, n, {L, -1.0, {}})) << "d=" << c.d << " L=" << L;
    }
}

// Overlapping pairs across the cut at 0.5 at the very edge of the slabs: the
// float difference of the centres rounds below the sum of the radii, while
// one centre lies a float step beyond x -/+ width. The step-by-step search
// left such pairs apart at every depth with a cut, so that the partition
// depended on the depth; the count joins them at every depth, on the fast
// route and on the cell-by-cell one (depths above 64 take that one).
TEST_F(FastIdentity, OverlapsAtTheSlabEdgesAreJoinedAtEveryDepth)
{
    struct Case {
        float lowerX, upperX;
        double r;
    };
    const Case cases[] = {
        {0.249999389f, 0.5f, 0.12500030000000001},       // lower sphere below x - W
        {0.49999997f, 1.00000036f, 0.25000020000000001}, // upper sphere at x + W
    };
    const auto unlabel = [&] {
        setClusterNumbers(model.spheres, 0, 3, 0);
        resetClusters(model.table, 3);
    };
    for (const Case& c : cases) {
        clearSpheres(model, 3);
        place(model, 1, c.lowerX, 0.5f, 0.5f, c.r);
        place(model, 2, c.upperX, 0.5f, 0.5f, c.r);
        place(model, 3, 0.9f, 0.1f, 0.1f, c.r);
        Sphere probe(3);
        ASSERT_TRUE(spheresOverlap(model.spheres[1], model.spheres[2], probe));
        for (int32_t L : {0, 1, 2, 3, 70}) {
            unlabel();
            IndexList all{1, 2, 3};
            int32_t biggest = 0;
            const int32_t K = findClusters(L, model, all, biggest);
            EXPECT_EQ(K, 2) << c.lowerX << " L=" << L;
            EXPECT_EQ(biggest, 2) << c.lowerX << " L=" << L;
            EXPECT_EQ(model.spheres[1].clno, model.spheres[2].clno) << c.lowerX << " L=" << L;
            EXPECT_NE(model.spheres[1].clno, model.spheres[3].clno) << c.lowerX << " L=" << L;
        }
    }
}

using Prepare = void (*)(const ModelContext&, int32_t);

// What a count writes to standard output and leaves behind, as text, so
// that runs that end the process compare as well as runs that return.
std::string countInChild(const ModelContext& model, bool cellByCell, int32_t n, int32_t L,
                         const std::vector<int32_t>& order, Prepare prepare)
{
    const ChildResult r = runInChild([&] {
        prepare(model, n);
        const IndexList all(order.begin(), order.end());
        int32_t K = 0;
        int32_t biggest = 0;
        if (cellByCell)
            K = cellByCellAsTheCount(L, model, all, biggest);
        else
            K = findClusters(L, model, all, biggest);
        std::ostringstream out;
        out << "K=" << K << " biggest=" << biggest << '\n';
        for (int32_t s = 0; s <= n; ++s)
            out << model.spheres[s].clno << ' ' << model.spheres[s].c << '\n';
        for (int32_t i = 0; i <= n + 8; ++i) {
            out << i << ':' << model.table[i].dirbits << ':';
            for (int32_t m : model.table[i].members)
                out << ' ' << m;
            out << '\n';
        }
        std::cout << out.str();
    });
    std::ostringstream out;
    out << "exit " << r.exitCode << " signal " << r.signal << '\n' << r.out;
    return out.str();
}

// The first line in which two outputs differ, both ways.
std::string firstDifference(const std::string& a, const std::string& b)
{
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    for (int32_t line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(ia, la));
        const bool moreB = static_cast<bool>(std::getline(ib, lb));
        if (!moreA && !moreB)
            return "no difference";
        if (la != lb || moreA != moreB)
            return "line " + std::to_string(line) + ": \"" + (moreA ? la : "<end>") + "\" vs cell by cell \"" +
                   (moreB ? lb : "<end>") + "\"";
    }
}

// Spheres thrown a little above the critical radius: clusters that the
// cuts split, so that joins and the closing of gaps happen.
void someSpheres(const ModelContext& model, int32_t n)
{
    clearSpheres(model, n + 8);
    seedGenerator(99);
    throwSpheres(model.spheres, 1, n);
    setRadii(model.spheres, 1, n, 1.3 * criticalRadius(n, 1.0f, 3));
}

constexpr int32_t CHILD_SPHERES = 300;

std::vector<int32_t> upTo(int32_t n)
{
    std::vector<int32_t> v;
    for (int32_t s = 1; s <= n; ++s)
        v.push_back(s);
    return v;
}

// 1..n with sphere 3 a second time in the middle (and n left out, so that
// the list keeps its length).
std::vector<int32_t> withRepeat()
{
    std::vector<int32_t> v = upTo(CHILD_SPHERES - 1);
    v.insert(v.begin() + CHILD_SPHERES / 2, 3);
    return v;
}

// Inputs outside the search's preconditions (or values no throw makes): the
// count must do whatever the cell-by-cell route does, messages and exit
// status included.
TEST_F(FastIdentity, InputsOutsideThePreconditionsBehaveAsBefore)
{
    struct Case {
        const char* name;
        Prepare prepare;
        std::vector<int32_t> order; // empty: 1..n
    };
    const Case cases[] = {
        {"stale label",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[2].clno = 7;
         },
         {}},
        {"stale label inside the range",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[3].clno = 1;
         },
         {}},
        {"stale members",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.table[1].members.push_back(3);
         },
         {}},
        {"stale direction bits",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.table[20].dirbits = 5;
             m.table[n].dirbits = 2;
         },
         {}},
        {"sphere listed twice", someSpheres, withRepeat()},
        {"sphere of radius 0 listed twice",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[3].r = 0.0;
         },
         withRepeat()},
        {"mixed dimensions",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[4].c.dim = 2;
         },
         {}},
        {"first sphere of another dimension",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[1].c.dim = 2;
         },
         {}},
        {"no components",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             for (int32_t s = 1; s <= n; ++s)
                 m.spheres[s].c.dim = 0;
         },
         {}},
        {"not a number",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[5].c[1] = std::nanf("");
         },
         {}},
        {"infinite centre",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[6].c[2] = INFINITY;
         },
         {}},
        {"negative radius",
         [](const ModelContext& m, int32_t n) {
             // Far below the critical radius, so that the reach of the
             // negative radius joins clusters that are apart otherwise.
             someSpheres(m, n);
             setRadii(m.spheres, 1, n, 0.5 * criticalRadius(n, 1.0f, 3));
             m.spheres[7].r = -0.5;
         },
         {}},
        {"infinite radius",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[7].r = INFINITY;
         },
         {}},
        {"radius not a number",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[7].r = std::nan("");
         },
         {}},
        {"centres outside the cube",
         [](const ModelContext& m, int32_t n) {
             someSpheres(m, n);
             m.spheres[3].c[0] = -4.0f;
             m.spheres[8].c[2] = 7.5f;
         },
         {}},
    };
    for (const Case& c : cases) {
        const int32_t n = CHILD_SPHERES;
        const std::vector<int32_t> order = c.order.empty() ? upTo(n) : c.order;
        for (int32_t L : {0, 1, 3, 5}) {
            const std::string count = countInChild(model, false, n, L, order, c.prepare);
            const std::string cells = countInChild(model, true, n, L, order, c.prepare);
            ASSERT_TRUE(count == cells) << c.name << " L=" << L << ": " << firstDifference(count, cells);
        }
    }
}

} // namespace
