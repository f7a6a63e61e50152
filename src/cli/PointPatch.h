#pragma once

#include <QByteArray>
#include <QString>

#include "frontline/Result.h"

// A patch of a front-line file's record area: the points that changed, as a reader takes them
// (old and new; null for a point that is not there), then the records whose bytes still differ
// once those points are written as the writer writes them (a reader's view misses bytes it
// ignores and points behind a line's end). One change a line, so that patches diff well:
//
//   {"points": [
//     {"line": 3, "point": 7, "old": {"x": 120, "y": 40, "visible": true}, "new": null}],
//    "records": [
//     {"line": 1, "record": 1, "old": "00006cfd...", "new": "00006cfd..."}]}
//
// Applying the patch of A to B onto A gives B's record area exactly.
namespace PointPatch {

struct Made {
    QByteArray json;
    bool empty = true;  // the areas are the same
};

// Both areas hold at least 12000 bytes; only the first 12000 are compared.
Made make(const QByteArray& before, const QByteArray& after);

// FILE's record area with the patch applied. Refused, naming the first mismatch, when `area`
// does not hold a point's or a record's old value, when the patch would leave a gap in a line,
// or when a new point cannot be written; errors in the JSON name its line and column.
Result<QByteArray> apply(const QByteArray& patch, const QString& source, const QByteArray& area);

// Whether `area` already holds what the patch makes: every point and record as its new value
// (a patch applied once already).
bool alreadyHeld(const QByteArray& patch, const QByteArray& area);

}  // namespace PointPatch
