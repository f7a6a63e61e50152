#include "map/LinesItem.h"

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
    // A cosmetic pen's width is in device pixels: as wide as at ratio 1 on any screen.
    const double ratio = painter->device()->devicePixelRatio();
    for (const Line& line : m_lines) {
        QPen pen(line.colour, 2 * ratio);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawPath(line.solid);
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->drawPath(line.dashed);
    }
}
