#include <gtest/gtest.h>

#include <unistd.h>

#include "clusters/cluster_table.h"
#include "clusters/member_pool.h"
#include "model/sphere.h"
#include "support/child.h"
#include "support/memory_limit.h"

using namespace glomeran;

TEST(StartupMemory, MissingMemoryForTheSpheresEndsWithStatusOne)
{
    SKIP_UNDER_ASAN();
    const ChildResult r = runInChild([&] {
        dup2(STDOUT_FILENO, STDERR_FILENO);
        leaveLittleMemory();
        createSphereArray();
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "glomeran: not enough memory for the 160001 sphere records\n");
}

TEST(StartupMemory, MissingMemoryForTheClusterTableEndsWithStatusOne)
{
    SKIP_UNDER_ASAN();
    const ChildResult r = runInChild([&] {
        dup2(STDOUT_FILENO, STDERR_FILENO);
        leaveLittleMemory();
        MemberPool pool;
        createClusterTable(pool);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "glomeran: not enough memory for the 160001 cluster table entries\n");
}
