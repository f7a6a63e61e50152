#include "map/MapScene.h"

#include <QPainterPath>
#include <QPen>

#include "frontline/FrontLineFormat.h"
#include "frontline/LinePalette.h"
#include "frontline/MapPlan.h"
#include "frontline/MapSnap.h"
#include "frontline/TableLine.h"
#include "map/MapItems.h"
#include "map/MarksItem.h"
#include "session/Session.h"

namespace {

const QRectF kMapArea(0, 0, 640, 320);

// Each line in its own colour, as frntline render draws it; the lines not current dimmed.
QColor colourOf(int line, bool current) {
    const LinePalette::Rgb rgb = LinePalette::of(line);
    QColor colour(rgb.red, rgb.green, rgb.blue);
    if (!current) {
        colour.setAlpha(170);
    }
    return colour;
}

void addLabel(QGraphicsScene& scene, int line, bool current, QPointF first) {
    auto* label = new LineLabel(line, current);
    label->setBrush(colourOf(line, current));
    label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    label->setPos(first);
    label->setOffset(QPointF(7, 3));  // below the point's number, right of its handle
    label->setZValue(4);
    scene.addItem(label);
}

}  // namespace

MapScene::MapScene(QObject* parent) : QGraphicsScene(parent) {}

void MapScene::rebuild(const Session& session, double ratio, QGraphicsItem* picture) {
    for (QGraphicsItem* item : items()) {
        if (item != picture) {
            removeItem(item);
            delete item;
        }
    }
    const Module1& module = session.module();
    QPen border(QColor(96, 96, 96), ratio);
    border.setCosmetic(true);
    m_area = addRect(kMapArea, border);
    m_area->setZValue(1);
    std::vector<LinesItem::Line> others;
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == module.currentLine) {
            continue;
        }
        const MapPlan::Line line = MapPlan::of(TableLine(module, qint16(n)));
        LinesItem::Line drawn{colourOf(n, false), {}, {}};
        for (const MapPlan::Segment& s : line.segments) {
            QPainterPath& path = s.visible ? drawn.solid : drawn.dashed;
            path.moveTo(s.from);
            path.lineTo(s.to);
        }
        others.push_back(std::move(drawn));
        if (!line.points.empty()) {
            addLabel(*this, n, false, line.points.front().at);
        }
    }
    // The backdrop is drawn again only when it changed: typing changes the current line alone.
    m_backdropChanged =
        others != m_backdropLines || picture != m_backdropPicture || ratio != m_backdropRatio;
    m_backdropLines = others;
    m_backdropRatio = ratio;
    m_lines = new LinesItem(std::move(others));
    m_lines->setZValue(2);
    addItem(m_lines);
    fillBackdrop(picture);
    addCurrentLine(session, ratio);
    std::vector<QPointF> places;
    for (const CheckFinding& f : session.findings()) {
        if (const auto place = MapSnap::placeOf(f, module, session.grid())) {
            places.push_back(*place);
        }
    }
    auto* marks = new MarksItem(std::move(places));
    marks->setZValue(6);
    addItem(marks);
    // Labels, handles and the current line's segments drawn once for the zoom and kept: a drag
    // repaints the view often, and text costs the most to draw.
    for (QGraphicsItem* item : items()) {
        if (item->isVisible()) {
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
    }
    // Room to pan beyond whatever a line reaches, so that zooming can keep any point in place.
    setSceneRect(itemsBoundingRect().united(kMapArea).adjusted(-640, -320, 640, 320));
    emit rebuilt();
}

void MapScene::fillBackdrop(QGraphicsItem* picture) {
    // Grey where no picture shows the map.
    m_area->setBrush(picture ? QBrush(Qt::NoBrush) : QBrush(QColor(192, 192, 192)));
    m_backdrop = {m_area, m_lines};
    if (picture) {
        m_backdrop.insert(m_backdrop.begin(), picture);
    }
    m_backdropPicture = picture;
}

void MapScene::pictureChanged(QGraphicsItem* picture) {
    if (!m_area) {
        return;  // nothing built yet: the first rebuild takes the picture
    }
    fillBackdrop(picture);
    m_backdropChanged = true;
    setSceneRect(itemsBoundingRect().united(kMapArea).adjusted(-640, -320, 640, 320));
}

void MapScene::addCurrentLine(const Session& session, double ratio) {
    const Module1& module = session.module();
    const qint16 current = module.currentLine;
    if (current < 1 || current > FrontLineFormat::kLines) {
        return;
    }
    const PointGrid& grid = session.grid();
    const MapPlan::Line line = MapPlan::of(grid);
    const QColor colour = colourOf(current, true);
    // Each segment an item of its own: a double click on one inserts a point there.
    for (const MapPlan::Segment& s : line.segments) {
        QPen pen(colour, 2.5 * ratio);
        pen.setCosmetic(true);
        pen.setStyle(s.visible ? Qt::SolidLine : Qt::DashLine);
        auto* item = new SegmentItem(s.row);
        item->setLine(QLineF(s.from, s.to));
        item->setPen(pen);
        item->setZValue(3);
        addItem(item);
    }
    if (line.points.empty()) {
        return;
    }
    addLabel(*this, current, true, line.points.front().at);
    for (const MapPlan::Point& p : line.points) {
        // A point typed but not yet in the table has a dashed outline, as its row is tinted.
        const bool stored = grid.row(p.row) == module.shownRow(current, p.row);
        QPen outline(Qt::black, p.row == session.selected() ? 3 : 1);
        outline.setStyle(stored ? Qt::SolidLine : Qt::DashLine);
        auto* handle = new PointHandle(p.row, stored);
        handle->setRect(QRectF(-5, -5, 10, 10));
        handle->setPen(outline);
        handle->setBrush(p.visible ? QBrush(colour) : QBrush(Qt::white));
        handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        handle->setPos(p.at);
        handle->setZValue(5);
        addItem(handle);
        auto* row = new HaloText(PointGrid::rowLabel(p.row));
        row->setBrush(Qt::black);
        addItem(row);
        row->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        row->setPos(p.at);
        row->setOffset(QPointF(7, -3 - row->QGraphicsSimpleTextItem::boundingRect().height()));
        row->setZValue(5);
    }
    if (!line.segments.empty()) {
        const MapPlan::Segment& first = line.segments.front();
        const QLineF along(first.from, first.to);
        QPainterPath head;
        head.moveTo(0, 0);
        head.lineTo(-9, -5);
        head.lineTo(-9, 5);
        head.closeSubpath();
        auto* arrow = new DirectionItem(head);
        arrow->setPen(QPen(Qt::NoPen));
        arrow->setBrush(colour);
        arrow->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        arrow->setPos(along.pointAt(0.5));
        arrow->setRotation(-along.angle());
        arrow->setZValue(4);
        addItem(arrow);
    }
}
