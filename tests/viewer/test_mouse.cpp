#include "viewer_fixture.h"

using namespace glomeran;

namespace {

class BoxSelectionTest : public ViewerTest {
protected:
    void drag(uint16_t x0, uint16_t y0, std::initializer_list<std::pair<uint16_t, uint16_t>> moves,
              uint32_t keys = MK_LBUTTON)
    {
        onLeftButtonDown(viewer, x0, y0, MK_LBUTTON);
        for (auto [x, y] : moves)
            onMouseMove(viewer, x, y, keys, dc);
    }
};

TEST_F(BoxSelectionTest, TheBoxIsOrderedWhicheverWayTheDragGoes)
{
    struct Case {
        uint16_t x0, y0, x1, y1;
        Rect box;
    };
    const Case cases[] = {
        {300, 200, 100, 50, {100, 50, 300, 200}},
        {100, 50, 300, 200, {100, 50, 300, 200}},
        {300, 50, 100, 200, {100, 50, 300, 200}},
        {100, 200, 300, 50, {100, 50, 300, 200}},
        // Positions are unsigned 16-bit: the far right is 65535, not -1.
        {65535, 10, 65000, 65535, {65000, 10, 65535, 65535}},
    };
    for (const Case& c : cases) {
        viewer = Viewer{};
        viewer.settings.clusterViewArmed = 1;
        dc.clear();
        drag(c.x0, c.y0, {{c.x1, c.y1}});
        EXPECT_EQ(viewer.selection.box, c.box);
        EXPECT_EQ(viewer.selection.boxAnchorX, c.x0);
        EXPECT_EQ(viewer.selection.boxAnchorY, c.y0);
        const std::string band = "Rectangle(" + std::to_string(c.box.left) + ", " + std::to_string(c.box.top) + ", " +
                                 std::to_string(c.box.right) + ", " + std::to_string(c.box.bottom) + ")";
        EXPECT_EQ(dc.texts(), (std::vector<std::string>{"SetROP2(NotXorPen)", band}));
    }
}

TEST_F(BoxSelectionTest, EachMoveRemovesThePreviousBandInTheInvertingMode)
{
    viewer.settings.rectArmed = 1;
    drag(10, 20, {{50, 60}, {70, 30}});
    EXPECT_EQ(dc.texts(),
              (std::vector<std::string>{"SetROP2(NotXorPen)", "Rectangle(10, 20, 50, 60)", "SetROP2(NotXorPen)",
                                        "Rectangle(10, 20, 50, 60)", "Rectangle(10, 20, 70, 30)"}));
    // The context's own black pen and white brush: nothing is selected.
    for (const auto& call : dc.named("Rectangle")) {
        EXPECT_EQ(dc.object(call.pen).description, "stock BlackPen");
        EXPECT_EQ(dc.object(call.brush).description, "stock WhiteBrush");
        EXPECT_EQ(call.rop, RopMode::NotXorPen);
    }
}

TEST_F(BoxSelectionTest, NothingArmedMeansNoBandNoBoxAndNoRequest)
{
    viewer.selection.box = Rect{1, 2, 3, 4};
    drag(10, 20, {{50, 60}});
    EXPECT_TRUE(dc.calls().empty());
    EXPECT_EQ(viewer.selection.box, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(viewer.selection.boxAnchorX, 10); // only the anchor changes
    EXPECT_FALSE(onLeftButtonUp(viewer));
    EXPECT_EQ(viewer.selection.clusterViewRequested, 0);
}

TEST_F(BoxSelectionTest, AMoveWithoutKeysDrawsNothingAndAnyKeyDraws)
{
    viewer.settings.clusterViewArmed = 1;
    drag(10, 20, {{50, 60}}, 0);
    EXPECT_TRUE(dc.calls().empty());
    EXPECT_EQ(viewer.selection.box, Rect{});
    for (uint32_t keys : {MK_SHIFT, MK_CONTROL, MK_RBUTTON, MK_MBUTTON}) {
        viewer.selection.box = Rect{};
        dc.clear();
        onMouseMove(viewer, 40, 45, keys, dc);
        EXPECT_EQ(viewer.selection.box, (Rect{10, 20, 40, 45})) << keys;
        EXPECT_EQ(dc.count("Rectangle"), 1u) << keys;
    }
}

TEST_F(BoxSelectionTest, ReleaseTurnsEveryArmedPictureIntoARequest)
{
    viewer.settings.ellipseArmed = 1;
    viewer.settings.rectArmed = 1;
    viewer.settings.roundRectArmed = 1;
    viewer.settings.clusterViewArmed = 1;
    drag(10, 20, {{50, 60}});
    EXPECT_TRUE(onLeftButtonUp(viewer));
    const Settings& s = viewer.settings;
    const BoxSelection& sel = viewer.selection;
    EXPECT_EQ(s.ellipseArmed + s.rectArmed + s.roundRectArmed + s.clusterViewArmed, 0);
    EXPECT_EQ(sel.ellipseRequested + sel.rectRequested + sel.roundRectRequested + sel.clusterViewRequested, 4);
}

TEST_F(BoxSelectionTest, AClickWithoutADragRequestsButRepaintsNothing)
{
    viewer.settings.clusterViewArmed = 1;
    onLeftButtonDown(viewer, 30, 30, MK_LBUTTON);
    EXPECT_FALSE(onLeftButtonUp(viewer)); // the box is empty
    EXPECT_EQ(viewer.selection.clusterViewRequested, 1);
    // Nothing is armed any more, so the next drag shows no band ...
    drag(10, 10, {{60, 60}});
    EXPECT_TRUE(dc.calls().empty());
    // ... yet a request left from before is painted by the next release
    // that has a box.
    viewer.selection.box = Rect{10, 10, 60, 60};
    EXPECT_TRUE(onLeftButtonUp(viewer));
}

TEST_F(BoxSelectionTest, APendingEllipseIsArmedAgainByTheNextPress)
{
    viewer.settings.ellipseArmed = 1;
    onLeftButtonDown(viewer, 30, 30, MK_LBUTTON);
    EXPECT_FALSE(onLeftButtonUp(viewer));
    EXPECT_EQ(viewer.selection.ellipseRequested, 1);
    drag(10, 10, {{60, 70}});
    EXPECT_EQ(viewer.settings.ellipseArmed, 1);
    EXPECT_EQ(dc.count("Rectangle"), 1u);
    EXPECT_TRUE(onLeftButtonUp(viewer));
    EXPECT_EQ(viewer.selection.box, (Rect{10, 10, 60, 70}));

    // The rectangle has no such step.
    Viewer other;
    other.selection.rectRequested = 1;
    onLeftButtonDown(other, 5, 5, MK_LBUTTON);
    EXPECT_EQ(other.settings.rectArmed, 0);
}

TEST_F(BoxSelectionTest, TheFirstMoveAfterAServedRunErasesNothing)
{
    initializeWithViewsOff();
    applyCommand(viewer, model, IDM_SPHERES_39);
    drag(100, 100, {{200, 150}});
    ASSERT_TRUE(onLeftButtonUp(viewer));
    paint(viewer, model, dc, environment);
    EXPECT_EQ(viewer.selection.box, Rect{});
    EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
    dc.clear();
    drag(5, 5, {{20, 25}});
    EXPECT_EQ(dc.texts(), (std::vector<std::string>{"SetROP2(NotXorPen)", "Rectangle(5, 5, 20, 25)"}));
}

} // namespace
