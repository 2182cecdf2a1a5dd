#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QRect>

#include <functional>

// One QApplication for the whole test program (offscreen platform), made on
// first use and kept to the end.
inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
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
inline void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}
