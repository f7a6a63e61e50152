#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/LineMerge.h"

// What the target program reads from a front-line file, as text.
namespace LineDump {

// The lines as a reader takes them from a record area: each line's points are the records
// before its end record, a point at grid (0, 0) included.
struct ReadLines {
    FrontLineTable table;
    std::array<int, 20> counts{};
    int count(int lineSlot) const { return counts.at(lineSlot); }
};
ReadLines read(const QByteArray& area);  // area holds at least 12000 bytes

// Whether two points read the same: x, y, and visible or not (a paint field other than 1 reads
// as not visible).
bool sameAsRead(const FrontPoint& a, const FrontPoint& b);

// Line `slot`'s points as a reader takes them, to be aligned as the merge aligns them.
LineMerge::Line pointsToAlign(const ReadLines& lines, int slot);

// A point as a message shows it: "(120, 40) visible" or "(124, 40)".
QString shown(const FrontPoint& p);

// One block per line that has points: "line N", then one row per point with its row number,
// grid x, grid y and "visible" or "-". Meant for diff.
QString text(const ReadLines& lines);

// {"lines":[{"line":1,"points":[{"x":10,"y":20,"visible":true}]}, ... ,{"line":20,"points":[]}]}
// always all 20 lines, in order, keys in the order x, y, visible. Indented, one point a line, so
// that a changed point is one changed line in a diff; or all on one line.
enum class JsonForm { Indented, Compact };
QString json(const ReadLines& lines, JsonForm form = JsonForm::Indented);

}  // namespace LineDump
