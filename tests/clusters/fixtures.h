#pragma once

// Small helpers shared by the count and spanning tests. They work on the
// program-wide SphereArray and ClusterTable, as the count itself does.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/random.h"
#include "model/sphere.h"

namespace glomeran {

// Spheres 1..n at the origin with radius 0, unlabelled; entries 0..n empty.
inline void clearSpheres(int32_t n)
{
    resetCentres(SphereArray, 0, n, 3);
    setRadii(SphereArray, 0, n, 0.0);
    setClusterNumbers(SphereArray, 0, n, 0);
    for (int32_t s = 0; s <= n; ++s)
        SphereArray[s].clsize = 0;
    resetClusters(ClusterTable, n);
}

inline void place(int32_t s, float x, float y, float z, double r = 0.05)
{
    Sphere& sphere = SphereArray[s];
    resetCentres(SphereArray, s, s, 3);
    sphere.c[0] = x;
    sphere.c[1] = y;
    sphere.c[2] = z;
    sphere.r = r;
    sphere.clno = 0;
}

// Spheres 1..n thrown from the given seed, all of radius r, unlabelled.
inline void throwRandom(int32_t n, uint32_t seed, double r)
{
    clearSpheres(n);
    seedGenerator(seed);
    throwSpheres(SphereArray, 1, n);
    setRadii(SphereArray, 1, n, r);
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

inline std::vector<int32_t> labels(int32_t n)
{
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= n; ++s)
        out.push_back(SphereArray[s].clno);
    return out;
}

// The invariants of a completed search over spheres 1..n with K clusters.
inline ::testing::AssertionResult tableIsConsistent(int32_t n, int32_t K)
{
    if (K < 1 || K > n)
        return ::testing::AssertionFailure() << "K = " << K << " for n = " << n;
    std::vector<int32_t> seen(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= K; ++i) {
        if (ClusterTable[i].members.empty())
            return ::testing::AssertionFailure() << "entry " << i << " is empty";
        if (ClusterTable[i].dirbits != 0)
            return ::testing::AssertionFailure() << "entry " << i << " has dirbits";
        for (int32_t s : ClusterTable[i].members) {
            if (s < 1 || s > n)
                return ::testing::AssertionFailure() << "entry " << i << " holds " << s;
            if (++seen[s] > 1)
                return ::testing::AssertionFailure() << "sphere " << s << " filed twice";
            if (SphereArray[s].clno != i)
                return ::testing::AssertionFailure()
                       << "sphere " << s << " in entry " << i << " has clno " << SphereArray[s].clno;
        }
    }
    for (int32_t i = K + 1; i <= n; ++i)
        if (!ClusterTable[i].members.empty())
            return ::testing::AssertionFailure() << "entry " << i << " above K is not empty";
    for (int32_t s = 1; s <= n; ++s)
        if (seen[s] != 1)
            return ::testing::AssertionFailure() << "sphere " << s << " is in no entry";
    return ::testing::AssertionSuccess();
}

} // namespace glomeran
