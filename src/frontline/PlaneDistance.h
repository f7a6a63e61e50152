#pragma once

#include <algorithm>
#include <cmath>

#include <QPointF>

// How far a place lies from a segment, in the units of both: the one measure that the move
// notes, the simplifier and the map's reference lines share.
namespace PlaneDistance {

// From `p` to the nearest place of the segment from `a` to `b` (a point, when a is b). Inline,
// and without std::hypot, whose care for overflow cost a third of a simplification.
inline double toSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const double dx = p.x() - (a.x() + t * d.x());
    const double dy = p.y() - (a.y() + t * d.y());
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace PlaneDistance
