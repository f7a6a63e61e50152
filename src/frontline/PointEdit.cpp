/*
 * Works out edits of a line's points without touching the grid or the table: each edit reads the
 * grid as it stands and lists the rows to write. A row counts as a point when its X text is not
 * empty, whatever its Y holds. Functions that take several rows pass them through pointsAmong
 * first and rely on its sorted result without duplicates. Edits of one point take their refusals
 * from the small checks at the top, and the caller has to write the returned rows for anything to
 * change.
 */
#include "frontline/PointEdit.h"

#include <algorithm>

#include "frontline/PointText.h"

namespace PointEdit {

namespace {

constexpr int kRows = PointGrid::kRows;

QString pointName(int row) {
    return QStringLiteral("point %1").arg(PointGrid::rowLabel(row));
}

GridRow newPoint(QPoint at, bool visible) {
    return GridRow{QString::number(at.x()), QString::number(at.y()), visible};
}

// "point 03", or "3 points" for several.
QString pointsName(const std::vector<int>& rows) {
    return rows.size() == 1 ? pointName(rows.front())
                            : QStringLiteral("%1 points").arg(rows.size());
}

// 0 and 0: a stored point goes, and the line ends there.
GridRow cleared() {
    // Blank texts would not do here: CommitGrid copies only rows with an X text, so a blank row
    // would leave the stored point in place.
    return GridRow{QStringLiteral("0"), QStringLiteral("0"), false};
}

Result<void> lineChosen(int line) {
    if (line >= 1 && line <= 20) {
        return {};
    }
    return failed(
        QStringLiteral("No line is chosen yet: choose one in the editor's selector, "
                       "or click a line on the map."));
}

Result<void> roomForOneMore(const PointGrid& grid, int line) {
    // The last row alone decides, since an insert moves each later row one down and would push a
    // point there out of the grid.
    if (hasPoint(grid, kRows - 1)) {
        return failed(QStringLiteral("Line %1 holds 29 points, as many as a line can; delete "
                                     "one before adding another.")
                          .arg(line));
    }
    return {};
}

// An edit of a chosen point: nothing to say when there is none.
Result<void> pointChosen(const PointGrid& grid, int line, int row) {
    // The message from lineChosen is dropped on purpose of silence: an edit without a chosen point
    // is refused with an empty text.
    if (lineChosen(line) && hasPoint(grid, row)) {
        return {};
    }
    return failed(QString());
}

}  // namespace

int lastPoint(const PointGrid& grid) {
    // Searching from the end means that a blank row between points does not end the line early.
    for (int i = kRows - 1; i >= 0; --i) {
        if (hasPoint(grid, i)) {
            return i;
        }
    }
    return -1;
}

bool hasPoint(const PointGrid& grid, int i) {
    // The range is tested before the row is read, so callers may pass -1 or a row past the end.
    return i >= 0 && i < kRows && !grid.row(i).x.isEmpty();
}

Result<Edit> move(const PointGrid& grid, int line, int row, QPoint to) {
    if (Result<void> ok = pointChosen(grid, line, row); !ok) {
        return failed(ok.error());
    }
    GridRow moved = grid.row(row);
    moved.x = QString::number(to.x());
    moved.y = QString::number(to.y());
    return Edit{{{row, moved}},
                row,
                QStringLiteral("Move %1 of line %2").arg(pointName(row)).arg(line),
                {}};
}

Result<Edit> insert(const PointGrid& grid, int line, int row, QPoint at) {
    if (Result<void> ok = lineChosen(line); !ok) {
        return failed(ok.error());
    }
    if (Result<void> ok = roomForOneMore(grid, line); !ok) {
        return failed(ok.error());
    }
    // A row outside the grid is taken as the nearest one inside it.
    row = std::clamp(row, 0, kRows - 1);
    Edit edit;
    // Each later row takes the one above it, read from the unchanged grid. For row 2, row 3
    // becomes the old row 2, row 4 the old row 3, and so on to the last row.
    for (int i = kRows - 1; i > row; --i) {
        edit.rows.push_back({i, grid.row(i - 1)});
    }
    // The segment it splits is drawn when one of its ends is visible; so are its two halves.
    const bool drawn = grid.row(row).visible || (row > 0 && grid.row(row - 1).visible);
    edit.rows.push_back({row, newPoint(at, drawn)});
    edit.select = row;
    edit.name = QStringLiteral("Insert %1 in line %2").arg(pointName(row)).arg(line);
    return edit;
}

Result<Edit> append(const PointGrid& grid, int line, QPoint at) {
    if (Result<void> ok = lineChosen(line); !ok) {
        return failed(ok.error());
    }
    // On an empty grid last is -1, so the new point goes to row 0 and starts hidden.
    const int last = lastPoint(grid);
    const int next = last + 1;
    // Here the last row holds a point, so roomForOneMore is sure to fail and its error can be
    // read.
    if (next >= kRows) {
        return failed(roomForOneMore(grid, line).error());
    }
    // Drawn on from a visible point, the line goes on drawn.
    const bool visible = last >= 0 && grid.row(last).visible;
    return Edit{{{next, newPoint(at, visible)}},
                next,
                QStringLiteral("Add %1 to line %2").arg(pointName(next)).arg(line),
                {}};
}

Result<Edit> remove(const PointGrid& grid, int line, int row) {
    return removeAll(grid, line, {row});
}

Result<Edit> removeAll(const PointGrid& grid, int line, const std::vector<int>& rows) {
    // The order matters below: binary_search needs sorted rows, and front() must be the lowest one
    // taken out.
    const std::vector<int> gone = pointsAmong(grid, rows);
    if (!lineChosen(line) || gone.empty()) {
        return failed(QString());
    }
    // The rows up to the last point without those taken out, moved up; the rows they leave
    // are cleared by 0 and 0, which deletes their stored points.
    const int last = lastPoint(grid);
    // Place k holds the old row that moves to row k. With points in rows 0 to 4 and rows 1 and 3
    // taken out, it is 0, 2, 4: row 1 takes old row 2, row 2 takes old row 4, and rows 3 and 4 are
    // cleared.
    std::vector<int> kept;
    for (int i = 0; i <= last; ++i) {
        if (!std::binary_search(gone.begin(), gone.end(), i)) {
            kept.push_back(i);
        }
    }
    Edit edit;
    // Rows before the first one taken out keep their places and need no write.
    for (int i = gone.front(); i <= last; ++i) {
        edit.rows.push_back({i, i < int(kept.size()) ? grid.row(kept[std::size_t(i)]) : cleared()});
    }
    // The point that moved into the first gap is chosen, or the new last point when the gap was at
    // the end. With nothing left this gives -1, no choice.
    edit.select = std::min(gone.front(), int(kept.size()) - 1);
    edit.name = QStringLiteral("Delete %1 of line %2").arg(pointsName(gone)).arg(line);
    return edit;
}

Result<Edit> nudge(const PointGrid& grid, int line, int row, int dx, int dy) {
    if (Result<void> ok = pointChosen(grid, line, row); !ok) {
        return failed(ok.error());
    }
    GridRow nudged = grid.row(row);
    bool okX = false;
    bool okY = false;
    const int x = nudged.x.toInt(&okX);
    const int y = nudged.y.toInt(&okY);
    // A text such as "12.5" fails toInt, and the nudge is refused without a message.
    if (!okX || !okY) {
        return failed(QString());
    }
    nudged.x = QString::number(x + dx);
    nudged.y = QString::number(y + dy);
    return Edit{{{row, nudged}},
                row,
                QStringLiteral("Nudge %1 of line %2").arg(pointName(row)).arg(line),
                {}};
}

Result<Edit> toggleVisible(const PointGrid& grid, int line, int row) {
    return toggleAll(grid, line, {row});
}

Result<Edit> toggleAll(const PointGrid& grid, int line, const std::vector<int>& rows) {
    const std::vector<int> points = pointsAmong(grid, rows);
    if (!lineChosen(line) || points.empty()) {
        return failed(QString());
    }
    // One hidden point among those chosen is enough to show them all; they are hidden only when
    // each is visible. A mixed choice thus becomes uniform on the first toggle.
    const bool show =
        !std::all_of(points.begin(), points.end(), [&](int i) { return grid.row(i).visible; });
    Edit edit;
    for (int i : points) {
        GridRow toggled = grid.row(i);
        toggled.visible = show;
        edit.rows.push_back({i, toggled});
    }
    edit.select = points.front();
    // A single point is told by select alone, and selection stays empty.
    if (points.size() > 1) {
        edit.selection = points;
    }
    edit.name = (show ? QStringLiteral("Show %1 of line %2") : QStringLiteral("Hide %1 of line %2"))
                    .arg(pointsName(points))
                    .arg(line);
    return edit;
}

Result<Edit> moveAll(const PointGrid& grid, int line, const std::vector<int>& rows,
                     const std::function<QPoint(QPoint)>& place, const QString& name) {
    Edit edit;
    for (int i : pointsAmong(grid, rows)) {
        const std::optional<QPoint> at = placeOf(grid, i);
        if (!at) {
            continue;  // a text that is no whole number: the commit will say so when stored
        }
        GridRow moved = grid.row(i);
        const QPoint to = place(*at);
        moved.x = QString::number(to.x());
        moved.y = QString::number(to.y());
        edit.rows.push_back({i, moved});
        // Only points that really move stay chosen; those skipped above drop out of the selection.
        edit.selection.push_back(i);
    }
    // The rows can be empty although points were chosen, when none of their texts were whole
    // numbers. The check also guards the front() below.
    if (!lineChosen(line) || edit.rows.empty()) {
        return failed(QString());
    }
    edit.select = edit.selection.front();
    if (edit.selection.size() == 1) {
        edit.selection.clear();
    }
    edit.name = name;
    return edit;
}

int firstEmptyLine(const FrontLineTable& table) {
    for (int line = 1; line <= 20; ++line) {
        // The first slot alone decides whether a line counts as empty.
        if (table.at(line - 1, 0).isEmpty()) {
            return line;
        }
    }
    return 0;
}

LinePoints withStretch(const LinePoints& line, const LinePoints& from, int first, int last) {
    LinePoints out = line;
    first = std::clamp(first, 0, kRows - 1);
    // The lower bound is first, so at least one row is copied: 5 to 3 becomes row 5 alone.
    last = std::clamp(last, first, kRows - 1);
    int end = 0;  // where the line's points end
    while (end < kRows && !line.at(std::size_t(end)).isEmpty()) {
        ++end;
    }
    // With 4 points in the line, a stretch of rows 10 to 12 lands in rows 4 to 6. Because start is
    // at most first, the copy cannot run past the last row.
    const int start = std::min(first, end);
    for (int i = first; i <= last; ++i) {
        out.at(std::size_t(start + i - first)) = from.at(std::size_t(i));
    }
    return out;
}

std::vector<int> pointsOf(const PointGrid& grid) {
    std::vector<int> rows;
    for (int i = 0; i < kRows; ++i) {
        if (hasPoint(grid, i)) {
            rows.push_back(i);
        }
    }
    return rows;
}

std::vector<int> pointsAmong(const PointGrid& grid, const std::vector<int>& rows) {
    std::vector<int> points;
    for (int i : rows) {
        if (hasPoint(grid, i)) {
            points.push_back(i);
        }
    }
    // unique drops only neighbours that are equal, so the sort has to come first. A row given
    // twice would otherwise be edited twice and counted twice in the step's name.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::optional<QPoint> placeOf(const PointGrid& grid, int row) {
    bool okX = false;
    bool okY = false;
    const GridRow r = grid.row(row);
    const int x = r.x.toInt(&okX);
    const int y = r.y.toInt(&okY);
    // Both texts must convert; a blank one fails too, so a row without a point has no place.
    if (!okX || !okY) {
        return std::nullopt;
    }
    return QPoint(x, y);
}

Result<Edit> paste(const PointGrid& grid, const FrontLineTable& table, int line,
                   const QString& text, const std::function<QPoint(QPoint)>& place) {
    // This check comes before the table is read below, where line - 1 is used as an index.
    if (Result<void> ok = lineChosen(line); !ok) {
        return failed(ok.error());
    }
    const Result<std::vector<FrontPoint>> points = PointText::parse(text);
    if (!points) {
        return failed(QStringLiteral("The clipboard holds no points to paste: %1. The line is "
                                     "as it was.")
                          .arg(points.error()));
    }
    Edit edit;
    const int count = int(points->size());
    for (int i = 0; i < kRows; ++i) {
        if (i < count) {
            const FrontPoint& p = (*points)[std::size_t(i)];
            // An empty function object tests false, and the point then keeps the coordinates it
            // was parsed with.
            const QPoint at = place ? place(QPoint(p.x, p.y)) : QPoint(p.x, p.y);
            edit.rows.push_back(
                {i, GridRow{QString::number(at.x()), QString::number(at.y()), p.paint == 1}});
        } else if (hasPoint(grid, i) || !table.at(line - 1, i).isEmpty()) {
            edit.rows.push_back({i, cleared()});
        }
    }
    // The selection fields keep their defaults, so a paste names no row to choose.
    edit.name = count == 1 ? QStringLiteral("Paste point 01 of line %1").arg(line)
                           : QStringLiteral("Paste points 01 to %1 of line %2")
                                 .arg(PointGrid::rowLabel(count - 1))
                                 .arg(line);
    return edit;
}

}  // namespace PointEdit
