/*
 * Turns neighbouring rows of a point grid into line segments in window coordinates. segments walks
 * the rows once, holding the row before, and passes all four texts of a candidate pair through
 * toTwips.
 */
#include "frontline/PreviewPlan.h"

#include <algorithm>

#include "frontline/NumberText.h"

namespace PreviewPlan {

// "12.5" gives 135, and "0.05" gives 10.5, which rounds to the even 10. The clamp keeps the result
// near 1e9 at most, within int.
Result<int, NumberText::Failure> toTwips(const QString& text) {
    const Result<double, NumberText::Failure> value = NumberText::textToDouble(text);
    if (!value) {
        return failed(value.error());
    }
    // Typed texts have three characters and shown ones 16 bits, but keep far within int anyway.
    const double twips = NumberText::roundHalfEven(std::clamp(*value, -1e8, 1e8) * 10.0 + 10.0);
    return static_cast<int>(twips);
}

std::vector<Segment> segments(const PointGrid& grid, bool showAll) {
    std::vector<Segment> out;
    GridRow previous = grid.row(0);
    for (int k = 1; k < PointGrid::kRows; ++k) {
        const GridRow current = grid.row(k);
        if (!current.x.isEmpty() && (showAll || previous.visible || current.visible)) {
            const auto x1 = toTwips(previous.x);
            const auto y1 = toTwips(previous.y);
            const auto x2 = toTwips(current.x);
            const auto y2 = toTwips(current.y);
            if (x1 && y1 && x2 && y2) {
                out.push_back({*x1, *y1, *x2, *y2});
            }
        }
        // Moves on even when nothing was drawn, so a blank row breaks the line instead of being
        // bridged.
        previous = current;
    }
    return out;
}

}  // namespace PreviewPlan
