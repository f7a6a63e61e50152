#include "frontline/FrontLineFormat.h"

#include <algorithm>

#include "frontline/FrontLineRecord.h"
#include "frontline/PointGrid.h"
#include "frontline/UnitConversion.h"

namespace FrontLineFormat {

namespace {

FrontLineRecord recordAt(QByteArrayView area, int line, int record) {
    return FrontLineRecord::read(area.data() + recordOffset(line, record));
}

}  // namespace

QString UnsavablePoint::message() const {
    QString problem;
    if (xOutOfRange) {
        problem = QStringLiteral("X %1 is outside %2 to %3")
                      .arg(point.x)
                      .arg(UnitConversion::kMinGridXToFile)
                      .arg(UnitConversion::kMaxGridXToFile);
    }
    if (yOutOfRange) {
        if (!problem.isEmpty()) {
            problem += QStringLiteral(" and ");
        }
        problem += QStringLiteral("Y %1 is outside %2 to %3")
                       .arg(point.y)
                       .arg(UnitConversion::kMinGridYToFile)
                       .arg(UnitConversion::kMaxGridYToFile);
    }
    return QStringLiteral("Line %1, point %2: %3, which the file cannot hold. Nothing was saved.")
        .arg(lineSlot + 1)
        .arg(PointGrid::rowLabel(pointSlot), problem);
}

Result<QByteArray, UnsavablePoint> encode(const FrontLineTable& table) {
    // One pass: the conversions are made once, and the first point that the file cannot hold
    // (in line and slot order) stops the encode.
    QByteArray area(kAreaBytes, '\0');
    char* const bytes = area.data();
    for (int line = 0; line < kLines; ++line) {
        bool ended = false;
        for (int slot = 0; slot < kRecordsPerLine; ++slot) {
            char* record = bytes + recordOffset(line, slot);
            const FrontPoint& p = table.at(line, slot);
            // The first empty slot becomes the end record, even with points after it: with slots
            // 0, 1 and 3 filled, record 2 is the end, and record 3 is written but not taken by the
            // readers here. A line of 29 points gets its end in record 29 from the empty slot 29.
            if (!p.isEmpty()) {
                const NumberText::Int16Result x = UnitConversion::GridToFileX(p.x);
                const NumberText::Int16Result y = UnitConversion::GridToFileY(p.y);
                if (!x || !y) {
                    return failed(UnsavablePoint{line, slot, p, !x, !y});
                }
                // A point is not mistaken for an end, even at file X -1: its X field is FFFF0000
                // in hex, and isEnd() looks only at the low half, which is 0.
                FrontLineRecord::point(*x, *y, p.paint).write(record);
            } else if (!ended) {
                ended = true;
                FrontLineRecord::end().write(record);
            }  // any later empty slot stays a blank record of zeros
        }
    }
    return area;
}

Result<FrontLineTable> decode(QByteArrayView area) {
    if (area.size() < kAreaBytes) {
        return failed(QStringLiteral("the record area needs %1 bytes, and there are %2")
                          .arg(kAreaBytes)
                          .arg(area.size()));
    }
    FrontLineTable table;
    for (int line = 0; line < kLines; ++line) {
        for (int slot = 0; slot < kRecordsRead; ++slot) {
            const FrontLineRecord record = recordAt(area, line, slot);
            // Only the end test stops a line. A blank record is no end and would be read as a
            // point at file (0, 0); decode() leaves the fixed fields to whyNotAFrontLineFile() and
            // recordShapes().
            if (record.isEnd()) {
                break;
            }
            FrontPoint& p = table.at(line, slot);
            p.x = UnitConversion::FileToGridX(record.fileX());
            p.y = UnitConversion::FileToGridY(record.fileY());
            p.paint = record.visible() ? 1 : 0;
        }
    }
    return table;
}

std::array<int, kLines> pointsRead(QByteArrayView area) {
    std::array<int, kLines> counts{};
    if (area.size() < kAreaBytes) {
        return counts;
    }
    for (int line = 0; line < kLines; ++line) {
        int& n = counts[line];
        // `n` is both the count and the next record to look at: an end in record 4 leaves 4, and a
        // line without an end leaves 29.
        while (n < kRecordsRead && !recordAt(area, line, n).isEnd()) {
            ++n;
        }
    }
    return counts;
}

std::optional<QString> whyNotAFrontLineFile(QByteArrayView bytes) {
    if (bytes.size() < kAreaBytes) {
        return QStringLiteral("it is %1 bytes long, shorter than the %2-byte record area")
            .arg(bytes.size())
            .arg(kAreaBytes);
    }
    for (int line = 0; line < kLines; ++line) {
        for (int record = 0; record < kRecordsRead; ++record) {
            const FrontLineRecord r = recordAt(bytes, line, record);
            if (!r.fixedFieldsSet()) {
                return QStringLiteral(
                           "line %1, the place of point %2 (record %3, offset %4) holds neither "
                           "a point nor the end of the line")
                    .arg(line + 1)
                    .arg(QString::number(record + 1).rightJustified(2, u'0'))
                    .arg(record)
                    .arg(recordOffset(line, record));
            }
            if (r.isEnd()) {
                break;
            }
        }
    }
    return std::nullopt;
}

RecordShapes recordShapes(QByteArrayView area) {
    RecordShapes shapes;
    if (area.size() < kAreaBytes) {
        return shapes;
    }
    for (int line = 0; line < kLines; ++line) {
        for (int record = 0; record < kRecordsRead; ++record) {
            const FrontLineRecord r = recordAt(area, line, record);
            // Unlike pointsRead(), this counts the end record: 4 points and an end add 5. An area
            // of zeros has no ends, so it gives 580 read and 580 odd.
            ++shapes.read;
            shapes.odd += r.fixedFieldsSet() ? 0 : 1;
            if (r.isEnd()) {
                break;
            }
        }
    }
    return shapes;
}

QString oddRecordsText(const RecordShapes& shapes) {
    return QStringLiteral("%1 of the %2 records read are neither points nor ends")
        .arg(shapes.odd)
        .arg(shapes.read);
}

void replaceFileLines(FrontLineTable& target, const FrontLineTable& decoded) {
    // A line's slots lie together: one copy a line, not a checked copy a point.
    for (int line = 0; line < kLines; ++line) {
        // All 31 slots are copied, the unused ones too, which clears leftovers in the target. Its
        // line slot 20 is not touched.
        std::copy_n(&decoded.at(line, 0), FrontLineTable::kPointSlots, &target.at(line, 0));
    }
}

}  // namespace FrontLineFormat
