#include "platform/program_model.h"

namespace glomeran {

Sphere* SphereArray = nullptr;
Cluster* ClusterTable = nullptr;

namespace {

// Never freed: the table lives until the process ends.
ModelStorage* storage = nullptr;

struct ProgramModel {
    ProgramModel()
    {
        storage = new ModelStorage;
        SphereArray = storage->spheres.data();
        ClusterTable = storage->table.data();
        prepareWorkspace(storage->context(), MAX_SPHERES);
    }
} programModelInitializer __attribute__((init_priority(102)));

} // namespace

ModelContext programModel()
{
    return storage->context();
}

void releaseSphereArray()
{
    std::vector<Sphere>().swap(storage->spheres);
    SphereArray = nullptr;
}

} // namespace glomeran
