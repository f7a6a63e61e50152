/*
 * Turns a left-button drag into a stroke: press starts m_stroke and its orange path in the scene,
 * move lengthens both, and release hands the points to m_ghost, which holds them until they are
 * taken or dropped.
 */
#include "map/FreehandTool.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>

#include "map/MapView.h"

namespace {

// A step of the mouse shorter than this adds nothing to the stroke (grid units).
constexpr double kShortest = 0.25;

}  // namespace

FreehandTool::FreehandTool(PointCommands& commands, MapView& view)
    : m_view(view), m_ghost(commands, view, FreehandTool::statusText()) {}

FreehandTool::~FreehandTool() {
    endStroke();
}

QString FreehandTool::statusText() const {
    return QStringLiteral("Freehand (F): drag to draw a line");
}

// m_drawn is null between strokes, which is how move and release tell that no drag is on. Deleting
// the item also takes it out of the scene.
void FreehandTool::endStroke() {
    m_stroke.clear();
    delete m_drawn;
    m_drawn = nullptr;
}

bool FreehandTool::cancel() {
    const bool had = m_drawn != nullptr || m_ghost.shown();
    endStroke();
    m_ghost.drop();
    if (had) {
        m_view.say(statusText());
    }
    return had;
}

bool FreehandTool::press(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    // The next gesture takes what the last one drew.
    m_ghost.take(QStringLiteral("Draw"));
    endStroke();
    m_stroke.push_back(at);
    m_drawn = new QGraphicsPathItem;
    QPen pen(QColor(230, 110, 0), 2);
    pen.setCosmetic(true);
    m_drawn->setPen(pen);
    m_drawn->setZValue(10);
    m_drawn->setAcceptedMouseButtons(Qt::NoButton);
    m_view.scene()->addItem(m_drawn);
    return true;
}

bool FreehandTool::move(QMouseEvent* /*event*/, QPointF at) {
    if (!m_drawn) {
        return false;
    }
    // Measured from the last point kept, so slow small steps add up: with steps of 0.1 along a
    // line, the third, 0.3 away, is kept.
    if (QLineF(m_stroke.back(), at).length() >= kShortest) {
        m_stroke.push_back(at);
        QPainterPath path(m_stroke.front());
        for (const QPointF& p : m_stroke) {
            path.lineTo(p);
        }
        m_drawn->setPath(path);
    }
    return true;
}

bool FreehandTool::release(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton || !m_drawn) {
        return false;
    }
    move(event, at);
    // Taken out before endStroke clears m_stroke. A click without a drag leaves one point, which
    // makes no line.
    std::vector<QPointF> stroke = std::move(m_stroke);
    endStroke();
    if (stroke.size() >= 2) {
        m_ghost.show(std::move(stroke));
    }
    return true;
}

bool FreehandTool::keyPress(QKeyEvent* event) {
    return m_ghost.keyPress(event, QStringLiteral("Draw"));
}

bool FreehandTool::wheel(QWheelEvent* event) {
    return m_ghost.wheel(event);
}
