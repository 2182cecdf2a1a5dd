#pragma once

// The records the phases of the fast search share (see fast_search.cpp for
// why its outcome is that of the cell-by-cell search). Everything here is
// kept from one search to the next.

#include <cstdint>
#include <vector>

#include "clusters/cluster_table.h"
#include "clusters/fast_search.h"
#include "clusters/union_find.h"
#include "model/index_list.h"
#include "model/sphere.h"

namespace glomeran {

inline constexpr int32_t NONE = -1;
inline constexpr int32_t CODE_BITS = 64;
// Ranks and join orders in a crossing pair's key: more than MAX_SPHERES.
inline constexpr int32_t RANK_BITS = 18;
inline constexpr uint64_t RANK_MASK = (uint64_t(1) << RANK_BITS) - 1;

// The spheres by rank (place in the sphere list).
struct Gathered {
    int32_t n = 0;
    int32_t d = 0;
    bool sameRadius = true;
    double biggestRadius = 0.0;
    // Every centre within the unit cube, up to the last step of a throw.
    bool inCube = true;
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float hi[3] = {0.0f, 0.0f, 0.0f};
    std::vector<int32_t> sphereOf;
    std::vector<float> comp[3]; // zeros beyond d
    std::vector<double> radius; // only when the radii differ
    // Marks of the spheres seen in this search: equal to the search's stamp.
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
};

// A cut whose halves both hold spheres.
struct Cut {
    int32_t parent = NONE; // the enclosing cut
    int32_t bit = 0;       // its place in the codes, 0 = first cut
    int32_t mid = 0;       // first position of the upper half
    int32_t axis = 0;      // component index
    float low = 0.0f;      // lower-half spheres at or above it are in the slab
    float high = 0.0f;     // upper-half spheres below it are in the slab
    int32_t order = 0;     // when its join happens among all joins
};

// A sphere as the pair search needs it: its centre and its leaf.
struct Placed {
    float x, y, z;
    int32_t leaf;
};

// Positions: the spheres in the order in which the recursion visits its
// leaves, each leaf in list order.
struct Bisection {
    int32_t L = 0;
    int32_t cutsIn[4] = {0, 0, 0, 0}; // by direction
    // All paths make every cut (no extent stops halving); the code of a
    // direction is then the binary expansion of the component.
    bool fullPaths = true;
    int32_t fullLength = 0;
    // By component: where the bits of its cuts end in a full path's code
    // (0 without cuts).
    int32_t codeShift[3] = {0, 0, 0};
    // By rank: the path through the cuts, first cut first.
    std::vector<uint64_t> code;
    std::vector<int32_t> rankAt;
    std::vector<int32_t> positionOf; // by rank
    std::vector<Placed> placed;
    std::vector<double> radius; // by position, when the radii differ
    // By leaf, in position order: its first position (and one more), the
    // innermost cut around it, its code.
    std::vector<int32_t> leafStart;
    std::vector<int32_t> leafCut;
    std::vector<uint64_t> leafCode;
    std::vector<Cut> cuts;
    int32_t joins = 0;
    // For depths up to NODE_TABLE_BITS: the cut at each node of the cutting
    // tree, node (1 << bit) + the first bit bits of a code.
    std::vector<int32_t> nodeCut;
    struct Keyed {
        uint64_t code;
        int32_t rank;
    };
    std::vector<Keyed> sorting, sortScratch;
    std::vector<uint32_t> counts;
    std::vector<int32_t> leafOfDigit;
};

inline bool upperAt(uint64_t code, int32_t bit)
{
    return (code >> (CODE_BITS - 1 - bit)) & 1;
}

inline constexpr int32_t NODE_TABLE_BITS = 16;
// Codes of up to this many bits are sorted in one counting pass.
inline constexpr int32_t SHORT_CODE_BITS = 16;

inline size_t treeNode(uint64_t code, int32_t bit)
{
    return (size_t(1) << bit) | (bit == 0 ? 0 : static_cast<size_t>(code >> (CODE_BITS - bit)));
}

// A pair across a cut, as (join order, rank of the lower sphere, rank of the
// upper one): sorted, the order in which the joins meet them.
inline uint64_t crossingKey(int32_t order, int32_t lowerRank, int32_t upperRank)
{
    return (uint64_t(order) << (2 * RANK_BITS)) | (uint64_t(lowerRank) << RANK_BITS) | uint64_t(upperRank);
}

// The clusters so far, by position: a union-find whose roots are the first
// positions of their clusters, and the members of each root as a chain in
// list order.
struct Clusters {
    UnionFind first;
    std::vector<int32_t> following;
    std::vector<int32_t> last;
    std::vector<int32_t> roots; // the first positions of the leaf clusters, ascending
};

// Fills g from the list; false for inputs outside the fast search's
// preconditions (but for those about the table, see storeClusters).
bool gatherSpheres(Gathered& g, const Sphere* spheres, const IndexList& all);
// Codes, positions, leaves and cuts.
void bisect(const Gathered& g, Bisection& b);

// Slots beyond the last sphere that a block of four tests may read.
inline constexpr int32_t GRID_SLACK = 4;
// Configurations far denser than any the program throws (thousands of
// spheres around one point) would need this many pair tests or crossing
// pairs; the cell-by-cell way copes with them better.
inline constexpr int64_t MAX_PAIR_TESTS = int64_t(1) << 28;
inline constexpr size_t MAX_CROSSING_PAIRS = size_t(1) << 22;

// The spheres by slot: grouped by cell, cells row by row along x, with empty
// cells around the occupied ones so that no neighbour needs a bounds test.
// A few slots beyond the last sphere let a block of four tests read past
// the end of a range.
struct Grid {
    int32_t cells[3] = {1, 1, 1}; // occupied cells per direction
    int32_t pad = 1;              // empty cells on each side
    int32_t row = 0;              // slots between cells (y + 1) and y
    int32_t layer = 0;            // and between layers
    std::vector<int32_t> start;   // per padded cell, and one more
    std::vector<float> x, y, z;
    std::vector<double> radius; // only when the radii differ
    std::vector<int32_t> leaf;
    std::vector<int32_t> position;
    std::vector<int32_t> root; // first position of the leaf cluster
    std::vector<int32_t> hits; // the overlaps of one sphere
    // While the grid is built: the cell of each position, and the slots as
    // whole records, so that each sphere is written to one place only.
    std::vector<int32_t> cellAt;
    std::vector<Placed> staging;
};

// Two slots of overlapping spheres in different leaves.
inline uint64_t slotPair(int32_t i, int32_t j)
{
    return (uint64_t(uint32_t(i)) << 32) | uint32_t(j);
}

// The pairs of overlapping spheres: those inside a leaf joined in sets (by
// slot), those across a cut kept as slot pairs. False when the
// configuration would need far more pair tests or crossing pairs than any
// throw does.
bool findPairs(const Gathered& g, const Bisection& b, Grid& grid, UnionFind& sets, std::vector<uint64_t>& crossing);
// The two ways: through cells about one diameter wide, testing every pair of
// neighbouring spheres; and, for dense configurations, through cells so
// small that all their spheres overlap, testing pairs of cells only until
// they are joined, with one pair kept for each two cells across a cut. The
// second returns false, having changed nothing, where it does not apply.
bool findPairsInCells(const Gathered& g, const Bisection& b, Grid& grid, UnionFind& sets,
                      std::vector<uint64_t>& crossing);
bool findPairsInCliques(const Gathered& g, const Bisection& b, Grid& grid, UnionFind& sets,
                        std::vector<uint64_t>& crossing);
// The slots from grid.cellAt (by position) and grid.pad, cells, in position
// order inside each cell.
void fillGrid(const Gathered& g, const Bisection& b, Grid& grid);
// Every slot of the filled grid a set of its own, named by its position.
void resetLeafSets(const Gathered& g, const Grid& grid, UnionFind& sets);

// The leaf clusters from the sets of findPairs: named by their first
// positions, members chained in position order.
void leafClusters(Grid& grid, UnionFind& sets, Clusters& clusters);

// The crossing keys of the slot pairs, given the leaf clusters: of the pairs
// of one cut between the same two leaf clusters only the first in the
// join's order counts (the clusters of the halves are unions of leaf
// clusters), so most are dropped. Unsorted.
struct CrossingCache {
    struct Entry {
        uint64_t clusters; // join order and the two leaf clusters
        uint64_t key;
    };
    std::vector<Entry> entries;
};
void crossingKeys(const Bisection& b, const Grid& grid, const std::vector<uint64_t>& pairs, std::vector<uint64_t>& keys,
                  CrossingCache& cache);

// The neighbour lists of one join: singly linked entries of a pool, with
// head and tail per cluster (named by its first position).
struct Neighbours {
    struct Entry {
        int32_t cluster;
        int32_t next;
    };
    std::vector<Entry> pool;
    std::vector<int32_t> head, tail;
    std::vector<uint8_t> marked;
    size_t clean = 0; // entries known to be NONE, NONE, 0
    std::vector<int32_t> touched;
    std::vector<int32_t> cutOfJoin, roots;
};
// The joins of all cuts in the order the recursion makes them, on the
// sorted crossing keys: each joins the clusters its pairs connect and
// concatenates their members as the cell-by-cell join does.
void replayJoins(const Bisection& b, const std::vector<uint64_t>& crossing, Clusters& clusters, Neighbours& nb);
// Empty neighbour lists for n clusters.
void resetNeighbours(Neighbours& nb, int32_t n);

// Everything a search needs besides its result, kept from one search to the
// next; it serves one count at a time.
struct SearchWorkspace {
    Gathered g;
    Bisection b;
    Grid grid;
    UnionFind sets;
    Clusters clusters;
    Neighbours nb;
    std::vector<int32_t> scratch;
    std::vector<uint64_t> pairs, crossing, sorting;
    CrossingCache cache;
    std::vector<uint32_t> counts;
};
// Every array grown to n spheres (and touched), so that a count of n
// spheres costs no more the first time than later.
void prepareSearch(SearchWorkspace& w, int32_t n);

// The crossing keys into the order of the joins.
void sortCrossing(SearchWorkspace& w);
// Numbers in the order of the first positions: the member lists into the
// table, clno into the spheres. False, with nothing written, when the entries
// 1..N are not empty or carry direction bits.
bool storeClusters(SearchWorkspace& w, Sphere* spheres, Cluster* table, FastCount& count);

} // namespace glomeran
