#include "map/MapView.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

#include "map/MapTool.h"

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
    setFocusPolicy(Qt::StrongFocus);
    setCacheMode(QGraphicsView::CacheBackground);
    // Every item sets the pen, brush and hints it draws with, and the map's own items put back
    // what they change: saving the painter around each of them costs a repaint for nothing.
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    // The cached background is an opaque pixmap the size of the viewport, filled with the
    // viewport's own brush first: filling the viewport under it too would only be drawn over.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapView::leaveTheFit() {
    // The room to pan around everything, so that a zoom can keep any place under the cursor;
    // the view keeps showing what it showed.
    const QPointF middle = mapToScene(viewport()->rect().center());
    m_fitted = false;
    setSceneRect(QRectF());
    settleScrollBars();
    centerOn(middle);
}

void MapView::settleScrollBars() {
    // Qt shows or hides a scroll bar for its new range later, from the event loop, and the
    // viewport would then change size under a gesture begun: laid out at once instead.
    setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
    setVerticalScrollBarPolicy(verticalScrollBarPolicy());
}

void MapView::setBackdrop(std::vector<QGraphicsItem*> items, bool changed) {
    m_backdrop = std::move(items);
    for (QGraphicsItem* item : m_backdrop) {
        item->setVisible(false);  // drawn by drawBackground, not by the scene
    }
    if (changed) {
        m_backdropStale = true;
        resetCachedContent();
        viewport()->update();
    }
}

void MapView::holdStill(const std::vector<QGraphicsItem*>& moving) {
    releaseStill();
    const std::set<QGraphicsItem*> moves(moving.begin(), moving.end());
    for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder)) {
        if (item->isVisible() && !moves.count(item)) {
            m_still.emplace_back(item, item->opacity());
        }
    }
    // Made wholly transparent rather than hidden: the scene draws them no more, and showing a
    // hidden item again would throw away the drawing it keeps cached.
    for (const auto& [item, opacity] : m_still) {
        item->setOpacity(0);
    }
    // The few items left move at every step: an index of where they are would be made again
    // at each one, and a linear pass over them costs less.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    resetCachedContent();
    viewport()->update();
}

void MapView::releaseStill() {
    if (m_still.empty()) {
        return;
    }
    for (const auto& [item, opacity] : std::exchange(m_still, {})) {
        item->setOpacity(opacity);
    }
    scene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    resetCachedContent();
    viewport()->update();
}

void MapView::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawBackground(painter, rect);
    const QTransform at = viewportTransform();
    QStyleOptionGraphicsItem option;
    const auto draw = [&option, &at, this](QPainter* on, QGraphicsItem* item, double opacity) {
        on->save();
        // Where the view puts it, handles and labels at their own size whatever the zoom.
        on->setTransform(item->deviceTransform(at));
        on->setOpacity(opacity);
        option.exposedRect = item->boundingRect();
        item->paint(on, &option, viewport());
        on->restore();
    };
    const double ratio = devicePixelRatioF();
    const QSize size = (QSizeF(viewport()->size()) * ratio).toSize();
    if (m_backdropStale || at != m_backdropAt || m_backdropDrawn.size() != size ||
        m_backdropDrawn.devicePixelRatio() != ratio) {
        // Drawn on the viewport's own brush, as the cached background is.
        m_backdropDrawn = QPixmap(size);
        m_backdropDrawn.setDevicePixelRatio(ratio);
        m_backdropDrawn.fill(viewport()->palette().color(viewport()->backgroundRole()));
        QPainter on(&m_backdropDrawn);
        on.setRenderHints(painter->renderHints());
        for (QGraphicsItem* item : m_backdrop) {
            draw(&on, item, item->opacity());
        }
        m_backdropAt = at;
        m_backdropStale = false;
    }
    painter->save();
    painter->resetTransform();
    painter->drawPixmap(0, 0, m_backdropDrawn);
    painter->restore();
    for (const auto& [item, opacity] : m_still) {
        draw(painter, item, opacity);
    }
}

void MapView::setGridStep(int step) {
    // A step below 1 counts as 1; with 0 the lines would be 0 pixels apart and drawForeground
    // would never draw them.
    m_gridStep = std::max(step, 1);
    viewport()->update();
}

void MapView::setGridShown(bool shown) {
    m_gridShown = shown;
    viewport()->update();
}

void MapView::zoomIn() {
    zoomBy(1.25, viewport()->rect().center());
}

void MapView::zoomOut() {
    zoomBy(1 / 1.25, viewport()->rect().center());
}

void MapView::drawForeground(QPainter* painter, const QRectF& rect) {
    const double apart = m_gridStep * pixelsPerUnit();
    // At 1.5 pixels a unit, a step of 5 gives 7.5 pixels and no grid, a step of 10 gives 15 and is
    // drawn.
    if (!m_gridShown || apart < 8) {
        return;
    }
    const QRectF area = rect.intersected(kMapArea);
    if (area.isEmpty()) {
        return;
    }
    QPen pen(QColor(0, 0, 0, 40), 0);  // cosmetic, one device pixel
    painter->save();
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double step = m_gridStep;
    // Starts at the first multiple of the step inside the area, so partial repaints meet on the
    // same lines: from 12 with a step of 5, ceil(2.4) * 5 = 15.
    for (double x = std::ceil(area.left() / step) * step; x <= area.right(); x += step) {
        painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (double y = std::ceil(area.top() / step) * step; y <= area.bottom(); y += step) {
        painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter->restore();
}

void MapView::scrollContentsBy(int dx, int dy) {
    // A scroll that moved the cached background by whole pixels leaves its strips, at a zoom
    // whose pixel is not a whole number of units, drawn from another origin: draw it afresh.
    QGraphicsView::scrollContentsBy(dx, dy);
    resetCachedContent();
    viewport()->update();
}

void MapView::fitMapArea() {
    // While the whole map area is in view there is nothing to scroll to, and no scroll bars: a
    // line beyond it is reached by zooming in, which brings back the room to pan.
    m_zoom = 1;
    m_fitted = true;
    const QRectF fitted = kMapArea.adjusted(-10, -10, 10, 10);
    setSceneRect(fitted);
    fitInView(fitted, Qt::KeepAspectRatio);
    if (!m_settling) {
        // The scroll bars gone, the viewport grows, and its resize fits the map again to it
        // (once: a resize there does not settle them again).
        m_settling = true;
        settleScrollBars();
        m_settling = false;
    }
    emit zoomChanged(m_zoom);
}

void MapView::showArea(const QRectF& area) {
    fitMapArea();
    const QRectF around = area.adjusted(-20, -20, 20, 20);
    const double fits =
        std::min(kMapArea.width() / around.width(), kMapArea.height() / around.height());
    const double wanted = std::clamp(fits, 1.0, kMostZoom);
    if (wanted > 1.0) {
        leaveTheFit();
        scale(wanted, wanted);
        m_zoom = wanted;
        emit zoomChanged(m_zoom);
    }
    centerOn(area.center());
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
    // as scroll bars move). Steps of the wheel at the same place keep the place they began
    // with, so that the half pixels of each step do not add up.
    QPointF before = mapToScene(around);
    if (m_fitted) {
        leaveTheFit();
    }
    if (around == m_anchorAt &&
        QLineF(QPointF(mapFromScene(m_anchor)), QPointF(around)).length() <= 1.5) {
        before = m_anchor;
    }
    m_anchor = before;
    m_anchorAt = around;
    scale(wanted / m_zoom, wanted / m_zoom);
    m_zoom = wanted;
    const QPoint drift = mapFromScene(before) - around;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + drift.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + drift.y());
    emit zoomChanged(m_zoom);
}

void MapView::setTool(MapTool* tool) {
    if (tool == m_tool) {
        return;
    }
    if (m_tool) {
        m_tool->deactivate();
    }
    m_borrowed = nullptr;
    m_tool = tool;
    if (m_tool) {
        m_tool->activate();
        viewport()->setCursor(m_tool->cursor());
    }
    emit toolChanged(m_tool);
}

bool MapView::event(QEvent* event) {
    // Tab and Shift+Tab go to the tools (they step through the points) instead of leaving the
    // view.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_tool &&
            m_tool->keyPress(key)) {
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void MapView::wheelEvent(QWheelEvent* event) {
    if (m_tool && m_tool->wheel(event)) {
        event->accept();
        return;
    }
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
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
    }
    // The items first: one that takes the press keeps it from the tool.
    QGraphicsView::mousePressEvent(event);
    if (event->isAccepted() && scene() && scene()->mouseGrabberItem()) {
        return;
    }
    const QPointF place = mapToScene(at);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier) && m_altTool &&
        m_altTool != m_tool) {
        m_borrowed = m_altTool;  // for this drag only
    }
    MapTool* tool = mouseTool();
    event->setAccepted(tool && tool->press(event, place));
    if (!event->isAccepted()) {
        m_borrowed = nullptr;
    }
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF place = mapToScene(event->position().toPoint());
    if (m_tool && m_tool->doubleClick(event, place)) {
        event->accept();
        return;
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
    } else {
        const QPointF place = mapToScene(at);
        if (MapTool* tool = mouseTool()) {
            tool->move(event, place);
        }
    }
    emit cursorMoved(mapToScene(at));
    QGraphicsView::mouseMoveEvent(event);
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_panning && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        m_panning = false;
        viewport()->setCursor(m_tool ? m_tool->cursor() : QCursor(Qt::ArrowCursor));
        event->accept();
        return;
    }
    const QPointF place = mapToScene(event->position().toPoint());
    MapTool* tool = mouseTool();
    const bool taken = tool && tool->release(event, place);
    if (event->button() == Qt::LeftButton) {
        m_borrowed = nullptr;  // the borrowed drag is over
    }
    if (taken) {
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
    if (event->key() == Qt::Key_Space) {
        // Held, with a drag, it pans; a tap is a key of the tools', when it is let go.
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            m_spaceDragged = false;
        }
        return;
    }
    if (m_tool && m_tool->keyPress(event)) {
        return;
    }
    // Escape cancels what the tool has under way, whatever else it does with keys.
    if (event->key() == Qt::Key_Escape && mouseTool() && mouseTool()->cancel()) {
        m_borrowed = nullptr;
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void MapView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        if (!m_spaceDragged && m_tool) {
            m_tool->keyRelease(event);
        }
        return;
    }
    if (m_tool && m_tool->keyRelease(event)) {
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void MapView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // Once the user has zoomed, a resize leaves the scale alone.
    if (m_fitted) {
        fitMapArea();
    }
}
