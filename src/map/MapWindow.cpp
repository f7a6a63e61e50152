#include "map/MapWindow.h"

#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImageReader>
#include <QLabel>
#include <QPen>
#include <QStatusBar>

#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineTable.h"
#include "frontline/MapPlan.h"
#include "frontline/Module1.h"
#include "frontline/UnitConversion.h"
#include "map/MapView.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBox.h"

namespace {

const QRectF kMapArea(0, 0, 640, 320);
// The largest picture kept whole; a larger one is read scaled down to this (the map area is
// 640 units wide, so even this gives 12 pixels a unit).
const QSize kLargestPicture(8192, 4096);

// A line as ShowLine would show it, from the table.
class TableLine : public PointGrid {
  public:
    TableLine(const Module1& module, qint16 line) : m_module(module), m_line(line) {}
    GridRow row(int i) const override { return m_module.shownRow(m_line, i); }
    void setRow(int, const GridRow&) override {}
    bool showAllLines() const override { return false; }

  private:
    const Module1& m_module;
    qint16 m_line;
};

QColor colourOf(int line, bool current) {
    QColor colour = QColor::fromHsv((line * 47) % 360, 200, 170);
    if (!current) {
        colour.setAlpha(110);
    }
    return colour;
}

void addLine(QGraphicsScene& scene, const MapPlan::Line& line, int number, bool current) {
    const QColor colour = colourOf(number, current);
    for (const MapPlan::Segment& s : line.segments) {
        QPen pen(colour, current ? 2.5 : 1.5);
        pen.setCosmetic(true);
        pen.setStyle(s.visible ? Qt::SolidLine : Qt::DashLine);
        auto* item = scene.addLine(QLineF(s.from, s.to), pen);
        item->setZValue(current ? 3 : 2);
    }
    if (line.points.empty()) {
        return;
    }
    auto* label = scene.addSimpleText(QString::number(number));
    label->setBrush(colour);
    label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    label->setPos(line.points.front().at + QPointF(2, 2));
    label->setZValue(4);
    if (!current) {
        return;
    }
    // The current line's points as handles with their row numbers.
    for (const MapPlan::Point& p : line.points) {
        auto* handle = scene.addEllipse(QRectF(-4, -4, 8, 8), QPen(Qt::black, 1),
                                        p.visible ? QBrush(colour) : QBrush(Qt::white));
        handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        handle->setPos(p.at);
        handle->setZValue(5);
        handle->setData(0, p.row);
        auto* row = scene.addSimpleText(PointGrid::rowLabel(p.row));
        row->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        row->setPos(p.at + QPointF(0.5, -0.5));
        row->setZValue(5);
    }
}

}  // namespace

MapWindow::MapWindow(const Module1& module, const PointGrid& grid)
    : m_module(module), m_grid(grid) {
    setObjectName(QStringLiteral("Map"));
    setWindowTitle(QStringLiteral("Map"));
    setWindowIcon(appIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    m_scene = new QGraphicsScene(this);
    m_view = new MapView(m_scene);
    setCentralWidget(m_view);
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("mapPlace"));
    m_zoom = new QLabel(this);
    m_zoom->setObjectName(QStringLiteral("mapZoom"));
    statusBar()->addWidget(m_place, 1);
    statusBar()->addPermanentWidget(m_zoom);
    connect(m_view, &MapView::cursorMoved, this, &MapWindow::showCursor);
    connect(m_view, &MapView::zoomChanged, this, [this](double zoom) {
        m_zoom->setText(QStringLiteral("zoom %1").arg(zoom, 0, 'f', 1));
    });
    resize(960, 560);
    refresh();
    m_view->fitMapArea();
}

void MapWindow::refresh() {
    for (QGraphicsItem* item : m_scene->items()) {
        if (item != m_picture) {
            m_scene->removeItem(item);
            delete item;
        }
    }
    QPen border(QColor(96, 96, 96), 1);
    border.setCosmetic(true);
    m_scene
        ->addRect(kMapArea, border, m_picture ? QBrush(Qt::NoBrush) : QBrush(QColor(192, 192, 192)))
        ->setZValue(1);
    const qint16 current = m_module.currentLine;
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == current) {
            continue;
        }
        addLine(*m_scene, MapPlan::of(TableLine(m_module, qint16(n))), n, false);
    }
    if (current >= 1 && current <= FrontLineFormat::kLines) {
        addLine(*m_scene, MapPlan::of(m_grid), current, true);
    }
    // Room to pan beyond whatever a line reaches, so that zooming can keep any point in place.
    const QRectF reach = m_scene->itemsBoundingRect().united(kMapArea);
    m_scene->setSceneRect(reach.adjusted(-640, -320, 640, 320));
}

bool MapWindow::setPicture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.width() > kLargestPicture.width() || size.height() > kLargestPicture.height()) {
        reader.setScaledSize(size.scaled(kLargestPicture, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        ErrorBox::show(this, QStringLiteral("%1 is not a picture that can be read: %2. The map "
                                            "is as it was.")
                                 .arg(FrontLineFile::quotedName(path), reader.errorString()));
        return false;
    }
    delete m_picture;
    m_picture = m_scene->addPixmap(QPixmap::fromImage(image));
    m_picture->setTransformationMode(Qt::SmoothTransformation);
    m_picture->setTransform(QTransform::fromScale(kMapArea.width() / image.width(),
                                                  kMapArea.height() / image.height()));
    m_picture->setZValue(0);
    refresh();
    return true;
}

void MapWindow::showCursor(QPointF at) {
    const qint16 x = qint16(std::clamp(std::lround(at.x()), -32768L, 32767L));
    const qint16 y = qint16(std::clamp(std::lround(at.y()), -32768L, 32767L));
    const auto fileX = UnitConversion::GridToFileX(x);
    const auto fileY = UnitConversion::GridToFileY(y);
    m_place->setText(QStringLiteral("grid %1, %2   file %3, %4")
                         .arg(x)
                         .arg(y)
                         .arg(fileX ? QString::number(*fileX) : QStringLiteral("-"))
                         .arg(fileY ? QString::number(*fileY) : QStringLiteral("-")));
}
