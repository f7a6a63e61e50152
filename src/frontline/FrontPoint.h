#pragma once

#include <QtGlobal>

// One point of a front line, in grid units. A point whose x and y are both 0 is empty: it ends
// a line in the file, so grid (0, 0) can never be stored.
struct FrontPoint {
    qint16 x = 0;
    qint16 y = 0;
    qint16 paint = 0;  // visible flag: 1 visible, 0 not

    bool isEmpty() const { return x == 0 && y == 0; }
    bool operator==(const FrontPoint&) const = default;
};
