/*
 * Checks what the single views draw: the scale from box to pixels, colour indices, pens, the order
 * of the discs, the 3D frame and the pauses between spheres. Most tests run the whole paint and
 * then read the discs back from the recording surface, together with the brush and pen selected
 * for each. Two set-ups carry them: a fixed configuration with two tied clusters of 16 and seven
 * single spheres, where colours and counts are known, and 312 thrown spheres, where ViewOrder
 * builds the expected discs itself. Those expectations are built after the run when they depend on
 * the cluster table, because the run's count fills it.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "support/child.h"
#include "viewer_fixture.h"

using namespace glomeran;

namespace {

class Views : public ViewerTest {};

std::vector<std::string> texts(const std::vector<RecordingSurface::Call>& calls)
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        out.push_back(c.text);
    return out;
}

TEST_F(Views, TheExampleBoxGivesTheExampleScaleAndDisc)
{
    initializeWithViewsOff();
    viewer.settings.showClusterwise = true;
    // The centre lands on pixel 0.5 * 400 + 100 = 300 across and 0.5 * 300 + 50 = 200 down. With
    // radii 13.024 and 9.768 the edges are 286.976, 190.232, 313.024 and 209.768, and truncation
    // gives the disc expected below.
    place(1, 0.5f, 0.5f, 0.3f);
    EXPECT_NEAR(runRadius(), 0.0325598, 5e-7);
    const ScreenScale sc = runScale(EXAMPLE_BOX);
    EXPECT_EQ(sc.boxWidth, 400);
    EXPECT_EQ(sc.boxHeight, 300);
    EXPECT_NEAR(sc.screenRadiusX, 13.024, 5e-4);
    EXPECT_NEAR(sc.screenRadiusY, 9.768, 5e-4);
    // Two percent of the drawn diameter of about 26 pixels is 0.52, which truncates to 0.
    EXPECT_EQ(sc.penWidth, 0);
    EXPECT_TRUE(sc.visible);

    run(EXAMPLE_BOX);
    EXPECT_GE(dc.find("Ellipse(286, 190, 313, 209)"), 0);
    EXPECT_EQ(dc.count("Ellipse"), 2500u);
}

TEST_F(Views, PenWidthIsTwoPercentOfTheDrawnDiameterTruncated)
{
    const Rect box{0, 0, 400, 400};
    const double phi = fillingFactor(0.03, 2500, 1.0f, 3);
    const double radius = makeScreenScale(box, 2500, phi, 1.0).screenRadiusX;
    // Two percent of these diameters is 0.99, 1.99, 2.01 and 3.2. The values next to a whole
    // number tell truncation from rounding, which would give 1 and 2 for the first two.
    for (auto [diameter, pen] : {std::pair{49.5, 0}, {99.5, 1}, {100.5, 2}, {160.0, 3}}) {
        const ScreenScale sc = makeScreenScale(box, 2500, phi, diameter / (2.0 * radius));
        EXPECT_NEAR(sc.drawnDiameterX, diameter, 1e-9);
        EXPECT_EQ(sc.penWidth, pen) << diameter;
    }
}

TEST_F(Views, ABoxWithoutAreaHasAnAllZeroScale)
{
    // Reversed corners give a negative width and height and must be caught like a zero extent. The
    // zeros matter because a run still creates its pens from this scale when nothing is visible.
    for (const Rect box : {Rect{100, 50, 100, 350}, Rect{100, 50, 500, 50}, Rect{}, Rect{500, 350, 100, 50}}) {
        const ScreenScale sc = makeScreenScale(box, 2500, 0.5, 1.0);
        EXPECT_FALSE(sc.visible);
        EXPECT_EQ(sc.screenRadiusX, 0.0);
        EXPECT_EQ(sc.aspect, 0.0);
        EXPECT_EQ(sc.screenRadiusY, 0.0);
        EXPECT_EQ(sc.drawnDiameterY, 0.0);
        EXPECT_EQ(sc.penWidth, 0);
    }
}

TEST_F(Views, PixelConversionNeverFaults)
{
    // Truncation goes toward zero, so -3.7 becomes -3 and not -4. Values that are not finite give
    // 0, while finite ones out of range stop at the nearest limit; a plain cast of either kind to
    // int32_t would be undefined.
    EXPECT_EQ(toPixel(286.976), 286);
    EXPECT_EQ(toPixel(-3.7), -3);
    EXPECT_EQ(toPixel(std::nan("")), 0);
    EXPECT_EQ(toPixel(HUGE_VAL), 0);
    EXPECT_EQ(toPixel(1e300), INT32_MAX);
    EXPECT_EQ(toPixel(-1e300), INT32_MIN);
}

TEST_F(Views, ColourIndicesOfTheThreeShapings)
{
    // A single sphere against a biggest cluster of 1000.
    EXPECT_EQ(linearIndex(1, 1000), 0);
    EXPECT_EQ(squareRootIndex(1, 1000), 8);
    EXPECT_EQ(fourthRootIndex(1, 1000), 45);
    for (auto f : {linearIndex, squareRootIndex, fourthRootIndex}) {
        EXPECT_EQ(f(1000, 1000), 255);
        EXPECT_EQ(f(0, 1000), 0);
        EXPECT_EQ(f(5, 0), 0);         // no count yet
        EXPECT_EQ(f(2000, 1000), 255); // a stale size stays inside the tables
    }
}

TEST_F(Views, ABoxTwiceAsWideAsHighDrawsEllipsesTwiceAsWideAsHigh)
{
    initializeWithViewsOff();
    viewer.settings.showClusterwise = true;
    applyCommand(viewer, model, IDM_SPHERES_312);
    const Rect box{0, 0, 800, 400};
    const ScreenScale sc = runScale(box);
    EXPECT_NEAR(sc.drawnDiameterX, 2.0 * sc.drawnDiameterY, 1e-9);
    run(box);
    ASSERT_EQ(dc.count("Ellipse"), 312u);
    // Whole pixels, truncated toward zero on both sides of the top edge.
    for (const auto& e : ellipses()) {
        // Width and height each come from two truncated edges, and doubling h doubles its error
        // too, so the ratio of two can hold only within a few pixels.
        const int32_t w = e.args[2] - e.args[0], h = e.args[3] - e.args[1];
        EXPECT_NEAR(w, 2 * h, 3) << e.text;
    }
}

// The views one at a time, as settings switched on after the start values.
struct ViewCase {
    const char* name;
    std::function<void(Settings&)> enable;
    // The colours expected under tieConfiguration(), for spheres of the two clusters of 16 and for
    // the single ones. They follow from the size relative to the biggest cluster.
    Colour biggest;
    Colour single;
};

// A single sphere has 1/16 of the biggest size. Taken linearly that is 255/16, index 15; by square
// root 255/4, index 63; by fourth root 255/2, index 127. Show1 uses the linear index on greys that
// run backwards, so 15 becomes 240. Show2 uses the square root and show3 the fourth root; the rest
// are linear.
std::vector<ViewCase> viewCases()
{
    return {
        {"show1", [](Settings& s) { s.showClusterwise = true; }, {0, 0, 0}, {240, 240, 240}},
        {"show2", [](Settings& s) { s.showXY = true; }, {0, 0, 255}, {0, 0, 63}},
        {"show3", [](Settings& s) { s.showXZ = true; }, {255, 255, 0}, {127, 127, 0}},
        {"show4", [](Settings& s) { s.showXZZ = true; }, {0, 255, 0}, {0, 15, 0}},
        {"show7", [](Settings& s) { s.showRandomly = true; }, {0, 255, 0}, {0, 15, 0}},
        {"show5", [](Settings& s) { s.showZDecreasing = true; }, {0, 0, 255}, {0, 0, 15}},
        {"show6", [](Settings& s) { s.showZIncreasing = true; }, {0, 0, 255}, {0, 0, 15}},
    };
}

// Counts the discs per fill colour, using the brush that was selected when each disc was drawn.
std::map<std::string, int> coloursOfDiscs(const RecordingSurface& dc)
{
    std::map<std::string, int> out;
    for (const auto& e : dc.named("Ellipse"))
        ++out[describeColour(dc.brushColour(e))];
    return out;
}

TEST_F(Views, TheBiggestClusterHasTheStrongestColourOfEveryView)
{
    for (bool red : {false, true}) {
        for (const ViewCase& c : viewCases()) {
            SCOPED_TRACE(std::string(c.name) + (red ? " with red spanning" : ""));
            tieConfiguration();
            viewer.settings.redSpanning = red;
            c.enable(viewer.settings);
            dc.clear();
            run(EXAMPLE_BOX);
            ASSERT_EQ(viewer.biggestClusterSize, 16);
            // Only show1 paints the two spanning chains red.
            const Colour big = red && std::string(c.name) == "show1" ? Colour{255, 0, 0} : c.biggest;
            // Two clusters of 16 make 32 discs and the single spheres the other 7. Comparing the
            // whole map also rules out discs in a third colour.
            const std::map<std::string, int> expected{{describeColour(big), 32}, {describeColour(c.single), 7}};
            EXPECT_EQ(coloursOfDiscs(dc), expected);
        }
    }
}

TEST_F(Views, TheRedClusterSwitchedOffIsDrawnBySizeAgainThoughItsBitsRemain)
{
    tieConfiguration();
    viewer.settings.showClusterwise = true;
    applyCommand(viewer, model, IDM_RED_SPANNING_ON);
    run(EXAMPLE_BOX);
    ASSERT_EQ(coloursOfDiscs(dc).count("255 0 0"), 1u);
    applyCommand(viewer, model, IDM_RED_SPANNING_OFF);
    dc.clear();
    run(EXAMPLE_BOX);
    // The bits must still be set here, otherwise the next check would pass without proving that
    // the drawing looks at the switch and not at the bits alone.
    ASSERT_NE(model.table[model.spheres[1].clno].dirbits, 0);
    EXPECT_EQ(coloursOfDiscs(dc), (std::map<std::string, int>{{"0 0 0", 32}, {"240 240 240", 7}}));
}

TEST_F(Views, OnlyTheBiggestDrawsEveryTiedClusterAndShow4DrawsAll)
{
    for (const ViewCase& c : viewCases()) {
        SCOPED_TRACE(c.name);
        tieConfiguration();
        viewer.settings.biggestOnly = true;
        c.enable(viewer.settings);
        dc.clear();
        run(EXAMPLE_BOX);
        // Both clusters of 16 tie for the biggest, so 32 discs remain and not 16. Show4 ignores
        // the switch and draws all 39.
        EXPECT_EQ(dc.count("Ellipse"), std::string(c.name) == "show4" ? 39u : 32u);
        if (std::string(c.name) != "show1" && std::string(c.name) != "show4") {
            // Dropped spheres still have their brush selected.
            size_t blue = 0;
            // Despite its name the counter takes in brushes of any colour: the description has to
            // begin with "brush", which leaves pens out. The bound is one selection for each of
            // the 39 spheres plus the background.
            for (const auto& s : dc.named("SelectObject"))
                blue += dc.object(s.args[0]).description.rfind("brush", 0) == 0;
            EXPECT_GE(blue, 39u + 1u);
        }
    }
}

TEST_F(Views, OutlinePens)
{
    struct Case {
        const char* name;
        bool circlePen;
        std::map<std::string, int> pens; // pen of each disc
    };
    const std::string outline = "pen solid 0 0 0 0";
    // Without circlepen show1 outlines a disc in the grey of its own cluster, so the 32 discs of
    // the biggest clusters get the same black pen as with it, and just the 7 single ones differ.
    // The other views tested fall back to the null pen. The first number in a description is the
    // pen width.
    const std::vector<Case> cases = {
        {"show1", true, {{outline, 39}}},
        {"show1", false, {{"pen solid 0 0 0 0", 32}, {"pen solid 0 240 240 240", 7}}},
        {"show2", false, {{"pen null", 39}}},
        {"show5", false, {{"pen null", 39}}},
        {"show5", true, {{outline, 39}}},
        {"show7", true, {{outline, 39}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.circlePen ? " circlepen" : ""));
        tieConfiguration();
        viewer.settings.circlePen = c.circlePen;
        for (const ViewCase& v : viewCases())
            if (std::string(v.name) == c.name)
                v.enable(viewer.settings);
        dc.clear();
        run(EXAMPLE_BOX);
        std::map<std::string, int> pens;
        for (const auto& e : ellipses())
            ++pens[dc.penOf(e).description];
        EXPECT_EQ(pens, c.pens);
    }
}

TEST_F(Views, Show1VisitsEveryClusterNumberAndLeavesTheLastOnesObjectsSelected)
{
    tieConfiguration();
    viewer.settings.showClusterwise = true;
    viewer.settings.showXY = true;
    viewer.settings.circlePen = false;
    run(EXAMPLE_BOX);
    const auto calls = dc.calls();
    // Both views fill the same rectangle, so the second search starts one call later. The range
    // between the two hits leaves out the selection of show1's background brush, made before the
    // first hit, and takes in show2's.
    const int64_t show1 = dc.find("Rectangle(100, 50, 500, 350)");
    const int64_t show2 = dc.find("Rectangle(100, 50, 500, 350)", show1 + 1);
    ASSERT_GT(show2, show1);
    EXPECT_EQ(dc.object(calls[show1].brush).description, "brush 230 230 255");
    // 39 cluster numbers, each with a brush and a pen, 30 of them empty.
    size_t selects = 0;
    for (int64_t i = show1; i < show2; ++i)
        selects += calls[i].name == "SelectObject";
    EXPECT_EQ(selects, 2u * 39u + 1u); // and show2's background brush
    // show2's background is outlined with the white pen of cluster 39.
    EXPECT_EQ(dc.object(calls[show2].pen).description, "pen solid 0 255 255 255");
    EXPECT_EQ(dc.object(calls[show2].brush).description, "brush 200 200 200");
}

// The exact discs of every view over 312 thrown spheres.
class ViewOrder : public ViewerTest {
protected:
    // Some tests call this again by hand, so that each of their cases starts from the same
    // switches and number of spheres. Circlepen goes off last, after the start values have been
    // set.
    void SetUp() override
    {
        ViewerTest::SetUp();
        initializeWithViewsOff();
        applyCommand(viewer, model, IDM_SPHERES_312);
        viewer.settings.circlePen = false;
    }

    // Lists the spheres in the order a cluster view visits them: cluster by cluster, with the
    // members of one in table order in both directions. Descending turns round the cluster numbers
    // alone. The table must come from a finished count, and empty clusters add nothing.
    std::vector<int32_t> clusterOrder(bool descending) const
    {
        std::vector<int32_t> spheres;
        for (int32_t n = 0; n < 312; ++n) {
            const int32_t k = descending ? 312 - n : n + 1;
            for (int32_t s : model.table[k].members)
                spheres.push_back(s);
        }
        return spheres;
    }

    // The vertical argument names the component drawn downwards, 1 for y and 2 for z; x is drawn
    // across in each of these views.
    std::vector<std::string> flat(const std::vector<int32_t>& spheres, int32_t vertical) const
    {
        const ScreenScale sc = runScale(box);
        std::vector<std::string> out;
        for (int32_t s : spheres)
            out.push_back(flatEllipse(sc, box, model.spheres[s].c.comp[0], model.spheres[s].c.comp[vertical]));
        return out;
    }

    // The discs of show5 or show6 over spheres 1..n, in z order: without
    // the 3D effect, centres on whole pixels and flat disc sizes.
    std::vector<std::string> depthOrder(bool decreasing, int32_t n) const
    {
        std::vector<int32_t> spheres;
        for (int32_t s = 1; s <= n; ++s)
            spheres.push_back(s);
        // Equal z values keep their ascending sphere numbers in either direction. An unstable sort
        // could swap such discs and make the comparison depend on the library.
        std::stable_sort(spheres.begin(), spheres.end(), [&](int32_t a, int32_t b) {
            const float za = model.spheres[a].c.comp[2], zb = model.spheres[b].c.comp[2];
            return decreasing ? za > zb : za < zb;
        });
        const ScreenScale sc = runScale(box);
        std::vector<std::string> expected;
        for (int32_t s : spheres) {
            const double x = model.spheres[s].c.comp[0];
            // Show6 looks from the other side, which turns left and right round, so x = 0.25 is
            // drawn at 0.75.
            const double u = decreasing ? x : 1.0 - x;
            // The centre is cut to a whole pixel before the radius is applied, and the edges are
            // cut again afterwards. At 200.75 pixels plus the offset 20 the centre is 220, and a
            // radius of 6.5 puts the left edge at 213.5, drawn as 213. Without the first cut it
            // would be 214.25 and come out as 214.
            const int32_t px = int32_t(u * sc.boxWidth) + box.left;
            const int32_t py = int32_t(double(model.spheres[s].c.comp[1]) * sc.boxHeight) + box.top;
            const double rx = sc.drawnDiameterX / 2.0, ry = sc.drawnDiameterY / 2.0;
            expected.push_back(
                rectText("Ellipse", int32_t(px - rx), int32_t(py - ry), int32_t(px + rx), int32_t(py + ry)));
        }
        return expected;
    }

    // Width and height differ, 600 and 500, and neither offset is zero, so a mixed up axis or a
    // forgotten offset changes the expected discs.
    const Rect box{20, 30, 620, 530};
};

TEST_F(ViewOrder, FlatViews)
{
    struct Case {
        const char* name;
        std::function<void(Settings&)> enable;
        int order; // 0: ascending sphere number, 1: clusters 1..N, 2: clusters N..1
        int32_t vertical;
    };
    // Show1 and show3 go up through the cluster numbers, show2 and show4 go down, so where discs
    // overlap different clusters end on top. Show7 takes the spheres simply by number, like the
    // initial show.
    const Case cases[] = {
        {"initialshow", [](Settings& s) { s.initialShow = true; }, 0, 1},
        {"show1", [](Settings& s) { s.showClusterwise = true; }, 1, 1},
        {"show2", [](Settings& s) { s.showXY = true; }, 2, 1},
        {"show3", [](Settings& s) { s.showXZ = true; }, 1, 2},
        // Centres have no component 3: show4 takes the last one, z.
        {"show4", [](Settings& s) { s.showXZZ = true; }, 2, 2},
        {"show7", [](Settings& s) { s.showRandomly = true; }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer.settings = Settings{};
        SetUp();
        c.enable(viewer.settings);
        dc.clear();
        run(box);
        // The expected order is worked out after the run because clusterOrder() reads the table
        // that the run has just counted.
        std::vector<int32_t> spheres;
        if (c.order == 0)
            for (int32_t s = 1; s <= 312; ++s)
                spheres.push_back(s);
        else
            spheres = clusterOrder(c.order == 2);
        EXPECT_EQ(texts(ellipses()), flat(spheres, c.vertical));
    }
}

TEST_F(ViewOrder, TheInitialShowIgnoresCirclePenAndOnlyTheBiggest)
{
    // Both switches would change a cluster view: circlepen is off from SetUp(), and biggestOnly
    // drops spheres. The initial show must still draw all 312 as white discs with a black outline.
    viewer.settings.initialShow = true;
    viewer.settings.biggestOnly = true;
    run(box);
    ASSERT_EQ(dc.count("Ellipse"), 312u);
    const std::string outline = "pen solid " + std::to_string(runScale(box).penWidth) + " 0 0 0";
    for (const auto& e : ellipses()) {
        EXPECT_EQ(dc.penOf(e).description, outline);
        EXPECT_EQ(dc.object(e.brush).description, "brush 255 255 255");
    }
}

TEST_F(ViewOrder, DepthViewsDrawInZOrderAndShow6MirrorsX)
{
    for (bool decreasing : {true, false}) {
        SCOPED_TRACE(decreasing ? "show5" : "show6");
        SetUp();
        viewer.settings.showZDecreasing = decreasing;
        viewer.settings.showZIncreasing = !decreasing;
        dc.clear();
        run(box);
        EXPECT_EQ(texts(ellipses()), depthOrder(decreasing, 312));
        // The 3D frame would add four lines and a second rectangle for the back face; without the
        // effect there must be none of them.
        EXPECT_EQ(dc.count("LineTo"), 0u);
        EXPECT_EQ(dc.count("Rectangle"), 1u); // the background only
    }
}

// The z order is kept from one view to the next; any change of the spheres
// or of their list in between must show in the next view as if it were
// the first.
TEST_F(ViewOrder, DepthViewsFollowEveryChangeBetweenDraws)
{
    struct Change {
        const char* what;
        std::function<void(Viewer&)> apply;
        // The number of spheres after the change, which is how many discs the next view has to
        // draw.
        int32_t n;
    };
    // The changes add up, since the spheres are not set back in between. Raising sphere 7 by one
    // float step above sphere 8 tests the finest difference: show6 must now draw 8 before 7,
    // whereas treating them as equal would leave 7 first. Moving x and y keeps the order but
    // shifts a disc, so positions must be read afresh.
    const Change changes[] = {
        {"nothing", [this](Viewer&) {}, 312},
        {"two z values exchanged",
         [this](Viewer&) { std::swap(model.spheres[5].c.comp[2], model.spheres[300].c.comp[2]); }, 312},
        {"one z a float step higher",
         [this](Viewer&) { model.spheres[7].c.comp[2] = std::nextafter(model.spheres[8].c.comp[2], 2.0f); }, 312},
        {"x and y only", [this](Viewer&) { model.spheres[9].c.comp[0] = 0.123f, model.spheres[9].c.comp[1] = 0.456f; },
         312},
        {"spheres thrown anew", [this](Viewer&) { throwSpheres(model.spheres, 1, 312); }, 312},
        {"fewer spheres", [this](Viewer& v) { applyCommand(v, model, IDM_SPHERES_39); }, 39},
    };
    for (bool decreasing : {true, false}) {
        viewer.settings.showZDecreasing = decreasing;
        viewer.settings.showZIncreasing = !decreasing;
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.what) + (decreasing ? " show5" : " show6"));
            dc.clear();
            // This first run leaves an order behind for the changed spheres to be tested against.
            // Its own discs are thrown away with the log.
            run(box);
            c.apply(viewer);
            // Set again because a change may go through applyCommand(), and the second run must
            // show the same view with the same pens whatever the change was.
            viewer.settings.showZDecreasing = decreasing;
            viewer.settings.showZIncreasing = !decreasing;
            viewer.settings.circlePen = false;
            dc.clear();
            run(box);
            EXPECT_EQ(texts(ellipses()), depthOrder(decreasing, c.n));
        }
        // The last change left 39 spheres, and the next direction has to start with 312 again.
        applyCommand(viewer, model, IDM_SPHERES_312);
        viewer.settings.circlePen = false;
    }
}

// Without a pause per sphere the depth views leave the clock alone; with
// one they read it for every sphere.
TEST_F(ViewOrder, DepthViewsReadTheClockPerSphereOnlyToPause)
{
    viewer.settings.showZIncreasing = true;
    for (int32_t pause : {0, 1}) {
        viewer.settings.pauseEachSphere = pause;
        const int32_t before = now;
        run(box);
        // The bounds apply to how far now moves during one run: under 4 for the whole run without
        // a pause, at least 2 * 312 = 624 with one per sphere.
        if (pause == 0)
            EXPECT_LT(now - before, 4);
        else
            EXPECT_GE(now - before, 2 * 312);
    }
}

TEST_F(Views, TheThreeDimensionalEffectOfTheExample)
{
    initializeWithViewsOff();
    viewer.settings.showZDecreasing = true;
    viewer.settings.showZIncreasing = true;
    viewer.settings.effect3D = true;
    place(1, 0.5f, 0.5f, 0.0f);  // box centre, half size
    place(2, 0.25f, 0.5f, 1.0f); // flat position and size
    place(3, 0.0f, 0.0f, 0.0f);  // a corner of the back face
    run(EXAMPLE_BOX);

    // The background comes first, then the back face in the middle half of the box, a quarter in
    // from each side: 100 + 400/4 = 200 and 50 + 300/4 = 125. The four lines join the corners of
    // the box to those of the back face, all with the one black pen.
    const std::vector<std::string> frame = {
        "SelectObject(brush 200 200 200)",
        "Rectangle(100, 50, 500, 350)",
        "SelectObject(pen solid 0 0 0 0)",
        "Rectangle(200, 125, 400, 275)",
        "MoveToEx(100, 50)",
        "LineTo(200, 125)",
        "MoveToEx(100, 350)",
        "LineTo(200, 275)",
        "MoveToEx(500, 50)",
        "LineTo(400, 125)",
        "MoveToEx(500, 350)",
        "LineTo(400, 275)",
    };
    const auto all = dc.texts();
    std::vector<int64_t> starts;
    // The search finds the background rectangle, which is the second entry of the frame, so the
    // frame begins one call earlier.
    for (int64_t at = dc.find(frame[1]); at >= 0; at = dc.find(frame[1], at + 1))
        starts.push_back(at - 1);
    ASSERT_EQ(starts.size(), 2u); // the frame in both views
    for (int64_t s : starts)
        EXPECT_EQ(std::vector<std::string>(all.begin() + s, all.begin() + s + frame.size()), frame);
    // The back face is filled with the background brush.
    EXPECT_EQ(dc.object(dc.calls()[starts[0] + 3].brush).description, "brush 200 200 200");

    // Looks for the text in the calls of one view, from the first index up to but not including
    // the second. A disc drawn by the other view alone therefore does not count.
    auto between = [&](int64_t from, int64_t to, const std::string& text) {
        const int64_t at = dc.find(text, from);
        return at >= 0 && at < to;
    };
    const int64_t end = static_cast<int64_t>(all.size());
    // Show5 is drawn first, so v = 0 is show5 and v = 1 is show6. Sphere 1 lies in the middle,
    // where mirroring changes nothing, and z = 0 halves its radii to 6.512 and 4.884: 300 - 6.512
    // gives 293 and 200 - 4.884 gives 195.
    for (int v = 0; v < 2; ++v) {
        const int64_t from = starts[v], to = v == 0 ? starts[1] : end;
        EXPECT_TRUE(between(from, to, "Ellipse(293, 195, 306, 204)")) << v;
    }
    // Sphere 2 at z = 1 keeps its full size, centred at 0.25 * 400 + 100 = 200, or at 400 when
    // mirrored. Sphere 3 at z = 0 sits on a corner of the back face, 200, 125 or mirrored 400,
    // 125, with half the radii.
    EXPECT_TRUE(between(starts[0], starts[1], "Ellipse(186, 190, 213, 209)")); // show5: as flat
    EXPECT_TRUE(between(starts[1], end, "Ellipse(386, 190, 413, 209)"));       // show6: mirrored
    EXPECT_TRUE(between(starts[0], starts[1], "Ellipse(193, 120, 206, 129)")); // top-left of the back face
    EXPECT_TRUE(between(starts[1], end, "Ellipse(393, 120, 406, 129)"));       // top-right
}

TEST_F(Views, StopAfterHalfCountsEverySphereOfTheOrderedList)
{
    struct Case {
        uint16_t spheres;
        bool biggestOnly;
        size_t visited;
    };
    // Half is a whole-number division, so 39 spheres stop after 19. In the last case the spheres
    // dropped by biggestOnly use up part of those 19, which leaves fewer discs than spheres
    // visited.
    const Case cases[] = {{IDM_SPHERES_39, false, 19}, {IDM_SPHERES_2500, false, 1250}, {IDM_SPHERES_39, true, 19}};
    for (const Case& c : cases) {
        for (bool decreasing : {true, false}) {
            SCOPED_TRACE(std::to_string(c.visited) + (decreasing ? " show5" : " show6"));
            if (c.biggestOnly)
                tieConfiguration();
            else
                initializeWithViewsOff();
            applyCommand(viewer, model, c.spheres);
            applyCommand(viewer, model, IDM_STOP_AT_HALF_ON);
            // The pause makes the dropped spheres countable, since they leave no disc in the log.
            applyCommand(viewer, model, IDM_PAUSE_EACH_SPHERE);
            viewer.settings.biggestOnly = c.biggestOnly;
            viewer.settings.showZDecreasing = decreasing;
            viewer.settings.showZIncreasing = !decreasing;
            dc.clear();
            pauses = 0;
            run(EXAMPLE_BOX);
            // One pause per sphere reached, drawn or dropped.
            EXPECT_EQ(static_cast<size_t>(pauses), c.visited);
            if (c.biggestOnly)
                EXPECT_LT(dc.count("Ellipse"), c.visited);
            else
                EXPECT_EQ(dc.count("Ellipse"), c.visited);
        }
    }
}

TEST_F(Views, ThePauseAfterEachSphereFollowsItsDisc)
{
    initializeWithViewsOff();
    applyCommand(viewer, model, IDM_SPHERES_39);
    applyCommand(viewer, model, IDM_PAUSE_EACH_SPHERE);
    viewer.settings.showZIncreasing = true;
    run(EXAMPLE_BOX);
    EXPECT_EQ(pauses, 39);
    std::vector<std::string> pattern;
    for (const auto& c : dc.calls())
        if (c.name == "Ellipse" || c.text == "pause")
            pattern.push_back(c.name == "Ellipse" ? "disc" : "pause");
    for (size_t i = 0; i < pattern.size(); ++i)
        ASSERT_EQ(pattern[i], i % 2 == 0 ? "disc" : "pause") << i;
    // A pause follows the last disc too, so the 39 spheres give 2 * 39 = 78 entries and not 77.
    EXPECT_EQ(pattern.size(), 78u);
}

TEST_F(Views, AnEmptyOrderingEndsTheProcessWithStatusOne)
{
    // The view ends the process it runs in, so it is called in a child whose exit status and
    // output can be compared here. The list of spheres is left empty while the drawing objects are
    // real, which makes the empty order the one thing under test.
    const ChildResult r = runInChild([&] {
        RecordingSurface surface;
        Settings settings;
        settings.showZDecreasing = true;
        IndexList none;
        DrawingObjects objects;
        createDrawingObjects(surface, 0, objects);
        const ViewRun run{surface, settings, Rect{0, 0, 10, 10}, ScreenScale{}, objects, none,
                          0,       0,        model.spheres,      model.table,   nullptr};
        drawShow5(run);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
}

} // namespace
