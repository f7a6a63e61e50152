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
        const QJsonObject entry = lines.at(i).toObject();
        const Result<int, NumberText::Failure> number = wholeNumber(entry.value(u"line"), 1, 20);
        if (!lines.at(i).isObject() || !number) {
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
            const QString where = QStringLiteral("line %1, point %2").arg(*number).arg(k + 1);
            const QJsonObject point = points.at(k).toObject();
            if (!points.at(k).isObject()) {
                return refuse(where + QStringLiteral(": a point must be an object"));
            }
            const Result<int, NumberText::Failure> x =
                wholeNumber(point.value(u"x"), UnitConversion::kMinGridXToFile,
                            UnitConversion::kMaxGridXToFile);
            const Result<int, NumberText::Failure> y =
                wholeNumber(point.value(u"y"), UnitConversion::kMinGridYToFile,
                            UnitConversion::kMaxGridYToFile);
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
            table.at(*number - 1, static_cast<int>(k)) = {
                static_cast<qint16>(*x), static_cast<qint16>(*y),
                static_cast<qint16>(visible.toBool() ? 1 : 0)};
        }
    }
    return table;
}

}  // namespace JsonLines
