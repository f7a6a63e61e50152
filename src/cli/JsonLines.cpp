/*
 * Turns JSON text into a FrontLineTable, or into the first error met; a partly filled table is not
 * handed out. parse reads the text into a tree of values, checks the outer keys and gives each
 * entry of "lines" to parseLine, which gives each point to parsePoint. One JsonShape, made from
 * the text and the source's name, goes down with them to check keys and to place errors. The set
 * of line numbers seen and the table are shared by the entries of one document.
 */
#include "cli/JsonLines.h"

#include <cmath>
#include <functional>
#include <set>

#include "frontline/FrontLineFormat.h"
#include "frontline/JsonReader.h"
#include "frontline/JsonShape.h"
#include "frontline/UnitConversion.h"

namespace JsonLines {

const char* const kSchema =
    "  {\"lines\": [                      one entry per line that has points, any order\n"
    "     {\"line\": N,                     a whole number from 1 to 20, each at most once\n"
    "      \"points\": [                    at most 29, in row order\n"
    "        {\"x\": X, \"y\": Y,             whole numbers, x -8032..8191, y -6432..8511,\n"
    "                                       not both 0\n"
    "         \"visible\": true|false}]}]}\n"
    "  Every key shown is required and no other key is allowed, but for \"file\", a string\n"
    "  beside \"lines\" that names the file (dump --json of several files writes it).\n";

namespace {

using Json::Value;
using Kind = Value::Kind;

using Name = JsonShape::Name;

// The key check has to come first: it makes sure that the three members exist, so that the
// pointers from member() can be dereferenced below.
Result<FrontPoint> parsePoint(const JsonShape& schema, const Value& value, const Name& what) {
    if (const Result<void> ok = schema.keys(value, what, {"x", "y", "visible"}); !ok) {
        return failed(ok.error());
    }
    const Result<int> x =
        schema.wholeNumber(*value.member(QStringLiteral("x")), what,
                           UnitConversion::kMinGridXToFile, UnitConversion::kMaxGridXToFile);
    if (!x) {
        return failed(x.error());
    }
    const Result<int> y =
        schema.wholeNumber(*value.member(QStringLiteral("y")), what,
                           UnitConversion::kMinGridYToFile, UnitConversion::kMaxGridYToFile);
    if (!y) {
        return failed(y.error());
    }
    // Only both zeros together are refused: (0, 5) and (5, 0) pass.
    if (*x == 0 && *y == 0) {
        return schema.error(value.at, what() + QStringLiteral(" is at (0, 0), which cannot be "
                                                              "stored: it would end the line"));
    }
    const Value& visible = value.member(QStringLiteral("visible"))->value;
    if (visible.kind != Kind::Bool) {
        return schema.error(visible.at,
                            what() + QStringLiteral(" \"visible\" must be true or false"));
    }
    // The ranges checked above fit into 16 bits, so the casts lose nothing.
    return FrontPoint{static_cast<qint16>(*x), static_cast<qint16>(*y),
                      static_cast<qint16>(visible.boolean ? 1 : 0)};
}

// Checks one entry and fills its line of the table. An error can leave seen and table half
// changed, which does no harm because parse then drops both.
Result<void> parseLine(const JsonShape& schema, const Value& value, qsizetype index,
                       std::set<int>& seen, FrontLineTable& table) {
    // index counts from 0, the message from 1. Until the line number is known, an error can name
    // just the entry's place in the array.
    const Name entry = [index] { return QStringLiteral("entry %1 of \"lines\"").arg(index + 1); };
    if (Result<void> ok = schema.keys(value, entry, {"line", "points"}); !ok) {
        return ok;
    }
    const Json::Member& lineMember = *value.member(QStringLiteral("line"));
    const Result<int> number = schema.wholeNumber(lineMember, entry, 1, FrontLineFormat::kLines);
    if (!number) {
        return failed(number.error());
    }
    // The set is needed because an entry with an empty "points" array leaves nothing in the table
    // by which a second entry for the same line could be noticed.
    if (!seen.insert(*number).second) {
        return schema.error(lineMember.value.at,
                            QStringLiteral("line %1 is given twice").arg(*number));
    }
    const Value& points = value.member(QStringLiteral("points"))->value;
    if (points.kind != Kind::Array) {
        return schema.error(points.at,
                            QStringLiteral("line %1: \"points\" must be an array, not %2")
                                .arg(*number)
                                .arg(Value::kindName(points.kind)));
    }
    // Checked before the loop, so that k stays within the slots a reader takes. The message and
    // kSchema write 29 out and have to follow a change of kRecordsRead.
    if (points.items.size() > std::size_t(FrontLineFormat::kRecordsRead)) {
        return schema.error(points.at, QStringLiteral("line %1 has %2 points; a line holds at "
                                                      "most 29")
                                           .arg(*number)
                                           .arg(points.items.size()));
    }
    for (std::size_t k = 0; k < points.items.size(); ++k) {
        const int line = *number;
        const Result<FrontPoint> point = parsePoint(schema, points.items[k], [line, k] {
            return QStringLiteral("line %1, point %2").arg(line).arg(k + 1);
        });
        if (!point) {
            return failed(point.error());
        }
        table.at(*number - 1, static_cast<int>(k)) = *point;
    }
    return {};
}

}  // namespace

Result<FrontLineTable> parse(const QByteArray& json, const QString& source) {
    const JsonShape schema(json, source);
    const Result<Value, Json::Error> document = Json::read(json);
    if (!document) {
        // There is no tree of values yet, so the position comes from the reader's own error.
        return schema.error(document.error().at, document.error().message);
    }
    // The first list holds the required keys, the second the optional ones; "lines" can therefore
    // be dereferenced below, while "file" is tested for null.
    if (const Result<void> ok = schema.keys(
            *document, [] { return QStringLiteral("the document"); }, {"lines"}, {"file"});
        !ok) {
        return failed(ok.error());
    }
    // The name that dump --json gives each of several files; it names, it does not change.
    if (const Json::Member* file = document->member(QStringLiteral("file"));
        file && file->value.kind != Kind::String) {
        return schema.error(file->value.at, QStringLiteral("\"file\" must be a string, not %1")
                                                .arg(Value::kindName(file->value.kind)));
    }
    const Value& lines = document->member(QStringLiteral("lines"))->value;
    if (lines.kind != Kind::Array) {
        return schema.error(
            lines.at,
            QStringLiteral("\"lines\" must be an array, not %1").arg(Value::kindName(lines.kind)));
    }
    // Lines that no entry names stay as the table's constructor leaves them.
    FrontLineTable table;
    std::set<int> seen;
    for (std::size_t i = 0; i < lines.items.size(); ++i) {
        if (const Result<void> line = parseLine(schema, lines.items[i], qsizetype(i), seen, table);
            !line) {
            return failed(line.error());
        }
    }
    return table;
}

}  // namespace JsonLines
