#include "map/LinesItem.h"

#include <QPaintEngine>
#include <QPainter>

namespace {

int segmentsOf(const QPainterPath& path) {
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        n += path.elementAt(i).isLineTo() ? 1 : 0;
    }
    return n;
}

}  // namespace

LinesItem::LinesItem(std::vector<Line> lines) : m_lines(std::move(lines)) {
    for (const Line& line : m_lines) {
        m_bounds |= line.solid.boundingRect() | line.dashed.boundingRect();
        m_solid += segmentsOf(line.solid);
        m_dashed += segmentsOf(line.dashed);
    }
    m_bounds.adjust(-2, -2, 2, 2);  // the pens' width, in units of the fitted map at least
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

void LinesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    QPaintDevice* device = painter->device();
    const double ratio = device->devicePixelRatio();
    // Kept only where the lines are drawn into pixels anyway (the view's cached background); a
    // printer or an SVG gets them as lines.
    const bool pixels =
        (device->devType() == QInternal::Pixmap || device->devType() == QInternal::Image) &&
        painter->paintEngine()->type() == QPaintEngine::Raster;
    if (!pixels) {
        draw(*painter, ratio);
        return;
    }
    // Antialiased lines two pixels wide take the stroker's slow way: a full table's 19 lines
    // across the map take some 9 ms, each time the background is drawn.
    const QTransform toDevice = painter->deviceTransform();
    const QRect target =
        toDevice.mapRect(m_bounds).toAlignedRect() & QRect(0, 0, device->width(), device->height());
    if (target.isEmpty()) {
        return;
    }
    if (m_layer.isNull() || toDevice != m_layerTransform || target != m_layerRect ||
        ratio != m_layerRatio) {
        m_layer = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        m_layer.fill(Qt::transparent);
        QPainter layer(&m_layer);
        layer.setRenderHints(painter->renderHints());
        // Moved by whole pixels only, so that every pixel comes out as drawn in place.
        layer.setTransform(toDevice * QTransform::fromTranslate(-target.left(), -target.top()));
        draw(layer, ratio);
        m_layerTransform = toDevice;
        m_layerRect = target;
        m_layerRatio = ratio;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(QRectF(QPointF(target.topLeft()) / ratio, QSizeF(target.size()) / ratio),
                       m_layer);
    painter->restore();
}

void LinesItem::draw(QPainter& painter, double ratio) const {
    // A cosmetic pen's width is in device pixels: as wide as at ratio 1 on any screen.
    for (const Line& line : m_lines) {
        QPen pen(line.colour, line.width * ratio);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(line.solid);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawPath(line.dashed);
    }
}
