/*
 * Makes, applies and recognises patches on two layers: the points a reader sees and the raw
 * records beneath them. Making and applying share writePoints, so the records a patch lists are
 * those that writing its points does not bring to their new bytes; a change in how points are
 * written therefore affects both directions. Patch text enters through parse, which hands on
 * 0-based indexes already in range, and the code after it relies on that without checking again.
 * Applying works on a copy, points first and records over them, and reads the copy back before
 * returning it.
 */
#include "cli/PointPatch.h"

#include <array>
#include <optional>
#include <set>
#include <vector>

#include "frontline/FileCheck.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineRecord.h"
#include "frontline/JsonReader.h"
#include "frontline/JsonShape.h"
#include "frontline/LineDump.h"
#include "frontline/PointGrid.h"
#include "frontline/UnitConversion.h"

namespace PointPatch {

namespace {

namespace F = FrontLineFormat;
using Json::Value;
using Kind = Value::Kind;
using Point = std::optional<FrontPoint>;

// One slot of a line before and after: an empty `old` is a point added, an empty `now` one
// removed. The slot is also the index of the record that holds the point.
struct PointChange {
    int line = 0;  // 0..19
    int slot = 0;  // 0..28
    Point old, now;
};

// Raw bytes of one record. Its range is one longer than a point's slot, because a full line of 29
// points still has its end record at index 29.
struct RecordChange {
    int line = 0;    // 0..19
    int record = 0;  // 0..29
    QByteArray old, now;
};

// From parse, a slot or a record stands at most once in its own list, but the same place may be in
// both: the point as read, and the exact bytes that give it.
struct Patch {
    std::vector<PointChange> points;
    std::vector<RecordChange> records;
};

// Two absent points are equal. The has_value test comes first, so that neither side is
// dereferenced when only one of them is there.
bool samePoint(const Point& a, const Point& b) {
    return a.has_value() == b.has_value() && (!a || LineDump::sameAsRead(*a, *b));
}

QString shown(const Point& p) {
    return p ? LineDump::shown(*p) : QStringLiteral("no point");
}

QString pointPlace(int line, int slot) {
    return QStringLiteral("line %1, point %2").arg(line + 1).arg(PointGrid::rowLabel(slot));
}

// Where unconvertible points go: refused when applying, left to a record change when making.
enum class Unwritable { Refuse, Skip };

// Writes the patch's points into `area` as the writer writes them: changed and added points as
// point records (not those that a record change writes), the end record where a line's length
// changed, and blank records where a line got shorter.
Result<void> writePoints(QByteArray& area, const std::vector<PointChange>& changes,
                         const std::set<std::pair<int, int>>& byRecords, Unwritable unwritable) {
    // The changes are tried on the reader's view of the lines before bytes are touched. A refusal
    // further down can still leave `area` partly written, so callers pass a copy of their own and
    // drop it on failure.
    const LineDump::ReadLines read = LineDump::read(area);
    std::array<std::array<Point, F::kRecordsRead>, F::kLines> lines{};
    std::array<bool, F::kLines> touched{};
    for (int line = 0; line < F::kLines; ++line) {
        for (int k = 0; k < read.count(line); ++k) {
            lines[line][k] = read.table.at(line, k);
        }
    }
    // Every old value is checked before the first new one is put in place, so a patch for another
    // state of the file is refused before a byte changes.
    for (const PointChange& c : changes) {
        const Point& held = lines[c.line][c.slot];
        if (!samePoint(held, c.old)) {
            return failed(QStringLiteral("%1: the patch expects %2 where the file holds %3")
                              .arg(pointPlace(c.line, c.slot), shown(c.old), shown(held)));
        }
    }
    for (const PointChange& c : changes) {
        lines[c.line][c.slot] = c.now;
        touched[c.line] = true;
    }
    for (int line = 0; line < F::kLines; ++line) {
        if (!touched[line]) {
            continue;
        }
        // The new length is the run of points from slot 0. With five points and only slot 2
        // removed, count is 2 and the loop below finds slot 3 still filled, so the patch is
        // refused; removing slots 3 and 4 gives 3 with nothing behind it.
        int count = 0;
        while (count < F::kRecordsRead && lines[line][count]) {
            ++count;
        }
        for (int k = count; k < F::kRecordsRead; ++k) {
            if (lines[line][k]) {
                return failed(QStringLiteral("%1: the patch would leave the line's points after "
                                             "a gap, where a reader never reaches them")
                                  .arg(pointPlace(line, k)));
            }
        }
        const int before = read.count(line);
        // data() detaches the array from any copy that shares its bytes. The pointer stays good
        // because nothing below resizes `area`.
        char* const records = area.data() + F::recordOffset(line, 0);
        // Only changed slots are rewritten; the line's other records keep their bytes, including
        // those a reader ignores. A slot with a record change is passed over because its bytes
        // come from there, which also lets a point that cannot be converted be carried by its
        // record.
        for (const PointChange& c : changes) {
            if (c.line != line || !c.now || byRecords.count({line, c.slot})) {
                continue;
            }
            const NumberText::Int16Result x = UnitConversion::GridToFileX(c.now->x);
            const NumberText::Int16Result y = UnitConversion::GridToFileY(c.now->y);
            if (!x || !y) {
                // When making, the old bytes stay in place here, so the comparison that follows
                // finds the record different and lists it whole.
                if (unwritable == Unwritable::Skip) {
                    continue;
                }
                return failed(QStringLiteral("%1: %2 cannot be written to the file")
                                  .arg(pointPlace(line, c.slot), shown(c.now)));
            }
            FrontLineRecord::point(*x, *y, c.now->paint == 1 ? 1 : 0)
                .write(records + c.slot * F::kRecordBytes);
        }
        // From five points to three, the end goes to record 3, and records 4 and 5 become blank, 5
        // being where reading stopped before. From three to five, the new points cover records 3
        // and 4, the end goes to record 5 and the blanking loop does not run. With the length
        // unchanged the end record is left as it is.
        if (count != before) {
            FrontLineRecord::end().write(records + count * F::kRecordBytes);
            for (int r = count + 1; r <= before; ++r) {
                FrontLineRecord::blank().write(records + r * F::kRecordBytes);
            }
        }
    }
    return {};
}

// Any paint other than 1 is given as false, in step with writePoints, which writes it as 0, and
// with Reader::point, which reads false as 0.
QString pointJson(const Point& p) {
    return !p ? QStringLiteral("null")
              : QStringLiteral("{\"x\": %1, \"y\": %2, \"visible\": %3}")
                    .arg(p->x)
                    .arg(p->y)
                    .arg(p->paint == 1 ? QStringLiteral("true") : QStringLiteral("false"));
}

// Reads the patch, checking its shape as it goes; the first error names where it stands.
class Reader : public JsonShape {
  public:
    using JsonShape::JsonShape;

    // The text is captured by value, since the returned function is called after `what` may be
    // gone.
    static Name named(const QString& what) {
        return [what] { return what; };
    }

    // The member is dereferenced without a test, so keys must have accepted the object first.
    Result<int> number(const Value& object, const char* key, const QString& what, int low,
                       int high) const {
        return wholeNumber(*object.member(QLatin1String(key)), named(what), low, high);
    }

    // null is a successful result holding no point, which is different from a failed one. The
    // limits given to number are those of qint16, so the casts at the end lose nothing.
    Result<Point> point(const Value& v, const QString& what) const {
        if (v.kind == Kind::Null) {
            return Point{};
        }
        if (Result<void> ok = keys(v, named(what), {"x", "y", "visible"}); !ok) {
            return failed(ok.error());
        }
        const Result<int> x = number(v, "x", what, -32768, 32767);
        if (!x) {
            return failed(x.error());
        }
        const Result<int> y = number(v, "y", what, -32768, 32767);
        if (!y) {
            return failed(y.error());
        }
        const Value& visible = v.member(QStringLiteral("visible"))->value;
        if (visible.kind != Kind::Bool) {
            return error(visible.at, what + QStringLiteral(" \"visible\" must be true or false"));
        }
        return Point{FrontPoint{qint16(*x), qint16(*y), qint16(visible.boolean ? 1 : 0)}};
    }

    // fromHex skips characters that are not hexadecimal digits, so the length alone proves
    // nothing: "zz" and 38 digits make 40 characters but only 19 bytes. Turning the bytes back
    // into text and comparing catches that, while capital digits are still accepted.
    Result<QByteArray> record(const Value& v, const QString& what) const {
        const QByteArray hex = v.string.toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (v.kind != Kind::String || hex.size() != 2 * F::kRecordBytes ||
            bytes.toHex() != hex.toLower()) {
            return error(v.at, what + QStringLiteral(" must be the record's 20 bytes as 40 "
                                                     "hexadecimal digits"));
        }
        return bytes;
    }

    // The pointer leads into `document`, which must outlive it; parse keeps the document until it
    // returns.
    Result<const Value*> array(const Value& document, const char* key) const {
        const Value& v = document.member(QLatin1String(key))->value;
        if (v.kind != Kind::Array) {
            return error(v.at, QStringLiteral("\"%1\" must be an array, not %2")
                                   .arg(QLatin1String(key), Value::kindName(v.kind)));
        }
        return &v;
    }
};

Result<Patch> parse(const QByteArray& text, const QString& source) {
    const Reader reader(text, source);
    const Result<Value, Json::Error> document = Json::read(text);
    if (!document) {
        return reader.error(document.error().at, document.error().message);
    }
    if (Result<void> ok = reader.keys(*document, Reader::named(QStringLiteral("the patch")),
                                      {"points", "records"});
        !ok) {
        return failed(ok.error());
    }
    Patch patch;
    const Result<const Value*> points = reader.array(*document, "points");
    if (!points) {
        return failed(points.error());
    }
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < (*points)->items.size(); ++i) {
        const Value& v = (*points)->items[i];
        const QString what = QStringLiteral("entry %1 of \"points\"").arg(i + 1);
        if (Result<void> ok = reader.keys(v, Reader::named(what), {"line", "point", "old", "new"});
            !ok) {
            return failed(ok.error());
        }
        const Result<int> line = reader.number(v, "line", what, 1, F::kLines);
        // A bad line number is passed on as the point's error, so the one test below covers both.
        const Result<int> point = line ? reader.number(v, "point", what, 1, F::kRecordsRead)
                                       : Result<int>(failed(line.error()));
        if (!point) {
            return failed(point.error());
        }
        // With two entries for one slot, the later new value would silently replace the earlier
        // one.
        if (!seen.insert({*line, *point}).second) {
            return reader.error(
                v.at,
                what + QStringLiteral(": line %1, point %2 is given twice").arg(*line).arg(*point));
        }
        const Result<Point> old =
            reader.point(v.member(QStringLiteral("old"))->value, what + QStringLiteral(" \"old\""));
        if (!old) {
            return failed(old.error());
        }
        const Result<Point> now =
            reader.point(v.member(QStringLiteral("new"))->value, what + QStringLiteral(" \"new\""));
        if (!now) {
            return failed(now.error());
        }
        patch.points.push_back({*line - 1, *point - 1, *old, *now});
    }
    const Result<const Value*> records = reader.array(*document, "records");
    if (!records) {
        return failed(records.error());
    }
    // Cleared because the second number now means a record: an entry for a point does not bar one
    // for the record with the same number.
    seen.clear();
    for (std::size_t i = 0; i < (*records)->items.size(); ++i) {
        const Value& v = (*records)->items[i];
        const QString what = QStringLiteral("entry %1 of \"records\"").arg(i + 1);
        if (Result<void> ok = reader.keys(v, Reader::named(what), {"line", "record", "old", "new"});
            !ok) {
            return failed(ok.error());
        }
        const Result<int> line = reader.number(v, "line", what, 1, F::kLines);
        const Result<int> record = line
                                       ? reader.number(v, "record", what, 0, F::kRecordsPerLine - 1)
                                       : Result<int>(failed(line.error()));
        if (!record) {
            return failed(record.error());
        }
        if (!seen.insert({*line, *record}).second) {
            return reader.error(v.at, what + QStringLiteral(": %1 is given twice")
                                                 .arg(FileCheck::recordPlace(*line - 1, *record)));
        }
        const Result<QByteArray> old = reader.record(v.member(QStringLiteral("old"))->value,
                                                     what + QStringLiteral(" \"old\""));
        if (!old) {
            return failed(old.error());
        }
        const Result<QByteArray> now = reader.record(v.member(QStringLiteral("new"))->value,
                                                     what + QStringLiteral(" \"new\""));
        if (!now) {
            return failed(now.error());
        }
        patch.records.push_back({*line - 1, *record, *old, *now});
    }
    return patch;
}

}  // namespace

// Slots are compared by position, not matched up: a point inserted early in a line shows as a
// change of each later slot whose point differs from the one there before, and an addition at the
// end.
Made make(const QByteArray& before, const QByteArray& after) {
    const LineDump::ReadLines a = LineDump::read(before);
    const LineDump::ReadLines b = LineDump::read(after);
    Patch patch;
    for (int line = 0; line < F::kLines; ++line) {
        for (int k = 0; k < std::max(a.count(line), b.count(line)); ++k) {
            const Point old = k < a.count(line) ? Point(a.table.at(line, k)) : Point();
            const Point now = k < b.count(line) ? Point(b.table.at(line, k)) : Point();
            if (!samePoint(old, now)) {
                patch.points.push_back({line, k, old, now});
            }
        }
    }
    // What the points leave different is said record by record.
    QByteArray written = before.left(F::kAreaBytes);
    (void)writePoints(written, patch.points, {}, Unwritable::Skip);
    // The writePoints call above has nothing to refuse: the old points were read from the same
    // bytes, the new ones come from a line read without a gap, and unwritable points are skipped.
    for (int line = 0; line < F::kLines; ++line) {
        for (int r = 0; r < F::kRecordsPerLine; ++r) {
            const int at = F::recordOffset(line, r);
            if (written.mid(at, F::kRecordBytes) != after.mid(at, F::kRecordBytes)) {
                // The old bytes are taken from `before`, not from `written`, because apply checks
                // them against the file before it writes the points.
                patch.records.push_back(
                    {line, r, before.mid(at, F::kRecordBytes), after.mid(at, F::kRecordBytes)});
            }
        }
    }
    QString out = QStringLiteral("{\n  \"points\": [");
    for (std::size_t i = 0; i < patch.points.size(); ++i) {
        const PointChange& c = patch.points[i];
        out += QStringLiteral("%1\n    {\"line\": %2, \"point\": %3, \"old\": %4, \"new\": %5}")
                   .arg(i > 0 ? QStringLiteral(",") : QString())
                   .arg(c.line + 1)
                   .arg(c.slot + 1)
                   .arg(pointJson(c.old), pointJson(c.now));
    }
    out += patch.points.empty() ? QStringLiteral("],\n") : QStringLiteral("\n  ],\n");
    out += QStringLiteral("  \"records\": [");
    for (std::size_t i = 0; i < patch.records.size(); ++i) {
        const RecordChange& c = patch.records[i];
        // The record number goes out as it is, without the 1 added to the line, as parse expects.
        out += QStringLiteral(
                   "%1\n    {\"line\": %2, \"record\": %3, \"old\": \"%4\", \"new\": "
                   "\"%5\"}")
                   .arg(i > 0 ? QStringLiteral(",") : QString())
                   .arg(c.line + 1)
                   .arg(c.record)
                   .arg(QString::fromLatin1(c.old.toHex()), QString::fromLatin1(c.now.toHex()));
    }
    out += patch.records.empty() ? QStringLiteral("]\n}\n") : QStringLiteral("\n  ]\n}\n");
    return {out.toUtf8(), patch.points.empty() && patch.records.empty()};
}

// A patch that cannot be parsed is simply not held, so its error is dropped and no source name is
// needed. One without changes gives false too, as the loops below would otherwise find it held by
// any area.
bool alreadyHeld(const QByteArray& patchText, const QByteArray& area) {
    const Result<Patch> patch = parse(patchText, QString());
    if (!patch || (patch->points.empty() && patch->records.empty())) {
        return false;
    }
    const LineDump::ReadLines read = LineDump::read(area);
    for (const PointChange& c : patch->points) {
        const Point held =
            c.slot < read.count(c.line) ? Point(read.table.at(c.line, c.slot)) : Point();
        if (!samePoint(held, c.now)) {
            return false;
        }
    }
    for (const RecordChange& c : patch->records) {
        if (area.mid(F::recordOffset(c.line, c.record), F::kRecordBytes) != c.now) {
            return false;
        }
    }
    return true;
}

// The result is the record area alone; bytes after it in `area` are not returned. `area` itself is
// never changed, so a refusal at any step leaves the caller's bytes whole.
Result<QByteArray> apply(const QByteArray& patchText, const QString& source,
                         const QByteArray& area) {
    const Result<Patch> patch = parse(patchText, source);
    if (!patch) {
        return failed(patch.error());
    }
    QByteArray out = area.left(F::kAreaBytes);
    std::set<std::pair<int, int>> byRecords;
    for (const RecordChange& c : patch->records) {
        // All the old records are checked, and their places gathered, before writePoints runs,
        // since it needs the full set to know which slots to leave alone.
        const QByteArray held = area.mid(F::recordOffset(c.line, c.record), F::kRecordBytes);
        if (held != c.old) {
            return failed(QStringLiteral("%1: the patch expects the bytes %2 where the file "
                                         "holds %3")
                              .arg(FileCheck::recordPlace(c.line, c.record),
                                   QString::fromLatin1(c.old.toHex(' ')),
                                   QString::fromLatin1(held.toHex(' '))));
        }
        byRecords.insert({c.line, c.record});
    }
    if (Result<void> ok = writePoints(out, patch->points, byRecords, Unwritable::Refuse); !ok) {
        return failed(ok.error());
    }
    // Records go in last so that their bytes win over the end and blank records writePoints may
    // have put in the same places. Old and new are equally long, so later offsets do not shift.
    for (const RecordChange& c : patch->records) {
        out.replace(F::recordOffset(c.line, c.record), F::kRecordBytes, c.now);
    }
    // Every point the patch names reads as it says once the records are written too: a point
    // that changes in "points" while "records" keeps or ends it otherwise contradicts itself.
    const LineDump::ReadLines result = LineDump::read(out);
    // For example, "points" moves slot 6 to x 130 while "records" gives record 6 bytes that read
    // as x 125: writePoints left that slot to the record, so the result reads 125 and the patch is
    // refused.
    for (const PointChange& c : patch->points) {
        const Point got =
            c.slot < result.count(c.line) ? Point(result.table.at(c.line, c.slot)) : std::nullopt;
        if (!samePoint(got, c.now)) {
            return failed(QStringLiteral("%1: \"points\" makes it %2 and \"records\" makes it "
                                         "%3; the patch contradicts itself")
                              .arg(pointPlace(c.line, c.slot), shown(c.now), shown(got)));
        }
    }
    return out;
}

}  // namespace PointPatch
