#include "map/MapScene.h"

#include <algorithm>
#include <array>
#include <functional>

#include <QPainterPath>
#include <QPen>

#include "frontline/FrontLineFormat.h"
#include "frontline/LabelPlacement.h"
#include "frontline/LinePalette.h"
#include "frontline/MapPlan.h"
#include "frontline/MapSnap.h"
#include "frontline/PointGrid.h"
#include "frontline/TableLine.h"
#include "map/MapItems.h"
#include "map/MarksItem.h"
#include "map/ReferenceLines.h"
#include "session/Session.h"

namespace {

constexpr double kHandle = 10;  // a point's handle, in pixels

// The ring of the first point chosen.
const QColor kFocused(0, 90, 200);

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

// A planned line as one item draws it: its segments solid where drawn, dashed where not.
LinesItem::Line pathsOf(const MapPlan::Line& line, const QColor& colour) {
    LinesItem::Line drawn{colour, {}, {}};
    for (const MapPlan::Segment& s : line.segments) {
        QPainterPath& path = s.visible ? drawn.solid : drawn.dashed;
        path.moveTo(s.from);
        path.lineTo(s.to);
    }
    return drawn;
}

}  // namespace

MapScene::MapScene(QObject* parent) : QGraphicsScene(parent) {}

void MapScene::add(QGraphicsItem* item, std::vector<QGraphicsItem*>& group) {
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    addItem(item);
    group.push_back(item);
}

void MapScene::drop(std::vector<QGraphicsItem*>& items) {
    for (QGraphicsItem* item : items) {
        removeItem(item);
        delete item;
    }
    items.clear();
}

LineLabel* MapScene::makeLabel(int line, bool current, QPointF first) {
    auto* label = new LineLabel(line, current);
    label->setBrush(colourOf(line, current));
    label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    label->setPos(first);
    label->setOffset(QPointF(7, 3));  // below the point's number, right of its handle
    // The other lines' labels under the current line's.
    label->setZValue(current ? 4 : 3.9);
    addItem(label);
    return label;
}

void MapScene::addLabel(int line, QPointF first, std::vector<QGraphicsItem*>& group) {
    group.push_back(makeLabel(line, false, first));
}

void MapScene::place(QGraphicsItem* item, QPointF at) {
    if (item->pos() == at) {
        return;
    }
    if (item->cacheMode() == QGraphicsItem::NoCache) {
        item->setPos(at);  // a label: it keeps its own drawing, on whole pixels
        return;
    }
    afresh(item, [item, at] { item->setPos(at); });
}

void MapScene::afresh(QGraphicsItem* item, const std::function<void()>& change) {
    // Moved or turned, it is drawn afresh: a cached drawing moved by a fraction of a pixel
    // would be drawn otherwise than the item at its new place.
    item->setCacheMode(QGraphicsItem::NoCache);
    change();
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

template <typename Item>
void MapScene::dropItem(Item*& item) {
    if (item) {
        removeItem(item);
        delete item;
        item = nullptr;
    }
}

void MapScene::rebuild(const Session& session, double ratio, QGraphicsItem* picture) {
    for (QGraphicsItem* item : items()) {
        if (item != picture) {
            removeItem(item);
            delete item;
        }
    }
    m_others.clear();
    m_segments.clear();
    m_handles.fill(nullptr);
    m_label = nullptr;
    m_arrow = nullptr;
    m_tableMarks = nullptr;
    m_rowMarks.clear();
    m_rowNumbers.fill(nullptr);
    m_ratio = ratio;
    m_backdropChanged = false;
    QPen border(QColor(96, 96, 96), ratio);
    border.setCosmetic(true);
    m_area = addRect(kMapArea, border);
    m_area->setZValue(1);
    m_area->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    m_referenceItems.clear();
    makeReferences();
    makeOthers(session);
    makeCurrent(session);
    makeMarks(session);
    finish(picture);
}

void MapScene::update(const Session& session, const Session::Event& event, QGraphicsItem* picture) {
    using Change = Session::Change;
    const qint16 current = session.module().currentLine;
    const bool lineChanged = event.testFlag(Change::Line);
    const quint32 currentBit = current >= 1 && current <= 32 ? 1u << (current - 1) : 0u;
    // The other lines: made again only when they draw otherwise (another one became current,
    // the points of one of them changed).
    m_backdropChanged = false;
    if (lineChanged || (event.lines & ~currentBit) != 0 || otherLinesDrawOtherwise(session)) {
        makeOthers(session);
    }
    // The current line: its points, its rows as typed, the point chosen.
    if (lineChanged || (event.lines & currentBit) != 0 ||
        event.what & (Change::Typing | Change::Shown | Change::Selection)) {
        makeCurrent(session);
    }
    // The findings' rings: whatever the checks look at.
    if (event.what &
        (Change::Table | Change::Line | Change::Typing | Change::Shown | Change::File)) {
        makeMarks(session);
    }
    finish(picture);
}

MapScene::Others MapScene::othersOf(const Session& session) const {
    const Module1& module = session.module();
    Others others;
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == module.currentLine) {
            continue;
        }
        const MapPlan::Line line = MapPlan::of(TableLine(module, qint16(n)));
        others.lines.push_back(pathsOf(line, colourOf(n, false)));
        if (!line.points.empty()) {
            others.labels.emplace_back(n, line.points.front().at);
        }
    }
    return others;
}

bool MapScene::otherLinesDrawOtherwise(const Session& session) const {
    // What they draw follows from their points alone: compared as stored, not as drawn.
    const Module1& module = session.module();
    if (module.currentLine != m_othersLine) {
        return true;
    }
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == module.currentLine) {
            continue;
        }
        for (int row = 0; row < PointGrid::kRows; ++row) {
            if (module.table.at(n - 1, row) != m_othersTable.at(n - 1, row)) {
                return true;
            }
        }
    }
    return false;
}

void MapScene::makeOthers(const Session& session) {
    drop(m_others);
    m_lines = nullptr;
    Others others = othersOf(session);
    for (const auto& [n, at] : others.labels) {
        addLabel(n, at, m_others);
    }
    // The backdrop is drawn again only when it changed: typing changes the current line alone.
    m_backdropChanged =
        others.lines != m_othersDrawn.lines || m_ratio != m_backdropRatio || m_backdropChanged;
    m_backdropRatio = m_ratio;
    m_othersTable = session.module().table;
    m_othersLine = session.module().currentLine;
    m_lines = new LinesItem(others.lines);
    m_lines->setZValue(2);
    add(m_lines, m_others);
    m_othersDrawn = std::move(others);
}

void MapScene::makeMarks(const Session& session) {
    // The rings where the table puts them, as one item, and a ring of its own for each finding
    // at a row of the current line (they follow its typing). Each item is kept, and its drawing
    // cached, while its rings stay where they are.
    std::vector<QPointF> ofTable;
    std::vector<QPointF> ofRows;
    const int current = session.module().currentLine;
    for (const CheckFinding& f : session.findings()) {
        if (const auto place = MapSnap::placeOf(f, session.module(), session.grid())) {
            const bool ofRow = f.line == current && f.kind != CheckFinding::Kind::Crossing &&
                               f.kind != CheckFinding::Kind::SelfCrossing;
            (ofRow ? ofRows : ofTable).push_back(*place);
        }
    }
    const auto keep = [this](MarksItem*& marks, std::vector<QPointF> places, double z) {
        if (marks && marks->places() == places) {
            return;
        }
        dropItem(marks);
        marks = new MarksItem(std::move(places));
        marks->setZValue(z);
        marks->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        addItem(marks);
    };
    keep(m_tableMarks, std::move(ofTable), 6);
    while (m_rowMarks.size() > ofRows.size()) {
        dropItem(m_rowMarks.back());
        m_rowMarks.pop_back();
    }
    m_rowMarks.resize(ofRows.size(), nullptr);
    for (std::size_t i = 0; i < ofRows.size(); ++i) {
        keep(m_rowMarks[i], {ofRows[i]}, 6.001 + double(i) / 100000);
    }
}

void MapScene::finish(QGraphicsItem* picture) {
    if (picture != m_backdropPicture) {
        m_backdropChanged = true;
    }
    fillBackdrop(picture);
    if (picture) {
        picture->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    fitRoom(m_storedCurrent);
    emit rebuilt();
}

void MapScene::fillBackdrop(QGraphicsItem* picture) {
    // Grey where no picture shows the map.
    m_area->setBrush(picture ? QBrush(Qt::NoBrush) : QBrush(QColor(192, 192, 192)));
    m_backdrop = {m_area};
    m_backdrop.insert(m_backdrop.end(), m_referenceItems.begin(), m_referenceItems.end());
    m_backdrop.push_back(m_lines);
    if (picture) {
        m_backdrop.insert(m_backdrop.begin(), picture);
    }
    m_backdropPicture = picture;
}

void MapScene::setReferences(const std::vector<ReferenceLayer::Shown>& references,
                             QGraphicsItem* picture) {
    if (references == m_references) {
        return;
    }
    m_references = references;
    if (!m_area) {
        return;  // nothing built yet: the first rebuild draws them
    }
    makeReferences();
    fillBackdrop(picture);
    m_backdropChanged = true;
    fitRoom(m_storedCurrent);
}

void MapScene::makeReferences() {
    drop(m_referenceItems);
    for (const ReferenceLayer::Shown& reference : m_references) {
        Module1 module;
        module.table = reference.table;
        std::vector<LinesItem::Line> lines;
        std::vector<int> numbers;
        for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
            const MapPlan::Line line = MapPlan::of(TableLine(module, qint16(n)));
            if (!line.segments.empty()) {
                lines.push_back(pathsOf(line, reference.colour));
                lines.back().width = reference.width;
                numbers.push_back(n);
                // Its name and the line's number beside the line's first point, under the
                // scenario's own labels.
                auto* label = new HaloText(QStringLiteral("%1 %2").arg(reference.name).arg(n));
                label->setBrush(reference.colour);
                label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
                label->setAcceptedMouseButtons(Qt::NoButton);
                label->setPos(line.segments.front().from);
                label->setOffset(QPointF(7, 3));
                label->setZValue(1.6);
                addItem(label);
                m_referenceItems.push_back(label);
            }
        }
        auto* item = new ReferenceLines(std::move(lines), std::move(numbers), reference.name,
                                        reference.table);
        item->setZValue(1.5);
        addItem(item);
        m_referenceItems.push_back(item);
    }
}

void MapScene::pictureChanged(QGraphicsItem* picture) {
    if (!m_area) {
        return;  // nothing built yet: the first rebuild takes the picture
    }
    fillBackdrop(picture);
    m_backdropChanged = true;
    fitRoom(m_storedCurrent);
}

void MapScene::fitRoom(const std::vector<QPointF>& current) {
    // Room to pan beyond whatever the picture and the stored lines reach, so that zooming can
    // keep any point in place. Rows typed but not stored leave it as it is: a typed digit that
    // sends a point far off would otherwise change the scroll bars at every key.
    QRectF reach = kMapArea;
    for (const QGraphicsItem* item : m_backdrop) {
        reach |= item->sceneBoundingRect();
    }
    for (const QPointF& p : current) {
        reach.setLeft(std::min(reach.left(), p.x()));
        reach.setTop(std::min(reach.top(), p.y()));
        reach.setRight(std::max(reach.right(), p.x()));
        reach.setBottom(std::max(reach.bottom(), p.y()));
    }
    setSceneRect(reach.adjusted(-640, -320, 640, 320));
}

void MapScene::numberRow(int row, QPointF at) {
    // A row's number is the same text in the same place whatever else of the line changed: kept,
    // it keeps its drawing cached, and outlining the text with its halo is what costs the most.
    HaloText*& number = m_rowNumbers.at(std::size_t(row));
    if (!number) {
        number = new HaloText(PointGrid::rowLabel(row));
        number->setBrush(Qt::black);
        number->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        // Under every handle: a chosen point's ring is drawn whole over a number's halo.
        number->setZValue(4.5 + row / 100.0);
        number->setPos(at);
        addItem(number);
    } else {
        place(number, at);
    }
}

void MapScene::viewChanged(double pixelsPerUnit) {
    // What keeps its size in pixels is cached where it lay on the screen, and a cache moved by
    // a fraction of a pixel would be drawn otherwise than the item at its new place.
    for (QGraphicsItem* item : items()) {
        if (item->flags() & QGraphicsItem::ItemIgnoresTransformations &&
            item->cacheMode() == QGraphicsItem::DeviceCoordinateCache) {
            afresh(item, [] {});
        }
    }
    if (pixelsPerUnit != m_pixelsPerUnit) {
        m_pixelsPerUnit = pixelsPerUnit;
        placeNumbers();
    }
}

void MapScene::placeNumbers() {
    // Handles and numbers keep their size in pixels whatever the zoom: where they fall against
    // each other is worked out in pixels, at this zoom.
    std::vector<HaloText*> numbers;
    std::vector<QPointF> at;
    std::vector<QSizeF> sizes;
    for (HaloText* number : m_rowNumbers) {
        if (number) {
            numbers.push_back(number);
            at.push_back(number->pos() * m_pixelsPerUnit);
            sizes.push_back(number->textRect().size());
        }
    }
    std::vector<QRectF> clear;
    if (m_label) {
        clear.push_back(m_label->textRect().translated(m_label->pos() * m_pixelsPerUnit));
    }
    if (m_arrow) {
        clear.push_back(m_arrow->boundingRect().translated(m_arrow->pos() * m_pixelsPerUnit));
    }
    const std::vector<LabelPlacement::Side> sides =
        LabelPlacement::place(at, sizes, kHandle, clear);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        HaloText* number = numbers[i];
        const bool shown = sides[i] != LabelPlacement::Side::None;
        if (shown) {
            const QPointF offset = LabelPlacement::offsetOf(sides[i], sizes[i], kHandle);
            if (number->textRect().topLeft() != offset) {
                number->setOffset(offset);
            }
        }
        if (number->isVisible() != shown) {
            number->setVisible(shown);
        }
    }
}

void MapScene::dropNumber(int row) {
    dropItem(m_rowNumbers.at(std::size_t(row)));
}

void MapScene::dropNumbers() {
    for (int row = 0; row < PointGrid::kRows; ++row) {
        dropNumber(row);
    }
}

void MapScene::dropCurrent() {
    for (SegmentItem*& segment : m_segments) {
        dropItem(segment);
    }
    m_segments.clear();
    for (PointHandle*& handle : m_handles) {
        dropItem(handle);
    }
    dropItem(m_label);
    dropItem(m_arrow);
    dropNumbers();
}

void MapScene::makeCurrent(const Session& session) {
    // The items of the current line are kept from one change to the next and changed where
    // they draw otherwise: typing into one row changes its handle and its two segments alone,
    // and the others keep their drawings cached.
    const Module1& module = session.module();
    const qint16 current = module.currentLine;
    m_storedCurrent.clear();
    if (current < 1 || current > FrontLineFormat::kLines) {
        dropCurrent();
        return;
    }
    for (int row = 0; row < PointGrid::kRows; ++row) {
        if (const FrontPoint& p = module.table.at(current - 1, row); !p.isEmpty()) {
            m_storedCurrent.emplace_back(p.x, p.y);
        }
    }
    const PointGrid& grid = session.grid();
    const MapPlan::Line line = MapPlan::of(grid);
    const QColor colour = colourOf(current, true);
    // Each segment an item of its own: a double click on one inserts a point there.
    for (std::size_t i = 0; i < line.segments.size(); ++i) {
        const MapPlan::Segment& s = line.segments[i];
        QPen pen(colour, 2.5 * m_ratio);
        pen.setCosmetic(true);
        pen.setStyle(s.visible ? Qt::SolidLine : Qt::DashLine);
        if (i == m_segments.size()) {
            auto* item = new SegmentItem(s.row);
            // In the line's order, whichever was made first: where two overlap, the later one
            // is drawn over the earlier.
            item->setZValue(3 + double(i) / 1000);
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            addItem(item);
            m_segments.push_back(item);
        }
        SegmentItem* item = m_segments[i];
        item->setRow(s.row);
        if (item->line() != QLineF(s.from, s.to)) {
            item->setLine(QLineF(s.from, s.to));
        }
        if (item->pen() != pen) {
            item->setPen(pen);
        }
    }
    while (m_segments.size() > line.segments.size()) {
        dropItem(m_segments.back());
        m_segments.pop_back();
    }
    if (line.points.empty()) {
        dropCurrent();
        return;
    }
    if (m_label && m_label->line() != current) {
        dropItem(m_label);
    }
    if (!m_label) {
        m_label = makeLabel(current, true, line.points.front().at);
    } else {
        place(m_label, line.points.front().at);
    }
    std::array<bool, PointGrid::kRows> shown{};
    for (const MapPlan::Point& p : line.points) {
        // A point typed but not yet in the table has a dashed outline, as its row is tinted.
        const bool stored = grid.row(p.row) == module.shownRow(current, p.row);
        // Every point chosen is ringed alike; the first of them, where Tab and the keys start,
        // in the highlight's colour.
        const bool focused = p.row == session.selected();
        QPen outline(focused ? kFocused : QColor(Qt::black), session.isSelected(p.row) ? 3 : 1);
        outline.setStyle(stored ? Qt::SolidLine : Qt::DashLine);
        const QBrush fill = p.visible ? QBrush(colour) : QBrush(Qt::white);
        PointHandle*& handle = m_handles.at(std::size_t(p.row));
        if (!handle) {
            handle = new PointHandle(p.row, stored);
            handle->setRect(QRectF(-kHandle / 2, -kHandle / 2, kHandle, kHandle));
            handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
            handle->setPos(p.at);
            // Each row's handle over the rows before.
            handle->setZValue(5 + p.row / 100.0);
            handle->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            addItem(handle);
        } else {
            place(handle, p.at);
        }
        handle->setStored(stored);
        // Its number too, for where the number itself finds no room.
        const QString tip =
            QStringLiteral("point %1 of line %2").arg(PointGrid::rowLabel(p.row)).arg(current);
        if (handle->toolTip() != tip) {
            handle->setToolTip(tip);
        }
        if (handle->pen() != outline) {
            handle->setPen(outline);
        }
        if (handle->brush() != fill) {
            handle->setBrush(fill);
        }
        shown.at(std::size_t(p.row)) = true;
        numberRow(p.row, p.at);
    }
    for (int row = 0; row < PointGrid::kRows; ++row) {
        if (!shown.at(std::size_t(row))) {
            dropItem(m_handles.at(std::size_t(row)));
            dropNumber(row);
        }
    }
    if (line.segments.empty()) {
        dropItem(m_arrow);
        placeNumbers();
        return;
    }
    const MapPlan::Segment& first = line.segments.front();
    const QLineF along(first.from, first.to);
    if (!m_arrow) {
        QPainterPath head;
        head.moveTo(0, 0);
        head.lineTo(-9, -5);
        head.lineTo(-9, 5);
        head.closeSubpath();
        m_arrow = new DirectionItem(head);
        m_arrow->setPen(QPen(Qt::NoPen));
        m_arrow->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        m_arrow->setZValue(4.01);  // over the line's label
        m_arrow->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        addItem(m_arrow);
    }
    if (m_arrow->brush() != QBrush(colour)) {
        m_arrow->setBrush(colour);
    }
    if (m_arrow->rotation() != -along.angle()) {
        afresh(m_arrow, [arrow = m_arrow, angle = -along.angle()] { arrow->setRotation(angle); });
    }
    place(m_arrow, along.pointAt(0.5));
    placeNumbers();
}
