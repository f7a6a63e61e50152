#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include "frontline/LineDump.h"

// What the PNG and the SVG of LineRenderer share: the colours, where things lie on the canvas,
// and which lines, segments and moves there are to draw.
namespace LineDrawing {

constexpr int kMargin = 20;
const QColor kMapColour(192, 192, 192);
const QColor kBackground(255, 255, 255);
const QColor kOldColour(208, 64, 48);
const QColor kNewColour(0, 80, 208);
// A comparison of a merge's three versions: the base grey under ours and theirs, in the map
// window's colours for them.
const QColor kBaseColour(150, 150, 150);
const QColor kOursColour(0, 130, 60);
const QColor kTheirsColour(170, 60, 150);
const QColor kMovedColour(0, 0, 0);

QColor lineColour(int lineNumber);  // 1..20, from the palette the map window uses

// A picture of the map under the lines: placed by `place` (its pixels' corners to grid units,
// from its world file) and shown where it lies over the map area, or without one stretched
// over the whole map area.
struct Background {
    QImage image;
    std::optional<QTransform> place;
};

struct Options {
    int onlyLine = 0;  // 0 draws all 20 lines
    int scale = 1;     // pixels a grid unit
    Background background;
};

int width(int scale);
int height(int scale);

struct Segment {
    QPoint from, to;
    bool solid;
};

// A version of the lines, drawn in its lines' colours or all in one.
struct Layer {
    const LineDump::ReadLines* lines;
    std::optional<QColor> colour;
    QColor of(int line) const { return colour.value_or(lineColour(line)); }
};

struct Canvas {
    int scale = 1;
    QPoint place(const FrontPoint& p) const {
        return QPoint(kMargin + p.x * scale, kMargin + p.y * scale);
    }
    // Grid units to the canvas's pixels.
    QTransform fromGrid() const;
    QRect mapArea() const;
};

struct Line {
    int number = 0;
    std::vector<Segment> segments;
    std::vector<QPoint> points;
};

// The lines drawn that have points.
std::vector<Line> linesOf(const LineDump::ReadLines& lines, int onlyLine, const Canvas& canvas);

// What a comparison marks, each line's points aligned as the merge aligns them: from a point's
// old place to its new one for every point that moved, the new place of each point put in,
// and the old place of each point taken out.
struct Marks {
    std::vector<std::pair<QPoint, QPoint>> moved;
    std::vector<QPoint> inserted;
    std::vector<QPoint> deleted;
};
Marks marks(const LineDump::ReadLines& old, const LineDump::ReadLines& now, int onlyLine,
            const Canvas& canvas);
// What both sides of a merge changed from its base, together.
Marks marks(const LineDump::ReadLines& base, const LineDump::ReadLines& ours,
            const LineDump::ReadLines& theirs, int onlyLine, const Canvas& canvas);

// The legend of a comparison: its entries' colours and words, left to right.
struct LegendEntry {
    enum class Mark { Line, Ring, Square, Cross };
    QColor colour;
    const char* words;
    Mark mark;
};
// Of two versions ("old", "new") or of a merge's three ("base", "ours", "theirs").
std::vector<LegendEntry> legend(bool threeWay);

// How far the ring around a moved point reaches from it, in pixels; the square round an
// inserted one and the cross over a deleted one reach as far.
constexpr double kRingRadius = 6;

}  // namespace LineDrawing
