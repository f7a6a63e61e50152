/*
 * Answers two questions about a reference: which of its lines is drawn nearest to a place,
 * measured on the drawn paths, and which stretch of a line's points lies in an area, read from the
 * table.
 */
#include "map/ReferenceLines.h"

#include <algorithm>
#include <limits>

#include <QLineF>

#include "frontline/PlaneDistance.h"

namespace {

double distance(QPointF p, QLineF segment) {
    return PlaneDistance::toSegment(p, segment.p1(), segment.p2());
}

// The segments of a path made of moves and lines.
double distance(QPointF p, const QPainterPath& path) {
    // Infinity stays when the path has no line element, so an empty path never comes within reach.
    double best = std::numeric_limits<double>::infinity();
    QPointF from;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isLineTo()) {
            best = std::min(best, distance(p, QLineF(from, QPointF(e.x, e.y))));
        }
        from = QPointF(e.x, e.y);
    }
    return best;
}

}  // namespace

// A line exactly at `reach` counts, and of two equally near the later one wins.
int ReferenceLines::lineNear(QPointF at, double reach) const {
    int nearest = 0;
    double best = reach;
    for (std::size_t i = 0; i < lines().size() && i < m_numbers.size(); ++i) {
        const double d = std::min(distance(at, lines()[i].solid), distance(at, lines()[i].dashed));
        if (d <= best) {
            best = d;
            nearest = m_numbers[i];
        }
    }
    return nearest;
}

// Only the ends of the range are tested: with rows 2 and 5 inside and 3 and 4 outside, the result
// is still (2, 5). The line ends at its first empty point.
std::optional<std::pair<int, int>> ReferenceLines::pointsIn(int n, const QRectF& area) const {
    if (n < 1 || n > 20) {
        return std::nullopt;
    }
    std::optional<std::pair<int, int>> rows;
    for (int row = 0; row < 29 && !m_table.at(n - 1, row).isEmpty(); ++row) {
        const FrontPoint& p = m_table.at(n - 1, row);
        if (area.contains(QPointF(p.x, p.y))) {
            rows = rows ? std::pair(rows->first, row) : std::pair(row, row);
        }
    }
    return rows;
}
