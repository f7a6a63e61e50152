#pragma once

#include <vector>

#include <QPointF>

#include "frontline/PointGrid.h"

// What the map window draws of one line, in grid units (X to the right, Y downwards, as the
// preview draws them): its points, with their rows, and every segment between two rows, marked
// visible where the preview draws it with "Show all lines" off, so that the map and the preview
// never disagree.
namespace MapPlan {

struct Point {
    int row = 0;  // 0..28
    QPointF at;
    bool visible = false;
};

struct Segment {
    QPointF from;
    QPointF to;
    bool visible = false;
    int row = 0;  // of its later end: the segment runs from row - 1 to row
};

struct Line {
    std::vector<Point> points;
    std::vector<Segment> segments;
};

// The rows as the grid holds them (the current line) or as ShowLine would show them (any other
// line): a point for each row whose X and Y convert, a segment for each row k with an X whose
// row k - 1 converts too, by the preview's rules.
Line of(const PointGrid& rows);

}  // namespace MapPlan
