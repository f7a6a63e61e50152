#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <QPointF>

#include "frontline/LineSimplify.h"

namespace {

double toSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double l2 = QPointF::dotProduct(d, d);
    const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / l2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The error the search minimises, worked out plainly: each stroke point against the segment of
// the line between the two kept points around it.
double stretchError(const std::vector<QPointF>& stroke, const std::vector<std::size_t>& kept) {
    double most = 0;
    for (std::size_t s = 1; s < kept.size(); ++s) {
        for (std::size_t k = kept[s - 1] + 1; k < kept[s]; ++k) {
            most = std::max(most, toSegment(stroke[k], stroke[kept[s - 1]], stroke[kept[s]]));
        }
    }
    return most;
}

// The least of that error over every choice of at most `budget` points, first and last kept.
double bruteForce(const std::vector<QPointF>& stroke, int budget) {
    const std::size_t inner = stroke.size() - 2;
    double least = std::numeric_limits<double>::infinity();
    for (unsigned mask = 0; mask < (1u << inner); ++mask) {
        if (std::popcount(mask) + 2 > budget) {
            continue;
        }
        std::vector<std::size_t> kept{0};
        for (std::size_t k = 0; k < inner; ++k) {
            if (mask >> k & 1u) {
                kept.push_back(k + 1);
            }
        }
        kept.push_back(stroke.size() - 1);
        least = std::min(least, stretchError(stroke, kept));
    }
    return least;
}

}  // namespace

TEST(LineSimplify, KeepsTheLineClosestToTheStrokeThatTheBudgetAllows) {
    // A straight stroke is its two ends; a corner keeps its corner.
    std::vector<QPointF> straight;
    for (int i = 0; i <= 50; ++i) {
        straight.emplace_back(10 + i, 20 + 0.5 * i);
    }
    const LineSimplify::Line two = LineSimplify::simplify(straight, 29);
    EXPECT_EQ(two.points, (std::vector<QPointF>{{10, 20}, {60, 45}}));
    EXPECT_LT(two.distance, 1e-9);
    std::vector<QPointF> corner;
    for (int i = 0; i <= 40; ++i) {
        corner.emplace_back(i, i % 2 == 0 ? 0.1 : -0.1);
    }
    for (int i = 1; i <= 40; ++i) {
        corner.emplace_back(40 + (i % 2 == 0 ? 0.1 : -0.1), i);
    }
    const LineSimplify::Line bent = LineSimplify::simplify(corner, 3);
    ASSERT_EQ(bent.points.size(), 3U);
    EXPECT_NEAR(bent.points[1].x(), 40, 0.2);
    EXPECT_NEAR(bent.points[1].y(), 0, 0.2);
    EXPECT_LT(bent.distance, 0.25);
    EXPECT_EQ(LineSimplify::simplify({{3, 4}}, 29).points, (std::vector<QPointF>{{3, 4}}));

    // Against every choice of points, on small random strokes: the least error there is (or
    // within kNoGain of it, with fewer points), and
    // never more points than the budget; more points never lie farther.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 100);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<QPointF> stroke;
        const int n = 3 + round % 8;
        for (int i = 0; i < n; ++i) {
            stroke.emplace_back(at(random), at(random));
        }
        double before = std::numeric_limits<double>::infinity();
        for (int budget = 2; budget <= n; ++budget) {
            const LineSimplify::Line line = LineSimplify::onStroke(stroke, budget);
            ASSERT_LE(int(line.points.size()), budget);
            EXPECT_EQ(line.points.front(), stroke.front());
            EXPECT_EQ(line.points.back(), stroke.back());
            std::vector<std::size_t> kept;
            for (const QPointF& p : line.points) {
                kept.push_back(
                    std::size_t(std::find(stroke.begin(), stroke.end(), p) - stroke.begin()));
            }
            ASSERT_TRUE(std::is_sorted(kept.begin(), kept.end()));
            const double found = stretchError(stroke, kept);
            const double least = bruteForce(stroke, budget);
            EXPECT_GE(found, least - 1e-9);
            EXPECT_LE(found, least + LineSimplify::kNoGain + 1e-9);
            EXPECT_LE(line.distance, found + 1e-9);
            EXPECT_NEAR(line.distance, LineSimplify::distance(stroke, line.points), 1e-12);
            EXPECT_LE(found, before + LineSimplify::kNoGain + 1e-9);
            before = found;
            // Let leave the stroke, the points lie no farther, the ends where they were.
            const LineSimplify::Line free = LineSimplify::simplify(stroke, budget);
            ASSERT_LE(int(free.points.size()), budget);
            EXPECT_EQ(free.points.front(), stroke.front());
            EXPECT_EQ(free.points.back(), stroke.back());
            EXPECT_LE(free.distance, line.distance + 1e-9);
            EXPECT_NEAR(free.distance, LineSimplify::distance(stroke, free.points), 1e-12);
        }
    }
    // A bend's middle point moved out past the bend: an arc of 60 degrees as three points lies
    // 2.3355 from it at best (the middle point 2.45 outside the arc, found by a search along
    // the axis), not the 3.41 of its own points.
    std::vector<QPointF> arc;
    for (int i = 0; i <= 60; ++i) {
        const double a = (i - 30) * std::numbers::pi / 180;
        arc.emplace_back(100 * std::cos(a), 100 * std::sin(a));
    }
    const double onArc = LineSimplify::onStroke(arc, 3).distance;
    EXPECT_NEAR(onArc, 100 * (1 - std::cos(std::numbers::pi / 12)), 0.05);
    EXPECT_NEAR(LineSimplify::simplify(arc, 3).distance, 2.3355, 0.005);
    // A long stroke is thinned first, and still lies close: a circle of 2000 points as 29.
    std::vector<QPointF> circle;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * std::numbers::pi * i / 1999;
        circle.emplace_back(320 + 100 * std::cos(a), 160 + 100 * std::sin(a));
    }
    const LineSimplify::Line round = LineSimplify::simplify(circle, 29);
    EXPECT_LE(round.points.size(), 29U);
    // 28 equal chords of a circle of radius 100 lie 100 (1 - cos(pi / 28)) = 0.63 from it.
    EXPECT_LT(round.distance, 1.5);
}
