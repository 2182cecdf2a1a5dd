#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include <unistd.h>

#include <string>
#include <vector>

#include "expected_menu.h"
#include "modal_watch.h"
#include "model/pause.h"
#include "model/sphere.h"
#include "platform/main_window.h"
#include "qt_test_app.h"
#include "resources/ids.h"
#include "resources/strings.h"
#include "support/child.h"
#include "support/memory_limit.h"

using namespace glomeran;

namespace {

constexpr QRgb WHITE = 0xffffff;
constexpr QRgb BLACK = 0x000000;
constexpr QRgb LIGHT_BLUE = 0xe6e6ff; // (230, 230, 255)

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        // As the program starts: three-dimensional centres at the origin.
        window = std::make_unique<MainWindow>(viewer, storage.context());
        window->resize(720, 560);
        window->show();
        QApplication::processEvents();
        client = window->clientArea();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(client, type, at, button, buttons, modifiers);
    }

    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    void type(int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(client, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(client, &release);
    }

    ModelStorage storage;
    Viewer viewer;
    std::unique_ptr<MainWindow> window;
    ClientArea* client = nullptr;
};

void expectMenuMatches(const QList<QAction*>& actions, const std::vector<ExpectedEntry>& expected,
                       const std::string& where)
{
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size())) << where;
    for (size_t i = 0; i < expected.size(); ++i) {
        const QAction* a = actions[static_cast<qsizetype>(i)];
        const ExpectedEntry& e = expected[i];
        const std::string here = where + " / " + std::to_string(i) + " " + e.text;
        switch (e.kind) {
        case MenuKind::Separator:
            EXPECT_TRUE(a->isSeparator()) << here;
            EXPECT_TRUE(a->isVisible()) << here;
            break;
        case MenuKind::Popup:
            ASSERT_NE(a->menu(), nullptr) << here;
            EXPECT_EQ(a->text().toStdString(), e.text) << here;
            EXPECT_FALSE(a->menu()->separatorsCollapsible()) << here;
            expectMenuMatches(a->menu()->actions(), e.items, here);
            break;
        case MenuKind::Command:
            EXPECT_EQ(a->menu(), nullptr) << here;
            EXPECT_FALSE(a->isSeparator()) << here;
            EXPECT_EQ(a->text().toStdString(), e.text) << here;
            EXPECT_EQ(a->data().toUInt(), e.id) << here;
            EXPECT_EQ(a->isEnabled(), !e.grayed) << here;
            EXPECT_EQ(a->isCheckable() && a->isChecked(), e.checked) << here;
            break;
        }
    }
}

TEST_F(MainWindowTest, TitleClassNameAndIcons)
{
    EXPECT_EQ(window->windowTitle().toStdString(), loadString(IDS_TITLE));
    EXPECT_EQ(window->objectName().toStdString(), loadString(IDS_CLASS_NAME));
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

TEST_F(MainWindowTest, MenuBarShowsEveryItemWithTextIdSeparatorGreyAndCheck)
{
    expectMenuMatches(window->menuBar()->actions(), expectedMainMenu(), "bar");
}

TEST_F(MainWindowTest, MenuItemsSendTheirIds)
{
    // Three items of different depths and kinds, each with its own effect.
    window->actionFor(IDM_SPHERES_5000)->trigger();
    EXPECT_EQ(viewer.settings.numSpheres, 5000);
    EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
    window->actionFor(IDM_RADIUS_097)->trigger();
    EXPECT_DOUBLE_EQ(viewer.settings.radiusFactor, 0.97);
    window->actionFor(IDM_DRAW_ELLIPSE)->trigger();
    EXPECT_EQ(viewer.settings.ellipseArmed, 1);
    EXPECT_EQ(window->actionFor(9999), nullptr);
}

TEST_F(MainWindowTest, TypedQuestionMarkOrSlashOpensInfoWhateverTheKey)
{
    struct Typed {
        int key;
        QString text;
        bool opensInfo;
    };
    // The key codes are what other layouts produce for these characters.
    const std::vector<Typed> cases = {
        {Qt::Key_Question, "?", true}, {Qt::Key_Slash, "/", true},  {Qt::Key_Comma, "?", true},
        {Qt::Key_7, "/", true},        {Qt::Key_Slash, "-", false}, {Qt::Key_I, "i", false},
    };
    for (const Typed& t : cases) {
        const std::vector<int> opened =
            dialogsOpenedDuring([&] { type(t.key, t.text); }, [](TemplateDialog& d) { d.sendCommand(2); });
        EXPECT_EQ(opened, t.opensInfo ? std::vector<int>{IDD_INFO} : std::vector<int>{}) << t.text.toStdString();
    }
}

TEST_F(MainWindowTest, DialogCommandsOpenTheirDialogs)
{
    struct Case {
        uint16_t command;
        int dialog;
    };
    for (const Case& c : {Case{IDM_INFO, IDD_INFO}, Case{IDM_EMAIL, IDD_EMAIL}, Case{IDM_STATUS, IDD_STATUS}}) {
        const std::vector<int> opened = dialogsOpenedDuring([&] { window->actionFor(c.command)->trigger(); },
                                                            [](TemplateDialog& d) { d.sendCommand(2); });
        EXPECT_EQ(opened, std::vector<int>{c.dialog}) << c.command;
    }
    // The checked item keeps its check mark when chosen.
    EXPECT_TRUE(window->actionFor(IDM_EMAIL)->isChecked());
}

TEST_F(MainWindowTest, ExitClosesTheWindow)
{
    ASSERT_TRUE(window->isVisible());
    window->actionFor(IDM_EXIT)->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, StartupTextIsCentredLineByLineFromTheTopAndAResizeClearsIt)
{
    client->drawStartupText();
    const QImage& image = client->image();
    const QFontMetrics metrics(client->font());
    const int line = metrics.lineSpacing();
    // Two empty lines first: "Hallo Welt!" stands on the third.
    EXPECT_EQ(countPixels(image, QRect(0, 0, image.width(), 2 * metrics.height()), isDark), 0);
    for (int row : {2, 4, 6, 7}) {
        const QRect band(0, row * line, image.width(), line);
        int minX = image.width();
        int maxX = -1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isDark(rgbAt(image, x, y))) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0) << "line " << row;
        EXPECT_NEAR((minX + maxX) / 2.0, image.width() / 2.0, 3.0) << "line " << row;
    }
    EXPECT_EQ(countPixels(image, QRect(0, 3 * line + 2, image.width(), line - 4), isDark), 0) << "empty line 4";

    window->resize(640, 480);
    QApplication::processEvents();
    EXPECT_EQ(client->image().size(), client->size());
    EXPECT_EQ(countPixels(client->image(), client->image().rect(), [](QRgb c) { return c != WHITE; }), 0);
}

// What the client area's paint puts on the screen in area (client
// coordinates), over a colour it never paints.
QImage painted(ClientArea* client, const QRect& area)
{
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(QColor(255, 0, 255));
    client->render(&out, QPoint(), QRegion(area), {});
    return out;
}

TEST_F(MainWindowTest, AWindowResizedBeyondTheScreensStaysWithinTheirSize)
{
    // Both test screens together.
    const QSize desktop(2600, 1400);
    struct Case {
        QSize asked;
        QSize got;
    };
    for (const Case& c : {Case{{6000, 5000}, desktop}, Case{{5000, 900}, {2600, 900}}, Case{{2000, 3000}, {2000, 1400}},
                          Case{{900, 600}, {900, 600}}}) {
        window->resize(c.asked);
        QApplication::processEvents();
        EXPECT_EQ(window->size(), c.got) << c.asked.width() << " x " << c.asked.height();
        EXPECT_EQ(client->image().size(), client->size());
    }
}

// Where the window system makes the window larger than the desktop all the
// same, the picture is kept only up to the desktop's size.
TEST_F(MainWindowTest, AClientAreaBeyondTheScreensKeepsItsImageAtTheirSizeAndIsWhiteBeyond)
{
    const QSize desktop(2600, 1400);
    for (const QSize size : {QSize(5000, 4000), QSize(2000, 3000), QSize(3500, 700), QSize(900, 600)}) {
        client->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(client->size(), size);
        EXPECT_EQ(client->image().size(), size.boundedTo(desktop)) << size.width() << " x " << size.height();
    }

    client->resize(5000, 4000);
    QApplication::processEvents();
    window->actionFor(IDM_INITIALIZE)->trigger();
    window->actionFor(IDM_DRAWN_025)->trigger();
    // A box across the image's corner is drawn up to it.
    drag(QPoint(2300, 1100), QPoint(2900, 1700));
    const QImage& image = client->image();
    ASSERT_EQ(image.size(), desktop);
    const QRect inside(2300, 1100, 300, 300);
    EXPECT_GT(countPixels(image, inside, [](QRgb c) { return c == LIGHT_BLUE; }), 30000);
    EXPECT_EQ(countPixels(image, QRect(0, 0, 2300, 1400), [](QRgb c) { return c != WHITE; }), 0);
    EXPECT_EQ(countPixels(image, QRect(0, 0, 2600, 1100), [](QRgb c) { return c != WHITE; }), 0);
    // On the screen: the image where it reaches, white beyond it.
    const QRect corner(2500, 1300, 200, 200);
    const QImage shown = painted(client, corner);
    int beyondNotWhite = 0;
    int insideDiffers = 0;
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x) {
            const QPoint p = corner.topLeft() + QPoint(x, y);
            if (image.rect().contains(p))
                insideDiffers += rgbAt(shown, x, y) != rgbAt(image, p.x(), p.y());
            else
                beyondNotWhite += rgbAt(shown, x, y) != WHITE;
        }
    EXPECT_EQ(insideDiffers, 0);
    EXPECT_EQ(beyondNotWhite, 0);

    // A box wholly beyond the image draws nothing, and the next one inside works.
    const QImage before = image.copy();
    drag(QPoint(3000, 2000), QPoint(3500, 2500));
    EXPECT_EQ(client->image(), before);
    EXPECT_EQ(countPixels(painted(client, QRect(2900, 1900, 700, 700)), QRect(0, 0, 700, 700),
                          [](QRgb c) { return c != WHITE; }),
              0);
    drag(QPoint(100, 100), QPoint(400, 400));
    EXPECT_GT(countPixels(client->image(), QRect(100, 100, 300, 300), [](QRgb c) { return c == LIGHT_BLUE; }), 30000);
}

TEST_F(MainWindowTest, DraggedBoxGetsTheClusterViewAndNothingOutsideIt)
{
    window->actionFor(IDM_INITIALIZE)->trigger();
    // Small discs, so that the view's background shows between them.
    window->actionFor(IDM_DRAWN_025)->trigger();
    drag(QPoint(100, 50), QPoint(500, 350));
    const QImage& image = client->image();
    const QRect box(100, 50, 400, 300);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!box.contains(x, y) && rgbAt(image, x, y) != WHITE)
                ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(countPixels(image, box, [](QRgb c) { return c == LIGHT_BLUE; }), 60000);
    // Clusters in shades of grey, the biggest black; nothing else.
    EXPECT_GT(countPixels(image, box, [](QRgb c) { return c == BLACK; }), 500);
    EXPECT_EQ(countPixels(image, box,
                          [](QRgb c) { return c != LIGHT_BLUE && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)); }),
              0);
    // Thrown spheres all over the box, not a heap in one place.
    for (const QRect& quarter :
         {QRect(101, 51, 199, 149), QRect(300, 51, 199, 149), QRect(101, 200, 199, 149), QRect(300, 200, 199, 149)})
        EXPECT_GT(countPixels(image, quarter, [](QRgb c) { return c != LIGHT_BLUE; }), 1500);
    // The box's edge is the view's outline (a few small discs may cross it).
    const auto black = [](QRgb c) { return c == BLACK; };
    EXPECT_GT(countPixels(image, QRect(100, 50, 1, 300), black), 250);
    EXPECT_GT(countPixels(image, QRect(499, 50, 1, 300), black), 250);
    EXPECT_GT(countPixels(image, QRect(100, 50, 400, 1), black), 350);
    EXPECT_GT(countPixels(image, QRect(100, 349, 400, 1), black), 350);
    // The run is over: the box is empty and the view armed for the next one.
    EXPECT_TRUE(isRectEmpty(viewer.selection.box));
    EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
}

TEST_F(MainWindowTest, AClickWithoutABoxIsServedByTheNextPaintOfAnyKind)
{
    window->actionFor(IDM_INITIALIZE)->trigger();
    mouse(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(200, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(viewer.selection.clusterViewRequested, 1);
    EXPECT_EQ(viewer.settings.clusterViewArmed, 0);
    window->resize(700, 540);
    for (int i = 0; i < 10 && viewer.selection.clusterViewRequested; ++i)
        QApplication::processEvents();
    // The request was served (drawing nothing: the box is empty), so the
    // next box is armed again.
    EXPECT_EQ(viewer.selection.clusterViewRequested, 0);
    EXPECT_EQ(viewer.settings.clusterViewArmed, 1);
    EXPECT_EQ(countPixels(client->image(), client->image().rect(), [](QRgb c) { return c != WHITE; }), 0);
}

TEST_F(MainWindowTest, RubberBandInvertsItsOutlineAndTheNextMoveRestoresIt)
{
    window->actionFor(IDM_INITIALIZE)->trigger();
    // A picture under the band, so that inverting is not mistaken for black.
    {
        QImage& image = const_cast<QImage&>(client->image());
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(10, 200, 40));
    }
    const QRgb inverted = ~0x0ac828u & 0xffffffu;
    mouse(QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(100, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(rgbAt(client->image(), 100, 120), inverted);
    EXPECT_EQ(rgbAt(client->image(), 299, 120), inverted);
    EXPECT_EQ(rgbAt(client->image(), 200, 50), inverted);
    EXPECT_EQ(rgbAt(client->image(), 200, 199), inverted);
    EXPECT_EQ(rgbAt(client->image(), 200, 120), 0x0ac828u);
    // Only Shift held, no button: the band still follows, from the same anchor.
    mouse(QEvent::MouseMove, QPoint(250, 150), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(rgbAt(client->image(), 100, 120), 0x0ac828u);
    EXPECT_EQ(rgbAt(client->image(), 250, 170), inverted);
    // No key at all: nothing moves.
    mouse(QEvent::MouseMove, QPoint(50, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(rgbAt(client->image(), 250, 170), inverted);
    EXPECT_EQ(viewer.selection.box, (Rect{250, 150, 300, 200}));
}

TEST_F(MainWindowTest, PositionsOutsideTheClientAreaAreClampedToIt)
{
    struct Case {
        int value, extent;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {50, 700, 50},   {0, 700, 0},     {-1, 700, 0},           {-40000, 700, 0},
        {700, 700, 700}, {701, 700, 700}, {90000, 100000, 65535}, {5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientArea::clampCoordinate(c.value, c.extent), c.expected) << c.value << " in " << c.extent;

    window->actionFor(IDM_DRAW_RECTANGLE)->trigger();
    mouse(QEvent::MouseButtonPress, QPoint(600, 400), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(-30, client->height() + 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(viewer.selection.box, (Rect{0, 400, 600, client->height()}));
}

TEST_F(MainWindowTest, KeyStateCarriesButtonsShiftAndControl)
{
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        uint32_t expected;
    };
    const std::vector<Case> cases = {
        {Qt::NoButton, Qt::NoModifier, 0},
        {Qt::LeftButton, Qt::NoModifier, MK_LBUTTON},
        {Qt::RightButton, Qt::NoModifier, MK_RBUTTON},
        {Qt::MiddleButton, Qt::NoModifier, MK_MBUTTON},
        {Qt::NoButton, Qt::ShiftModifier, MK_SHIFT},
        {Qt::NoButton, Qt::ControlModifier, MK_CONTROL},
        {Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier,
         MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL},
        {Qt::NoButton, Qt::AltModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientArea::keyState(c.buttons, c.modifiers), c.expected);
}

// Records what the screen got while a run was still going.
class PaintWatcher : public QObject {
    Q_OBJECT

public:
    PaintWatcher(ClientArea* client, MainWindow* window) : client_(client), window_(window) {}
    int paintsDuringRun = 0;
    int mostLightBlue = 0;
    bool closeSent = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && client_->running()) {
            ++paintsDuringRun;
            mostLightBlue = std::max(mostLightBlue, countPixels(client_->image(), QRect(100, 50, 400, 300),
                                                                [](QRgb c) { return c == LIGHT_BLUE; }));
            if (!closeSent) {
                closeSent = true;
                QCloseEvent close;
                QApplication::sendEvent(window_, &close);
            }
        }
        return false;
    }

private:
    ClientArea* client_;
    MainWindow* window_;
};

TEST_F(MainWindowTest, RunShowsItsDrawingBeforeAPauseAndCloseWaitsForTheEnd)
{
    // A clock that races, so that the five-second pause takes no time.
    int32_t fakeNow = 0;
    setClockSource([&fakeNow] { return fakeNow += 250; });
    window->actionFor(IDM_INITIALIZE)->trigger();
    window->actionFor(IDM_DRAWN_025)->trigger();
    window->actionFor(IDM_PAUSE_BETWEEN_SHOWS)->trigger();
    window->actionFor(IDM_SHOW_XY)->trigger();
    PaintWatcher watcher(client, window.get());
    client->installEventFilter(&watcher);
    drag(QPoint(100, 50), QPoint(500, 350));
    client->removeEventFilter(&watcher);
    setClockSource({});

    // Before the pause the finished cluster view went to the screen; the xy
    // view after it covers it all.
    EXPECT_GE(watcher.paintsDuringRun, 2);
    EXPECT_GT(watcher.mostLightBlue, 20000);
    EXPECT_EQ(countPixels(client->image(), QRect(100, 50, 400, 300), [](QRgb c) { return c == LIGHT_BLUE; }), 0);
    // The close asked for during the run comes after it.
    EXPECT_TRUE(watcher.closeSent);
    EXPECT_TRUE(window->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ARunWithoutTheMemoryItNeedsEndsWithOneLineAndStatusOne)
{
    SKIP_UNDER_ASAN();
    window->command(IDM_INITIALIZE);
    window->command(IDM_SPHERES_160000);
    // A process of its own, so that no earlier count left memory to reuse.
    const ChildResult child = runInChild([&] {
        dup2(STDOUT_FILENO, STDERR_FILENO);
        leaveLittleMemory();
        drag(QPoint(100, 50), QPoint(500, 350));
    });
    EXPECT_EQ(child.exitCode, 1);
    EXPECT_EQ(child.out, "glomeran: not enough memory for a counting run of 160000 spheres\n");
}

} // namespace

// The meta-object code of the QObject class above, which has no header.
#include "test_main_window.moc"
