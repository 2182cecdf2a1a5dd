#pragma once

#include <QIcon>
#include <QImage>

#include <cstdint>

#include "resources/icons.h"

namespace glomeran {

// One icon image rendered from its discs, on a transparent background.
QImage renderIconImage(const IconImage& image);
// Every image of an icon resource.
QIcon loadIconResource(uint16_t id);
// The window's icon: the large icon's images, with the small icon in place
// of its 16-pixel image, as a title bar shows the small one.
QIcon mainWindowIcon();

} // namespace glomeran
