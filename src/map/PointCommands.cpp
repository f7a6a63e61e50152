#include "map/PointCommands.h"

#include <cmath>

#include <QClipboard>
#include <QGuiApplication>

#include "frontline/MapSnap.h"
#include "frontline/PointText.h"
#include "map/MapView.h"
#include "session/Session.h"

namespace {

// How near, in pixels, a placement must come to another line's point to land on it.
constexpr double kSnapPixels = 8;

QPoint whole(QPointF at) {
    return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
}

}  // namespace

PointCommands::PointCommands(Session& session, MapView& view) : m_session(session), m_view(view) {}

void PointCommands::setSnap(int step, bool toPoints) {
    m_snapStep = std::max(step, 1);
    m_snapToPoints = toPoints;
}

QPoint PointCommands::landing(QPointF at) const {
    return whole(MapSnap::snapped(at, m_snapStep, m_snapToPoints,
                                  kSnapPixels / m_view.pixelsPerUnit(), m_session.module()));
}

void PointCommands::run(const Result<PointEdit::Edit>& edit) {
    if (edit) {
        m_session.apply(*edit);  // a commit that fails says why in the editor
    } else if (!edit.error().isEmpty()) {
        m_view.refuse(edit.error());  // said in the status bar: no box to dismiss for a gesture
    }
}

bool PointCommands::newLine() {
    const int line = PointEdit::firstEmptyLine(m_session.module().table);
    if (line == 0) {
        m_view.refuse(
            QStringLiteral("Every one of the 20 lines holds points; choose one in the "
                           "editor's selector, or click it on the map."));
        return false;
    }
    return m_session.chooseLine(line) && m_session.module().currentLine == line;
}

bool PointCommands::lineReady() {
    const int line = m_session.module().currentLine;
    return (line >= 1 && line <= 20) || newLine();
}

void PointCommands::append(QPointF at) {
    if (lineReady()) {
        run(PointEdit::append(m_session.grid(), m_session.module().currentLine, landing(at)));
    }
}

void PointCommands::insert(int row, QPointF at) {
    run(PointEdit::insert(m_session.grid(), m_session.module().currentLine, row, landing(at)));
}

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
    const QString what = rows.size() == 1
                             ? QStringLiteral("point %1").arg(PointGrid::rowLabel(rows.front()))
                             : QStringLiteral("%1 points").arg(rows.size());
    moveSelected(
        to - *first,
        QStringLiteral("Nudge %1 of line %2").arg(what).arg(m_session.module().currentLine));
}

void PointCommands::moveSelected(QPoint by, const QString& name) {
    moveRows(m_session.selectedRows(), by, name);
}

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
    if (!lineReady()) {
        return;
    }
    // Each point lands as a placed one does: on the snap's grid, or on another line's point.
    run(PointEdit::paste(m_session.grid(), m_session.module().table, m_session.module().currentLine,
                         QGuiApplication::clipboard()->text(),
                         [this](QPoint p) { return landing(QPointF(p)); }));
}
