#pragma once

#include <array>
#include <vector>

#include "frontline/CheckFinding.h"
#include "frontline/FrontLineTable.h"
#include "frontline/PointGrid.h"

// What the target program will read of the lines, and what Save and Refresh will do with the
// grid, as findings. Pure functions of a table and a grid; the map window shows them as the
// user works and `frntline check` reports those that a file can hold.
namespace TableCheck {

// A line as a reader takes it: the points before its first end, and any point stored behind it
// (written, but never read). Rows are counted from 0, as point slots and records are.
struct StoredPoint {
    int row = 0;
    FrontPoint point;
};
struct StoredLine {
    std::vector<FrontPoint> read;
    std::vector<StoredPoint> behind;
};
using StoredLines = std::array<StoredLine, 20>;

// Lines 1..20 of a table, rows 0..28: a line ends at its first empty slot.
StoredLines linesOf(const FrontLineTable& table);

// Of stored lines, from a table or a file: points behind the end, a line of one point, points
// off the map area (X 0 to 640, Y 0 to 320), lines that cross each other or themselves, and a
// stretch of a line that lies on another. With `firstOnly`
// it stops at the first finding, for a caller that needs to know only whether there is one.
std::vector<CheckFinding> ofLines(const StoredLines& lines, bool firstOnly = false);

// Of a table: ofLines, and the points of lines 1..20 that the file cannot hold.
std::vector<CheckFinding> ofTable(const FrontLineTable& table);

// Of the grid against table line `line` (1..20), which the grid shows: rows not yet stored,
// cleared X texts, rows without X, texts a commit cannot convert, 0 and 0 typed, and typed
// points the file cannot hold.
std::vector<CheckFinding> ofGrid(const PointGrid& grid, const FrontLineTable& table, int line);

// Both, in the order of line, row and severity.
std::vector<CheckFinding> ofAll(const FrontLineTable& table, const PointGrid& grid, int line);
// The same from the table's findings found before: typing changes the grid alone.
std::vector<CheckFinding> withGrid(std::vector<CheckFinding> ofTable, const PointGrid& grid,
                                   const FrontLineTable& table, int line);

// Whether the grid holds an edit that Save would not write: a cleared X (the stored point
// stays) or a text that the commit refuses (the save stops).
bool hasUnstoredEdits(const std::vector<CheckFinding>& findings);

// The sentences that the file's own check shares, for a point behind the line's end.
QString behindTheEndText();

}  // namespace TableCheck
