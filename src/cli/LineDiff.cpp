#include "cli/LineDiff.h"

#include <set>

#include "frontline/FileCheck.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineDump.h"
#include "frontline/PointGrid.h"

namespace LineDiff {

namespace {

namespace F = FrontLineFormat;
using LineDump::sameAsRead;
using LineDump::shown;

}  // namespace

QStringList differences(const QByteArray& before, const QByteArray& after, bool ignoredBytes) {
    const LineDump::ReadLines a = LineDump::read(before);
    const LineDump::ReadLines b = LineDump::read(after);
    QStringList out;
    for (int line = 0; line < F::kLines; ++line) {
        const int countA = a.count(line);
        const int countB = b.count(line);
        std::set<int> reported;
        for (int k = 0; k < std::max(countA, countB); ++k) {
            const QString at =
                QStringLiteral("line %1, point %2: ").arg(line + 1).arg(PointGrid::rowLabel(k));
            if (k >= countA) {
                out << at + QStringLiteral("added ") + shown(b.table.at(line, k));
            } else if (k >= countB) {
                out << at + QStringLiteral("removed ") + shown(a.table.at(line, k));
            } else if (!sameAsRead(a.table.at(line, k), b.table.at(line, k))) {
                out << at + shown(a.table.at(line, k)) + QStringLiteral(" -> ") +
                           shown(b.table.at(line, k));
            } else {
                continue;
            }
            reported.insert(k);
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
