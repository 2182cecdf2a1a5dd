#include "platform/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "model/exit_status.h"
#include "model/pause.h"
#include "platform/console_keys.h"
#include "platform/dialogs.h"
#include "platform/icons.h"
#include "platform/image_surface.h"
#include "platform/window_destroyed.h"
#include "resources/ids.h"
#include "resources/strings.h"

namespace glomeran {

namespace {

// A run shows its drawing at least this often, so that it can be watched.
constexpr qint64 FLUSH_INTERVAL_MS = 30;

QRect toQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

Rect toRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Every screen together; empty when there is none.
QSize desktopSize()
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    return desktop.size();
}

// The part of a client area any screen can show at once: beyond the desktop
// a window is never seen, so its picture need not be kept there, and a
// window resized far beyond the screens costs no more memory.
QSize imageSizeFor(QSize client)
{
    const QSize desktop = desktopSize();
    if (!desktop.isEmpty())
        client = client.boundedTo(desktop);
    return client.expandedTo(QSize(1, 1));
}

QImage whiteImage(QSize client)
{
    QImage image(imageSizeFor(client), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool requestPending(const Viewer& viewer)
{
    const BoxSelection& s = viewer.selection;
    return s.clusterViewRequested || s.ellipseRequested || s.rectRequested || s.roundRectRequested;
}

// The count or the picture half made, the program cannot go on; the
// exception must not reach the event loop either.
[[noreturn]] void endForLackOfMemory(const std::string& what)
{
    std::fprintf(stderr, "glomeran: not enough memory for %s\n", what.c_str());
    std::exit(EXIT_FAILED);
}

} // namespace

ClientArea::ClientArea(Viewer& viewer, const ModelContext& model, QWidget* parent)
    : QWidget(parent), viewer_(viewer), model_(model)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button arrive too: Shift or Ctrl alone still pull the band.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    image_ = whiteImage(size());
}

uint16_t ClientArea::clampCoordinate(int value, int extent)
{
    const int upper = std::clamp(extent, 0, 0xFFFF);
    return static_cast<uint16_t>(std::clamp(value, 0, upper));
}

uint32_t ClientArea::keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    uint32_t keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

void ClientArea::drawStartupText()
{
    QPainter painter(&image_);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(loadString(IDS_STARTUP_TEXT)));
    painter.end();
    update();
}

void ClientArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect kept = event->rect() & image_.rect();
    if (!kept.isEmpty())
        painter.drawImage(kept, image_, kept);
    for (const QRect& beyond : QRegion(event->rect()).subtracted(image_.rect()))
        painter.fillRect(beyond, Qt::white);
    painter.end();
    servePendingRequests(event->rect());
}

void ClientArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    image_ = whiteImage(size());
    update();
    servePendingRequests(image_.rect());
}

void ClientArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || running_)
        return;
    const QPoint p = event->position().toPoint();
    onLeftButtonDown(viewer_, clampCoordinate(p.x(), width()), clampCoordinate(p.y(), height()),
                     keyState(event->buttons(), event->modifiers()));
}

void ClientArea::mouseMoveEvent(QMouseEvent* event)
{
    if (running_)
        return;
    const QPoint p = event->position().toPoint();
    QRect band;
    ImageSurface surface(image_);
    surface.onDamage = [&band](const Rect& r) { band |= toQRect(r); };
    onMouseMove(viewer_, clampCoordinate(p.x(), width()), clampCoordinate(p.y(), height()),
                keyState(event->buttons(), event->modifiers()), surface);
    if (!band.isEmpty()) {
        // Shown at once, like the band of a device context: on the original
        // platform drawing it caused no paint, so its repaint serves nothing.
        showingBand_ = true;
        repaint(band);
        showingBand_ = false;
    }
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || running_)
        return;
    if (!onLeftButtonUp(viewer_))
        return;
    // The box is erased to the window's white, then painted at once.
    const QRect box = toQRect(viewer_.selection.box) & image_.rect();
    if (!box.isEmpty()) {
        QPainter painter(&image_);
        painter.fillRect(box, Qt::white);
    }
    drawn_ |= box;
    runPaint(box);
}

void ClientArea::servePendingRequests(const QRect& clip)
{
    // Requests left by a click without a box wait for the next paint of any kind.
    if (running_ || showingBand_ || !requestPending(viewer_))
        return;
    QTimer::singleShot(0, this, [this, clip] {
        if (!running_ && requestPending(viewer_))
            runPaint(clip & image_.rect());
    });
}

void ClientArea::flushDrawn()
{
    if (!drawn_.isEmpty()) {
        // repaint, not update: the event loop does not run until the run ends.
        repaint(drawn_);
        drawn_ = QRect();
    }
    sinceFlush_.restart();
}

void ClientArea::runPaint(const QRect& clip)
{
    running_ = true;
    ImageSurface surface(image_);
    surface.setClip(toRect(clip));
    sinceFlush_.start();
    surface.onDamage = [this](const Rect& r) {
        drawn_ |= toQRect(r);
        if (sinceFlush_.elapsed() >= FLUSH_INTERVAL_MS)
            flushDrawn();
    };
    setPauseHook([this] { flushDrawn(); });
    RunEnvironment environment;
    environment.keyPending = [] { return consoleKeyPending(0); };
    environment.cache = &viewCache_;
    try {
        paint(viewer_, model_, surface, environment);
    } catch (const std::bad_alloc&) {
        endForLackOfMemory("a counting run of " + std::to_string(viewer_.settings.numSpheres) + " spheres");
    }
    setPauseHook({});
    restoreConsole();
    flushDrawn();
    running_ = false;
}

MainWindow::MainWindow(Viewer& viewer, const ModelContext& model) : viewer_(viewer), model_(model)
{
    setObjectName(QString::fromLatin1(loadString(IDS_CLASS_NAME)));
    setWindowTitle(QString::fromLatin1(loadString(IDS_TITLE)));
    setWindowIcon(mainWindowIcon());
    client_ = new ClientArea(viewer_, model_, this);
    setCentralWidget(client_);

    // The menu stays in the window, where the program has always had it.
    menuBar()->setNativeMenuBar(false);
    for (const MenuEntry& entry : loadMenu(IDR_MAIN_MENU)) {
        if (entry.kind == MenuKind::Popup) {
            QMenu* menu = menuBar()->addMenu(QString::fromLatin1(entry.text));
            addEntries(menu, entry.items);
        } else if (entry.kind == MenuKind::Command) {
            menuBar()->addAction(addCommand(menuBar(), entry));
        }
    }
    client_->setFocus();
    closeWhenDestroyedElsewhere(*this);
}

void MainWindow::addEntries(QMenu* menu, const std::vector<MenuEntry>& entries)
{
    // Every listed separator shows, also two in a row or one at the end.
    menu->setSeparatorsCollapsible(false);
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuKind::Separator:
            menu->addSeparator();
            break;
        case MenuKind::Popup:
            addEntries(menu->addMenu(QString::fromLatin1(entry.text)), entry.items);
            break;
        case MenuKind::Command:
            menu->addAction(addCommand(menu, entry));
            break;
        }
    }
}

QAction* MainWindow::addCommand(QWidget* owner, const MenuEntry& entry)
{
    auto* action = new QAction(QString::fromLatin1(entry.text), owner);
    action->setData(entry.id);
    action->setEnabled(!entry.grayed);
    if (entry.checked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    const uint16_t id = entry.id;
    const bool checked = entry.checked;
    connect(action, &QAction::triggered, this, [this, action, id, checked] {
        // The check mark is part of the item's text, not a state to toggle.
        if (checked)
            action->setChecked(true);
        command(id);
    });
    actions_.push_back(action);
    return action;
}

QAction* MainWindow::actionFor(uint16_t id) const
{
    for (QAction* action : actions_)
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

void MainWindow::command(uint16_t id)
{
    if (client_->running())
        return;
    try {
        const CommandResult result = applyCommand(viewer_, model_, id);
        switch (result.action) {
        case WindowAction::None:
            break;
        case WindowAction::OpenInfo:
            runInfoDialog(client_);
            break;
        case WindowAction::OpenEmail:
            runEmailDialog(this);
            break;
        case WindowAction::OpenStatus:
            runStatusDialog(this, viewer_.settings);
            break;
        case WindowAction::Exit:
            close();
            break;
        }
    } catch (const std::bad_alloc&) {
        endForLackOfMemory("the command");
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // The typed character decides, whatever key and layout produced it.
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() < 128) {
        if (const uint16_t id = acceleratorCommand(static_cast<char>(text.at(0).unicode()))) {
            command(id);
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Qt keeps a buffer of the whole window besides the client's image, so a
    // window larger than every screen together, which nothing can show, goes
    // back to that size: windows on the original platform never grew beyond
    // the desktop either.
    const QSize desktop = desktopSize();
    if (!desktop.isEmpty() && (width() > desktop.width() || height() > desktop.height()))
        resize(size().boundedTo(desktop));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (client_->running()) {
        // The run uses this window to its end; close when it is over.
        event->ignore();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace glomeran
