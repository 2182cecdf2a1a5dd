// Where the fast route of the count declines its input and the count goes
// cell by cell instead: the fast route asked alone, then the count held
// against the cell-by-cell route.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "clusters/bisection.h"
#include "clusters/fast_search.h"
#include "fixtures.h"
#include "model/params.h"
#include "support/child.h"
#include "test_fast_identity.h"

using namespace glomeran;

namespace {

// A prepared starting point: the list handed to the count, and how far stateOf snapshots the
// model. The two are independent, since a list may hold numbers that no snapshot could index.
struct Input {
    IndexList all;
    int32_t last = 0; // the highest sphere number and entry looked at
};

// Spheres thrown a little above the critical radius, so that the cuts
// split clusters.
Input someSpheres(const ModelContext& model, int32_t n = 300)
{
    // Two records beyond n are cleared and later included in the snapshot, so a write just past
    // the listed spheres shows up.
    clearSpheres(model, n + 2);
    // The fixed seed matters: a case is prepared once in the test and once in each child, and the
    // outputs compare only if all of them start from the same spheres.
    seedGenerator(99);
    throwSpheres(model.spheres, 1, n);
    setRadii(model.spheres, 1, n, 1.3 * criticalRadius(n, 1.0f, 3));
    return {allUpTo(n), n + 2};
}

struct Case {
    const char* name;
    int32_t depth;
    // A plain function pointer, so the lambdas below capture nothing and take everything from the
    // model they are given.
    Input (*prepare)(const ModelContext& model);
    bool accepted;
    // Whether the cell-by-cell route can take it at all (sphere numbers
    // within the arrays, a list the table has entries for).
    bool countable = true;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Everything a search may write, bit for bit (a not-a-number compares
// equal to itself here).
struct State {
    std::vector<std::string> spheres;
    std::vector<std::vector<int32_t>> members;
    std::vector<int32_t> dirbits;

    friend bool operator==(const State&, const State&) = default;
};

// The bounds are inclusive and one index serves both arrays, so last must be valid for the spheres
// and for the table. Index 0 is covered although the lists start at 1.
State stateOf(const ModelContext& model, int32_t last)
{
    State s;
    for (int32_t i = 0; i <= last; ++i) {
        const Sphere& sphere = model.spheres[i];
        // Components and radius are copied separately rather than as a whole record, so padding
        // bytes cannot make equal spheres differ.
        std::string bytes(sizeof sphere.c.comp + sizeof sphere.r, '\0');
        std::memcpy(bytes.data(), sphere.c.comp, sizeof sphere.c.comp);
        std::memcpy(bytes.data() + sizeof sphere.c.comp, &sphere.r, sizeof sphere.r);
        s.spheres.push_back(std::to_string(sphere.c.dim) + " " + std::to_string(sphere.clno) + " " +
                            std::to_string(sphere.clsize) + " " + bytes);
        s.members.emplace_back(model.table[i].members.begin(), model.table[i].members.end());
        s.dirbits.push_back(model.table[i].dirbits);
    }
    return s;
}

const Case CASES[] = {
    {"depth 64, as many cuts as a path code holds", 64, [](const ModelContext& m) { return someSpheres(m); }, true},
    {"depth 65, one cut more", 65, [](const ModelContext& m) { return someSpheres(m); }, false},
    {"empty list", 3,
     [](const ModelContext& m) {
         // Spheres are thrown although none is listed, which gives a stray write something to
         // change.
         someSpheres(m);
         return Input{{}, 300};
     },
     false, false},
    {"list longer than the spheres", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         in.all.push_back(1);
         // Stops at MAX_SPHERES + 1 entries, one more than there are spheres to list. Every number
         // is in range, but 1 and 2 repeat.
         while (in.all.size() <= static_cast<size_t>(MAX_SPHERES))
             in.all.push_back(2);
         return in;
     },
     false, false},
    {"sphere number above the array", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         // last stays at 302, so the snapshot keeps within the arrays although the list does not.
         in.all.push_back(MAX_SPHERES + 1);
         return in;
     },
     false, false},
    {"negative sphere number", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         in.all.push_back(-1);
         return in;
     },
     false, false},
    {"sphere listed twice", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         // 7 is already among 1..300, so the list grows to 301 entries with every number in range,
         // and the cell-by-cell route can still be compared.
         in.all.push_back(7);
         return in;
     },
     false},
    {"first sphere without components", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         // All 300 are set, not just the first, so that the dimensions agree and this stays
         // distinct from the mixed case below.
         for (int32_t s = 1; s <= 300; ++s)
             m.spheres[s].c.dim = 0;
         return in;
     },
     false},
    {"mixed dimensions", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         m.spheres[4].c.dim = 2;
         return in;
     },
     false},
    {"stale label", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         m.spheres[3].clno = 1;
         return in;
     },
     false},
    {"centre not a number", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         m.spheres[5].c[1] = std::nanf("");
         return in;
     },
     false},
    {"infinite centre", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         m.spheres[6].c[2] = INFINITY;
         return in;
     },
     false},
    {"negative radius", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         m.spheres[7].r = -0.01;
         return in;
     },
     false},
    {"radius not a number", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         m.spheres[7].r = std::nan("");
         return in;
     },
     false},
    {"stale members in an entry", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         // Entry 300 matches the highest listed sphere; a check of the table that stopped one
         // entry early would miss it.
         m.table[300].members.push_back(3);
         return in;
     },
     false},
    {"stale direction bits in an entry", 3,
     [](const ModelContext& m) {
         Input in = someSpheres(m);
         // The entry has no members, so looking for leftover members alone would not find it.
         m.table[20].dirbits = 5;
         return in;
     },
     false},
    // Every pair of 160000 spheres is a candidate: far more pair tests
    // than the fast route makes.
    {"160000 coincident centres", 5,
     [](const ModelContext& m) {
         // Nothing is thrown afterwards, so the centres stay coincident: 160000 * 159999 / 2 is
         // about 12.8 billion pairs.
         clearSpheres(m, MAX_SPHERES);
         setRadii(m.spheres, 1, MAX_SPHERES, 0.001);
         return Input{allUpTo(MAX_SPHERES), MAX_SPHERES};
     },
     false},
};

// What the count, or the cell-by-cell route alone, writes to standard
// output and leaves behind, as text; run in a child, since for some inputs
// the cell-by-cell route ends the process.
std::string routeInChild(const Case& c, bool cellByCell)
{
    // The child's memory is not shared with the parent, so whatever is to be compared has to go
    // through standard output.
    const ChildResult r = runInChild([&] {
        ModelStorage storage;
        const ModelContext model = storage.context();
        const Input in = c.prepare(model);
        int32_t K = 0;
        int32_t biggest = 0;
        if (cellByCell)
            K = cellByCellAsTheCount(c.depth, model, in.all, biggest);
        else
            K = findClusters(c.depth, model, in.all, biggest);
        // Reached only if the route returns. When it ends the process, the comparison rests on the
        // exit code, the signal and what was printed until then.
        const State state = stateOf(model, in.last);
        std::cout << "K=" << K << " biggest=" << biggest << '\n';
        for (size_t i = 0; i < state.spheres.size(); ++i) {
            std::cout << i << ' ' << state.dirbits[i] << ':';
            for (int32_t m : state.members[i])
                std::cout << ' ' << m;
            // The record holds raw bytes, possibly zeros or line breaks, so the output is fit for
            // comparing as a whole, not for parsing by line.
            std::cout << '\n' << state.spheres[i] << '\n';
        }
    });
    return "exit " + std::to_string(r.exitCode) + " signal " + std::to_string(r.signal) + "\n" + r.out;
}

class FastRouteBoundary : public ::testing::TestWithParam<Case> {};

TEST_P(FastRouteBoundary, DeclinesWhereItMustAndCountsAsTheCellByCellRoute)
{
    const Case& c = GetParam();
    ModelStorage storage;
    const ModelContext model = storage.context();
    const Input in = c.prepare(model);
    const State before = stateOf(model, in.last);
    FastCount got;
    // Asserted, not expected: after a wrong decision the checks below would be judging the wrong
    // route.
    ASSERT_EQ(fastSearch(*model.workspace, c.depth, model.spheres, in.all, model.table, got), c.accepted);
    // The cell-by-cell route takes over from the state a decline leaves, so a partial write would
    // reach it as a stale label or entry.
    if (!c.accepted) {
        EXPECT_TRUE(stateOf(model, in.last) == before) << "declined, but changed the model";
    }
    if (c.countable) {
        // Both children prepare their own model, because an accepted search may already have
        // written to this one. For the accepted depth this compares the fast route's result; for
        // the others, the fallback.
        EXPECT_EQ(routeInChild(c, false), routeInChild(c, true));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FastRouteBoundary, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so "depth
                             // 65, one cut more" becomes "depth65onecutmore". Case names must
                             // still differ once the rest is dropped.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
