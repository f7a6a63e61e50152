#pragma once

#include <array>

#include <vector>

#include "frontline/FileMerge.h"
#include "frontline/FrontLineTable.h"
#include "frontline/PointGrid.h"
#include "frontline/ScenarioMap.h"

// The designer's work at one moment, as a step of the history keeps it: the table, the current
// line, the grid's rows as typed (stored or not), the points chosen on the map (a bit a row) and
// the scenario's map (its picture, where it lies, the snap), and in a merge what was chosen for
// each conflict.
struct WorkState {
    FrontLineTable table;
    qint16 currentLine = 0;
    std::array<GridRow, PointGrid::kRows> grid{};
    quint32 selection = 0;
    ScenarioMap map;
    std::vector<FileMerge::Choice> choices{};  // of a merge's conflicts of points
    bool operator==(const WorkState&) const = default;

    // Whether the two differ in anything a step records (the choice of a point alone is none).
    bool sameWork(const WorkState& other) const {
        return table == other.table && currentLine == other.currentLine && grid == other.grid &&
               map == other.map && choices == other.choices;
    }
};
