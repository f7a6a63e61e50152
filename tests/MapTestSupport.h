#pragma once
// The map window as the tests drive it: the window and its view found by name, pictures shown
// and waited for, gestures made with the mouse and the keyboard.
#include <QGraphicsPixmapItem>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>

#include "GuiTestSupport.h"
#include "dialogs/FileList.h"
#include "frontline/FrontLineFormat.h"
#include "map/LinesItem.h"
#include "map/MapItems.h"
#include "map/MapView.h"
#include "map/MapWindow.h"
#include "map/PictureLayer.h"
#include "picture/PictureReader.h"

class Map : public EditorInTempDir {
  protected:
    static MapWindow* map() { return existingWindow<MapWindow>("Map"); }
    static MapView* view() { return map() ? map()->findChild<MapView*>("mapView") : nullptr; }
    // Asks the map for a picture and waits until it has been read: whether it was shown.
    static bool showPicture(const QString& file) {
        QSignalSpy shown(map(), &MapWindow::pictureShown);
        map()->setPicture(file);
        return waitUntil([&] { return !shown.isEmpty(); }, 10000) && shown.first().first().toBool();
    }
    static int pictures() {
        int n = 0;
        for (QGraphicsItem* item : view()->scene()->items()) {
            n += qgraphicsitem_cast<QGraphicsPixmapItem*>(item) ? 1 : 0;
        }
        return n;
    }
    QLineEdit* x(int i) { return control<QLineEdit>(form, QStringLiteral("x(%1)").arg(i)); }
    QLineEdit* y(int i) { return control<QLineEdit>(form, QStringLiteral("y(%1)").arg(i)); }

    // The segments drawn, solid and dashed, of all lines.
    struct Drawn {
        int solid = 0;
        int dashed = 0;
        bool operator==(const Drawn&) const = default;
    };
    static Drawn drawn() {
        Drawn d;
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (auto* line = qgraphicsitem_cast<SegmentItem*>(item)) {
                (line->pen().style() == Qt::SolidLine ? d.solid : d.dashed) += 1;
            }
            if (const auto* others = qgraphicsitem_cast<LinesItem*>(item)) {
                d.solid += others->solidSegments();
                d.dashed += others->dashedSegments();
            }
        }
        return d;
    }
    void openMap() {
        QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
        ASSERT_NE(map(), nullptr) << "Ctrl+M showed no map";
        ASSERT_TRUE(map()->isVisible());
        // The size the cases below were worked out at, larger than the offscreen screen that
        // the first placement keeps the window within; the menu bar above it.
        map()->resize(1100, 700 + map()->menuBar()->sizeHint().height());
    }
    void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Line 1: three points, the first visible; line 2: two points, none visible.
    static FrontLineTable sample() {
        FrontLineTable t;
        t.at(0, 0) = {10, 20, 1};
        t.at(0, 1) = {100, 200, 0};
        t.at(0, 2) = {300, 100, 0};
        t.at(1, 0) = {500, 50, 0};
        t.at(1, 1) = {600, 60, 0};
        return t;
    }
    void loadSample() {
        module().table = sample();
        session().showFirstLine();
        form->showLoadedFile();
    }
    static QPoint at(double gridX, double gridY) { return view()->mapFromScene(gridX, gridY); }
    static void drag(QPoint from, QPoint to) {
        QWidget* area = view()->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(view(), k, modifiers);
    }
    GridRow gridRow(int i) { return form->row(i); }
    // Open, the file clicked in the list, OK: as a user loads it.
    void loadThroughTheDialog(const QString& name) {
        {
            UnsavedWorkAnswer discard("discard");  // the user lets the work go when asked
            QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
        }
        FileDialog* d = existingDialog();
        ASSERT_NE(d, nullptr);
        const QList<QListWidgetItem*> found = d->File1()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(d->File1()->viewport(), Qt::LeftButton, {},
                          d->File1()->visualItemRect(found.first()).center());
        QTest::mouseClick(control<QPushButton>(d, "OKButton"), Qt::LeftButton);
    }
    // Save in the editor, OK in its dialog, as a user saves: the table the file then holds.
    std::optional<FrontLineTable> saveThroughTheEditor() {
        if (!makeActive(form)) {
            return std::nullopt;
        }
        QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
        if (!existingDialog1()) {
            return std::nullopt;
        }
        QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"), Qt::LeftButton);
        const Result<FrontLineTable> saved = FrontLineFormat::decode(read("FRNTLINE.DAT"));
        return saved ? std::optional<FrontLineTable>(*saved) : std::nullopt;
    }
    // The names of the steps in the history, oldest first.
    static QStringList steps() {
        const QUndoStack& history = session().history();
        QStringList names;
        for (int i = 0; i < history.count(); ++i) {
            names << history.text(i);
        }
        return names;
    }

    // The segment of the current line that ends at `row`, as drawn now.
    static QLineF segmentTo(int row) {
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (auto* s = qgraphicsitem_cast<SegmentItem*>(item); s && s->row() == row) {
                return s->line();
            }
        }
        return {};
    }

    // The menu that `open` pops up, its entries, and the entry chosen by its key.
    static QStringList chooseFromMenu(const std::function<void()>& open, Qt::Key key) {
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                return;
            }
            entries << menu->objectName();
            for (QAction* a : menu->actions()) {
                entries << a->text();
            }
            QTest::keyClick(menu, key);
        });
        open();
        return entries;
    }

    static void rightClick(QPoint at) {
        QTest::mouseClick(view()->viewport(), Qt::RightButton, {}, at);
    }

    // The points of line 1 as the table holds them, up to the first empty slot.
    static std::vector<FrontPoint> stored(int line = 1) {
        std::vector<FrontPoint> points;
        for (int i = 0; i < 29 && !module().table.at(line - 1, i).isEmpty(); ++i) {
            points.push_back(module().table.at(line - 1, i));
        }
        return points;
    }
};

// Gestures on the map, as the mouse and the keyboard make them.
class MapEditing : public Map {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Map::SetUp());
        loadSample();
        ASSERT_NO_FATAL_FAILURE(openMap());
        ASSERT_TRUE(makeActive(map()));
    }
};

// The most the map holds of a picture, for one test.
struct HeldAtMost {
    explicit HeldAtMost(QSize size) { PictureLayer::setHeldAtMost(size); }
    ~HeldAtMost() { PictureLayer::setHeldAtMost(PictureReader::kLargest); }
    HeldAtMost(const HeldAtMost&) = delete;
    HeldAtMost& operator=(const HeldAtMost&) = delete;
};

// The picture's size as the map holds it, in its pixels.
inline QSize heldPicture(MapView* v) {
    for (QGraphicsItem* item : v->scene()->items()) {
        if (auto* p = qgraphicsitem_cast<QGraphicsPixmapItem*>(item)) {
            return p->pixmap().size();
        }
    }
    return {};
}

// The picture's place in the scene, in grid units.
inline QRectF pictureRectIn(MapView* v) {
    for (QGraphicsItem* item : v->scene()->items()) {
        if (auto* p = qgraphicsitem_cast<QGraphicsPixmapItem*>(item)) {
            return p->sceneBoundingRect();
        }
    }
    return {};
}
