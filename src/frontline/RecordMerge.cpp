/*
 * Merges three versions of a file by cutting them into matching pieces and putting each piece
 * through the same rule, pick. The chosen pieces are appended in file order, so the merged bytes
 * are complete even when there are conflicts, which are listed beside them with all three
 * versions. Conflict::text later turns such an entry into a message, using describeRecord for
 * records and sizeAndStart for larger pieces.
 */
#include "frontline/RecordMerge.h"

#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineRecord.h"
#include "frontline/PointGrid.h"
#include "frontline/UnitConversion.h"

namespace RecordMerge {

namespace F = FrontLineFormat;

namespace {

struct Pick {
    QByteArray bytes;
    bool conflict = false;
};

// The three-way rule for one piece.
Pick pick(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs) {
    if (ours == theirs || theirs == base) {
        return {ours, false};
    }
    if (ours == base) {
        return {theirs, false};
    }
    return {ours, true};
}

QString hex(const QByteArray& bytes) {
    return QStringLiteral("[%1]").arg(QString::fromLatin1(bytes.toHex(' ').toUpper()));
}

// Shows at most 8 bytes, since the piece may be a whole file.
QString sizeAndStart(const QByteArray& bytes) {
    return bytes.isEmpty()
               ? QStringLiteral("no bytes")
               : QStringLiteral("%1 bytes beginning %2").arg(bytes.size()).arg(hex(bytes.left(8)));
}

}  // namespace

QString describeRecord(const QByteArray& record) {
    if (record.size() != F::kRecordBytes) {
        return hex(record);
    }
    const FrontLineRecord r = FrontLineRecord::read(record.constData());
    // Tested before the other forms, so that a blank record is called empty and not taken for an
    // end or a point.
    if (r == FrontLineRecord::blank()) {
        return QStringLiteral("empty");
    }
    if (r.isEnd() && r.fixedFieldsSet()) {
        return QStringLiteral("the end of the line");
    }
    // The short form tells only position and paint. A record with a low part set, unusual fixed
    // fields or another paint value is shown as bytes, so that the message does not hide the
    // difference.
    if (r.xLow() == 0 && r.yLow() == 0 && r.fixedFieldsSet() && (r.paint == 0 || r.paint == 1)) {
        return QStringLiteral("(%1, %2)%3")
            .arg(UnitConversion::FileToGridX(r.fileX()))
            .arg(UnitConversion::FileToGridY(r.fileY()))
            .arg(r.paint == 1 ? QStringLiteral(" visible") : QString());
    }
    return hex(record);
}

QString Conflict::text() const {
    switch (where) {
        case Where::Record:
            // `line` counts from 0 and is shown from 1. Records from kRecordsRead on have no grid
            // row, so they go by their number.
            return QStringLiteral("line %1, %2: base %3, ours %4, theirs %5")
                .arg(line + 1)
                .arg(record < F::kRecordsRead
                         ? QStringLiteral("row %1").arg(PointGrid::rowLabel(record))
                         : QStringLiteral("record %1 (never read)").arg(record))
                .arg(describeRecord(base), describeRecord(ours), describeRecord(theirs));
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
    // Record offsets mean something only if all three files have the format, so a single misfit
    // makes the whole file one piece.
    if (F::whyNotAFrontLineFile(base) || F::whyNotAFrontLineFile(ours) ||
        F::whyNotAFrontLineFile(theirs)) {
        const Pick whole = pick(base, ours, theirs);
        out.merged = whole.bytes;
        if (whole.conflict) {
            out.conflicts.push_back({Conflict::Where::WholeFile, 0, 0, base, ours, theirs});
        }
        return out;
    }
    // The result is the record area plus the tail of ours or theirs, so the longer of the two is
    // room enough.
    out.merged.reserve(std::max(ours.size(), theirs.size()));
    for (int line = 0; line < F::kLines; ++line) {
        for (int record = 0; record < F::kRecordsPerLine; ++record) {
            const int at = F::recordOffset(line, record);
            const QByteArray b = base.mid(at, F::kRecordBytes);
            const QByteArray o = ours.mid(at, F::kRecordBytes);
            const QByteArray t = theirs.mid(at, F::kRecordBytes);
            const Pick chosen = pick(b, o, t);
            // Appending works only while recordOffset counts up line by line without gaps;
            // otherwise records would land at other offsets than they came from.
            out.merged += chosen.bytes;
            if (chosen.conflict) {
                out.conflicts.push_back({Conflict::Where::Record, line, record, b, o, t});
            }
        }
    }
    // A file that ends with the area gives an empty piece here, which pick compares like any
    // other.
    const QByteArray b = base.mid(F::kAreaBytes);
    const QByteArray o = ours.mid(F::kAreaBytes);
    const QByteArray t = theirs.mid(F::kAreaBytes);
    const Pick tail = pick(b, o, t);
    out.merged += tail.bytes;
    if (tail.conflict) {
        out.conflicts.push_back({Conflict::Where::AfterArea, 0, 0, b, o, t});
    }
    return out;
}

}  // namespace RecordMerge
