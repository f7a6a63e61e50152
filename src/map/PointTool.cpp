/*
 * Turns mouse and key events on the map into commands on the current line's points. A left press
 * decides between adding a point, changing the choice, switching the line, grabbing points and
 * opening a band. Two of these outlast the press: a live m_ghost means a drag, m_banding a band,
 * and move, release and cancel go by them. While a drag lasts only the ghost moves; release makes
 * the change, as one moveRows call.
 */
#include "map/PointTool.h"

#include <set>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include "frontline/MapSnap.h"
#include "map/DragGhost.h"
#include "map/MapItems.h"
#include "map/MapMenus.h"
#include "map/MapView.h"
#include "map/PointCommands.h"
#include "session/Session.h"

namespace {

// How near, in pixels, a click must come to another line to make it current.
constexpr double kLinePixels = 6;

}  // namespace

// The viewport owns the band as its Qt parent, so the tool never deletes it. It also makes the
// band's geometry viewport pixels, the same as event positions, not grid units.
PointTool::PointTool(PointCommands& commands, MapView& view) : m_commands(commands), m_view(view) {
    m_band = new QRubberBand(QRubberBand::Rectangle, view.viewport());
    m_band->setObjectName(QStringLiteral("mapBand"));
}

// Defined here because destroying m_ghost needs the full DragGhost type, which the header only
// declares.
PointTool::~PointTool() = default;

// For a whole line `row` is the row of the segment under the mouse. It is kept in m_grabbed, but
// the distance is then measured from the cursor's landing, not from that point.
bool PointTool::startDrag(int row, QPointF at, bool wholeLine) {
    // The points chosen when the grabbed one is among them, else that one alone; the choice
    // itself changes when the drag ends, with the step it makes.
    Session& session = m_commands.session();
    m_rows = wholeLine                 ? PointEdit::pointsOf(session.grid())
             : session.isSelected(row) ? session.selectedRows()
                                       : std::vector<int>{row};
    const std::optional<QPoint> place = PointEdit::placeOf(session.grid(), row);
    m_grabbed = row;
    // A point follows the cursor's landing; a line moves by steps between landings, so that
    // its points keep their places against the snap's grid.
    m_grabbedAt = wholeLine ? QPointF(m_commands.landing(at)) : place ? QPointF(*place) : at;
    m_wholeLine = wholeLine;
    m_ghost = std::make_unique<DragGhost>(m_view, std::set<int>(m_rows.begin(), m_rows.end()));
    return true;
}

// The ghost goes first, so dragging() is already false when m_dragEnded runs and the callback may
// replace the items on the map.
void PointTool::endDrag() {
    m_ghost.reset();
    m_grabbed = -1;
    if (m_dragEnded) {
        m_dragEnded();
    }
}

// The order of the tests is the order of precedence: menu, then Ctrl, then the items under the
// cursor, then a nearby line, then the band. As Ctrl comes before the items, Ctrl+click on an
// existing point appends too.
bool PointTool::press(QMouseEvent* event, QPointF at) {
    if (event->button() == Qt::RightButton) {
        showMenu(event, at);
        return true;
    }
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    Session& session = m_commands.session();
    if (event->modifiers() & Qt::ControlModifier) {
        m_commands.append(at);
        return true;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Qt lists the items topmost first, so where several overlap the uppermost one that matches
    // decides.
    for (QGraphicsItem* item : m_view.items(event->position().toPoint())) {
        if (auto* handle = qgraphicsitem_cast<PointHandle*>(item)) {
            if (shift) {
                session.toggleSelected(handle->row());
                return true;
            }
            return startDrag(handle->row(), at, false);
        }
        // The current line's own label is passed over, so an item below it can still take the
        // press.
        if (auto* label = qgraphicsitem_cast<LineLabel*>(item); label && !label->current()) {
            session.chooseLine(label->line());
            return true;
        }
        // Without Shift a segment does not take the press; inserting on it is left to doubleClick.
        if (auto* segment = qgraphicsitem_cast<SegmentItem*>(item); segment && shift) {
            return startDrag(segment->row(), at, true);
        }
    }
    // Near another line: it becomes current, as the selector would make it.
    if (const int near =
            MapSnap::nearestLine(at, kLinePixels / m_view.pixelsPerUnit(), session.module())) {
        // The reach is divided by the zoom to stay the same on the screen: at 3 pixels a unit, 6
        // pixels are 2 grid units. A result of 0 means no line is near enough.
        session.chooseLine(near);
        return true;
    }
    // On the empty map: a band that chooses the points inside it.
    m_banding = true;
    // Kept in viewport pixels, since that is what the band's geometry and the later mouse
    // positions are in.
    m_bandFrom = event->position().toPoint();
    m_band->setGeometry(QRect(m_bandFrom, QSize()));
    m_band->show();
    return true;
}

bool PointTool::move(QMouseEvent* event, QPointF at) {
    // The offset is the whole way from where the drag began, not from the last mouse event, so
    // rounding by the snap does not add up.
    if (m_ghost) {
        // The grabbed point lands where the snap puts it; the others go along.
        m_ghost->moveBy(QPointF(m_commands.landing(at)) - m_grabbedAt);
        return true;
    }
    if (m_banding) {
        // Dragging up or left gives a rectangle of negative size, which normalized() turns round.
        m_band->setGeometry(QRect(m_bandFrom, event->position().toPoint()).normalized());
        return true;
    }
    return false;
}

bool PointTool::release(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    if (m_banding) {
        // Cleared before the choice is made, so the band is over whatever the choice sets off.
        m_banding = false;
        m_band->hide();
        selectInBand(event->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (!m_ghost) {
        return false;
    }
    Session& session = m_commands.session();
    // Both ends are landings or the point's own place. A point grabbed at (13, 7) and released
    // where the landing is (20, 10) moves by (7, 3), and every other dragged point by the same.
    const QPoint by = m_commands.landing(at) - m_grabbedAt.toPoint();
    const int row = m_grabbed;
    // Row, rows and kind are copied out first, as endDrag resets m_grabbed and the move may redraw
    // the map.
    const std::vector<int> rows = std::exchange(m_rows, {});
    const bool wholeLine = m_wholeLine;
    m_ghost.reset();  // the move draws everything again
    // Decided by where the drag lands, not by whether the mouse moved: a small movement that lands
    // back on the same place is still a click and makes no step.
    if (by != QPoint()) {
        const int line = session.module().currentLine;
        const QString name =
            wholeLine ? QStringLiteral("Move line %1").arg(line)
            : rows.size() == 1
                ? QStringLiteral("Move point %1 of line %2").arg(PointGrid::rowLabel(row)).arg(line)
                : QStringLiteral("Move %1 points of line %2").arg(rows.size()).arg(line);
        m_commands.moveRows(rows, by, name);
    } else if (!wholeLine) {
        session.select(row);  // a click without a move: that point alone
    }
    // Last, so that whoever waits for the end of the drag finds the session already changed.
    endDrag();
    return true;
}

// A segment carries the row of the point it ends at, and the new point goes before that row: on
// the segment ending at row 4 it becomes row 4 and the old one row 5.
bool PointTool::doubleClick(QMouseEvent* event, QPointF at) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    for (QGraphicsItem* item : m_view.items(event->position().toPoint())) {
        if (auto* segment = qgraphicsitem_cast<SegmentItem*>(item)) {
            m_commands.insert(segment->row(), at);
            return true;
        }
    }
    return false;
}

QString PointTool::statusText() const {
    return QStringLiteral(
        "Points: drag a point to move it, double-click a segment to insert one, "
        "Ctrl+click to append one");
}

// Returns whether there was anything to cancel. The ghost must put the items back before endDrag
// destroys it; m_dragEnded runs here too, as after a release.
bool PointTool::cancel() {
    if (m_ghost) {
        m_ghost->putBack();  // nothing happened
        endDrag();
        return true;
    }
    if (m_banding) {
        m_banding = false;
        m_band->hide();
        return true;
    }
    return false;
}

// The arrows pass counts of snap steps, not grid units, and y grows downwards, so Up is negative.
// Qt reports Shift+Tab as a key of its own, Key_Backtab.
bool PointTool::keyPress(QKeyEvent* event) {
    const int steps = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
        case Qt::Key_Escape:
            return cancel();
        case Qt::Key_Delete:
            m_commands.deleteSelected();
            return true;
        case Qt::Key_Left:
            m_commands.nudge(-steps, 0);
            return true;
        case Qt::Key_Right:
            m_commands.nudge(steps, 0);
            return true;
        case Qt::Key_Up:
            m_commands.nudge(0, -steps);
            return true;
        case Qt::Key_Down:
            m_commands.nudge(0, steps);
            return true;
        case Qt::Key_Tab:
            m_commands.step(1);
            return true;
        case Qt::Key_Backtab:
            m_commands.step(-1);
            return true;
        case Qt::Key_A:
            if (event->modifiers() & Qt::ControlModifier) {
                m_commands.selectAll();
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Space acts when let go, because held down with a drag it pans, and the press alone cannot tell
// the two apart.
bool PointTool::keyRelease(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        return false;
    }
    m_commands.toggleSelected();
    return true;
}

// A point counts by its centre, compared in viewport pixels; a handle the band merely touches is
// left out. With no point inside and no Shift, the choice becomes empty. With Shift, a row chosen
// before and also in the band is in the list twice.
void PointTool::selectInBand(bool adding) {
    Session& session = m_commands.session();
    std::vector<int> rows = adding ? session.selectedRows() : std::vector<int>{};
    const QRect band = m_band->geometry();
    // Stored in scene coordinates, so it still marks the same part of the map after a zoom or pan.
    m_lastBand = m_view.mapToScene(band).boundingRect();
    for (QGraphicsItem* item : m_view.scene()->items()) {
        if (auto* handle = qgraphicsitem_cast<PointHandle*>(item);
            handle && band.contains(m_view.mapFromScene(handle->pos()))) {
            rows.push_back(handle->row());
        }
    }
    session.selectRows(rows);
}

void PointTool::showMenu(QMouseEvent* event, QPointF at) {
    const QPoint global = event->globalPosition().toPoint();
    for (QGraphicsItem* item : m_view.items(event->position().toPoint())) {
        if (auto* handle = qgraphicsitem_cast<PointHandle*>(item)) {
            MapMenus::forPoint(m_commands, handle->row(), global, &m_view);
            return;
        }
    }
    // The band is for this menu only.
    MapMenus::forMap(m_commands, at, global, m_view, std::exchange(m_lastBand, {}));
}
