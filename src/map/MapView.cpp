#include "map/MapView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

namespace {

const QRectF kMapArea(0, 0, 640, 320);
constexpr double kMostZoom = 64;

// Coordinates are whole grid units.
QPointF wholeUnits(QPointF at) {
    return QPointF(std::round(at.x()), std::round(at.y()));
}

}  // namespace

MapView::MapView(QGraphicsScene* scene) : QGraphicsView(scene) {
    setObjectName(QStringLiteral("mapView"));
    setRenderHint(QPainter::Antialiasing);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setMouseTracking(true);
    setDragMode(QGraphicsView::NoDrag);
    setFocusPolicy(Qt::StrongFocus);
    setCacheMode(QGraphicsView::CacheBackground);
}

void MapView::setBackdrop(std::vector<QGraphicsItem*> items, bool changed) {
    m_backdrop = std::move(items);
    for (QGraphicsItem* item : m_backdrop) {
        item->setVisible(false);  // drawn by drawBackground, not by the scene
    }
    if (changed) {
        resetCachedContent();
        viewport()->update();
    }
}

void MapView::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawBackground(painter, rect);
    QStyleOptionGraphicsItem option;
    for (QGraphicsItem* item : m_backdrop) {
        painter->save();
        painter->setTransform(item->sceneTransform(), true);
        painter->setOpacity(item->opacity());
        option.exposedRect = item->boundingRect();
        item->paint(painter, &option, viewport());
        painter->restore();
    }
}

void MapView::fitMapArea() {
    fitInView(kMapArea.adjusted(-10, -10, 10, 10), Qt::KeepAspectRatio);
    m_zoom = 1;
    m_fitted = true;
    emit zoomChanged(m_zoom);
}

void MapView::zoomBy(double factor, QPoint around) {
    const double wanted = std::clamp(m_zoom * factor, 1.0, kMostZoom);
    if (wanted == m_zoom) {
        return;
    }
    if (wanted == 1.0) {
        fitMapArea();
        return;
    }
    // The point under the cursor stays under it: scale, then scroll it back (by whole pixels,
    // as scroll bars move).
    const QPointF before = mapToScene(around);
    scale(wanted / m_zoom, wanted / m_zoom);
    m_zoom = wanted;
    m_fitted = false;
    const QPoint drift = mapFromScene(before) - around;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + drift.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + drift.y());
    emit zoomChanged(m_zoom);
}

QPointF MapView::landing(QPointF at) const {
    return m_snap ? m_snap(at, transform().m11()) : wholeUnits(at);
}

bool MapView::event(QEvent* event) {
    // Tab and Shift+Tab step through the points instead of leaving the view.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            emit stepAsked(key->key() == Qt::Key_Tab ? 1 : -1);
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void MapView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        zoomBy(std::pow(1.25, steps), event->position().toPoint());
    }
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_spaceHeld)) {
        m_panning = true;
        m_spaceDragged = m_spaceHeld;
        m_panFrom = at;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        if (event->modifiers() & Qt::AltModifier) {
            m_scalingPicture = event->modifiers() & Qt::ShiftModifier;
            m_movingPicture = !m_scalingPicture;
            m_pictureFrom = mapToScene(at);
            m_scaleFrom = at;
            event->accept();
            return;
        }
        if (event->modifiers() & Qt::ControlModifier) {
            emit appendAsked(wholeUnits(mapToScene(at)));
            event->accept();
            return;
        }
        for (QGraphicsItem* item : items(at)) {
            const int kind = item->data(kKind).toInt();
            if (kind == kPoint) {
                m_dragged = item;
                m_dragStart = item->pos();
                event->accept();
                return;
            }
            if (kind == kOtherLine) {
                emit otherLineClicked(item->data(kLine).toInt());
                event->accept();
                return;
            }
        }
        emit pressedAt(mapToScene(at), transform().m11());
    }
    QGraphicsView::mousePressEvent(event);
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        for (QGraphicsItem* item : items(at)) {
            if (item->data(kKind).toInt() == kSegment) {
                emit segmentDoubleClicked(item->data(kRow).toInt(), wholeUnits(mapToScene(at)));
                event->accept();
                return;
            }
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_panning) {
        const QPoint delta = at - m_panFrom;
        m_panFrom = at;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        event->accept();
    }
    if (m_dragged) {
        m_dragged->setPos(landing(mapToScene(at)));  // shows where the point will snap
    }
    if (m_movingPicture) {
        const QPointF now = mapToScene(at);
        emit pictureDragged(now - m_pictureFrom);
        m_pictureFrom = now;
    }
    if (m_scalingPicture) {
        // 200 pixels to the right double the picture, whatever the zoom.
        const int dx = at.x() - m_scaleFrom.x();
        m_scaleFrom = at;
        if (dx != 0) {
            emit pictureScaled(std::pow(2.0, dx / 200.0), m_pictureFrom);
        }
    }
    emit cursorMoved(mapToScene(at));
    QGraphicsView::mouseMoveEvent(event);
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if ((m_movingPicture || m_scalingPicture) && event->button() == Qt::LeftButton) {
        m_movingPicture = false;
        m_scalingPicture = false;
        event->accept();
        return;
    }
    if (m_dragged && event->button() == Qt::LeftButton) {
        QGraphicsItem* item = std::exchange(m_dragged, nullptr);
        const QPointF to = landing(mapToScene(event->position().toPoint()));
        const int row = item->data(kRow).toInt();
        if (to != m_dragStart) {
            emit pointDragged(row, to);
        } else {
            emit pointClicked(row);  // a press without a move changes nothing but the choice
        }
        event->accept();
        return;
    }
    if (m_panning && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        m_panning = false;
        unsetCursor();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void MapView::keyPressEvent(QKeyEvent* event) {
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
        case Qt::Key_0:
            fitMapArea();
            return;
        case Qt::Key_Delete:
            emit deleteAsked();
            return;
        case Qt::Key_Left:
            emit nudgeAsked(-step, 0);
            return;
        case Qt::Key_Right:
            emit nudgeAsked(step, 0);
            return;
        case Qt::Key_Up:
            emit nudgeAsked(0, -step);
            return;
        case Qt::Key_Down:
            emit nudgeAsked(0, step);
            return;
        case Qt::Key_Space:
            // A tap toggles the selected point's visible flag; held, with a drag, it pans.
            if (!event->isAutoRepeat()) {
                m_spaceHeld = true;
                m_spaceDragged = false;
            }
            return;
        default:
            break;
    }
    QGraphicsView::keyPressEvent(event);
}

void MapView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        if (!m_spaceDragged) {
            emit visibleToggleAsked();
        }
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void MapView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (m_fitted) {
        fitMapArea();
    }
}
