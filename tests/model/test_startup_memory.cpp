#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "clusters/cluster_table.h"
#include "model/sphere.h"
#include "support/child.h"

namespace {

// Limits the address space to a little more than what is mapped now.
void leaveLittleMemory()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1u << 20);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the address sanitizer reserves the address space itself"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

TEST(StartupMemory, MissingMemoryForTheSpheresEndsWithStatusOne)
{
    SKIP_UNDER_ASAN();
    const ChildResult r = runInChild([] {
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
    const ChildResult r = runInChild([] {
        dup2(STDOUT_FILENO, STDERR_FILENO);
        leaveLittleMemory();
        createClusterTable();
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "glomeran: not enough memory for the 160001 cluster table entries\n");
}
