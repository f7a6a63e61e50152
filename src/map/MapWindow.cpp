#include "map/MapWindow.h"
#include "ui/AccessibleRoles.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QThreadPool>
#include <QTreeWidget>
#include <QUndoStack>
#include <QUndoView>
#include <QWindow>

#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineTable.h"
#include "frontline/MapPlan.h"
#include "frontline/Module1.h"
#include "frontline/PointText.h"
#include "frontline/TableCheck.h"
#include "frontline/UnitConversion.h"
#include "map/LinesItem.h"
#include "map/MapView.h"
#include "map/MarksItem.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"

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
        colour.setAlpha(170);
    }
    return colour;
}

// `stored` says of a row of the current line whether the table holds it as the grid shows it.
// `ratio` is the screen's device pixel ratio: a cosmetic pen's width is in device pixels.
void addLine(QGraphicsScene& scene, const MapPlan::Line& line, int number, bool current,
             int selected, double ratio, const std::function<bool(int)>& stored = {}) {
    const QColor colour = colourOf(number, current);
    // What a click on an item of the line means: another line is chosen whole; a segment of the
    // current line takes a point by a double click.
    const auto tag = [&](QGraphicsItem* item, int row) {
        item->setData(MapView::kKind, current ? MapView::kSegment : MapView::kOtherLine);
        item->setData(MapView::kRow, row);
        item->setData(MapView::kLine, number);
    };
    if (current) {
        // Each segment an item of its own: a double click on one inserts a point there.
        for (const MapPlan::Segment& s : line.segments) {
            QPen pen(colour, 2.5 * ratio);
            pen.setCosmetic(true);
            pen.setStyle(s.visible ? Qt::SolidLine : Qt::DashLine);
            auto* item = scene.addLine(QLineF(s.from, s.to), pen);
            item->setZValue(3);
            tag(item, s.row);
        }
    }
    if (line.points.empty()) {
        return;
    }
    auto* label = scene.addSimpleText(QString::number(number));
    label->setBrush(colour);
    label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    label->setPos(line.points.front().at + QPointF(2, 2));
    label->setZValue(4);
    tag(label, 0);
    if (!current) {
        return;
    }
    // The current line's points as handles with their row numbers.
    for (const MapPlan::Point& p : line.points) {
        const bool chosen = p.row == selected;
        // A point typed but not yet in the table has a dashed outline, as its row is tinted.
        QPen outline(Qt::black, chosen ? 3 : 1);
        outline.setStyle(stored && !stored(p.row) ? Qt::DashLine : Qt::SolidLine);
        auto* handle = scene.addEllipse(QRectF(-5, -5, 10, 10), outline,
                                        p.visible ? QBrush(colour) : QBrush(Qt::white));
        handle->setData(MapView::kStored, stored ? stored(p.row) : true);
        handle->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        handle->setPos(p.at);
        handle->setZValue(5);
        handle->setData(MapView::kKind, MapView::kPoint);
        handle->setData(MapView::kRow, p.row);
        auto* row = scene.addSimpleText(PointGrid::rowLabel(p.row));
        row->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        row->setPos(p.at + QPointF(0.5, -0.5));
        row->setZValue(5);
    }
    // The line's direction, from row 01 on: an arrowhead halfway along its first segment.
    if (!line.segments.empty()) {
        const MapPlan::Segment& first = line.segments.front();
        const QLineF along(first.from, first.to);
        QPainterPath head;
        head.moveTo(0, 0);
        head.lineTo(-9, -5);
        head.lineTo(-9, 5);
        head.closeSubpath();
        auto* arrow = scene.addPath(head, QPen(Qt::NoPen), QBrush(colour));
        arrow->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        arrow->setPos(along.pointAt(0.5));
        arrow->setRotation(-along.angle());
        arrow->setZValue(4);
        arrow->setData(MapView::kKind, MapView::kDirection);
    }
}

}  // namespace

MapWindow::MapWindow(const Module1& module, const PointGrid& grid)
    : m_module(module), m_grid(grid) {
    setObjectName(QStringLiteral("Map"));
    setWindowTitle(QStringLiteral("Map"));
    AccessibleRoles::mark(this, QAccessible::Window);
    setWindowIcon(appIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    m_scene = new QGraphicsScene(this);
    m_view = new MapView(m_scene);
    m_view->setAccessibleName(QStringLiteral("Map of the front lines"));
    m_view->setAccessibleDescription(
        QStringLiteral("Drag a point to move it; the findings below list what the target "
                       "program will read"));
    setCentralWidget(m_view);
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("mapPlace"));
    m_zoom = new QLabel(this);
    m_zoom->setObjectName(QStringLiteral("mapZoom"));
    // How strongly the picture shows under the lines.
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("mapOpacity"));
    m_opacity->setAccessibleName(QStringLiteral("Picture opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(60);
    m_opacity->setMaximumWidth(120);
    connect(m_opacity, &QSlider::valueChanged, this, [this](int percent) {
        if (m_picture) {
            m_picture->setOpacity(percent / 100.0);
            m_backdropStale = true;
            refresh();
            remember();
        }
    });
    // Snapping while a point is dragged: to a step of whole units, and to the other lines'
    // points within a few pixels.
    m_snapStep = new QComboBox(this);
    m_snapStep->setObjectName(QStringLiteral("mapSnapStep"));
    m_snapStep->setAccessibleName(QStringLiteral("Snap to a step of"));
    m_snapStep->addItems({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10")});
    m_snapPoints = new QCheckBox(QStringLiteral("to points"), this);
    m_snapPoints->setObjectName(QStringLiteral("mapSnapPoints"));
    m_view->setSnap(
        [this](QPointF at, double pixelsPerUnit) { return snapped(at, pixelsPerUnit); });
    // The picture's place by numbers: its top-left corner and its scale.
    const char* names[] = {"mapPictureX", "mapPictureY", "mapPictureScale"};
    const char* tips[] = {"Picture left edge (grid units)", "Picture top edge (grid units)",
                          "Picture scale (1: the map area)"};
    for (std::size_t i = 0; i < m_alignmentFields.size(); ++i) {
        auto* field = new QDoubleSpinBox(this);
        field->setObjectName(QLatin1String(names[i]));
        field->setAccessibleName(QLatin1String(tips[i]));
        field->setToolTip(QLatin1String(tips[i]));
        field->setDecimals(i == 2 ? 3 : 1);
        field->setRange(i == 2 ? 0.01 : -10000, i == 2 ? 100 : 10000);
        field->setSingleStep(i == 2 ? 0.01 : 1);
        m_alignmentFields[i] = field;
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] {
            setAlignment({m_alignmentFields[0]->value(), m_alignmentFields[1]->value(),
                          m_alignmentFields[2]->value()});
        });
    }
    m_alignmentFields[2]->setValue(1);
    m_selectedRow = new QLabel(this);
    m_selectedRow->setObjectName(QStringLiteral("mapSelected"));
    statusBar()->addWidget(m_place, 1);
    statusBar()->addPermanentWidget(m_selectedRow);
    statusBar()->addPermanentWidget(new QLabel(QStringLiteral("snap"), this));
    statusBar()->addPermanentWidget(m_snapStep);
    statusBar()->addPermanentWidget(m_snapPoints);
    auto* choose = new QPushButton(QStringLiteral("Picture…"), this);
    choose->setObjectName(QStringLiteral("mapChoosePicture"));
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Picture of the map"), QFileInfo(m_picturePath).absolutePath(),
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff);;"
                           "All files (*)"));
        if (!path.isEmpty()) {
            setPicture(path);
        }
    });
    statusBar()->addPermanentWidget(choose);
    statusBar()->addPermanentWidget(m_opacity);
    for (QDoubleSpinBox* field : m_alignmentFields) {
        statusBar()->addPermanentWidget(field);
    }
    statusBar()->addPermanentWidget(m_zoom);
    connect(m_view, &MapView::cursorMoved, this, &MapWindow::showCursor);
    connect(m_view, &MapView::pointClicked, this, [this](int row) { select(row); });
    connect(m_view, &MapView::pointDragged, this, [this](int row, QPointF to) {
        m_selected = row;
        GridRow moved = m_grid.row(row);
        moved.x = QString::number(qRound(to.x()));
        moved.y = QString::number(qRound(to.y()));
        change({{row, moved}});
    });
    connect(m_view, &MapView::otherLineClicked, this, [](int line) { Windows::chooseLine(line); });
    connect(m_view, &MapView::pressedAt, this, &MapWindow::chooseLineNear);
    connect(m_view, &MapView::segmentDoubleClicked, this, &MapWindow::insertAt);
    connect(m_view, &MapView::appendAsked, this, &MapWindow::append);
    connect(m_view, &MapView::deleteAsked, this, &MapWindow::removeSelected);
    connect(m_view, &MapView::nudgeAsked, this, &MapWindow::nudgeSelected);
    connect(m_view, &MapView::stepAsked, this, &MapWindow::step);
    connect(m_view, &MapView::pictureDragged, this, [this](QPointF by) {
        if (m_picture) {
            setAlignment({m_alignment.x + by.x(), m_alignment.y + by.y(), m_alignment.scale});
        }
    });
    connect(m_view, &MapView::pictureScaled, this, [this](double factor, QPointF around) {
        if (!m_picture) {
            return;
        }
        // Within what the scale field takes; the place under the drag's start stays put.
        const double scale = std::clamp(m_alignment.scale * factor, 0.01, 100.0);
        const double by = scale / m_alignment.scale;
        setAlignment({around.x() - (around.x() - m_alignment.x) * by,
                      around.y() - (around.y() - m_alignment.y) * by, scale});
    });
    connect(m_view, &MapView::visibleToggleAsked, this, [this] {
        if (hasPoint(m_selected)) {
            GridRow row = m_grid.row(m_selected);
            row.visible = !row.visible;
            change({{m_selected, row}});
        }
    });
    connect(m_view, &MapView::zoomChanged, this, [this](double zoom) {
        m_zoom->setText(QStringLiteral("zoom %1").arg(zoom, 0, 'f', 1));
    });
    // One history for every window's changes; undo and redo here.
    QUndoStack& history = Windows::history();
    QAction* undo = history.createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = history.createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    addAction(undo);
    addAction(redo);
    // The current line's points as text, and back as one gesture.
    auto* copy = new QAction(QStringLiteral("&Copy"), this);
    copy->setObjectName(QStringLiteral("copyPoints"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(PointText::format(m_grid)); });
    auto* paste = new QAction(QStringLiteral("&Paste"), this);
    paste->setObjectName(QStringLiteral("pastePoints"));
    paste->setShortcut(QKeySequence::Paste);
    connect(paste, &QAction::triggered, this,
            [this] { pastePoints(QGuiApplication::clipboard()->text()); });
    addAction(copy);
    addAction(paste);
    auto* steps = new QUndoView(&history);
    steps->setObjectName(QStringLiteral("undoHistory"));
    steps->setAccessibleName(QStringLiteral("Undo history"));
    steps->setEmptyLabel(QStringLiteral("as loaded or started"));
    auto* dock = new QDockWidget(QStringLiteral("Undo history"), this);
    dock->setObjectName(QStringLiteral("undoDock"));
    dock->setWidget(steps);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // What the target program will read, and what Save would not write, as the user works.
    m_findings = new QTreeWidget(this);
    m_findings->setObjectName(QStringLiteral("mapFindings"));
    m_findings->setAccessibleName(QStringLiteral("Findings"));
    m_findings->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Where"),
                                 QStringLiteral("What happens, and how to fix it")});
    m_findings->setRootIsDecorated(false);
    m_findings->setUniformRowHeights(true);  // the whole sentence is in each row's tip
    // Queued: choosing the finding's line draws the map and this list again.
    const auto go = [this](QTreeWidgetItem* item) {
        const int line = item->data(0, Qt::UserRole).toInt();
        const int row = item->data(0, Qt::UserRole + 1).toInt();
        QMetaObject::invokeMethod(
            this, [this, line, row] { goToFinding(line, row); }, Qt::QueuedConnection);
    };
    connect(m_findings, &QTreeWidget::itemClicked, this, go);
    connect(m_findings, &QTreeWidget::itemActivated, this, go);
    auto* findingsDock = new QDockWidget(QStringLiteral("Findings"), this);
    findingsDock->setObjectName(QStringLiteral("findingsDock"));
    findingsDock->setWidget(m_findings);
    findingsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, findingsDock);
    m_unstored =
        new QLabel(QStringLiteral("\u25CF Grid edits not stored: Save will not write them"), this);
    m_unstored->setObjectName(QStringLiteral("mapUnstored"));
    m_unstored->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    m_unstored->hide();
    statusBar()->insertWidget(0, m_unstored);
    resize(1100, 700);
    refresh();
    m_view->fitMapArea();
}

void MapWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Moved to a screen of another ratio, the pens are made again for it (Qt 6.4 sends the
    // widgets no event for that).
    if (!m_followsScreen && windowHandle()) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] {
            if (m_view->devicePixelRatioF() != m_drawnAtRatio) {
                refresh();
            }
        });
    }
    if (m_view->devicePixelRatioF() != m_drawnAtRatio) {
        refresh();
    }
}

void MapWindow::refresh() {
    if (m_view->dragging()) {
        return;  // the drag's end draws everything again
    }
    for (QGraphicsItem* item : m_scene->items()) {
        if (item != m_picture) {
            m_scene->removeItem(item);
            delete item;
        }
    }
    // Cosmetic pens are as wide at any zoom, in device pixels: widened by the screen's ratio.
    const double ratio = m_view->devicePixelRatioF();
    m_drawnAtRatio = ratio;
    QPen border(QColor(96, 96, 96), ratio);
    border.setCosmetic(true);
    QGraphicsItem* area = m_scene->addRect(
        kMapArea, border, m_picture ? QBrush(Qt::NoBrush) : QBrush(QColor(192, 192, 192)));
    area->setZValue(1);
    const qint16 current = m_module.currentLine;
    std::vector<LinesItem::Line> others;
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == current) {
            continue;
        }
        const MapPlan::Line line = MapPlan::of(TableLine(m_module, qint16(n)));
        LinesItem::Line drawn{colourOf(n, false), {}, {}};
        for (const MapPlan::Segment& s : line.segments) {
            QPainterPath& path = s.visible ? drawn.solid : drawn.dashed;
            path.moveTo(s.from);
            path.lineTo(s.to);
        }
        others.push_back(std::move(drawn));
        addLine(*m_scene, line, n, false, -1, ratio);  // its label
    }
    // The backdrop is drawn again only when it changed: typing changes the current line alone.
    const bool backdropChanged = others != m_backdropLines || m_picture != m_backdropPicture ||
                                 ratio != m_backdropRatio || m_backdropStale;
    m_backdropLines = others;
    m_backdropPicture = m_picture;
    m_backdropRatio = ratio;
    m_backdropStale = false;
    auto* lines = new LinesItem(std::move(others));
    lines->setZValue(2);
    lines->setData(MapView::kKind, MapView::kOtherLines);
    m_scene->addItem(lines);
    std::vector<QGraphicsItem*> backdrop{area, lines};
    if (m_picture) {
        backdrop.insert(backdrop.begin(), m_picture);
    }
    m_view->setBackdrop(std::move(backdrop), backdropChanged);
    if (current >= 1 && current <= FrontLineFormat::kLines) {
        const auto stored = [this, current](int row) {
            return m_grid.row(row) == m_module.shownRow(current, row);
        };
        addLine(*m_scene, MapPlan::of(m_grid), current, true, m_selected, ratio, stored);
    }
    // Labels, handles and the current line's segments drawn once for the zoom and kept: a drag
    // repaints the view often, and text costs the most to draw.
    for (QGraphicsItem* item : m_scene->items()) {
        if (item->isVisible()) {
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        }
    }
    showFindings();
    // The caption names the file last loaded or saved, with * while the table differs from it.
    const QString file = Windows::lastFile();
    setWindowTitle(file.isEmpty() ? QStringLiteral("Map")
                                  : QStringLiteral("Map – %1%2")
                                        .arg(QFileInfo(file).fileName(),
                                             Windows::differsFromLastFile() ? QStringLiteral(" *")
                                                                            : QString()));
    m_selectedRow->setText(m_selected >= 0
                               ? QStringLiteral("point %1").arg(PointGrid::rowLabel(m_selected))
                               : QString());
    // Room to pan beyond whatever a line reaches, so that zooming can keep any point in place.
    const QRectF reach = m_scene->itemsBoundingRect().united(kMapArea);
    m_scene->setSceneRect(reach.adjusted(-640, -320, 640, 320));
}

void MapWindow::setPicture(const QString& path) {
    // Decoded on another thread: a picture of 16384 x 8192 pixels takes seconds, and the windows
    // stay usable meanwhile. The newest request wins.
    const int request = ++m_pictureRequest;
    m_place->setText(QStringLiteral("reading %1 ...").arg(QFileInfo(path).fileName()));
    QThreadPool::globalInstance()->start([this, request, path, guard = QPointer<MapWindow>(this)] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.width() > kLargestPicture.width() || size.height() > kLargestPicture.height()) {
            reader.setScaledSize(size.scaled(kLargestPicture, Qt::KeepAspectRatio));
        }
        const QImage image = reader.read();
        const QString error = reader.errorString();
        if (!guard) {
            return;
        }
        // Back on the window's thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(
            guard,
            [this, request, path, image, error] { showPicture(request, path, image, error); },
            Qt::QueuedConnection);
    });
}

void MapWindow::showPicture(int request, const QString& path, const QImage& image,
                            const QString& error) {
    if (request != m_pictureRequest) {
        return;  // a later picture was asked for meanwhile
    }
    m_place->clear();
    if (image.isNull()) {
        ErrorBox::show(this, QStringLiteral("%1 is not a picture that can be read: %2. The map "
                                            "is as it was.")
                                 .arg(FrontLineFile::quotedName(path), error));
        emit pictureShown(false);
        return;
    }
    delete m_picture;
    m_picture = m_scene->addPixmap(QPixmap::fromImage(image));
    m_picture->setTransformationMode(Qt::SmoothTransformation);
    m_picture->setZValue(0);
    m_picture->setOpacity(m_opacity->value() / 100.0);
    m_pictureSize = image.size();
    m_picturePath = QFileInfo(path).absoluteFilePath();
    placePicture();
    remember();
    refresh();
    emit pictureShown(true);
}

QPointF MapWindow::snapped(QPointF at, double pixelsPerUnit) const {
    constexpr double kReachPixels = 8;
    if (m_snapPoints->isChecked()) {
        std::optional<QPointF> nearest;
        double best = kReachPixels / pixelsPerUnit;
        for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
            if (n == m_module.currentLine) {
                continue;
            }
            for (const MapPlan::Point& p : MapPlan::of(TableLine(m_module, qint16(n))).points) {
                const double distance = QLineF(at, p.at).length();
                if (distance <= best) {
                    best = distance;
                    nearest = p.at;
                }
            }
        }
        if (nearest) {
            return *nearest;
        }
    }
    const double step = m_snapStep->currentText().toDouble();
    return QPointF(std::round(at.x() / step) * step, std::round(at.y() / step) * step);
}

void MapWindow::chooseLineNear(QPointF at, double pixelsPerUnit) {
    constexpr double kReachPixels = 6;
    int nearest = 0;
    double best = kReachPixels / pixelsPerUnit;
    for (int n = 1; n <= FrontLineFormat::kLines; ++n) {
        if (n == m_module.currentLine) {
            continue;
        }
        for (const MapPlan::Segment& s : MapPlan::of(TableLine(m_module, qint16(n))).segments) {
            // The distance from the point to the segment.
            const QLineF segment(s.from, s.to);
            const double length2 = segment.dx() * segment.dx() + segment.dy() * segment.dy();
            const double t = length2 == 0 ? 0
                                          : std::clamp(((at.x() - s.from.x()) * segment.dx() +
                                                        (at.y() - s.from.y()) * segment.dy()) /
                                                           length2,
                                                       0.0, 1.0);
            const double distance = QLineF(at, segment.pointAt(t)).length();
            if (distance <= best) {
                best = distance;
                nearest = n;
            }
        }
    }
    if (nearest != 0) {
        Windows::chooseLine(nearest);
    }
}

bool MapWindow::hasPoint(int row) const {
    return row >= 0 && row < PointGrid::kRows && !m_grid.row(row).x.isEmpty();
}

int MapWindow::lastPoint() const {
    int last = -1;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        last = m_grid.row(i).x.isEmpty() ? last : i;
    }
    return last;
}

void MapWindow::select(int row) {
    m_selected = row;
    refresh();
}

void MapWindow::change(const std::vector<std::pair<int, GridRow>>& rows) {
    // Written into the grid as the user would type them, then stored as Refresh stores them;
    // a commit that fails says why in the editor, and the rows stay in the grid, tinted.
    Windows::storeRows(rows);
}

bool MapWindow::lineCurrent() {
    if (m_module.currentLine >= 1 && m_module.currentLine <= FrontLineFormat::kLines) {
        return true;
    }
    ErrorBox::show(this, QStringLiteral("No line is chosen yet: choose one in the editor's "
                                        "selector, or click a line on the map."));
    return false;
}

void MapWindow::insertAt(int row, QPointF at) {
    if (!lineCurrent()) {
        return;
    }
    if (hasPoint(PointGrid::kRows - 1)) {
        ErrorBox::show(this, QStringLiteral("Line %1 holds 29 points, as many as a line can; "
                                            "delete one before adding another.")
                                 .arg(m_module.currentLine));
        return;
    }
    std::vector<std::pair<int, GridRow>> rows;
    for (int i = PointGrid::kRows - 1; i > row; --i) {
        rows.push_back({i, m_grid.row(i - 1)});
    }
    rows.push_back(
        {row, GridRow{QString::number(qRound(at.x())), QString::number(qRound(at.y())), false}});
    m_selected = row;
    change(rows);
}

void MapWindow::append(QPointF at) {
    if (!lineCurrent()) {
        return;
    }
    const int next = lastPoint() + 1;
    if (next >= PointGrid::kRows) {
        ErrorBox::show(this, QStringLiteral("Line %1 holds 29 points, as many as a line can; "
                                            "delete one before adding another.")
                                 .arg(m_module.currentLine));
        return;
    }
    m_selected = next;
    change(
        {{next, GridRow{QString::number(qRound(at.x())), QString::number(qRound(at.y())), false}}});
}

void MapWindow::pastePoints(const QString& text) {
    if (!lineCurrent()) {
        return;
    }
    const Result<std::vector<FrontPoint>> points = PointText::parse(text);
    if (!points) {
        ErrorBox::show(this, QStringLiteral("The clipboard holds no points to paste: %1. The "
                                            "line is as it was.")
                                 .arg(points.error()));
        return;
    }
    // The points take the rows from 01 on; rows that held a point beyond them lose it (0 and 0
    // delete a stored point), blank ones stay blank.
    std::vector<std::pair<int, GridRow>> rows;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        if (std::size_t(i) < points->size()) {
            const FrontPoint& p = (*points)[std::size_t(i)];
            rows.push_back({i, GridRow{QString::number(p.x), QString::number(p.y), p.paint == 1}});
        } else if (!m_grid.row(i).x.isEmpty() ||
                   !m_module.table.at(m_module.currentLine - 1, i).isEmpty()) {
            rows.push_back({i, GridRow{QStringLiteral("0"), QStringLiteral("0"), false}});
        }
    }
    m_selected = -1;
    change(rows);
}

void MapWindow::removeSelected() {
    if (!hasPoint(m_selected)) {
        return;
    }
    // The later rows move up; the last one is cleared by 0 and 0, which deletes a stored point.
    const int last = lastPoint();
    std::vector<std::pair<int, GridRow>> rows;
    for (int i = m_selected; i < last; ++i) {
        rows.push_back({i, m_grid.row(i + 1)});
    }
    rows.push_back({last, GridRow{QStringLiteral("0"), QStringLiteral("0"), false}});
    m_selected = std::min(m_selected, last - 1);
    change(rows);
}

void MapWindow::nudgeSelected(int dx, int dy) {
    if (!hasPoint(m_selected)) {
        return;
    }
    GridRow row = m_grid.row(m_selected);
    bool okX = false;
    bool okY = false;
    const int x = row.x.toInt(&okX);
    const int y = row.y.toInt(&okY);
    if (!okX || !okY) {
        return;  // a text that is no whole number: the commit will say so when it is stored
    }
    row.x = QString::number(x + dx);
    row.y = QString::number(y + dy);
    change({{m_selected, row}});
}

void MapWindow::step(int by) {
    const int last = lastPoint();
    if (last < 0) {
        return;
    }
    int row = m_selected;
    for (int tries = 0; tries < PointGrid::kRows; ++tries) {
        row = (row + by + PointGrid::kRows) % PointGrid::kRows;
        if (hasPoint(row)) {
            break;
        }
    }
    select(row);
}

void MapWindow::showFindings() {
    const std::vector<CheckFinding> findings =
        TableCheck::ofAll(m_module.table, m_grid, m_module.currentLine);
    m_unstored->setVisible(TableCheck::hasUnstoredEdits(findings));
    m_findings->clear();
    std::vector<QPointF> marks;
    for (const CheckFinding& f : findings) {
        const QString where =
            f.row >= 0
                ? QStringLiteral("line %1, row %2").arg(f.line).arg(PointGrid::rowLabel(f.row))
                : QStringLiteral("line %1").arg(f.line);
        auto* item = new QTreeWidgetItem(m_findings,
                                         {CheckFinding::severityName(f.severity), where, f.text});
        item->setData(0, Qt::UserRole, f.line);
        item->setData(0, Qt::UserRole + 1, f.row);
        item->setToolTip(2, f.text);
        // The offending place marked on the map, for the line being edited (the list holds
        // them all; choosing one goes to its line): the crossing, or the point of the row.
        if (f.line != m_module.currentLine && f.otherLine != m_module.currentLine) {
            continue;
        }
        QPointF at;
        if (f.kind == CheckFinding::Kind::Crossing) {
            at = QPointF(f.x, f.y);
        } else if (f.row >= 0 && f.line == m_module.currentLine) {
            const GridRow row = m_grid.row(f.row);
            const NumberText::Int16Result x = NumberText::textToInt16(row.x);
            const NumberText::Int16Result y = NumberText::textToInt16(row.y);
            const FrontPoint stored = m_module.table.at(f.line - 1, f.row);
            if (x && y) {
                at = QPointF(*x, *y);
            } else if (!stored.isEmpty()) {
                at = QPointF(stored.x, stored.y);
            } else {
                continue;
            }
        } else if (f.row >= 0) {
            const FrontPoint p = m_module.table.at(f.line - 1, f.row);
            at = QPointF(p.x, p.y);
        } else {
            continue;
        }
        marks.push_back(at);
    }
    auto* mark = new MarksItem(std::move(marks));
    mark->setZValue(6);
    mark->setData(MapView::kKind, MapView::kFinding);
    m_scene->addItem(mark);
    m_findings->resizeColumnToContents(0);
    m_findings->resizeColumnToContents(1);
}

void MapWindow::goToFinding(int line, int row) {
    if (line != m_module.currentLine) {
        Windows::chooseLine(line);  // the same switch as the selector's: the grid is stored first
        if (line != m_module.currentLine) {
            return;  // the commit refused, and said why
        }
    }
    if (row >= 0) {
        select(row);
    }
}

void MapWindow::placePicture() {
    if (!m_picture) {
        return;
    }
    m_picture->setTransform(
        QTransform::fromScale(kMapArea.width() / m_pictureSize.width() * m_alignment.scale,
                              kMapArea.height() / m_pictureSize.height() * m_alignment.scale));
    m_picture->setPos(m_alignment.x, m_alignment.y);
    m_backdropStale = true;
    refresh();
    const double values[] = {m_alignment.x, m_alignment.y, m_alignment.scale};
    for (std::size_t i = 0; i < m_alignmentFields.size(); ++i) {
        const QSignalBlocker quiet(m_alignmentFields[i]);
        m_alignmentFields[i]->setValue(values[i]);
    }
}

void MapWindow::setAlignment(Alignment alignment) {
    m_alignment = alignment;
    placePicture();
    remember();
}

// Kept per front-line file, by its absolute path, so that the next load of it brings them back.
void MapWindow::remember() const {
    if (m_file.isEmpty() || m_picturePath.isEmpty()) {
        return;
    }
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    settings.beginGroup(
        QString::fromLatin1(m_file.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    settings.setValue(QStringLiteral("picture"), m_picturePath);
    settings.setValue(QStringLiteral("x"), m_alignment.x);
    settings.setValue(QStringLiteral("y"), m_alignment.y);
    settings.setValue(QStringLiteral("scale"), m_alignment.scale);
    settings.setValue(QStringLiteral("opacity"), m_opacity->value());
}

void MapWindow::fileShown(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    if (file == m_file) {
        return;
    }
    m_file = file;
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    settings.beginGroup(QString::fromLatin1(file.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    const QString picture = settings.value(QStringLiteral("picture")).toString();
    if (picture.isEmpty()) {
        remember();  // the picture shown now goes with this file from now on
        return;
    }
    m_alignment = {settings.value(QStringLiteral("x")).toDouble(),
                   settings.value(QStringLiteral("y")).toDouble(),
                   settings.value(QStringLiteral("scale"), 1.0).toDouble()};
    m_opacity->setValue(settings.value(QStringLiteral("opacity"), 60).toInt());
    setPicture(picture);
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
