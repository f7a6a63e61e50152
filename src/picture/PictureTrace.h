#pragma once

#include <vector>

#include <QImage>
#include <QPointF>
#include <QTransform>

#include "frontline/Result.h"

// A front found in the map's picture, from two clicks in grid units: the boundary between two
// painted regions, or a line drawn on it. The picture is taken as it was read, `toGrid` placing
// its pixels' corners in grid units (PictureReader::toGrid); the front comes back in grid units,
// cut to the map area, many points long (LineSimplify makes a line of it).
namespace PictureTrace {

// A click inside one region and a click inside the other: their boundary, as far as both go
// (or to the map area's edge), from its end nearer the first click. Colours that belong to
// neither (a river, a label) are split between the regions where they are thin.
Result<std::vector<QPointF>> between(const QImage& image, const QTransform& toGrid, QPointF first,
                                     QPointF second);

// A click on a drawn line and a click further along it: the line between them, along its
// middle, across its gaps (dashes, a label over it) and past lines that cross it.
Result<std::vector<QPointF>> along(const QImage& image, const QTransform& toGrid, QPointF first,
                                   QPointF second);

// Whichever of the two the clicks ask for: the same colour at both is a drawn line's, two
// colours are two regions'.
Result<std::vector<QPointF>> either(const QImage& image, const QTransform& toGrid, QPointF first,
                                    QPointF second);

}  // namespace PictureTrace
