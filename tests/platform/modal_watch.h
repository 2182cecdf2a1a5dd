#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <vector>

#include "platform/dialogs.h"

namespace glomeran {

// Runs action and hands every template dialog that becomes the active modal
// widget meanwhile to onOpen, once; returns their template ids in the order
// they opened. onOpen must close its dialog (or arrange for it), else the
// action does not return. The watch ends with the call, so a dialog that
// never opens leaves nothing behind for later tests.
inline std::vector<int> dialogsOpenedDuring(const std::function<void()>& action,
                                            const std::function<void(TemplateDialog&)>& onOpen)
{
    std::vector<int> opened;
    std::vector<QWidget*> seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<TemplateDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        for (QWidget* w : seen)
            if (w == dialog)
                return;
        seen.push_back(dialog);
        opened.push_back(dialog->dialogTemplate().id);
        // Not from this slot: the timer would not fire inside a nested loop it started.
        QTimer::singleShot(0, dialog, [&onOpen, dialog] { onOpen(*dialog); });
    });
    watch.start();
    action();
    return opened;
}

} // namespace glomeran
