/*
 * Counts the free columns on each side of the old window, picks a side and a width, then clamps
 * the frame to the screen.
 */
#include "frontline/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

QRect beside(const QRect& beside, QSize size, const QRect& screen, int narrowest) {
    QSize fitted = size.boundedTo(screen.size());
    const int right = screen.right() - beside.right();  // columns free on each side
    const int left = beside.left() - screen.left();
    const int more = std::max(right, left);
    // With 420 columns free on the right and 400 on the left, a frame 600 wide becomes 420 wide.
    if (more < fitted.width() && more >= narrowest) {
        fitted.setWidth(more);
    }
    int x = 0;
    if (right >= fitted.width()) {
        x = beside.right() + 1;
    } else if (left >= fitted.width()) {
        x = beside.left() - fitted.width();
    } else {
        x = right >= left ? beside.right() + 1 : beside.left() - fitted.width();
    }
    // The size was bounded to the screen's, so the upper limit cannot fall below the lower, which
    // std::clamp requires.
    x = std::clamp(x, screen.left(), screen.right() + 1 - fitted.width());
    const int y = std::clamp(beside.top(), screen.top(), screen.bottom() + 1 - fitted.height());
    return {QPoint(x, y), fitted};
}

}  // namespace WindowPlacement
