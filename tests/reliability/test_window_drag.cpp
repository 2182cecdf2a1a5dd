// The window's repaints while a band is pulled: requests left by a click
// without a box wait for the next paint, but the band's own repaints are
// not that paint.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <memory>
#include <vector>

#include "model/sphere.h"
#include "platform/main_window.h"
#include "platform/qt_test_app.h"
#include "resources/ids.h"

using namespace glomeran;

namespace {

class WindowDragTest : public ::testing::Test {
protected:
    // A window as the program starts it.
    void start()
    {
        testApplication();
        window.reset();
        viewer = Viewer{};
        storage = std::make_unique<ModelStorage>();
        window = std::make_unique<MainWindow>(viewer, storage->context());
        window->resize(400, 300);
        window->show();
        QApplication::processEvents();
        client = window->clientArea();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(client, type, at, button, buttons, modifiers);
    }

    // Every repaint and timer the window has asked for so far.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<ModelStorage> storage;
    Viewer viewer;
    std::unique_ptr<MainWindow> window;
    ClientArea* client = nullptr;
};

struct PendingCase {
    const char* name;
    std::vector<uint16_t> before;  // commands before the click
    std::vector<uint16_t> between; // commands between the click and the drag
    bool shiftOnly;                // the first band pulled with Shift alone, from the click
};

TEST_F(WindowDragTest, RequestLeftByAClickWaitsForTheReleaseOfTheNextDrag)
{
    const std::vector<PendingCase> cases = {
        // The press arms the pending ellipse again, so the drag shows a band.
        {"ellipse", {IDM_DRAW_ELLIPSE}, {}, false},
        // A command arms the cluster view again while its request waits.
        {"cluster view", {IDM_INITIALIZE, IDM_SPHERES_39}, {IDM_DRAWN_050}, false},
        // Shift alone pulls a band too, with no button down at all.
        {"cluster view, Shift band", {IDM_INITIALIZE, IDM_SPHERES_39}, {IDM_DRAWN_050}, true},
    };
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (uint16_t id : c.before)
            window->command(id);
        mouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoButton);
        settle();
        for (uint16_t id : c.between)
            window->command(id);
        const BoxSelection pending = viewer.selection;
        ASSERT_TRUE(pending.ellipseRequested || pending.clusterViewRequested);

        if (c.shiftOnly) {
            mouse(QEvent::MouseMove, QPoint(110, 90), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
            settle();
            EXPECT_EQ(viewer.selection.box, (Rect{50, 50, 110, 90})) << "served by the band's repaint";
            mouse(QEvent::MouseButtonPress, QPoint(120, 100), Qt::LeftButton, Qt::LeftButton);
        } else {
            // First up and left of where the button went down, then down and right.
            mouse(QEvent::MouseButtonPress, QPoint(120, 100), Qt::LeftButton, Qt::LeftButton);
            mouse(QEvent::MouseMove, QPoint(110, 90), Qt::NoButton, Qt::LeftButton);
            settle();
            EXPECT_EQ(viewer.selection.box, (Rect{110, 90, 120, 100})) << "served in the middle of the drag";
        }
        EXPECT_EQ(viewer.selection.ellipseRequested, pending.ellipseRequested);
        EXPECT_EQ(viewer.selection.clusterViewRequested, pending.clusterViewRequested);

        mouse(QEvent::MouseMove, QPoint(300, 200), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(300, 200), Qt::LeftButton, Qt::NoButton);
        settle();
        EXPECT_EQ(viewer.selection.ellipseRequested, 0);
        EXPECT_EQ(viewer.selection.clusterViewRequested, 0);
        // Nothing of the first, tiny box is left outside the box of the release.
        const QImage& image = client->image();
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!QRect(120, 100, 180, 100).contains(x, y) && (image.pixel(x, y) & 0xffffffu) != 0xffffffu)
                    ++outside;
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
