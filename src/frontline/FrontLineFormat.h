#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "frontline/FrontLineRecord.h"
#include "frontline/FrontLineTable.h"
#include "frontline/Result.h"

// The record area of a front-line file: 20 lines of 30 records (FrontLineRecord) of 20 bytes.
namespace FrontLineFormat {

constexpr int kLines = 20;
constexpr int kRecordsPerLine = 30;
constexpr int kRecordsRead = 29;  // a reader never looks at record 29
constexpr int kRecordBytes = FrontLineRecord::kBytes;
constexpr int kLineBytes = kRecordsPerLine * kRecordBytes;
constexpr int kAreaBytes = kLines * kLineBytes;

// Where record r (0..29) of line L (0..19) begins in the record area.
constexpr int recordOffset(int line, int record) {
    return line * kLineBytes + record * kRecordBytes;
}

// What the progress bar shows once the first `records` records of an area have reached the file:
// the 1-based byte position of the next record (21 after the first, 12001 after the last).
constexpr int progressAfter(int records) {
    return records * kRecordBytes + 1;
}

// A table point whose coordinates cannot be written in file units.
struct UnsavablePoint {
    int lineSlot = 0;
    int pointSlot = 0;
    FrontPoint point;
    bool xOutOfRange = false;
    bool yOutOfRange = false;
    QString message() const;
};

// The 12000-byte record area written from lines 0..19 of the table. Fails with the first point
// of lines 0..19 (slots 0..29, in order) that the file cannot hold.
Result<QByteArray, UnsavablePoint> encode(const FrontLineTable& table);

// Reads lines 0..19 from the first kAreaBytes of area into a fresh table; every slot that no
// record fills stays empty and not visible. Fails when area is shorter than that.
Result<FrontLineTable> decode(QByteArrayView area);

// How many records a reader takes from each line: those before the first end record, at most
// 29. A point read at grid (0, 0) counts, though the editor shows it as a blank row.
std::array<int, kLines> pointsRead(QByteArrayView area);

// Why bytes do not look like a front-line file, or nothing when they do: a front-line file holds
// the whole record area, and every record that a reader takes in it, with the end record that
// stops a line, has bytes 8 to 15 all FF, as point and end records have. Bytes of any other kind
// pass that on 20 records or more by chance once in 2^1280.
std::optional<QString> whyNotAFrontLineFile(QByteArrayView bytes);

// The records that a reader takes from an area (each line's up to its end record, at most 29)
// and how many of them have bytes 8 to 15 other than all FF, as no point or end record has:
// the same judgement as whyNotAFrontLineFile's, counted.
struct RecordShapes {
    int read = 0;
    int odd = 0;
    // Most of them are neither points nor ends: the bytes are not a front-line file's.
    bool mostlyOdd() const { return read > 0 && odd * 2 > read; }
};
RecordShapes recordShapes(QByteArrayView area);

// "N of the M records read are neither points nor ends", for a file whose records are mostly
// odd, said alike by the editor and frntline check.
QString oddRecordsText(const RecordShapes& shapes);

// A load replaces lines 0..19 whole, every point slot of them, so that nothing of an earlier
// file or of earlier edits survives into the new one.
void replaceFileLines(FrontLineTable& target, const FrontLineTable& decoded);

}  // namespace FrontLineFormat
