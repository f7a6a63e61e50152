#include "cli/LineDump.h"

#include "frontline/FrontLineFormat.h"
#include "frontline/PointGrid.h"

namespace LineDump {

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

QString json(const ReadLines& lines) {
    const FrontLineTable& table = lines.table;
    QString out = QStringLiteral("{\"lines\":[");
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        if (line > 0) {
            out += u',';
        }
        out += QStringLiteral("{\"line\":%1,\"points\":[").arg(line + 1);
        const int count = lines.count(line);
        for (int slot = 0; slot < count; ++slot) {
            const FrontPoint& p = table.at(line, slot);
            out += QStringLiteral("%1{\"x\":%2,\"y\":%3,\"visible\":%4}")
                       .arg(slot > 0 ? QStringLiteral(",") : QString())
                       .arg(p.x)
                       .arg(p.y)
                       .arg(p.paint == 1 ? QStringLiteral("true") : QStringLiteral("false"));
        }
        out += QStringLiteral("]}");
    }
    out += QStringLiteral("]}\n");
    return out;
}

}  // namespace LineDump
