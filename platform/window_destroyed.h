#pragma once

class QWidget;

namespace glomeran {

// On X11 any client may destroy another's window. When that happens to
// window, it is closed as on a close request, so that a program whose last
// window it was ends normally instead of living on without one.
void closeWhenDestroyedElsewhere(QWidget& window);

} // namespace glomeran
