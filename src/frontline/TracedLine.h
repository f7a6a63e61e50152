#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>
#include <QString>

#include "frontline/PointEdit.h"

// A front (traced from a picture or drawn freehand, in grid units) as the points of a line:
// the line closest to it of at most `budget` points, at whole grid units, each visible.
namespace TracedLine {

// A line holds up to 29 points; a trace takes at least its two ends.
constexpr int kFewest = 2;
constexpr int kMost = PointGrid::kRows;

struct Line {
    std::vector<QPoint> places;  // as the line's rows take them
    double distance = 0;         // the largest distance of the front from them, in grid units
    int budget = kMost;          // the points it may have; fewer where more lie no closer
    PointEdit::LinePoints points() const;
    // "22 points, within 1.4 map units", and "(24 allowed; more lie no closer)" when fewer
    QString summary() const;
};

// At whole grid units two points may fall on one place; it is kept once. Grid (0, 0), which
// would end the line, becomes (1, 0).
Line of(const std::vector<QPointF>& front, int budget);

}  // namespace TracedLine
