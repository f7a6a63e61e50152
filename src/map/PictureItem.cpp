#include "map/PictureItem.h"

#include <cmath>

#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

void PictureItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                        QWidget* widget) {
    QGraphicsPixmapItem::paint(painter, option, widget);
    if (!m_tiles || pixmap().isNull()) {
        return;
    }
    const QSize source = m_tiles->source();
    // From the held picture's pixels to the picture's own, and to the screen's.
    const double toSource = double(source.width()) / pixmap().width();
    const QTransform device = painter->deviceTransform();
    const double devicePerHeld = std::sqrt(std::abs(device.determinant()));
    if (devicePerHeld <= 0) {
        return;
    }
    const int level = PictureTiles::levelFor(toSource / devicePerHeld);
    if (std::ldexp(1.0, level) >= toSource) {
        m_tiles->want({}, -1);  // the held picture has as many pixels as the screen shows
        return;
    }
    // What of the picture the screen shows, in its own pixels.
    const QPaintDevice* on = painter->device();
    const double ratio = on->devType() == QInternal::Widget ? on->devicePixelRatioF() : 1.0;
    const QRectF screen(0, 0, on->width() * ratio, on->height() * ratio);
    QRectF shown = device.inverted().mapRect(screen).intersected(option->exposedRect);
    shown = QRectF(shown.topLeft() * toSource, shown.size() * toSource);
    const std::vector<PictureTiles::Key> inView = m_tiles->over(shown, level);
    m_tiles->want(inView, level);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PictureTiles::Key& key : inView) {
        const QImage tile = m_tiles->tile(key);
        if (tile.isNull()) {
            continue;
        }
        const QRectF part = m_tiles->sourceRect(key);
        painter->drawImage(QRectF(part.topLeft() / toSource, part.size() / toSource), tile);
    }
    painter->restore();
}
