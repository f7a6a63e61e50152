#include "frontline/PointEdit.h"

#include <algorithm>

#include "frontline/PointText.h"

namespace PointEdit {

namespace {

constexpr int kRows = PointGrid::kRows;

QString pointName(int row) {
    return QStringLiteral("point %1").arg(PointGrid::rowLabel(row));
}

GridRow newPoint(QPoint at) {
    return GridRow{QString::number(at.x()), QString::number(at.y()), false};
}

// 0 and 0: a stored point goes, and the line ends there.
GridRow cleared() {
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
    if (hasPoint(grid, kRows - 1)) {
        return failed(QStringLiteral("Line %1 holds 29 points, as many as a line can; delete "
                                     "one before adding another.")
                          .arg(line));
    }
    return {};
}

// An edit of a chosen point: nothing to say when there is none.
Result<void> pointChosen(const PointGrid& grid, int line, int row) {
    if (lineChosen(line) && hasPoint(grid, row)) {
        return {};
    }
    return failed(QString());
}

}  // namespace

int lastPoint(const PointGrid& grid) {
    for (int i = kRows - 1; i >= 0; --i) {
        if (hasPoint(grid, i)) {
            return i;
        }
    }
    return -1;
}

bool hasPoint(const PointGrid& grid, int i) {
    return i >= 0 && i < kRows && !grid.row(i).x.isEmpty();
}

Result<Edit> move(const PointGrid& grid, int line, int row, QPoint to) {
    if (Result<void> ok = pointChosen(grid, line, row); !ok) {
        return failed(ok.error());
    }
    GridRow moved = grid.row(row);
    moved.x = QString::number(to.x());
    moved.y = QString::number(to.y());
    return Edit{
        {{row, moved}}, row, QStringLiteral("Move %1 of line %2").arg(pointName(row)).arg(line)};
}

Result<Edit> insert(const PointGrid& grid, int line, int row, QPoint at) {
    if (Result<void> ok = lineChosen(line); !ok) {
        return failed(ok.error());
    }
    if (Result<void> ok = roomForOneMore(grid, line); !ok) {
        return failed(ok.error());
    }
    row = std::clamp(row, 0, kRows - 1);
    Edit edit;
    for (int i = kRows - 1; i > row; --i) {
        edit.rows.push_back({i, grid.row(i - 1)});
    }
    edit.rows.push_back({row, newPoint(at)});
    edit.select = row;
    edit.name = QStringLiteral("Insert %1 in line %2").arg(pointName(row)).arg(line);
    return edit;
}

Result<Edit> append(const PointGrid& grid, int line, QPoint at) {
    if (Result<void> ok = lineChosen(line); !ok) {
        return failed(ok.error());
    }
    const int next = lastPoint(grid) + 1;
    if (next >= kRows) {
        return failed(roomForOneMore(grid, line).error());
    }
    return Edit{{{next, newPoint(at)}},
                next,
                QStringLiteral("Add %1 to line %2").arg(pointName(next)).arg(line)};
}

Result<Edit> remove(const PointGrid& grid, int line, int row) {
    if (Result<void> ok = pointChosen(grid, line, row); !ok) {
        return failed(ok.error());
    }
    const int last = lastPoint(grid);
    Edit edit;
    for (int i = row; i < last; ++i) {
        edit.rows.push_back({i, grid.row(i + 1)});
    }
    edit.rows.push_back({last, cleared()});
    edit.select = std::min(row, last - 1);
    edit.name = QStringLiteral("Delete %1 of line %2").arg(pointName(row)).arg(line);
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
    if (!okX || !okY) {
        return failed(QString());
    }
    nudged.x = QString::number(x + dx);
    nudged.y = QString::number(y + dy);
    return Edit{
        {{row, nudged}}, row, QStringLiteral("Nudge %1 of line %2").arg(pointName(row)).arg(line)};
}

Result<Edit> toggleVisible(const PointGrid& grid, int line, int row) {
    if (Result<void> ok = pointChosen(grid, line, row); !ok) {
        return failed(ok.error());
    }
    GridRow toggled = grid.row(row);
    toggled.visible = !toggled.visible;
    const QString name = toggled.visible ? QStringLiteral("Show %1 of line %2")
                                         : QStringLiteral("Hide %1 of line %2");
    return Edit{{{row, toggled}}, row, name.arg(pointName(row)).arg(line)};
}

Result<Edit> paste(const PointGrid& grid, const FrontLineTable& table, int line,
                   const QString& text) {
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
            edit.rows.push_back(
                {i, GridRow{QString::number(p.x), QString::number(p.y), p.paint == 1}});
        } else if (hasPoint(grid, i) || !table.at(line - 1, i).isEmpty()) {
            edit.rows.push_back({i, cleared()});
        }
    }
    edit.name = count == 1 ? QStringLiteral("Paste point 01 of line %1").arg(line)
                           : QStringLiteral("Paste points 01 to %1 of line %2")
                                 .arg(PointGrid::rowLabel(count - 1))
                                 .arg(line);
    return edit;
}

}  // namespace PointEdit
