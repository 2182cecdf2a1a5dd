#include "platform/icons.h"

#include <QPainter>
#include <QPixmap>

#include "resources/ids.h"

namespace glomeran {

QImage renderIconImage(const IconImage& image)
{
    QImage result(image.size, image.size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    const double edge = image.size;
    painter.setPen(QPen(QColor(16, 16, 16), image.size >= 32 ? 1.0 : 0.8));
    for (const IconDisc& disc : image.discs) {
        painter.setBrush(QColor(disc.red, disc.green, disc.blue));
        painter.drawEllipse(QPointF(disc.cx * edge, disc.cy * edge), disc.r * edge, disc.r * edge);
    }
    return result;
}

QIcon loadIconResource(uint16_t id)
{
    QIcon icon;
    for (const IconImage& image : loadIcon(id))
        icon.addPixmap(QPixmap::fromImage(renderIconImage(image)));
    return icon;
}

QIcon mainWindowIcon()
{
    QIcon icon;
    for (const IconImage& image : loadIcon(IDI_LARGE_ICON))
        if (image.size != 16)
            icon.addPixmap(QPixmap::fromImage(renderIconImage(image)));
    for (const IconImage& image : loadIcon(IDI_SMALL_ICON))
        icon.addPixmap(QPixmap::fromImage(renderIconImage(image)));
    return icon;
}

} // namespace glomeran
