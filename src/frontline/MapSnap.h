#pragma once

#include <optional>

#include <QPointF>

#include "frontline/CheckFinding.h"
#include "frontline/Module1.h"
#include "frontline/PointGrid.h"

// Where the map's gestures land and what they meet, in grid units: pure functions of the
// module's table and the current line.
namespace MapSnap {

// Where a point dragged to `at` lands: on a point of another line within `reach` units when
// `toPoints`, else on the nearest multiple of `step` (1 for whole units).
QPointF snapped(QPointF at, int step, bool toPoints, double reach, const Module1& module);

// A coordinate `steps` steps of `step` along (a nudge): from a multiple of the step to the next
// one, from between two to the nearer of them in that direction first.
int stepAlong(int value, int steps, int step);

// The line other than the current one whose segment passes nearest to `at`, within `reach`
// units; 0 when none does.
int nearestLine(QPointF at, double reach, const Module1& module);

// Where the map rings a finding of the current line (or a crossing that involves it): the
// crossing, or the point of its row as the grid shows it (as the table holds it when the
// grid's text is no number); nothing for a finding elsewhere or without a place.
std::optional<QPointF> placeOf(const CheckFinding& finding, const Module1& module,
                               const PointGrid& grid);

}  // namespace MapSnap
