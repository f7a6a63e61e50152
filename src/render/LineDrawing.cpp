/*
 * Turns the points of front lines read from dumps into shapes in pixels: the lines with their
 * segments, marks where two or three readings differ, and the entries of a legend. Nothing is
 * painted here; the results are plain lists. Lines and marks fall on each other only when they are
 * placed by the same Canvas. Line numbers run from 1 and table slots from 0, and an onlyLine of 0
 * selects every line.
 */
#include "render/LineDrawing.h"

#include <algorithm>

#include "frontline/FrontLineFormat.h"
#include "frontline/LineMerge.h"
#include "frontline/LinePalette.h"

namespace LineDrawing {

QColor lineColour(int lineNumber) {
    const LinePalette::Rgb c = LinePalette::of(lineNumber);
    return QColor(c.red, c.green, c.blue);
}

// The margin does not grow with the scale: at scale 2 the image is 1280 pixels wide plus kMargin
// on either side.
int width(int scale) {
    return 640 * scale + 2 * kMargin;
}

int height(int scale) {
    return 320 * scale + 2 * kMargin;
}

// Grid (0, 0) lands on the top left corner of mapArea() and (640, 320) on its far corner, so both
// must keep the same scale and margin.
QTransform Canvas::fromGrid() const {
    return QTransform(scale, 0, 0, scale, kMargin, kMargin);
}

QRect Canvas::mapArea() const {
    return QRect(kMargin, kMargin, 640 * scale, 320 * scale);
}

// Lines without points are left out, so a place in the result is not a line number.
std::vector<Line> linesOf(const LineDump::ReadLines& lines, int onlyLine, const Canvas& canvas) {
    std::vector<Line> out;
    const FrontLineTable& table = lines.table;
    for (int line = 1; line <= FrontLineFormat::kLines; ++line) {
        const int count = lines.count(line - 1);
        if ((onlyLine != 0 && line != onlyLine) || count == 0) {
            continue;
        }
        // The first point goes in before the loop: n points give n - 1 segments, and a single
        // point is still a line, with no segments.
        Line drawn{line, {}, {canvas.place(table.at(line - 1, 0))}};
        for (int k = 1; k < count; ++k) {
            const FrontPoint& a = table.at(line - 1, k - 1);
            const FrontPoint& b = table.at(line - 1, k);
            // One end with paint 1 is enough to set the flag.
            drawn.segments.push_back(
                {canvas.place(a), canvas.place(b), a.paint == 1 || b.paint == 1});
            drawn.points.push_back(canvas.place(b));
        }
        out.push_back(std::move(drawn));
    }
    return out;
}

Marks marks(const LineDump::ReadLines& old, const LineDump::ReadLines& now, int onlyLine,
            const Canvas& canvas) {
    Marks out;
    for (int line = 1; line <= FrontLineFormat::kLines; ++line) {
        if (onlyLine != 0 && line != onlyLine) {
            continue;
        }
        const int slot = line - 1;
        for (const LineMerge::Change& c : LineMerge::changes(LineDump::pointsToAlign(old, slot),
                                                             LineDump::pointsToAlign(now, slot))) {
            // Old points aFrom up to aTo, end excluded, are paired in order with new points bFrom
            // up to bTo, and the longer side's rest is inserted or deleted: 2 old against 3 new
            // give two pairs and one insertion. The ranges index the table directly, so
            // pointsToAlign must keep the table's positions.
            const int paired = std::min(c.aTo - c.aFrom, c.bTo - c.bFrom);
            for (int k = 0; k < paired; ++k) {
                const QPoint from = canvas.place(old.table.at(slot, c.aFrom + k));
                const QPoint to = canvas.place(now.table.at(slot, c.bFrom + k));
                if (from != to) {  // shown or hidden only: the segments say so
                    out.moved.emplace_back(from, to);
                }
            }
            for (int j = c.bFrom + paired; j < c.bTo; ++j) {
                out.inserted.push_back(canvas.place(now.table.at(slot, j)));
            }
            for (int i = c.aFrom + paired; i < c.aTo; ++i) {
                out.deleted.push_back(canvas.place(old.table.at(slot, i)));
            }
        }
    }
    return out;
}

// Each side is compared with base on its own and nothing is merged: the same change on both sides
// is listed twice.
Marks marks(const LineDump::ReadLines& base, const LineDump::ReadLines& ours,
            const LineDump::ReadLines& theirs, int onlyLine, const Canvas& canvas) {
    Marks both = marks(base, ours, onlyLine, canvas);
    const Marks yours = marks(base, theirs, onlyLine, canvas);
    both.moved.insert(both.moved.end(), yours.moved.begin(), yours.moved.end());
    both.inserted.insert(both.inserted.end(), yours.inserted.begin(), yours.inserted.end());
    both.deleted.insert(both.deleted.end(), yours.deleted.begin(), yours.deleted.end());
    return both;
}

std::vector<LegendEntry> legend(bool threeWay) {
    using Mark = LegendEntry::Mark;
    std::vector<LegendEntry> entries =
        threeWay ? std::vector<LegendEntry>{{kBaseColour, "base", Mark::Line},
                                            {kOursColour, "ours", Mark::Line},
                                            {kTheirsColour, "theirs", Mark::Line}}
                 : std::vector<LegendEntry>{{kOldColour, "old", Mark::Line},
                                            {kNewColour, "new", Mark::Line}};
    // The three marks share one colour, so only their shapes tell them apart.
    for (const LegendEntry& mark : {LegendEntry{kMovedColour, "moved", Mark::Ring},
                                    LegendEntry{kMovedColour, "inserted", Mark::Square},
                                    LegendEntry{kMovedColour, "deleted", Mark::Cross}}) {
        entries.push_back(mark);
    }
    return entries;
}

}  // namespace LineDrawing
