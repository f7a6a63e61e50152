/*
 * Draws the lines of one or two decoded files over a map area, as an image or as SVG text. The
 * four public functions wrap their input in layers and pass them to drawPng or drawSvg; a
 * comparison has two layers and a list of moved points besides. Both drawers get their geometry
 * from eachLine, which calls them back once for each line to draw, so the choice of lines and of
 * solid or dashed segments is made in one place. Sizes and offsets are written separately in the
 * two drawers and have to be kept equal by hand.
 */
#include "cli/LineRenderer.h"

#include <optional>

#include <QBuffer>
#include <QPainter>

#include "cli/LineDump.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LinePalette.h"

namespace LineRenderer {

namespace {

// The stretch between two neighbouring points; one that is not solid is drawn dashed.
struct Segment {
    QPoint from, to;
    bool solid;
};

// One unit of a point is one pixel, counted from the map's top left corner. Nothing is clamped, so
// a point outside the map's 640 by 320 lands outside it in the picture too.
QPoint place(const FrontPoint& p) {
    return QPoint(kMargin + p.x, kMargin + p.y);
}

// Calls draw(lineNumber, segments, points) for every line drawn that has points.
template <class Draw>
void eachLine(const LineDump::ReadLines& lines, int onlyLine, Draw draw) {
    const FrontLineTable& table = lines.table;
    for (int line = 1; line <= FrontLineFormat::kLines; ++line) {
        // An onlyLine of 0 stands for all lines.
        if (onlyLine != 0 && line != onlyLine) {
            continue;
        }
        const int count = lines.count(line - 1);
        // Skipping empty lines guarantees draw at least one point, so it may call points.front()
        // for the label.
        if (count == 0) {
            continue;
        }
        std::vector<Segment> segments;
        std::vector<QPoint> points{place(table.at(line - 1, 0))};
        for (int k = 1; k < count; ++k) {
            const FrontPoint& a = table.at(line - 1, k - 1);
            const FrontPoint& b = table.at(line - 1, k);
            // One visible end is enough for a solid segment: paint values 1, 0, 0 give a solid
            // segment and then a dashed one. A line with a single point has no segments, just its
            // dot and number.
            segments.push_back({place(a), place(b), a.paint == 1 || b.paint == 1});
            points.push_back(place(b));
        }
        draw(line, segments, points);
    }
}

}  // namespace

QColor lineColour(int lineNumber) {
    const LinePalette::Rgb c = LinePalette::of(lineNumber);
    return QColor(c.red, c.green, c.blue);
}

namespace {

// Each version drawn in its line's colours, or all in one.
struct Layer {
    // Not owned: the layer is valid only as long as the caller's ReadLines.
    const LineDump::ReadLines* lines;
    std::optional<QColor> colour;
    QColor of(int line) const { return colour.value_or(lineColour(line)); }
};

// From a point's old place to its new one, for every point of a line drawn that moved.
std::vector<std::pair<QPoint, QPoint>> moves(const LineDump::ReadLines& old,
                                             const LineDump::ReadLines& now, int onlyLine) {
    std::vector<std::pair<QPoint, QPoint>> out;
    for (int line = 1; line <= FrontLineFormat::kLines; ++line) {
        if (onlyLine != 0 && line != onlyLine) {
            continue;
        }
        // Points are paired by slot, without the alignment that LineDiff uses, and only up to the
        // shorter count. With 5 old and 7 new points, slots 0 to 4 are compared and the last two
        // get no move.
        for (int k = 0; k < std::min(old.count(line - 1), now.count(line - 1)); ++k) {
            const QPoint from = place(old.table.at(line - 1, k));
            const QPoint to = place(now.table.at(line - 1, k));
            if (from != to) {
                out.emplace_back(from, to);
            }
        }
    }
    return out;
}

// Later drawing covers earlier, so the order matters: map, layers in their given order, then the
// moves on top. Drawing the numbers needs fonts, so Qt Gui must have been started.
QImage drawPng(const std::vector<Layer>& layers, int onlyLine, const QImage& background,
               const std::vector<std::pair<QPoint, QPoint>>& moved) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    const QRect map(kMargin, kMargin, 640, 320);
    if (background.isNull()) {
        painter.fillRect(map, kMapColour);
    } else {
        // The background is stretched to the map's rectangle whatever its own size, and smoothing
        // softens that scaling.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(map, background);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    for (const Layer& layer : layers) {
        eachLine(
            *layer.lines, onlyLine,
            [&](int line, const std::vector<Segment>& segments, const std::vector<QPoint>& points) {
                const QPoint label = points.front();
                const QColor colour = layer.of(line);
                for (const Segment& s : segments) {
                    // Flat caps keep the dashes at their length; Qt's default square caps would
                    // extend each dash into the gaps.
                    QPen pen(colour, 2, s.solid ? Qt::SolidLine : Qt::DashLine, Qt::FlatCap);
                    painter.setPen(pen);
                    painter.drawLine(s.from, s.to);
                }
                // The dots are filled without an outline, which would make them larger. They come
                // after the segments so that they cover the joints.
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                for (const QPoint& p : points) {
                    painter.drawEllipse(QPointF(p), 2.5, 2.5);
                }
                // The pen was switched off for the dots, and text is drawn with the pen, so it has
                // to be set again.
                painter.setPen(colour);
                painter.drawText(label + QPoint(4, -4), QString::number(line));
            });
    }
    // A thin line on the pixels' centres, so that it is the colour itself, not a blend.
    painter.setPen(QPen(kMovedColour, 1));
    const QPointF centre(0.5, 0.5);
    for (const auto& [from, to] : moved) {
        painter.drawLine(QPointF(from) + centre, QPointF(to) + centre);
    }
    // Painting has to end before the image is returned, as the painter would otherwise still be
    // active on it while the result is made.
    painter.end();
    return image;
}

// Builds the same picture as drawPng, in the same order, since SVG also paints later elements over
// earlier ones.
QString drawSvg(const std::vector<Layer>& layers, int onlyLine, const QImage& background,
                const std::vector<std::pair<QPoint, QPoint>>& moved) {
    QString out = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "viewBox=\"0 0 %1 %2\">\n"
                      "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/>\n")
                      .arg(kWidth)
                      .arg(kHeight)
                      .arg(kBackground.name());
    if (background.isNull()) {
        out +=
            QStringLiteral("<rect x=\"%1\" y=\"%1\" width=\"640\" height=\"320\" fill=\"%2\"/>\n")
                .arg(kMargin)
                .arg(kMapColour.name());
    } else {
        // The picture goes into the file itself, as PNG, so that the SVG stands alone.
        QByteArray encoded;
        // The buffer writes straight into encoded, which is complete once save returns.
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        background.save(&buffer, "PNG");
        // Without preserveAspectRatio="none" a picture of other proportions would be fitted inside
        // the rectangle, not stretched over it as drawPng does, and the lines would no longer
        // match it.
        out += QStringLiteral(
                   "<image x=\"%1\" y=\"%1\" width=\"640\" height=\"320\" "
                   "preserveAspectRatio=\"none\" href=\"data:image/png;base64,%2\"/>\n")
                   .arg(kMargin)
                   .arg(QString::fromLatin1(encoded.toBase64()));
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        // The old version's groups are told from the new one's by their names.
        const QString prefix = layers.size() > 1 && i == 0 ? QStringLiteral("old-") : QString();
        eachLine(
            *layer.lines, onlyLine,
            [&](int line, const std::vector<Segment>& segments, const std::vector<QPoint>& points) {
                const QPoint label = points.front();
                const QString colour = layer.of(line).name();
                out += QStringLiteral("<g id=\"%3line-%1\" stroke=\"%2\" stroke-width=\"2\">\n")
                           .arg(line)
                           .arg(colour, prefix);
                for (const Segment& s : segments) {
                    out +=
                        QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                            .arg(s.from.x())
                            .arg(s.from.y())
                            .arg(s.to.x())
                            .arg(s.to.y())
                            .arg(s.solid ? QString() : QStringLiteral(" stroke-dasharray=\"6 4\""));
                }
                for (const QPoint& p : points) {
                    // The group's stroke is inherited, so dots and text switch it off; they would
                    // otherwise get an outline 2 wide.
                    out += QStringLiteral(
                               "<circle cx=\"%1\" cy=\"%2\" r=\"2.5\" fill=\"%3\" "
                               "stroke=\"none\"/>\n")
                               .arg(p.x())
                               .arg(p.y())
                               .arg(colour);
                }
                out += QStringLiteral(
                           "<text x=\"%1\" y=\"%2\" fill=\"%3\" stroke=\"none\" "
                           "font-family=\"sans-serif\" font-size=\"12\" "
                           "font-weight=\"bold\">%4</text>\n</g>\n")
                           .arg(label.x() + 4)
                           .arg(label.y() - 4)
                           .arg(colour)
                           .arg(line);
            });
    }
    // A drawing of one file passes no moves, and then the group is left out altogether.
    if (!moved.empty()) {
        out += QStringLiteral("<g id=\"moved\" stroke=\"%1\" stroke-width=\"1\">\n")
                   .arg(kMovedColour.name());
        for (const auto& [from, to] : moved) {
            out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
                       .arg(from.x())
                       .arg(from.y())
                       .arg(to.x())
                       .arg(to.y());
        }
        out += QStringLiteral("</g>\n");
    }
    out += QStringLiteral("</svg>\n");
    return out;
}

}  // namespace

// A single layer without a colour of its own, so each line takes its palette colour.
QImage png(const LineDump::ReadLines& lines, int onlyLine, const QImage& background) {
    return drawPng({{&lines, std::nullopt}}, onlyLine, background, {});
}

QString svg(const LineDump::ReadLines& lines, int onlyLine, const QImage& background) {
    return drawSvg({{&lines, std::nullopt}}, onlyLine, background, {});
}

// The old version goes first, so that the new one is drawn over it.
QImage comparePng(const LineDump::ReadLines& old, const LineDump::ReadLines& now, int onlyLine,
                  const QImage& background) {
    return drawPng({{&old, kOldColour}, {&now, kNewColour}}, onlyLine, background,
                   moves(old, now, onlyLine));
}

// Here the order also decides the names: drawSvg gives the "old-" prefix to the first of two
// layers.
QString compareSvg(const LineDump::ReadLines& old, const LineDump::ReadLines& now, int onlyLine,
                   const QImage& background) {
    return drawSvg({{&old, kOldColour}, {&now, kNewColour}}, onlyLine, background,
                   moves(old, now, onlyLine));
}

}  // namespace LineRenderer
