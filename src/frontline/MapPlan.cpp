#include "frontline/MapPlan.h"

#include "frontline/PreviewPlan.h"

namespace MapPlan {

namespace {

// A twips coordinate of the preview back in grid units: (twips - 10) / 10.
double gridOf(int twips) {
    return (twips - 10) / 10.0;
}

}  // namespace

Line of(const PointGrid& rows) {
    Line line;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        const GridRow row = rows.row(i);
        const auto x = PreviewPlan::toTwips(row.x);
        const auto y = PreviewPlan::toTwips(row.y);
        if (!row.x.isEmpty() && x && y) {
            line.points.push_back({i, QPointF(gridOf(*x), gridOf(*y)), row.visible});
        }
    }
    // Every segment the preview would draw with "Show all lines", each marked as it draws it
    // without.
    GridRow previous = rows.row(0);
    for (int k = 1; k < PointGrid::kRows; ++k) {
        const GridRow current = rows.row(k);
        const auto x1 = PreviewPlan::toTwips(previous.x);
        const auto y1 = PreviewPlan::toTwips(previous.y);
        const auto x2 = PreviewPlan::toTwips(current.x);
        const auto y2 = PreviewPlan::toTwips(current.y);
        if (!current.x.isEmpty() && x1 && y1 && x2 && y2) {
            line.segments.push_back({QPointF(gridOf(*x1), gridOf(*y1)),
                                     QPointF(gridOf(*x2), gridOf(*y2)),
                                     previous.visible || current.visible, k});
        }
        previous = current;
    }
    return line;
}

}  // namespace MapPlan
