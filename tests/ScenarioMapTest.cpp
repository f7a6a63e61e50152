// The scenario travels whole: its picture, the picture's place and the map's settings are kept
// in the map file beside the front-line file (FRNTLINE.DAT.korvane), read with every load and
// written after the front-line file by every save; changing them is a step of the history;
// nothing is written beside the picture unless the user asks for its world file.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QSettings>
#include <QSlider>

#include "MapTestSupport.h"
#include "TestWorkbench.h"
#include "frontline/MapFile.h"
#include "frontline/WorldFile.h"

namespace {

class TheScenariosMap : public Map {
  protected:
    QString scenario;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Map::SetUp());
        scenario = path("scenario");
        ASSERT_TRUE(QDir(home).mkpath("scenario/maps"));
        write("scenario/FRNTLINE.DAT", encoded(sample()));
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(scenario + "/maps/map.png"));
    }
    // Opens the scenario as the command line, a drop or the recent files do, with its map.
    void open(const QString& file) {
        ASSERT_TRUE(makeActive(form));
        UnsavedWorkAnswer discard("discard");
        FileOpening::open(file);
        if (!map()) {
            ASSERT_NO_FATAL_FAILURE(openMap());
        }
        ASSERT_TRUE(makeActive(map()));
    }
    static void save() {
        ASSERT_TRUE(makeActive(map()));
        key(Qt::Key_S, Qt::ControlModifier);
    }
    static QGraphicsPixmapItem* picture() {
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (auto* p = qgraphicsitem_cast<QGraphicsPixmapItem*>(item)) {
                return p;
            }
        }
        return nullptr;
    }
    static QStringList findingTexts() {
        QStringList texts;
        for (const CheckFinding& f : session().findings()) {
            texts << f.text;
        }
        return texts;
    }
    // What a folder holds, with each file's bytes.
    static std::map<QString, QByteArray> contents(const QString& folder) {
        std::map<QString, QByteArray> files;
        for (const QString& name : entriesOf(folder)) {
            files[name] = readFile(folder + "/" + name);
        }
        return files;
    }
};

// `folder` committed to a git repository of its own and cloned to `clone`, as a teammate gets it.
void cloneWithGit(const QString& folder, const QString& clone) {
    const auto git = [](const QString& in, const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(in);
        p.start(QStringLiteral("git"),
                QStringList{"-c", "user.name=Designer", "-c", "user.email=designer@example.org"} +
                    args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    ASSERT_TRUE(git(folder, {"init", "-q"}));
    ASSERT_TRUE(git(folder, {"add", "-A"}));
    ASSERT_TRUE(git(folder, {"commit", "-q", "-m", "scenario"}));
    ASSERT_TRUE(git(QFileInfo(clone).path(), {"clone", "-q", folder, clone}));
}

// While it lives, the process acts as another user (nobody) where it runs as root, so that a
// folder's permissions hold for it as they hold for a user.
class AsAnotherUser {
  public:
    AsAnotherUser() : m_root(::geteuid() == 0) {
        if (m_root) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~AsAnotherUser() {
        if (m_root) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

  private:
    bool m_root;
};

// A folder that the user may read and enter but not write into; `file` in it stays writable.
void readOnlyFolder(const QString& folder, const QString& file) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0755), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
}

}  // namespace

TEST_F(TheScenariosMap, APictureChosenPlacedAndSavedComesBackInACopyOpenedByAnotherUser) {
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    ASSERT_TRUE(showPicture(scenario + "/maps/map.png"));
    EXPECT_TRUE(map()->windowTitle().endsWith(" *"));  // the picture is part of the work
    control<QDoubleSpinBox>(map(), "mapPictureX")->setValue(-20);
    control<QDoubleSpinBox>(map(), "mapPictureScale")->setValue(1.5);
    control<QSlider>(map(), "mapOpacity")->setValue(45);
    control<QSlider>(map(), "mapOpacity")->setValue(40);  // slid: one step
    control<QComboBox>(map(), "mapSnapStep")->setCurrentText("5");
    control<QAction>(map(), "showGrid")->trigger();
    EXPECT_EQ(steps().mid(1),
              (QStringList{"Picture map.png", "Move the picture", "Scale the picture by 1.5",
                           "Picture opacity 40 %", "Snap to 5", "Hide the grid"}));
    EXPECT_EQ(pictureRectIn(view()), QRectF(-20, 0, 960, 480));
    ASSERT_NO_FATAL_FAILURE(save());
    const QByteArray kept = readFile(scenario + "/FRNTLINE.DAT.korvane");
    EXPECT_TRUE(kept.contains("\"path\": \"maps/map.png\"")) << kept.toStdString();
    EXPECT_FALSE(map()->windowTitle().endsWith(" *"));
    EXPECT_TRUE(QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
                    .childGroups()
                    .filter(QStringLiteral("pictures"))
                    .isEmpty());
    const QTransform placed = picture()->sceneTransform();

    // The folder cloned elsewhere with git, and opened there by another user.
    ASSERT_NO_FATAL_FAILURE(cloneWithGit(scenario, path("clone")));
    const QByteArray previousHome = qgetenv("HOME");
    ASSERT_TRUE(QDir(home).mkdir("teammate"));
    qputenv("HOME", QFile::encodeName(path("teammate")));
    Windows::reset();
    form = &Windows::Form1();
    form->show();
    ASSERT_NO_FATAL_FAILURE(open(path("clone/FRNTLINE.DAT")));
    ASSERT_TRUE(waitUntil([] { return picture() != nullptr; }));
    EXPECT_EQ(session().scenarioMap().picture, path("clone/maps/map.png"));
    EXPECT_EQ(picture()->sceneTransform(), placed);
    EXPECT_EQ(pictureRectIn(view()), QRectF(-20, 0, 960, 480));
    EXPECT_DOUBLE_EQ(picture()->opacity(), 0.4);
    EXPECT_EQ(control<QComboBox>(map(), "mapSnapStep")->currentText(), "5");
    EXPECT_FALSE(control<QAction>(map(), "showGrid")->isChecked());
    EXPECT_EQ(map()->windowTitle(), "Map – FRNTLINE.DAT – " + path("clone"));
    qputenv("HOME", previousHome);

    // Saved under another name in another folder: the map file goes beside it, the picture
    // named from there.
    ASSERT_TRUE(QDir(home).mkdir("elsewhere"));
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(existingDialog1(), nullptr);
    existingDialog1()->Text1()->setText(path("elsewhere/SCEN02.DAT"));
    QTest::keyClick(existingDialog1(), Qt::Key_Return);
    EXPECT_TRUE(readFile(path("elsewhere/SCEN02.DAT.korvane"))
                    .contains("\"path\": \"../clone/maps/map.png\""));
}

TEST_F(TheScenariosMap, MovingThePictureIsAStepAndWritesNothingBesideItButTheWorldFileAskedFor) {
    ASSERT_TRUE(QDir(home).mkdir("pictures"));
    QImage earth(200, 100, QImage::Format_RGB32);
    earth.fill(Qt::darkBlue);
    ASSERT_TRUE(earth.save(path("pictures/earth.png")));
    write("pictures/earth.pgw", "1.6\n0\n0\n3.2\n0.8\n1.6\n");  // the left half of the map area
    const auto beside = contents(path("pictures"));
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    ASSERT_TRUE(showPicture(path("pictures/earth.png")));
    EXPECT_EQ(pictureRectIn(view()), QRectF(0, 0, 320, 320));
    EXPECT_EQ(map()->alignment(), (MapWindow::Alignment{0, 0, 0.5}));

    QWidget* area = view()->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::AltModifier, at(100, 100));
    QTest::mouseMove(area, at(120, 110));
    QTest::mouseMove(area, at(140, 120));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::AltModifier, at(140, 120));
    const QRectF moved = pictureRectIn(view());
    EXPECT_NEAR(moved.x(), 40, 1);
    EXPECT_EQ(steps().last(), "Move the picture");  // the whole drag, one step
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pictureRectIn(view()), QRectF(0, 0, 320, 320));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pictureRectIn(view()), moved);
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(QFile::exists(scenario + "/FRNTLINE.DAT.korvane"));
    EXPECT_EQ(contents(path("pictures")), beside);  // nothing written beside the picture

    // Picture > Write world file names the file it writes; Cancel writes nothing.
    for (const char* answer : {"cancel", "write"}) {
        UnsavedWorkAnswer asked(answer, "writeWorldFile");
        control<QAction>(map(), "writeWorldFile")->trigger();
        ASSERT_EQ(asked.asked.size(), 1u);
        EXPECT_TRUE(asked.asked[0].startsWith("Write the picture's place into \"" +
                                              path("pictures/earth.pgw") + "\"?"))
            << asked.asked[0].toStdString();
    }
    const Result<WorldFile::Place> written = WorldFile::parse(read("pictures/earth.pgw"));
    ASSERT_TRUE(written);
    EXPECT_NEAR(written->c, 0.8 + 40, 1);
    EXPECT_EQ(written->a, 1.6);
}

TEST_F(TheScenariosMap, AFolderThatMayNotBeWrittenIntoKeepsTheMapFileOutAndTheLinesAreSaved) {
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    ASSERT_TRUE(showPicture(scenario + "/maps/map.png"));
    drag(at(100, 200), at(130, 230));
    ASSERT_NO_FATAL_FAILURE(readOnlyFolder(scenario, scenario + "/FRNTLINE.DAT"));
    ASSERT_NO_FATAL_FAILURE(readOnlyFolder(scenario + "/maps", scenario + "/maps/map.png"));
    {
        const AsAnotherUser user;
        ASSERT_NO_FATAL_FAILURE(save());
        // Nor may the picture's world file be written there.
        MessageBoxCatcher boxes;
        control<QAction>(map(), "writeWorldFile")->trigger();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, "The world file \"" + scenario +
                                          "/maps/map.pgw\" cannot be written: its folder \"" +
                                          scenario +
                                          "/maps\" may not be written into: "
                                          "Permission denied.");
    }
    ::chmod(QFile::encodeName(scenario).constData(), 0755);
    ::chmod(QFile::encodeName(scenario + "/maps").constData(), 0755);
    EXPECT_EQ(FrontLineFormat::decode(read("scenario/FRNTLINE.DAT"))->at(0, 1),
              (FrontPoint{130, 230, 0}));
    EXPECT_FALSE(QFile::exists(scenario + "/FRNTLINE.DAT.korvane"));
    EXPECT_FALSE(QFile::exists(scenario + "/maps/map.pgw"));
    const QStringList texts = findingTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].startsWith("\"" + scenario + "/FRNTLINE.DAT.korvane\""))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("Permission denied")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("Nothing was saved")) << texts[0].toStdString();
    EXPECT_TRUE(
        texts[0].endsWith("The lines were saved; the map's picture and settings were "
                          "not."));
    EXPECT_TRUE(map()->windowTitle().endsWith(" *"));  // the picture is not saved yet
    // The next save, where it may, writes it and the finding goes.
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(QFile::exists(scenario + "/FRNTLINE.DAT.korvane"));
    EXPECT_FALSE(findingTexts().join(' ').contains("korvane"));
}

TEST_F(TheScenariosMap, AMapFileThatIsNotValidIsNamedAndNeverWrittenOver) {
    const QByteArray broken = "{\"version\": 1,\n  \"picture\": {\"path\": 5}}\n";
    write("scenario/FRNTLINE.DAT.korvane", broken);
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    EXPECT_EQ(module().table, sample());  // the scenario loads without it
    EXPECT_EQ(session().scenarioMap(), ::ScenarioMap{});
    QStringList texts = findingTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(
        texts[0].startsWith("FRNTLINE.DAT.korvane:2:23: the picture's \"path\" must name "
                            "a picture. The scenario was loaded without its map file"))
        << texts[0].toStdString();
    ASSERT_TRUE(showPicture(scenario + "/maps/map.png"));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(read("scenario/FRNTLINE.DAT"), encoded(sample()));
    EXPECT_EQ(read("scenario/FRNTLINE.DAT.korvane"), broken);
    texts = findingTexts();
    EXPECT_TRUE(
        texts[0].endsWith("It was not written over: correct it or remove it, then save "
                          "again."))
        << texts[0].toStdString();
    // A picture the map file names that is not there is a finding too, and stays named.
    write("scenario/FRNTLINE.DAT.korvane",
          "{\"version\": 1, \"picture\": {\"path\": \"maps/gone.png\"}}");
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    EXPECT_TRUE(findingTexts()[0].startsWith("the map's picture \"" + scenario +
                                             "/maps/gone.png\" is not there"));
    // The earlier picture goes once the read of the missing one has failed, off the window's
    // thread.
    EXPECT_TRUE(waitUntil([] { return picture() == nullptr; }));
}

TEST_F(TheScenariosMap, APictureThatAnEarlierVersionKeptInTheSettingsMovesIntoTheMapFile) {
    {
        QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
        const QString file = scenario + "/FRNTLINE.DAT";
        settings.beginGroup(
            QStringLiteral("pictures/") +
            QString::fromLatin1(file.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
        settings.setValue("name", "FRNTLINE.DAT");
        settings.setValue("picture", "maps/map.png");
        settings.setValue("x", -20.0);
        settings.setValue("y", 0.0);
        settings.setValue("scale", 1.5);
        settings.setValue("opacity", 40);
    }
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    ASSERT_TRUE(waitUntil([] { return picture() != nullptr; }));
    EXPECT_EQ(pictureRectIn(view()), QRectF(-20, 0, 960, 480));
    EXPECT_DOUBLE_EQ(picture()->opacity(), 0.4);
    EXPECT_TRUE(map()->windowTitle().endsWith(" *"));  // not in the map file yet
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(QFile::exists(scenario + "/FRNTLINE.DAT.korvane"));
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    EXPECT_TRUE(settings.childGroups().isEmpty());
    // From now on it comes from the map file.
    Windows::reset();
    form = &Windows::Form1();
    form->show();
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    ASSERT_TRUE(waitUntil([] { return picture() != nullptr; }));
    EXPECT_EQ(pictureRectIn(view()), QRectF(-20, 0, 960, 480));
    EXPECT_FALSE(map()->windowTitle().endsWith(" *"));
}

TEST_F(TheScenariosMap,
       EveryNumberOfThePlaceGoesBackAsItWasReadAndWhatIsAtTheWorldFilesNameIsNamed) {
    ASSERT_TRUE(QDir(home).mkdir("pictures"));
    QImage earth(200, 100, QImage::Format_RGB32);
    earth.fill(Qt::darkBlue);
    ASSERT_TRUE(earth.save(path("pictures/earth.png")));
    // A turned picture, with numbers of 10, 15 and 17 significant digits.
    const QByteArray kept =
        "0.1999786365\n0.2\n-0.2\n0.1999786365\n12.3456789012345\n"
        "-0.078000000000000014\n";
    write("pictures/earth.pgw", kept);
    const WorldFile::Place asRead = *WorldFile::parse(kept);
    ASSERT_NO_FATAL_FAILURE(open(scenario + "/FRNTLINE.DAT"));
    ASSERT_TRUE(showPicture(path("pictures/earth.png")));
    // Only x typed: C alone changes; every other number is the double it was read as.
    control<QDoubleSpinBox>(map(), "mapPictureX")->setValue(30);
    ASSERT_TRUE(session().scenarioMap().place);
    const WorldFile::Place typed = *session().scenarioMap().place;
    EXPECT_EQ((WorldFile::Place{asRead.a, asRead.d, asRead.b, asRead.e, typed.c, asRead.f}), typed);
    // Moved by a drag: C and F by the same amount.
    QWidget* area = view()->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::AltModifier, at(100, 100));
    QTest::mouseMove(area, at(120, 110));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::AltModifier, at(120, 110));
    const WorldFile::Place moved = *session().scenarioMap().place;
    EXPECT_EQ((WorldFile::Place{asRead.a, asRead.d, asRead.b, asRead.e, moved.c, moved.f}), moved);
    EXPECT_NEAR(moved.c - typed.c, 20, 0.5);
    // Saved and written into the world file: read back, the same doubles.
    ASSERT_NO_FATAL_FAILURE(save());
    const Result<std::optional<MapFile::OnDisk>> inMapFile =
        MapFile::readBeside(scenario + "/FRNTLINE.DAT");
    ASSERT_TRUE(inMapFile && *inMapFile && (*inMapFile)->map);
    EXPECT_EQ(*(*inMapFile)->map->place, moved);
    {
        UnsavedWorkAnswer write("write", "writeWorldFile");
        control<QAction>(map(), "writeWorldFile")->trigger();
        ASSERT_EQ(write.asked.size(), 1u);
        EXPECT_TRUE(write.asked[0].contains("The world file there now is replaced."));
    }
    EXPECT_EQ(*WorldFile::parse(read("pictures/earth.pgw")), moved);

    // A file there that is not a world file is named in the question; Cancel keeps it.
    write("pictures/earth.pgw", "two\nlines\n");
    {
        UnsavedWorkAnswer keep("cancel", "writeWorldFile");
        control<QAction>(map(), "writeWorldFile")->trigger();
        ASSERT_EQ(keep.asked.size(), 1u);
        EXPECT_TRUE(keep.asked[0].contains("\"" + path("pictures/earth.pgw") +
                                           "\" is there now and is not a world file: it holds 2 "
                                           "lines"))
            << keep.asked[0].toStdString();
    }
    EXPECT_EQ(read("pictures/earth.pgw"), "two\nlines\n");
    // One with other names is not written at all: a write whole would part it from them.
    ASSERT_EQ(::link(QFile::encodeName(path("pictures/earth.pgw")).constData(),
                     QFile::encodeName(path("pictures/other.pgw")).constData()),
              0);
    MessageBoxCatcher boxes;
    control<QAction>(map(), "writeWorldFile")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(
        boxes.seen[0].text.endsWith("which would part it from the others; nothing was "
                                    "written."))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(read("pictures/earth.pgw"), "two\nlines\n");
}

TEST_F(TheScenariosMap, APictureNamedOnTheCommandLineIsThePictureWhateverTheMapFileSays) {
    write("scenario/FRNTLINE.DAT.korvane",
          "{\"version\": 1, \"picture\": {\"path\": \"maps/map.png\"}}");
    QImage other(100, 50, QImage::Format_RGB32);
    other.fill(Qt::darkRed);
    ASSERT_TRUE(other.save(path("other.png")));
    // As `korvane --map other.png scenario/FRNTLINE.DAT` starts: the file, then the map.
    FileOpening::start(scenario + "/FRNTLINE.DAT");
    Windows::showMap(path("other.png"));
    ASSERT_TRUE(waitUntil([] {
        return map() && !session().scenarioMap().picture.isEmpty() &&
               session().scenarioMap().picture.endsWith("other.png");
    }));
    ASSERT_TRUE(waitUntil([] { return picture() && picture()->pixmap().width() == 100; }));
    EXPECT_EQ(steps().last(), "Picture other.png");
    EXPECT_TRUE(map()->windowTitle().endsWith(" *"));  // the map file takes it at the next save
}

TEST_F(TheScenariosMap, APictureChosenWhileTheMapFileNamesItIsReadOnceAndStillSaysWhyItFails) {
    // The map file names the same file that the command line chooses, and it is no picture:
    // the map's own read of it serves both, and the failure is told as for a picture chosen.
    write("scenario/maps/broken.png", "not a picture\n");
    write("scenario/FRNTLINE.DAT.korvane",
          "{\"version\": 1, \"picture\": {\"path\": \"maps/broken.png\"}}");
    MessageBoxCatcher boxes;
    FileOpening::start(scenario + "/FRNTLINE.DAT");
    Windows::showMap(scenario + "/maps/broken.png");
    ASSERT_TRUE(waitUntil([&boxes] { return !boxes.seen.empty(); }));
    QTest::qWait(50);  // a second read would say it again
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("is not a picture that can be read"))
        << boxes.seen[0].text.toStdString();
    EXPECT_TRUE(boxes.seen[0].text.endsWith("The map is as it was."))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(picture(), nullptr);
}
