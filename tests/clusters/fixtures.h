#pragma once

// Small helpers shared by the count and spanning tests, on the test's own
// model.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clusters/cluster_table.h"
#include "clusters/model_context.h"
#include "model/index_list.h"
#include "model/random.h"
#include "model/sphere.h"
#include "support/model_test.h"

namespace glomeran {

// Spheres 1..n at the origin with radius 0, unlabelled; entries 0..n empty.
inline void clearSpheres(const ModelContext& model, int32_t n)
{
    resetCentres(model.spheres, 0, n, 3);
    setRadii(model.spheres, 0, n, 0.0);
    setClusterNumbers(model.spheres, 0, n, 0);
    for (int32_t s = 0; s <= n; ++s)
        model.spheres[s].clsize = 0;
    resetClusters(model.table, n);
}

inline void place(const ModelContext& model, int32_t s, float x, float y, float z, double r = 0.05)
{
    Sphere& sphere = model.spheres[s];
    resetCentres(model.spheres, s, s, 3);
    sphere.c[0] = x;
    sphere.c[1] = y;
    sphere.c[2] = z;
    sphere.r = r;
    sphere.clno = 0;
}

// Spheres 1..n thrown from the given seed, all of radius r, unlabelled.
inline void throwRandom(const ModelContext& model, int32_t n, uint32_t seed, double r)
{
    clearSpheres(model, n);
    seedGenerator(seed);
    throwSpheres(model.spheres, 1, n);
    setRadii(model.spheres, 1, n, r);
}

inline IndexList listOf(std::initializer_list<int32_t> numbers)
{
    return IndexList(numbers);
}

inline IndexList allUpTo(int32_t n)
{
    IndexList all;
    appendRange(all, n);
    return all;
}

inline std::vector<int32_t> asVector(const IndexList& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

inline std::vector<int32_t> labels(const ModelContext& model, int32_t n)
{
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= n; ++s)
        out.push_back(model.spheres[s].clno);
    return out;
}

// The invariants of a completed search over spheres 1..n with K clusters.
inline ::testing::AssertionResult tableIsConsistent(const ModelContext& model, int32_t n, int32_t K)
{
    if (K < 1 || K > n)
        return ::testing::AssertionFailure() << "K = " << K << " for n = " << n;
    std::vector<int32_t> seen(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= K; ++i) {
        if (model.table[i].members.empty())
            return ::testing::AssertionFailure() << "entry " << i << " is empty";
        if (model.table[i].dirbits != 0)
            return ::testing::AssertionFailure() << "entry " << i << " has dirbits";
        for (int32_t s : model.table[i].members) {
            if (s < 1 || s > n)
                return ::testing::AssertionFailure() << "entry " << i << " holds " << s;
            if (++seen[s] > 1)
                return ::testing::AssertionFailure() << "sphere " << s << " filed twice";
            if (model.spheres[s].clno != i)
                return ::testing::AssertionFailure()
                       << "sphere " << s << " in entry " << i << " has clno " << model.spheres[s].clno;
        }
    }
    for (int32_t i = K + 1; i <= n; ++i)
        if (!model.table[i].members.empty())
            return ::testing::AssertionFailure() << "entry " << i << " above K is not empty";
    for (int32_t s = 1; s <= n; ++s)
        if (seen[s] != 1)
            return ::testing::AssertionFailure() << "sphere " << s << " is in no entry";
    return ::testing::AssertionSuccess();
}

} // namespace glomeran
