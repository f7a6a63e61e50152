// The map window: opened from every window, drawing every line by the preview's rules, following
// the grid and the table, zooming around the cursor, and leaving the first four windows as they
// are.
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

#include "GuiTestSupport.h"
#include "frontline/FrontLineFormat.h"
#include "map/MapView.h"
#include "map/MapWindow.h"

namespace {

class Map : public EditorInTempDir {
  protected:
    static MapWindow* map() { return existingWindow<MapWindow>("Map"); }
    static MapView* view() { return map() ? map()->findChild<MapView*>("mapView") : nullptr; }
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
            if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item)) {
                (line->pen().style() == Qt::SolidLine ? d.solid : d.dashed) += 1;
            }
        }
        return d;
    }
    void openMap() {
        QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
        ASSERT_NE(map(), nullptr) << "Ctrl+M showed no map";
        ASSERT_TRUE(map()->isVisible());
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
        form->showLoadedFile();
    }
};

}  // namespace

TEST_F(Map, CtrlMOpensTheMapFromEveryWindowAndItDrawsEveryLine) {
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    EXPECT_EQ(map()->windowTitle(), "Map");
    // Line 1: 0-1 touches a visible row (solid), 1-2 does not (dashed); line 2: dashed.
    EXPECT_EQ(drawn(), (Drawn{1, 2}));
    map()->close();
    ASSERT_TRUE(waitUntil([] { return map() == nullptr; }));

    // From the preview and the dialogs too.
    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    for (QWidget* window :
         {static_cast<QWidget*>(existingForm2()), static_cast<QWidget*>(existingDialog())}) {
        ASSERT_TRUE(makeActive(window));
        QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
        ASSERT_NE(map(), nullptr) << window->objectName().toStdString();
        map()->close();
        ASSERT_TRUE(waitUntil([] { return map() == nullptr; }));
    }
}

TEST_F(Map, TheCurrentLineFollowsTypingAndTheOthersTheTable) {
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_TRUE(makeActive(form));
    typeInto(x(3), "400");  // a fourth point of line 1, not yet stored
    typeInto(y(3), "300");
    EXPECT_EQ(drawn(), (Drawn{1, 3}));
    EXPECT_EQ(module().table.at(0, 3), FrontPoint{});
    control<QCheckBox>(form, "paint(3)")->click();
    EXPECT_EQ(drawn(), (Drawn{2, 2}));

    // Another line drawn from the table: line 2 made visible there shows once it is current.
    module().table.at(1, 0).paint = 1;
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(drawn(), (Drawn{3, 1}));
}

TEST_F(Map, TheWheelZoomsAroundTheCursorAndZeroFitsTheMapAgain) {
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    MapView* v = view();
    const QPoint cursor(v->viewport()->width() / 3, v->viewport()->height() / 3);
    const QPointF under = v->mapToScene(cursor);
    for (int i = 0; i < 6; ++i) {
        QWheelEvent wheel(cursor, v->viewport()->mapToGlobal(cursor), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &wheel);
    }
    EXPECT_NEAR(v->zoom(), 3.81, 0.01);  // 1.25 to the sixth
    // Within a pixel or two: the scroll bars move by whole pixels at each step.
    const QPoint now = v->mapFromScene(under);
    EXPECT_LE((now - cursor).manhattanLength(), 2) << now.x() << "," << now.y();
    EXPECT_EQ(control<QLabel>(map(), "mapZoom")->text(), "zoom 3.8");
    v->setFocus();
    QTest::keyClick(v, Qt::Key_0);
    EXPECT_EQ(v->zoom(), 1.0);
    const QRectF shown = v->mapToScene(v->viewport()->rect()).boundingRect();
    EXPECT_TRUE(shown.contains(QRectF(0, 0, 640, 320))) << "the whole map area fits";
}

TEST_F(Map, APictureLiesUnderTheLinesAndOneThatCannotBeReadChangesNothing) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("map.png")));
    write("broken.png", "not a picture");
    Windows::showMap(path("map.png"));
    ASSERT_NE(map(), nullptr);
    const auto pictures = [] {
        int n = 0;
        for (QGraphicsItem* item : view()->scene()->items()) {
            n += qgraphicsitem_cast<QGraphicsPixmapItem*>(item) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(pictures(), 1);
    MessageBoxCatcher boxes;
    EXPECT_FALSE(map()->setPicture(path("broken.png")));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("is not a picture that can be read"))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(pictures(), 1);  // the old picture stays
}

TEST_F(Map, TheFirstFourWindowsBehaveTheSameWithTheMapOpen) {
    // The same edit, switch, refresh and save, with and without the map: the same grid, table
    // and file, and the selector keeps its focus behaviour.
    const auto session = [&](bool withMap, const QString& file) {
        Windows::reset();
        form = &Windows::Form1();
        form->show();
        ASSERT_TRUE(makeActive(form));
        loadSample();
        if (withMap) {
            ASSERT_NO_FATAL_FAILURE(openMap());
            ASSERT_TRUE(makeActive(form));
        }
        typeInto(x(3), "123");
        typeInto(y(3), "45");
        QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form, "cb_refresh"));
        EXPECT_EQ(x(3)->text(), "123");
        writeFile(file, encoded(module().table));
    };
    ASSERT_NO_FATAL_FAILURE(session(false, path("without.dat")));
    ASSERT_NO_FATAL_FAILURE(session(true, path("with.dat")));
    EXPECT_EQ(read("with.dat"), read("without.dat"));
    EXPECT_EQ(module().table.at(0, 3), (FrontPoint{123, 45, 0}));
}
