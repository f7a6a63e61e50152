#include "map/PointTool.h"

#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>

#include "frontline/MapSnap.h"
#include "map/MapItems.h"
#include "map/MapView.h"
#include "session/Session.h"
#include "ui/ErrorBox.h"

namespace {

// How near, in pixels, the mouse must come to another line's point or segment to meet it.
constexpr double kSnapPixels = 8;
constexpr double kLinePixels = 6;

QPoint whole(QPointF at) {
    return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
}

}  // namespace

PointTool::PointTool(Session& session, MapView& view) : m_session(session), m_view(view) {}

void PointTool::setSnap(int step, bool toPoints) {
    m_snapStep = step;
    m_snapToPoints = toPoints;
}

QPointF PointTool::landing(QPointF at) const {
    return MapSnap::snapped(at, m_snapStep, m_snapToPoints, kSnapPixels / m_view.pixelsPerUnit(),
                            m_session.module());
}

void PointTool::run(const Result<PointEdit::Edit>& edit) {
    if (edit) {
        m_session.apply(*edit);  // a commit that fails says why in the editor
    } else if (!edit.error().isEmpty()) {
        ErrorBox::show(m_view.window(), edit.error());
    }
}

bool PointTool::press(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    const int line = m_session.module().currentLine;
    if (event->modifiers() & Qt::ControlModifier) {
        run(PointEdit::append(m_session.grid(), line, whole(at)));
        return true;
    }
    for (QGraphicsItem* item : m_view.items(m_view.mapFromScene(at))) {
        if (auto* handle = qgraphicsitem_cast<PointHandle*>(item)) {
            m_dragged = handle;
            m_dragStart = handle->pos();
            return true;
        }
        if (auto* label = qgraphicsitem_cast<LineLabel*>(item); label && !label->current()) {
            m_session.chooseLine(label->line());
            return true;
        }
    }
    // Near another line: it becomes current, as the selector would make it.
    if (const int near =
            MapSnap::nearestLine(at, kLinePixels / m_view.pixelsPerUnit(), m_session.module())) {
        m_session.chooseLine(near);
    }
    return false;
}

bool PointTool::move(QMouseEvent*, QPointF at) {
    if (m_dragged) {
        m_dragged->setPos(landing(at));  // shows where the point will land
    }
    return false;
}

bool PointTool::release(QMouseEvent* event, QPointF at) {
    if (!m_dragged || event->button() != Qt::LeftButton) {
        return false;
    }
    const int row = m_dragged->row();
    const QPointF to = landing(at);
    const bool moved = to != m_dragStart;
    m_dragged = nullptr;
    if (moved) {
        run(PointEdit::move(m_session.grid(), m_session.module().currentLine, row, whole(to)));
    } else {
        m_session.select(row);  // a press without a move changes nothing but the choice
    }
    if (m_dragEnded) {
        m_dragEnded();
    }
    return true;
}

bool PointTool::doubleClick(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    for (QGraphicsItem* item : m_view.items(m_view.mapFromScene(at))) {
        if (auto* segment = qgraphicsitem_cast<SegmentItem*>(item)) {
            run(PointEdit::insert(m_session.grid(), m_session.module().currentLine, segment->row(),
                                  whole(at)));
            return true;
        }
    }
    return false;
}

bool PointTool::keyPress(QKeyEvent* event) {
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    const PointGrid& grid = m_session.grid();
    const int line = m_session.module().currentLine;
    const int chosen = m_session.selected();
    switch (event->key()) {
        case Qt::Key_Delete:
            run(PointEdit::remove(grid, line, chosen));
            return true;
        case Qt::Key_Left:
            run(PointEdit::nudge(grid, line, chosen, -step, 0));
            return true;
        case Qt::Key_Right:
            run(PointEdit::nudge(grid, line, chosen, step, 0));
            return true;
        case Qt::Key_Up:
            run(PointEdit::nudge(grid, line, chosen, 0, -step));
            return true;
        case Qt::Key_Down:
            run(PointEdit::nudge(grid, line, chosen, 0, step));
            return true;
        case Qt::Key_Tab:
            this->step(1);
            return true;
        case Qt::Key_Backtab:
            this->step(-1);
            return true;
        default:
            return false;
    }
}

bool PointTool::keyRelease(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        return false;
    }
    run(PointEdit::toggleVisible(m_session.grid(), m_session.module().currentLine,
                                 m_session.selected()));
    return true;
}

void PointTool::step(int by) {
    const PointGrid& grid = m_session.grid();
    if (PointEdit::lastPoint(grid) < 0) {
        return;
    }
    int row = m_session.selected();
    for (int tries = 0; tries < PointGrid::kRows; ++tries) {
        row = (row + by + PointGrid::kRows) % PointGrid::kRows;
        if (PointEdit::hasPoint(grid, row)) {
            break;
        }
    }
    m_session.select(row);
}
