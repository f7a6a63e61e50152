/*
 * Describes how two record areas differ, as a list of text lines. Both areas are decoded by
 * LineDump::read, then each line number is handled by itself: LineMerge aligns the two lists of
 * points, and each change it returns is written out as changed, inserted or deleted points. On
 * request, the raw bytes of the line's records are compared as well.
 */
#include "cli/LineDiff.h"

#include <algorithm>
#include <set>

#include "frontline/FileCheck.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineDump.h"
#include "frontline/LineMerge.h"
#include "frontline/PointGrid.h"

namespace LineDiff {

namespace {

namespace F = FrontLineFormat;
using LineDump::shown;

}  // namespace

// Both areas must be ones that LineDump::read can decode, since it does not test for failure.
QStringList differences(const QByteArray& before, const QByteArray& after, bool ignoredBytes) {
    const LineDump::ReadLines a = LineDump::read(before);
    const LineDump::ReadLines b = LineDump::read(after);
    QStringList out;
    for (int line = 0; line < F::kLines; ++line) {
        const auto place = [line](int k) {
            return QStringLiteral("line %1, point %2").arg(line + 1).arg(PointGrid::rowLabel(k));
        };
        // Aligned as the merge aligns the two lines: a point put in or taken out is said as
        // such, and the points after it are not all changed.
        const LineMerge::Line pointsA = LineDump::pointsToAlign(a, line);
        const LineMerge::Line pointsB = LineDump::pointsToAlign(b, line);
        std::set<int> reported;  // records of either file named
        for (const LineMerge::Change& c : LineMerge::changes(pointsA, pointsB)) {
            // The ranges exclude their ends and may differ in length. They are paired from the
            // front, and what is left over was inserted or deleted: 3..5 in a against 3..6 in b
            // gives the pairs 3-3 and 4-4, then 5 as inserted.
            const int paired = std::min(c.aTo - c.aFrom, c.bTo - c.bFrom);
            for (int k = 0; k < paired; ++k) {
                const int i = c.aFrom + k;
                const int j = c.bFrom + k;
                out << place(j) +
                           (i != j
                                ? QStringLiteral(" (point %1 before)").arg(PointGrid::rowLabel(i))
                                : QString()) +
                           QStringLiteral(": ") + shown(a.table.at(line, i)) +
                           QStringLiteral(" -> ") + shown(b.table.at(line, j));
                reported.insert(i);
                reported.insert(j);
            }
            // At most one of this loop and the next has anything to do, because paired is the
            // length of the shorter range.
            for (int j = c.bFrom + paired; j < c.bTo; ++j) {
                out << place(j) + QStringLiteral(": inserted ") + shown(b.table.at(line, j));
                reported.insert(j);
            }
            for (int i = c.aFrom + paired; i < c.aTo; ++i) {
                out << place(i) + QStringLiteral(": deleted ") + shown(a.table.at(line, i));
                reported.insert(i);
            }
        }
        if (!ignoredBytes) {
            continue;
        }
        for (int r = 0; r < F::kRecordsPerLine; ++r) {
            const int offset = F::recordOffset(line, r);
            const QByteArray recordA = before.mid(offset, F::kRecordBytes);
            const QByteArray recordB = after.mid(offset, F::kRecordBytes);
            if (recordA != recordB && !reported.count(r)) {
                out << QStringLiteral("%1: bytes that a reader ignores differ: [%2] -> [%3]")
                           .arg(FileCheck::recordPlace(line, r), FileCheck::hexBytes(recordA),
                                FileCheck::hexBytes(recordB));
            }
        }
    }
    return out;
}

}  // namespace LineDiff
