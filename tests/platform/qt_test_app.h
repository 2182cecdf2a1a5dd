#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTemporaryFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace glomeran {

// The offscreen platform's desktop in these tests: two screens of different
// sizes side by side, each larger than any dialog, so that a window can sit
// across both or beyond their edges.
inline const QRect TEST_LEFT_SCREEN(0, 0, 1600, 1000);
inline const QRect TEST_RIGHT_SCREEN(1600, 0, 1000, 1400);

// One QApplication for the whole test program (offscreen platform), made on
// first use and kept to the end.
inline QApplication& testApplication()
{
    static QApplication* app = [] {
        const auto screen = [](const char* name, const QRect& r) {
            return QString::asprintf(R"({"name": "%s", "x": %d, "y": %d, "width": %d, "height": %d,)"
                                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})",
                                     name, r.x(), r.y(), r.width(), r.height());
        };
        const QString config = QStringLiteral(R"({"screens": [%1, %2]})")
                                   .arg(screen("left", TEST_LEFT_SCREEN), screen("right", TEST_RIGHT_SCREEN));
        // The platform reads the file while the application is made.
        QTemporaryFile file;
        if (!file.open() || file.write(config.toUtf8()) != config.toUtf8().size() || !file.flush())
            std::abort();
        static std::string platform = "offscreen:configfile=" + file.fileName().toStdString();
        static char name[] = "test_platform";
        static char option[] = "-platform";
        static int argc = 3;
        static char* argv[] = {name, option, platform.data(), nullptr};
        auto* made = new QApplication(argc, argv);
        if (QGuiApplication::screens().size() != 2) {
            std::fprintf(stderr, "the offscreen platform did not take the screens of %s\n", platform.c_str());
            std::abort();
        }
        return made;
    }();
    return *app;
}

// Readable failure messages for Qt's geometry types.
inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << " x " << s.height();
}

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

inline QRgb rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffffu;
}

// Counts the pixels of area (clipped to the image) that satisfy test.
inline int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    const QRect r = area & image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(rgbAt(image, x, y)) ? 1 : 0;
    return n;
}

inline bool isDark(QRgb c)
{
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

// A mouse event as the window system would deliver it to target.
inline void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

} // namespace glomeran
