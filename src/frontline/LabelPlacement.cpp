#include "frontline/LabelPlacement.h"

#include <array>
#include <cstddef>

namespace LabelPlacement {

namespace {

// The sides tried in turn: above and right first, where a number has always stood, then the
// other corners, then straight beside, above and below.
constexpr std::array kSides{Side::NorthEast, Side::SouthEast, Side::NorthWest, Side::SouthWest,
                            Side::East,      Side::West,      Side::North,     Side::South};

constexpr double kGap = 2;  // between a number and its handle

}  // namespace

QPointF offsetOf(Side side, QSizeF size, double handle) {
    const double half = handle / 2;
    const double w = size.width();
    const double h = size.height();
    // At a corner the number leans over the handle's side a little, as text beside a dot does.
    const double right = half + kGap;
    const double left = -half - kGap - w;
    const double above = -(half - kGap) - h;
    const double below = half - kGap;
    switch (side) {
        case Side::NorthEast:
            return {right, above};
        case Side::SouthEast:
            return {right, below};
        case Side::NorthWest:
            return {left, above};
        case Side::SouthWest:
            return {left, below};
        case Side::East:
            return {right + 1, -h / 2};
        case Side::West:
            return {left - 1, -h / 2};
        case Side::North:
            return {-w / 2, -half - kGap - h};
        case Side::South:
            return {-w / 2, half + kGap};
        case Side::None:
            break;
    }
    return {};
}

std::vector<Side> place(const std::vector<QPointF>& points, const std::vector<QSizeF>& sizes,
                        double handle, const std::vector<QRectF>& clear) {
    std::vector<QRectF> taken = clear;
    taken.reserve(clear.size() + 2 * points.size());
    const QSizeF square(handle, handle);
    for (const QPointF& p : points) {
        taken.emplace_back(p - QPointF(handle / 2, handle / 2), square);
    }
    std::vector<Side> sides(points.size(), Side::None);
    for (std::size_t i = 0; i < points.size() && i < sizes.size(); ++i) {
        for (const Side side : kSides) {
            const QRectF at(points[i] + offsetOf(side, sizes[i], handle), sizes[i]);
            bool free = true;
            for (const QRectF& r : taken) {
                if (r.intersects(at)) {
                    free = false;
                    break;
                }
            }
            if (free) {
                sides[i] = side;
                taken.push_back(at);
                break;
            }
        }
    }
    return sides;
}

}  // namespace LabelPlacement
