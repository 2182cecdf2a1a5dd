#include "clusters/model_context.h"

#include <new>

#include "clusters/search_state.h"

namespace glomeran {

ModelStorage::ModelStorage()
    : spheres(createSphereArray()), table(createClusterTable(pool)), workspace(std::make_unique<SearchWorkspace>())
{
    resetCentres(spheres.data(), 0, MAX_SPHERES, 3);
}

ModelStorage::~ModelStorage() = default;

void prepareWorkspace(const ModelContext& model, int32_t n)
{
    try {
        prepareSearch(*model.workspace, n);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace glomeran
