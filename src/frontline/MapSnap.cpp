/*
 * Answers where a gesture on the map lands and what it meets, keeping nothing between calls. The
 * snap and the search for a line rebuild every table line but the current one through MapPlan::of
 * and measure from the given place. Both start their best distance at the reach, so what lies
 * farther cannot win. Placing a finding reads the grid's texts first and falls back on the table.
 */
#include "frontline/MapSnap.h"

#include <algorithm>
#include <cmath>

#include <QLineF>

#include "frontline/FrontLineFormat.h"
#include "frontline/MapPlan.h"
#include "frontline/NumberText.h"
#include "frontline/TableLine.h"

namespace MapSnap {

namespace {

// The distance from a place to a segment.
double distanceTo(QPointF at, const MapPlan::Segment& s) {
    // The place is projected on the segment and t is held to 0..1, so beyond an end the distance
    // is to that end. For (0,0) to (10,0) and a place at (13,4), t is 1.3, held to 1, and the
    // distance is 5. Two equal ends give t = 0, which avoids dividing by zero.
    const QLineF segment(s.from, s.to);
    const double length2 = segment.dx() * segment.dx() + segment.dy() * segment.dy();
    const double t = length2 == 0 ? 0
                                  : std::clamp(((at.x() - s.from.x()) * segment.dx() +
                                                (at.y() - s.from.y()) * segment.dy()) /
                                                   length2,
                                               0.0, 1.0);
    return QLineF(at, segment.pointAt(t)).length();
}

}  // namespace

QPointF snapped(QPointF at, int step, bool toPoints, double reach, const Module1& module) {
    if (toPoints) {
        std::optional<QPointF> nearest;
        double best = reach;
        for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
            // The current line is left out, or a dragged point could snap to its own line's stored
            // points.
            if (n == module.currentLine) {
                continue;
            }
            for (const MapPlan::Point& p : MapPlan::of(TableLine(module, qint16(n))).points) {
                const double distance = QLineF(at, p.at).length();
                // A point exactly at the reach still counts, and of two equally near the later one
                // wins.
                if (distance <= best) {
                    best = distance;
                    nearest = p.at;
                }
            }
        }
        if (nearest) {
            return *nearest;
        }
    }
    // A step below 1 counts as 1, so the division is defined. Halves go away from zero: with step
    // 5, 12.5 lands on 15 and -12.5 on -15.
    const double unit = std::max(step, 1);
    return QPointF(std::round(at.x() / unit) * unit, std::round(at.y() / unit) * unit);
}

int stepAlong(int value, int steps, int step) {
    step = std::max(step, 1);
    if (steps == 0) {
        return value;
    }
    // Rounding against the direction of travel makes the first step end on the next multiple. With
    // step 5, 13 is 2.6 cells: one step up gives (2 + 1) * 5 = 15, one down (3 - 1) * 5 = 10.
    const double cells = double(value) / step;
    const int from = int(steps > 0 ? std::floor(cells) : std::ceil(cells));
    return (from + steps) * step;
}

int nearestLine(QPointF at, double reach, const Module1& module) {
    int nearest = 0;
    double best = reach;
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == module.currentLine) {
            continue;
        }
        for (const MapPlan::Segment& s : MapPlan::of(TableLine(module, qint16(n))).segments) {
            if (const double distance = distanceTo(at, s); distance <= best) {
                best = distance;
                nearest = n;
            }
        }
    }
    return nearest;
}

std::optional<QPointF> placeOf(const CheckFinding& f, const Module1& module,
                               const PointGrid& grid) {
    const int current = module.currentLine;
    if (f.line != current && f.otherLine != current) {
        return std::nullopt;
    }
    if (f.kind == CheckFinding::Kind::Crossing || f.kind == CheckFinding::Kind::SelfCrossing) {
        return QPointF(f.x, f.y);
    }
    if (f.row < 0) {
        return std::nullopt;
    }
    // Lines count from 1 in a finding, from 0 in the table.
    const FrontPoint stored = module.table.at(f.line - 1, f.row);
    if (f.line == current) {
        const GridRow row = grid.row(f.row);
        const NumberText::Int16Result x = NumberText::textToInt16(row.x);
        const NumberText::Int16Result y = NumberText::textToInt16(row.y);
        if (x && y) {
            return QPointF(*x, *y);
        }
        // With no number in the grid and an empty slot in the table there is no place to ring.
        if (stored.isEmpty()) {
            return std::nullopt;
        }
    }
    return QPointF(stored.x, stored.y);
}

}  // namespace MapSnap
