#pragma once

#include "map/LinesItem.h"
#include "map/MapItems.h"

// The lines of a reference scenario, under the scenario's own: drawn as the other lines are, in
// the reference's colour, and never hit by a click or a band.
class ReferenceLines : public LinesItem {
  public:
    enum { Type = MapItems::kReference };
    int type() const override { return Type; }
    explicit ReferenceLines(std::vector<Line> lines) : LinesItem(std::move(lines)) {
        setAcceptedMouseButtons(Qt::NoButton);
    }
};
