#include "frontline/LineSimplify.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LineSimplify {

namespace {

double toSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * d;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// How far the stroke's points i..j lie from the segment between points i and j.
double stretchError(const std::vector<QPointF>& s, std::size_t i, std::size_t j) {
    double most = 0;
    for (std::size_t k = i + 1; k < j; ++k) {
        most = std::max(most, toSegment(s[k], s[i], s[j]));
    }
    return most;
}

// The stroke's points that a top-down split keeps when it stops at `count`: each time, the
// point farthest from the line so far is added.
std::vector<QPointF> thinned(const std::vector<QPointF>& s, int count) {
    std::vector<bool> kept(s.size(), false);
    kept.front() = kept.back() = true;
    for (int n = 2; n < count; ++n) {
        double most = -1;
        std::size_t at = 0;
        std::size_t from = 0;
        for (std::size_t to = 1; to < s.size(); ++to) {
            if (!kept[to]) {
                continue;
            }
            for (std::size_t k = from + 1; k < to; ++k) {
                if (const double d = toSegment(s[k], s[from], s[to]); d > most) {
                    most = d;
                    at = k;
                }
            }
            from = to;
        }
        if (most <= 0) {
            break;
        }
        kept[at] = true;
    }
    std::vector<QPointF> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (kept[i]) {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

double distance(const std::vector<QPointF>& stroke, const std::vector<QPointF>& points) {
    double most = 0;
    for (const QPointF& p : stroke) {
        double nearest = points.size() == 1
                             ? std::hypot(p.x() - points[0].x(), p.y() - points[0].y())
                             : std::numeric_limits<double>::infinity();
        for (std::size_t i = 1; i < points.size(); ++i) {
            nearest = std::min(nearest, toSegment(p, points[i - 1], points[i]));
        }
        most = std::max(most, nearest);
    }
    return most;
}

Line simplify(const std::vector<QPointF>& stroke, int budget) {
    if (stroke.size() <= 1) {
        return {stroke, 0};
    }
    budget = std::max(budget, 2);
    const std::vector<QPointF> s =
        int(stroke.size()) > kSearched ? thinned(stroke, kSearched) : stroke;
    const std::size_t n = s.size();
    // error[i][j]: the stretch from point i to point j as one segment.
    std::vector<std::vector<double>> error(n, std::vector<double>(n, 0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            error[i][j] = stretchError(s, i, j);
        }
    }
    // best[c][j]: the least largest error of a line from point 0 to point j through c + 1
    // points; from[c][j] the point before j on it.
    const double none = std::numeric_limits<double>::infinity();
    const std::size_t most = std::min<std::size_t>(std::size_t(budget), n) - 1;
    std::vector<std::vector<double>> best(most + 1, std::vector<double>(n, none));
    std::vector<std::vector<std::size_t>> from(most + 1, std::vector<std::size_t>(n, 0));
    best[0][0] = 0;
    for (std::size_t c = 1; c <= most; ++c) {
        for (std::size_t j = 1; j < n; ++j) {
            for (std::size_t i = c - 1; i < j; ++i) {
                const double e = std::max(best[c - 1][i], error[i][j]);
                if (e < best[c][j]) {
                    best[c][j] = e;
                    from[c][j] = i;
                }
            }
        }
    }
    // The fewest points that reach the least error.
    std::size_t segments = 1;
    for (std::size_t c = 1; c <= most; ++c) {
        if (best[c][n - 1] < best[segments][n - 1]) {
            segments = c;
        }
    }
    std::vector<QPointF> points{s[n - 1]};
    for (std::size_t c = segments, j = n - 1; c > 0; --c) {
        j = from[c][j];
        points.push_back(s[j]);
    }
    std::reverse(points.begin(), points.end());
    return {points, distance(stroke, points)};
}

}  // namespace LineSimplify
