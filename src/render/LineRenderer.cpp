/*
 * Paints front lines over a map background into an RGB32 image. The single picture and both
 * comparisons go through draw, which takes an ordered list of layers and the marks to put on top
 * of them; colours, coordinates and the choice of what to draw come from LineDrawing. Painting
 * runs from back to front, so what comes later covers what came before: white canvas, map, layers,
 * marks, legend. The number of layers also tells draw which legend to add, if one is needed.
 */
#include "render/LineRenderer.h"

#include <QPainter>

namespace LineRenderer {

using namespace LineDrawing;

namespace {

void drawBackground(QPainter& painter, const Canvas& canvas, const Background& background) {
    const QRect map = canvas.mapArea();
    if (background.image.isNull() || background.place) {
        painter.fillRect(map, kMapColour);
    }
    if (background.image.isNull()) {
        return;
    }
    // The clip, the transform and the smoothing hint are meant for the picture alone; without the
    // restore below, the lines would be clipped and transformed too.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (background.place) {
        // Where its world file puts it, and only over the map area.
        painter.setClipRect(map);
        // The clip was set before this transform, so it is measured in canvas pixels. The product
        // applies its left side first: picture pixel to grid unit, then grid unit to canvas pixel.
        painter.setTransform(*background.place * canvas.fromGrid());
        painter.drawImage(QPoint(0, 0), background.image);
    } else {
        painter.drawImage(map, background.image);
    }
    painter.restore();
}

// A comparison's mark round a point: a ring (moved), a square (inserted), a cross (deleted).
void drawMark(QPainter& painter, LegendEntry::Mark mark, QPointF at) {
    painter.setPen(QPen(kMovedColour, 1));
    // The layers leave a solid brush behind from their points, which would fill the ring and the
    // square and hide what they surround.
    painter.setBrush(Qt::NoBrush);
    const double r = kRingRadius;
    switch (mark) {
        case LegendEntry::Mark::Ring:
            painter.drawEllipse(at, r, r);
            break;
        case LegendEntry::Mark::Square:
            painter.drawRect(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)));
            break;
        case LegendEntry::Mark::Cross:
            painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
            painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
            break;
        case LegendEntry::Mark::Line:
            break;
    }
}

void drawLegend(QPainter& painter, bool threeWay) {
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(false);
    painter.setFont(font);
    int x = kMargin;
    const int middle = kMargin / 2;
    for (const LegendEntry& entry : legend(threeWay)) {
        if (entry.mark == LegendEntry::Mark::Line) {
            painter.setPen(QPen(entry.colour, 2));
            // With the margin of 20 and a radius of 6, the first sample spans 20 to 32 and its
            // words start at 36.
            painter.drawLine(x, middle, x + 2 * int(kRingRadius), middle);
        } else {
            drawMark(painter, entry.mark, QPointF(x + kRingRadius, middle));
        }
        x += 2 * int(kRingRadius) + 4;
        painter.setPen(kMovedColour);
        const QString words = QString::fromLatin1(entry.words);
        painter.drawText(QPoint(x, middle + 4), words);
        // Measured in the legend's own font, so the next entry starts 12 pixels after these words
        // whatever their length.
        x += painter.fontMetrics().horizontalAdvance(words) + 12;
    }
}

QImage draw(const std::vector<Layer>& layers, const Options& options, const Marks& marks) {
    const Canvas canvas{options.scale};
    QImage image(width(options.scale), height(options.scale), QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    drawBackground(painter, canvas, options.background);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    for (const Layer& layer : layers) {
        for (const Line& line : linesOf(*layer.lines, options.onlyLine, canvas)) {
            const QColor colour = layer.of(line.number);
            for (const Segment& s : line.segments) {
                painter.setPen(
                    QPen(colour, 2, s.solid ? Qt::SolidLine : Qt::DashLine, Qt::FlatCap));
                painter.drawLine(s.from, s.to);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            for (const QPoint& p : line.points) {
                painter.drawEllipse(QPointF(p), 2.5, 2.5);
            }
            painter.setPen(colour);
            // front() needs a point to exist: linesOf leaves out lines without any.
            painter.drawText(line.points.front() + QPoint(4, -4), QString::number(line.number));
        }
    }
    // A thin line on the pixels' centres, so that it is the colour itself, not a blend; and a
    // ring that a move of one unit cannot hide.
    const QPointF centre(0.5, 0.5);
    for (const auto& [from, to] : marks.moved) {
        painter.setPen(QPen(kMovedColour, 1));
        painter.drawLine(QPointF(from) + centre, QPointF(to) + centre);
        drawMark(painter, LegendEntry::Mark::Ring, QPointF(to) + centre);
    }
    for (const QPoint& p : marks.inserted) {
        drawMark(painter, LegendEntry::Mark::Square, QPointF(p) + centre);
    }
    for (const QPoint& p : marks.deleted) {
        drawMark(painter, LegendEntry::Mark::Cross, QPointF(p) + centre);
    }
    // A single version has no legend; two layers get that of old and new, three the merge's.
    if (layers.size() > 1) {
        drawLegend(painter, layers.size() == 3);
    }
    // Ended by hand because the painter's destructor would run after the return value has been
    // formed.
    painter.end();
    return image;
}

}  // namespace

QImage png(const LineDump::ReadLines& lines, const Options& options) {
    return draw({{&lines, std::nullopt}}, options, {});
}

QImage comparePng(const LineDump::ReadLines& old, const LineDump::ReadLines& now,
                  const Options& options) {
    // The marks are computed on a canvas of the same scale as the one draw builds, so they land on
    // the drawn points.
    return draw({{&old, kOldColour}, {&now, kNewColour}}, options,
                marks(old, now, options.onlyLine, Canvas{options.scale}));
}

QImage compareMergePng(const LineDump::ReadLines& base, const LineDump::ReadLines& ours,
                       const LineDump::ReadLines& theirs, const Options& options) {
    return draw({{&base, kBaseColour}, {&ours, kOursColour}, {&theirs, kTheirsColour}}, options,
                marks(base, ours, theirs, options.onlyLine, Canvas{options.scale}));
}

}  // namespace LineRenderer
