// The SVG form of LineRenderer's pictures: the same drawing as elements a reader can look into.
#include <tuple>

#include <QBuffer>

#include "render/LineRenderer.h"

namespace LineRenderer {

using namespace LineDrawing;

namespace {

// Gives the map area as SVG elements, back to front. The plain rectangle is written without a
// picture, and also under a placed one, which may reach over just a part of the area. A stretched
// picture spans the whole area, so it gets none.
QString background(const Canvas& canvas, const Background& picture) {
    const QRect map = canvas.mapArea();
    QString out;
    if (picture.image.isNull() || picture.place) {
        out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                   .arg(map.x())
                   .arg(map.y())
                   .arg(map.width())
                   .arg(map.height())
                   .arg(kMapColour.name());
    }
    if (picture.image.isNull()) {
        return out;
    }
    // The picture goes into the file itself, as PNG, so that the SVG stands alone.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.image.save(&buffer, "PNG");
    // Base64 is pure ASCII, so the Latin-1 conversion loses nothing, and it holds no percent sign
    // that arg could take for a placeholder.
    const QString data = QString::fromLatin1(encoded.toBase64());
    if (!picture.place) {
        return out + QStringLiteral(
                         "<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                         "preserveAspectRatio=\"none\" href=\"data:image/png;base64,%5\"/>\n")
                         .arg(map.x())
                         .arg(map.y())
                         .arg(map.width())
                         .arg(map.height())
                         .arg(data);
    }
    // Where its world file puts it, and only over the map area.
    const QTransform t = *picture.place * canvas.fromGrid();
    // The clip sits on the outer group, whose coordinates are canvas pixels; on the image itself
    // it would be moved and scaled by the image's own matrix. Width and height are the picture's
    // own, so one unit inside the image is one of its pixels. SVG's matrix takes its numbers in
    // the order used here: x becomes m11 * x + m21 * y + dx, and y becomes m12 * x + m22 * y + dy.
    return out + QStringLiteral(
                     "<clipPath id=\"map-area\"><rect x=\"%1\" y=\"%2\" width=\"%3\" "
                     "height=\"%4\"/></clipPath>\n"
                     "<g clip-path=\"url(#map-area)\"><image width=\"%5\" height=\"%6\" "
                     "preserveAspectRatio=\"none\" transform=\"matrix(%7 %8 %9 %10 %11 %12)\" "
                     "href=\"data:image/png;base64,%13\"/></g>\n")
                     .arg(map.x())
                     .arg(map.y())
                     .arg(map.width())
                     .arg(map.height())
                     .arg(picture.image.width())
                     .arg(picture.image.height())
                     .arg(t.m11())
                     .arg(t.m12())
                     .arg(t.m21())
                     .arg(t.m22())
                     .arg(t.dx())
                     .arg(t.dy())
                     .arg(data);
}

// A comparison's mark round a point, in the group's stroke: a ring (moved), a square
// (inserted), a cross (deleted).
QString markSvg(LegendEntry::Mark mark, QPointF at) {
    // Sets neither stroke nor fill on the shape. SVG fills shapes black by default, so the
    // caller's group has to say that there is no fill.
    const double r = kRingRadius;
    switch (mark) {
        case LegendEntry::Mark::Ring:
            return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>")
                .arg(at.x())
                .arg(at.y())
                .arg(r);
        case LegendEntry::Mark::Square:
            return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\"/>")
                .arg(at.x() - r)
                .arg(at.y() - r)
                .arg(2 * r);
        case LegendEntry::Mark::Cross:
            // The four numbers are left, top, right and bottom. For a centre of 50, 40 and the
            // radius 6 they are 44, 34, 56 and 46, giving strokes from 44, 34 to 56, 46 and from
            // 44, 46 to 56, 34.
            return QStringLiteral("<path d=\"M %1 %2 L %3 %4 M %1 %4 L %3 %2\"/>")
                .arg(at.x() - r)
                .arg(at.y() - r)
                .arg(at.x() + r)
                .arg(at.y() + r);
        case LegendEntry::Mark::Line:
            break;
    }
    return {};
}

QString legendSvg(bool threeWay) {
    QString out = QStringLiteral("<g id=\"legend\" font-family=\"sans-serif\" font-size=\"11\">\n");
    int x = kMargin;
    const int middle = kMargin / 2;
    const int mark = 2 * int(kRingRadius);
    for (const LegendEntry& entry : legend(threeWay)) {
        if (entry.mark != LegendEntry::Mark::Line) {
            out += QStringLiteral("<g fill=\"none\" stroke=\"%1\" stroke-width=\"1\">%2</g>\n")
                       .arg(entry.colour.name(),
                            markSvg(entry.mark, QPointF(x + kRingRadius, middle)));
        } else {
            out += QStringLiteral(
                       "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\" "
                       "stroke-width=\"2\"/>\n")
                       .arg(x)
                       .arg(middle)
                       .arg(x + mark)
                       .arg(entry.colour.name());
        }
        x += mark + 4;
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"%3\">%4</text>\n")
                   .arg(x)
                   .arg(middle + 4)
                   .arg(kMovedColour.name())
                   .arg(QLatin1String(entry.words));
        // The font is picked by the program that shows the SVG, so the width is estimated. A word
        // of three letters moves x on by 30: a first entry at 20 has its text at 36, and the next
        // entry starts at 66.
        x += 6 * int(qstrlen(entry.words)) + 12;  // about a character's width at 11 pixels
    }
    return out + QStringLiteral("</g>\n");
}

// Writes the document from back to front, because SVG paints elements in the order they stand in:
// white ground, map, the layers with a group for each line, marks, legend.
QString draw(const std::vector<Layer>& layers, const Options& options, const Marks& marks) {
    const Canvas canvas{options.scale};
    const int w = width(options.scale);
    const int h = height(options.scale);
    QString out = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "viewBox=\"0 0 %1 %2\">\n"
                      "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/>\n")
                      .arg(w)
                      .arg(h)
                      .arg(kBackground.name());
    out += background(canvas, options.background);
    // Counted by index, as the prefix depends on a layer's position as well as on how many there
    // are. With two layers the second has no prefix, so its lines keep the ids they have in a
    // picture of one version.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        // The versions' groups are told apart by their names: "old-line-3" under "line-3", or
        // "base-", "ours-" and "theirs-line-3".
        const QString prefix = layers.size() == 3
                                   ? QStringList{QStringLiteral("base-"), QStringLiteral("ours-"),
                                                 QStringLiteral("theirs-")}
                                         .at(qsizetype(i))
                               : layers.size() > 1 && i == 0 ? QStringLiteral("old-")
                                                             : QString();
        for (const Line& line : linesOf(*layer.lines, options.onlyLine, canvas)) {
            const QString colour = layer.of(line.number).name();
            // The first arg fills %1; the pair after it goes to the lowest numbers left, in order,
            // so the colour is %2 and the prefix %3 although the prefix stands first in the text.
            out += QStringLiteral("<g id=\"%3line-%1\" stroke=\"%2\" stroke-width=\"2\">\n")
                       .arg(line.number)
                       .arg(colour, prefix);
            for (const Segment& s : line.segments) {
                out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                           .arg(s.from.x())
                           .arg(s.from.y())
                           .arg(s.to.x())
                           .arg(s.to.y())
                           .arg(s.solid ? QString() : QStringLiteral(" stroke-dasharray=\"6 4\""));
            }
            for (const QPoint& p : line.points) {
                // Without its own stroke setting the point would inherit the group's outline of 2
                // pixels and grow from a radius of 2.5 to 3.5.
                out += QStringLiteral(
                           "<circle cx=\"%1\" cy=\"%2\" r=\"2.5\" fill=\"%3\" stroke=\"none\"/>\n")
                           .arg(p.x())
                           .arg(p.y())
                           .arg(colour);
            }
            const QPoint label = line.points.front();
            out += QStringLiteral(
                       "<text x=\"%1\" y=\"%2\" fill=\"%3\" stroke=\"none\" "
                       "font-family=\"sans-serif\" font-size=\"12\" "
                       "font-weight=\"bold\">%4</text>\n</g>\n")
                       .arg(label.x() + 4)
                       .arg(label.y() - 4)
                       .arg(colour)
                       .arg(line.number);
        }
    }
    if (!marks.moved.empty()) {
        // The group's missing fill keeps the rings open, so that the points and lines beneath
        // still show.
        out += QStringLiteral("<g id=\"moved\" stroke=\"%1\" stroke-width=\"1\" fill=\"none\">\n")
                   .arg(kMovedColour.name());
        for (const auto& [from, to] : marks.moved) {
            out += QStringLiteral(
                       "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n"
                       "<circle cx=\"%3\" cy=\"%4\" r=\"%5\"/>\n")
                       .arg(from.x())
                       .arg(from.y())
                       .arg(to.x())
                       .arg(to.y())
                       .arg(kRingRadius);
        }
        out += QStringLiteral("</g>\n");
    }
    // The two kinds differ in group name, points and shape, so one loop serves both. The tuples
    // hold pointers, which spares copying the vectors; these belong to the caller's marks and
    // outlive the loop.
    for (const auto& [id, points, mark] :
         {std::tuple(QStringLiteral("inserted"), &marks.inserted, LegendEntry::Mark::Square),
          std::tuple(QStringLiteral("deleted"), &marks.deleted, LegendEntry::Mark::Cross)}) {
        if (points->empty()) {
            continue;
        }
        out += QStringLiteral("<g id=\"%1\" stroke=\"%2\" stroke-width=\"1\" fill=\"none\">\n")
                   .arg(id, kMovedColour.name());
        for (const QPoint& p : *points) {
            out += markSvg(mark, QPointF(p)) + u'\n';
        }
        out += QStringLiteral("</g>\n");
    }
    if (layers.size() > 1) {
        out += legendSvg(layers.size() == 3);
    }
    return out + QStringLiteral("</svg>\n");
}

}  // namespace

QString svg(const LineDump::ReadLines& lines, const Options& options) {
    // A single layer without a colour falls back to lineColour for its lines, and the empty marks
    // write no groups.
    return draw({{&lines, std::nullopt}}, options, {});
}

QString compareSvg(const LineDump::ReadLines& old, const LineDump::ReadLines& now,
                   const Options& options) {
    return draw({{&old, kOldColour}, {&now, kNewColour}}, options,
                marks(old, now, options.onlyLine, Canvas{options.scale}));
}

QString compareMergeSvg(const LineDump::ReadLines& base, const LineDump::ReadLines& ours,
                        const LineDump::ReadLines& theirs, const Options& options) {
    // draw names the groups by position, so base, ours and theirs have to stay in this order;
    // three layers also select the merge's legend.
    return draw({{&base, kBaseColour}, {&ours, kOursColour}, {&theirs, kTheirsColour}}, options,
                marks(base, ours, theirs, options.onlyLine, Canvas{options.scale}));
}

}  // namespace LineRenderer
