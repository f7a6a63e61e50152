#include "frontline/LineSimplify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>

#include "frontline/PlaneDistance.h"

namespace LineSimplify {

namespace {

using PlaneDistance::toSegment;

// How far the stroke's points i..j lie from the segment between points i and j.
double stretchError(const std::vector<QPointF>& s, std::size_t i, std::size_t j) {
    double most = 0;
    for (std::size_t k = i + 1; k < j; ++k) {
        most = std::max(most, toSegment(s[k], s[i], s[j]));
    }
    return most;
}

// The stroke's points that a top-down split keeps when it stops at `count`: each time, the
// point farthest from the line so far is added; the stretches wait in a queue by how far their
// farthest point lies, so that each split looks only at the stretch it splits.
std::vector<QPointF> thinned(const std::vector<QPointF>& s, int count) {
    struct Stretch {
        std::size_t from, to, farthest;
        double away;
        bool operator<(const Stretch& other) const { return away < other.away; }
    };
    const auto stretch = [&](std::size_t from, std::size_t to) {
        Stretch out{from, to, from, 0};
        for (std::size_t k = from + 1; k < to; ++k) {
            if (const double d = toSegment(s[k], s[from], s[to]); d > out.away) {
                out.away = d;
                out.farthest = k;
            }
        }
        return out;
    };
    std::vector<bool> kept(s.size(), false);
    kept.front() = kept.back() = true;
    std::priority_queue<Stretch> waiting;
    waiting.push(stretch(0, s.size() - 1));
    for (int n = 2; n < count && !waiting.empty() && waiting.top().away > 0; ++n) {
        const Stretch split = waiting.top();
        waiting.pop();
        kept[split.farthest] = true;
        waiting.push(stretch(split.from, split.farthest));
        waiting.push(stretch(split.farthest, split.to));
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

namespace {

struct Chosen {
    std::vector<QPointF> searched;  // the stroke, thinned where it is long
    std::vector<std::size_t> kept;  // of those, the points the line goes through
};

Chosen choose(const std::vector<QPointF>& stroke, int budget) {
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
    // The fewest points that come within kNoGain of the least error.
    double least = none;
    for (std::size_t c = 1; c <= most; ++c) {
        least = std::min(least, best[c][n - 1]);
    }
    std::size_t segments = 1;
    while (best[segments][n - 1] > least + kNoGain) {
        ++segments;
    }
    std::vector<std::size_t> kept{n - 1};
    for (std::size_t c = segments, j = n - 1; c > 0; --c) {
        j = from[c][j];
        kept.push_back(j);
    }
    std::reverse(kept.begin(), kept.end());
    return {s, kept};
}

// How far the stroke's points between the kept points around point k lie from the two segments
// that meet at k, with point k at `at`.
double around(const Chosen& chosen, const std::vector<QPointF>& points, std::size_t k, QPointF at) {
    const std::vector<QPointF>& s = chosen.searched;
    double most = 0;
    for (std::size_t j = chosen.kept[k - 1]; j <= chosen.kept[k + 1]; ++j) {
        most = std::max(
            most, std::min(toSegment(s[j], points[k - 1], at), toSegment(s[j], at, points[k + 1])));
    }
    return most;
}

// Each point between the ends moved, a step in one of eight directions at a time, while that
// brings the stroke's points around it closer; the step halved when none does.
std::vector<QPointF> improved(const Chosen& chosen, std::vector<QPointF> points, double from) {
    constexpr double kFinest = 0.01;
    constexpr int kRounds = 200;
    static const std::array<QPointF, 8> directions{QPointF(1, 0),
                                                   QPointF(-1, 0),
                                                   QPointF(0, 1),
                                                   QPointF(0, -1),
                                                   QPointF(M_SQRT1_2, M_SQRT1_2),
                                                   QPointF(-M_SQRT1_2, M_SQRT1_2),
                                                   QPointF(M_SQRT1_2, -M_SQRT1_2),
                                                   QPointF(-M_SQRT1_2, -M_SQRT1_2)};
    double step = from / 2;
    for (int round = 0; round < kRounds && step >= kFinest; ++round) {
        bool moved = false;
        for (std::size_t k = 1; k + 1 < points.size(); ++k) {
            double best = around(chosen, points, k, points[k]);
            QPointF bestAt = points[k];
            for (const QPointF& d : directions) {
                const QPointF at = points[k] + step * d;
                if (const double e = around(chosen, points, k, at); e < best - 1e-12) {
                    best = e;
                    bestAt = at;
                }
            }
            moved = moved || bestAt != points[k];
            points[k] = bestAt;
        }
        if (!moved) {
            step /= 2;
        }
    }
    return points;
}

// The line through the points chosen, and how far the whole stroke lies from it.
Line through(const std::vector<QPointF>& stroke, const Chosen& chosen) {
    std::vector<QPointF> points;
    for (const std::size_t k : chosen.kept) {
        points.push_back(chosen.searched[k]);
    }
    const double away = distance(stroke, points);
    return {std::move(points), away};
}

}  // namespace

Line onStroke(const std::vector<QPointF>& stroke, int budget) {
    return stroke.size() <= 1 ? Line{stroke, 0} : through(stroke, choose(stroke, budget));
}

Line simplify(const std::vector<QPointF>& stroke, int budget) {
    if (stroke.size() <= 1) {
        return {stroke, 0};
    }
    const Chosen chosen = choose(stroke, budget);
    Line line = through(stroke, chosen);
    std::vector<QPointF> better = improved(chosen, line.points, line.distance);
    // Measured against the whole stroke, not the points searched: kept only where it gains.
    const double after = distance(stroke, better);
    return after < line.distance ? Line{std::move(better), after} : line;
}

}  // namespace LineSimplify
