#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

// A three-way merge of front-line files, record by record: a record changed on one side only
// takes that side, one changed on both sides to the same bytes takes them, and one changed on
// both sides differently is a conflict that keeps ours. The bytes after the record area are
// merged by the same rule as one piece; so is the whole file when any of the three is not a
// front-line file.
namespace RecordMerge {

struct Conflict {
    enum class Where { Record, AfterArea, WholeFile };
    Where where = Where::Record;
    int line = 0;    // 0..19, of a record
    int record = 0;  // 0..29
    QByteArray base, ours, theirs;

    // "line 3, row 07: base (120, 40) visible, ours (124, 40), theirs (130, 40)"
    QString text() const;
};

struct Outcome {
    QByteArray merged;  // ours, with what theirs changed and ours did not
    std::vector<Conflict> conflicts;
};

Outcome merge(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs);

// What a 20-byte record holds, as a reader takes it, for a message: "(120, 40) visible",
// "the end of the line", "empty", or its bytes in hexadecimal.
QString describeRecord(const QByteArray& record);

}  // namespace RecordMerge
