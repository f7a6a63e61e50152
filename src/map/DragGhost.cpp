/*
 * Records the affected handles and segments with their starting geometry once, then redraws them
 * at an offset from that record. It holds bare pointers, so the items must outlive its use.
 */
#include "map/DragGhost.h"

#include <QGraphicsScene>

#include "map/MapItems.h"

DragGhost::DragGhost(QGraphicsScene& scene, const std::set<int>& rows) {
    for (QGraphicsItem* item : scene.items()) {
        if (auto* handle = qgraphicsitem_cast<PointHandle*>(item);
            handle && rows.count(handle->row())) {
            m_handles.push_back({handle, handle->pos()});
        }
        // A segment runs from row - 1 to row: either end may be one of the dragged points.
        if (auto* segment = qgraphicsitem_cast<SegmentItem*>(item)) {
            // With only row 5 dragged, segment 5 moves its end and segment 6 its start.
            const bool from = rows.count(segment->row() - 1) > 0;
            const bool to = rows.count(segment->row()) > 0;
            if (from || to) {
                m_segments.push_back({segment, segment->line(), from, to});
            }
        }
    }
}

// The offset counts from the recorded places, so repeated calls do not add up and a zero offset
// restores everything.
void DragGhost::moveBy(QPointF by) {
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
