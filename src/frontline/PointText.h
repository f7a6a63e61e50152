#pragma once

#include <vector>

#include <QString>

#include "frontline/FrontPoint.h"
#include "frontline/PointGrid.h"
#include "frontline/Result.h"

// A line's points as text for the clipboard: one "x,y,visible" a line (visible 1 or 0), and
// back; the JSON that `frntline dump --json` prints for one line is read too.
namespace PointText {

// The rows that hold a point, in order.
QString format(const PointGrid& grid);

// At most 29 points, whole numbers; a refusal says which line of the text and why.
Result<std::vector<FrontPoint>> parse(const QString& text);

}  // namespace PointText
