#pragma once

#include <vector>

#include <QPointF>

// A stroke (a front traced from a picture, or drawn freehand: many points, in grid units) as a
// line of a set number of points that keeps as close to it as that number allows: first the
// stroke's own points, its first and last among them, chosen so that the largest distance of
// any of the stroke's points from the line is the least it can be; then the points between the
// ends let leave the stroke where that brings the line closer still (a bend's point moved out
// past the bend halves how far the bend's middle lies from the line).
namespace LineSimplify {

// Up to this many of a stroke's points are searched exactly; a longer stroke is first thinned
// to that many, keeping its shape (the points farthest from the line so far first).
constexpr int kSearched = 200;

// A gain in distance smaller than this (in grid units, less than the rounding to whole units
// loses) is no reason for another point.
constexpr double kNoGain = 0.05;

struct Line {
    std::vector<QPointF> points;
    double distance = 0;  // the largest distance of a point of the stroke from the line
};

// At most `budget` points (2 or more): fewer where fewer lie as close, within kNoGain. A stroke
// of one point is that point.
Line simplify(const std::vector<QPointF>& stroke, int budget);
// The first step alone: the stroke's own points only.
Line onStroke(const std::vector<QPointF>& stroke, int budget);

// The largest distance of a point of `stroke` from the line through `points`.
double distance(const std::vector<QPointF>& stroke, const std::vector<QPointF>& points);

}  // namespace LineSimplify
