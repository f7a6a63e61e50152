#pragma once

#include <array>
#include <functional>
#include <optional>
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
    std::vector<int> selection{};               // several rows chosen afterwards, or none
    int merges = -1;  // steps of one key (0 or more) that follow each other are one; -1: alone
    bool operator==(const Edit&) const = default;
};

// The row of the last point (a row with an X), or -1.
int lastPoint(const PointGrid& grid);
// Whether row i holds a point.
bool hasPoint(const PointGrid& grid, int i);

// Point `row` to a new place; its visible flag stays.
Result<Edit> move(const PointGrid& grid, int line, int row, QPoint to);
// A new point before `row` (between row - 1 and row), the rows from there one down; visible
// when the segment it splits is drawn (one of its ends is visible).
Result<Edit> insert(const PointGrid& grid, int line, int row, QPoint at);
// A new point after the last one, visible when the last one is.
Result<Edit> append(const PointGrid& grid, int line, QPoint at);
// Several points moved by the same amount (a drag of a selection, the arrows), each point's
// new place given by `place` from its old one; their flags stay. `name` names the step.
Result<Edit> moveAll(const PointGrid& grid, int line, const std::vector<int>& rows,
                     const std::function<QPoint(QPoint)>& place, const QString& name);
// Several points taken out at once, the later rows moving up.
Result<Edit> removeAll(const PointGrid& grid, int line, const std::vector<int>& rows);
// Several points shown, or hidden when all of them are shown already.
Result<Edit> toggleAll(const PointGrid& grid, int line, const std::vector<int>& rows);
// A line's 29 points with points `first` to `last` of `from` in place of the same rows; where
// the line ends before `first`, they follow its last point instead, so that none lies behind
// its end. The line's other points stay.
using LinePoints = std::array<FrontPoint, PointGrid::kRows>;
LinePoints withStretch(const LinePoints& line, const LinePoints& from, int first, int last);
// The rows that hold a point, and of those the ones in `rows`.
std::vector<int> pointsOf(const PointGrid& grid);
std::vector<int> pointsAmong(const PointGrid& grid, const std::vector<int>& rows);
// A point's place as the grid shows it, when its texts are whole numbers.
std::optional<QPoint> placeOf(const PointGrid& grid, int row);
// Point `row` taken out, the later rows one up; the last point's row is cleared by 0 and 0,
// which deletes a stored point, so the line ends where it ended less one.
Result<Edit> remove(const PointGrid& grid, int line, int row);
// Point `row` moved by whole units; nothing when its texts are no whole numbers (the commit
// would say why).
Result<Edit> nudge(const PointGrid& grid, int line, int row, int dx, int dy);
// Point `row` visible or not.
Result<Edit> toggleVisible(const PointGrid& grid, int line, int row);
// Points from the clipboard's text into the rows from 01 on, each where `place` puts it (as
// given when there is none); a row beyond them that shows a point, or whose slot in `table`
// holds one, is cleared by 0 and 0.
Result<Edit> paste(const PointGrid& grid, const FrontLineTable& table, int line,
                   const QString& text, const std::function<QPoint(QPoint)>& place = {});

// The first of lines 1..20 that holds no point, or 0 when all do: where a design starts.
int firstEmptyLine(const FrontLineTable& table);

}  // namespace PointEdit
