#include <gtest/gtest.h>

#include <cmath>

#include "model/params.h"
#include "platform/program_model.h"

using namespace glomeran;

// The program's own model, which the window program and the batch tool
// count in.
TEST(ProgramObjects, ExistBeforeMain)
{
    EXPECT_EQ(PI, 2.0 * std::acos(0.0));
    ASSERT_NE(SphereArray, nullptr);
    // Both ends of the array are usable records.
    SphereArray[MAX_SPHERES].clno = 7;
    EXPECT_EQ(SphereArray[MAX_SPHERES].clno, 7);
    SphereArray[MAX_SPHERES].clno = 0;
    EXPECT_EQ(programModel().spheres, SphereArray);
}

TEST(ClusterTable, ExistsWithAllEntries)
{
    ASSERT_NE(ClusterTable, nullptr);
    ClusterTable[CLUSTER_TABLE_SIZE - 1].dirbits = 3;
    EXPECT_TRUE(ClusterTable[CLUSTER_TABLE_SIZE - 1].spans());
    ClusterTable[CLUSTER_TABLE_SIZE - 1].dirbits = 0;
    EXPECT_EQ(programModel().table, ClusterTable);
    EXPECT_NE(programModel().workspace, nullptr);
}
