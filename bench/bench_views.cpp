#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "clusters/count_pass.h"
#include "model/params.h"
#include "model/random.h"
#include "platform/image_surface.h"
#include "platform/program_model.h"
#include "resources/ids.h"
#include "viewer/viewer.h"
#include "viewer/views.h"

using namespace glomeran;

namespace {

// "Initialize", then N spheres at the critical radius, counted once.
Viewer preparedViewer(int32_t N)
{
    const ModelContext m = programModel();
    resetCentres(m.spheres, 0, MAX_SPHERES, 3);
    Viewer viewer;
    applyCommand(viewer, m, IDM_INITIALIZE);
    viewer.settings.numSpheres = N;
    viewer.settings.initialShow = false;
    const double R = criticalRadius(N, 1.0f, 3);
    setRadii(m.spheres, 1, N, R);
    IndexList all;
    appendRange(all, N);
    viewer.biggestClusterSize = countSpheres(m, all, N, R).biggest;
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
    const ModelContext m = programModel();
    // Kept from one draw to the next, as the window keeps it.
    ViewCache cache;
    const ViewRun run{dc, viewer.settings,           box,       scale,   objects, all,
                      N,  viewer.biggestClusterSize, m.spheres, m.table, &cache};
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
        paint(viewer, programModel(), dc, environment);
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
        benchmark::DoNotOptimize(countSpheres(programModel(), all, N, R).biggest);
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_CountForComparison)->Arg(160000)->Unit(benchmark::kMillisecond);

// One view at the critical radius, with the outlines of "Initialize" or
// without, with the 3D effect or without. The depth views keep their z
// order from one draw to the next.
void BM_View(benchmark::State& state, ViewFunction view, bool outlines, bool effect3D)
{
    Viewer viewer = preparedViewer(static_cast<int32_t>(state.range(0)));
    viewer.settings.circlePen = outlines;
    viewer.settings.effect3D = effect3D;
    timeView(state, viewer, view);
}
BENCHMARK_CAPTURE(BM_View, show7, drawShow7, true, false)->Arg(160000)->Unit(benchmark::kMillisecond);
// One span per row, as the plain fill.
BENCHMARK_CAPTURE(BM_View, show7WithoutOutlines, drawShow7, false, false)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_View, show5, drawShow5, true, false)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_View, show6, drawShow6, true, false)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_View, show6With3D, drawShow6, true, true)->Arg(160000)->Unit(benchmark::kMillisecond);

// What filling the discs of show7 costs at the least: their rows, found once
// per disc size by drawing one disc of that size through the surface, filled
// straight into the image in one colour, clipped to it.
void BM_PlainSpanFill(benchmark::State& state)
{
    const auto N = static_cast<int32_t>(state.range(0));
    preparedViewer(N);
    const Rect box{0, 0, 800, 800};
    const double R = criticalRadius(N, 1.0f, 3);
    const ScreenScale scale = makeScreenScale(box, N, fillingFactor(R, N, 1.0f, 3), 1.0);
    struct Disc {
        int32_t left, top, width, height;
    };
    std::vector<Disc> discs;
    const Sphere* spheres = programModel().spheres;
    for (int32_t s = 1; s <= N; ++s) {
        const double cx = spheres[s].c.comp[0] * scale.boxWidth;
        const double cy = spheres[s].c.comp[1] * scale.boxHeight;
        const double rx = scale.drawnDiameterX / 2.0, ry = scale.drawnDiameterY / 2.0;
        const int32_t l = toPixel(cx - rx), t = toPixel(cy - ry);
        discs.push_back({l, t, toPixel(cx + rx) - l, toPixel(cy + ry) - t});
    }
    // The first and last column of each row of a disc of one size.
    std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>> rows;
    for (const Disc& d : discs) {
        auto& spans = rows[{d.width, d.height}];
        if (!spans.empty() || d.width <= 0 || d.height <= 0)
            continue;
        QImage probe(d.width, d.height, QImage::Format_RGB32);
        probe.fill(Qt::white);
        ImageSurface probeSurface(probe);
        probeSurface.SelectObject(probeSurface.GetStockObject(StockObject::BlackPen));
        probeSurface.Ellipse(0, 0, d.width, d.height);
        for (int32_t y = 0; y < d.height; ++y) {
            int32_t first = d.width, last = -1;
            for (int32_t x = 0; x < d.width; ++x)
                if (probe.pixel(x, y) != qRgb(255, 255, 255)) {
                    first = std::min(first, x);
                    last = x;
                }
            spans.emplace_back(first, last);
        }
    }
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (auto _ : state) {
        for (const Disc& d : discs) {
            const auto& spans = rows[{d.width, d.height}];
            for (int32_t y = std::max(0, -d.top); y < static_cast<int32_t>(spans.size()) && d.top + y < 800; ++y) {
                const int32_t from = std::max(0, d.left + spans[y].first);
                const int32_t to = std::min(799, d.left + spans[y].second);
                if (from <= to) {
                    uint32_t* row = reinterpret_cast<uint32_t*>(bits + (d.top + y) * stride);
                    fillPixels(row + from, to - from + 1, 0xff000080u);
                }
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_PlainSpanFill)->Arg(160000)->Unit(benchmark::kMillisecond);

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
