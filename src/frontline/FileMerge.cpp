/*
 * Merges three byte arrays into one, taking the bytes of whichever side changed a piece and
 * listing a conflict where both did. merge cuts the record area into lines and leaves each to
 * pick; only a line changed on both sides is turned into points, merged by LineMerge and, if the
 * result matches neither side, written afresh by lineOf. Conflict::text puts a conflict into
 * words. resolved runs merge first, then goes through the lines changed on both sides again with a
 * person's choices and overwrites those that clashed. It matches choices to clashes by position
 * alone, so both functions must visit the lines in the same order.
 */
#include "frontline/FileMerge.h"

#include <QStringList>

#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineRecord.h"
#include "frontline/PointGrid.h"
#include "frontline/UnitConversion.h"

namespace FileMerge {

namespace F = FrontLineFormat;

namespace {

// When bothChanged is set, bytes holds ours, and the caller has to merge further or report a
// conflict.
struct Pick {
    QByteArray bytes;
    bool bothChanged = false;
};

// The three-way rule for one piece of bytes.
Pick pick(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs) {
    // With base A, ours B and theirs A, only ours changed and B stays; the same change on both
    // sides also ends here and is no conflict.
    if (ours == theirs || theirs == base) {
        return {ours, false};
    }
    if (ours == base) {
        return {theirs, false};
    }
    return {ours, true};
}

// The points a reader takes from a line's 600 bytes.
LineMerge::Line pointsOf(const QByteArray& line) {
    // Only coordinates and visibility survive this step. Ignored bytes and records behind the end
    // are lost, which is why merge copies a side's own bytes wherever it can.
    LineMerge::Line points;
    for (int slot = 0; slot < F::kRecordsRead; ++slot) {
        const FrontLineRecord r = FrontLineRecord::read(line.constData() + slot * F::kRecordBytes);
        if (r.isEnd()) {
            break;
        }
        points.push_back({r.fileX(), r.fileY(), r.visible()});
    }
    return points;
}

// A line's 600 bytes as the writer writes them: the points, the end record, blank records.
QByteArray lineOf(const LineMerge::Line& points) {
    // The caller must pass at most kRecordsRead points: each takes one record and the end record
    // follows them, still inside the line's bytes. Slots after it stay zero.
    QByteArray line(F::kLineBytes, '\0');
    for (std::size_t i = 0; i < points.size(); ++i) {
        const LineMerge::Point& p = points[i];
        FrontLineRecord::point(p.fileX, p.fileY, p.visible ? 1 : 0)
            .write(line.data() + int(i) * F::kRecordBytes);
    }
    FrontLineRecord::end().write(line.data() + int(points.size()) * F::kRecordBytes);
    return line;
}

QString hex(const QByteArray& bytes) {
    return QStringLiteral("[%1]").arg(QString::fromLatin1(bytes.toHex(' ').toUpper()));
}

QString sizeAndStart(const QByteArray& bytes) {
    // Shows at most the first 8 bytes, so a long tail or a whole file still fits in one sentence.
    return bytes.isEmpty()
               ? QStringLiteral("no bytes")
               : QStringLiteral("%1 bytes beginning %2").arg(bytes.size()).arg(hex(bytes.left(8)));
}

// "(373,70) (380,75) visible", or "none".
QString pointsText(const LineMerge::Line& points) {
    if (points.empty()) {
        return QStringLiteral("none");
    }
    QStringList each;
    for (const LineMerge::Point& p : points) {
        // Points hold file units and are converted to grid units only for this text.
        each << QStringLiteral("(%1,%2)%3")
                    .arg(UnitConversion::FileToGridX(p.fileX))
                    .arg(UnitConversion::FileToGridY(p.fileY))
                    .arg(p.visible ? QStringLiteral(" visible") : QString());
    }
    return each.join(u' ');
}

// Where a stretch of the base line lies, counted as the grid counts points.
QString stretchText(const LineMerge::Clash& c) {
    // The stretch is half open: from 2, to 4 covers rows 2 and 3. An empty stretch, from equal to
    // to, is a place between points where something was put in, so it is named by its neighbour.
    const auto point = [](int i) { return PointGrid::rowLabel(i); };
    if (c.to - c.from == 1) {
        return QStringLiteral("point %1").arg(point(c.from));
    }
    if (c.to > c.from) {
        return QStringLiteral("points %1 to %2").arg(point(c.from), point(c.to - 1));
    }
    if (c.from == 0) {
        return QStringLiteral("before point 01");
    }
    return QStringLiteral("after point %1").arg(point(c.from - 1));
}

}  // namespace

QString Conflict::text() const {
    switch (where) {
        case Where::Points:
            return QStringLiteral("line %1, %2: ours %3; theirs %4; base %5")
                .arg(line + 1)
                .arg(stretchText(clash), pointsText(clash.ours), pointsText(clash.theirs),
                     pointsText(clash.base));
        case Where::TooManyPoints:
            return QStringLiteral(
                       "line %1: both sides' points together make %2, more than the %3 a line "
                       "holds")
                .arg(line + 1)
                .arg(points)
                .arg(F::kRecordsRead);
        case Where::AfterArea:
            return QStringLiteral("the bytes after the record area: base %1, ours %2, theirs %3")
                .arg(sizeAndStart(base), sizeAndStart(ours), sizeAndStart(theirs));
        case Where::WholeFile:
            break;
    }
    return QStringLiteral(
               "the whole file (not all three are front-line files): base %1, ours "
               "%2, theirs %3")
        .arg(sizeAndStart(base), sizeAndStart(ours), sizeAndStart(theirs));
}

Outcome merge(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs) {
    Outcome out;
    // One file of another kind is enough to give up on lines, since the record offsets would mean
    // nothing in it.
    if (F::whyNotAFrontLineFile(base) || F::whyNotAFrontLineFile(ours) ||
        F::whyNotAFrontLineFile(theirs)) {
        const Pick whole = pick(base, ours, theirs);
        out.merged = whole.bytes;
        if (whole.bothChanged) {
            out.conflicts.push_back({Conflict::Where::WholeFile, 0, {}, 0, base, ours, theirs});
        }
        return out;
    }
    out.merged.reserve(std::max(ours.size(), theirs.size()));
    for (int line = 0; line < F::kLines; ++line) {
        const int at = F::recordOffset(line, 0);
        const QByteArray b = base.mid(at, F::kLineBytes);
        const QByteArray o = ours.mid(at, F::kLineBytes);
        const QByteArray t = theirs.mid(at, F::kLineBytes);
        const Pick chosen = pick(b, o, t);
        if (!chosen.bothChanged) {
            out.merged += chosen.bytes;  // one side's line whole, records behind its end too
            continue;
        }
        const LineMerge::Line mine = pointsOf(o);
        const LineMerge::Line yours = pointsOf(t);
        const LineMerge::Outcome points = LineMerge::merge(pointsOf(b), mine, yours);
        for (const LineMerge::Clash& clash : points.clashes) {
            // A line with several clashes gives several conflicts, all with the same line number.
            // The choices given to resolved count these entries only, not those of the other
            // kinds.
            out.conflicts.push_back({Conflict::Where::Points, line, clash, 0, {}, {}, {}});
        }
        // Counted only when nothing clashed, so a line reports either its clashes or too many
        // points, not both.
        if (points.clashes.empty() && int(points.merged.size()) > F::kRecordsRead) {
            out.conflicts.push_back(
                {Conflict::Where::TooManyPoints, line, {}, int(points.merged.size()), {}, {}, {}});
        }
        // A clash keeps our line whole; a merge that comes to one side's points keeps that
        // side's bytes; anything else is written as the writer writes it.
        if (!points.clashes.empty() || int(points.merged.size()) > F::kRecordsRead ||
            points.merged == mine) {
            // Tested before theirs: when both sides have the same points and differ only in other
            // bytes, ours are kept.
            out.merged += o;
        } else if (points.merged == yours) {
            out.merged += t;
        } else {
            // Neither side has this list of points, so there are no bytes to copy, and records
            // behind the end on either side are dropped.
            out.merged += lineOf(points.merged);
        }
    }
    // For a file that ends with the record area this is empty, and an empty tail is compared like
    // any other: if only one side added bytes, they are taken.
    const QByteArray b = base.mid(F::kAreaBytes);
    const QByteArray o = ours.mid(F::kAreaBytes);
    const QByteArray t = theirs.mid(F::kAreaBytes);
    const Pick tail = pick(b, o, t);
    out.merged += tail.bytes;
    if (tail.bothChanged) {
        out.conflicts.push_back({Conflict::Where::AfterArea, 0, {}, 0, b, o, t});
    }
    return out;
}

bool bothCanBeTaken(const LineMerge::Clash& clash) {
    // A base stretch that is not empty was replaced by both sides, and taking both would put two
    // versions of the same points in the line.
    return clash.base.empty() && !clash.ours.empty() && !clash.theirs.empty();
}

Outcome resolved(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs,
                 const std::vector<Choice>& choices) {
    Outcome out = merge(base, ours, theirs);
    // A whole-file conflict is the only one in its list, so looking at the first is enough. There
    // are no lines to resolve then.
    if (out.conflicts.empty() || out.conflicts.front().where == Conflict::Where::WholeFile) {
        return out;
    }
    std::size_t k = 0;  // the conflicts' place, in merge's order
    for (int line = 0; line < F::kLines; ++line) {
        const int at = F::recordOffset(line, 0);
        const QByteArray o = ours.mid(at, F::kLineBytes);
        // The same test as in merge, so that k moves past the same clashes in the same order.
        if (!pick(base.mid(at, F::kLineBytes), o, theirs.mid(at, F::kLineBytes)).bothChanged) {
            continue;
        }
        const LineMerge::Outcome points = LineMerge::merge(
            pointsOf(base.mid(at, F::kLineBytes)), pointsOf(o),
            pointsOf(theirs.mid(at, F::kLineBytes)), [&](const LineMerge::Clash& clash) {
                const Choice choice = k < choices.size() ? choices[k] : Choice::Open;
                // Counted for Open too, or every later choice would slip to the wrong clash.
                ++k;
                switch (choice) {
                    case Choice::Theirs:
                        return clash.theirs;
                    case Choice::Both:
                        if (bothCanBeTaken(clash)) {
                            LineMerge::Line both = clash.ours;
                            both.insert(both.end(), clash.theirs.begin(), clash.theirs.end());
                            return both;
                        }
                        // Both, where it cannot be taken, falls back to ours.
                        break;
                    case Choice::Open:
                    case Choice::Ours:
                    case Choice::ByHand:
                        break;
                }
                return clash.ours;
            });
        // Lines without a clash were already settled by merge. One whose choices make it too long
        // keeps the bytes merge gave it, which are ours.
        if (int(points.merged.size()) <= F::kRecordsRead && !points.clashes.empty()) {
            // The new line is as long as the old one, so the offsets of later lines still hold.
            out.merged.replace(at, F::kLineBytes, lineOf(points.merged));
        }
    }
    // The conflicts are still merge's full list, including those a choice has settled.
    return out;
}

}  // namespace FileMerge
