#include "test_fast_identity.h"

#include <cstring>
#include <sstream>
#include <string>

#include "clusters/bisection.h"
#include "spanning/spanning.h"
#include "support/plain_count.h"

namespace glomeran {

namespace {

// A sphere record field by field: copying a Sphere clears the components
// beyond its dimension, which would hide differences there.
struct Record {
    int32_t dim;
    float comp[VEC_CAPACITY];
    double r;
    int32_t clno;
    int32_t clsize;
};

Record recordOf(const Sphere& s)
{
    Record r{s.c.dim, {}, s.r, s.clno, s.clsize};
    std::memcpy(r.comp, s.c.comp, sizeof r.comp);
    return r;
}

void copyRaw(const Sphere& from, Sphere& to)
{
    to.c.dim = from.c.dim;
    std::memcpy(to.c.comp, from.c.comp, sizeof to.c.comp);
    to.r = from.r;
    to.clno = from.clno;
    to.clsize = from.clsize;
}

struct Outcome {
    int32_t K = 0;
    int32_t biggest = 0;
    std::vector<Record> spheres;
    std::vector<int32_t> dirbits;
    std::vector<std::vector<int32_t>> members;
};

Outcome capture(const Sphere* spheres, const Cluster* table, int32_t n, int32_t entries, int32_t K,
                int32_t biggest)
{
    Outcome o;
    o.K = K;
    o.biggest = biggest;
    for (int32_t i = 0; i <= n; ++i)
        o.spheres.push_back(recordOf(spheres[i]));
    for (int32_t i = 0; i <= entries; ++i) {
        o.dirbits.push_back(table[i].dirbits);
        o.members.emplace_back(table[i].members.begin(), table[i].members.end());
    }
    return o;
}

bool sameRecord(const Record& a, const Record& b)
{
    return a.dim == b.dim && std::memcmp(a.comp, b.comp, sizeof a.comp) == 0 &&
           std::memcmp(&a.r, &b.r, sizeof a.r) == 0 && a.clno == b.clno && a.clsize == b.clsize;
}

std::string describe(const std::vector<int32_t>& v)
{
    std::ostringstream out;
    out << '[';
    for (size_t i = 0; i < v.size() && i < 12; ++i)
        out << (i ? " " : "") << v[i];
    if (v.size() > 12)
        out << " ... (" << v.size() << ")";
    out << ']';
    return out.str();
}

::testing::AssertionResult compare(const Outcome& fast, const Outcome& plain)
{
    if (fast.K != plain.K)
        return ::testing::AssertionFailure() << "K " << fast.K << " vs plain " << plain.K;
    if (fast.biggest != plain.biggest)
        return ::testing::AssertionFailure() << "biggest " << fast.biggest << " vs plain " << plain.biggest;
    for (size_t s = 0; s < plain.spheres.size(); ++s) {
        const Record& a = fast.spheres[s];
        const Record& b = plain.spheres[s];
        if (!sameRecord(a, b))
            return ::testing::AssertionFailure()
                   << "sphere " << s << ": clno " << a.clno << " vs " << b.clno << ", clsize " << a.clsize
                   << " vs " << b.clsize << ", dim " << a.dim << " vs " << b.dim << ", components " << a.comp[0]
                   << ' ' << a.comp[1] << ' ' << a.comp[2] << " vs " << b.comp[0] << ' ' << b.comp[1] << ' '
                   << b.comp[2];
    }
    for (size_t i = 0; i < plain.members.size(); ++i) {
        if (fast.members[i] != plain.members[i])
            return ::testing::AssertionFailure() << "entry " << i << ": members " << describe(fast.members[i])
                                                 << " vs plain " << describe(plain.members[i]);
        if (fast.dirbits[i] != plain.dirbits[i])
            return ::testing::AssertionFailure()
                   << "entry " << i << ": dirbits " << fast.dirbits[i] << " vs plain " << plain.dirbits[i];
    }
    return ::testing::AssertionSuccess();
}

IndexList listFor(int32_t n, const CountRun& run)
{
    if (!run.order.empty())
        return IndexList(run.order.begin(), run.order.end());
    IndexList all;
    appendRange(all, n);
    return all;
}

::testing::AssertionResult runBoth(int32_t n, const CountRun& run, bool clearFirst)
{
    if (clearFirst) {
        setClusterNumbers(SphereArray, 1, n, 0);
        resetClusters(ClusterTable, n);
    }
    // With the preconditions in place neither count touches an entry above
    // n; a state left over may make them touch any.
    const int32_t entries = clearFirst ? n : CLUSTER_TABLE_SIZE - 1;
    std::vector<Sphere> plainSpheres(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i)
        copyRaw(SphereArray[i], plainSpheres[i]);
    static std::vector<Cluster> plainTable(CLUSTER_TABLE_SIZE);
    for (int32_t i = 0; i <= entries; ++i) {
        plainTable[i].members = ClusterTable[i].members;
        plainTable[i].dirbits = ClusterTable[i].dirbits;
    }
    const IndexList all = listFor(n, run);

    int32_t biggest = 0;
    const int32_t K = findClusters(run.depth, SphereArray, all, ClusterTable, biggest);
    storeClusterSizes(SphereArray, all, ClusterTable);
    if (run.spanWidth >= 0.0)
        markSpanningInUnitCube(SphereArray, all, ClusterTable, n, run.spanWidth);
    const Outcome fast = capture(SphereArray, ClusterTable, n, entries, K, biggest);

    int32_t plainBiggest = 0;
    const int32_t plainK = plainFindClusters(run.depth, plainSpheres.data(), all, plainTable.data(), plainBiggest);
    plainStoreClusterSizes(plainSpheres.data(), all, plainTable.data());
    if (run.spanWidth >= 0.0)
        plainMarkSpanningInUnitCube(plainSpheres.data(), all, plainTable.data(), n, run.spanWidth);
    const Outcome plain = capture(plainSpheres.data(), plainTable.data(), n, entries, plainK, plainBiggest);
    resetClusters(plainTable.data(), entries);
    return compare(fast, plain);
}

} // namespace

::testing::AssertionResult sameAsPlain(int32_t n, const CountRun& run)
{
    return runBoth(n, run, true);
}

::testing::AssertionResult sameAsPlainFromCurrentState(int32_t n, const CountRun& run)
{
    return runBoth(n, run, false);
}

} // namespace glomeran
