#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "frontline/LineMerge.h"

// A three-way merge of front-line files, line by line: a line that one side changed takes that
// side's 600 bytes whole, the same change on both sides is taken once, and a line both sides
// changed is merged as a sequence of points (LineMerge) and written as the writer writes it;
// where the two clash, the line keeps ours whole. The bytes after the record area are merged as
// one piece by the same rule as a line's bytes; so is the whole file when any of the three is
// not a front-line file.
namespace FileMerge {

struct Conflict {
    enum class Where { Points, TooManyPoints, AfterArea, WholeFile };
    Where where = Where::Points;
    int line = 0;                   // 0..19, of a line
    LineMerge::Clash clash;         // Points: the stretch and what each side made of it
    int points = 0;                 // TooManyPoints: how many the merged line would hold
    QByteArray base, ours, theirs;  // AfterArea and WholeFile

    // "line 1, points 03 to 04: ours (373,70); theirs (372,71); base (372,70)"
    QString text() const;
};

struct Outcome {
    QByteArray merged;  // ours, with what theirs changed and ours did not
    std::vector<Conflict> conflicts;
};

Outcome merge(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs);

// What a person chose for a conflict of points: left as the merge leaves it (ours there, the
// rest of the line merged), ours, theirs, or both sides' points in order (for points that
// both put in at the same place, where neither replaced any of the base's).
enum class Choice {
    Open,
    Ours,
    Theirs,
    Both,
    ByHand  // edited on the map and marked done: resolved as ours until then
};
bool bothCanBeTaken(const LineMerge::Clash& clash);

// The lines as the merge window shows them: every line merged as a sequence of points where
// both sides changed it, each conflict of points resolved as `choices` says (one for each
// conflict of points, in the order merge lists them; Open where there are fewer). A line that
// would hold more points than a line can is left at ours.
Outcome resolved(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs,
                 const std::vector<Choice>& choices);

}  // namespace FileMerge
