#include <gtest/gtest.h>

#include <vector>

#include "model/params.h"
#include "research/run.h"

using namespace glomeran;

namespace {

struct Delivered {
    uint64_t pass;
    std::vector<ClusterCount> counts;
    Thresholds thresholds;
};

std::vector<Delivered> runAll(const RunPlan& plan)
{
    std::vector<Delivered> out;
    runPasses(
        plan,
        [&out](PassResult& r) {
            Delivered d{r.pass, {}, r.thresholds};
            for (const RowResult& row : r.rows)
                d.counts.push_back(row.count);
            out.push_back(d);
            return true;
        },
        [](uint64_t) {});
    return out;
}

bool sameCount(const ClusterCount& a, const ClusterCount& b)
{
    return a.clusters == b.clusters && a.biggest == b.biggest && a.spanning[0] == b.spanning[0] &&
           a.spanning[1] == b.spanning[1] && a.spanning[2] == b.spanning[2] && a.secondMoment == b.secondMoment;
}

void expectSameRuns(const std::vector<Delivered>& a, const std::vector<Delivered>& b, size_t skip = 0)
{
    ASSERT_EQ(a.size(), b.size() + skip);
    for (size_t i = 0; i < b.size(); ++i) {
        const Delivered& x = a[i + skip];
        const Delivered& y = b[i];
        EXPECT_EQ(x.pass, y.pass);
        ASSERT_EQ(x.counts.size(), y.counts.size());
        for (size_t r = 0; r < x.counts.size(); ++r)
            EXPECT_TRUE(sameCount(x.counts[r], y.counts[r])) << "pass " << x.pass << " row " << r;
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(x.thresholds.radius[k], y.thresholds.radius[k]) << "pass " << x.pass;
    }
}

RunPlan plan(GeneratorKind g, Boundary b, bool thresholds)
{
    RunPlan p;
    p.spheres = 2500;
    p.generator = g;
    p.seed = 17;
    p.boundary = b;
    p.thresholds = thresholds;
    const double rc = criticalRadius(2500, 1.0f, 3);
    p.radii = {rc, 0.5 * rc, 1.5 * rc};
    return p;
}

TEST(Run, ALaterFirstPassGivesTheSameRowsAsTheWholeSeries)
{
    for (GeneratorKind g : {GeneratorKind::Classic, GeneratorKind::Mt19937_64})
        for (bool thresholds : {false, true}) {
            RunPlan whole = plan(g, Boundary::Free, thresholds);
            whole.passes = 7;
            RunPlan tail = whole;
            tail.firstPass = 4;
            tail.passes = 4;
            expectSameRuns(runAll(whole), runAll(tail), 3);
        }
}

TEST(Run, ManyThreadsDeliverWhatOneDoesInPassOrder)
{
    for (Boundary b : {Boundary::Free, Boundary::Periodic})
        for (bool thresholds : {false, true}) {
            RunPlan one = plan(GeneratorKind::Mt19937_64, b, thresholds);
            one.passes = 23;
            RunPlan many = one;
            many.jobs = 6;
            const std::vector<Delivered> a = runAll(one);
            expectSameRuns(a, runAll(many));
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i].pass, i + 1);
        }
}

TEST(Run, StopsWhenDeliveryFails)
{
    RunPlan p = plan(GeneratorKind::Classic, Boundary::Free, false);
    p.passes = 1000;
    p.jobs = 4;
    uint64_t delivered = 0;
    const bool completed = runPasses(
        p, [&delivered](PassResult&) { return ++delivered < 3; }, [](uint64_t) {});
    EXPECT_FALSE(completed);
    EXPECT_EQ(delivered, 3u);
}

TEST(Run, EveryRadiusCountsTheSameConfiguration)
{
    // One pass at three radii equals three one-radius runs of that pass.
    RunPlan p = plan(GeneratorKind::Classic, Boundary::Periodic, false);
    p.firstPass = 5;
    const std::vector<Delivered> all = runAll(p);
    for (size_t r = 0; r < p.radii.size(); ++r) {
        RunPlan single = p;
        single.radii = {p.radii[r]};
        const std::vector<Delivered> one = runAll(single);
        EXPECT_TRUE(sameCount(all[0].counts[r], one[0].counts[0])) << r;
    }
}

} // namespace
