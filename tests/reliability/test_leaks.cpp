// Long runs leave nothing behind: every drawing object of a run is deleted,
// every list of a run released, and what stays between runs (the cluster
// table's member lists) does not grow. The normal build counts the
// allocations itself; the sanitizer build asks LeakSanitizer, and makes 6
// runs at 160000 instead of 20, each being many times slower there.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "clusters/cluster_table.h"
#include "model/pause.h"
#include "model/random.h"
#include "model/sphere.h"
#include "reliability/action_sequence.h"
#include "reliability/allocation_count.h"
#include "reliability/checking_surface.h"
#include "resources/ids.h"
#include "viewer/viewer.h"
#include "viewer/views.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

using namespace glomeran;

namespace {

// Found leaks so far: LeakSanitizer in the sanitizer build, else nothing to
// ask (the allocation count speaks there).
int leaksNow()
{
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

class LeakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seedGenerator(1);
        setClockSource([this] {
            clock += static_cast<uint32_t>(SHOW_PAUSE_MS);
            return static_cast<int32_t>(clock);
        });
    }
    void TearDown() override { setClockSource({}); }

    void commands(const std::vector<uint16_t>& ids)
    {
        for (uint16_t id : ids)
            ASSERT_TRUE(applyCommand(viewer, model, id).isCommand) << id;
    }

    // Every view, the red spanning clusters and both pauses.
    void everyView()
    {
        commands({IDM_SHOW_XY, IDM_SHOW_XZ, IDM_SHOW_XZZ, IDM_RANDOMLY_ON, IDM_Z_DECREASING, IDM_Z_INCREASING,
                  IDM_EFFECT_3D, IDM_RED_SPANNING_ON, IDM_PAUSE_BETWEEN_SHOWS, IDM_PAUSE_EACH_SPHERE, IDM_DRAWLOOPS_1});
    }

    // One pulled box and its paint, as the window makes it; the passes of the
    // throw loop end with a key press after keyAfter of them.
    void pull(int32_t keyAfter = 1)
    {
        const Rect box{40, 30, 340, 250};
        viewer.selection.box = box;
        ASSERT_TRUE(onLeftButtonUp(viewer));
        CheckingSurface dc;
        passes = 0;
        RunEnvironment environment;
        environment.keyPending = [&] { return ++passes >= keyAfter; };
        paint(viewer, model, dc, environment);
        EXPECT_EQ(dc.fault(), "");
        EXPECT_EQ(dc.created(), RUN_OBJECT_COUNT);
        EXPECT_EQ(dc.alive(), 0) << "drawing objects outlived the run";
        EXPECT_TRUE(isRectEmpty(viewer.selection.box));
        EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
        EXPECT_EQ(checkClusterInvariants(model, viewer.settings.numSpheres, viewer.biggestClusterSize), "");
    }

    ModelStorage storage;
    const ModelContext model = storage.context();
    Viewer viewer;
    uint32_t clock = 0;
    int32_t passes = 0;
};

TEST_F(LeakTest, ThrowLoopPassesAt2500WithEveryViewLeaveNothingBehind)
{
    const int32_t wanted = 1000;
    commands({IDM_INITIALIZE});
    everyView();
    // A first run makes what stays between runs: the count's member lists.
    pull();
    const int64_t before = liveAllocations();

    commands({IDM_THROWLOOP_ON});
    pull(wanted);
    EXPECT_EQ(passes, wanted);
    EXPECT_FALSE(viewer.settings.throwLoop);
    EXPECT_EQ(liveAllocations(), before) << "allocations left by " << wanted << " passes";
    EXPECT_EQ(leaksNow(), 0);
    std::printf("%d throw-loop passes at N = 2500\n", wanted);
}

TEST_F(LeakTest, RunsAt160000WithEveryViewLeaveNothingBehind)
{
    const int runs = SANITIZED ? 6 : 20;
    commands({IDM_INITIALIZE, IDM_SPHERES_160000});
    everyView();
    pull();
    const int64_t before = liveAllocations();

    for (int run = 2; run <= runs; ++run) {
        // Now and then a new count or a new spanning detection, else the
        // drawing alone from the stored count.
        if (run == runs / 2 + 1)
            commands({IDM_THROW_NEW});
        else if (run % 3 == 0)
            commands({IDM_RED_SPANNING_ON});
        pull();
    }
    EXPECT_EQ(liveAllocations(), before) << "allocations left by " << runs << " runs";
    EXPECT_EQ(leaksNow(), 0);
    std::printf("%d runs at N = 160000\n", runs);
}

} // namespace
