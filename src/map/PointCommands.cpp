/*
 * Turns map gestures and menu commands on the current line's points into edits of the session's
 * grid. PointEdit builds each edit from the grid as it stands, and run() either applies it through
 * the session or shows why it was refused. Placed and pasted points first pass through landing(),
 * which snaps them. Appends and nudges that follow each other share a merge key, kept in a Run
 * together with the history index after the last one, so that they read as a single step.
 */
#include "map/PointCommands.h"

#include <QDateTime>

#include <cmath>

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

#include "frontline/MapSnap.h"
#include "frontline/PointText.h"
#include "map/MapView.h"
#include "session/Session.h"

namespace {

// How near, in pixels, a placement must come to another line's point to land on it.
constexpr double kSnapPixels = 8;

// Halves go away from zero: 2.5 becomes 3 and −2.5 becomes −3.
QPoint whole(QPointF at) {
    return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
}

}  // namespace

PointCommands::PointCommands(Session& session, MapView& view) : m_session(session), m_view(view) {}

void PointCommands::setSnap(int step, bool toPoints) {
    m_snapStep = std::max(step, 1);
    m_snapToPoints = toPoints;
}

// The reach is divided by the zoom to stay the same on screen: at 4 pixels per unit, 8 pixels are
// 2 grid units.
QPoint PointCommands::landing(QPointF at) const {
    return whole(MapSnap::snapped(at, m_snapStep, m_snapToPoints,
                                  kSnapPixels / m_view.pixelsPerUnit(), m_session.module()));
}

// True only when the session took the edit; callers that keep a run rely on this. An edit refused
// with an empty error ends silently.
bool PointCommands::run(const Result<PointEdit::Edit>& edit) {
    if (edit) {
        return m_session.apply(*edit);  // a commit that fails says why in the editor
    }
    if (!edit.error().isEmpty()) {
        m_view.refuse(edit.error());  // said in the status bar: no box to dismiss for a gesture
    }
    return false;
}

// A run that does not continue is cleared here and given the next key, from 1000 to 1999 and then
// round again. Callers must therefore fill in the run's other fields after this call.
int PointCommands::keyFor(Run& run, bool continues) {
    // Keys of their own, apart from the typing's rows and the opacities'.
    constexpr int kFirstRunKey = 1000;
    constexpr int kRunKeys = 1000;
    if (!continues) {
        run = Run{};
        run.key = kFirstRunKey + (m_runs++ % kRunKeys);
    }
    return run.key;
}

bool PointCommands::newLine() {
    const int line = PointEdit::firstEmptyLine(m_session.module().table);
    if (line == 0) {
        m_view.refuse(
            QStringLiteral("Every one of the 20 lines holds points; choose one in the "
                           "editor's selector, or click it on the map."));
        return false;
    }
    // The line must really have become the current one, since callers read it back from the
    // module.
    return m_session.chooseLine(line) && m_session.module().currentLine == line;
}

bool PointCommands::lineReady() {
    const int line = m_session.module().currentLine;
    return (line >= 1 && line <= 20) || newLine();
}

void PointCommands::append(QPointF at) {
    if (!lineReady()) {
        return;
    }
    // Read only now, because lineReady() may have just chosen another line.
    const int line = m_session.module().currentLine;
    Result<PointEdit::Edit> edit = PointEdit::append(m_session.grid(), line, landing(at));
    if (!edit) {
        run(edit);
        return;
    }
    // An undo of the last append moves the history index away from the one noted, so the next
    // append starts a new run.
    const bool continues = m_appends.key >= 0 && m_appends.line == line &&
                           m_appends.index == m_session.history().index();
    edit->merges = keyFor(m_appends, continues);
    m_appends.line = line;
    if (++m_appends.count > 1) {
        edit->name = QStringLiteral("Append %1 points to line %2").arg(m_appends.count).arg(line);
    }
    if (run(edit)) {
        m_appends.index = m_session.history().index();
    } else {
        // The count already includes the point that failed, so the run cannot go on.
        m_appends = Run{};
    }
}

void PointCommands::insert(int row, QPointF at) {
    run(PointEdit::insert(m_session.grid(), m_session.module().currentLine, row, landing(at)));
}

// Puts a point halfway to the next one, or appends one 10 units along x when the next row holds
// none.
void PointCommands::insertAfter(int row) {
    const PointGrid& grid = m_session.grid();
    const std::optional<QPoint> here = PointEdit::placeOf(grid, row);
    if (!here) {
        return;
    }
    const std::optional<QPoint> next = PointEdit::placeOf(grid, row + 1);
    if (!next || !PointEdit::hasPoint(grid, row + 1)) {
        append(QPointF(*here + QPoint(10, 0)));
        return;
    }
    // Halved as QPointF, so (10, 20) and (15, 40) give 12.5, 30, and rounding is left to
    // landing().
    insert(row + 1, QPointF(*here + *next) / 2);
}

void PointCommands::deleteSelected() {
    run(PointEdit::removeAll(m_session.grid(), m_session.module().currentLine,
                             m_session.selectedRows()));
}

void PointCommands::toggleSelected() {
    run(PointEdit::toggleAll(m_session.grid(), m_session.module().currentLine,
                             m_session.selectedRows()));
}

void PointCommands::nudge(int dx, int dy) {
    const std::vector<int> rows = m_session.selectedRows();
    const std::optional<QPoint> first =
        rows.empty() ? std::nullopt : PointEdit::placeOf(m_session.grid(), rows.front());
    if (!first) {
        return;
    }
    // The first point steps along the snap's grid; the others go with it.
    const QPoint to(MapSnap::stepAlong(first->x(), dx, m_snapStep),
                    MapSnap::stepAlong(first->y(), dy, m_snapStep));
    const int line = m_session.module().currentLine;
    // The first point's shift is used for all: if it goes from 12 to 20, the others move by 8 too
    // and the shape is kept.
    const QPoint by = to - *first;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 kNudgesApart = 1000;  // milliseconds: nudges closer are one step
    // Same rows, same line, within a second of the last nudge, and no change of history index
    // between.
    const bool continues = m_nudges.key >= 0 && m_nudges.rows == rows && m_nudges.line == line &&
                           now - m_nudges.at <= kNudgesApart &&
                           m_nudges.index == m_session.history().index();
    const int key = keyFor(m_nudges, continues);
    m_nudges.rows = rows;
    m_nudges.line = line;
    // The total serves the step's name only; the edit below moves by this nudge alone. Two nudges
    // of 5 are named as 10.
    m_nudges.by += by;
    m_nudges.at = now;
    // "points 03–05", "point 03", "3 points"; "by 12, −4"
    const bool together = rows.back() - rows.front() + 1 == int(rows.size());
    // Rows 3, 4, 5 span 3, their count, and are named as a range; 3, 4, 6 span 4 and are just
    // counted. This needs rows in rising order.
    const QString what =
        rows.size() == 1 ? QStringLiteral("point %1").arg(PointGrid::rowLabel(rows.front()))
        : together       ? QStringLiteral("points %1–%2")
                         .arg(PointGrid::rowLabel(rows.front()), PointGrid::rowLabel(rows.back()))
                   : QStringLiteral("%1 points").arg(rows.size());
    const auto signedText = [](int v) {
        return v < 0 ? QStringLiteral("\u2212%1").arg(-v) : QString::number(v);
    };
    Result<PointEdit::Edit> edit = PointEdit::moveAll(
        m_session.grid(), line, rows, [by](QPoint p) { return p + by; },
        QStringLiteral("Move %1 of line %2 by %3, %4")
            .arg(what)
            .arg(line)
            .arg(signedText(m_nudges.by.x()), signedText(m_nudges.by.y())));
    if (edit) {
        edit->merges = key;
    }
    if (run(edit)) {
        m_nudges.index = m_session.history().index();
    } else {
        m_nudges = Run{};
    }
}

void PointCommands::moveSelected(QPoint by, const QString& name) {
    moveRows(m_session.selectedRows(), by, name);
}

// Moves by exactly the distance given, without the snap, and sets no merge key.
void PointCommands::moveRows(const std::vector<int>& rows, QPoint by, const QString& name) {
    run(PointEdit::moveAll(
        m_session.grid(), m_session.module().currentLine, rows, [by](QPoint p) { return p + by; },
        name));
}

void PointCommands::selectAll() {
    m_session.selectRows(PointEdit::pointsOf(m_session.grid()));
}

void PointCommands::step(int by) {
    const PointGrid& grid = m_session.grid();
    if (PointEdit::lastPoint(grid) < 0) {
        return;
    }
    int row = m_session.selected();
    for (int tries = 0; tries < PointGrid::kRows; ++tries) {
        // Adding kRows before the remainder keeps a step back from row 0 from going negative: it
        // lands on the last row.
        row = (row + by + PointGrid::kRows) % PointGrid::kRows;
        if (PointEdit::hasPoint(grid, row)) {
            break;
        }
    }
    m_session.select(row);
}

void PointCommands::copy() const {
    QGuiApplication::clipboard()->setText(PointText::format(m_session.grid()));
}

void PointCommands::paste() {
    // Comes first, as the paste goes to whatever line is current afterwards.
    if (!lineReady()) {
        return;
    }
    // Each point lands as a placed one does: on the snap's grid, or on another line's point.
    run(PointEdit::paste(m_session.grid(), m_session.module().table, m_session.module().currentLine,
                         QGuiApplication::clipboard()->text(),
                         [this](QPoint p) { return landing(QPointF(p)); }));
}
