/*
 * Decodes a record area once into a table and a point count for each line, then writes these as
 * plain text or JSON, or hands one line on for alignment. The loops run to the stored count and
 * never stop at an empty point, so one at (0, 0) that was counted still appears. Lines and slots
 * count from 0 in here, and line numbers from 1 in the output.
 */
#include "frontline/LineDump.h"

#include "frontline/FrontLineFormat.h"
#include "frontline/PointGrid.h"

namespace LineDump {

ReadLines read(const QByteArray& area) {
    // The decoded table is dereferenced unchecked, so the caller must have made sure of the area's
    // length first.
    return {*FrontLineFormat::decode(area), FrontLineFormat::pointsRead(area)};
}

bool sameAsRead(const FrontPoint& a, const FrontPoint& b) {
    // Paint 0 and paint 2 are equal here, while FrontPoint's own == tells them apart.
    return a.x == b.x && a.y == b.y && (a.paint == 1) == (b.paint == 1);
}

LineMerge::Line pointsToAlign(const ReadLines& lines, int slot) {
    LineMerge::Line points;
    for (int k = 0; k < lines.count(slot); ++k) {
        const FrontPoint& p = lines.table.at(slot, k);
        // Paint is reduced to a yes or no here, so a change from 0 to 2 does not make two points
        // differ when lines are aligned.
        points.push_back({p.x, p.y, p.paint == 1});  // as sameAsRead compares them
    }
    return points;
}

QString shown(const FrontPoint& p) {
    return QStringLiteral("(%1, %2)%3")
        .arg(p.x)
        .arg(p.y)
        .arg(p.paint == 1 ? QStringLiteral(" visible") : QString());
}

// Both forms are appended piece by piece: a chain of arg() calls scans the text once per
// argument, and that was a fifth of what the whole command executed.
QString text(const ReadLines& lines) {
    const FrontLineTable& table = lines.table;
    QString out;
    // Room set aside up front saves repeated regrowing; a longer text still fits, as the string
    // grows when needed.
    out.reserve(20000);
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        const int count = lines.count(line);
        // A line without points gets no heading either, whereas json still writes it, with an
        // empty array.
        if (count == 0) {
            continue;
        }
        out += u"line ";
        out += QString::number(line + 1);
        out += u'\n';
        for (int slot = 0; slot < count; ++slot) {
            const FrontPoint& p = table.at(line, slot);
            out += u"  ";
            out += PointGrid::rowLabel(slot);
            out += u' ';
            // Six places hold the widest 16-bit value, -32768, so the columns stay aligned
            // whatever the coordinates.
            out += QString::number(p.x).rightJustified(6);
            out += u' ';
            out += QString::number(p.y).rightJustified(6);
            out += u' ';
            out += p.paint == 1 ? u"visible" : u"-";
            out += u'\n';
        }
    }
    return out;
}

QString json(const ReadLines& lines, JsonForm form) {
    const FrontLineTable& table = lines.table;
    const bool compact = form == JsonForm::Compact;
    // Indented, one point a line, so that a changed point is a changed line in a diff.
    const QString pointIndent = compact ? QString() : QStringLiteral("\n      ");
    // The line breaks are part of these pieces, and in the compact form they are empty, so one
    // loop writes both forms.
    const QString lineIndent = compact ? QString() : QStringLiteral("\n    ");
    const QString colon = compact ? QStringLiteral(":") : QStringLiteral(": ");
    const QString comma = compact ? QStringLiteral(",") : QStringLiteral(", ");
    QString out;
    out.reserve(40000);
    out += compact ? QStringLiteral("{\"lines\":[") : QStringLiteral("{\n  \"lines\": [");
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        // The comma goes before every line but the first, which leaves none after the last, where
        // JSON allows none.
        if (line > 0) {
            out += u',';
        }
        out += lineIndent;
        out += u"{\"line\"";
        out += colon;
        out += QString::number(line + 1);
        out += comma;
        out += u"\"points\"";
        out += colon;
        out += u'[';
        const int count = lines.count(line);
        for (int slot = 0; slot < count; ++slot) {
            const FrontPoint& p = table.at(line, slot);
            if (slot > 0) {
                out += u',';
            }
            out += pointIndent;
            out += u"{\"x\"";
            out += colon;
            out += QString::number(p.x);
            out += comma;
            out += u"\"y\"";
            out += colon;
            out += QString::number(p.y);
            out += comma;
            out += u"\"visible\"";
            out += colon;
            out += p.paint == 1 ? u"true" : u"false";
            out += u'}';
        }
        // The closing bracket moves to a line of its own only below points; without any, the array
        // stays "[]" in both forms.
        if (count > 0) {
            out += lineIndent;
        }
        out += u"]}";
    }
    // Both forms end in a line break, so even the compact one is a complete line of text.
    out += compact ? QStringLiteral("]}\n") : QStringLiteral("\n  ]\n}\n");
    return out;
}

}  // namespace LineDump
