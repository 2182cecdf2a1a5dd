#include <benchmark/benchmark.h>

#include <QImage>

#include "clusters/count_pass.h"
#include "model/params.h"
#include "model/random.h"
#include "platform/image_surface.h"
#include "resources/ids.h"
#include "viewer/viewer.h"
#include "viewer/views.h"

namespace {

// "Initialize", then N spheres at the critical radius, counted once.
Viewer preparedViewer(int32_t N)
{
    resetCentres(SphereArray, 0, MAX_SPHERES, 3);
    Viewer viewer;
    applyCommand(viewer, IDM_INITIALIZE);
    viewer.settings.numSpheres = N;
    viewer.settings.initialShow = false;
    const double R = criticalRadius(N, 1.0f, 3);
    setRadii(SphereArray, 1, N, R);
    IndexList all;
    appendRange(all, N);
    viewer.biggestClusterSize = countSpheres(SphereArray, all, ClusterTable, N, R).biggest;
    viewer.settings.countIsCurrent = true;
    return viewer;
}

using ViewFunction = void (*)(const ViewRun&);

// One view alone into an 800 x 800 image, from the stored count, with the
// run's drawing objects made once outside the timed part.
void timeView(benchmark::State& state, Viewer viewer, ViewFunction view)
{
    const int32_t N = viewer.settings.numSpheres;
    const Rect box{0, 0, 800, 800};
    const double R = criticalRadius(N, 1.0f, 3);
    const ScreenScale scale = makeScreenScale(box, N, fillingFactor(R, N, 1.0f, 3), 1.0);
    IndexList all;
    appendRange(all, N);
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    ImageSurface dc(image);
    DrawingObjects objects;
    createDrawingObjects(dc, scale.penWidth, objects);
    const ViewRun run{dc, viewer.settings, box, scale, objects, all, N, viewer.biggestClusterSize, SphereArray,
                      ClusterTable};
    for (auto _ : state) {
        view(run);
        benchmark::DoNotOptimize(image.constBits());
    }
    deleteDrawingObjects(dc, objects);
    state.SetItemsProcessed(state.iterations() * N);
}

// Whole paints of a pulled 800 x 800 box; recount says whether the count is
// made again each time.
void timePaint(benchmark::State& state, Viewer viewer, bool recount)
{
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    const RunEnvironment environment;
    for (auto _ : state) {
        if (recount)
            viewer.settings.countIsCurrent = false;
        viewer.selection.box = Rect{0, 0, 800, 800};
        viewer.selection.clusterViewRequested = 1;
        ImageSurface dc(image);
        paint(viewer, dc, environment);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * viewer.settings.numSpheres);
}

// show1 alone: the drawing that follows a count.
void BM_Show1IntoImage(benchmark::State& state)
{
    timeView(state, preparedViewer(static_cast<int32_t>(state.range(0))), drawShow1);
}
BENCHMARK(BM_Show1IntoImage)->Arg(2500)->Arg(160000)->Unit(benchmark::kMillisecond);

// A whole paint that reuses the count: objects, list, show1, clean-up.
void BM_PaintReusingTheCount(benchmark::State& state)
{
    timePaint(state, preparedViewer(static_cast<int32_t>(state.range(0))), false);
}
BENCHMARK(BM_PaintReusingTheCount)->Arg(160000)->Unit(benchmark::kMillisecond);

// The count that the drawing is compared with.
void BM_CountForComparison(benchmark::State& state)
{
    const auto N = static_cast<int32_t>(state.range(0));
    preparedViewer(N);
    const double R = criticalRadius(N, 1.0f, 3);
    IndexList all;
    appendRange(all, N);
    for (auto _ : state)
        benchmark::DoNotOptimize(countSpheres(SphereArray, all, ClusterTable, N, R).biggest);
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_CountForComparison)->Arg(160000)->Unit(benchmark::kMillisecond);

// Depth views sort all spheres anew each time.
void BM_Show6With3DIntoImage(benchmark::State& state)
{
    Viewer viewer = preparedViewer(static_cast<int32_t>(state.range(0)));
    viewer.settings.effect3D = true;
    timeView(state, viewer, drawShow6);
}
BENCHMARK(BM_Show6With3DIntoImage)->Arg(160000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A whole counting run as the first box after a parameter change makes it:
// the count is not current, so the paint counts, with the initial show and
// show1 of "Initialize" into an 800 x 800 image, no pauses.
void BM_CountingRunWithInitialShow(benchmark::State& state)
{
    Viewer viewer = preparedViewer(static_cast<int32_t>(state.range(0)));
    viewer.settings.initialShow = true;
    timePaint(state, viewer, true);
}
BENCHMARK(BM_CountingRunWithInitialShow)->Arg(160000)->Unit(benchmark::kMillisecond);

} // namespace
