#include "render/LineDrawing.h"

#include "frontline/FrontLineFormat.h"
#include "frontline/LinePalette.h"

namespace LineDrawing {

QColor lineColour(int lineNumber) {
    const LinePalette::Rgb c = LinePalette::of(lineNumber);
    return QColor(c.red, c.green, c.blue);
}

int width(int scale) {
    return 640 * scale + 2 * kMargin;
}

int height(int scale) {
    return 320 * scale + 2 * kMargin;
}

QTransform Canvas::fromGrid() const {
    return QTransform(scale, 0, 0, scale, kMargin, kMargin);
}

QRect Canvas::mapArea() const {
    return QRect(kMargin, kMargin, 640 * scale, 320 * scale);
}

std::vector<Line> linesOf(const LineDump::ReadLines& lines, int onlyLine, const Canvas& canvas) {
    std::vector<Line> out;
    const FrontLineTable& table = lines.table;
    for (int line = 1; line <= FrontLineFormat::kLines; ++line) {
        const int count = lines.count(line - 1);
        if ((onlyLine != 0 && line != onlyLine) || count == 0) {
            continue;
        }
        Line drawn{line, {}, {canvas.place(table.at(line - 1, 0))}};
        for (int k = 1; k < count; ++k) {
            const FrontPoint& a = table.at(line - 1, k - 1);
            const FrontPoint& b = table.at(line - 1, k);
            drawn.segments.push_back(
                {canvas.place(a), canvas.place(b), a.paint == 1 || b.paint == 1});
            drawn.points.push_back(canvas.place(b));
        }
        out.push_back(std::move(drawn));
    }
    return out;
}

std::vector<std::pair<QPoint, QPoint>> moves(const LineDump::ReadLines& old,
                                             const LineDump::ReadLines& now, int onlyLine,
                                             const Canvas& canvas) {
    std::vector<std::pair<QPoint, QPoint>> out;
    for (int line = 1; line <= FrontLineFormat::kLines; ++line) {
        if (onlyLine != 0 && line != onlyLine) {
            continue;
        }
        for (int k = 0; k < std::min(old.count(line - 1), now.count(line - 1)); ++k) {
            const QPoint from = canvas.place(old.table.at(line - 1, k));
            const QPoint to = canvas.place(now.table.at(line - 1, k));
            if (from != to) {
                out.emplace_back(from, to);
            }
        }
    }
    return out;
}

std::vector<LegendEntry> legend() {
    return {{kOldColour, "old", false}, {kNewColour, "new", false}, {kMovedColour, "moved", true}};
}

}  // namespace LineDrawing
