/*
 * Shows a front over the map as the line it would become and turns keys and the wheel into changes
 * to it. show stores the front, and redraw then works out its line for the current budget, puts a
 * fresh item in the scene and says the summary. keyPress and wheel lead to take or changeBudget,
 * and m_item being null is how each of them knows that there is nothing to act on. take hands the
 * line to the session only after drop has cleared the ghost.
 */
#include "map/TracedGhost.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "map/MapView.h"
#include "map/PointCommands.h"
#include "session/Session.h"

namespace {

const QColor kGhost(230, 110, 0);

}  // namespace

// The line a front would become, over everything else: the front itself thin, the line and its
// points at the screen's own widths whatever the zoom, and its summary beside its first point.
class GhostItem : public QGraphicsItem {
  public:
    GhostItem(std::vector<QPointF> front, const TracedLine::Line& line)
        : m_front(std::move(front)), m_summary(line.summary()) {
        for (const QPoint& p : line.places) {
            m_places.emplace_back(p);
        }
        QRectF box;
        for (const QPointF& p : m_front) {
            // A rectangle of no size is null to QRectF and its union would skip it, so each point
            // gets a sliver of width and height.
            box |= QRectF(p, QSizeF(0.01, 0.01));
        }
        for (const QPointF& p : m_places) {
            box |= QRectF(p, QSizeF(0.01, 0.01));
        }
        // Room for the points' marks and the summary at the zooms a front is traced at.
        m_bounds = box.adjusted(-8, -8, 8 + 60, 8);
        setZValue(10);
        // Presses pass through to whatever lies beneath.
        setAcceptedMouseButtons(Qt::NoButton);
    }

    QRectF boundingRect() const override { return m_bounds; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
               QWidget* /*widget*/) override {
        // Taken before the reset below: the points are then mapped by hand, so that pens, marks
        // and text keep their size in device pixels.
        const QTransform toScreen = painter->worldTransform();
        painter->save();
        painter->resetTransform();
        painter->setRenderHint(QPainter::Antialiasing);
        QPolygonF front;
        for (const QPointF& p : m_front) {
            front << toScreen.map(p);
        }
        painter->setPen(QPen(QColor(kGhost.red(), kGhost.green(), kGhost.blue(), 110), 1));
        painter->drawPolyline(front);
        QPolygonF line;
        for (const QPointF& p : m_places) {
            line << toScreen.map(p);
        }
        painter->setPen(QPen(kGhost, 2, Qt::DashLine));
        painter->drawPolyline(line);
        painter->setPen(QPen(Qt::white, 1));
        painter->setBrush(kGhost);
        for (const QPointF& p : line) {
            painter->drawRect(QRectF(p - QPointF(3, 3), QSizeF(6, 6)));
        }
        if (!line.isEmpty()) {
            const QFontMetricsF metrics(painter->font());
            QRectF box = metrics.boundingRect(m_summary).adjusted(-4, -2, 4, 2);
            box.moveTopLeft(line.front() + QPointF(8, 8));
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(255, 255, 255, 220));
            painter->drawRoundedRect(box, 3, 3);
            painter->setPen(Qt::black);
            painter->drawText(box, Qt::AlignCenter, m_summary);
        }
        painter->restore();
    }

  private:
    std::vector<QPointF> m_front;
    std::vector<QPointF> m_places;
    QString m_summary;
    QRectF m_bounds;
};

TracedGhost::TracedGhost(PointCommands& commands, MapView& view, QString idle)
    : m_commands(commands), m_view(view), m_idle(std::move(idle)) {}

TracedGhost::~TracedGhost() {
    // Deleting an item also takes it out of its scene; a null one is left alone.
    delete m_item;
}

void TracedGhost::show(std::vector<QPointF> front) {
    m_front = std::move(front);
    redraw();
}

bool TracedGhost::changeBudget(int by) {
    if (!shown()) {
        return false;
    }
    // Held at either end rather than refused: by the header's range, 28 and 3 more gives 29, and
    // the step still counts as taken.
    m_budget = std::clamp(m_budget + by, TracedLine::kFewest, TracedLine::kMost);
    redraw();
    return true;
}

void TracedGhost::redraw() {
    m_line = TracedLine::of(m_front, m_budget);
    delete m_item;
    // The item keeps its own copies of the front and the points, so m_front and m_line may change
    // without touching it.
    m_item = new GhostItem(m_front, m_line);
    m_view.scene()->addItem(m_item);
    m_view.say(QStringLiteral("%1: Enter takes it into the current line, the wheel or + and − "
                              "change the number of points, Escape drops it")
                   .arg(m_line.summary()));
}

bool TracedGhost::take(const QString& verb) {
    if (!shown()) {
        return false;
    }
    Session& session = m_commands.session();
    int line = session.module().currentLine;
    // A current line outside 1 to 20 means there is none; newLine may make one current, so the
    // number is read again.
    if ((line < 1 || line > 20) && m_commands.newLine()) {
        line = session.module().currentLine;
    }
    if (line < 1 || line > 20) {
        return true;  // said by newLine; the front stays shown
    }
    // Copied so that the ghost can go first: by the time the session changes, shown() is already
    // false.
    const TracedLine::Line taken = m_line;
    drop();
    session.takeLine(
        line, taken.points(),
        QStringLiteral("%1 line %2, %3 points").arg(verb).arg(line).arg(taken.places.size()));
    return true;
}

bool TracedGhost::drop() {
    if (!shown()) {
        return false;
    }
    delete m_item;
    m_item = nullptr;
    // m_budget stays as it is, for the next front.
    m_front.clear();
    m_view.say(m_idle);
    return true;
}

bool TracedGhost::keyPress(QKeyEvent* event, const QString& verb) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return take(verb);
        case Qt::Key_Plus:
        // On many keyboards plus is Shift with this key, so it counts without Shift too.
        case Qt::Key_Equal:
            return changeBudget(1);
        case Qt::Key_Minus:
            return changeBudget(-1);
        default:
            return false;
    }
}

bool TracedGhost::wheel(QWheelEvent* event) {
    if (!shown() || (event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    const int steps = event->angleDelta().y() / 120;
    // A delta of 240 is two steps; one of 60 comes to none, and is taken without a redraw.
    return steps == 0 || changeBudget(steps);
}
