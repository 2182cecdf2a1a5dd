#pragma once

#include <memory>
#include <vector>

#include "clusters/cluster_table.h"
#include "clusters/member_pool.h"
#include "model/sphere.h"

namespace glomeran {

struct SearchWorkspace;

// A workspace of its own, for a context over arrays kept elsewhere.
struct WorkspaceDeleter {
    void operator()(SearchWorkspace* workspace) const;
};
using OwnedWorkspace = std::unique_ptr<SearchWorkspace, WorkspaceDeleter>;
OwnedWorkspace makeWorkspace();

// What a count works on and writes into: the spheres, numbered
// 0..MAX_SPHERES; the cluster table, one entry per number; and the working
// arrays of the fast search. A context serves one count at a time.
struct ModelContext {
    Sphere* spheres = nullptr;
    Cluster* table = nullptr;
    SearchWorkspace* workspace = nullptr;
};

// A context with arrays of its own, as the program has them before its
// first command: every centre three-dimensional at the origin, radii,
// labels and sizes 0, every entry empty. On lack of memory for the spheres
// or the table a message and exit status 1. The workspace grows with the
// counts, unless prepared.
struct ModelStorage {
    ModelStorage();
    ModelStorage(const ModelStorage&) = delete;
    ModelStorage& operator=(const ModelStorage&) = delete;

    ModelContext context() { return {spheres.data(), table.data(), workspace.get()}; }

    std::vector<Sphere> spheres;
    // Before the table: its lists give their nodes back to it.
    MemberPool pool;
    std::vector<Cluster> table;
    OwnedWorkspace workspace;
};

// The workspace grown for counts of up to n spheres, so that the first of
// them costs no more than later ones; without the memory for it the counts
// grow it as they go.
void prepareWorkspace(const ModelContext& model, int32_t n);

} // namespace glomeran
