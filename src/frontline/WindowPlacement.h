#pragma once

#include <QRect>
#include <QSize>

// Where a new window goes beside another, on a screen's available area.
namespace WindowPlacement {

// The frame of a window of `size` beside `beside` (both frames): to its right when the screen
// has room there, else to its left, else narrowed to the side with more room when that leaves
// it at least `narrowest` wide, else on that side, moved as little as needed to lie within
// `screen`; at the same top, moved down or up only to fit. A frame larger than the screen is
// made as large as the screen.
QRect beside(const QRect& beside, QSize size, const QRect& screen, int narrowest);

}  // namespace WindowPlacement
