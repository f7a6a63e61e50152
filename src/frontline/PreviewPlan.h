#pragma once

#include <vector>

#include <QString>

#include "frontline/NumberText.h"
#include "frontline/PointGrid.h"

// Which segments the preview draws for a grid, in twips of the preview window.
namespace PreviewPlan {

struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

// A grid text as a twips coordinate: value * 10 + 10, rounded with halves to even. Computed
// wide, so values far outside the map area still give their true place.
Result<int, NumberText::Failure> toTwips(const QString& text);

// The segment from row k - 1 to row k, for k = 1..28 in order, when x(k) is not empty and
// showAll, visible(k - 1) or visible(k) is set. A segment with an end whose texts do not
// convert (the blank row in front of a filled one) is left out; the others are still drawn.
std::vector<Segment> segments(const PointGrid& grid, bool showAll);

}  // namespace PreviewPlan
