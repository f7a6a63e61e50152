/*
 * Compares two tables line by line and notes each line that moved by more than a given distance in
 * grid units. The move is the larger of two measures: from the new line's points to the old line,
 * and from the old line's points to the new one. Both measure to segments, so a point added on a
 * straight stretch counts as no move.
 */
#include "frontline/FrontMoves.h"

#include <cmath>
#include <limits>

#include "frontline/FrontLineFormat.h"
#include "frontline/PlaneDistance.h"
#include "frontline/TableCheck.h"

namespace FrontMoves {

namespace {

struct Spot {
    double x = 0;
    double y = 0;
};

Spot spotOf(const FrontPoint& p) {
    return {double(p.x), double(p.y)};
}

double distanceToSegment(Spot p, Spot a, Spot b) {
    return PlaneDistance::toSegment({p.x, p.y}, {a.x, a.y}, {b.x, b.y});
}

// From `p` to the nearest place of the line through `points` (one point: to it).
double distanceToLine(Spot p, const std::vector<FrontPoint>& points) {
    // A single point is passed as a segment of no length. An empty list would give infinity; of()
    // skips such lines.
    if (points.size() == 1) {
        return distanceToSegment(p, spotOf(points[0]), spotOf(points[0]));
    }
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < points.size(); ++i) {
        nearest = std::min(nearest, distanceToSegment(p, spotOf(points[i - 1]), spotOf(points[i])));
    }
    return nearest;
}

std::size_t nearestPoint(Spot p, const std::vector<FrontPoint>& points) {
    std::size_t nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = std::hypot(p.x - points[i].x, p.y - points[i].y);
        // Of equally near points the first is kept. The list must not be empty, since 0 would then
        // be no valid index.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace

std::vector<CheckFinding> of(const FrontLineTable& before, const FrontLineTable& now, int from,
                             const QString& name) {
    const TableCheck::StoredLines was = TableCheck::linesOf(before);
    const TableCheck::StoredLines is = TableCheck::linesOf(now);
    std::vector<CheckFinding> notes;
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        const std::vector<FrontPoint>& a = is.at(std::size_t(line)).read;
        const std::vector<FrontPoint>& b = was.at(std::size_t(line)).read;
        // A line that is wholly new or wholly gone gets no note; this also keeps a[where] valid
        // below.
        if (a.empty() || b.empty()) {
            continue;
        }
        double most = 0;
        std::size_t where = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (const double d = distanceToLine(spotOf(a[i]), b); d > most) {
                most = d;
                where = i;
            }
        }
        // A stretch of the front that is no longer there: where the new line comes nearest.
        for (const FrontPoint& p : b) {
            // If the old line ran through x = 0, 100 and 200 and the new one stops at 100, the new
            // points have not moved, but the old end lies 100 away. The note then goes to new
            // point 1, the nearest.
            if (const double d = distanceToLine(spotOf(p), a); d > most) {
                most = d;
                where = nearestPoint(spotOf(p), a);
            }
        }
        if (most <= from) {
            continue;
        }
        CheckFinding note;
        note.severity = CheckFinding::Severity::Note;
        note.kind = CheckFinding::Kind::MovedFront;
        note.line = line + 1;
        // The row counts from 0, while the line above counts from 1.
        note.row = int(where);
        note.x = a[where].x;
        note.y = a[where].y;
        note.text = QStringLiteral(
                        "the front moved up to %1 grid units from where %2 has it, the most "
                        "near this point (noted from %3 units on)")
                        .arg(QString::number(most, 'f', 1), name)
                        .arg(from);
        notes.push_back(std::move(note));
    }
    return notes;
}

}  // namespace FrontMoves
