/*
 * Collects two clicks on the map, traces the front between them on a pool thread and hands the
 * result to a TracedGhost, which then handles the keys and the wheel. Two counters link the
 * threads: m_request numbers the latest trace and m_arrived the last one settled, so a trace is
 * under way while they differ.
 */
#include "map/TraceTool.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "map/MapView.h"
#include "map/PictureLayer.h"
#include "picture/PictureThreads.h"
#include "picture/PictureTrace.h"

TraceTool::TraceTool(PointCommands& commands, MapView& view, PictureLayer& picture)
    : m_view(view), m_picture(picture), m_ghost(commands, view, TraceTool::statusText()) {}

// The mark lies in the view's scene, which would delete it too, so the tool has to go before the
// scene does.
TraceTool::~TraceTool() {
    clearFirst();
}

QString TraceTool::statusText() const {
    return QStringLiteral(
        "Trace (T): click inside one region of the picture and inside the "
        "other, or on a drawn line and further along it");
}

// Deleting the mark also takes it out of its scene. With no mark this does nothing, so it may be
// called at any time.
void TraceTool::clearFirst() {
    m_first.reset();
    delete m_firstMark;
    m_firstMark = nullptr;
}

// What was under way is noted before it is cleared; the return value and the message depend on it.
bool TraceTool::cancel() {
    const bool had = m_first || tracing() || m_ghost.shown();
    clearFirst();
    m_arrived = m_request;  // a trace under way is dropped when it comes
    m_ghost.drop();
    if (had) {
        m_view.say(statusText());
    }
    return had;
}

bool TraceTool::press(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    if (!m_first) {
        m_first = at;
        // Marked at a few pixels whatever the zoom.
        auto* mark = new QGraphicsEllipseItem(-4, -4, 8, 8);
        mark->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        mark->setPen(QPen(QColor(230, 110, 0), 2));
        mark->setPos(at);
        mark->setZValue(10);
        m_view.scene()->addItem(mark);
        m_firstMark = mark;
        m_view.say(QStringLiteral("Now click inside the other region, or further along the line"));
        return true;
    }
    // Copied before clearFirst empties m_first. The next click then begins a new pair, even while
    // this trace runs.
    const QPointF first = *m_first;
    clearFirst();
    start(first, at);
    return true;
}

bool TraceTool::release(QMouseEvent* event, QPointF /*at*/) {
    return event->button() == Qt::LeftButton;
}

// Image and transform are taken now and captured by value, so a picture moved or changed meanwhile
// does not affect this trace.
void TraceTool::start(QPointF first, QPointF second) {
    const QImage image = m_picture.shownImage();
    if (image.isNull()) {
        m_view.refuse(
            QStringLiteral("There is no picture shown to trace from: choose one with "
                           "Picture > Choose…, or show it in the Layers panel"));
        return;
    }
    const QTransform toGrid = m_picture.pixelsToGrid();
    const int request = ++m_request;
    m_view.say(QStringLiteral("Tracing…"));
    pictureThreads().start(
        [this, request, image, toGrid, first, second, guard = QPointer<QObject>(&m_results)] {
            Result<std::vector<QPointF>> front = PictureTrace::either(image, toGrid, first, second);
            if (!guard) {
                return;
            }
            // The result goes back as a queued call to the thread of m_results, where the view and
            // the ghost may be touched. Qt discards the call if m_results is destroyed before it
            // runs.
            QMetaObject::invokeMethod(
                guard,
                [this, request, front = std::move(front)] {
                    if (request != m_request) {
                        return;  // a newer trace, or one dropped
                    }
                    // Must be read before m_arrived is set. For trace 3, m_arrived is normally
                    // still lower; cancel has already made it 3. Setting it before looking at the
                    // error ends tracing() for a failed trace too.
                    const bool dropped = m_arrived == m_request;
                    m_arrived = request;
                    if (dropped) {
                        return;
                    }
                    if (!front) {
                        m_view.refuse(front.error());
                        return;
                    }
                    m_ghost.show(*front);
                },
                Qt::QueuedConnection);
        });
}

bool TraceTool::keyPress(QKeyEvent* event) {
    return m_ghost.keyPress(event, QStringLiteral("Trace"));
}

bool TraceTool::wheel(QWheelEvent* event) {
    return m_ghost.wheel(event);
}
