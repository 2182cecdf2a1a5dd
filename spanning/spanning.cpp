#include "spanning/spanning.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "clusters/combine.h"
#include "model/report.h"

namespace glomeran {

namespace {

// The way through slab lists and sorted number lists, for cluster numbers
// spread far wider than a count leaves them, where a table indexed by
// number would not fit.
int32_t spanningThroughLists(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k, float lo,
                             float hi, double width)
{
    IndexList lowSlab;
    IndexList highSlab;
    selectSlab(spheres, members, lowSlab, lo, width, -k);
    selectSlab(spheres, members, highSlab, hi, width, +k);
    IndexList lowNumbers;
    IndexList highNumbers;
    collectClusterNumbers(spheres, lowSlab, lowNumbers);
    collectClusterNumbers(spheres, highSlab, highNumbers);
    return commonNumbers(lowNumbers, highNumbers, out);
}

// What the members' spheres touch, by cluster number: bit 2(k - first) for
// the low face of direction k, the next bit for the high face, for the
// directions first..last (at most four). One pass over members, with the
// tests of selectSlab. A direction outside a sphere's dimension ends the
// process as selectSlab would when there is only one direction; with
// several it gives Stopped (the caller then goes direction by direction,
// which marks the directions before it first). Spread when the numbers are
// spread far wider than a count leaves them, so that a table would not fit.
enum class Found { Touches, Stopped, Spread };

struct Touches {
    int32_t smallest = 0;
    std::vector<uint8_t> bits;
};

Found findTouches(const Sphere* spheres, const IndexList& members, int32_t first, int32_t last, float lo, float hi,
                  double width, Touches& t)
{
    const float lowThreshold = static_cast<float>(lo + width);
    const float highThreshold = static_cast<float>(hi - width);
    std::vector<int32_t> numbers;
    std::vector<uint8_t> faces;
    numbers.reserve(members.size());
    faces.reserve(members.size());
    int32_t smallest = INT32_MAX;
    int32_t largest = INT32_MIN;
    for (int32_t s : members) {
        const Sphere& sphere = spheres[s];
        if (first < 1 || last > sphere.c.dim) {
            if (first != last)
                return Found::Stopped;
            belowInDirection(sphere.c, lowThreshold, first); // reports and ends the process
        }
        uint8_t f = 0;
        for (int32_t k = first; k <= last; ++k) {
            const float v = sphere.c.comp[k - 1];
            const int32_t shift = 2 * (k - first);
            f |= static_cast<uint8_t>((v < lowThreshold) << shift);
            f |= static_cast<uint8_t>(!(v < highThreshold) << (shift + 1));
        }
        numbers.push_back(sphere.clno);
        faces.push_back(f);
        smallest = std::min(smallest, sphere.clno);
        largest = std::max(largest, sphere.clno);
    }
    t.smallest = smallest;
    t.bits.clear();
    if (numbers.empty())
        return Found::Touches;
    const int64_t span = static_cast<int64_t>(largest) - smallest + 1;
    if (span > 4 * static_cast<int64_t>(members.size()) + 1024)
        return Found::Spread;
    t.bits.assign(static_cast<size_t>(span), 0);
    for (size_t i = 0; i < numbers.size(); ++i)
        t.bits[numbers[i] - smallest] |= faces[i];
    return Found::Touches;
}

// Appends the numbers that touch both faces of the direction at index i
// (0-based among those findTouches looked at), ascending.
int32_t appendSpanning(const Touches& t, int32_t i, IndexList& out)
{
    const uint8_t both = static_cast<uint8_t>(3 << (2 * i));
    int32_t count = 0;
    for (size_t c = 0; c < t.bits.size(); ++c)
        if ((t.bits[c] & both) == both) {
            out.push_back(static_cast<int32_t>(t.smallest + static_cast<int64_t>(c)));
            ++count;
        }
    return count;
}

} // namespace

// The same result as selecting both slabs, reducing them to sorted numbers
// and intersecting those: one pass over members, one over the numbers.
int32_t spanningInDirection(const Sphere* spheres, const IndexList& members, IndexList& out, int32_t k, float lo,
                            float hi, double width)
{
    // A negative k turns selectSlab's sides around; the lists do just that.
    Touches t;
    if (k < 1 || findTouches(spheres, members, k, k, lo, hi, width, t) != Found::Touches)
        return spanningThroughLists(spheres, members, out, k, lo, hi, width);
    return appendSpanning(t, 0, out);
}

void collectClusterNumbers(const Sphere* spheres, const IndexList& list, IndexList& out)
{
    for (int32_t s : list)
        out.push_back(spheres[s].clno);
    if (out.size() >= 2)
        out.sort();
    out.unique();
}

int32_t commonNumbers(const IndexList& a, const IndexList& b, IndexList& out)
{
    const size_t before = out.size();
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return static_cast<int32_t>(out.size() - before);
}

void markDirection(Cluster* table, const IndexList& clusters, int32_t k)
{
    for (int32_t n : clusters)
        table[n].addDirection(k);
}

void markSpanningClusters(const Sphere* spheres, const IndexList& members, float lo, float hi, double width, int32_t d,
                          Cluster* table)
{
    if (static_cast<uint32_t>(d) > static_cast<uint32_t>(MAX_DIRECTIONS)) {
        reportError("too many directions-bits necessary");
        fatalExit();
    }
    // Up to three directions in one pass.
    Touches t;
    if (d >= 1 && d <= 3 && findTouches(spheres, members, 1, d, lo, hi, width, t) == Found::Touches) {
        for (int32_t k = 1; k <= d; ++k) {
            IndexList spanning;
            if (appendSpanning(t, k - 1, spanning) != 0)
                markDirection(table, spanning, k);
        }
        return;
    }
    for (int32_t k = 1; k <= d; ++k) {
        IndexList spanning;
        if (spanningInDirection(spheres, members, spanning, k, lo, hi, width) != 0)
            markDirection(table, spanning, k);
    }
}

void markSpanningInUnitCube(const Sphere* spheres, const IndexList& all, Cluster* table, int32_t N, double R)
{
    clearDirbits(table, N);
    markSpanningClusters(spheres, all, 0.0f, 1.0f, R, 3, table);
}

} // namespace glomeran
