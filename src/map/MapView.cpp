#include "map/MapView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QRectF kMapArea(0, 0, 640, 320);
constexpr double kMostZoom = 64;

}  // namespace

MapView::MapView(QGraphicsScene* scene) : QGraphicsView(scene) {
    setObjectName(QStringLiteral("mapView"));
    setRenderHint(QPainter::Antialiasing);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setMouseTracking(true);
    setDragMode(QGraphicsView::NoDrag);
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

void MapView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        zoomBy(std::pow(1.25, steps), event->position().toPoint());
    }
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_spaceHeld)) {
        m_panning = true;
        m_panFrom = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (m_panning) {
        const QPoint delta = event->position().toPoint() - m_panFrom;
        m_panFrom = event->position().toPoint();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        event->accept();
    }
    emit cursorMoved(mapToScene(event->position().toPoint()));
    QGraphicsView::mouseMoveEvent(event);
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_panning && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        m_panning = false;
        unsetCursor();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void MapView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_0) {
        fitMapArea();
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = true;
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void MapView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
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
