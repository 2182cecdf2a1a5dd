#pragma once

#include "clusters/model_context.h"

namespace glomeran {

// The program's own model: MAX_SPHERES + 1 sphere records and the cluster
// table of CLUSTER_TABLE_SIZE entries, made before main in this order
// (after PI) and kept until the process ends, with the workspace of its
// counts grown for the largest count before main as well. Both programs
// count and draw in it.
extern Sphere* SphereArray;
extern Cluster* ClusterTable;
ModelContext programModel();

// Frees the sphere records at the end of the program; later access is a
// fault.
void releaseSphereArray();

} // namespace glomeran
