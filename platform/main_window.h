#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QRect>

#include <cstdint>
#include <vector>

#include "resources/menu.h"
#include "viewer/viewer.h"

namespace glomeran {

// The client area keeps its picture in an image, as the screen of the
// original platform kept its pixels: an exposure shows what runs drew, and
// only a resize clears it (to white, drawing nothing in its place). The image
// covers the client area up to the size of the desktop (every screen
// together); a client area larger than that, which the main window allows
// only as long as the window system insists, is white beyond it.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    ClientArea(Viewer& viewer, const ModelContext& model, QWidget* parent);

    const QImage& image() const { return image_; }
    // String 106, each line centred, from the top.
    void drawStartupText();
    bool running() const { return running_; }

    // The position a mouse message carries. Qt keeps sending positions while
    // the button is held outside the window, negative ones included; they are
    // clamped to the client area (0..width, 0..height), so that a box pulled
    // across the edge ends at the edge.
    static uint16_t clampCoordinate(int value, int extent);
    static uint32_t keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The paint handler of the viewer, run at once and to its end; clip is
    // the area it may draw in.
    void runPaint(const QRect& clip);
    void servePendingRequests(const QRect& clip);
    void flushDrawn();

    Viewer& viewer_;
    const ModelContext model_;
    ViewCache viewCache_;
    QImage image_;
    bool running_ = false;
    // The band is being shown: its repaint is not a paint that serves
    // requests waiting for the next one.
    bool showingBand_ = false;
    QRect drawn_; // drawn by the run, not yet on the screen
    QElapsedTimer sinceFlush_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(Viewer& viewer, const ModelContext& model);

    ClientArea* clientArea() const { return client_; }
    // The menu item that sends this command, nullptr if none.
    QAction* actionFor(uint16_t id) const;
    // A command from the menu or an accelerator.
    void command(uint16_t id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
    QAction* addCommand(QWidget* owner, const MenuEntry& entry);

    Viewer& viewer_;
    const ModelContext model_;
    ClientArea* client_ = nullptr;
    std::vector<QAction*> actions_;
};

} // namespace glomeran
