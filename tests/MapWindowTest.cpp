// The map window: opened from every window, drawing every line by the preview's rules, following
// the grid and the table, zooming around the cursor, and leaving the first four windows as they
// are.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QWheelEvent>

#include "MapTestSupport.h"
#include "TestFiles.h"
#include "dialogs/FileList.h"
#include "frontline/FileName.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LinePalette.h"
#include "frontline/WorldFile.h"
#include "map/ElidedLabel.h"
#include "map/HaloText.h"
#include "map/LinesItem.h"
#include "map/MapItems.h"
#include "map/MapMenus.h"
#include "map/MapScene.h"
#include "map/MapView.h"
#include "map/MapWindow.h"
#include "map/MarksItem.h"
#include "ui/Twips.h"

TEST_F(Map, CtrlMOpensTheMapFromEveryWindowAndItDrawsEveryLine) {
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    EXPECT_EQ(map()->windowTitle(), "Map");
    // Line 1: 0-1 touches a visible row (solid), 1-2 does not (dashed); line 2: dashed.
    EXPECT_EQ(drawn(), (Drawn{1, 2}));
    map()->close();
    ASSERT_TRUE(waitUntil([] { return map() == nullptr; }));

    // From the preview and the dialogs too.
    {
        UnsavedWorkAnswer discard("discard");
        QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    }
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

TEST_F(Map, TheRoomToPanFollowsTheStoredLinesAndNotARowBeingTyped) {
    // A point typed off the map is drawn where it is, but the scroll bars keep their range until
    // the row is stored: each digit typed would otherwise change them.
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    // While the whole map area fits there is nothing to scroll to; zoomed in, the room to pan
    // comes with the scroll bars, and goes again with the fit.
    const QScrollBar* across = view()->horizontalScrollBar();
    const QScrollBar* down = view()->verticalScrollBar();
    EXPECT_FALSE(across->isVisible() || down->isVisible());
    control<QAction>(map(), "zoomIn")->trigger();
    EXPECT_TRUE(across->isVisible() && down->isVisible());
    key(Qt::Key_0);
    EXPECT_FALSE(across->isVisible() || down->isVisible());
    control<QAction>(map(), "zoomIn")->trigger();
    const int before = across->maximum();
    const double right = view()->scene()->sceneRect().right();
    ASSERT_TRUE(makeActive(form));
    typeInto(x(0), "900");
    const auto handleAt = [] {
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (const auto* handle = qgraphicsitem_cast<PointHandle*>(item);
                handle && handle->row() == 0) {
                return handle->pos();
            }
        }
        return QPointF(-1, -1);
    };
    EXPECT_EQ(handleAt().x(), 900);
    EXPECT_EQ(across->maximum(), before);
    EXPECT_EQ(view()->scene()->sceneRect().right(), right);
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    ASSERT_EQ(module().table.at(0, 0).x, 900);
    EXPECT_EQ(view()->scene()->sceneRect().right(), 900 + 640);
    EXPECT_GT(across->maximum(), before);
}

TEST_F(Map, TheWheelZoomsAroundTheCursorAndZeroFitsTheMapAgain) {
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    MapView* v = view();
    const double fitted = v->pixelsPerUnit();
    const QPoint cursor(v->viewport()->width() / 3, v->viewport()->height() / 3);
    const QPointF under = v->mapToScene(cursor);
    for (int i = 0; i < 6; ++i) {
        QWheelEvent wheel(cursor, v->viewport()->mapToGlobal(cursor), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &wheel);
    }
    EXPECT_NEAR(v->zoom(), 3.81, 0.01);  // 1.25 to the sixth
    // Within two pixels: the scroll bars move by whole pixels at each step.
    const QPoint now = v->mapFromScene(under);
    EXPECT_LE(std::abs(now.x() - cursor.x()), 2) << now.x() << "," << now.y();
    EXPECT_LE(std::abs(now.y() - cursor.y()), 2) << now.x() << "," << now.y();
    EXPECT_EQ(control<QLabel>(map(), "mapZoom")->text(), "zoom 3.8");
    // Up to 64 times the fitted map, no further; out again, no less than fitted.
    const auto wheel = [&](int steps, int delta) {
        for (int i = 0; i < steps; ++i) {
            QWheelEvent turn(cursor, v->viewport()->mapToGlobal(cursor), {}, {0, delta},
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(v->viewport(), &turn);
        }
    };
    wheel(30, 120);
    EXPECT_DOUBLE_EQ(v->zoom(), 64.0);
    EXPECT_NEAR(v->pixelsPerUnit(), 64 * fitted, 1e-6);
    wheel(40, -120);
    EXPECT_DOUBLE_EQ(v->zoom(), 1.0);
    EXPECT_NEAR(v->pixelsPerUnit(), fitted, 1e-6);
    wheel(10, 120);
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
    // Read on another thread: the window goes on with its events and gets the picture after.
    EXPECT_EQ(pictures(), 0);
    ASSERT_TRUE(waitUntil([] { return pictures() == 1; }, 10000));
    MessageBoxCatcher boxes;
    EXPECT_FALSE(showPicture(path("broken.png")));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("is not a picture that can be read"))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(pictures(), 1);  // the old picture stays

    // What is no file is refused at once, with what it is (a FIFO would wait for a writer),
    // and a failed open with the system's own reason.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(home).mkdir("folder.png"));
    ASSERT_EQ(::symlink("loop.png", QFile::encodeName(path("loop.png")).constData()), 0);
    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"pipe.png", "it is a FIFO (a named pipe), not a file"},
        {"folder.png", "it is a folder"},
        {"loop.png", "Too many levels of symbolic links"},
        {"missing.png", "No such file or directory"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::size_t before = boxes.seen.size();
        EXPECT_FALSE(showPicture(path(r.name)));
        ASSERT_EQ(boxes.seen.size(), before + 1);
        EXPECT_TRUE(boxes.seen.back().text.contains(r.why)) << boxes.seen.back().text.toStdString();
    }
    // A name that is not UTF-8 is opened by its bytes.
    const QByteArray native = QFile::encodeName(home) + "/m\xE9.png";
    ASSERT_TRUE(picture.save(path("plain.png")));
    ASSERT_EQ(::rename(QFile::encodeName(path("plain.png")).constData(), native.constData()), 0);
    EXPECT_TRUE(showPicture(FileName::decode(native)));
    EXPECT_EQ(pictures(), 1);
    ::unlink(native.constData());  // a name Qt's own removal of the folder cannot spell
}

TEST_F(Map, TheLinesAreDrawnAtTheScreensPixelRatio) {
    // Run at QT_SCALE_FACTOR 1, 1.5 and 2 (ctest MapAtScale.*). Across a level segment, a line
    // drawn at the screen's ratio has its full colour over its pen's width in device pixels and
    // at most one blended pixel at each edge; one drawn at ratio 1 and stretched has a blur of
    // several.
    module().table = FrontLineTable{};
    module().table.at(0, 0) = {100, 100, 1};
    module().table.at(0, 1) = {500, 100, 1};
    module().table.at(1, 0) = {100, 250, 1};
    module().table.at(1, 1) = {500, 250, 1};
    session().showFirstLine();
    form->showLoadedFile();
    openMap();
    MapView* v = view();
    v->resize(900, 500);
    QTest::keyClick(v, Qt::Key_0);
    const QImage shot = v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = v->devicePixelRatioF();
    ASSERT_EQ(shot.width(), qRound(v->viewport()->width() * ratio));
    const auto distance = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))});
    };
    struct Case {
        double y;
        double penWidth;  // in logical pixels
    };
    for (const Case& c : {Case{100, 2.5}, Case{250, 2}}) {
        // Where the line's middle falls, unrounded: mapFromScene's whole logical pixels would be
        // a device pixel or more off at a ratio of 1.5.
        const QPointF centre = v->viewportTransform().map(QPointF(300, c.y)) * ratio;
        const int px = qRound(centre.x());
        const int py = qRound(centre.y());
        const QRgb background = shot.pixel(px, py - 20);
        const QRgb line = shot.pixel(px, py);
        int full = 0;
        int blended = 0;
        for (int dy = -12; dy <= 12; ++dy) {
            const QRgb p = shot.pixel(px, py + dy);
            if (distance(p, line) <= 12) {
                ++full;
            } else if (distance(p, background) > 12) {
                ++blended;
            }
        }
        EXPECT_LE(blended, 2) << "blurred at y " << c.y << ", ratio " << ratio;
        EXPECT_NEAR(full + blended / 2.0, c.penWidth * ratio, 1.5)
            << "the pen's width at y " << c.y << ", ratio " << ratio << ": " << full << " full, "
            << blended << " blended";
    }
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

TEST_F(MapEditing, ADragMovesThePointAndStoresItAsRefreshDoes) {
    drag(at(100, 200), at(150, 250));
    EXPECT_EQ(gridRow(1), (GridRow{"150", "250", false}));
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {150, 250, 0}, {300, 100, 0}}));
    EXPECT_EQ(map()->selectedRow(), 1);
    EXPECT_FALSE(form->findChild<QLineEdit*>("x(1)")->property("uncommitted").toBool());
    // The preview shows the stored line: the segment 0-1 touches a visible row.
    ASSERT_NE(existingForm2(), nullptr);
    const QImage preview = existingForm2()->grab().toImage();
    EXPECT_EQ(preview.pixel(Twips::toPixels(800 + 10), Twips::toPixels(1350 + 10)),
              qRgb(128, 128, 0))
        << "the preview did not draw the moved segment";
}

TEST_F(MapEditing, DoubleClickInsertsDeleteRemovesAndCtrlClickAppends) {
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at(55, 110));  // on 0-1
    EXPECT_EQ(stored(),
              (std::vector<FrontPoint>{{10, 20, 1}, {55, 110, 1}, {100, 200, 0}, {300, 100, 0}}));
    EXPECT_EQ(map()->selectedRow(), 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {100, 200, 0}, {300, 100, 0}}));
    EXPECT_EQ(gridRow(3), GridRow{});  // the row left over is blank, its point deleted
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(400, 300));
    EXPECT_EQ(stored().size(), 4u);
    EXPECT_EQ(stored().back(), (FrontPoint{400, 300, 0}));
}

TEST_F(MapEditing, KeysNudgeToggleAndStepThroughThePoints) {
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(100, 200));
    ASSERT_EQ(map()->selectedRow(), 1);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{101, 210, 0}));
    key(Qt::Key_Space);
    EXPECT_EQ(module().table.at(0, 1).paint, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(map()->selectedRow(), 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(map()->selectedRow(), 0);  // round again
    QTest::keyClick(view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(map()->selectedRow(), 2);
}

TEST_F(Map, EveryGestureWorksOnTheLastLineAsOnTheFirstAndKeepsTheVisibleFlag) {
    for (const int line : {1, 20}) {
        SCOPED_TRACE(line);
        Windows::reset();
        form = &Windows::Form1();
        form->show();
        ASSERT_TRUE(makeActive(form));
        FrontLineTable t;
        t.at(line - 1, 0) = {100, 100, 1};
        t.at(line - 1, 1) = {300, 100, 1};
        module().table = t;
        ASSERT_TRUE(session().chooseLine(line));
        ASSERT_NO_FATAL_FAILURE(openMap());
        ASSERT_TRUE(makeActive(map()));
        // A drag keeps the point's visible flag.
        drag(at(100, 100), at(120, 150));
        EXPECT_EQ(stored(line), (std::vector<FrontPoint>{{120, 150, 1}, {300, 100, 1}}));
        EXPECT_EQ(steps().back(), QStringLiteral("Move point 01 of line %1").arg(line));
        // Up is up in grid y, Down down; Shift ten times as far.
        key(Qt::Key_Up);
        EXPECT_EQ(module().table.at(line - 1, 0), (FrontPoint{120, 149, 1}));
        key(Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(module().table.at(line - 1, 0), (FrontPoint{120, 159, 1}));
        key(Qt::Key_Up, Qt::ShiftModifier);
        key(Qt::Key_Down);
        EXPECT_EQ(module().table.at(line - 1, 0), (FrontPoint{120, 150, 1}));
        // Insert on the drawn segment, append after the last, delete.
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at(210, 125));
        EXPECT_EQ(stored(line),
                  (std::vector<FrontPoint>{{120, 150, 1}, {210, 125, 1}, {300, 100, 1}}));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(400, 200));
        EXPECT_EQ(stored(line).back(), (FrontPoint{400, 200, 1}));
        key(Qt::Key_Delete);
        EXPECT_EQ(stored(line),
                  (std::vector<FrontPoint>{{120, 150, 1}, {210, 125, 1}, {300, 100, 1}}));
        EXPECT_EQ(steps().back(), QStringLiteral("Delete point 04 of line %1").arg(line));
        for (int other = 1; other <= 20; ++other) {
            if (other != line) {
                EXPECT_TRUE(stored(other).empty()) << "line " << other << " changed";
            }
        }
    }
}

TEST_F(MapEditing, ClickingAnotherLineMakesItCurrentAsTheSelectorWould) {
    typeInto(x(4), "77");  // typed into line 1, not stored yet: the switch stores it first
    typeInto(y(4), "7");
    ASSERT_TRUE(makeActive(map()));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(550, 55));  // line 2's segment
    EXPECT_EQ(module().currentLine, 2);
    EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "2");
    EXPECT_EQ(gridRow(0), (GridRow{"500", "50", false}));
    EXPECT_EQ(module().table.at(0, 4), (FrontPoint{77, 7, 0}));
}

TEST_F(MapEditing, AGestureThatCannotBeStoredShowsTheCommitsMessageAndStaysInTheGrid) {
    typeInto(x(5), "abc");
    ASSERT_TRUE(makeActive(map()));
    MessageBoxCatcher boxes;
    drag(at(100, 200), at(120, 220));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.startsWith("Row 06: X \"abc\" is not a number"))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(gridRow(1), (GridRow{"120", "220", false}));
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{100, 200, 0}));  // nothing stored
    EXPECT_TRUE(x(1)->property("uncommitted").toBool());
}

TEST_F(MapEditing, AFullLineRefusesAnotherPoint) {
    for (int i = 0; i < 29; ++i) {
        module().table.at(0, i) = {qint16(10 + 20 * i), qint16(10 + i), 0};
    }
    session().showFirstLine();
    form->showLoadedFile();
    ASSERT_TRUE(makeActive(map()));
    // A point put in, and a thirtieth appended: each refused in the status bar and to a screen
    // reader, and no window to dismiss.
    MessageBoxCatcher boxes;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto said = [] { return control<ElidedLabel>(map(), "mapPlace")->fullText(); };
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at(20, 10.5));
    EXPECT_TRUE(said().contains("holds 29 points")) << said().toStdString();
    control<ElidedLabel>(map(), "mapPlace")->setFullText({});
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(600, 200));
    EXPECT_TRUE(said().contains("holds 29 points")) << said().toStdString();
    EXPECT_EQ(control<ElidedLabel>(map(), "mapPlace")->accessibleName(), said());
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(QApplication::topLevelWidgets(), windows);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{30, 11, 0}));
    EXPECT_EQ(stored().size(), 29u);
}

TEST_F(MapEditing, EachGestureIsOneStepThatUndoAndRedoTakeBackAndBringAgain) {
    const QUndoStack& history = Windows::session().history();
    const int before = history.count();
    drag(at(100, 200), at(150, 250));
    drag(at(150, 250), at(160, 260));
    EXPECT_EQ(history.count(), before + 2);  // two drags, two steps
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{150, 250, 0}));
    EXPECT_EQ(gridRow(1), (GridRow{"150", "250", false}));
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{100, 200, 0}));
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{150, 250, 0}));
    QTest::keyClick(map(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{160, 260, 0}));
    EXPECT_EQ(gridRow(1), (GridRow{"160", "260", false}));

    // A Refresh that stores nothing new is no step.
    const int steps = history.count();
    ASSERT_TRUE(makeActive(form));
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(history.count(), steps);
}

TEST_F(MapEditing, UndoingARefreshOrALoadBringsBackTheTableTheLineAndTheTypedRows) {
    ASSERT_TRUE(makeActive(form));
    typeInto(x(5), "55");
    typeInto(y(5), "66");
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    ASSERT_EQ(module().table.at(0, 5), (FrontPoint{55, 66, 0}));
    Windows::session().history().undo();
    EXPECT_EQ(module().table.at(0, 5), FrontPoint{});
    EXPECT_EQ(gridRow(5), (GridRow{"55", "66", false}));  // typed, not stored: as before
    EXPECT_TRUE(x(5)->property("uncommitted").toBool());

    // A load of another file, undone: the table, line 3 and its typed row come back; the file on
    // disk is as it was.
    Windows::session().history().redo();
    form->chooseLine(2);
    typeInto(x(7), "9");
    typeInto(y(7), "9");
    FrontLineTable other;
    other.at(0, 0) = {1, 2, 1};
    write("OTHER.DAT", encoded(other));
    const FrontLineTable kept = module().table;
    ASSERT_NO_FATAL_FAILURE(loadThroughTheDialog("OTHER.DAT"));
    ASSERT_EQ(module().table.at(0, 0), (FrontPoint{1, 2, 1}));
    Windows::session().history().undo();
    EXPECT_EQ(module().table, kept);
    EXPECT_EQ(module().currentLine, 2);
    EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "2");
    EXPECT_EQ(gridRow(7), (GridRow{"9", "9", false}));
    EXPECT_EQ(read("OTHER.DAT"), encoded(other));
}

TEST_F(MapEditing, TheCaptionNamesTheFileAndItsFolderAndMarksChangesNotYetSaved) {
    EXPECT_EQ(map()->windowTitle(), "Map");
    write("FRNTLINE.DAT", encoded(sample()));
    ASSERT_TRUE(makeActive(form));
    ASSERT_NO_FATAL_FAILURE(loadThroughTheDialog("FRNTLINE.DAT"));
    EXPECT_EQ(map()->windowTitle(), "Map – FRNTLINE.DAT – " + home);
    ASSERT_TRUE(makeActive(map()));
    drag(at(100, 200), at(130, 230));
    EXPECT_EQ(map()->windowTitle(), "Map – FRNTLINE.DAT – " + home + " *");
    EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "point 02 of line 1");
    Windows::session().history().undo();
    EXPECT_EQ(map()->windowTitle(), "Map – FRNTLINE.DAT – " + home);  // as the file holds it again
    Windows::session().history().redo();
    ASSERT_TRUE(makeActive(form));
    QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
    ASSERT_NE(existingDialog1(), nullptr);
    existingDialog1()->Text1()->setText("SAVED.DAT");
    QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"), Qt::LeftButton);
    EXPECT_EQ(map()->windowTitle(), "Map – SAVED.DAT – " + home);
    EXPECT_EQ(FrontLineFormat::decode(read("SAVED.DAT"))->at(0, 1), (FrontPoint{130, 230, 0}));
}

TEST_F(MapEditing, CopyAndPasteTheLinesPointsAsTextAsOneStep) {
    QTest::keyClick(map(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10,20,1\n100,200,0\n300,100,0\n");
    const int steps = Windows::session().history().count();
    QGuiApplication::clipboard()->setText("5,6,0\n7,8,1\n");
    QTest::keyClick(map(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{5, 6, 0}, {7, 8, 1}}));
    EXPECT_EQ(gridRow(2), GridRow{});  // the third point is gone from the table too
    EXPECT_EQ(module().table.at(0, 2), FrontPoint{});
    EXPECT_EQ(Windows::session().history().count(), steps + 1);
    Windows::session().history().undo();
    EXPECT_EQ(stored().size(), 3u);

    MessageBoxCatcher boxes;
    QGuiApplication::clipboard()->setText("not points");
    QTest::keyClick(map(), Qt::Key_V, Qt::ControlModifier);
    const auto said = [] { return control<ElidedLabel>(map(), "mapPlace")->fullText(); };
    EXPECT_TRUE(said().contains("no points to paste")) << said().toStdString();
    EXPECT_EQ(stored().size(), 3u);

    // Exactly 29 points fill the line, the visible ones visible; 30 are refused whole.
    QString text;
    for (int i = 1; i <= 30; ++i) {
        text += QStringLiteral("%1,%2,%3\n").arg(10 * i).arg(5 * i).arg(i % 2);
    }
    QAction* paste = control<QAction>(map(), "pastePoints");  // the window lost the keyboard
    QGuiApplication::clipboard()->setText(text);
    paste->trigger();
    EXPECT_TRUE(said().contains("30 points; a line holds at most 29")) << said().toStdString();
    EXPECT_EQ(stored().size(), 3u);
    QGuiApplication::clipboard()->setText(text.section(u'\n', 0, 28));
    paste->trigger();
    ASSERT_EQ(stored().size(), 29u);
    EXPECT_EQ(stored().front(), (FrontPoint{10, 5, 1}));
    EXPECT_EQ(stored().back(), (FrontPoint{290, 145, 1}));
    EXPECT_EQ(stored().at(1), (FrontPoint{20, 10, 0}));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(MapEditing, ADragSnapsToTheStepAndToTheOtherLinesPoints) {
    control<QComboBox>(map(), "mapSnapStep")->setCurrentText("10");
    drag(at(100, 200), at(153, 247));
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{150, 250, 0}));
    control<QCheckBox>(map(), "mapSnapPoints")->setChecked(true);
    // Within a few pixels of line 2's first point: it lands there, whatever the step.
    const QPoint near = at(500, 50) + QPoint(3, -2);
    drag(at(150, 250), near);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{500, 50, 0}));
    // Never to the dragged point's own place: a short drag does not snap back.
    control<QComboBox>(map(), "mapSnapStep")->setCurrentText("1");
    drag(at(300, 100), at(303, 102));
    EXPECT_EQ(module().table.at(0, 2), (FrontPoint{303, 102, 0}));
}

TEST_F(MapEditing, TypedPointsAreMarkedAndTheLineShowsItsDirection) {
    ASSERT_TRUE(makeActive(form));
    typeInto(x(3), "400");
    typeInto(y(3), "300");
    int marked = 0;
    int arrows = 0;
    for (QGraphicsItem* item : view()->scene()->items()) {
        if (const auto* handle = qgraphicsitem_cast<PointHandle*>(item)) {
            const bool typed = !handle->stored();
            EXPECT_EQ(typed, handle->row() == 3);
            marked += typed ? 1 : 0;
        }
        arrows += qgraphicsitem_cast<DirectionItem*>(item) ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(arrows, 1);
}

TEST_F(MapEditing, AltAndADragMoveOrScaleThePictureAndTheMiddleButtonPans) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("map.png")));
    ASSERT_TRUE(showPicture(path("map.png")));
    QWidget* area = view()->viewport();
    const QPoint from = at(300, 150);
    const QPoint to = at(340, 170);
    QTest::mousePress(area, Qt::LeftButton, Qt::AltModifier, from);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::AltModifier, to);
    EXPECT_NEAR(map()->alignment().x, 40, 1);
    EXPECT_NEAR(map()->alignment().y, 20, 1);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{100, 200, 0}));  // no point moved

    // With Shift too, a drag to the right scales it around where the drag began: 200 pixels
    // double it, and the place under the press stays where it was.
    const QPointF anchor = view()->mapToScene(to);
    const MapWindow::Alignment before = map()->alignment();
    QTest::mousePress(area, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, to);
    QTest::mouseMove(area, to + QPoint(100, 30));
    QTest::mouseMove(area, to + QPoint(200, -10));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier,
                        to + QPoint(200, -10));
    EXPECT_NEAR(map()->alignment().scale, before.scale * 2, 1e-6);
    EXPECT_NEAR(map()->alignment().x, anchor.x() - (anchor.x() - before.x) * 2, 1e-6);
    EXPECT_NEAR(map()->alignment().y, anchor.y() - (anchor.y() - before.y) * 2, 1e-6);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{100, 200, 0}));

    // Zoomed in, the middle button drags the map along.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(from, area->mapToGlobal(from), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
    }
    const QPointF under = view()->mapToScene(from);
    QTest::mousePress(area, Qt::MiddleButton, {}, from);
    QTest::mouseMove(area, from + QPoint(30, 20));
    QTest::mouseRelease(area, Qt::MiddleButton, {}, from + QPoint(30, 20));
    const QPoint now = view()->mapFromScene(under);
    EXPECT_LE(std::abs(now.x() - (from.x() + 30)), 1);
    EXPECT_LE(std::abs(now.y() - (from.y() + 20)), 1);
}

TEST_F(Map, TheFirstChangeOfARunIsAStepToo) {
    // A fresh start: the first load is undone to the empty table.
    session().load(path("SAMPLE.DAT"), sample());
    ASSERT_EQ(Windows::session().history().count(), 1);
    EXPECT_EQ(Windows::session().history().text(0), "Load SAMPLE.DAT");
    Windows::session().history().undo();
    EXPECT_EQ(module().table, FrontLineTable{});
    EXPECT_EQ(module().currentLine, 0);
}

TEST_F(MapEditing, TheFindingsFollowTypingADragAndALoadAndLeadToTheirPoint) {
    auto* findings = map()->findChild<QTreeWidget*>("mapFindings");
    auto* unstored = map()->findChild<QLabel*>("mapUnstored");
    ASSERT_NE(findings, nullptr);
    ASSERT_NE(unstored, nullptr);
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < findings->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = findings->topLevelItem(i);
            out << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
        }
        return out;
    };
    const auto click = [&](int i) {
        QTreeWidgetItem* item = findings->topLevelItem(i);
        QTest::mouseClick(findings->viewport(), Qt::LeftButton, {},
                          findings->visualItemRect(item).center());
    };
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_FALSE(unstored->isVisible());

    // Typing: a text that Refresh would refuse, then a number not yet stored.
    typeInto(x(1), "1x0");
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0].startsWith("error | line 1, point 02 | X \"1x0\" is not a number"))
        << rows()[0].toStdString();
    EXPECT_TRUE(unstored->isVisible());
    typeInto(x(1), "120");
    EXPECT_EQ(rows(), QStringList{"note | line 1, point 02 | typed, not stored yet: Refresh, a "
                                  "line switch or Save stores it"});

    // A drag stores the grid: the typed row with it, and line 1 now crosses line 2.
    makeActive(map());
    drag(at(300, 100), at(640, 0));
    ASSERT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {120, 200, 0}, {640, 0, 0}}));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(
        rows()[0].startsWith("warning | line 1, point 02 | line 1 crosses line 2 at grid "
                             "507.9, 50.8:"))
        << rows()[0].toStdString();
    EXPECT_FALSE(unstored->isVisible());
    click(0);
    EXPECT_TRUE(waitUntil([] { return map()->selectedRow() == 1; }));

    // A load: line 2 of the new file has one point; its finding leads to line 2, point 01.
    FrontLineTable one;
    one.at(0, 0) = {10, 20, 1};
    one.at(0, 1) = {100, 200, 0};
    one.at(1, 0) = {500, 50, 1};
    write("ONE.DAT", encoded(one));
    ASSERT_NO_FATAL_FAILURE(loadThroughTheDialog("ONE.DAT"));
    ASSERT_EQ(module().table, one);
    EXPECT_EQ(rows(), QStringList{"note | line 2, point 01 | the line has a single point, which "
                                  "draws nothing; add a second point or delete it"});
    click(0);
    EXPECT_TRUE(waitUntil([] { return module().currentLine == 2 && map()->selectedRow() == 0; }));
    EXPECT_EQ(gridRow(0), (GridRow{"500", "50", true}));
}

TEST_F(MapEditing, UndoAndRedoFromTheMapKeepTheTypingAndSaveWritesTheDragAndTheTypedRow) {
    drag(at(10, 20), at(40, 50));
    ASSERT_TRUE(makeActive(form));
    typeInto(x(3), "5");  // a fourth point, not yet stored
    QTest::keyClick(x(3), Qt::Key_Tab);
    QTest::keyClicks(y(3), "6");
    ASSERT_TRUE(makeActive(map()));
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gridRow(3), GridRow{});  // the typing, undone first
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{40, 50, 1}));
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(gridRow(3), (GridRow{"5", "6", false}));  // and brought back
    EXPECT_EQ(steps(), (QStringList{"Line 1", "Move point 01 of line 1", "Typing in row 04"}));
    const std::optional<FrontLineTable> saved = saveThroughTheEditor();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->at(0, 0), (FrontPoint{40, 50, 1}));
    EXPECT_EQ(saved->at(0, 3), (FrontPoint{5, 6, 0}));
    EXPECT_EQ(steps().back(), "Refresh line 1");
}

TEST_F(MapEditing, EveryChangeDrawsTheMapOnce) {
    QSignalSpy rebuilt(view()->scene(), SIGNAL(rebuilt()));
    const auto once = [&](const char* what, const std::function<void()>& change) {
        rebuilt.clear();
        change();
        EXPECT_EQ(rebuilt.size(), 1) << what;
    };
    once("a drag", [] { drag(at(100, 200), at(150, 250)); });
    once("a nudge", [] { key(Qt::Key_Right); });
    once("an undo", [] { QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier); });
    once("a redo", [] { QTest::keyClick(map(), Qt::Key_Y, Qt::ControlModifier); });
    once("a key typed", [this] { QTest::keyClicks(x(5), "7"); });
}

TEST_F(MapEditing, AChainOfChangesLeavesTheSceneThatARebuildFromScratchMakes) {
    // Each change makes again only the items it touched; whatever the chain, the scene must hold
    // what a scene made afresh from the same work holds, item for item.
    // The scene as a model: every item in the order drawn, with what it draws (where, its pen,
    // its brush, its text, its segments or places).
    const auto drawnBy = [](MapScene& scene) {
        QStringList items;
        const auto pen = [](const QPen& p) {
            return QStringLiteral("pen %1 %2 %3")
                .arg(p.color().name(QColor::HexArgb))
                .arg(p.widthF())
                .arg(int(p.style()));
        };
        for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
            const QRectF r = item->sceneBoundingRect();
            QString d = QStringLiteral("%1 z%2 at %3,%4 in %5,%6 %7x%8")
                            .arg(item->type())
                            .arg(item->zValue())
                            .arg(item->pos().x())
                            .arg(item->pos().y())
                            .arg(r.x())
                            .arg(r.y())
                            .arg(r.width())
                            .arg(r.height());
            if (const auto* s = qgraphicsitem_cast<SegmentItem*>(item)) {
                d += QStringLiteral(" row %1 ").arg(s->row()) + pen(s->pen());
            } else if (const auto* h = qgraphicsitem_cast<PointHandle*>(item)) {
                d += QStringLiteral(" row %1 stored %2 ").arg(h->row()).arg(h->stored()) +
                     pen(h->pen()) +
                     QStringLiteral(" brush %1").arg(h->brush().color().name(QColor::HexArgb));
            } else if (const auto* t = dynamic_cast<HaloText*>(item)) {
                d += QStringLiteral(" text %1 brush %2")
                         .arg(t->text(), t->brush().color().name(QColor::HexArgb));
            } else if (const auto* lines = qgraphicsitem_cast<LinesItem*>(item)) {
                d += QStringLiteral(" solid %1 dashed %2")
                         .arg(lines->solidSegments())
                         .arg(lines->dashedSegments());
            } else if (const auto* marks = dynamic_cast<MarksItem*>(item)) {
                for (const QPointF& at : marks->places()) {
                    d += QStringLiteral(" ring %1,%2").arg(at.x()).arg(at.y());
                }
            } else if (const auto* arrow = qgraphicsitem_cast<DirectionItem*>(item)) {
                d += QStringLiteral(" turned %1 brush %2")
                         .arg(arrow->rotation())
                         .arg(arrow->brush().color().name(QColor::HexArgb));
            }
            items << d;
        }
        return items;
    };
    // And as the user sees it, pixel for pixel: the live view, its cached background and all,
    // against a view of the same size and place over the fresh scene.
    const auto sameView = [this](MapView& other) {
        other.resize(view()->size());
        other.setSceneRect(view()->sceneRect());
        other.setTransform(view()->transform());
        other.show();
        other.horizontalScrollBar()->setValue(view()->horizontalScrollBar()->value());
        other.verticalScrollBar()->setValue(view()->verticalScrollBar()->value());
    };
    auto* live = static_cast<MapScene*>(view()->scene());
    std::mt19937 random(20270102);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 120; ++step) {
        const int line = module().currentLine;
        const int points = int(stored(line).size());
        const int row = points > 0 ? pick(points) : 0;
        const FrontPoint p = points > 0 ? module().table.at(line - 1, row) : FrontPoint{100, 100};
        std::string what;
        switch (pick(8)) {
            case 0:
                what = "a drag";
                drag(at(p.x, p.y), at(p.x + pick(60) - 30, p.y + pick(60) - 30));
                break;
            case 1:
                what = "a nudge";
                key(Qt::Key_Right);
                break;
            case 2:
                what = "a row typed";
                typeInto(x(row), QString::number(1 + pick(600)));
                typeInto(y(row), QString::number(1 + pick(300)));
                ASSERT_TRUE(makeActive(map()));
                break;
            case 3:
                what = "an undo";
                QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
                break;
            case 4:
                what = "a redo";
                QTest::keyClick(map(), Qt::Key_Y, Qt::ControlModifier);
                break;
            case 5:
                what = "another line";
                session().chooseLine(1 + pick(3));
                break;
            case 6:
                what = "a point chosen";
                session().select(row);
                break;
            default:
                what = "a point appended";
                QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  at(pick(640), pick(320)));
                break;
        }
        MapScene fresh(nullptr);
        fresh.viewChanged(view()->pixelsPerUnit());
        fresh.rebuild(session(), view()->devicePixelRatioF(), nullptr);
        ASSERT_EQ(drawnBy(*live), drawnBy(fresh)) << "after step " << step << ", " << what;
        MapView freshView(&fresh);
        freshView.setBackdrop(fresh.backdrop(), true);
        sameView(freshView);
        const QImage seen = view()->viewport()->grab().toImage();
        ASSERT_EQ(seen, freshView.viewport()->grab().toImage())
            << "after step " << step << ", " << what;
    }
}

TEST_F(Map, AfterAnUndoEveryWindowShowsTheStateBroughtBack) {
    // A fresh start: a file loaded, a point chosen and deleted on the map, then everything
    // undone as the history list goes back to its start.
    write("FRNTLINE.DAT", encoded(sample()));
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_TRUE(makeActive(form));
    ASSERT_NO_FATAL_FAILURE(loadThroughTheDialog("FRNTLINE.DAT"));
    EXPECT_EQ(session().history().text(0), "Load FRNTLINE.DAT");
    ASSERT_TRUE(makeActive(map()));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(300, 100));
    key(Qt::Key_Delete);
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "point 02 of line 1");
    const QPoint onTheLine(Twips::toPixels(550 + 10), Twips::toPixels(1100 + 10));
    ASSERT_EQ(existingForm2()->grab().toImage().pixel(onTheLine), qRgb(128, 128, 0));
    session().history().setIndex(0);
    EXPECT_EQ(module().table, FrontLineTable{});
    EXPECT_EQ(module().currentLine, 0);
    EXPECT_EQ(gridRow(0), GridRow{});
    EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "");
    EXPECT_EQ(control<QLabel>(map(), "mapSelected")->text(), "");
    EXPECT_EQ(drawn(), (Drawn{0, 0}));
    // The preview shows no line any more: the map area alone.
    EXPECT_NE(existingForm2()->grab().toImage().pixel(onTheLine), qRgb(128, 128, 0));
    EXPECT_TRUE(
        existingForm2()->accessibleDescription().startsWith("Line 0 over the map area: 0 points"))
        << existingForm2()->accessibleDescription().toStdString();
}

TEST_F(MapEditing, EachLineHasTheColourThatRenderGivesIt) {
    const auto rgb = [](QColor c) {
        const LinePalette::Rgb p{c.red(), c.green(), c.blue()};
        return p;
    };
    int segments = 0;
    int others = 0;
    for (QGraphicsItem* item : view()->scene()->items()) {
        if (const auto* segment = qgraphicsitem_cast<SegmentItem*>(item)) {
            EXPECT_EQ(rgb(segment->pen().color()), LinePalette::of(1));  // the current line
            ++segments;
        }
        if (const auto* lines = qgraphicsitem_cast<LinesItem*>(item)) {
            for (const LinesItem::Line& line : lines->lines()) {
                others += line.solid.isEmpty() && line.dashed.isEmpty() ? 0 : 1;
                if (!line.dashed.isEmpty()) {
                    EXPECT_EQ(rgb(line.colour), LinePalette::of(2));  // the only other line drawn
                }
            }
        }
    }
    EXPECT_EQ(segments, 2);
    EXPECT_EQ(others, 1);
}

TEST_F(MapEditing, AfterAZoomAndAPanTheViewIsAFreshDrawingOfThePlace) {
    QImage picture(400, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
        }
    }
    ASSERT_TRUE(picture.save(path("map.png")));
    ASSERT_TRUE(showPicture(path("map.png")));
    QWidget* area = view()->viewport();
    const QPoint middle = area->rect().center();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(middle, area->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &wheel);
    }
    for (const QPoint by : {QPoint(37, 11), QPoint(-5, 23), QPoint(60, -40)}) {
        QTest::mousePress(area, Qt::MiddleButton, {}, middle);
        QTest::mouseMove(area, middle + by / 2);
        QTest::mouseMove(area, middle + by);
        QTest::mouseRelease(area, Qt::MiddleButton, {}, middle + by);
        QApplication::processEvents();
    }
    const QImage shown = area->grab().toImage();
    view()->resetCachedContent();
    area->repaint();
    const QImage fresh = area->grab().toImage();
    ASSERT_EQ(shown.size(), fresh.size());
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            differ += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels left from an earlier drawing";
}

// The other lines are kept as a picture for the place they are shown at. Drawn through it they
// must come out as the same lines drawn in place: on any background (the picture arriving), at
// any pixel ratio, and afresh at a new place or zoom, never the picture of the old one.
TEST(MapItems, TheOtherLinesKeptAsAPictureComeOutAsDrawnInPlace) {
    LinesItem::Line red{QColor(200, 30, 30, 170), {}, {}};
    red.solid.moveTo(20, 30);
    red.solid.lineTo(300, 200);
    red.dashed.moveTo(300, 200);
    red.dashed.lineTo(600, 40);
    LinesItem::Line blue{QColor(30, 60, 220, 170), {}, {}};
    blue.solid.moveTo(10, 250);
    blue.solid.lineTo(630, 260);
    LinesItem item({red, blue});
    // The lines as plain painter calls: what the item must give.
    const auto inPlace = [&](QPainter& p, double ratio) {
        for (const LinesItem::Line& line : item.lines()) {
            QPen pen(line.colour, 2 * ratio);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.drawPath(line.solid);
            pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.drawPath(line.dashed);
        }
    };
    const auto image = [](double ratio, QColor under) {
        QImage i(QSize(500, 260) * ratio, QImage::Format_ARGB32_Premultiplied);
        i.setDevicePixelRatio(ratio);
        i.fill(under);
        return i;
    };
    const auto largestDifference = [](const QImage& a, const QImage& b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
            }
        }
        return most;
    };
    struct Case {
        double ratio;
        QTransform place;
        QColor under;
    };
    const QTransform fitted =
        QTransform::fromScale(0.75, 0.75) * QTransform::fromTranslate(7.3, 4.6);
    const QTransform zoomed =
        QTransform::fromScale(2.1, 2.1) * QTransform::fromTranslate(-310.5, -90.2);
    // In this order: the same place on another background, then another place, then back.
    const Case cases[] = {
        {1, fitted, QColor(192, 192, 192)},   {1, fitted, QColor(20, 90, 40)},
        {1, zoomed, QColor(20, 90, 40)},      {1, fitted, QColor(250, 250, 250)},
        {1.5, fitted, QColor(192, 192, 192)}, {2, zoomed, QColor(20, 90, 40)},
    };
    int drawn = 0;
    for (const Case& c : cases) {
        QImage kept = image(c.ratio, c.under);
        QImage model = image(c.ratio, c.under);
        {
            QPainter p(&kept);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.place);
            item.paint(&p, nullptr, nullptr);
            QPainter m(&model);
            m.setRenderHint(QPainter::Antialiasing);
            m.setTransform(c.place);
            inPlace(m, c.ratio);
        }
        // A pixel where a line crosses another or lies on the background is blended once in
        // place and twice through the picture: a step or two of rounding, no more.
        EXPECT_LE(largestDifference(kept, model), 3)
            << "case " << drawn << ", ratio " << c.ratio << " on " << c.under.name().toStdString();
        EXPECT_NE(model, image(c.ratio, c.under)) << "the case draws nothing: " << drawn;
        ++drawn;
    }
}

// A segment's bounds are worked out from its line and pen, not by stroking it: they must hold
// all that Qt's own stroked bounds hold, for any line and pen, and not be much larger.
TEST(MapItems, ASegmentsBoundsHoldItsStrokeAtAnyAngle) {
    std::mt19937 random(20261226);
    std::uniform_real_distribution<double> place(-700, 700);
    std::uniform_real_distribution<double> width(0, 12);
    for (int i = 0; i < 2000; ++i) {
        const QLineF line(place(random), place(random), place(random), place(random));
        QPen pen(Qt::red, i % 10 == 0 ? 0 : width(random));
        pen.setCosmetic(i % 2 == 0);
        pen.setCapStyle(i % 3 == 0 ? Qt::SquareCap : i % 3 == 1 ? Qt::RoundCap : Qt::FlatCap);
        SegmentItem ours(1);
        ours.setLine(line);
        ours.setPen(pen);
        QGraphicsLineItem qts(line);
        qts.setPen(pen);
        const QRectF theirs = qts.boundingRect();
        const QRectF mine = ours.boundingRect();
        ASSERT_TRUE(mine.contains(theirs))
            << "line " << i << " pen " << pen.widthF() << ": Qt's bounds reach past ours";
        const double margin = std::max(pen.widthF(), 1.0) + 1e-9;
        EXPECT_LE(mine.width(), theirs.width() + 2 * margin) << "line " << i;
        EXPECT_LE(mine.height(), theirs.height() + 2 * margin) << "line " << i;
    }
}

namespace {

// Another scenario of the campaign in `campaign`: SCEN01/FRNTLINE.DAT holding `table`.
QString otherScenario(const QTemporaryDir& campaign, const FrontLineTable& table) {
    const QString path = campaign.filePath(QStringLiteral("SCEN01/FRNTLINE.DAT"));
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    writeFile(path, *FrontLineFormat::encode(table));
    return path;
}

}  // namespace

TEST_F(Map, AReferenceScenarioIsDrawnUnderTheLinesUntilHiddenRemovedOrUndone) {
    // Another scenario's file: line 1 of two points and line 3 of three, one of them hidden.
    QTemporaryDir campaign;
    FrontLineTable table;
    table.at(0, 0) = {100, 100, 1};
    table.at(0, 1) = {200, 150, 1};
    table.at(2, 0) = {300, 50, 1};
    table.at(2, 1) = {320, 80, 0};
    table.at(2, 2) = {340, 90, 0};
    const QString other = otherScenario(campaign, table);
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    const auto references = [] {
        std::vector<std::pair<int, int>> lines;  // solid and dashed segments, a reference each
        QStringList names;
        for (QGraphicsItem* item : view()->scene()->items(Qt::AscendingOrder)) {
            if (item->type() == MapItems::kReference) {
                const auto* drawn = static_cast<const LinesItem*>(item);
                lines.emplace_back(drawn->solidSegments(), drawn->dashedSegments());
            } else if (const auto* text = dynamic_cast<HaloText*>(item);
                       text && item->zValue() < 2) {
                names << text->text();
            }
        }
        return std::pair(lines, names);
    };
    using Drawn = std::pair<std::vector<std::pair<int, int>>, QStringList>;
    const Drawn none{{}, {}};
    const Drawn shown{{{2, 1}}, {"SCEN01 1", "SCEN01 3"}};

    map()->addReference(other);
    EXPECT_EQ(references(), shown);
    ASSERT_EQ(session().scenarioMap().references.size(), 1U);
    EXPECT_EQ(session().history().undoText(), "Add reference SCEN01");
    map()->addReference(other);  // named once
    EXPECT_EQ(session().scenarioMap().references.size(), 1U);

    // Never hit: a click on its line's first point chooses nothing and moves nothing.
    const FrontLineTable before = module().table;
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(300, 50));
    EXPECT_EQ(module().currentLine, 1);
    EXPECT_EQ(module().table, before);

    ASSERT_TRUE(makeActive(map()));
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(references(), none);
    QTest::keyClick(map(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(references(), shown);

    // Changed by another program: read again when the window becomes active.
    table.at(2, 0) = {};
    writeFile(other, *FrontLineFormat::encode(table));
    QFile changed(other);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
    changed.close();
    ASSERT_TRUE(makeActive(form));
    ASSERT_TRUE(makeActive(map()));
    EXPECT_EQ(references(), (Drawn{{{1, 0}}, {"SCEN01 1"}}));

    map()->setReferenceShown(0, false);
    EXPECT_EQ(references(), none);
    EXPECT_FALSE(session().scenarioMap().references.at(0).shown);
    map()->setReferenceShown(0, true);
    map()->removeReference(0);
    EXPECT_EQ(references(), none);
    EXPECT_TRUE(session().scenarioMap().references.empty());

    // One that is not there is a finding, not an error box.
    map()->addReference(campaign.filePath(QStringLiteral("SCEN09/FRNTLINE.DAT")));
    EXPECT_EQ(references(), none);
    const std::vector<CheckFinding>& found = session().findings();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const CheckFinding& f) {
        return f.kind == CheckFinding::Kind::NoReference && f.text.contains("SCEN09");
    }));

    // Nor one that is no front-line file.
    const QString notes = campaign.filePath(QStringLiteral("NOTES.DAT"));
    writeFile(notes, "notes, not front lines\n");
    map()->addReference(notes);
    EXPECT_EQ(references(), none);
    const std::vector<CheckFinding>& again = session().findings();
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [](const CheckFinding& f) {
        return f.kind == CheckFinding::Kind::NoReference && f.text.contains("NOTES.DAT") &&
               f.text.contains("not a front-line file");
    }));
}

TEST_F(Map, TheLayersPanelShowsHidesFadesAndRemovesAReference) {
    QTemporaryDir campaign;
    FrontLineTable table;
    table.at(0, 0) = {100, 100, 1};
    table.at(0, 1) = {200, 150, 1};
    const QString other = otherScenario(campaign, table);
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    auto* layers = control<QTreeWidget>(map(), "mapLayers");
    const auto drawnColour = [] {
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (item->type() == MapItems::kReference) {
                return static_cast<const LinesItem*>(item)->lines().at(0).colour;
            }
        }
        return QColor();
    };
    EXPECT_EQ(layers->topLevelItemCount(), 0);
    EXPECT_FALSE(layers->isVisible());  // shown only while there are references
    map()->addReference(other);
    ASSERT_EQ(layers->topLevelItemCount(), 1);
    EXPECT_TRUE(layers->isVisible());
    QTreeWidgetItem* row = layers->topLevelItem(0);
    EXPECT_EQ(row->text(0), "SCEN01");
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    EXPECT_EQ(drawnColour().alpha(), 50 * 255 / 100);

    // The tick: hidden, as a step, and shown again by its undo.
    row->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(session().scenarioMap().references.at(0).shown);
    EXPECT_FALSE(drawnColour().isValid());
    EXPECT_EQ(session().history().undoText(), "Hide reference SCEN01");
    session().history().undo();
    EXPECT_EQ(layers->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(drawnColour().isValid());

    // The opacity: typed into its box, one step however many keys.
    auto* opacity = control<QSpinBox>(map(), "referenceOpacity(0)");
    opacity->setValue(30);
    opacity->setValue(20);
    EXPECT_EQ(session().scenarioMap().references.at(0).opacity, 20);
    EXPECT_EQ(drawnColour().alpha(), 20 * 255 / 100);
    EXPECT_EQ(session().history().undoText(), "Reference SCEN01 opacity 20 %");
    session().history().undo();
    EXPECT_EQ(session().scenarioMap().references.at(0).opacity, 50);
    EXPECT_EQ(control<QSpinBox>(map(), "referenceOpacity(0)")->value(), 50);

    QTest::mouseClick(control<QToolButton>(map(), "removeReference(0)"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return layers->topLevelItemCount() == 0; }));
    EXPECT_FALSE(layers->isVisible());
    EXPECT_TRUE(session().scenarioMap().references.empty());
    EXPECT_FALSE(drawnColour().isValid());
}

TEST_F(Map, TheLayersPanelHidesFadesAndRemovesThePicture) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("map.png")));
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    auto* layers = control<QTreeWidget>(map(), "mapLayers");
    EXPECT_FALSE(layers->isVisible());
    ASSERT_TRUE(showPicture(path("map.png")));
    ASSERT_EQ(layers->topLevelItemCount(), 1);
    EXPECT_TRUE(layers->isVisible());
    EXPECT_EQ(layers->topLevelItem(0)->text(0), "Picture map.png");
    const auto pictureOpacity = [] {
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (qgraphicsitem_cast<QGraphicsPixmapItem*>(item)) {
                return item->opacity();
            }
        }
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(pictureOpacity(), 0.6);

    layers->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(session().scenarioMap().pictureShown);
    EXPECT_DOUBLE_EQ(pictureOpacity(), 0);
    EXPECT_EQ(session().history().undoText(), "Hide the picture");
    session().history().undo();
    EXPECT_DOUBLE_EQ(pictureOpacity(), 0.6);

    control<QSpinBox>(map(), "pictureLayerOpacity")->setValue(25);
    EXPECT_EQ(session().scenarioMap().opacity, 25);
    EXPECT_DOUBLE_EQ(pictureOpacity(), 0.25);

    QTest::mouseClick(control<QToolButton>(map(), "removePicture"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return pictures() == 0; }));
    EXPECT_TRUE(session().scenarioMap().picture.isEmpty());
    EXPECT_EQ(session().history().undoText(), "Remove picture map.png");
    EXPECT_FALSE(layers->isVisible());
}

TEST_F(Map, ALineTakenFromAReferenceIsOneStepAndItsUndoLeavesTheBytesAsTheyWere) {
    QTemporaryDir campaign;
    FrontLineTable table;
    table.at(2, 0) = {300, 50, 1};
    table.at(2, 1) = {320, 80, 0};
    table.at(2, 2) = {340, 90, 1};
    const QString other = otherScenario(campaign, table);
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    map()->addReference(other);
    const QByteArray before = *FrontLineFormat::encode(module().table);
    const auto takes = [](QPointF at) {
        QMenu menu;
        MapMenus::addTakes(menu, session(), at, *view());
        QStringList texts;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) {
                texts << action->text();
            }
        }
        return texts;
    };
    const auto take = [](QPointF at, const QString& text) {
        QMenu menu;
        MapMenus::addTakes(menu, session(), at, *view());
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    EXPECT_EQ(takes(QPointF(310, 65)),
              (QStringList{"Take line 3 from SCEN01", "Take line 3 from SCEN01 into line 1"}));
    EXPECT_TRUE(takes(QPointF(600, 300)).isEmpty());  // far from any of its lines

    ASSERT_TRUE(take(QPointF(310, 65), "Take line 3 from SCEN01"));
    for (int row = 0; row < PointGrid::kRows; ++row) {
        EXPECT_EQ(module().table.at(2, row), table.at(2, row)) << row;
    }
    EXPECT_EQ(session().history().undoText(), "Take line 3 from SCEN01");
    session().history().undo();
    EXPECT_EQ(*FrontLineFormat::encode(module().table), before);

    ASSERT_TRUE(take(QPointF(310, 65), "Take line 3 from SCEN01 into line 1"));
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{300, 50, 1}));
    EXPECT_EQ(module().table.at(0, 3), FrontPoint{});
    EXPECT_EQ(form->row(0).x, "300");  // the grid shows what was taken
    session().history().undo();
    EXPECT_EQ(*FrontLineFormat::encode(module().table), before);

    // A band drawn over points 02 and 03 of the reference: the map's next menu takes them into
    // the same rows of line 1, as one step; the band is for that menu only.
    const auto menuAt = [](QPointF at, const QString& choose) {
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                return;
            }
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == choose) {
                    action->trigger();
                }
            }
            menu->close();
        });
        rightClick(view()->mapFromScene(at));
        return entries;
    };
    drag(view()->mapFromScene(315, 75), view()->mapFromScene(345, 95));
    const QString stretch = "Take points 02 to 03 of line 3 from SCEN01 into line 1";
    EXPECT_TRUE(menuAt(QPointF(310, 65), stretch).contains(stretch));
    EXPECT_EQ(stored(), (std::vector<FrontPoint>{{10, 20, 1}, {320, 80, 0}, {340, 90, 1}}));
    EXPECT_EQ(session().history().undoText(), stretch);
    EXPECT_FALSE(
        menuAt(QPointF(310, 65), {}).contains("Take points 02 to 03 of line 3 from SCEN01"));
    session().history().undo();
    EXPECT_EQ(*FrontLineFormat::encode(module().table), before);
}
