#pragma once

#include <utility>
#include <vector>

#include <QPoint>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/PointGrid.h"
#include "frontline/Result.h"

// The map's edits of the current line, as pure functions of the grid that shows it: each gives
// the rows to write into the grid as the user would type them (then stored as Refresh stores
// them), the point to select afterwards and the name of the step, or a refusal. A refusal
// with an empty message is an edit that has nothing to act on (no point chosen): nothing to
// say. `line` is the current line; an edit needs one of 1..20.
namespace PointEdit {

struct Edit {
    std::vector<std::pair<int, GridRow>> rows;  // the row (0..28) and what it becomes
    int select = -1;                            // the row chosen afterwards, or -1
    QString name;                               // the step's name in the history
    bool operator==(const Edit&) const = default;
};

// The row of the last point (a row with an X), or -1.
int lastPoint(const PointGrid& grid);
// Whether row i holds a point.
bool hasPoint(const PointGrid& grid, int i);

// Point `row` to a new place; its visible flag stays.
Result<Edit> move(const PointGrid& grid, int line, int row, QPoint to);
// A new point before `row` (between row - 1 and row), the rows from there one down.
Result<Edit> insert(const PointGrid& grid, int line, int row, QPoint at);
// A new point after the last one.
Result<Edit> append(const PointGrid& grid, int line, QPoint at);
// Point `row` taken out, the later rows one up; the last point's row is cleared by 0 and 0,
// which deletes a stored point, so the line ends where it ended less one.
Result<Edit> remove(const PointGrid& grid, int line, int row);
// Point `row` moved by whole units; nothing when its texts are no whole numbers (the commit
// would say why).
Result<Edit> nudge(const PointGrid& grid, int line, int row, int dx, int dy);
// Point `row` visible or not.
Result<Edit> toggleVisible(const PointGrid& grid, int line, int row);
// Points from the clipboard's text into the rows from 01 on; a row beyond them that shows a
// point, or whose slot in `table` holds one, is cleared by 0 and 0.
Result<Edit> paste(const PointGrid& grid, const FrontLineTable& table, int line,
                   const QString& text);

}  // namespace PointEdit
