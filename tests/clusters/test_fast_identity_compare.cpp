/*
 * Counts the same spheres twice, through findClusters and through cellByCellSearch, and demands
 * results that agree bit for bit. runBoth resets labels and table, copies both for the second
 * route, then runs search, sizes and spanning marks in the same order on each side and hands two
 * Outcome snapshots to compare. If the run covers all n spheres, the first route's result is also
 * held against referenceCount and referenceSpanning, which do not depend on how clusters are
 * numbered. The same second route is offered with a cluster count as its return value, so that it
 * can stand in for findClusters.
 */
#include "test_fast_identity.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "clusters/bisection.h"
#include "clusters/fast_search.h"
#include "spanning/spanning.h"
#include "support/reference_count.h"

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

// The second route has to start from the very bits the first one sees, so the components beyond
// dim go along as well.
void copyRaw(const Sphere& from, Sphere& to)
{
    to.c.dim = from.c.dim;
    std::memcpy(to.c.comp, from.c.comp, sizeof to.c.comp);
    to.r = from.r;
    to.clno = from.clno;
    to.clsize = from.clsize;
}

// A snapshot by value: resetting a table or running the other route afterwards cannot change it.
struct Outcome {
    int32_t K = 0;
    int32_t biggest = 0;
    std::vector<Record> spheres;
    std::vector<int32_t> dirbits;
    std::vector<std::vector<int32_t>> members;
};

// Both bounds are inclusive, so the caller needs n + 1 spheres and entries + 1 table entries. Slot
// 0 is captured too, so a difference there also counts.
Outcome capture(const Sphere* spheres, const Cluster* table, int32_t n, int32_t entries, int32_t K, int32_t biggest)
{
    Outcome o;
    o.K = K;
    o.biggest = biggest;
    for (int32_t i = 0; i <= n; ++i)
        o.spheres.push_back(recordOf(spheres[i]));
    for (int32_t i = 0; i <= entries; ++i) {
        o.dirbits.push_back(table[i].dirbits);
        // The order of the list is kept, so the same members in another order count as a
        // difference.
        o.members.emplace_back(table[i].members.begin(), table[i].members.end());
    }
    return o;
}

// Comparing bytes is stricter than == in one way and looser in another: 0.0 and -0.0 differ, while
// a NaN equals a NaN with the same bits.
bool sameRecord(const Record& a, const Record& b)
{
    return a.dim == b.dim && std::memcmp(a.comp, b.comp, sizeof a.comp) == 0 &&
           std::memcmp(&a.r, &b.r, sizeof a.r) == 0 && a.clno == b.clno && a.clsize == b.clsize;
}

// Keeps failure messages short: of 15 numbers the first 12 are printed, followed by the total, as
// in "... (15)]".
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

::testing::AssertionResult compare(const Outcome& fast, const Outcome& cells)
{
    if (fast.K != cells.K)
        return ::testing::AssertionFailure() << "K " << fast.K << " vs cell by cell " << cells.K;
    if (fast.biggest != cells.biggest)
        return ::testing::AssertionFailure() << "biggest " << fast.biggest << " vs cell by cell " << cells.biggest;
    // Both outcomes were captured with the same n and entries, so an index valid for cells is
    // valid for fast.
    for (size_t s = 0; s < cells.spheres.size(); ++s) {
        const Record& a = fast.spheres[s];
        const Record& b = cells.spheres[s];
        if (!sameRecord(a, b))
            return ::testing::AssertionFailure()
                   << "sphere " << s << ": clno " << a.clno << " vs " << b.clno << ", clsize " << a.clsize << " vs "
                   << b.clsize << ", dim " << a.dim << " vs " << b.dim << ", components " << a.comp[0] << ' '
                   << a.comp[1] << ' ' << a.comp[2] << " vs " << b.comp[0] << ' ' << b.comp[1] << ' ' << b.comp[2];
    }
    for (size_t i = 0; i < cells.members.size(); ++i) {
        if (fast.members[i] != cells.members[i])
            return ::testing::AssertionFailure() << "entry " << i << ": members " << describe(fast.members[i])
                                                 << " vs cell by cell " << describe(cells.members[i]);
        if (fast.dirbits[i] != cells.dirbits[i])
            return ::testing::AssertionFailure()
                   << "entry " << i << ": dirbits " << fast.dirbits[i] << " vs cell by cell " << cells.dirbits[i];
    }
    return ::testing::AssertionSuccess();
}

// An empty order stands for all n spheres; otherwise the list follows the given order, which may
// leave spheres out.
IndexList listFor(int32_t n, const CountRun& run)
{
    if (!run.order.empty())
        return IndexList(run.order.begin(), run.order.end());
    IndexList all;
    appendRange(all, n);
    return all;
}

// The count's partition and spanning clusters against the reference's.
::testing::AssertionResult sameAsReference(const ModelContext& model, int32_t n, int32_t K, int32_t biggest,
                                           double spanWidth)
{
    const ReferencePartition ref = referenceCount(model.spheres, n);
    if (K != ref.clusters || biggest != ref.biggest)
        return ::testing::AssertionFailure()
               << "K " << K << " biggest " << biggest << " vs reference " << ref.clusters << " " << ref.biggest;
    if (canonicalFromLabels(model.spheres, n) != ref.smallest)
        return ::testing::AssertionFailure() << "the partition differs from the reference's";
    // A negative width means that no spanning marks were set, so there is nothing more to compare.
    if (spanWidth < 0.0)
        return ::testing::AssertionSuccess();
    const auto spanning = referenceSpanning(model.spheres, n, spanWidth, ref);
    for (int32_t k = 1; k <= 3; ++k) {
        // Each marked cluster is named by its smallest sphere and the names are sorted, so cluster
        // numbers play no part. A cluster of 7, 3 and 9 with dirbits 5 enters as 3 for k = 1 and k
        // = 3. A marked entry must have members, because the result of min_element is
        // dereferenced.
        std::vector<int32_t> marked;
        for (int32_t i = 1; i <= K; ++i)
            if (model.table[i].dirbits & (1 << (k - 1)))
                marked.push_back(*std::min_element(model.table[i].members.begin(), model.table[i].members.end()));
        std::sort(marked.begin(), marked.end());
        if (marked != spanning[static_cast<size_t>(k - 1)])
            return ::testing::AssertionFailure() << "spanning clusters of direction " << k << ": " << describe(marked)
                                                 << " vs reference " << describe(spanning[static_cast<size_t>(k - 1)]);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult runBoth(const ModelContext& model, int32_t n, const CountRun& run)
{
    // The reset comes before the copies below, so that both routes start from the same unlabelled
    // spheres and the same table.
    setClusterNumbers(model.spheres, 1, n, 0);
    resetClusters(model.table, n);
    // With the preconditions in place neither count touches an entry above n.
    const int32_t entries = n;
    std::vector<Sphere> cellSpheres(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i)
        copyRaw(model.spheres[i], cellSpheres[i]);
    // One table serves all calls, so each run overwrites entries 0..n first and resets them once
    // its snapshot is taken.
    static std::vector<Cluster> cellTable(CLUSTER_TABLE_SIZE);
    for (int32_t i = 0; i <= entries; ++i) {
        // Assigning the list copies its elements into nodes of its own, so neither route can alter
        // the other's members.
        cellTable[i].members = model.table[i].members;
        cellTable[i].dirbits = model.table[i].dirbits;
    }
    const IndexList all = listFor(n, run);

    int32_t biggest = 0;
    const int32_t K = findClusters(run.depth, model, all, biggest);
    storeClusterSizes(model.spheres, all, model.table);
    if (run.spanWidth >= 0.0)
        markSpanningInUnitCube(model.spheres, all, model.table, n, run.spanWidth);
    const Outcome fast = capture(model.spheres, model.table, n, entries, K, biggest);

    // next is the first number not yet given out: with clusters 1..5 it is 6, and K is next - 1 =
    // 5.
    const FastCount count = cellByCellSearch(run.depth, cellSpheres.data(), all, cellTable.data());
    storeClusterSizes(cellSpheres.data(), all, cellTable.data());
    if (run.spanWidth >= 0.0)
        markSpanningInUnitCube(cellSpheres.data(), all, cellTable.data(), n, run.spanWidth);
    const Outcome cells = capture(cellSpheres.data(), cellTable.data(), n, entries, count.next - 1, count.biggest);
    resetClusters(cellTable.data(), entries);
    // Tested only after the reset, so that this early return leaves the shared table cleared too.
    if (count.total != static_cast<int32_t>(all.size()))
        return ::testing::AssertionFailure()
               << "the cell-by-cell route counted " << count.total << " of " << all.size();
    const ::testing::AssertionResult same = compare(fast, cells);
    // The reference counts 1..n.
    const bool everySphere = run.order.empty() || run.order.size() == static_cast<size_t>(n);
    // A partial order ends here with the comparison of the two routes. Whether all spheres are
    // covered is judged by length alone, so an order of n entries must not repeat a sphere.
    if (!same || !everySphere)
        return same;
    return sameAsReference(model, n, K, biggest, run.spanWidth);
}

} // namespace

// Works directly on the model's spheres and table, without copies or resets. If the total does not
// match the list, it ends the process with exit code 1 and biggest stays unset.
int32_t cellByCellAsTheCount(int32_t L, const ModelContext& model, const IndexList& all, int32_t& biggest)
{
    const FastCount count = cellByCellSearch(L, model.spheres, all, model.table);
    const auto N = static_cast<int32_t>(all.size());
    if (count.total != N) {
        std::cout << "ERROR: not all the spheres are in clusters!\n"
                  << "number of spheres: N=" << N << "  counted=" << count.total << '\n';
        std::exit(1);
    }
    biggest = count.biggest;
    return count.next - 1;
}

::testing::AssertionResult sameAsCellByCell(const ModelContext& model, int32_t n, const CountRun& run)
{
    return runBoth(model, n, run);
}

} // namespace glomeran
