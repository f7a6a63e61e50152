// The map's gestures as a map designer makes them: drags that follow and can be cancelled,
// placements on the snap, several points at once, menus, the picture mode, a start from an
// empty table, and a status bar that says what each control is.
#include <random>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QUndoStack>
#include <QWheelEvent>

#include "MapTestSupport.h"
#include "TestPictures.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LinePalette.h"
#include "map/ElidedLabel.h"
#include "map/HaloText.h"
#include "map/MapStatusBar.h"
#include "map/MapTool.h"
#include "map/PictureLayer.h"
#include "picture/PictureReader.h"
#include "picture/PictureTiles.h"

// A drag is only a preview until the button is released: the drawn segments move, while the table,
// the editor's grid and the history keep the old point. Press, moves and release are sent
// separately so that the state in between can be checked.
TEST_F(MapEditing, ADragDrawsTheLineFollowingAndEscapePutsItAllBackAsSaveShows) {
    QWidget* area = view()->viewport();
    const qsizetype before = session().history().count();
    QTest::mousePress(area, Qt::LeftButton, {}, at(100, 200));
    QTest::mouseMove(area, at(130, 230));
    QTest::mouseMove(area, at(150, 250));
    // Both segments at the point follow it before the button is let go.
    EXPECT_NEAR(segmentTo(1).p2().x(), 150, 1);
    // Mouse positions are whole pixels, so a place converted back to grid units can be off by a
    // fraction. After Escape the comparison is exact, because the stored point is drawn again.
    EXPECT_NEAR(segmentTo(1).p2().y(), 250, 1);
    EXPECT_NEAR(segmentTo(2).p1().x(), 150, 1);
    EXPECT_NEAR(segmentTo(2).p1().y(), 250, 1);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{100, 200, 0}));  // nothing stored yet
    key(Qt::Key_Escape);
    EXPECT_EQ(segmentTo(1).p2(), QPointF(100, 200));
    EXPECT_EQ(segmentTo(2).p1(), QPointF(100, 200));
    // The button is still down after Escape, so its release at the dragged place must not store
    // the move after all.
    QTest::mouseRelease(area, Qt::LeftButton, {}, at(150, 250));
    EXPECT_EQ(session().history().count(), before);
    EXPECT_EQ(gridRow(1), (GridRow{"100", "200", false}));

    // A drag that comes back to where it began is no step either.
    QTest::mousePress(area, Qt::LeftButton, {}, at(300, 100));
    QTest::mouseMove(area, at(340, 120));
    QTest::mouseMove(area, at(300, 100));
    QTest::mouseRelease(area, Qt::LeftButton, {}, at(300, 100));
    EXPECT_EQ(session().history().count(), before);

    // Saving compares the whole table, so a leftover of the preview in some other line would be
    // found too.
    EXPECT_EQ(saveThroughTheEditor(), sample());
}

TEST_F(MapEditing, EveryPlacementLandsOnTheSnap) {
    control<QComboBox>(map(), "mapSnapStep")->setCurrentText("10");
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(333, 77));
    EXPECT_EQ(stored().back(), (FrontPoint{330, 80, 0}));
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at(56, 112));  // on 0-1
    EXPECT_EQ(stored()[1], (FrontPoint{60, 110, 1}));
    // Arrows step along the snap's grid: 10 to 20, then 20 to 10.
    map()->findChild<MapView*>("mapView")->setFocus();
    session().select(0);
    key(Qt::Key_Right);
    key(Qt::Key_Up);
    EXPECT_EQ(stored()[0], (FrontPoint{20, 10, 1}));
    QGuiApplication::clipboard()->setText("333,77,1\n18,24,0\n");
    QTest::keyClick(map(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{330, 80, 1}, {20, 20, 0}}));

    // To points: a placement within a few pixels of another line's point lands on it, whatever
    // the gesture.
    control<QCheckBox>(map(), "mapSnapPoints")->setChecked(true);
    const double unit = view()->pixelsPerUnit();
    const QPointF near(500 + 3 / unit, 50 - 2 / unit);  // beside line 2's first point
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view()->mapFromScene(near));
    EXPECT_EQ(stored().back(), (FrontPoint{500, 50, 0}));
    QGuiApplication::clipboard()->setText(
        QStringLiteral("%1,%2,1\n").arg(std::lround(near.x() + 2)).arg(std::lround(near.y() + 1)));
    QTest::keyClick(map(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{500, 50, 1}}));
}

TEST_F(MapEditing, AGridIsDrawnAtTheSnapsStepOnceItsLinesLieEightPixelsApart) {
    QComboBox* snap = control<QComboBox>(map(), "mapSnapStep");
    // Sets the step and takes a picture of the map, so a grid can be detected by comparing
    // pictures rather than by asking the view.
    const auto shown = [&](const char* step) {
        snap->setCurrentText(step);
        return view()->viewport()->grab().toImage();
    };
    // The first pass uses the zoom the window opens with; the second turns the wheel three notches
    // further in, 120 being one notch.
    for (int zoomSteps : {0, 3}) {
        for (int i = 0; i < zoomSteps; ++i) {
            const QPoint middle = view()->viewport()->rect().center();
            QWheelEvent wheel(middle, view()->viewport()->mapToGlobal(middle), {}, {0, 120},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view()->viewport(), &wheel);
        }
        const double unit = view()->pixelsPerUnit();
        // The picture at step 1 serves as the one without a grid, which holds only while its lines
        // would lie less than 8 pixels apart.
        ASSERT_LT(unit, 8) << "a step of one would draw a grid";
        const QImage none = shown("1");
        for (const char* step : {"5", "10"}) {
            const bool drawn = std::atof(step) * unit >= 8;
            EXPECT_EQ(shown(step) != none, drawn)
                << "step " << step << " at " << unit << " pixels a unit";
        }
    }
}

TEST_F(MapEditing, SeveralPointsAreChosenAndMovedShownOrDeletedAsOneStep) {
    QWidget* area = view()->viewport();
    drag(at(150, 215), at(0, 5));  // a band over points 01 and 02
    EXPECT_EQ(session().selectedRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "2 points of line 1");
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at(300, 100));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at(10, 20));
    EXPECT_EQ(session().selectedRows(), (std::vector<int>{1, 2}));

    const qsizetype before = session().history().count();
    drag(at(100, 200), at(120, 210));
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {120, 210, 0}, {320, 110, 0}}));
    key(Qt::Key_Space);
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {120, 210, 1}, {320, 110, 1}}));
    key(Qt::Key_Down, Qt::ShiftModifier);  // ten steps of one
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {120, 220, 1}, {320, 120, 1}}));
    key(Qt::Key_Delete);
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}}));
    EXPECT_EQ(steps().mid(before),
              (QStringList{"Move 2 points of line 1", "Show 2 points of line 1",
                           "Move points 02–03 of line 1 by 0, 10", "Delete 2 points of line 1"}));
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {100, 200, 0}, {300, 100, 0}}));

    // Ctrl+A chooses the whole line; Shift and a drag on a segment moves it all.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(session().selectedRows(), (std::vector<int>{0, 1, 2}));
    session().select(0);
    QTest::mousePress(area, Qt::LeftButton, Qt::ShiftModifier, at(200, 150));  // on 1-2
    QTest::mouseMove(area, at(205, 152));
    QTest::mouseMove(area, at(210, 155));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ShiftModifier, at(210, 155));
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{20, 25, 1}, {110, 205, 0}, {310, 105, 0}}));
    EXPECT_EQ(steps().back(), "Move line 1");
}

TEST_F(MapEditing, TheMenusOfAPointAndOfTheMapDoWhatTheyName) {
    const QStringList point = chooseFromMenu([] { rightClick(at(100, 200)); }, Qt::Key_I);
    EXPECT_EQ(point,
              (QStringList{"pointMenu", "&Delete", "&Visible", "&Insert after", "&Copy the line"}));
    EXPECT_EQ(stored(),
              (std::vector<FrontPoint>{{10, 20, 1}, {100, 200, 0}, {200, 150, 0}, {300, 100, 0}}));
    // No point of the line lies here, so the map's own menu opens, and its append uses the place
    // that was clicked.
    const QStringList empty = chooseFromMenu([] { rightClick(at(400, 250)); }, Qt::Key_A);
    EXPECT_EQ(empty, (QStringList{"mapMenu", "&Append here", "&Paste", "&Fit the map area"}));
    EXPECT_EQ(stored().back(), (FrontPoint{400, 250, 0}));
    // Delete acts on the point under the pointer: point 01 goes and 100, 200 becomes the first.
    chooseFromMenu([] { rightClick(at(10, 20)); }, Qt::Key_D);
    EXPECT_EQ(stored().front(), (FrontPoint{100, 200, 0}));
}

TEST_F(MapEditing, F1ListsEveryKeyOfTheWindow) {
    QTest::keyClick(map(), Qt::Key_F1);
    auto* list = map()->findChild<QTableWidget*>("shortcutTable");
    ASSERT_NE(list, nullptr);
    QStringList listed;
    for (int i = 0; i < list->rowCount(); ++i) {
        // One row can name several keys separated by commas, so they are split to be looked up one
        // by one.
        listed << list->item(i, 0)->text().split(QStringLiteral(", "));
    }
    int keys = 0;
    // The keys are collected from the window's actions themselves, so a shortcut added later but
    // not listed makes this test fail.
    for (const QAction* action : map()->findChildren<QAction*>()) {
        for (const QKeySequence& k : action->shortcuts()) {
            ++keys;
            EXPECT_TRUE(listed.contains(k.toString())) << k.toString().toStdString();
        }
    }
    // Without a minimum the loop would also pass if it found no shortcuts to check.
    EXPECT_GE(keys, 8);
    // A gesture such as a drag is no action's shortcut, so the loop above cannot find it; these
    // entries are checked by their text.
    for (const char* gesture : {"Escape during a drag", "Shift+drag a segment", "Ctrl+A", "0"}) {
        EXPECT_TRUE(listed.contains(gesture)) << gesture;
    }
}

TEST_F(Map, OnAnEmptyTableTheFirstPointMakesLineOneCurrentAsTheSelectorWould) {
    // A fatal failure inside openMap ends only that helper; this wrapper ends the test too, before
    // it uses a map that did not open.
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_TRUE(makeActive(map()));
    ASSERT_EQ(module().currentLine, 0);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(100, 100));
    EXPECT_EQ(module().currentLine, 1);
    EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "1");
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{100, 100, 0}}));
    QTest::keyClick(map(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(module().currentLine, 2);
    EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "2");
    EXPECT_EQ(steps(), (QStringList{"Line 1", "Add point 01 to line 1", "Line 2"}));
}

TEST_F(MapEditing, ThePictureModeMovesAndScalesThePictureWithAPlainDrag) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("map.png")));
    ASSERT_TRUE(showPicture(path("map.png")));
    const qsizetype before = session().history().count();
    key(Qt::Key_P);
    auto* button = control<QAbstractButton>(map(), "mapPictureModeButton");
    EXPECT_TRUE(button->isChecked());
    drag(at(100, 200), at(140, 220));  // from a point, which stays
    EXPECT_NEAR(map()->alignment().x, 40, 1);
    EXPECT_NEAR(map()->alignment().y, 20, 1);
    QWidget* area = view()->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::ShiftModifier, at(300, 150));
    QTest::mouseMove(area, at(300, 150) + QPoint(100, 0));
    QTest::mouseMove(area, at(300, 150) + QPoint(200, 0));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ShiftModifier, at(300, 150) + QPoint(200, 0));
    EXPECT_NEAR(map()->alignment().scale, 2, 1e-6);
    EXPECT_EQ(module().table, sample());
    // Each drag is one step of the history, named for what it did to the picture.
    EXPECT_EQ(steps().mid(int(before)),
              (QStringList{"Move the picture", "Scale the picture by 2"}));
    QTest::mouseClick(button, Qt::LeftButton);  // the mode off again
    drag(at(100, 200), at(140, 220));
    EXPECT_EQ(stored()[1], (FrontPoint{140, 220, 0}));
}

TEST_F(MapEditing, ThePicturesNumbersTakeWhatIsTypedOnEnter) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("map.png")));
    ASSERT_TRUE(showPicture(path("map.png")));
    // Selecting all makes the typed text replace the old number, and Return makes the box take it.
    const auto type = [](QDoubleSpinBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    type(control<QDoubleSpinBox>(map(), "mapPictureX"), "12.5");
    type(control<QDoubleSpinBox>(map(), "mapPictureScale"), "0.975");
    // Y was not typed and keeps its 0. The scale 0.975 needs all three decimals, so a box that
    // rounded to two would fail here.
    EXPECT_EQ(map()->alignment(), (MapWindow::Alignment{12.5, 0, 0.975}));
}

TEST_F(MapEditing, TheStatusBarNamesEveryControlAndFitsIntoAWindow640PixelsWide) {
    QStatusBar* bar = map()->statusBar();
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        // The search also returns labels and the inner parts of controls, such as the line edit
        // inside a spin box; only the controls themselves need a name.
        const bool control = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QSlider*>(w) || qobject_cast<QAbstractButton*>(w);
        if (!control || !w->isVisibleTo(map())) {
            continue;
        }
        // A button may be labelled by its own text; any other control needs a label that has it as
        // its buddy.
        const auto* button = qobject_cast<QAbstractButton*>(w);
        bool labelled = button && !button->text().isEmpty();
        for (const QLabel* label : bar->findChildren<QLabel*>()) {
            labelled = labelled || label->buddy() == w;
        }
        EXPECT_TRUE(labelled) << w->objectName().toStdString() << " has no label";
        EXPECT_FALSE(w->accessibleName().isEmpty() && (!button || button->text().isEmpty()))
            << w->objectName().toStdString();
    }
    // The move is sent straight to the viewport, so the readout does not depend on where the real
    // pointer is.
    QMouseEvent hover(QEvent::MouseMove, at(302, 2), view()->viewport()->mapToGlobal(at(302, 2)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &hover);
    const QString readout = control<QLabel>(map(), "mapPlace")->toolTip();
    EXPECT_TRUE(readout.contains("File units")) << readout.toStdString();
    EXPECT_EQ(control<QLabel>(map(), "mapPlace")->text(), "grid 302, 2 · file 568, -7032");

    map()->resize(640, 600);
    QApplication::processEvents();
    // A window does not shrink below its minimum size, so this makes sure that the checks below
    // really run at the narrow width.
    ASSERT_LE(map()->width(), 640);
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(map()) || w->objectName() == "mapPlace") {
            continue;  // the readout shortens itself
        }
        // A control may sit inside another widget of the bar, so its place is converted to the
        // bar's coordinates before the two are compared.
        const QRect in(w->mapTo(bar, QPoint()), w->size());
        EXPECT_TRUE(bar->rect().contains(in)) << w->objectName().toStdString() << " leaves the bar";
        // Lying inside the bar is not enough: a control squeezed below its minimum width would be
        // cut.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }
}

TEST_F(Map, ALabelReadsOverADarkPicture) {
    FrontLineTable one;
    one.at(0, 0) = {300, 150, 1};
    module().table = one;
    session().showFirstLine();
    ASSERT_NO_FATAL_FAILURE(openMap());
    QImage dark(200, 100, QImage::Format_RGB32);
    dark.fill(Qt::black);
    ASSERT_TRUE(dark.save(path("dark.png")));
    ASSERT_TRUE(showPicture(path("dark.png")));
    // The picture alone: whole, and with no grid over it.
    control<QSlider>(map(), "mapOpacity")->setValue(100);
    control<QAction>(map(), "showGrid")->setChecked(false);
    const QImage shown = view()->viewport()->grab().toImage();
    const QPoint point = at(300, 150);
    int labels = 0;
    for (QGraphicsItem* item : view()->scene()->items()) {
        auto* text = dynamic_cast<HaloText*>(item);
        if (!text) {
            continue;
        }
        ++labels;
        // Its pixels away from the point's handle: over a black picture, only a halo is light.
        const QRect rect =
            text->boundingRect().toRect().translated(view()->mapFromScene(text->pos()));
        int light = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (QLineF(point, QPoint(x, y)).length() > 7 && shown.rect().contains(x, y)) {
                    light += isLight(shown.pixel(x, y)) ? 1 : 0;
                }
            }
        }
        EXPECT_GT(light, 10) << text->text().toStdString();
    }
    EXPECT_EQ(labels, 2);  // the line's number and the point's
}

TEST_F(Map, APictureLargerThanQtLetsOneReadIsShownWithoutAWarning) {
    write("large.jpg", halvesJpeg({15000, 7500}));
    ASSERT_NO_FATAL_FAILURE(openMap());
    const QtWarnings warnings;
    QSignalSpy shown(map(), &MapWindow::pictureShown);
    const qsizetype before = session().history().count();
    ASSERT_TRUE(showPicture(path("large.jpg")));
    // Shown at once at an eighth of its size, which a JPEG decodes to directly.
    EXPECT_EQ(heldPicture(view()), QSize(1875, 938));
    EXPECT_EQ(pictureRectIn(view()), QRectF(0, 0, 640, 320));
    // Then held at half its size, more than the map needs even zoomed in far, in the same
    // place; still the one step, and shown once.
    ASSERT_TRUE(waitUntil([&] { return heldPicture(view()) == QSize(7500, 3750); }));
    EXPECT_EQ(pictureRectIn(view()), QRectF(0, 0, 640, 320));
    EXPECT_EQ(session().history().count(), before + 1);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(warnings.seen(), QStringList());
}

TEST_F(MapEditing, OneToolIsActiveAtATimeWithItsCursorAndWordsAndEscapeCancelsItsGesture) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("map.png")));
    ASSERT_TRUE(showPicture(path("map.png")));
    auto* place = control<QLabel>(map(), "mapPlace");
    EXPECT_EQ(view()->tool()->name(), "Points");
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::ArrowCursor);
    key(Qt::Key_P);
    EXPECT_EQ(view()->tool()->name(), "Picture");
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_TRUE(place->text().startsWith("Picture: a drag moves it"))
        << place->text().toStdString();
    // Escape during a drag puts the picture back and records nothing.
    const QRectF before = pictureRectIn(view());
    const int steps = session().history().count();
    QWidget* area = view()->viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, at(300, 150));
    QTest::mouseMove(area, at(340, 170));
    ASSERT_NE(pictureRectIn(view()), before);
    key(Qt::Key_Escape);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at(340, 170));
    EXPECT_EQ(pictureRectIn(view()), before);
    EXPECT_EQ(session().history().count(), steps);
    // Leaving the tool cancels its gesture too; the points' tool takes the mouse again.
    QTest::mousePress(area, Qt::LeftButton, {}, at(300, 150));
    QTest::mouseMove(area, at(340, 170));
    key(Qt::Key_P);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at(340, 170));
    EXPECT_EQ(pictureRectIn(view()), before);
    EXPECT_EQ(view()->tool()->name(), "Points");
    EXPECT_TRUE(place->text().startsWith("Points: drag a point")) << place->text().toStdString();
    drag(at(100, 200), at(140, 220));
    EXPECT_EQ(stored()[1], (FrontPoint{140, 220, 0}));
}

TEST_F(MapEditing, NudgesInARowAndPointsAppendedInARowAreOneStepEach) {
    const qsizetype before = session().history().count();
    // Ten nudges of points 02 and 03 are one step, named by where they went in all.
    session().selectRows({1, 2});
    for (int i = 0; i < 10; ++i) {
        key(i < 6 ? Qt::Key_Right : Qt::Key_Up);
    }
    EXPECT_EQ(steps().mid(int(before)), QStringList{"Move points 02–03 of line 1 by 6, −4"});
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {106, 196, 0}, {306, 96, 0}}));
    // Another gesture between: the nudges after it are a step of their own.
    key(Qt::Key_Space);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(steps().mid(int(before)),
              (QStringList{"Move points 02–03 of line 1 by 6, −4", "Show 2 points of line 1",
                           "Move points 02–03 of line 1 by −2, 0"}));
    // Points appended one after another are one step; an undo takes them all back, and the
    // next append after an undo starts a step of its own.
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          at(400 + 20 * i, 200));
    }
    EXPECT_EQ(steps().last(), "Append 6 points to line 1");
    EXPECT_EQ(stored().size(), 9u);
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored().size(), 3u);
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored().at(1), (FrontPoint{106, 196, 1}));  // the two left nudges, at once
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(500, 250));
    EXPECT_EQ(steps().last(), "Add point 04 to line 1");
}

TEST_F(MapEditing, EveryChosenPointIsRingedTheFirstInTheHighlightsColour) {
    // The pixels six pixels from each point's middle: a chosen point's wide ring covers them,
    // a plain one's outline ends a pixel short of them (its line and labels cross a few).
    const auto ringAt = [](int row) {
        QPointF place;
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (const auto* h = qgraphicsitem_cast<PointHandle*>(item); h && h->row() == row) {
                place = h->pos();
            }
        }
        const QImage shown = view()->viewport()->grab().toImage();
        const double ratio = shown.devicePixelRatio();
        const QPointF middle = view()->viewportTransform().map(place) * ratio;
        struct Ring {
            double grey = 0;
            double blue = 0;  // over red
        } ring;
        int pixels = 0;
        const int reach = int(std::ceil(7 * ratio));
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const QPoint p(int(std::floor(middle.x())) + dx, int(std::floor(middle.y())) + dy);
                const double d = QLineF(middle, QPointF(p) + QPointF(0.5, 0.5)).length();
                if (std::abs(d - 6 * ratio) <= 0.3 * ratio) {
                    const QColor c = shown.pixelColor(p);
                    ring.grey += qGray(c.rgb());
                    ring.blue += c.blue() - c.red();
                    ++pixels;
                }
            }
        }
        ring.grey /= pixels;
        ring.blue /= pixels;
        return ring;
    };
    const auto chosen = [&](int row) { return ringAt(row).grey < 120; };
    const auto first = [&](int row) { return ringAt(row).blue > 60; };
    QWidget* area = view()->viewport();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(chosen(0) && chosen(1) && chosen(2));
    EXPECT_TRUE(first(0));
    EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "3 points of line 1");
    EXPECT_FALSE(first(1) || first(2));
    drag(at(150, 215), at(0, 5));  // a band over points 01 and 02
    EXPECT_TRUE(chosen(0) && chosen(1));
    EXPECT_FALSE(chosen(2));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at(300, 100));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at(10, 20));
    EXPECT_FALSE(chosen(0));
    EXPECT_TRUE(chosen(1) && chosen(2));
    EXPECT_TRUE(first(1));
    QTest::mouseClick(area, Qt::LeftButton, {}, at(300, 100));  // one point alone
    EXPECT_FALSE(chosen(0) || chosen(1));
    EXPECT_TRUE(chosen(2) && first(2));
}

TEST_F(MapEditing, F6GoesRoundThePanesTabThroughTheStatusBarAndTheViewMenuSetsTheSnap) {
    // What a screen reader hears as focused: the accessible object whose state says so.
    const auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return a && a->state().focused ? w : nullptr;
    };
    QWidget* status = map()->statusBar();
    const auto paneOf = [&](QWidget* w) -> QString {
        if (!w) {
            return "none";
        }
        if (w == view() || view()->isAncestorOf(w)) {
            return "map";
        }
        for (const char* dock : {"findingsDock", "undoDock"}) {
            if (control<QDockWidget>(map(), dock)->isAncestorOf(w)) {
                return dock;
            }
        }
        return status->isAncestorOf(w) ? "status" : w->objectName();
    };
    view()->setFocus();
    QStringList round;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        round << paneOf(focused());
    }
    EXPECT_EQ(round, (QStringList{"findingsDock", "undoDock", "status", "map"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(paneOf(focused()), "status");
    // From there Tab reaches every control of the status bar, each with its mnemonic or name.
    QSet<QWidget*> reached;
    for (int i = 0; i < 20 && status->isAncestorOf(QApplication::focusWidget()); ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char* name : {"mapSnapStep", "mapSnapPoints", "mapChoosePicture", "mapOpacity",
                             "mapPictureX", "mapPictureY", "mapPictureScale"}) {
        QWidget* w = control<QWidget>(map(), name);
        // A spin box's own line edit takes the focus for it.
        EXPECT_TRUE(std::any_of(reached.begin(), reached.end(), [w](QWidget* r) {
            return r == w || w->isAncestorOf(r);
        })) << name;
    }
    for (QLabel* label : status->findChildren<QLabel*>()) {
        if (label->buddy()) {
            EXPECT_TRUE(label->text().contains(u'&')) << label->text().toStdString();
        }
    }
    // View > Snap: the step and "to points", one step of the history each, shown below too.
    control<QAction>(map(), "snapStep5")->trigger();
    control<QAction>(map(), "snapToPoints")->trigger();
    EXPECT_EQ(steps().mid(steps().size() - 2),
              (QStringList{"Snap to 5", "Snap to the other lines' points"}));
    EXPECT_EQ(control<QComboBox>(map(), "mapSnapStep")->currentText(), "5");
    EXPECT_TRUE(control<QCheckBox>(map(), "mapSnapPoints")->isChecked());
    control<QComboBox>(map(), "mapSnapStep")->setCurrentText("10");
    EXPECT_TRUE(control<QAction>(map(), "snapStep10")->isChecked());
    EXPECT_FALSE(control<QAction>(map(), "snapStep5")->isChecked());
}

TEST_F(MapEditing, TheStatusBarsPartsStayApartOnOneLineEachAtSixHundredAndFortyPixels) {
    map()->resize(640, map()->height());
    key(Qt::Key_A, Qt::ControlModifier);  // "3 points"
    QTest::mouseMove(view()->viewport(), at(321, 123));
    typeInto(x(1), "abc");  // an edit Save will not write
    ASSERT_TRUE(makeActive(map()));
    map()->findChild<MapStatusBar*>()->showChangedOnDisk(true);
    QTest::qWait(20);
    std::vector<QWidget*> parts;
    for (const char* name :
         {"mapUnstored", "mapChangedOnDisk", "mapPlace", "mapSelected", "mapZoom"}) {
        QWidget* part = control<QWidget>(map(), name);
        ASSERT_TRUE(part->isVisible()) << name;
        // One line each: no taller than a line of its font, with a little room.
        EXPECT_LE(part->height(), part->fontMetrics().height() + 6) << name;
        parts.push_back(part);
    }
    // The picture's row too, each control with its label.
    for (const char* name : {"mapOpacity", "mapPictureX", "mapPictureY", "mapPictureScale"}) {
        parts.push_back(control<QWidget>(map(), name)->parentWidget());
    }
    // Left to right, each apart from the next by a gap, so that no two texts run together.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i == 4) {
            continue;  // the first row's last part against the next row's first
        }
        const QRect a(parts[i]->mapTo(map(), QPoint()), parts[i]->size());
        const QRect b(parts[i + 1]->mapTo(map(), QPoint()), parts[i + 1]->size());
        EXPECT_GE(b.left() - a.right(), 6) << parts[i]->objectName().toStdString() << " against "
                                           << parts[i + 1]->objectName().toStdString();
    }
    // The note cut after a whole word, the whole of it in the tooltip and for screen readers.
    auto* changed = control<ElidedLabel>(map(), "mapChangedOnDisk");
    const QString full = changed->fullText();
    EXPECT_TRUE(changed->toolTip().contains(full));
    EXPECT_EQ(changed->accessibleName(), full);
    if (changed->text() != full) {
        ASSERT_TRUE(changed->text().endsWith(u'…'));
        const QString kept = changed->text().chopped(1);
        EXPECT_TRUE(full.startsWith(kept + u' ')) << changed->text().toStdString();
    }
}

TEST_F(MapEditing, PointNumbersStayClearOfEachOtherAndOfTheHandlesAtEveryZoom) {
    // Nine more points three units apart: at the whole map's zoom their numbers cannot all fit.
    std::vector<QPoint> close;
    for (int i = 0; i < 9; ++i) {
        close.emplace_back(400 + 3 * (i % 3), 200 + 3 * (i / 3));
    }
    for (int i = 0; i < int(close.size()); ++i) {
        typeInto(x(3 + i), QString::number(close[std::size_t(i)].x()));
        typeInto(y(3 + i), QString::number(close[std::size_t(i)].y()));
    }
    ASSERT_TRUE(makeActive(map()));
    // Each number and handle where the screen shows it, in the viewport's pixels.
    struct Shown {
        std::vector<std::pair<QString, QRectF>> numbers;
        std::vector<std::pair<int, QRectF>> handles;
    };
    const auto shown = [] {
        Shown s;
        const QTransform at = view()->viewportTransform();
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (const auto* h = qgraphicsitem_cast<PointHandle*>(item)) {
                s.handles.emplace_back(h->row(), h->deviceTransform(at).mapRect(h->rect()));
            } else if (const auto* t = dynamic_cast<HaloText*>(item);
                       t && !qgraphicsitem_cast<const LineLabel*>(item) && t->isVisible()) {
                s.numbers.emplace_back(t->text(), t->deviceTransform(at).mapRect(t->textRect()));
            }
        }
        return s;
    };
    const auto clashes = [](const Shown& s) {
        QStringList found;
        for (std::size_t i = 0; i < s.numbers.size(); ++i) {
            const auto& [text, place] = s.numbers[i];
            for (std::size_t j = i + 1; j < s.numbers.size(); ++j) {
                if (place.intersects(s.numbers[j].second)) {
                    found << text + " over " + s.numbers[j].first;
                }
            }
            for (const auto& [row, handle] : s.handles) {
                if (place.intersects(handle)) {
                    found << text + " over the handle of " + PointGrid::rowLabel(row);
                }
            }
        }
        return found;
    };
    const Shown fitted = shown();
    ASSERT_EQ(fitted.handles.size(), 12u);
    EXPECT_EQ(clashes(fitted), QStringList());
    // Some left out, their points named by the handle's tooltip instead.
    EXPECT_LT(fitted.numbers.size(), 12u);
    for (QGraphicsItem* item : view()->scene()->items()) {
        if (const auto* h = qgraphicsitem_cast<PointHandle*>(item)) {
            EXPECT_EQ(h->toolTip(),
                      QStringLiteral("point %1 of line 1").arg(PointGrid::rowLabel(h->row())));
        }
    }
    // Zoomed in, every number has room again, each clear of the others.
    while (view()->zoom() < 16) {
        control<QAction>(map(), "zoomIn")->trigger();
    }
    const Shown near = shown();
    EXPECT_EQ(clashes(near), QStringList());
    EXPECT_EQ(near.numbers.size(), 12u);
    // And out again, as before.
    key(Qt::Key_0);
    EXPECT_EQ(shown().numbers.size(), fitted.numbers.size());
}

TEST_F(MapEditing, AClickOnAStepInTheHistoryGoesBackToThatStepAndNoFurther) {
    const int before = session().history().count();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(10, 20));
    key(Qt::Key_Right);
    const std::vector<FrontPoint> nudged = stored();
    key(Qt::Key_Delete);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(400, 200));
    ASSERT_EQ(session().history().count(), before + 3);
    // Row 0 is the work as loaded; the row of each step is the work once that step was done.
    auto* history = control<QListView>(map(), "undoHistory");
    const QModelIndex nudge = history->model()->index(before + 1, 0);
    EXPECT_EQ(nudge.data().toString(), steps().at(before));
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, history->visualRect(nudge).center());
    EXPECT_EQ(session().history().index(), before + 1);
    EXPECT_EQ(stored(), nudged);
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {},
                      history->visualRect(history->model()->index(0, 0)).center());
    EXPECT_EQ(session().history().index(), 0);
}

TEST_F(MapEditing, PointsChosenOnOneLineAreNoLongerChosenOnceAnotherLineIsCurrent) {
    const std::vector<FrontPoint> lineTwo = stored(2);
    const struct {
        const char* door;
        std::function<void()> toLineTwo;
    } doors[] = {
        {"a click on line 2",
         [] { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(550, 55)); }},
        {"the editor's selector",
         [this] {
             ASSERT_TRUE(makeActive(form));
             auto* selector = control<QComboBox>(form, "Combo1");
             selector->setFocus();
             QTest::keyClick(selector, Qt::Key_Down);
             QTest::keyClick(selector, Qt::Key_Tab);
             ASSERT_TRUE(makeActive(map()));
         }},
    };
    for (const auto& d : doors) {
        SCOPED_TRACE(d.door);
        session().chooseLine(1);
        key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(session().selectedRows(), (std::vector<int>{0, 1, 2}));
        ASSERT_NO_FATAL_FAILURE(d.toLineTwo());
        ASSERT_EQ(module().currentLine, 2);
        EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "");
        // Delete and Space act on nothing: line 2's points 01 and 02 were never chosen.
        view()->setFocus();
        key(Qt::Key_Delete);
        key(Qt::Key_Space);
        EXPECT_EQ(stored(2), lineTwo);
        EXPECT_EQ(stored(1).size(), 3u);
    }
}

TEST_F(MapEditing, AnyChosenPointDragsAllOfThemAndShiftAddsABandsPointsToThem) {
    QWidget* area = view()->viewport();
    // Points 01 and 03 chosen, 02 between them not: dragging 03, the later one, moves both.
    QTest::mouseClick(area, Qt::LeftButton, {}, at(10, 20));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at(300, 100));
    ASSERT_EQ(session().selectedRows(), (std::vector<int>{0, 2}));
    drag(at(300, 100), at(320, 90));
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{30, 10, 1}, {100, 200, 0}, {320, 90, 0}}));
    EXPECT_EQ(steps().back(), "Move 2 points of line 1");
    // Point 03 alone, then Shift and a band over 01 and 02: all three.
    QTest::mouseClick(area, Qt::LeftButton, {}, at(320, 90));
    ASSERT_EQ(session().selectedRows(), (std::vector<int>{2}));
    QTest::mousePress(area, Qt::LeftButton, Qt::ShiftModifier, at(150, 215));
    QTest::mouseMove(area, at(80, 100));
    QTest::mouseMove(area, at(0, 0));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ShiftModifier, at(0, 0));
    EXPECT_EQ(session().selectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "3 points of line 1");
}

TEST_F(MapEditing, VisiblePointsAreDrawnFilledInTheLinesColourAndHiddenOnesHollow) {
    const LinePalette::Rgb rgb = LinePalette::of(1);
    const QColor line(rgb.red, rgb.green, rgb.blue);
    // The pixel in each handle's middle, where its outline is not.
    const auto middleOf = [](const FrontPoint& p) {
        const QImage shown = view()->viewport()->grab().toImage();
        const QPointF at =
            view()->viewportTransform().map(QPointF(p.x, p.y)) * shown.devicePixelRatio();
        return shown.pixelColor(at.toPoint());
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <=
               24;
    };
    std::vector<FrontPoint> points = stored();  // 01 shown, 02 and 03 hidden
    ASSERT_EQ(points.size(), 3u);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QColor c = middleOf(points[i]);
            EXPECT_TRUE(near(c, (points[i].paint != 0) ? line : QColor(Qt::white)))
                << "point " << i + 1 << ((points[i].paint != 0) ? " shown" : " hidden") << " drawn "
                << c.name().toStdString();
        }
        // Shown and hidden the other way round, by Space on the map.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Space);
        points = stored();
        session().select(-1);
    }
}

TEST_F(Map, ZoomedBeyondWhatIsHeldThePicturesOwnPixelsComeFromTilesWithinTheirBudget) {
    // Held at a quarter of its size, a JPEG of stripes two pixels wide (its left half) shows them
    // only as grey; its own pixels, zoomed in, show them black and white. Its right half is a
    // smooth ramp of red across and green down, which says where each pixel shown came from.
    const HeldAtMost held({1024, 512});
    QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
        .setValue(QStringLiteral("map/pictureTilesMiB"), 8);
    const auto ramp = [](double x, double y) { return qRgb(int(x / 8) % 256, int(y / 8), 128); };
    QImage picture(4096, 2048, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            row[x] = x >= 2048 ? ramp(x, y) : x / 2 % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    ASSERT_NO_FATAL_FAILURE(openMap());
    control<QAction>(map(), "showGrid")->setChecked(false);
    // A JPEG reads its tiles from itself; a PNG decodes whole whatever is asked, and is cut into
    // tiles once, as is a JPEG stored turned a quarter the other way, whose parts are of its
    // pixels as stored.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"stripes.jpg", encoded(picture, "JPEG", 95)},
        {"stripes.png", encoded(picture, "PNG", 95)},
        {"turned.jpg",
         withOrientation(encoded(picture.transformed(QTransform().rotate(-90)), "JPEG", 95), 6)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        write(f.name, f.bytes);
        const QString file = path(f.name);
        control<QAction>(map(), "fitMap")->trigger();
        QSignalSpy complete(map(), &MapWindow::pictureComplete);
        ASSERT_TRUE(showPicture(file));
        ASSERT_TRUE(waitUntil([&] { return !complete.isEmpty(); }));
        // The picture alone: whole, and with no grid over it.
        control<QSlider>(map(), "mapOpacity")->setValue(100);
        PictureTiles* tiles = map()->findChild<PictureTiles*>();
        ASSERT_NE(tiles, nullptr)
            << control<ElidedLabel>(map(), "mapPlace")->fullText().toStdString();
        // Drawn, the tiles it asks for read, and drawn again with them.
        const auto shown = [tiles] {
            view()->viewport()->grab();
            EXPECT_TRUE(waitUntil([tiles] { return !tiles->reading(); }));
            return view()->viewport()->grab().toImage();
        };
        // How far apart in grey the pixels of a row across the middle of the view lie.
        const auto contrast = [](const QImage& image) {
            int darkest = 255;
            int lightest = 0;
            const int y = image.height() / 2;
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                const int grey = qGray(image.pixel(x, y));
                darkest = std::min(darkest, grey);
                lightest = std::max(lightest, grey);
            }
            return lightest - darkest;
        };
        // The ramp's pixels shown where the picture's own pixels lie: a tile drawn in another's
        // place would be 64 or more off in red.
        const auto misplaced = [&](const QImage& image) {
            QTransform toPicture;
            for (QGraphicsItem* item : view()->scene()->items()) {
                if (auto* p = qgraphicsitem_cast<QGraphicsPixmapItem*>(item)) {
                    toPicture = p->sceneTransform().inverted() *
                                QTransform::fromScale(4096.0 / p->pixmap().width(),
                                                      2048.0 / p->pixmap().height());
                }
            }
            QStringList off;
            for (int i = 1; i < 6; ++i) {
                for (int j = 1; j < 6; ++j) {
                    const QPoint at(image.width() * i / 6, image.height() * j / 6);
                    const QPointF source = toPicture.map(view()->mapToScene(at));
                    if (source.x() < 2100 || source.x() > 4090 || source.y() < 4 ||
                        source.y() > 2044) {
                        continue;
                    }
                    const QRgb want = ramp(source.x(), source.y());
                    const QRgb got = image.pixel(at);
                    if (std::abs(qRed(got) - qRed(want)) > 12 ||
                        std::abs(qGreen(got) - qGreen(want)) > 12) {
                        off << QStringLiteral("(%1, %2)").arg(source.x()).arg(source.y());
                    }
                }
            }
            return off;
        };
        EXPECT_LT(contrast(shown()), 60) << "the whole map shows the held picture alone";
        EXPECT_EQ(tiles->heldBytes(), 0);
        // At 2, tiles of half the picture's pixels; at 16, of its own.
        for (const double zoom : {2.0, 16.0}) {
            while (view()->zoom() < zoom) {
                control<QAction>(map(), "zoomIn")->trigger();
            }
            view()->centerOn(480, 160);
            EXPECT_EQ(misplaced(shown()), QStringList()) << "at zoom " << view()->zoom();
        }
        EXPECT_GT(tiles->heldBytes(), 0);
        view()->centerOn(40, 20);
        EXPECT_GT(contrast(shown()), 150);
        // A long wander over the picture and through the zooms: never more tiles than the budget.
        std::mt19937 random(20270103);
        for (int step = 0; step < 40; ++step) {
            if (step % 7 == 0) {
                control<QAction>(map(), random() % 2 ? "zoomIn" : "zoomOut")->trigger();
            }
            view()->centerOn(double(random() % 640), double(random() % 320));
            view()->grab();
            QTest::qWait(5);
            ASSERT_LE(tiles->heldBytes(), tiles->budget()) << "at step " << step;
        }
        EXPECT_EQ(tiles->budget(), 8 << 20);
        // A budget smaller than the tiles in view still shows them all: they are not put out by
        // each other, to be read again without end.
        tiles->setBudget(1 << 20);
        while (view()->zoom() < 16) {
            control<QAction>(map(), "zoomIn")->trigger();
        }
        view()->centerOn(40, 20);
        EXPECT_GT(contrast(shown()), 150);
        EXPECT_FALSE(tiles->reading());
    }
    QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
        .remove(QStringLiteral("map/pictureTilesMiB"));
}
