#include "cli/JsonLines.h"

#include <cmath>
#include <set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "frontline/FrontLineFormat.h"
#include "frontline/NumberText.h"
#include "frontline/UnitConversion.h"

namespace JsonLines {

namespace {

Failed<QString> refuse(const QString& why) {
    return failed(why);
}

// A JSON number that is a whole number within [low, high].
Result<int, NumberText::Failure> wholeNumber(const QJsonValue& value, int low, int high) {
    const double d = value.toDouble();
    if (!value.isDouble() || std::floor(d) != d) {
        return failed(NumberText::Failure::NotANumber);
    }
    if (d < low || d > high) {
        return failed(NumberText::Failure::Overflow);
    }
    return static_cast<int>(d);
}

// One element of a line's "points": its place in the table, as the file holds it.
Result<FrontPoint> parsePoint(const QJsonValue& value, const QString& where) {
    if (!value.isObject()) {
        return refuse(where + QStringLiteral(": a point must be an object"));
    }
    const QJsonObject point = value.toObject();
    const Result<int, NumberText::Failure> x = wholeNumber(
        point.value(u"x"), UnitConversion::kMinGridXToFile, UnitConversion::kMaxGridXToFile);
    const Result<int, NumberText::Failure> y = wholeNumber(
        point.value(u"y"), UnitConversion::kMinGridYToFile, UnitConversion::kMaxGridYToFile);
    if (!x) {
        return refuse(where + QStringLiteral(": \"x\" must be a whole number from %1 to "
                                             "%2, what the file can hold")
                                  .arg(UnitConversion::kMinGridXToFile)
                                  .arg(UnitConversion::kMaxGridXToFile));
    }
    if (!y) {
        return refuse(where + QStringLiteral(": \"y\" must be a whole number from %1 to "
                                             "%2, what the file can hold")
                                  .arg(UnitConversion::kMinGridYToFile)
                                  .arg(UnitConversion::kMaxGridYToFile));
    }
    if (*x == 0 && *y == 0) {
        return refuse(where + QStringLiteral(": a point at (0, 0) cannot be stored; it "
                                             "would end the line"));
    }
    const QJsonValue visible = point.value(u"visible");
    if (!visible.isUndefined() && !visible.isBool()) {
        return refuse(where + QStringLiteral(": \"visible\" must be true or false"));
    }
    return FrontPoint{static_cast<qint16>(*x), static_cast<qint16>(*y),
                      static_cast<qint16>(visible.toBool() ? 1 : 0)};
}

// Entry i of "lines", into its line of the table; a line number may come only once.
Result<void> parseLine(const QJsonValue& value, qsizetype i, std::set<int>& seen,
                       FrontLineTable& table) {
    const QJsonObject entry = value.toObject();
    const Result<int, NumberText::Failure> number = wholeNumber(entry.value(u"line"), 1, 20);
    if (!value.isObject() || !number) {
        return refuse(QStringLiteral("entry %1 of \"lines\": \"line\" must be a whole number "
                                     "from 1 to 20")
                          .arg(i + 1));
    }
    if (!seen.insert(*number).second) {
        return refuse(QStringLiteral("line %1 is given twice").arg(*number));
    }
    const QJsonValue pointsValue = entry.value(u"points");
    if (!pointsValue.isArray()) {
        return refuse(QStringLiteral("line %1: \"points\" must be an array").arg(*number));
    }
    const QJsonArray points = pointsValue.toArray();
    if (points.size() > FrontLineFormat::kRecordsRead) {
        return refuse(QStringLiteral("line %1 has %2 points; a line holds at most 29")
                          .arg(*number)
                          .arg(points.size()));
    }
    for (qsizetype k = 0; k < points.size(); ++k) {
        const Result<FrontPoint> point =
            parsePoint(points.at(k), QStringLiteral("line %1, point %2").arg(*number).arg(k + 1));
        if (!point) {
            return failed(point.error());
        }
        table.at(*number - 1, static_cast<int>(k)) = *point;
    }
    return {};
}

}  // namespace

Result<FrontLineTable> parse(const QByteArray& json) {
    QJsonParseError syntax{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &syntax);
    if (syntax.error != QJsonParseError::NoError) {
        return refuse(QStringLiteral("malformed JSON at byte %1: %2")
                          .arg(syntax.offset)
                          .arg(syntax.errorString()));
    }
    if (!document.isObject() || !document.object().value(u"lines").isArray()) {
        return refuse(QStringLiteral("the JSON must be an object with a \"lines\" array"));
    }
    FrontLineTable table;
    std::set<int> seen;
    const QJsonArray lines = document.object().value(u"lines").toArray();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const Result<void> line = parseLine(lines.at(i), i, seen, table); !line) {
            return failed(line.error());
        }
    }
    return table;
}

}  // namespace JsonLines
