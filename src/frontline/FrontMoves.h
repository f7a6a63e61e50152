#pragma once

#include <vector>

#include <QString>

#include "frontline/CheckFinding.h"
#include "frontline/FrontLineTable.h"

// How far each front moved from one scenario to the next: the notes a designer reads to see
// which fronts changed and where, before they judge whether that was meant.
namespace FrontMoves {

// A note for each of lines 1..20 of `now` that lies more than `from` grid units away from the
// same line of `before` somewhere along it: the largest distance between the two lines (a
// point of either to the nearest place on the other), at the point of `now` nearest to it. A
// line that one of the two has no point of is no move. `name` names `before` in the text.
std::vector<CheckFinding> of(const FrontLineTable& before, const FrontLineTable& now, int from,
                             const QString& name);

}  // namespace FrontMoves
