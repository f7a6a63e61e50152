#pragma once

#include <functional>
#include <vector>

#include <QtGlobal>

// A three-way merge of one front line as a sequence of points, the way a text merge takes
// lines: from the base to each side, the stretches of points that side changed (moved,
// inserted, deleted, shown or hidden) are found; stretches that do not meet merge cleanly, the
// same change on both sides is taken once, and different changes to the same or touching
// stretches clash.
namespace LineMerge {

// A point as a reader takes it, in file units.
struct Point {
    qint16 fileX = 0;
    qint16 fileY = 0;
    bool visible = false;
    bool operator==(const Point&) const = default;
};
using Line = std::vector<Point>;

// Two sides that changed the same or touching stretches differently: the base's stretch
// [from, to) (empty for points inserted between base points) and what each side made of it.
struct Clash {
    int from = 0;
    int to = 0;
    Line base, ours, theirs;
    bool operator==(const Clash&) const = default;
};

struct Outcome {
    Line merged;  // the base with both sides' changes; meaningful only without clashes
    std::vector<Clash> clashes;
};

Outcome merge(const Line& base, const Line& ours, const Line& theirs);
// The same, each clash's place in `merged` taken by what `resolve` makes of it (the plain merge
// takes ours there); the clashes are listed all the same.
Outcome merge(const Line& base, const Line& ours, const Line& theirs,
              const std::function<Line(const Clash&)>& resolve);

// What changed from `a` to `b`, by the alignment the merge makes: each stretch of `a`,
// [aFrom, aTo), that became the stretch [bFrom, bTo) of `b`, in order, between the points the
// two keep alike (a longest common subsequence). A stretch of equal length is points moved
// (or shown, or hidden); the longer side's rest points inserted or deleted.
struct Change {
    int aFrom = 0;
    int aTo = 0;
    int bFrom = 0;
    int bTo = 0;
    bool operator==(const Change&) const = default;
};
std::vector<Change> changes(const Line& a, const Line& b);

}  // namespace LineMerge
