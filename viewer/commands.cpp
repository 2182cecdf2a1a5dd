#include "model/random.h"
#include "model/sphere.h"
#include "resources/ids.h"
#include "viewer/viewer.h"

namespace glomeran {

namespace {

// The stored count no longer fits: the next run counts again.
void parameterEnding(Settings& s)
{
    s.countIsCurrent = false;
    s.clusterViewArmed = 1;
}

// Only the drawing changes: the next run reuses the count.
void viewEnding(Settings& s)
{
    s.clusterViewArmed = 1;
}

bool sphereCount(uint16_t id, int32_t& n)
{
    switch (id) {
    case IDM_SPHERES_39:
        n = 39;
        return true;
    case IDM_SPHERES_312:
        n = 312;
        return true;
    case IDM_SPHERES_625:
        n = 625;
        return true;
    case IDM_SPHERES_1250:
        n = 1250;
        return true;
    case IDM_SPHERES_2500:
        n = 2500;
        return true;
    case IDM_SPHERES_5000:
        n = 5000;
        return true;
    case IDM_SPHERES_10000:
        n = 10000;
        return true;
    case IDM_SPHERES_20000:
        n = 20000;
        return true;
    case IDM_SPHERES_40000:
        n = 40000;
        return true;
    case IDM_SPHERES_80000:
        n = 80000;
        return true;
    case IDM_SPHERES_160000:
        n = 160000;
        return true;
    default:
        return false;
    }
}

bool radiusFactor(uint16_t id, double& f)
{
    switch (id) {
    case IDM_RADIUS_025:
        f = 0.25;
        return true;
    case IDM_RADIUS_055:
        f = 0.55;
        return true;
    case IDM_RADIUS_070:
        f = 0.70;
        return true;
    case IDM_RADIUS_080:
        f = 0.80;
        return true;
    case IDM_RADIUS_090:
        f = 0.90;
        return true;
    case IDM_RADIUS_095:
        f = 0.95;
        return true;
    case IDM_RADIUS_096:
        f = 0.96;
        return true;
    case IDM_RADIUS_097:
        f = 0.97;
        return true;
    case IDM_RADIUS_098:
        f = 0.98;
        return true;
    case IDM_RADIUS_099:
        f = 0.99;
        return true;
    case IDM_RADIUS_100:
        f = 1.00;
        return true;
    case IDM_RADIUS_101:
        f = 1.01;
        return true;
    case IDM_RADIUS_102:
        f = 1.02;
        return true;
    case IDM_RADIUS_103:
        f = 1.03;
        return true;
    case IDM_RADIUS_104:
        f = 1.04;
        return true;
    case IDM_RADIUS_105:
        f = 1.05;
        return true;
    case IDM_RADIUS_110:
        f = 1.10;
        return true;
    case IDM_RADIUS_120:
        f = 1.20;
        return true;
    case IDM_RADIUS_200:
        f = 2.00;
        return true;
    default:
        return false;
    }
}

bool drawnRadius(uint16_t id, double& f)
{
    switch (id) {
    case IDM_DRAWN_00625:
        f = 0.0625;
        return true;
    case IDM_DRAWN_0125:
        f = 0.125;
        return true;
    case IDM_DRAWN_025:
        f = 0.25;
        return true;
    case IDM_DRAWN_050:
        f = 0.5;
        return true;
    case IDM_DRAWN_075:
        f = 0.75;
        return true;
    case IDM_DRAWN_100:
        f = 1.0;
        return true;
    case IDM_DRAWN_200:
        f = 2.0;
        return true;
    default:
        return false;
    }
}

void initialize(Settings& s, Sphere* spheres)
{
    s.numSpheres = 2500;
    s.radiusFactor = 1.0;
    s.drawLoops = 1;
    s.throwLoop = false;
    s.biggestOnly = false;
    s.showClusterwise = true;

    // Every later N works on the first N spheres of one fixed sequence.
    seedGenerator(4);
    throwSpheres(spheres, 1, MAX_SPHERES);

    s.clusterViewArmed = 1;
    s.initialShow = true;
    s.showRandomly = false;
    s.showXY = false;
    s.showXZ = false;
    s.showXZZ = false;
    s.showZIncreasing = false;
    s.showZDecreasing = false;
    s.effect3D = false;
    s.stopAtHalf = false;
    s.pauseBetweenShows = 0;
    s.drawRadiusFactor = 1.0;
    s.redSpanning = false;
    s.circlePen = true;
    s.pauseEachSphere = 0;
    s.countIsCurrent = false;
}

void allShowsOff(Settings& s)
{
    s.initialShow = false;
    s.showRandomly = false;
    s.showClusterwise = false;
    s.showXY = false;
    s.showXZ = false;
    s.showXZZ = false;
    s.pauseBetweenShows = 0;
    s.showZIncreasing = false;
    s.showZDecreasing = false;
    s.effect3D = false;
}

} // namespace

CommandResult applyCommand(Viewer& viewer, const ModelContext& model, uint16_t id)
{
    Settings& s = viewer.settings;
    CommandResult result{true, WindowAction::None};

    int32_t n = 0;
    double f = 0.0;
    if (sphereCount(id, n)) {
        s.numSpheres = n;
        parameterEnding(s);
        return result;
    }
    if (radiusFactor(id, f)) {
        s.radiusFactor = f;
        parameterEnding(s);
        return result;
    }
    if (drawnRadius(id, f)) {
        s.drawRadiusFactor = f;
        viewEnding(s);
        return result;
    }

    switch (id) {
    case IDM_INITIALIZE:
        initialize(s, model.spheres);
        break;
    case IDM_THROW_NEW:
        throwSpheres(model.spheres, 1, s.numSpheres);
        s.clusterViewArmed = 1;
        s.countIsCurrent = false;
        break;
    case IDM_DRAWLOOPS_1:
    case IDM_DRAWLOOPS_2:
    case IDM_DRAWLOOPS_3:
        s.drawLoops = id == IDM_DRAWLOOPS_1 ? 1 : id == IDM_DRAWLOOPS_2 ? 2 : 3;
        viewEnding(s);
        break;
    case IDM_THROWLOOP_PREP_2D:
        allShowsOff(s);
        s.showRandomly = true;
        s.clusterViewArmed = 1;
        s.drawLoops = 1;
        break;
    case IDM_THROWLOOP_PREP_3D:
        allShowsOff(s);
        s.showZIncreasing = true;
        s.effect3D = true;
        s.clusterViewArmed = 1;
        break;
    case IDM_THROWLOOP_ON:
    case IDM_THROWLOOP_OFF:
        s.throwLoop = id == IDM_THROWLOOP_ON;
        viewEnding(s);
        break;
    case IDM_INITIALSHOW_ON:
    case IDM_INITIALSHOW_OFF:
        s.initialShow = id == IDM_INITIALSHOW_ON;
        viewEnding(s);
        break;
    case IDM_CLUSTERWISE_ON:
    case IDM_CLUSTERWISE_OFF:
        s.showClusterwise = id == IDM_CLUSTERWISE_ON;
        viewEnding(s);
        break;
    case IDM_SHOW_XY:
        s.showXY = true;
        viewEnding(s);
        break;
    case IDM_SHOW_XZ:
        s.showXZ = true;
        viewEnding(s);
        break;
    case IDM_SHOW_XZZ:
        s.showXZZ = true;
        viewEnding(s);
        break;
    case IDM_Z_DECREASING:
        s.showZDecreasing = true;
        viewEnding(s);
        break;
    case IDM_Z_INCREASING:
        s.showZIncreasing = true;
        viewEnding(s);
        break;
    case IDM_EFFECT_3D:
        s.effect3D = true;
        viewEnding(s);
        break;
    case IDM_STOP_AT_HALF_ON:
    case IDM_STOP_AT_HALF_OFF:
        s.stopAtHalf = id == IDM_STOP_AT_HALF_ON;
        viewEnding(s);
        break;
    case IDM_RANDOMLY_ON:
    case IDM_RANDOMLY_OFF:
        s.showRandomly = id == IDM_RANDOMLY_ON;
        viewEnding(s);
        break;
    case IDM_PAUSE_BETWEEN_SHOWS:
        s.pauseBetweenShows = 1;
        viewEnding(s);
        break;
    case IDM_BIGGEST_ONLY_ON:
    case IDM_BIGGEST_ONLY_OFF:
        s.biggestOnly = id == IDM_BIGGEST_ONLY_ON;
        viewEnding(s);
        break;
    case IDM_ALL_SHOWS_OFF:
        allShowsOff(s);
        s.clusterViewArmed = 0;
        break;
    case IDM_RED_SPANNING_OFF:
        s.redSpanning = false;
        viewEnding(s);
        break;
    case IDM_RED_SPANNING_ON:
        s.spanningIsCurrent = false;
        s.redSpanning = true;
        viewEnding(s);
        break;
    case IDM_CIRCLEPEN_ON:
    case IDM_CIRCLEPEN_OFF:
        s.circlePen = id == IDM_CIRCLEPEN_ON;
        viewEnding(s);
        break;
    case IDM_PAUSE_EACH_SPHERE:
        s.pauseEachSphere = 1;
        viewEnding(s);
        break;
    case IDM_STATUS:
        result.action = WindowAction::OpenStatus;
        break;
    case IDM_DRAW_ELLIPSE:
        s.ellipseArmed = 1;
        break;
    case IDM_DRAW_RECTANGLE:
        s.rectArmed = 1;
        break;
    case IDM_DRAW_ROUNDRECT:
        s.roundRectArmed = 1;
        break;
    case IDM_BACK_TO_TALLYON:
        s.clusterViewArmed = 1;
        break;
    case IDM_INFO:
        result.action = WindowAction::OpenInfo;
        break;
    case IDM_EXIT:
        result.action = WindowAction::Exit;
        break;
    case IDM_EMAIL:
        result.action = WindowAction::OpenEmail;
        break;
    default:
        result.isCommand = false;
        break;
    }
    return result;
}

} // namespace glomeran
