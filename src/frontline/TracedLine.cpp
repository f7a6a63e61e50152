/*
 * Reduces a front to at most `budget` points at whole grid units. The distance is measured from
 * the rounded points, so the figure in `summary` includes what rounding costs.
 */
#include "frontline/TracedLine.h"

#include <algorithm>
#include <cmath>

#include "frontline/LineSimplify.h"

namespace TracedLine {

PointEdit::LinePoints Line::points() const {
    PointEdit::LinePoints out{};
    for (std::size_t i = 0; i < places.size() && i < out.size(); ++i) {
        out.at(i) = FrontPoint{qint16(places[i].x()), qint16(places[i].y()), 1};
    }
    return out;
}

QString Line::summary() const {
    const QString text = QStringLiteral("%1 points, within %2 map units")
                             .arg(places.size())
                             .arg(QString::number(distance, 'f', 1));
    return int(places.size()) < budget
               ? text + QStringLiteral(" (%1 allowed; more lie no closer)").arg(budget)
               : text;
}

Line of(const std::vector<QPointF>& front, int budget) {
    // A budget of 1 becomes 2 and one of 100 becomes 29; the clamped value is stored, so `summary`
    // compares with the limit really used.
    budget = std::clamp(budget, kFewest, kMost);
    const LineSimplify::Line simple = LineSimplify::simplify(front, budget);
    Line line;
    line.budget = budget;
    std::vector<QPointF> rounded;
    for (const QPointF& p : simple.points) {
        QPoint at(int(std::lround(p.x())), int(std::lround(p.y())));
        // Tested after rounding, since (0.4, -0.3) also lands on (0, 0), and before the duplicate
        // test, so a moved point next to a real (1, 0) merges with it.
        if (at.isNull()) {
            at = QPoint(1, 0);
        }
        if (line.places.empty() || line.places.back() != at) {
            line.places.push_back(at);
            rounded.emplace_back(at);
        }
    }
    line.distance = LineSimplify::distance(front, rounded);
    return line;
}

}  // namespace TracedLine
