#include "clusters/model_context.h"

#include <new>

#include "clusters/search_state.h"

namespace glomeran {

void WorkspaceDeleter::operator()(SearchWorkspace* workspace) const
{
    delete workspace;
}

OwnedWorkspace makeWorkspace()
{
    return OwnedWorkspace(new SearchWorkspace);
}

ModelStorage::ModelStorage() : spheres(createSphereArray()), table(createClusterTable(pool)), workspace(makeWorkspace())
{
    resetCentres(spheres.data(), 0, MAX_SPHERES, 3);
}

void prepareWorkspace(const ModelContext& model, int32_t n)
{
    try {
        prepareSearch(*model.workspace, n);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace glomeran
