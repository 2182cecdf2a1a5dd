#include <functional>
#include <set>
#include <sstream>

#include "viewer_fixture.h"

using namespace glomeran;

namespace {

// One line per field, so that a failing comparison names the field.
std::string describe(const Settings& s)
{
    std::ostringstream o;
    o.precision(17);
    o << "numSpheres " << s.numSpheres << "\nradiusFactor " << s.radiusFactor << "\ndrawRadiusFactor "
      << s.drawRadiusFactor << "\ndrawLoops " << s.drawLoops << "\nthrowLoop " << s.throwLoop << "\ninitialShow "
      << s.initialShow << "\nshowClusterwise " << s.showClusterwise << "\nshowXY " << s.showXY << "\nshowXZ "
      << s.showXZ << "\nshowXZZ " << s.showXZZ << "\nshowRandomly " << s.showRandomly << "\nshowZDecreasing "
      << s.showZDecreasing << "\nshowZIncreasing " << s.showZIncreasing << "\neffect3D " << s.effect3D
      << "\nstopAtHalf " << s.stopAtHalf << "\npauseBetweenShows " << s.pauseBetweenShows << "\npauseEachSphere "
      << s.pauseEachSphere << "\nbiggestOnly " << s.biggestOnly << "\nredSpanning " << s.redSpanning << "\ncirclePen "
      << s.circlePen << "\nclusterViewArmed " << s.clusterViewArmed << "\nellipseArmed " << s.ellipseArmed
      << "\nrectArmed " << s.rectArmed << "\nroundRectArmed " << s.roundRectArmed << "\ncountIsCurrent "
      << s.countIsCurrent << "\nspanningIsCurrent " << s.spanningIsCurrent << "\n";
    return o.str();
}

// Every field away from what any command sets, so that a command that
// touches a field it should not is seen.
Settings unusualSettings()
{
    Settings s;
    s.numSpheres = 777;
    s.radiusFactor = 3.5;
    s.drawRadiusFactor = 4.5;
    s.drawLoops = 7;
    s.throwLoop = true;
    s.initialShow = true;
    s.showClusterwise = true;
    s.showXY = true;
    s.showXZ = true;
    s.showXZZ = true;
    s.showRandomly = true;
    s.showZDecreasing = true;
    s.showZIncreasing = true;
    s.effect3D = true;
    s.stopAtHalf = true;
    s.pauseBetweenShows = 1;
    s.pauseEachSphere = 9;
    s.biggestOnly = true;
    s.redSpanning = true;
    s.circlePen = true;
    s.clusterViewArmed = 0;
    s.ellipseArmed = 0;
    s.rectArmed = 0;
    s.roundRectArmed = 0;
    s.countIsCurrent = true;
    s.spanningIsCurrent = true;
    return s;
}

// The same, with every boolean false, for the commands that switch on.
Settings unusualSettingsOff()
{
    Settings s = unusualSettings();
    s.throwLoop = s.initialShow = s.showClusterwise = s.showXY = s.showXZ = s.showXZZ = false;
    s.showRandomly = s.showZDecreasing = s.showZIncreasing = s.effect3D = s.stopAtHalf = false;
    s.pauseBetweenShows = 0;
    s.biggestOnly = s.redSpanning = s.circlePen = false;
    return s;
}

using Change = std::function<void(Settings&)>;

Change parameter(std::function<void(Settings&)> set)
{
    return [set](Settings& s) {
        set(s);
        s.countIsCurrent = false;
        s.clusterViewArmed = 1;
    };
}

Change view(std::function<void(Settings&)> set)
{
    return [set](Settings& s) {
        set(s);
        s.clusterViewArmed = 1;
    };
}

void allOff(Settings& s)
{
    s.initialShow = s.showRandomly = s.showClusterwise = s.showXY = s.showXZ = s.showXZZ = false;
    s.pauseBetweenShows = 0;
    s.showZIncreasing = s.showZDecreasing = s.effect3D = false;
}

struct CommandCase {
    uint16_t id;
    bool fromOff; // start from unusualSettingsOff() instead of unusualSettings()
    Change change;
    WindowAction action;
};

std::vector<CommandCase> commandCases()
{
    const WindowAction none = WindowAction::None;
    std::vector<CommandCase> c;
    const std::pair<uint16_t, int32_t> counts[] = {
        {IDM_SPHERES_39, 39},       {IDM_SPHERES_312, 312},     {IDM_SPHERES_625, 625},      {IDM_SPHERES_1250, 1250},
        {IDM_SPHERES_2500, 2500},   {IDM_SPHERES_5000, 5000},   {IDM_SPHERES_10000, 10000},  {IDM_SPHERES_20000, 20000},
        {IDM_SPHERES_40000, 40000}, {IDM_SPHERES_80000, 80000}, {IDM_SPHERES_160000, 160000}};
    for (auto [id, n] : counts)
        c.push_back({id, false, parameter([n = n](Settings& s) { s.numSpheres = n; }), none});
    const std::pair<uint16_t, double> radii[] = {
        {IDM_RADIUS_025, 0.25}, {IDM_RADIUS_055, 0.55}, {IDM_RADIUS_070, 0.70}, {IDM_RADIUS_080, 0.80},
        {IDM_RADIUS_090, 0.90}, {IDM_RADIUS_095, 0.95}, {IDM_RADIUS_096, 0.96}, {IDM_RADIUS_097, 0.97},
        {IDM_RADIUS_098, 0.98}, {IDM_RADIUS_099, 0.99}, {IDM_RADIUS_100, 1.00}, {IDM_RADIUS_101, 1.01},
        {IDM_RADIUS_102, 1.02}, {IDM_RADIUS_103, 1.03}, {IDM_RADIUS_104, 1.04}, {IDM_RADIUS_105, 1.05},
        {IDM_RADIUS_110, 1.10}, {IDM_RADIUS_120, 1.20}, {IDM_RADIUS_200, 2.00}};
    for (auto [id, f] : radii)
        c.push_back({id, false, parameter([f = f](Settings& s) { s.radiusFactor = f; }), none});
    const std::pair<uint16_t, double> drawn[] = {
        {IDM_DRAWN_00625, 0.0625}, {IDM_DRAWN_0125, 0.125}, {IDM_DRAWN_025, 0.25}, {IDM_DRAWN_050, 0.5},
        {IDM_DRAWN_075, 0.75},     {IDM_DRAWN_100, 1.0},    {IDM_DRAWN_200, 2.0}};
    for (auto [id, f] : drawn)
        c.push_back({id, false, view([f = f](Settings& s) { s.drawRadiusFactor = f; }), none});

    c.push_back({IDM_DRAWLOOPS_1, false, view([](Settings& s) { s.drawLoops = 1; }), none});
    c.push_back({IDM_DRAWLOOPS_2, false, view([](Settings& s) { s.drawLoops = 2; }), none});
    c.push_back({IDM_DRAWLOOPS_3, false, view([](Settings& s) { s.drawLoops = 3; }), none});
    c.push_back({IDM_THROWLOOP_PREP_2D, false,
                 [](Settings& s) {
                     allOff(s);
                     s.showRandomly = true;
                     s.clusterViewArmed = 1;
                     s.drawLoops = 1;
                 },
                 none});
    c.push_back({IDM_THROWLOOP_PREP_3D, false,
                 [](Settings& s) {
                     allOff(s);
                     s.showZIncreasing = true;
                     s.effect3D = true;
                     s.clusterViewArmed = 1;
                 },
                 none});
    c.push_back({IDM_THROWLOOP_ON, true, view([](Settings& s) { s.throwLoop = true; }), none});
    c.push_back({IDM_THROWLOOP_OFF, false, view([](Settings& s) { s.throwLoop = false; }), none});
    c.push_back({IDM_INITIALSHOW_ON, true, view([](Settings& s) { s.initialShow = true; }), none});
    c.push_back({IDM_INITIALSHOW_OFF, false, view([](Settings& s) { s.initialShow = false; }), none});
    c.push_back({IDM_CLUSTERWISE_ON, true, view([](Settings& s) { s.showClusterwise = true; }), none});
    c.push_back({IDM_CLUSTERWISE_OFF, false, view([](Settings& s) { s.showClusterwise = false; }), none});
    c.push_back({IDM_SHOW_XY, true, view([](Settings& s) { s.showXY = true; }), none});
    c.push_back({IDM_SHOW_XZ, true, view([](Settings& s) { s.showXZ = true; }), none});
    c.push_back({IDM_SHOW_XZZ, true, view([](Settings& s) { s.showXZZ = true; }), none});
    c.push_back({IDM_Z_DECREASING, true, view([](Settings& s) { s.showZDecreasing = true; }), none});
    c.push_back({IDM_Z_INCREASING, true, view([](Settings& s) { s.showZIncreasing = true; }), none});
    c.push_back({IDM_EFFECT_3D, true, view([](Settings& s) { s.effect3D = true; }), none});
    c.push_back({IDM_STOP_AT_HALF_ON, true, view([](Settings& s) { s.stopAtHalf = true; }), none});
    c.push_back({IDM_STOP_AT_HALF_OFF, false, view([](Settings& s) { s.stopAtHalf = false; }), none});
    c.push_back({IDM_RANDOMLY_ON, true, view([](Settings& s) { s.showRandomly = true; }), none});
    c.push_back({IDM_RANDOMLY_OFF, false, view([](Settings& s) { s.showRandomly = false; }), none});
    c.push_back({IDM_PAUSE_BETWEEN_SHOWS, true, view([](Settings& s) { s.pauseBetweenShows = 1; }), none});
    c.push_back({IDM_BIGGEST_ONLY_ON, true, view([](Settings& s) { s.biggestOnly = true; }), none});
    c.push_back({IDM_BIGGEST_ONLY_OFF, false, view([](Settings& s) { s.biggestOnly = false; }), none});
    c.push_back({IDM_ALL_SHOWS_OFF, false,
                 [](Settings& s) {
                     allOff(s);
                     s.clusterViewArmed = 0;
                 },
                 none});
    c.push_back({IDM_RED_SPANNING_OFF, false, view([](Settings& s) { s.redSpanning = false; }), none});
    c.push_back({IDM_RED_SPANNING_ON, true, view([](Settings& s) {
                     s.redSpanning = true;
                     s.spanningIsCurrent = false;
                 }),
                 none});
    c.push_back({IDM_CIRCLEPEN_ON, true, view([](Settings& s) { s.circlePen = true; }), none});
    c.push_back({IDM_CIRCLEPEN_OFF, false, view([](Settings& s) { s.circlePen = false; }), none});
    c.push_back({IDM_PAUSE_EACH_SPHERE, false, view([](Settings& s) { s.pauseEachSphere = 1; }), none});
    c.push_back({IDM_DRAW_ELLIPSE, false, [](Settings& s) { s.ellipseArmed = 1; }, none});
    c.push_back({IDM_DRAW_RECTANGLE, false, [](Settings& s) { s.rectArmed = 1; }, none});
    c.push_back({IDM_DRAW_ROUNDRECT, false, [](Settings& s) { s.roundRectArmed = 1; }, none});
    c.push_back({IDM_BACK_TO_TALLYON, false, [](Settings& s) { s.clusterViewArmed = 1; }, none});
    c.push_back({IDM_STATUS, false, [](Settings&) {}, WindowAction::OpenStatus});
    c.push_back({IDM_INFO, false, [](Settings&) {}, WindowAction::OpenInfo});
    c.push_back({IDM_EMAIL, false, [](Settings&) {}, WindowAction::OpenEmail});
    c.push_back({IDM_EXIT, false, [](Settings&) {}, WindowAction::Exit});
    return c;
}

class Commands : public ViewerTest {};

TEST_F(Commands, StartValues)
{
    const Viewer fresh;
    Settings expected = unusualSettingsOff();
    expected.numSpheres = 0;
    expected.radiusFactor = expected.drawRadiusFactor = 0.0;
    expected.drawLoops = 0;
    expected.pauseEachSphere = 1;
    expected.countIsCurrent = expected.spanningIsCurrent = false;
    EXPECT_EQ(describe(fresh.settings), describe(expected));
    EXPECT_EQ(fresh.selection.box, Rect{});
    EXPECT_EQ(fresh.selection.clusterViewRequested + fresh.selection.ellipseRequested + fresh.selection.rectRequested +
                  fresh.selection.roundRectRequested,
              0);
    EXPECT_EQ(fresh.roundRectCornerW, 20);
    EXPECT_EQ(fresh.roundRectCornerH, 20);
    EXPECT_EQ(statusLines(fresh.settings), std::vector<std::string>{"not initialized yet!"});
}

TEST_F(Commands, EveryCommandChangesExactlyItsOwnFields)
{
    const auto cases = commandCases();
    // Every command id of the menu is in the table once (Initialize and
    // "throw new spheres" have tests of their own).
    std::set<uint16_t> ids{IDM_INITIALIZE, IDM_THROW_NEW};
    for (const CommandCase& c : cases)
        ids.insert(c.id);
    EXPECT_EQ(ids.size(), cases.size() + 2);
    EXPECT_EQ(ids.size(), 77u);
    for (const CommandCase& c : cases) {
        Viewer v;
        v.settings = c.fromOff ? unusualSettingsOff() : unusualSettings();
        Settings expected = v.settings;
        c.change(expected);
        const uint32_t generator = generatorState();
        const CommandResult result = applyCommand(v, model, c.id);
        EXPECT_TRUE(result.isCommand) << c.id;
        EXPECT_EQ(result.action, c.action) << c.id;
        EXPECT_EQ(describe(v.settings), describe(expected)) << "command " << c.id;
        EXPECT_EQ(v.selection.box, Rect{}) << c.id;
        EXPECT_EQ(generatorState(), generator) << "command " << c.id << " drew random numbers";
    }
}

TEST_F(Commands, InitializeSetsTheWorkingDefaultsAndThrowsAllSpheresFromSeedFour)
{
    Viewer v;
    v.settings = unusualSettings();
    v.settings.ellipseArmed = 1;
    applyCommand(v, model, IDM_INITIALIZE);

    Settings expected = unusualSettings();
    expected.ellipseArmed = 1; // the shapes and spanningIsCurrent are not touched
    expected.numSpheres = 2500;
    expected.radiusFactor = 1.0;
    expected.drawLoops = 1;
    expected.throwLoop = false;
    expected.biggestOnly = false;
    expected.showClusterwise = true;
    expected.clusterViewArmed = 1;
    expected.initialShow = true;
    expected.showRandomly = expected.showXY = expected.showXZ = expected.showXZZ = false;
    expected.showZIncreasing = expected.showZDecreasing = expected.effect3D = expected.stopAtHalf = false;
    expected.pauseBetweenShows = 0;
    expected.drawRadiusFactor = 1.0;
    expected.redSpanning = false;
    expected.circlePen = true;
    expected.pauseEachSphere = 0;
    expected.countIsCurrent = false;
    EXPECT_EQ(describe(v.settings), describe(expected));

    // The same sequence as seeding with 4 and throwing 1..160000.
    std::vector<Sphere> reference(MAX_SPHERES + 1, Sphere(3));
    seedGenerator(4);
    throwSpheres(reference.data(), 1, MAX_SPHERES);
    for (int32_t i : {1, 2, 2500, 2501, 159999, 160000})
        for (int32_t k = 0; k < 3; ++k)
            ASSERT_EQ(model.spheres[i].c.comp[k], reference[i].c.comp[k]) << "sphere " << i;
    // Record 0 is never thrown.
    EXPECT_EQ(model.spheres[0].c.comp[0], 0.0f);
}

TEST_F(Commands, ThrowNewSpheresContinuesTheGeneratorOverSpheresOneToN)
{
    initialize();
    applyCommand(viewer, model, IDM_SPHERES_39);
    viewer.settings.countIsCurrent = true;
    viewer.settings.clusterViewArmed = 0;
    const Sphere sphere40 = model.spheres[40];

    std::vector<Sphere> reference(41, Sphere(3));
    const uint32_t before = generatorState();
    throwSpheres(reference.data(), 1, 39);
    seedGenerator(before);

    applyCommand(viewer, model, IDM_THROW_NEW);
    for (int32_t i = 1; i <= 39; ++i)
        ASSERT_EQ(model.spheres[i].c.comp[2], reference[i].c.comp[2]) << i;
    EXPECT_EQ(model.spheres[40].c.comp[0], sphere40.c.comp[0]);
    EXPECT_FALSE(viewer.settings.countIsCurrent);
    EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
    EXPECT_EQ(viewer.settings.numSpheres, 39);
}

TEST_F(Commands, ThrowNewSpheresWithNoSpheresThrowsNothingButArms)
{
    Viewer v;
    v.settings.countIsCurrent = true;
    const uint32_t generator = generatorState();
    applyCommand(v, model, IDM_THROW_NEW);
    EXPECT_EQ(generatorState(), generator);
    EXPECT_FALSE(v.settings.countIsCurrent);
    EXPECT_EQ(v.settings.clusterViewArmed, 1);
}

TEST_F(Commands, IdsThatAreNotCommandsChangeNothing)
{
    for (uint16_t id : {0, 1, 2, 103, 106, 1008, 1012, 32770, 32800, 32813, 32833, 32840, 32850, 65535}) {
        Viewer v;
        v.settings = unusualSettings();
        const CommandResult r = applyCommand(v, model, id);
        EXPECT_FALSE(r.isCommand) << id;
        EXPECT_EQ(r.action, WindowAction::None) << id;
        EXPECT_EQ(describe(v.settings), describe(unusualSettings())) << id;
    }
}

TEST_F(Commands, ASphereCountBeforeInitializeKeepsTheOtherStartValues)
{
    Viewer v;
    applyCommand(v, model, IDM_SPHERES_5000);
    EXPECT_EQ(v.settings.numSpheres, 5000);
    EXPECT_EQ(v.settings.radiusFactor, 0.0);
    EXPECT_EQ(v.settings.drawLoops, 0);
    EXPECT_EQ(v.settings.clusterViewArmed, 1);
    EXPECT_EQ(statusLines(v.settings),
              (std::vector<std::string>{"number of spheres N= 5000", "radius of sphere R= 0.", "drawn radius=0."}));
}

} // namespace
