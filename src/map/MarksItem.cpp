#include "map/MarksItem.h"

#include <QPainter>

namespace {

constexpr double kRadius = 9;  // pixels
// Room for a ring around each place, in grid units: the view never shows less than a pixel for
// four units, so 40 units hold any ring.
constexpr double kReach = 40;

}  // namespace

MarksItem::MarksItem(std::vector<QPointF> places) : m_places(std::move(places)) {
    for (const QPointF& p : m_places) {
        m_bounds |= QRectF(p - QPointF(kReach, kReach), p + QPointF(kReach, kReach));
    }
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

void MarksItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Without the view's scale: rings of the same size in pixels (the screen's pixel ratio is
    // the device's own, below the world transform).
    const QTransform toView = painter->worldTransform();
    painter->save();
    painter->resetTransform();
    painter->setPen(QPen(QColor(200, 0, 0), 2));
    painter->setBrush(Qt::NoBrush);
    for (const QPointF& p : m_places) {
        painter->drawEllipse(toView.map(p), kRadius, kRadius);
    }
    painter->restore();
}
