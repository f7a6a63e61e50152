/*
 * Turns the grid's points into clipboard text and such text back into points. format writes a line
 * "x,y,visible" for each row with an X; parse reads that form, or JSON through fromJson when the
 * text starts with a brace. Both forms end in the same checks on the number of points and on
 * points at (0, 0). The first error found ends the reading, and its text is worded to stand inside
 * a longer message.
 */
#include "frontline/PointText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "frontline/NumberText.h"

namespace PointText {

namespace {

constexpr int kMostPoints = PointGrid::kRows;

Result<qint16> whole(const QString& text, const QString& what) {
    const NumberText::Int16Result value = NumberText::textToInt16(text);
    // Writing the number back and comparing refuses what textToInt16 would accept but change:
    // "12.5" converts to 12, and "12" is not "12.5". "+5" and "007" are refused in the same way.
    if (!value || QString::number(*value) != text.trimmed()) {
        return failed(QStringLiteral("%1 \"%2\" is not a whole number from -32768 to 32767")
                          .arg(what, text.trimmed()));
    }
    return *value;
}

Result<std::vector<FrontPoint>> fromJson(const QJsonDocument& document) {
    // One line as dump --json prints it, or a document of lines with only one in it.
    QJsonObject line = document.object();
    // A "lines" key marks a document of lines; without it the object itself is taken as the line.
    // An entry that is no object becomes an empty one and fails at the "points" check.
    if (line.contains(QStringLiteral("lines"))) {
        const QJsonArray lines = line.value(QStringLiteral("lines")).toArray();
        if (lines.size() != 1) {
            return failed(QStringLiteral("the JSON holds %1 lines; paste one").arg(lines.size()));
        }
        line = lines.first().toObject();
    }
    const QJsonValue points = line.value(QStringLiteral("points"));
    if (!points.isArray()) {
        return failed(QStringLiteral("the JSON has no \"points\" array"));
    }
    std::vector<FrontPoint> out;
    const QJsonArray all = points.toArray();
    for (const QJsonValue p : all) {
        const QJsonObject point = p.toObject();
        const double x = point.value(QStringLiteral("x")).toDouble(1e9);
        const double y = point.value(QStringLiteral("y")).toDouble(1e9);
        if (x != qint16(x) || y != qint16(y)) {
            return failed(
                QStringLiteral("point %1 of the JSON has no whole x and y").arg(out.size() + 1));
        }
        // A "visible" that is absent or not a JSON boolean, such as the number 1, makes the point
        // hidden.
        out.push_back({qint16(x), qint16(y),
                       qint16(point.value(QStringLiteral("visible")).toBool() ? 1 : 0)});
    }
    return out;
}

}  // namespace

QString format(const PointGrid& grid) {
    QString text;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        const GridRow row = grid.row(i);
        if (!row.x.isEmpty()) {
            // The texts go out as typed, without conversion, so a row whose Y is blank gives
            // "5,,1", which parse refuses.
            text += QStringLiteral("%1,%2,%3\n")
                        .arg(row.x, row.y, row.visible ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    return text;
}

Result<std::vector<FrontPoint>> parse(const QString& text) {
    std::vector<FrontPoint> points;
    // The first character after blanks decides the form; a number cannot start with a brace, so
    // the two never mix.
    if (text.trimmed().startsWith(u'{')) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            return failed(QStringLiteral("the JSON cannot be read: %1").arg(error.errorString()));
        }
        Result<std::vector<FrontPoint>> read = fromJson(document);
        if (!read) {
            return read;
        }
        points = *std::move(read);
    } else {
        const QStringList lines = text.split(u'\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            // Trimming also takes off the carriage return that a Windows line end leaves after the
            // split.
            const QString line = lines[n].trimmed();
            if (line.isEmpty()) {
                continue;
            }
            const QStringList fields = line.split(u',');
            // n counts blank lines too, so the number in a message is the one seen in an editor.
            const QString where = QStringLiteral("line %1 of the text").arg(n + 1);
            if (fields.size() != 3) {
                return failed(QStringLiteral("%1 is not \"x,y,visible\"").arg(where));
            }
            const Result<qint16> x = whole(fields[0], where + QStringLiteral(": x"));
            const Result<qint16> y = whole(fields[1], where + QStringLiteral(": y"));
            if (!x || !y) {
                // When both fail, the message names x.
                return failed(!x ? x.error() : y.error());
            }
            const QString visible = fields[2].trimmed().toLower();
            if (visible != u"1" && visible != u"0" && visible != u"true" && visible != u"false") {
                return failed(QStringLiteral("%1: visible must be 1 or 0").arg(where));
            }
            points.push_back({*x, *y, qint16(visible == u"1" || visible == u"true" ? 1 : 0)});
        }
    }
    // Checked here for both forms, so that paste can rely on the points fitting the grid's 29
    // rows.
    if (points.size() > std::size_t(kMostPoints)) {
        return failed(QStringLiteral("%1 points; a line holds at most 29").arg(points.size()));
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        // 0 and 0 is how a deleted point is written, so a pasted one could not be told from an
        // empty slot.
        if (points[i].isEmpty()) {
            return failed(
                QStringLiteral("point %1 is at (0, 0), which would end the line").arg(i + 1));
        }
    }
    return points;
}

}  // namespace PointText
