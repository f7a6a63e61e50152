// Korvane as a desktop program: a file named at the start, dropped on a window or chosen among
// the recent ones is loaded as Open loads it; the map window's menu bar; windows that come
// back where they were left.
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>

#include "MapTestSupport.h"
#include "TestFiles.h"
#include "TestWorkbench.h"
#include "app/FileKinds.h"
#include "app/StartOptions.h"
#include "frontline/FileName.h"
#include "map/ElidedLabel.h"
#include "map/HaloText.h"
#include "session/RecentFiles.h"

namespace {

class Desktop : public Map {
  protected:
    FrontLineTable first;
    FrontLineTable second;

    void SetUp() override {
        QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
            .remove(QStringLiteral("recent"));
        QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
            .remove(QStringLiteral("windows"));
        ASSERT_NO_FATAL_FAILURE(Map::SetUp());
        first.at(0, 0) = {10, 20, 1};
        first.at(0, 1) = {30, 40, 0};
        second.at(3, 0) = {500, 60, 1};
        write("FRNTLINE.DAT", encoded(first));
        write("OTHER.DAT", encoded(second));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    QAction* action(const char* name) const { return control<QAction>(map(), name); }
};

// A drop of `urls` as a file manager makes it: entering, then dropping; whether it was taken.
bool dropOn(QWidget* target, const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers = {}) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A drag that comes over the target and is taken away again, without a drop.
void passOver(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at + QPoint(3, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

QUrl urlOf(const QByteArray& nativePath) {
    return QUrl::fromEncoded("file://" + nativePath.toPercentEncoding("/"));
}

// A file whose name is bytes that need not be UTF-8.
void writeNative(const QByteArray& native, const QByteArray& bytes) {
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

}  // namespace

TEST(StartOptions, ReadTheMapThePictureAndTheFileAsBytes) {
    const QByteArray notUtf8("F\xE9.DAT");
    // What the bytes would say: here, the names that end in .DAT are front-line files.
    const auto isFrontLineName = [](const QString& name) { return name.endsWith(".DAT"); };
    const struct {
        std::vector<QByteArray> args;
        bool map;
        QString picture, file, error;
        QStringList merge = {};
        QString output = {};
    } cases[] = {
        {{}, false, "", "", ""},
        {{"FRNTLINE.DAT"}, false, "", "FRNTLINE.DAT", ""},
        {{"--map"}, true, "", "", ""},
        {{"--map", "earth.jpg"}, true, "earth.jpg", "", ""},
        {{"--map", "earth.jpg", "A.DAT"}, true, "earth.jpg", "A.DAT", ""},
        {{"A.DAT", "--map"}, true, "", "A.DAT", ""},
        {{"--map=earth.jpg", "A.DAT"}, true, "earth.jpg", "A.DAT", ""},
        {{"--map", "--quit-after-paint", "A.DAT"}, true, "", "A.DAT", ""},
        {{"--", "--map"}, false, "", "--map", ""},
        {{notUtf8}, false, "", FileName::decode(notUtf8), ""},
        {{"A.DAT", "B.DAT"}, false, "", "", "one FILE at a time: 'A.DAT' and 'B.DAT'"},
        {{"--map", "FRNTLINE.DAT"}, true, "", "FRNTLINE.DAT", ""},
        {{"--map=FRNTLINE.DAT"}, true, "", "FRNTLINE.DAT", ""},
        {{"--map", "A.DAT", "B.DAT"}, true, "", "", "one FILE at a time: 'A.DAT' and 'B.DAT'"},
        {{"--mpa"}, false, "", "", "unrecognized option '--mpa'"},
        {{"-x"}, false, "", "", "invalid option -- 'x'"},
        {{"--merge", "B", "O", "T"}, false, "", "", "", {"B", "O", "T"}},
        {{"--merge", "B", "O", "T", "-o", "M"}, false, "", "", "", {"B", "O", "T"}, "M"},
        {{"--merge", "B", "O"}, false, "", "", "--merge takes BASE, OURS and THEIRS"},
        {{"-o", "M", "A.DAT"},
         false,
         "",
         "",
         "-o names where --merge saves; it is for --merge only"},
        {{"--merge", "B", "O", "T", "A.DAT"},
         false,
         "",
         "",
         "--merge opens its own three versions: no FILE or --map beside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front().constData());
        const Result<StartOptions> read = StartOptions::parse(c.args, isFrontLineName);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(read);
            EXPECT_EQ(read.error(), c.error);
            continue;
        }
        ASSERT_TRUE(read) << read.error().toStdString();
        EXPECT_EQ(read->map, c.map);
        EXPECT_EQ(read->picture, c.picture);
        EXPECT_EQ(read->file, c.file);
        EXPECT_EQ(read->merge, c.merge);
        EXPECT_EQ(read->output, c.output);
    }
    EXPECT_EQ(FileName::encode(StartOptions::parse({notUtf8})->file), notUtf8);
}

TEST_F(Desktop, AFileNamedAfterMapIsFileOrPictureByItsBytes) {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path("picture.DAT"), "PNG"));  // a picture, whatever its name says
    ASSERT_TRUE(image.save(path("earth.png")));
    write("lines.png", encoded(first));         // front lines, whatever the name says
    write("SHORT.DAT", QByteArray(100, '\0'));  // no front-line file, no picture
    const struct {
        const char* name;
        bool isFile;
    } cases[] = {
        {"FRNTLINE.DAT", true}, {"lines.png", true},  {"NEW.DAT", true},  {"SHORT.DAT", true},
        {"picture.DAT", false}, {"earth.png", false}, {"new.png", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileKinds::isFrontLineName(path(c.name)), c.isFile) << c.name;
    }
}

TEST_F(Desktop, APictureDroppedOnTheEditorOrThePreviewGoesUnderTheMapsLines) {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path("earth.png")));
    ASSERT_TRUE(image.save(path("earth2.png")));
    FileOpening::open(path("FRNTLINE.DAT"));          // shows the preview too
    typeInto(control<QLineEdit>(form, "x(5)"), "7");  // unsaved: a load would ask first
    const FrontLineTable before = module().table;
    // On the editor, with no map window yet: the map opens over the picture.
    ASSERT_EQ(map(), nullptr);
    ASSERT_TRUE(dropOn(control<QLineEdit>(form, "x(3)"), {QUrl::fromLocalFile(path("earth.png"))}));
    ASSERT_TRUE(waitUntil([] { return map() && map()->isVisible() && pictures() == 1; }));
    // On the preview, with the map shown: its picture changes.
    QSignalSpy shown(map(), &MapWindow::pictureShown);
    ASSERT_TRUE(dropOn(existingForm2(), {QUrl::fromLocalFile(path("earth2.png"))}));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.first().first().toBool());
    // Nothing of the work changed, nothing was asked, no path was typed into a field.
    EXPECT_EQ(module().table, before);
    EXPECT_EQ(form->row(5).x, "7");
    EXPECT_EQ(form->row(3).x, "");
    // Front lines under a picture's name, dropped on the map, are loaded: the bytes decide.
    write("lines.png", encoded(second));
    UnsavedWorkAnswer discard("discard");
    ASSERT_TRUE(dropOn(view()->viewport(), {QUrl::fromLocalFile(path("lines.png"))}));
    EXPECT_TRUE(waitUntil([&] { return module().table.at(3, 0) == FrontPoint{500, 60, 1}; }));
    EXPECT_EQ(discard.asked.size(), 1u);
}

TEST_F(Desktop, AFileNamedOutsideTheDialogIsLoadedAsOpenLoadsItEvenByANameThatIsNotUtf8) {
    // The very file of that name, not one Qt's decoding would name instead.
    const QByteArray native = QFile::encodeName(home) + "/F\xE9.DAT";
    ASSERT_NO_FATAL_FAILURE(writeNative(native, encoded(second)));
    const Result<StartOptions> options = StartOptions::parse({native});
    ASSERT_TRUE(options);
    FileOpening::open(options->file);
    EXPECT_EQ(module().table.at(3, 0), (FrontPoint{500, 60, 1}));
    EXPECT_EQ(module().currentLine, 1);
    EXPECT_EQ(focused(), control<QComboBox>(form, "Combo1"));
    ASSERT_NE(existingForm2(), nullptr);
    EXPECT_TRUE(existingForm2()->isVisible());
    EXPECT_EQ(FileName::encode(session().lastFile()), native);
    // Saved as OUT.DAT through the save dialog: the same record area.
    ASSERT_TRUE(makeActive(form));
    QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
    ASSERT_NE(existingDialog1(), nullptr);
    auto* name = control<QLineEdit>(existingDialog1(), "Text1");
    name->selectAll();
    QTest::keyClicks(name, "OUT.DAT");
    QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"), Qt::LeftButton);
    EXPECT_EQ(read("OUT.DAT").left(12000), encoded(second).left(12000));
    ::unlink(native.constData());  // a name Qt's own removal of the folder cannot spell

    // A file that cannot be loaded: the load's own message, and the table as it was.
    MessageBoxCatcher boxes;
    FileOpening::open(path("MISSING.DAT"));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.endsWith("Nothing was loaded."))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(module().table.at(3, 0), (FrontPoint{500, 60, 1}));
}

TEST_F(Desktop, AFileNamedByARelativeNameIsStillTheFileASaveChecksAgainst) {
    FileOpening::open(QStringLiteral("FRNTLINE.DAT"));  // as `korvane FRNTLINE.DAT` names it
    ASSERT_EQ(module().table.at(0, 1), (FrontPoint{30, 40, 0}));
    // Among the recent files by its full name: the entry names this file from any folder.
    EXPECT_EQ(RecentFiles().existing().value(0), path("FRNTLINE.DAT"));
    write("FRNTLINE.DAT", encoded(second));  // another program's change
    ASSERT_TRUE(makeActive(form));
    QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
    ASSERT_NE(existingDialog1(), nullptr);
    UnsavedWorkAnswer keep("cancel", "changedOnDisk");
    QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"), Qt::LeftButton);
    EXPECT_EQ(keep.asked.size(), 1u);
    EXPECT_EQ(read("FRNTLINE.DAT"), encoded(second));
}

TEST_F(Desktop, AFrontLineFileDroppedOnTheMapWithShiftIsAReferenceNotALoad) {
    ASSERT_NO_FATAL_FAILURE(openMap());
    Windows::showPreview();
    const FrontLineTable before = module().table;
    const QList<QUrl> other{QUrl::fromLocalFile(path("OTHER.DAT"))};
    ASSERT_TRUE(dropOn(view()->viewport(), other, Qt::ShiftModifier));
    ASSERT_TRUE(waitUntil([&] { return !session().scenarioMap().references.empty(); }));
    EXPECT_EQ(session().scenarioMap().references.front().path, path("OTHER.DAT"));
    EXPECT_EQ(module().table, before);
    // With Shift elsewhere, it is loaded as any drop is, asking first: the reference is work.
    UnsavedWorkAnswer discard("discard");
    ASSERT_TRUE(dropOn(existingForm2(), other, Qt::ShiftModifier));
    ASSERT_TRUE(waitUntil([&] { return module().table.at(3, 0) == (FrontPoint{500, 60, 1}); }));
    EXPECT_EQ(discard.asked.size(), 1U);
    EXPECT_TRUE(session().scenarioMap().references.empty());  // that scenario's map has none
}

TEST_F(Desktop, PageDownAndUpStepThroughTheCampaignWithTheScenarioLeftUnderTheLines) {
    // Three scenarios, written out of their natural order; line 1 moves 10 units east from the
    // first to the second, then 40 to the third.
    const QStringList campaign{"SCEN1", "SCEN2", "SCEN10"};
    const int east[] = {100, 110, 150};
    for (int i : {2, 0, 1}) {
        FrontLineTable table;
        table.at(0, 0) = {qint16(east[i]), 100, 1};
        table.at(0, 1) = {qint16(east[i]), 200, 1};
        ASSERT_TRUE(QDir(home).mkpath(campaign[i]));
        write(campaign[i] + "/FRNTLINE.DAT", encoded(table));
    }
    FileOpening::open(path("SCEN1/FRNTLINE.DAT"));
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_TRUE(makeActive(map()));
    view()->setFocus();
    const auto skinLabels = [] {
        QStringList labels;
        for (QGraphicsItem* item : view()->scene()->items(Qt::AscendingOrder)) {
            if (const auto* text = dynamic_cast<HaloText*>(item); text && item->zValue() < 2) {
                labels << text->text();
            }
        }
        return labels;
    };
    const auto moves = [] {
        QStringList texts;
        for (const CheckFinding& f : session().findings()) {
            if (f.kind == CheckFinding::Kind::MovedFront) {
                texts << QStringLiteral("%1 %2: %3").arg(f.line).arg(f.row).arg(f.text);
            }
        }
        return texts;
    };
    const auto status = [] { return control<ElidedLabel>(map(), "mapPlace")->fullText(); };
    const auto layerNames = [] {
        QStringList names;
        auto* layers = control<QTreeWidget>(map(), "mapLayers");
        for (int i = 0; i < layers->topLevelItemCount(); ++i) {
            names << layers->topLevelItem(i)->text(0);
        }
        return names;
    };

    key(Qt::Key_PageDown);
    ASSERT_TRUE(waitUntil([&] { return session().lastFile() == path("SCEN2/FRNTLINE.DAT"); }));
    EXPECT_TRUE(map()->windowTitle().startsWith("Map – SCEN2 – 2 of 3 – FRNTLINE.DAT"))
        << map()->windowTitle().toStdString();
    EXPECT_EQ(skinLabels(), QStringList{"SCEN1 1"});
    EXPECT_EQ(layerNames(), QStringList{"SCEN1, the scenario left"});
    EXPECT_EQ(moves(), QStringList{});  // 10 units: less than the 20 noted from

    key(Qt::Key_PageDown);
    ASSERT_TRUE(waitUntil([&] { return session().lastFile() == path("SCEN10/FRNTLINE.DAT"); }));
    EXPECT_TRUE(map()->windowTitle().startsWith("Map – SCEN10 – 3 of 3"));
    EXPECT_EQ(skinLabels(), QStringList{"SCEN2 1"});
    EXPECT_EQ(moves(), QStringList{"1 0: the front moved up to 40.0 grid units from where SCEN2 "
                                   "has it, the most near this point (noted from 20 units on)"});
    key(Qt::Key_PageDown);  // the last: nothing loaded, and said
    EXPECT_EQ(session().lastFile(), path("SCEN10/FRNTLINE.DAT"));
    EXPECT_EQ(status(), "SCEN10 is the last scenario of the campaign");

    // The skin faded and hidden from the Layers panel, no step of the history.
    const int steps = session().history().count();
    control<QSpinBox>(map(), "onionSkinOpacity")->setValue(20);
    EXPECT_EQ(session().onionSkin()->opacity, 20);
    control<QTreeWidget>(map(), "mapLayers")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(skinLabels(), QStringList{});
    EXPECT_EQ(session().history().count(), steps);

    // Unsaved work is asked about first: Cancel stays, Discard steps back.
    session().changeMap(
        [] {
            ScenarioMap changed = session().scenarioMap();
            changed.gridShown = false;
            return changed;
        }(),
        "Hide the grid");
    {
        UnsavedWorkAnswer cancel("cancel");
        key(Qt::Key_PageUp);
        ASSERT_TRUE(waitUntil([&] { return !cancel.asked.empty(); }));
    }
    EXPECT_EQ(session().lastFile(), path("SCEN10/FRNTLINE.DAT"));
    EXPECT_FALSE(session().scenarioMap().gridShown);
    ASSERT_TRUE(makeActive(map()));
    view()->setFocus();
    {
        UnsavedWorkAnswer discard("discard");
        key(Qt::Key_PageUp);
        ASSERT_TRUE(waitUntil([&] { return session().lastFile() == path("SCEN2/FRNTLINE.DAT"); }));
    }
    EXPECT_EQ(skinLabels(), QStringList{"SCEN10 1"});  // the one left, shown again
    EXPECT_EQ(session().onionSkin()->opacity, ScenarioMap::Reference::kOpacity);

    // Another file loaded: no step, no skin, and no place in a campaign.
    FileOpening::open(path("OTHER.DAT"));
    ASSERT_TRUE(waitUntil([&] { return session().lastFile() == path("OTHER.DAT"); }));
    EXPECT_EQ(skinLabels(), QStringList{});
    EXPECT_FALSE(session().onionSkin().has_value());
    EXPECT_TRUE(map()->windowTitle().startsWith("Map – OTHER.DAT"));
    EXPECT_TRUE(session().campaign().empty());
}

TEST_F(Desktop, TheMergeWindowResolvesEachConflictAsOneStepSavesAndEndsWithItsStatus) {
    // Line 2 of five points. Ours moves point 03 and puts (90, 90) in after point 05; theirs
    // moves point 03 elsewhere, point 01 too, and puts (95, 95) in after point 05.
    FrontLineTable base;
    for (int k = 0; k < 5; ++k) {
        base.at(1, k) = {qint16(100 + 50 * k), 100, 1};
    }
    FrontLineTable ours = base;
    ours.at(1, 2) = {200, 130, 1};
    ours.at(1, 5) = {90, 90, 1};
    FrontLineTable theirs = base;
    theirs.at(1, 2) = {200, 70, 1};
    theirs.at(1, 0) = {100, 140, 1};
    theirs.at(1, 5) = {95, 95, 1};
    write("base.dat", encoded(base));
    write("ours.dat", encoded(ours));
    write("theirs.dat", encoded(theirs));
    write("merged.dat", encoded(ours));  // as git leaves it: our side whole
    ASSERT_TRUE(Windows::bench().startMerge(path("base.dat"), path("ours.dat"), path("theirs.dat"),
                                            path("merged.dat")));
    ASSERT_NE(map(), nullptr);
    auto* list = control<QTreeWidget>(map(), "mergeConflicts");
    ASSERT_TRUE(control<QDockWidget>(map(), "mergeDock")->isVisible());
    const auto rows = [list] {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(2);
        }
        return texts;
    };
    EXPECT_EQ(rows(), (QStringList{"line 2, point 03 | open", "line 2, after point 05 | open"}));
    // The merge as the work: ours at the conflicts, theirs' move of point 01 taken.
    const auto line2 = [] {
        std::vector<FrontPoint> points;
        for (int k = 0; k < 29 && !module().table.at(1, k).isEmpty(); ++k) {
            points.push_back(module().table.at(1, k));
        }
        return points;
    };
    const FrontPoint p1{100, 140, 1}, p2{150, 100, 1}, p4{250, 100, 1}, p5{300, 100, 1};
    EXPECT_EQ(line2(), (std::vector<FrontPoint>{p1, p2, {200, 130, 1}, p4, p5, {90, 90, 1}}));
    EXPECT_TRUE(session().differsFromLastFile());  // the file holds ours until it is saved
    EXPECT_TRUE(map()->windowTitle().endsWith(" *"));
    const auto press = [](const char* button) {
        auto* b = control<QPushButton>(map(), button);
        EXPECT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    const auto choose = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    };
    choose(0);
    EXPECT_EQ(module().currentLine, 2);                                  // chosen: its line current
    EXPECT_FALSE(control<QPushButton>(map(), "takeBoth")->isEnabled());  // both moved point 03
    press("takeTheirs");
    EXPECT_EQ(line2(), (std::vector<FrontPoint>{p1, p2, {200, 70, 1}, p4, p5, {90, 90, 1}}));
    EXPECT_EQ(session().history().undoText(), "Take theirs for line 2, point 03");
    EXPECT_EQ(session().conflictsLeft(), 1);
    session().history().undo();
    EXPECT_EQ(line2()[2], (FrontPoint{200, 130, 1}));
    EXPECT_EQ(rows()[0], "line 2, point 03 | open");
    session().history().redo();
    EXPECT_EQ(rows()[0], "line 2, point 03 | theirs taken");
    choose(1);
    press("takeBoth");
    EXPECT_EQ(line2(),
              (std::vector<FrontPoint>{p1, p2, {200, 70, 1}, p4, p5, {90, 90, 1}, {95, 95, 1}}));
    EXPECT_EQ(session().conflictsLeft(), 0);
    // Saved where the merge was asked to save, through the safe save.
    action("saveFile")->trigger();
    const Result<FrontLineTable> saved = FrontLineFormat::decode(read("merged.dat"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, module().table);
    EXPECT_EQ(read("ours.dat"), encoded(ours));

    // Closing with a conflict left asks, Cancel stays; Close ends with 1, so git keeps it.
    choose(0);
    press("takeOurs");
    EXPECT_EQ(session().conflictsLeft(), 0);
    session().history().undo();
    session().history().undo();
    ASSERT_EQ(session().conflictsLeft(), 1);
    // By hand: point 06 moved on the map, then marked done; the line stays as edited.
    choose(1);
    session().select(5);
    view()->setFocus();
    key(Qt::Key_Right);
    ASSERT_EQ(line2()[5], (FrontPoint{91, 90, 1}));
    press("doneByHand");
    EXPECT_EQ(rows()[1], "line 2, after point 05 | done by hand");
    EXPECT_EQ(session().conflictsLeft(), 0);
    EXPECT_EQ(line2()[5], (FrontPoint{91, 90, 1}));
    session().history().undo();  // the mark alone
    EXPECT_EQ(line2()[5], (FrontPoint{91, 90, 1}));
    ASSERT_EQ(session().conflictsLeft(), 1);
    QSignalSpy ended(&Windows::bench(), &Workbench::mergeEnded);
    {
        UnsavedWorkAnswer cancel("cancel", "conflictsLeft");
        map()->close();
        ASSERT_TRUE(waitUntil([&] { return !cancel.asked.empty(); }));
    }
    EXPECT_TRUE(map()->isVisible());
    EXPECT_TRUE(ended.isEmpty());
    {
        UnsavedWorkAnswer close("close", "conflictsLeft");
        UnsavedWorkAnswer discard("discard");
        map()->close();
        ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    }
    EXPECT_EQ(ended.first().first().toInt(), 1);
}

TEST_F(Desktop, AFileDroppedOnAnyWindowIsLoadedAndAPictureOnTheMapBecomesItsPicture) {
    ASSERT_NO_FATAL_FAILURE(openMap());
    Windows::showPreview();
    const QList<QUrl> frontLines{QUrl::fromLocalFile(path("FRNTLINE.DAT"))};
    const QList<QUrl> other{QUrl::fromLocalFile(path("OTHER.DAT"))};
    const struct {
        const char* where;
        QWidget* target;
    } targets[] = {
        {"a field of the editor's grid", control<QLineEdit>(form, "x(3)")},
        {"the preview", existingForm2()},
        {"the map", view()->viewport()},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.where);
        const bool firstFile = module().table.at(0, 0) != (FrontPoint{10, 20, 1});
        // Dragged over and taken away again: only a drop opens a file.
        const FrontLineTable held = module().table;
        const QString file = session().lastFile();
        passOver(t.target, firstFile ? frontLines : other);
        QTest::qWait(30);
        EXPECT_EQ(module().table, held);
        EXPECT_EQ(session().lastFile(), file);
        ASSERT_TRUE(dropOn(t.target, firstFile ? frontLines : other));
        ASSERT_TRUE(waitUntil([&] {
            return module().table.at(0, 0) == (firstFile ? FrontPoint{10, 20, 1} : FrontPoint{});
        }));
        EXPECT_EQ(module().table.at(3, 0), firstFile ? FrontPoint{} : (FrontPoint{500, 60, 1}));
        EXPECT_EQ(control<QLineEdit>(form, "x(3)")->text(), "");  // no path typed into it
    }
    // Unsaved work: asked first, and Cancel keeps it.
    const FrontLineTable before = module().table;
    typeInto(control<QLineEdit>(form, "x(5)"), "7");
    {
        UnsavedWorkAnswer keep("cancel");
        ASSERT_TRUE(dropOn(existingForm2(), frontLines));
        ASSERT_TRUE(waitUntil([&] { return !keep.asked.empty(); }));
        QTest::qWait(50);
    }
    EXPECT_EQ(module().table, before);
    EXPECT_EQ(form->row(5).x, "7");
    // A picture on the map is its picture; on the map nothing else changes.
    const QString picture = path("earth.png");
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(picture));
    QSignalSpy shown(map(), &MapWindow::pictureShown);
    ASSERT_TRUE(dropOn(view()->viewport(), {QUrl::fromLocalFile(picture)}));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.first().first().toBool());
    EXPECT_EQ(module().table, before);
    // A name that is not UTF-8 comes by the URL's bytes.
    const QByteArray native = QFile::encodeName(home) + "/D\xE9.DAT";
    ASSERT_NO_FATAL_FAILURE(writeNative(native, encoded(first)));
    {
        UnsavedWorkAnswer discard("discard");
        ASSERT_TRUE(dropOn(existingForm2(), {urlOf(native)}));
        ASSERT_TRUE(waitUntil([&] { return FileName::encode(session().lastFile()) == native; }));
    }
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{10, 20, 1}));
    ::unlink(native.constData());
    // What is no local file is left to the controls.
    EXPECT_FALSE(dropOn(existingForm2(), {QUrl(QStringLiteral("https://example.org/F.DAT"))}));
}

TEST_F(Desktop, TheMapsMenusActOnTheSameCommandsAsTheEditorAndTheView) {
    FileOpening::open(path("FRNTLINE.DAT"));
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_TRUE(makeActive(map()));
    // Edit: Ctrl+X copies the line as text and empties it, one step that undo takes back.
    QTest::keyClick(view(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("10,20,1\n30,40,0"))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(module().table.at(0, 0), FrontPoint{});
    action("undo")->trigger();
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{30, 40, 0}));
    action("selectAllPoints")->trigger();
    EXPECT_EQ(session().selectedRows(), (std::vector<int>{0, 1}));
    // Delete in the findings list is the list's key, not the points'.
    QWidget* findings = control<QDockWidget>(map(), "findingsDock")->widget();
    findings->setFocus();
    QTest::keyClick(findings, Qt::Key_Delete);
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{30, 40, 0}));
    action("deletePoints")->trigger();
    EXPECT_EQ(module().table.at(0, 0), FrontPoint{});
    // View: zoom in and out around the middle, the grid and the docks.
    const double fitted = view()->zoom();
    QTest::keyClick(view(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view()->zoom(), fitted * 1.25);
    action("zoomOut")->trigger();
    EXPECT_DOUBLE_EQ(view()->zoom(), fitted);
    action("showFindings")->trigger();
    EXPECT_FALSE(control<QDockWidget>(map(), "findingsDock")->isVisible());
    action("showHistory")->trigger();
    EXPECT_FALSE(control<QDockWidget>(map(), "undoDock")->isVisible());
    // Picture: the opacities.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path("earth.png")));
    ASSERT_TRUE(showPicture(path("earth.png")));
    action("opacity25")->trigger();
    EXPECT_EQ(control<QSlider>(map(), "mapOpacity")->value(), 25);
    // File: Ctrl+S writes over the file loaded, with no dialog; Ctrl+Shift+S is the save
    // dialog; Ctrl+O the editor's Open.
    QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(existingDialog1(), nullptr);
    EXPECT_EQ(read("FRNTLINE.DAT"), encoded(module().table));
    QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(existingDialog1(), nullptr);
    EXPECT_TRUE(existingDialog1()->isVisible());
    existingDialog1()->close();
    action("openFile")->trigger();
    ASSERT_NE(existingDialog(), nullptr);
    EXPECT_TRUE(existingDialog()->isVisible());
    // Every menu reached by its mnemonic names the entries the Qt programs have.
    QStringList titles;
    for (QAction* menu : map()->menuBar()->actions()) {
        titles << menu->text();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Go", "&Picture", "&Help"}));
}

TEST_F(Desktop, TheRecentFilesAreTheLastLoadedOrSavedNewestFirstWithoutTheMissingOnes) {
    FileOpening::open(path("FRNTLINE.DAT"));
    FileOpening::open(path("OTHER.DAT"));
    FileOpening::open(path("FRNTLINE.DAT"));  // once in the list, at the front
    write("GONE.DAT", encoded(first));
    FileOpening::open(path("GONE.DAT"));
    QFile::remove(path("GONE.DAT"));
    // The editor's Ctrl+R: a menu under Open; its second entry loads OTHER.DAT.
    ASSERT_TRUE(makeActive(form));
    QTest::keyClick(form, Qt::Key_R, Qt::ControlModifier);
    auto* menu = form->findChild<QMenu*>("recentFilesMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
    QStringList entries;
    for (QAction* a : menu->actions()) {
        entries << a->text();
    }
    EXPECT_EQ(entries,
              (QStringList{"&1 FRNTLINE.DAT  (" + home + ")", "&2 OTHER.DAT  (" + home + ")"}));
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_EQ(module().table.at(3, 0), (FrontPoint{500, 60, 1}));
    // The map's File menu offers the same, and a save puts its file in front.
    Windows::showMap();
    session().saved(path("SAVED.DAT"));
    write("SAVED.DAT", encoded(second));
    auto* recent = control<QMenu>(map(), "recentMenu");
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 3);
    EXPECT_TRUE(recent->actions().at(0)->text().startsWith("&1 SAVED.DAT"));
    // Kept for the next start, up to ten.
    Windows::reset();
    RecentFiles kept;
    EXPECT_EQ(kept.existing(),
              (QStringList{path("SAVED.DAT"), path("OTHER.DAT"), path("FRNTLINE.DAT")}));
    for (int i = 0; i < 12; ++i) {
        write(QStringLiteral("N%1.DAT").arg(i), encoded(first));
        kept.add(path(QStringLiteral("N%1.DAT").arg(i)));
    }
    EXPECT_EQ(kept.existing().size(), RecentFiles::kMost);
    EXPECT_EQ(kept.existing().front(), path("N11.DAT"));
}

TEST_F(Desktop, TheWindowsComeBackWhereTheyWereLeftButNeverOverTheEditor) {
    // Left apart: the editor made small at the top left, the map beside it, the preview below.
    form->setGeometry(10, 20, 300, 200);
    ASSERT_NO_FATAL_FAILURE(openMap());
    map()->setGeometry(330, 20, 460, 560);
    Windows::showPreview();
    existingForm2()->move(10, 260);
    const QRect editorPlace = form->geometry();
    const QRect mapPlace = map()->geometry();
    const QPoint previewPlace = existingForm2()->pos();
    const auto startAgain = [this] {
        Windows::reset();
        form = &Windows::Form1();
        form->show();
        Windows::showMap();  // shown once the editor is on the screen
        Windows::showPreview();
        ASSERT_TRUE(waitUntil([] { return map() && map()->isVisible(); }));
    };
    map()->close();  // a close keeps the place as well as the end of the program
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(form->geometry(), editorPlace);
    EXPECT_EQ(map()->geometry(), mapPlace);
    EXPECT_EQ(existingForm2()->pos(), previewPlace);
    // Left over the editor: they come back beside it instead, as the map opens the first time.
    map()->setGeometry(40, 50, 460, 500);
    existingForm2()->move(60, 40);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(form->geometry(), editorPlace);
    EXPECT_FALSE(map()->frameGeometry().intersects(form->frameGeometry()))
        << ::testing::PrintToString(map()->geometry());
    EXPECT_FALSE(existingForm2()->frameGeometry().intersects(form->frameGeometry()))
        << ::testing::PrintToString(existingForm2()->geometry());
}

TEST_F(Desktop, TheMapTakesMostOfItsFirstWindowAndThePanelsComeBackAsTheUserSizedThem) {
    // The editor at the top left: the map opens beside it, in the room the screen has there.
    form->setGeometry(10, 20, 300, 200);
    QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([] { return map() && map()->isVisible(); }));
    EXPECT_TRUE(waitUntil([] { return view()->width() >= 0.6 * map()->width(); }))
        << "the map " << view()->width() << " of " << map()->width() << " pixels";
    // Made wider and lower by the user, the panels keep their sizes the next time.
    auto* history = control<QDockWidget>(map(), "undoDock");
    auto* findings = control<QDockWidget>(map(), "findingsDock");
    map()->resizeDocks({history}, {history->width() + 40}, Qt::Horizontal);
    map()->resizeDocks({findings}, {findings->height() - 20}, Qt::Vertical);
    QTest::qWait(20);
    const int wide = history->width();
    const int high = findings->height();
    map()->close();
    Windows::reset();
    form = &Windows::Form1();
    form->show();
    Windows::showMap();
    ASSERT_TRUE(waitUntil([] { return map() && map()->isVisible(); }));
    const auto asLeft = [&] {
        return control<QDockWidget>(map(), "undoDock")->width() == wide &&
               control<QDockWidget>(map(), "findingsDock")->height() == high;
    };
    EXPECT_TRUE(waitUntil(asLeft))
        << control<QDockWidget>(map(), "undoDock")->width() << " for " << wide << ", "
        << control<QDockWidget>(map(), "findingsDock")->height() << " for " << high;
}
