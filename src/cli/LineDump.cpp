/*
 * Decodes a record area into a table with a point count for each line, and writes the two as text
 * columns or as JSON. Both writers stop at a line's count, so whatever the table holds in later
 * slots is not shown.
 */
#include "cli/LineDump.h"

#include "frontline/FrontLineFormat.h"
#include "frontline/PointGrid.h"

namespace LineDump {

// The area must be one that decode accepts: its result is dereferenced without a test, so the
// caller has to make sure of that first.
ReadLines read(const QByteArray& area) {
    return {*FrontLineFormat::decode(area), FrontLineFormat::pointsRead(area)};
}

QString text(const ReadLines& lines) {
    const FrontLineTable& table = lines.table;
    QString out;
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        const int count = lines.count(line);
        if (count == 0) {
            continue;
        }
        out += QStringLiteral("line %1\n").arg(line + 1);
        for (int slot = 0; slot < count; ++slot) {
            const FrontPoint& p = table.at(line, slot);
            out += QStringLiteral("  %1 %2 %3 %4\n")
                       .arg(PointGrid::rowLabel(slot))
                       .arg(p.x, 6)
                       .arg(p.y, 6)
                       .arg(p.paint == 1 ? QStringLiteral("visible") : QStringLiteral("-"));
        }
    }
    return out;
}

// Unlike the text form, this also writes lines without points. The dump command inserts a "file"
// key at index 1 and, when indented, cuts off the last character, so the result must begin with a
// brace and end in exactly one line break.
QString json(const ReadLines& lines, JsonForm form) {
    const FrontLineTable& table = lines.table;
    const bool compact = form == JsonForm::Compact;
    // Indented, one point a line, so that a changed point is a changed line in a diff.
    const QString pointIndent = compact ? QString() : QStringLiteral("\n      ");
    const QString lineIndent = compact ? QString() : QStringLiteral("\n    ");
    const QString colon = compact ? QStringLiteral(":") : QStringLiteral(": ");
    const QString comma = compact ? QStringLiteral(",") : QStringLiteral(", ");
    QString out = compact ? QStringLiteral("{\"lines\":[") : QStringLiteral("{\n  \"lines\": [");
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        out += (line > 0 ? QStringLiteral(",") : QString()) + lineIndent;
        out += QStringLiteral("{\"line\"%1%2%3\"points\"%1[").arg(colon).arg(line + 1).arg(comma);
        const int count = lines.count(line);
        for (int slot = 0; slot < count; ++slot) {
            const FrontPoint& p = table.at(line, slot);
            out += (slot > 0 ? QStringLiteral(",") : QString()) + pointIndent;
            out += QStringLiteral("{\"x\"%1%2%3\"y\"%1%4%3\"visible\"%1%5}")
                       .arg(colon)
                       .arg(p.x)
                       .arg(comma)
                       .arg(p.y)
                       .arg(p.paint == 1 ? QStringLiteral("true") : QStringLiteral("false"));
        }
        // An empty line closes its array at once, as [], without a break.
        out += (count > 0 ? lineIndent : QString()) + QStringLiteral("]}");
    }
    out += compact ? QStringLiteral("]}\n") : QStringLiteral("\n  ]\n}\n");
    return out;
}

}  // namespace LineDump
