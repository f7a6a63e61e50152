#pragma once

#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the numbers of a line's points go on the map, in pixels: each beside its point's handle,
// on the first side where it covers no number placed before it, no handle and nothing else kept
// clear. Where every side is taken, as when the zoom puts points closer than a number is wide,
// the number is left out; the point's tooltip and the status bar still name it.
namespace LabelPlacement {

enum class Side { NorthEast, SouthEast, NorthWest, SouthWest, East, West, North, South, None };

// Where a label of `size` lies against its point on `side`, beside a square handle `handle`
// pixels wide: the label's top left corner.
QPointF offsetOf(Side side, QSizeF size, double handle);

// The side of each label, in the order given (the points' rows): the labels' points and sizes in
// pixels, the handles at every point `handle` pixels wide, and `clear` what else none may cover.
std::vector<Side> place(const std::vector<QPointF>& points, const std::vector<QSizeF>& sizes,
                        double handle, const std::vector<QRectF>& clear);

}  // namespace LabelPlacement
