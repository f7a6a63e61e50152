#include "map/DragGhost.h"

#include "map/MapItems.h"
#include "map/MapView.h"

DragGhost::DragGhost(MapView& view, const std::set<int>& rows) : m_view(view) {
    for (QGraphicsItem* item : view.scene()->items()) {
        if (auto* handle = qgraphicsitem_cast<PointHandle*>(item);
            handle && rows.count(handle->row())) {
            m_handles.push_back({handle, handle->pos()});
        }
        // A segment runs from row - 1 to row: either end may be one of the dragged points.
        if (auto* segment = qgraphicsitem_cast<SegmentItem*>(item)) {
            const bool from = rows.count(segment->row() - 1) > 0;
            const bool to = rows.count(segment->row()) > 0;
            if (from || to) {
                m_segments.push_back({segment, segment->line(), from, to});
            }
        }
    }
}

DragGhost::~DragGhost() {
    if (m_holding) {
        for (const Segment& s : m_segments) {
            s.item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
        // The handles' drawings were moved by fractions of a pixel: drawn afresh where they
        // stop, as the items kept after the move are not made again.
        for (const Handle& h : m_handles) {
            h.item->setCacheMode(QGraphicsItem::NoCache);
            h.item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
        m_view.releaseStill();
    }
}

void DragGhost::moveBy(QPointF by) {
    if (!m_holding && by != QPointF()) {
        // Held from the first move on: a click that moves nothing costs no background.
        m_holding = true;
        std::vector<QGraphicsItem*> moving;
        for (const Handle& h : m_handles) {
            moving.push_back(h.item);
        }
        for (const Segment& s : m_segments) {
            moving.push_back(s.item);
        }
        m_view.holdStill(moving);
        // A moving segment draws anew at every step: a cache of it would be drawn and then
        // drawn again.
        for (const Segment& s : m_segments) {
            s.item->setCacheMode(QGraphicsItem::NoCache);
        }
    }
    for (const Handle& h : m_handles) {
        h.item->setPos(h.at + by);
    }
    for (const Segment& s : m_segments) {
        s.item->setLine(QLineF(s.line.p1() + (s.fromMoves ? by : QPointF()),
                               s.line.p2() + (s.toMoves ? by : QPointF())));
    }
}

void DragGhost::putBack() {
    moveBy(QPointF());
}
