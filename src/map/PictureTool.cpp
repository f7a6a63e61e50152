/*
 * Turns a left drag into calls on the picture layer. A press chooses moving or scaling, never
 * both; each mouse move hands the layer a small change; the release records the drag, Escape gives
 * it up. With neither flag set, moves and releases are left unhandled.
 */
#include "map/PictureTool.h"

#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>

#include "map/PictureLayer.h"

QString PictureTool::statusText() const {
    return QStringLiteral(
        "Picture: a drag moves it, Shift and a drag scale it; Escape puts it "
        "back");
}

bool PictureTool::cancel() {
    if (!(m_moving || m_scaling)) {
        return false;
    }
    m_moving = false;
    m_scaling = false;
    m_layer.cancelDrag();
    return true;
}

bool PictureTool::keyPress(QKeyEvent* event) {
    return event->key() == Qt::Key_Escape && cancel();
}

bool PictureTool::press(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    m_scaling = event->modifiers() & Qt::ShiftModifier;
    m_moving = !m_scaling;
    m_from = at;
    m_pixels = event->position().toPoint();
    return true;
}

bool PictureTool::move(QMouseEvent* event, QPointF at) {
    if (m_moving) {
        m_layer.moveBy(at.x() - m_from.x(), at.y() - m_from.y());
        // The layer is given differences, so the start has to follow the pointer; while scaling it
        // stays put as the fixed centre.
        m_from = at;
    }
    if (m_scaling) {
        const QPoint now = event->position().toPoint();
        const int dx = now.x() - m_pixels.x();
        m_pixels = now;
        if (dx != 0) {
            // Factors multiply: two moves of 100 pixels give 1.41 each, 2 together.
            m_layer.scaleBy(std::pow(2.0, dx / 200.0), m_from.x(), m_from.y());
        }
    }
    return m_moving || m_scaling;
}

bool PictureTool::release(QMouseEvent* event, QPointF) {
    if (!(m_moving || m_scaling) || event->button() != Qt::LeftButton) {
        return false;
    }
    m_moving = false;
    m_scaling = false;
    m_layer.finishDrag();  // the whole drag, one step
    return true;
}
