/*
 * Drives paint() on a recording surface and compares the recorded calls, the settings and the
 * cluster table with what a paint must leave behind. A test usually prepares the viewer, changes
 * settings directly or through applyCommand(), and calls run(); the Paint helpers then search the
 * call log and check that the request has been used up. Together the expectations fix the sequence
 * of a paint: shape requests before a run, then the run's drawing objects, the initial show, the
 * counted and drawn passes, and the deletions. Reuse of a count or a detection is tested by
 * planting values that a new one would overwrite. The last two tests record no drawing and compare
 * the status text and the number format.
 */
#include <cstdlib>
#include <functional>

#include "viewer_fixture.h"

using namespace glomeran;

namespace {

class Paint : public ViewerTest {
protected:
    // The four coordinates must equal the box exactly, so the inset back face of the 3D frame,
    // which is a Rectangle call too, is not taken for a background.
    bool isBackground(const RecordingSurface::Call& c, const Rect& box) const
    {
        return c.name == "Rectangle" && c.args == std::vector<int32_t>{box.left, box.top, box.right, box.bottom};
    }

    // The brush of every background the views filled, in order.
    std::vector<std::string> backgrounds(const Rect& box) const
    {
        // A call keeps the handle of the brush that was selected when it was made, so the lookup
        // gives the fill of that moment, not the brush selected at the end of the run.
        std::vector<std::string> out;
        for (const auto& c : dc.calls())
            if (isBackground(c, box))
                out.push_back(dc.object(c.brush).description);
        return out;
    }

    // A finished run has taken back its request, left the cluster view armed for the next one and
    // emptied the box. This holds even for runs that draw nothing.
    void expectRunEnded() const
    {
        EXPECT_EQ(viewer.selection.clusterViewRequested, 0);
        EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
        EXPECT_EQ(viewer.selection.box, Rect{});
    }
};

// Lists the creation calls of one run in the order they must appear: 256 steps of five objects and
// seven single ones, 256 * 5 + 7 = 1287. The pen width is passed on to the null pen as well as to
// the solid ones.
std::vector<std::string> expectedCreations(int32_t pen)
{
    auto c = [](int r, int g, int b) {
        return "CreateSolidBrush(" + describeColour(Colour{uint8_t(r), uint8_t(g), uint8_t(b)}) + ")";
    };
    auto p = [pen](const char* style, int r, int g, int b) {
        return std::string("CreatePen(") + style + ", " + std::to_string(pen) + ", " +
               describeColour(Colour{uint8_t(r), uint8_t(g), uint8_t(b)}) + ")";
    };
    std::vector<std::string> out;
    // Step i holds the objects for colour index i. The greys run backwards, from white at 0 to
    // black at 255, while blue, green and yellow grow from black. Index 15, for example, gives
    // grey 240 and blue 15. The order within a step matters because the test compares the list
    // element by element.
    for (int i = 0; i < 256; ++i) {
        out.push_back(c(255 - i, 255 - i, 255 - i));
        out.push_back(p("Solid", 255 - i, 255 - i, 255 - i));
        out.push_back(c(0, 0, i));
        out.push_back(c(0, i, 0));
        out.push_back(c(i, i, 0));
    }
    out.push_back(p("Solid", 0, 0, 0));
    out.push_back(p("Null", 0, 0, 0));
    out.push_back(c(255, 255, 255));
    out.push_back(c(200, 200, 200));
    out.push_back(c(230, 230, 255));
    out.push_back(c(255, 0, 0));
    out.push_back(p("Solid", 255, 0, 0));
    return out;
}

TEST_F(Paint, ARunMakesItsObjectsFirstAndDeletesAllOfThemAtTheEnd)
{
    initializeWithViewsOff();
    applyCommand(viewer, model, IDM_SPHERES_39);
    viewer.settings.showClusterwise = true;
    // Picks the factor that makes the drawn diameter 100.5 pixels. Two percent of that is 2.01,
    // truncated to 2, which is the pen width given to expectedCreations() below. A width other
    // than 0 shows that the scale reaches the pens.
    viewer.settings.drawRadiusFactor = 100.5 / (2.0 * runScale(EXAMPLE_BOX).screenRadiusX);
    run(EXAMPLE_BOX);

    const auto all = dc.texts();
    // Two calls for the stock brush, 1287 creations and 1287 deletions, and at least one drawing
    // call between them. The bound also keeps the iterator ranges and the subtraction below inside
    // the log.
    ASSERT_GT(all.size(), 2u + 2u * 1287u);
    EXPECT_EQ(all[0], "GetStockObject(GrayBrush)");
    EXPECT_EQ(all[1], "SelectObject(stock GrayBrush)");
    EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.begin() + 2 + 1287), expectedCreations(2));
    // The deletions must be the very last calls. Together with no object alive and no bad delete
    // this means that each created object is deleted once, after the drawing is over.
    for (size_t i = all.size() - 1287; i < all.size(); ++i)
        ASSERT_EQ(dc.calls()[i].name, "DeleteObject") << i;
    EXPECT_EQ(dc.createdCount(), 1287);
    EXPECT_EQ(dc.aliveCount(), 0);
    EXPECT_EQ(dc.badDeletes(), 0);
    expectRunEnded();
}

TEST_F(Paint, ViewsComeInTheirFixedOrderInEveryDrawLoop)
{
    initialize();
    applyCommand(viewer, model, IDM_SPHERES_39);
    for (uint16_t id : {IDM_SHOW_XY, IDM_SHOW_XZ, IDM_SHOW_XZZ, IDM_RANDOMLY_ON, IDM_Z_DECREASING, IDM_Z_INCREASING,
                        IDM_EFFECT_3D, IDM_DRAWLOOPS_3})
        applyCommand(viewer, model, id);
    run(EXAMPLE_BOX);

    // The same views drawn one by one on a second surface.
    RecordingSurface expected;
    notes = &expected;
    DrawingObjects objects;
    // The views need real objects on the second surface, but their creation is not part of the
    // comparison, so the log is cleared before the views draw.
    createDrawingObjects(expected, runScale(EXAMPLE_BOX).penWidth, objects);
    expected.clear();
    IndexList all;
    appendRange(all, 39);
    // The replay has to follow the run above: it takes the biggest cluster size and the table from
    // that run's count, and both decide the colours and the drawing order.
    const ViewRun run{expected, viewer.settings,           EXAMPLE_BOX,   runScale(EXAMPLE_BOX), objects, all,
                      39,       viewer.biggestClusterSize, model.spheres, model.table,           nullptr};
    // The initial show stands outside the loop because it is drawn once per run, not once per draw
    // loop. Within a loop show7 comes before show5 and show6.
    drawInitialShow(run);
    for (int loop = 0; loop < 3; ++loop)
        for (auto view : {drawShow1, drawShow2, drawShow3, drawShow4, drawShow7, drawShow5, drawShow6})
            view(run);
    EXPECT_EQ(viewCalls(), expected.texts());
    EXPECT_EQ(pauses, 0);
}

TEST_F(Paint, ThePauseBetweenShowsComesBeforeEveryDrawnViewButShow1)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> commands;
        int loops;
        int pausesPerLoop;
    };
    // With everything on, seven views are drawn per loop and show1 goes without a pause, so three
    // loops give 3 * 6 = 18 pauses, or at least 90000 ms on the clock. The second case switches
    // show1 off and shows that a pause does not depend on an earlier view in the same loop.
    const std::vector<Case> cases = {
        {"show1 only", {}, 2, 0},
        {"show2 only", {IDM_CLUSTERWISE_OFF, IDM_SHOW_XY}, 1, 1},
        {"everything",
         {IDM_SHOW_XY, IDM_SHOW_XZ, IDM_SHOW_XZZ, IDM_RANDOMLY_ON, IDM_Z_DECREASING, IDM_Z_INCREASING},
         3,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initialize();
        applyCommand(viewer, model, IDM_SPHERES_39);
        for (uint16_t id : c.commands)
            applyCommand(viewer, model, id);
        applyCommand(viewer, model, IDM_PAUSE_BETWEEN_SHOWS);
        viewer.settings.drawLoops = c.loops;
        dc.clear();
        pauses = 0;
        now = 0;
        run(EXAMPLE_BOX);
        EXPECT_EQ(pauses, c.loops * c.pausesPerLoop);
        // Each pause lasts 5000 ms and is followed at once by a view's
        // background (show5 and show6 order their spheres in between).
        EXPECT_GE(now, 5000 * pauses);
        const auto& calls = dc.calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].text != "pause")
                continue;
            // The two calls after a pause are read below, so a pause at the very end of the log
            // must stop the test here.
            ASSERT_LT(i + 2, calls.size());
            EXPECT_EQ(calls[i + 1].text, "SelectObject(brush 200 200 200)");
            EXPECT_TRUE(isBackground(calls[i + 2], EXAMPLE_BOX));
        }
    }
}

TEST_F(Paint, TheCountIsReusedUntilACommandChangesTheSpheresNOrTheRadius)
{
    struct Case {
        uint16_t command;
        bool recount;
    };
    // The first group changes how things are drawn or what is shown and must keep the count.
    // IDM_SPHERES_39 asks for the number of spheres the configuration already has and still makes
    // the count stale: choosing the command is enough.
    const Case cases[] = {
        {0, false}, // no command at all
        {IDM_DRAWN_025, false},
        {IDM_SHOW_XY, false},
        {IDM_CIRCLEPEN_OFF, false},
        {IDM_BACK_TO_TALLYON, false},
        {IDM_DRAWLOOPS_2, false},
        {IDM_RED_SPANNING_ON, false},
        {IDM_RADIUS_100, true},
        {IDM_SPHERES_39, true},
        {IDM_THROW_NEW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        tieConfiguration();
        viewer.settings.showClusterwise = true;
        run(EXAMPLE_BOX);
        ASSERT_TRUE(viewer.settings.countIsCurrent);
        ASSERT_EQ(viewer.biggestClusterSize, 16);
        // The first and last spheres of the two chains, 1 to 16 and 17 to 32. They tie for the
        // biggest size, and sphere 33 is one of the seven single ones.
        for (int32_t s : {1, 16, 17, 32})
            EXPECT_EQ(model.spheres[s].clsize, 16);
        EXPECT_EQ(model.spheres[33].clsize, 1);

        // A count rewrites both of these.
        viewer.biggestClusterSize = 99;
        model.table[0].members.push_back(7);
        if (c.command)
            applyCommand(viewer, model, c.command);
        run(EXAMPLE_BOX);
        EXPECT_EQ(viewer.biggestClusterSize != 99, c.recount);
        EXPECT_EQ(model.table[0].members.empty(), c.recount);
        EXPECT_TRUE(viewer.settings.countIsCurrent);
    }
}

TEST_F(Paint, SpanningIsDetectedOnlyWhenWantedAndStale)
{
    tieConfiguration();
    viewer.settings.showClusterwise = true;
    run(EXAMPLE_BOX);
    EXPECT_FALSE(viewer.settings.spanningIsCurrent);

    // Every detection clears the bits of entries 0..N first.
    model.table[0].dirbits = 64;
    // The command makes the detection due but leaves the count current. The planted 99 would be
    // replaced if the run counted as well.
    applyCommand(viewer, model, IDM_RED_SPANNING_ON);
    viewer.biggestClusterSize = 99;
    run(EXAMPLE_BOX);
    EXPECT_EQ(model.table[0].dirbits, 0);     // detected ...
    EXPECT_EQ(viewer.biggestClusterSize, 99); // ... without counting again
    EXPECT_TRUE(viewer.settings.spanningIsCurrent);
    // The two chains span in different directions and so carry different bits, 1 and 2; a single
    // sphere spans nothing and keeps 0.
    EXPECT_EQ(model.table[model.spheres[1].clno].dirbits, 1);
    EXPECT_EQ(model.table[model.spheres[17].clno].dirbits, 2);
    EXPECT_EQ(model.table[model.spheres[33].clno].dirbits, 0);

    model.table[0].dirbits = 64;
    run(EXAMPLE_BOX); // current: not again
    EXPECT_EQ(model.table[0].dirbits, 64);
    applyCommand(viewer, model, IDM_RED_SPANNING_ON); // chosen again: detected again
    run(EXAMPLE_BOX);
    EXPECT_EQ(model.table[0].dirbits, 0);

    // A recount clears the bits and makes them stale; with the red cluster
    // off nothing is detected.
    applyCommand(viewer, model, IDM_RED_SPANNING_OFF);
    applyCommand(viewer, model, IDM_RADIUS_025);
    run(EXAMPLE_BOX);
    EXPECT_FALSE(viewer.settings.spanningIsCurrent);
    EXPECT_EQ(model.table[model.spheres[1].clno].dirbits, 0);
    EXPECT_EQ(model.table[model.spheres[17].clno].dirbits, 0);
    // Switched on again: detected without a count.
    applyCommand(viewer, model, IDM_RED_SPANNING_ON);
    viewer.biggestClusterSize = 99;
    run(EXAMPLE_BOX);
    EXPECT_EQ(model.table[model.spheres[17].clno].dirbits, 2);
    EXPECT_EQ(viewer.biggestClusterSize, 99);
}

TEST_F(Paint, TheThrowLoopThrowsBeforeEachCountUntilAKeyIsPending)
{
    initializeWithViewsOff();
    applyCommand(viewer, model, IDM_SPHERES_39);
    viewer.settings.initialShow = true;
    viewer.settings.showClusterwise = true;
    applyCommand(viewer, model, IDM_THROWLOOP_ON);
    // The text is built before the run because the throws overwrite the positions that the initial
    // show has to use.
    const std::string before =
        flatEllipse(runScale(EXAMPLE_BOX), EXAMPLE_BOX, model.spheres[1].c.comp[0], model.spheres[1].c.comp[1]);
    // Spheres are numbered from 1, so 39 of them need 40 entries. The reference is thrown three
    // times and the generator is then set back, which makes the run draw the same random numbers.
    // Its last positions must therefore match exactly, and a missing or additional throw would
    // show.
    std::vector<Sphere> reference(40, Sphere(3));
    const uint32_t state = generatorState();
    for (int pass = 0; pass < 3; ++pass)
        throwSpheres(reference.data(), 1, 39);
    seedGenerator(state);

    int asked = 0;
    environment.keyPending = [&] {
        // A loop that ignores the key would never end the test.
        if (++asked > 100)
            std::abort();
        return asked == 3;
    };
    run(EXAMPLE_BOX);

    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(viewer.settings.throwLoop);
    EXPECT_EQ(backgrounds(EXAMPLE_BOX).size(), 3u); // one show1 per pass
    // The initial show, once, of the spheres as the run found them.
    EXPECT_EQ(ellipses().front().text, before);
    // One initial show and one show1 in each of the three passes, 4 * 39 = 156 discs.
    EXPECT_EQ(dc.count("Ellipse"), 39u * 4u);
    for (int32_t i = 1; i <= 39; ++i)
        ASSERT_EQ(model.spheres[i].c.comp[0], reference[i].c.comp[0]) << i;
    EXPECT_TRUE(viewer.settings.countIsCurrent);
    // Each sphere must be in one entry of the table after the last count. Members left over from
    // an earlier pass would push the sum above 39.
    int32_t total = 0;
    for (int32_t k = 1; k <= 39; ++k)
        total += static_cast<int32_t>(model.table[k].members.size());
    EXPECT_EQ(total, 39);
    expectRunEnded();
}

TEST_F(Paint, NoDrawLoopsStillCountsAndDrawsTheInitialShow)
{
    Viewer fresh;
    viewer = fresh;
    applyCommand(viewer, model, IDM_SPHERES_39); // drawLoops is 0 until Initialize
    viewer.settings.radiusFactor = 1.0;
    viewer.settings.drawRadiusFactor = 1.0;
    viewer.settings.initialShow = true;
    viewer.settings.showClusterwise = true;
    run(EXAMPLE_BOX);
    EXPECT_TRUE(viewer.settings.countIsCurrent);
    EXPECT_GE(viewer.biggestClusterSize, 1);
    EXPECT_EQ(dc.count("Ellipse"), 39u);
    // The initial show puts its discs down without filling a background, so an empty list here
    // proves that no view of the draw loop ran.
    EXPECT_TRUE(backgrounds(EXAMPLE_BOX).empty());
    expectRunEnded();
}

TEST_F(Paint, ARunWithNoSpheresDrawsAndCountsNothing)
{
    viewer.settings.clusterViewArmed = 1;
    viewer.settings.initialShow = viewer.settings.showClusterwise = viewer.settings.redSpanning = true;
    viewer.settings.drawLoops = 1;
    run(EXAMPLE_BOX);
    // The stock brush is selected before the spheres are looked at. None of the 1287 objects is
    // created when there is nothing to draw.
    EXPECT_EQ(dc.texts(), (std::vector<std::string>{"GetStockObject(GrayBrush)", "SelectObject(stock GrayBrush)"}));
    EXPECT_FALSE(viewer.settings.countIsCurrent);
    EXPECT_FALSE(viewer.settings.spanningIsCurrent);
    EXPECT_EQ(viewer.biggestClusterSize, 0);
    expectRunEnded();
}

TEST_F(Paint, ABoxWithoutAreaCountsAndDetectsButDrawsNothing)
{
    // No width, no height, neither, and corners in reverse order, which is treated like the other
    // three.
    for (const Rect box : {Rect{100, 50, 100, 350}, Rect{100, 50, 500, 50}, Rect{}, Rect{500, 350, 100, 50}}) {
        SCOPED_TRACE(rectText("box", box.left, box.top, box.right, box.bottom));
        tieConfiguration();
        for (uint16_t id : {IDM_INITIALSHOW_ON, IDM_CLUSTERWISE_ON, IDM_SHOW_XY, IDM_SHOW_XZ, IDM_SHOW_XZZ,
                            IDM_RANDOMLY_ON, IDM_Z_DECREASING, IDM_Z_INCREASING, IDM_EFFECT_3D, IDM_PAUSE_BETWEEN_SHOWS,
                            IDM_PAUSE_EACH_SPHERE, IDM_RED_SPANNING_ON})
            applyCommand(viewer, model, id);
        // A new surface starts its creation count at zero, so 1287 below stands for a single run
        // and not for the sum over the boxes.
        dc = RecordingSurface{};
        pauses = 0;
        run(box);
        for (const char* drawing : {"Ellipse", "Rectangle", "RoundRect", "MoveToEx", "LineTo"})
            EXPECT_EQ(dc.count(drawing), 0u) << drawing;
        EXPECT_EQ(pauses, 0);
        EXPECT_TRUE(viewer.settings.countIsCurrent);
        EXPECT_EQ(viewer.biggestClusterSize, 16);
        EXPECT_TRUE(viewer.settings.spanningIsCurrent);
        EXPECT_EQ(model.table[model.spheres[1].clno].dirbits, 1);
        EXPECT_EQ(dc.createdCount(), 1287);
        EXPECT_EQ(dc.aliveCount(), 0);
        expectRunEnded();
    }
}

TEST_F(Paint, ShapesAreServedFirstAndEachEmptiesTheBox)
{
    struct Case {
        int ellipse, rect, roundRect;
        std::vector<std::string> drawn;
    };
    // A served shape empties the box, so a second or third one in the same paint gets 0, 0, 0, 0.
    // The corner size 20, 20 of the round rectangle does not come from the box and stays.
    const std::vector<Case> cases = {
        {1, 0, 0, {"Ellipse(100, 50, 300, 150)"}},
        {0, 1, 0, {"Rectangle(100, 50, 300, 150)"}},
        {0, 0, 1, {"RoundRect(100, 50, 300, 150, 20, 20)"}},
        {1, 1, 0, {"Ellipse(100, 50, 300, 150)", "Rectangle(0, 0, 0, 0)"}},
        {1, 1, 1, {"Ellipse(100, 50, 300, 150)", "Rectangle(0, 0, 0, 0)", "RoundRect(0, 0, 0, 0, 20, 20)"}},
    };
    for (const Case& c : cases) {
        viewer = Viewer{};
        dc.clear();
        viewer.selection.box = Rect{100, 50, 300, 150};
        viewer.selection.ellipseRequested = c.ellipse;
        viewer.selection.rectRequested = c.rect;
        viewer.selection.roundRectRequested = c.roundRect;
        paint(viewer, model, dc, environment);
        std::vector<std::string> expected{"GetStockObject(GrayBrush)", "SelectObject(stock GrayBrush)"};
        expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
        EXPECT_EQ(dc.texts(), expected);
        for (const auto& call : dc.calls())
            if (call.name != "GetStockObject" && call.name != "SelectObject") {
                EXPECT_EQ(dc.object(call.brush).description, "stock GrayBrush");
                EXPECT_EQ(dc.object(call.pen).description, "stock BlackPen");
            }
        EXPECT_EQ(viewer.selection.ellipseRequested + viewer.selection.rectRequested +
                      viewer.selection.roundRectRequested,
                  0);
        EXPECT_EQ(viewer.selection.box, Rect{});
        EXPECT_EQ(viewer.settings.clusterViewArmed, 0); // no run was requested
    }
}

TEST_F(Paint, AShapeAndARunInOnePaintLeaveTheRunAnEmptyBox)
{
    tieConfiguration();
    viewer.settings.showClusterwise = true;
    // The ellipse is served first and takes the box with it. The run then behaves as for a box
    // without area: it counts, but draws neither background nor discs.
    viewer.selection.ellipseRequested = 1;
    run(EXAMPLE_BOX);
    EXPECT_EQ(dc.named("Ellipse").size(), 1u);
    EXPECT_EQ(dc.named("Ellipse")[0].text, "Ellipse(100, 50, 500, 350)");
    EXPECT_EQ(dc.count("Rectangle"), 0u);
    EXPECT_EQ(viewer.biggestClusterSize, 16);
    expectRunEnded();
}

TEST_F(Paint, APaintWithoutRequestsDrawsNothing)
{
    initialize();
    viewer.selection.box = EXAMPLE_BOX;
    paint(viewer, model, dc, environment);
    EXPECT_EQ(dc.texts(), (std::vector<std::string>{"GetStockObject(GrayBrush)", "SelectObject(stock GrayBrush)"}));
    // With no shape and no run requested the box has to survive, for a later paint may still need
    // it.
    EXPECT_EQ(viewer.selection.box, EXAMPLE_BOX);
    EXPECT_FALSE(viewer.settings.countIsCurrent);
}

TEST_F(Paint, StatusLines)
{
    initialize();
    EXPECT_EQ(statusLines(viewer.settings),
              (std::vector<std::string>{"number of spheres N= 2500", "radius of sphere R= 1.", "drawn radius=1."}));
    applyCommand(viewer, model, IDM_DRAWN_00625);
    applyCommand(viewer, model, IDM_RADIUS_200);
    EXPECT_EQ(
        statusLines(viewer.settings),
        (std::vector<std::string>{"number of spheres N= 2500", "radius of sphere R= 2.", "drawn radius=6.25e-002"}));
}

TEST(FormatFactor, NineSignificantDigitsTrailingZerosDropped)
{
    // The point is kept even with nothing behind it, as in "1.". Values below 0.1 and values of
    // ten or more digits before the point switch to an exponent of at least three digits: 0.05
    // gives "5.e-002" while 0.1 stays plain. Rounding to nine digits comes first, so 9.9999999999
    // becomes "10.".
    const std::pair<double, const char*> cases[] = {
        {1.0, "1."},
        {2.0, "2."},
        {0.0, "0."},
        {0.97, "0.97"},
        {1.05, "1.05"},
        {0.125, "0.125"},
        {0.0625, "6.25e-002"},
        {0.25, "0.25"},
        {0.55, "0.55"},
        {0.7, "0.7"},
        {0.96, "0.96"},
        {1.01, "1.01"},
        {1.1, "1.1"},
        {1.2, "1.2"},
        {0.5, "0.5"},
        {0.75, "0.75"},
        {0.1, "0.1"},
        {0.05, "5.e-002"},
        {123456789.0, "123456789."},
        {1234567890.0, "1.23456789e+009"},
        {9.9999999999, "10."},
        {1e-300, "1.e-300"},
        {-0.5, "-0.5"},
        {0.123456789123, "0.123456789"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(formatFactor(value), text) << value;
}

} // namespace
