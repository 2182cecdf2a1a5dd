#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <string>
#include <vector>

#include "clusters/cluster_table.h"
#include "modal_watch.h"
#include "model/random.h"
#include "model/sphere.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"
#include "platform/program_model.h"
#include "qt_test_app.h"
#include "resources/ids.h"

using namespace glomeran;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }
};

// Opens the dialog of this template the way its command does.
int runDialog(uint16_t id, QWidget* owner, const Settings& settings)
{
    switch (id) {
    case IDD_INFO:
        return runInfoDialog(owner);
    case IDD_EMAIL:
        return runEmailDialog(owner);
    default:
        return runStatusDialog(owner, settings);
    }
}

TEST_F(DialogTest, EveryControlShowsItsWholeTextInsideItsDialog)
{
    const DialogScale scale = dialogScale();
    const QFontMetrics metrics(dialogFont());
    // At least the font's own base units.
    EXPECT_GE(scale.x, metrics.averageCharWidth() / 4.0 - 0.5);
    EXPECT_GE(scale.y, metrics.height() / 8.0 - 0.01);
    for (uint16_t id : {IDD_INFO, IDD_EMAIL, IDD_STATUS}) {
        TemplateDialog dialog(*loadDialogTemplate(id), nullptr, [](TemplateDialog&, int) { return false; });
        ASSERT_EQ(dialog.controls().size(), loadDialogTemplate(id)->controls.size());
        for (const QWidget* control : dialog.controls()) {
            EXPECT_TRUE(TemplateDialog::controlFits(control)) << id << " " << control->metaObject()->className();
            EXPECT_TRUE(dialog.rect().contains(control->geometry())) << id;
            if (const auto* button = qobject_cast<const QPushButton*>(control)) {
                for (const QString& line : button->text().split('\n'))
                    EXPECT_LT(metrics.horizontalAdvance(line), button->width()) << line.toStdString();
            }
        }
    }
}

TEST_F(DialogTest, ControlsCarryTheirIdsAndTheInfoPictureItsOwnSize)
{
    TemplateDialog info(*loadDialogTemplate(IDD_INFO), nullptr, [](TemplateDialog&, int) { return false; });
    EXPECT_EQ(info.windowTitle().toStdString(), "More Infos on https://example.org/glomeran/manual");
    auto* email = qobject_cast<QPushButton*>(info.control(IDC_INFO_EMAIL_BUTTON));
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->text().toStdString(),
              "4) Please_send_your_\nimpressions and suggestions to:\nglomeran@example.org");
    auto* ok = qobject_cast<QPushButton*>(info.control(2));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text().toStdString(), "Just say OK");
    const DialogScale s = info.scale();
    EXPECT_EQ(info.size(), dialogUnitsToPixels(s, 0, 0, 434, 229).size());
    EXPECT_EQ(ok->geometry(), dialogUnitsToPixels(s, 320, 207, 114, 22));
    for (const QWidget* control : info.controls())
        if (const auto* label = qobject_cast<const QLabel*>(control); label && !label->pixmap().isNull()) {
            EXPECT_EQ(label->pixmap().size(), QSize(INFO_PICTURE_WIDTH, INFO_PICTURE_HEIGHT));
            EXPECT_EQ(label->pos(), dialogUnitsToPixels(s, 198, 0, 0, 0).topLeft());
        }
}

struct Closing {
    uint16_t dialog;
    int command;
    bool closes;
};

TEST_F(DialogTest, EachDialogClosesOnItsOwnIdsOnly)
{
    const std::vector<Closing> cases = {
        {IDD_INFO, 1, true},
        {IDD_INFO, 2, true},
        {IDD_INFO, IDC_STATUS_OK, false},
        {IDD_INFO, 7, false},
        {IDD_EMAIL, 1, true},
        {IDD_EMAIL, 2, true},
        {IDD_EMAIL, IDC_INFO_EMAIL_BUTTON, false},
        {IDD_STATUS, IDC_STATUS_OK, true},
        {IDD_STATUS, 2, true},
        {IDD_STATUS, 1, false},
    };
    const Settings settings;
    for (const Closing& c : cases) {
        bool handled = false;
        bool stayedOpen = false;
        int result = -1;
        const std::vector<int> opened = dialogsOpenedDuring([&] { result = runDialog(c.dialog, nullptr, settings); },
                                                            [&](TemplateDialog& d) {
                                                                handled = d.sendCommand(c.command);
                                                                stayedOpen = d.isVisible();
                                                                if (stayedOpen)
                                                                    d.sendCommand(2);
                                                            });
        const std::string where = std::to_string(c.dialog) + " id " + std::to_string(c.command);
        EXPECT_EQ(opened, std::vector<int>{c.dialog}) << where;
        EXPECT_EQ(handled, c.closes) << where;
        EXPECT_EQ(stayedOpen, !c.closes) << where;
        EXPECT_EQ(result, c.closes ? c.command : 2) << where;
    }
}

TEST_F(DialogTest, EscapeAndTheCloseBoxSendCancel)
{
    const Settings settings;
    for (uint16_t id : {IDD_INFO, IDD_EMAIL, IDD_STATUS}) {
        for (bool escape : {true, false}) {
            int result = -1;
            dialogsOpenedDuring([&] { result = runDialog(id, nullptr, settings); },
                                [escape](TemplateDialog& d) {
                                    if (escape) {
                                        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                        QApplication::sendEvent(&d, &key);
                                    } else {
                                        d.close();
                                    }
                                });
            EXPECT_EQ(result, 2) << id << (escape ? " Esc" : " close box");
        }
    }
}

TEST_F(DialogTest, InfoButtonOpensEmailOnTopAndInfoStaysOpen)
{
    bool infoOpenAfterEmail = false;
    QWidget* emailOwner = nullptr;
    QWidget* info = nullptr;
    int result = -1;
    const std::vector<int> opened =
        dialogsOpenedDuring([&] { result = runInfoDialog(nullptr); },
                            [&](TemplateDialog& d) {
                                if (d.dialogTemplate().id == IDD_INFO) {
                                    info = &d;
                                    // Through the button itself.
                                    qobject_cast<QPushButton*>(d.control(IDC_INFO_EMAIL_BUTTON))->click();
                                    infoOpenAfterEmail = d.isVisible();
                                    d.sendCommand(2);
                                } else {
                                    emailOwner = d.parentWidget();
                                    d.sendCommand(2);
                                }
                            });
    EXPECT_EQ(opened, (std::vector<int>{IDD_INFO, IDD_EMAIL}));
    EXPECT_EQ(emailOwner, info);
    EXPECT_TRUE(infoOpenAfterEmail);
    EXPECT_EQ(result, 2);
}

TEST_F(DialogTest, InfoSitsAtItsPlaceInTheClientAreaTheOthersOnThePointer)
{
    ModelStorage storage;
    Viewer viewer;
    MainWindow window(viewer, storage.context());
    window.resize(700, 500);
    window.move(40, 30);
    window.show();
    QApplication::processEvents();
    const DialogScale s = dialogScale();
    const QPoint client = window.clientArea()->mapToGlobal(QPoint(0, 0));

    QPoint infoAt;
    dialogsOpenedDuring([&] { runInfoDialog(window.clientArea()); },
                        [&](TemplateDialog& d) {
                            infoAt = d.pos();
                            d.sendCommand(2);
                        });
    EXPECT_EQ(infoAt, client + dialogUnitsToPixels(s, 22, 17, 0, 0).topLeft());

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (uint16_t id : {IDD_EMAIL, IDD_STATUS}) {
        QCursor::setPos(screen.center());
        QRect frame;
        dialogsOpenedDuring([&] { runDialog(id, &window, viewer.settings); },
                            [&](TemplateDialog& d) {
                                frame = d.frameGeometry();
                                d.sendCommand(2);
                            });
        EXPECT_LE((frame.center() - screen.center()).manhattanLength(), 2) << id;
        // Near a corner it moves in so that the whole dialog shows.
        QCursor::setPos(screen.topLeft());
        dialogsOpenedDuring([&] { runDialog(id, &window, viewer.settings); },
                            [&](TemplateDialog& d) {
                                frame = d.frameGeometry();
                                d.sendCommand(2);
                            });
        EXPECT_EQ(frame.topLeft(), screen.topLeft()) << id;
    }
}

TEST_F(DialogTest, InfoIsMovedOntoTheScreenOfItsWindowOnlyAsFarAsNeeded)
{
    // Per axis: at its template place from the client area, or against the
    // screen's near or far edge.
    enum Place { FromWindow, NearEdge, FarEdge };
    struct Case {
        const char* what;
        QPoint at;
        QSize size;
        QRect screen;
        Place x, y;
    };
    const QRect left = TEST_LEFT_SCREEN;
    const QRect right = TEST_RIGHT_SCREEN;
    const Case cases[] = {
        // Too low for the menu bar: the layout parks the client area far
        // outside the window, and the window's corner stands in for it.
        {"client area 19 pixels high or less", {40, 30}, {700, 15}, left, FromWindow, FromWindow},
        {"client area 1 pixel high", {300, 400}, {700, 1}, left, FromWindow, FromWindow},
        {"window beyond the top-left corner", {-300, -200}, {700, 500}, left, NearEdge, NearEdge},
        {"window at the bottom-right corner", {1200, 800}, {300, 150}, left, FarEdge, FarEdge},
        {"window high on the other screen", {1610, 100}, {600, 400}, right, FromWindow, FromWindow},
        {"window low on the other screen", {1700, 1200}, {600, 150}, right, FarEdge, FarEdge},
        {"window across both screens, centre on the right", {1300, 100}, {700, 400}, right, NearEdge, FromWindow},
    };
    const QPoint offset = dialogUnitsToPixels(dialogScale(), 22, 17, 0, 0).topLeft();
    for (const Case& c : cases) {
        ModelStorage storage;
        Viewer viewer;
        MainWindow window(viewer, storage.context());
        window.move(c.at);
        window.resize(c.size);
        window.show();
        QApplication::processEvents();
        const bool parked = !window.rect().intersects(window.clientArea()->geometry());
        ASSERT_EQ(parked, c.size.height() < 20) << c.what;
        QRect frame;
        dialogsOpenedDuring([&] { runInfoDialog(window.clientArea()); },
                            [&](TemplateDialog& d) {
                                frame = d.frameGeometry();
                                d.sendCommand(2);
                            });
        ASSERT_TRUE(frame.isValid()) << c.what;
        EXPECT_TRUE(c.screen.contains(frame)) << c.what << ": at " << frame.x() << "," << frame.y();
        const QPoint fromWindow =
            (parked ? window.geometry().topLeft() : window.clientArea()->mapToGlobal(QPoint(0, 0))) + offset;
        const auto expect = [&](Place place, int got, int templatePlace, int nearEdge, int farEdge, int size,
                                const char* axis) {
            const int wanted = place == FromWindow ? templatePlace : place == NearEdge ? nearEdge : farEdge - size + 1;
            EXPECT_EQ(got, wanted) << c.what << ", " << axis;
        };
        expect(c.x, frame.x(), fromWindow.x(), c.screen.left(), c.screen.right(), frame.width(), "x");
        expect(c.y, frame.y(), fromWindow.y(), c.screen.top(), c.screen.bottom(), frame.height(), "y");
    }
}

// Rows of the dialog's upper part that hold dark (text) pixels.
bool darkInRows(const QImage& image, int top, int bottom)
{
    return countPixels(image, QRect(0, top, image.width(), bottom - top), isDark) > 0;
}

TEST_F(DialogTest, StatusDrawsItsLinesAtTheTopAnd20And40PixelsBelow)
{
    ModelStorage storage;
    const ModelContext model = storage.context();
    Viewer viewer;
    const int lineHeight = QFontMetrics(dialogFont()).height();
    ASSERT_LE(lineHeight, 20);
    {
        StatusDialog dialog(viewer.settings, nullptr);
        const QImage image = dialog.grab().toImage();
        EXPECT_EQ(dialog.drawnLines(), std::vector<std::string>{"not initialized yet!"});
        EXPECT_TRUE(darkInRows(image, 0, lineHeight));
        EXPECT_FALSE(darkInRows(image, lineHeight, 60));
        // Black on white from the left edge, as a fresh context writes.
        EXPECT_EQ(rgbAt(image, 0, 0), 0xffffffu);
        EXPECT_NE(rgbAt(image, 0, lineHeight + 1), 0xffffffu) << "the dialog's own background";
        int firstDark = image.width();
        for (int y = 0; y < lineHeight; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isDark(rgbAt(image, x, y)))
                    firstDark = std::min(firstDark, x);
        EXPECT_LE(firstDark, 3);
    }
    applyCommand(viewer, model, IDM_INITIALIZE);
    {
        StatusDialog dialog(viewer.settings, nullptr);
        const QImage image = dialog.grab().toImage();
        EXPECT_EQ(dialog.drawnLines(),
                  (std::vector<std::string>{"number of spheres N= 2500", "radius of sphere R= 1.", "drawn radius=1."}));
        EXPECT_TRUE(darkInRows(image, 0, lineHeight));
        EXPECT_TRUE(darkInRows(image, 20, 20 + lineHeight));
        EXPECT_TRUE(darkInRows(image, 40, 40 + lineHeight));
        EXPECT_FALSE(darkInRows(image, 40 + lineHeight, 60 + lineHeight / 2));
        // A repaint reads the settings again.
        applyCommand(viewer, model, IDM_DRAWN_00625);
        dialog.grab();
        EXPECT_EQ(dialog.drawnLines().back(), "drawn radius=6.25e-002");
    }
}

TEST_F(DialogTest, InfoPictureIsTheDepthViewAndLeavesTheModelAsItWas)
{
    // Something thrown and counted that the picture must not disturb.
    resetCentres(SphereArray, 0, MAX_SPHERES, 3);
    seedGenerator(4);
    throwSpheres(SphereArray, 1, 3000);
    SphereArray[7].clno = 42;
    SphereArray[7].clsize = 5;
    SphereArray[7].r = 0.25;
    ClusterTable[5].members = {1, 2, 3};
    ClusterTable[5].dirbits = 3;
    std::vector<Sphere> spheres(SphereArray, SphereArray + 3001);
    seedGenerator(12345);

    const QImage picture = renderInfoPicture();

    EXPECT_EQ(generatorState(), 12345u);
    for (int i = 0; i <= 3000; ++i) {
        ASSERT_EQ(SphereArray[i].c.dim, spheres[i].c.dim) << i;
        for (int k = 0; k < spheres[i].c.dim; ++k)
            ASSERT_EQ(SphereArray[i].c[k], spheres[i].c[k]) << i;
        ASSERT_EQ(SphereArray[i].r, spheres[i].r) << i;
        ASSERT_EQ(SphereArray[i].clno, spheres[i].clno) << i;
        ASSERT_EQ(SphereArray[i].clsize, spheres[i].clsize) << i;
    }
    EXPECT_EQ(ClusterTable[5].members, (IndexList{1, 2, 3}));
    EXPECT_EQ(ClusterTable[5].dirbits, 3);

    ASSERT_EQ(picture.size(), QSize(INFO_PICTURE_WIDTH, INFO_PICTURE_HEIGHT));
    // Blue spheres of one big cluster on black, in the grey frame of the cube.
    EXPECT_GT(countPixels(picture, picture.rect(), [](QRgb c) { return c == 0x0000ff; }), 10000);
    EXPECT_GT(countPixels(picture, picture.rect(), [](QRgb c) { return c == 0x000000; }), 10000);
    EXPECT_GT(countPixels(picture, picture.rect(), [](QRgb c) { return c == 0x969696; }), 1000);
    // Only those three colours.
    EXPECT_EQ(
        countPixels(picture, picture.rect(), [](QRgb c) { return c != 0x0000ff && c != 0x000000 && c != 0x969696; }),
        0);
}

} // namespace
