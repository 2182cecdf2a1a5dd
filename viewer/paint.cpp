#include "clusters/count_pass.h"
#include "model/params.h"
#include "model/random.h"
#include "spanning/spanning.h"
#include "viewer/viewer.h"
#include "viewer/views.h"

namespace glomeran {

namespace {

void emptyBox(BoxSelection& selection)
{
    selection.box = Rect{};
}

// Each served shape empties the box, so a second one in the same paint
// draws into nothing.
void serveShapes(Viewer& viewer, DrawSurface& dc)
{
    BoxSelection& sel = viewer.selection;
    if (sel.ellipseRequested) {
        dc.Ellipse(sel.box.left, sel.box.top, sel.box.right, sel.box.bottom);
        sel.ellipseRequested = 0;
        emptyBox(sel);
    }
    if (sel.rectRequested) {
        dc.Rectangle(sel.box.left, sel.box.top, sel.box.right, sel.box.bottom);
        sel.rectRequested = 0;
        emptyBox(sel);
    }
    if (sel.roundRectRequested) {
        dc.RoundRect(sel.box.left, sel.box.top, sel.box.right, sel.box.bottom, viewer.roundRectCornerW,
                     viewer.roundRectCornerH);
        sel.roundRectRequested = 0;
        emptyBox(sel);
    }
}

void endRun(Viewer& viewer)
{
    viewer.selection.clusterViewRequested = 0;
    viewer.settings.clusterViewArmed = 1;
    emptyBox(viewer.selection);
}

void countingRun(Viewer& viewer, const ModelContext& model, DrawSurface& dc, const RunEnvironment& environment)
{
    Settings& settings = viewer.settings;
    const int32_t N = settings.numSpheres;
    // Before the first command that sets N there is nothing to count or draw.
    if (N <= 0 || N > MAX_SPHERES) {
        endRun(viewer);
        return;
    }

    const double rc = criticalRadius(N, 1.0f, 3);
    const double R = settings.radiusFactor * rc;
    setRadii(model.spheres, 1, N, R);
    const double phi = fillingFactor(R, N, 1.0f, 3);

    const Rect box = viewer.selection.box;
    const ScreenScale scale = makeScreenScale(box, N, phi, settings.drawRadiusFactor);
    DrawingObjects objects;
    createDrawingObjects(dc, scale.penWidth, objects);

    IndexList allSpheres;
    appendRange(allSpheres, N);
    ViewCache own;
    ViewCache* cache = environment.cache ? environment.cache : &own;

    auto viewRun = [&]() {
        return ViewRun{
            dc,          settings, box, scale, objects, allSpheres, N, viewer.biggestClusterSize, model.spheres,
            model.table, cache};
    };

    if (settings.initialShow && scale.visible)
        drawInitialShow(viewRun());

    do {
        if (settings.throwLoop) {
            throwSpheres(model.spheres, 1, N);
            settings.countIsCurrent = false;
            if (environment.keyPending && environment.keyPending())
                settings.throwLoop = false;
        }
        if (!settings.countIsCurrent) {
            const CountResult result = countSpheres(model, allSpheres, N, R);
            viewer.biggestClusterSize = result.biggest;
            settings.countIsCurrent = true;
            settings.spanningIsCurrent = false;
        }
        if (settings.redSpanning && !settings.spanningIsCurrent) {
            markSpanningInUnitCube(model.spheres, allSpheres, model.table, N, R);
            settings.spanningIsCurrent = true;
        }
        // A box without area shows nothing: the views are left out.
        if (scale.visible) {
            const ViewRun run = viewRun();
            for (int32_t left = settings.drawLoops; left > 0; --left)
                drawLoop(run);
        }
    } while (settings.throwLoop);

    deleteDrawingObjects(dc, objects);
    endRun(viewer);
}

} // namespace

void paint(Viewer& viewer, const ModelContext& model, DrawSurface& dc, const RunEnvironment& environment)
{
    dc.SelectObject(dc.GetStockObject(StockObject::GrayBrush));
    serveShapes(viewer, dc);
    if (viewer.selection.clusterViewRequested)
        countingRun(viewer, model, dc, environment);
}

} // namespace glomeran
