#include "platform/window_destroyed.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace glomeran {

namespace {

class DestroyWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit DestroyWatch(QWidget& window) : QObject(&window), window_(&window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !window_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (window_->internalWinId() != destroyed->window || !window_->isVisible())
            return false;
        // Not from inside the event dispatch.
        QTimer::singleShot(0, window_, [window = window_] {
            if (window)
                window->close();
        });
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void closeWhenDestroyedElsewhere(QWidget& window)
{
    new DestroyWatch(window);
}

} // namespace glomeran

// The meta-object code of the QObject class above, which has no header.
#include "window_destroyed.moc"
