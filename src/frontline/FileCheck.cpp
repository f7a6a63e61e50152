#include "frontline/FileCheck.h"

#include <algorithm>
#include <functional>

#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineRecord.h"
#include "frontline/PointGrid.h"
#include "frontline/TableCheck.h"
#include "frontline/UnitConversion.h"

namespace F = FrontLineFormat;

namespace FileCheck {

namespace {

// The record's bytes, bracketed at the end of a finding.
QString hex(const FrontLineRecord& record) {
    return QStringLiteral(" [%1]").arg(hexBytes(record.bytes()));
}

bool looksLikePoint(const FrontLineRecord& r) {
    return r.xLow() == 0 && r.fixedFieldsSet();
}

FrontPoint pointOf(const FrontLineRecord& r) {
    return {UnitConversion::FileToGridX(r.fileX()), UnitConversion::FileToGridY(r.fileY()),
            qint16(r.visible() ? 1 : 0)};
}

// The ignored bytes of a point record that differ from what the writer writes.
QStringList pointRecordOddities(const FrontLineRecord& r) {
    QStringList odd;
    if (r.xLow() != 0) {
        odd << QStringLiteral("bytes 0-1 (low half of X) are not zero");
    }
    if (r.yLow() != 0) {
        odd << QStringLiteral("bytes 4-5 (low half of Y) are not zero");
    }
    if (!r.fixedFieldsSet()) {
        odd << QStringLiteral("bytes 8-15 (the fixed fields) are not all FF");
    }
    if (r.paint != 0 && r.paint != 1) {
        odd << QStringLiteral(
                   "the paint field is %1, where the writer writes 0 or 1 (it reads "
                   "as %2)")
                   .arg(r.paint)
                   .arg(r.visible() ? QStringLiteral("visible") : QStringLiteral("not visible"));
    }
    return odd;
}

// A read coordinate that a save from the editor would change or cannot write.
// The place of a record, made only when there is something to say about it: a clean file is
// checked without formatting a single text.
using Place = std::function<QString()>;

void checkCoordinates(const FrontLineRecord& r, const Place& at, QStringList& out) {
    const struct {
        const char* axis;
        qint16 file;
        qint16 grid;
        NumberText::Int16Result back;
    } axes[] = {
        {"X", r.fileX(), UnitConversion::FileToGridX(r.fileX()),
         UnitConversion::GridToFileX(UnitConversion::FileToGridX(r.fileX()))},
        {"Y", r.fileY(), UnitConversion::FileToGridY(r.fileY()),
         UnitConversion::GridToFileY(UnitConversion::FileToGridY(r.fileY()))},
    };
    for (const auto& a : axes) {
        if (!a.back) {
            out << QStringLiteral(
                       "%1: file %2 %3 reads as grid %4, which a save from the editor "
                       "cannot write")
                       .arg(at(), QLatin1String(a.axis))
                       .arg(a.file)
                       .arg(a.grid);
        } else if (*a.back != a.file) {
            out << QStringLiteral(
                       "%1: file %2 %3 reads as grid %4 and a save from the editor "
                       "writes it back as %5")
                       .arg(at(), QLatin1String(a.axis))
                       .arg(a.file)
                       .arg(a.grid)
                       .arg(*a.back);
        }
    }
}

// A record after the line's end record: blank as the writer leaves it, else named.
void checkBehindTheEnd(const FrontLineRecord& record, const Place& at, QStringList& out) {
    if (record == FrontLineRecord::blank()) {
        return;
    }
    if (looksLikePoint(record)) {
        out << at() + QStringLiteral(": ") + TableCheck::behindTheEndText() + hex(record);
    } else {
        out << at() +
                   QStringLiteral(
                       ": a record behind the end record that is neither "
                       "blank nor a point record") +
                   hex(record);
    }
}

// The 30 records of one line, as a reader takes them and as the writer would write them; the
// points read and those stored behind the end go into `stored` for the checks of lines.
void checkLine(const QByteArray& area, int line, QStringList& out, TableCheck::StoredLine& stored) {
    int end = -1;  // the record that ends the line, as a reader sees it
    for (int r = 0; r < F::kRecordsPerLine; ++r) {
        const FrontLineRecord record =
            FrontLineRecord::read(area.constData() + F::recordOffset(line, r));
        const Place at = [line, r] { return recordPlace(line, r); };
        if (end < 0 && r < F::kRecordsRead && !record.isEnd()) {
            for (const QString& odd : pointRecordOddities(record)) {
                out << at() + QStringLiteral(": ") + odd + hex(record);
            }
            checkCoordinates(record, at, out);
            stored.read.push_back(pointOf(record));
        } else if (end < 0) {
            end = r;
            if (record != FrontLineRecord::end()) {
                out << endPlace(line, r) +
                           QStringLiteral(
                               ": the end record is not 16 bytes FF and 4 zero "
                               "bytes as the writer writes it") +
                           hex(record);
            }
        } else {
            checkBehindTheEnd(record, at, out);
            if (looksLikePoint(record)) {
                stored.behind.push_back({r, pointOf(record)});
            }
        }
    }
}

}  // namespace

QString recordPlace(int line, int record) {
    if (record >= F::kRecordsRead) {
        return QStringLiteral("line %1, record %2 (offset %3), which no reader reads")
            .arg(line + 1)
            .arg(record)
            .arg(F::recordOffset(line, record));
    }
    return QStringLiteral("line %1, point %2 (record %3, offset %4)")
        .arg(line + 1)
        .arg(PointGrid::rowLabel(record))
        .arg(record)
        .arg(F::recordOffset(line, record));
}

QString endPlace(int line, int record) {
    return QStringLiteral("line %1, the end of the line (record %2, offset %3)")
        .arg(line + 1)
        .arg(record)
        .arg(F::recordOffset(line, record));
}

QString hexBytes(const QByteArray& record) {
    return QString::fromLatin1(record.toHex(' ').toUpper());
}

QStringList findings(const QByteArray& area, qint64 size, bool firstOnly) {
    QStringList out;
    if (size < F::kAreaBytes) {
        out << QStringLiteral(
                   "the file is %1 bytes long, shorter than the %2-byte record area: "
                   "the editor refuses to load it")
                   .arg(size)
                   .arg(F::kAreaBytes);
        return out;
    }
    // Bytes of another kind altogether are said first, in the editor's words.
    if (const F::RecordShapes shapes = F::recordShapes(area); shapes.mostlyOdd()) {
        out << QStringLiteral("the file does not look like a front-line file: ") +
                   F::oddRecordsText(shapes);
        if (firstOnly) {
            return out;
        }
    }
    TableCheck::StoredLines lines;
    for (int line = 0; line < F::kLines; ++line) {
        checkLine(area, line, out, lines[std::size_t(line)]);
    }
    // What the editor's checks find in the lines, in the editor's words; a point behind the end
    // is named above, with its bytes.
    if (firstOnly && !out.isEmpty()) {
        return out;
    }
    for (const CheckFinding& f : TableCheck::ofLines(lines, firstOnly)) {
        if (f.kind != CheckFinding::Kind::BehindTheEnd) {
            out << recordPlace(f.line - 1, std::max(f.row, 0)) + QStringLiteral(": ") + f.text;
        }
    }
    if (size > F::kAreaBytes) {
        out << QStringLiteral(
                   "%1 bytes follow the record area: no reader looks at them, and "
                   "a save from the editor keeps them")
                   .arg(size - F::kAreaBytes);
    }
    return out;
}

}  // namespace FileCheck
