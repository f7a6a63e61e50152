// A save goes where the work is: a file loaded from another folder than the working one (the
// command line, a drop, the recent files) is the file that Ctrl+S writes and the folder both
// dialogs start in; another file that exists is replaced only after a question; a whole path
// typed into either dialog names that file; a name no file has yet starts a new scenario.
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include "MapTestSupport.h"
#include "TestWorkbench.h"
#include "dialogs/DirList.h"

namespace {

// The user works in ~/work, where another scenario lies, on a file of ~/repo.
class SaveWhereTheWorkIs : public Map {
  protected:
    QString work;
    QString repo;
    FrontLineTable inWork;  // the other scenario, which nothing may touch
    FrontLineTable inRepo;
    FrontLineTable other;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Map::SetUp());
        work = path("work");
        repo = path("repo");
        ASSERT_TRUE(QDir(home).mkpath("work/sub"));
        ASSERT_TRUE(QDir(home).mkpath("repo"));
        inWork.at(0, 0) = {1, 2, 1};
        inRepo.at(0, 0) = {100, 100, 1};
        inRepo.at(0, 1) = {200, 100, 1};
        other.at(5, 0) = {300, 300, 0};
        writeFile(work + "/FRNTLINE.DAT", encoded(inWork));
        writeFile(repo + "/FRNTLINE.DAT", encoded(inRepo));
        writeFile(repo + "/OTHER.DAT", encoded(other));
        ASSERT_TRUE(QDir::setCurrent(work));  // the fixture puts the working directory back
    }
    // A point appended to the current line on the map (Ctrl+click), as a designer adds one.
    void appendOnTheMap(double x, double y) {
        ASSERT_TRUE(makeActive(map()));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, at(x, y));
    }
    static QProgressBar* saveBar() { return control<QProgressBar>(map(), "mapSaveProgress"); }
};

// Answers the program's questions in turn, as a user does, each after its own action of
// another program's (a change to the file while the question is open); records each question.
class QuestionScript {
  public:
    struct Step {
        const char* box;
        std::function<void()> meanwhile;
        const char* button;
    };
    explicit QuestionScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last || asked.size() >= m_steps.size()) {
                return;
            }
            m_last = box;
            const Step& step = m_steps[asked.size()];
            asked.push_back(box->objectName());
            EXPECT_EQ(box->objectName(), step.box);
            if (step.meanwhile) {
                step.meanwhile();
            }
            if (auto* button = box->findChild<QPushButton*>(step.button)) {
                button->click();
            } else {
                ADD_FAILURE() << "no button " << step.button;
                box->reject();
            }
        });
        m_timer.start(5);
        ++MessageBoxCatcher::answering;
    }
    ~QuestionScript() { --MessageBoxCatcher::answering; }
    QuestionScript(const QuestionScript&) = delete;
    QuestionScript& operator=(const QuestionScript&) = delete;

    std::vector<QString> asked;

  private:
    std::vector<Step> m_steps;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

}  // namespace

TEST_F(SaveWhereTheWorkIs, AChangeMadeWhileAQuestionIsOpenIsAskedAboutBeforeAnythingIsWritten) {
    FileOpening::open(repo + "/FRNTLINE.DAT");
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(300, 150));
    FrontLineTable first = inRepo;
    first.at(3, 0) = {11, 11, 0};
    FrontLineTable second = inRepo;
    second.at(4, 0) = {22, 22, 1};
    writeFile(repo + "/FRNTLINE.DAT", encoded(first));  // another program's change
    {
        // While the question about it is open, the other program changes the file again: the
        // Overwrite given for the first change asks again, naming the second.
        QuestionScript user({
            {"changedOnDisk", [&] { writeFile(repo + "/FRNTLINE.DAT", encoded(second)); },
             "overwrite"},
            {"changedOnDisk", {}, "cancel"},
        });
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(user.asked.size(), 2u);
    }
    EXPECT_EQ(readFile(repo + "/FRNTLINE.DAT"), encoded(second));
    {
        // Asked again with nothing new, Overwrite writes.
        QuestionScript user({{"changedOnDisk", {}, "overwrite"}});
        ASSERT_TRUE(makeActive(map()));
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(user.asked.size(), 1u);
    }
    EXPECT_EQ(*FrontLineFormat::decode(readFile(repo + "/FRNTLINE.DAT")), module().table);

    // The same for another file that Save As would replace.
    ASSERT_TRUE(makeActive(map()));
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(existingDialog1(), nullptr);
    existingDialog1()->Text1()->setText("OTHER.DAT");
    {
        QuestionScript user({
            {"replaceFile", [&] { writeFile(repo + "/OTHER.DAT", encoded(first)); }, "replace"},
            {"replaceFile", {}, "cancel"},
        });
        QTest::keyClick(existingDialog1(), Qt::Key_Return);
        EXPECT_EQ(user.asked.size(), 2u);
    }
    EXPECT_EQ(readFile(repo + "/OTHER.DAT"), encoded(first));
}

TEST_F(SaveWhereTheWorkIs, CtrlSWritesTheFileLoadedAndBothDialogsStartInItsFolder) {
    const QByteArray otherScenario = readFile(work + "/FRNTLINE.DAT");
    FileOpening::open(repo + "/FRNTLINE.DAT");  // as `korvane ~/repo/FRNTLINE.DAT` loads it
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(300, 150));
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(map()->windowTitle(), "Map – FRNTLINE.DAT – " + repo + " *");

    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(existingDialog1(), nullptr);  // no dialog: the file being worked on
    EXPECT_EQ(*FrontLineFormat::decode(readFile(repo + "/FRNTLINE.DAT")), module().table);
    EXPECT_EQ(readFile(work + "/FRNTLINE.DAT"), otherScenario);
    EXPECT_EQ(map()->windowTitle(), "Map – FRNTLINE.DAT – " + repo);
    EXPECT_TRUE(saveBar()->isVisible());
    EXPECT_EQ(saveBar()->value(), saveBar()->maximum());
    EXPECT_TRUE(control<QLabel>(map(), "mapPlace")->text().startsWith("Saved FRNTLINE.DAT"));

    // The editor's Save keeps its dialog, in the folder of that file with the name the target
    // program reads; Enter saves over the file loaded without asking.
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(400, 150));
    ASSERT_TRUE(makeActive(form));
    QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
    FileDialog* save = existingDialog1();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->Dir1()->path(), repo);
    EXPECT_EQ(control<QLabel>(save, "pathlabel")->toolTip(), repo);
    EXPECT_EQ(save->Text1()->text(), "FRNTLINE.DAT");
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
    EXPECT_EQ(FrontLineFormat::decode(readFile(repo + "/FRNTLINE.DAT"))->at(0, 3).x, 400);
    EXPECT_EQ(readFile(work + "/FRNTLINE.DAT"), otherScenario);
    // The open dialog too; the working directory itself never changes.
    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    ASSERT_NE(existingDialog(), nullptr);
    EXPECT_EQ(existingDialog()->Dir1()->path(), repo);
    EXPECT_EQ(QDir::currentPath(), work);
}

TEST_F(SaveWhereTheWorkIs, CtrlSWithNoFileIsSaveAsAndOverAFileChangedOnDiskAsksFirst) {
    loadSample();
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_TRUE(makeActive(map()));
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_NE(existingDialog1(), nullptr);
    EXPECT_EQ(existingDialog1()->Dir1()->path(), work);  // before any file: where it started
    existingDialog1()->close();
    ASSERT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));

    {
        UnsavedWorkAnswer discard("discard");
        FileOpening::open(repo + "/FRNTLINE.DAT");
    }
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(300, 150));
    writeFile(repo + "/FRNTLINE.DAT", encoded(other));  // another program's change
    UnsavedWorkAnswer keep("cancel", "changedOnDisk");
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(keep.asked.size(), 1u);
    EXPECT_TRUE(keep.asked[0].contains("It is in " + repo)) << keep.asked[0].toStdString();
    EXPECT_EQ(readFile(repo + "/FRNTLINE.DAT"), encoded(other));
    EXPECT_FALSE(saveBar()->isVisible());
    EXPECT_TRUE(map()->windowTitle().endsWith(" *"));
}

TEST_F(SaveWhereTheWorkIs, SaveAsOverAnotherExistingFileAsksAndCancelOrEnterWritesNothing) {
    FileOpening::open(repo + "/FRNTLINE.DAT");
    ASSERT_NO_FATAL_FAILURE(openMap());
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(300, 150));
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    FileDialog* save = existingDialog1();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->Dir1()->path(), repo);
    save->Text1()->setText("OTHER.DAT");
    const QString question = "OTHER.DAT already exists in " + repo + ". Replace it?";
    for (const char* answer : {"cancel", "enter", "escape"}) {
        SCOPED_TRACE(answer);
        UnsavedWorkAnswer keep(answer, "replaceFile");
        QTest::keyClick(save, Qt::Key_Return);  // OK has the focus
        ASSERT_EQ(keep.asked.size(), 1u);
        EXPECT_TRUE(keep.asked[0].startsWith(question)) << keep.asked[0].toStdString();
        EXPECT_EQ(keep.names[0], question);
        EXPECT_EQ(keep.defaults[0], "cancel");
        EXPECT_EQ(readFile(repo + "/OTHER.DAT"), encoded(other));
        EXPECT_EQ(existingDialog1(), save);
        EXPECT_TRUE(save->isVisible());
    }
    EXPECT_EQ(session().lastFile(), repo + "/FRNTLINE.DAT");
    UnsavedWorkAnswer replace("replace", "replaceFile");
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(replace.asked.size(), 1u);
    EXPECT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
    EXPECT_EQ(*FrontLineFormat::decode(readFile(repo + "/OTHER.DAT")), module().table);
    EXPECT_EQ(session().lastFile(), repo + "/OTHER.DAT");
    EXPECT_EQ(readFile(repo + "/FRNTLINE.DAT"), encoded(inRepo));
}

TEST_F(SaveWhereTheWorkIs, AWholePathTypedIntoEitherDialogNamesThatFile) {
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    loadSample();
    // The save dialog: a name relative to its folder, an absolute path, one from the home
    // folder, and one that leads nowhere.
    const struct {
        QString typed;
        QString written;  // empty: refused
        QString says;
    } saves[] = {
        {"sub/TYPED1.DAT", work + "/sub/TYPED1.DAT", ""},
        {repo + "/TYPED2.DAT", repo + "/TYPED2.DAT", ""},
        {"~/TYPED3.DAT", home + "/TYPED3.DAT", ""},
        {"/nowhere/TYPED4.DAT", "",
         "\"/nowhere/TYPED4.DAT\" could not be opened for writing: "
         "No such file or directory."},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(makeActive(form));
        QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
        FileDialog* save = existingDialog1();
        ASSERT_NE(save, nullptr);
        save->Text1()->setText(c.typed);
        MessageBoxCatcher boxes;
        QTest::mouseClick(control<QPushButton>(save, "OKButton"), Qt::LeftButton);
        if (c.written.isEmpty()) {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_TRUE(boxes.seen[0].text.startsWith(c.says)) << boxes.seen[0].text.toStdString();
            EXPECT_TRUE(save->isVisible());
            save->close();
        } else {
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_EQ(*FrontLineFormat::decode(readFile(c.written)), sample());
            EXPECT_EQ(session().lastFile(), c.written);
        }
        ASSERT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
    }
    // The open dialog: an absolute path and one from the home folder are read whatever the
    // file list shows; one that leads nowhere is said with the whole path and the reason.
    writeFile(home + "/HOME.DAT", encoded(inWork));
    const struct {
        QString typed;
        FrontLineTable loaded;
        QString says;
    } opens[] = {
        {repo + "/OTHER.DAT", other, ""},
        {"~/HOME.DAT", inWork, ""},
        {"~/nowhere.DAT", inWork, "\"" + home + "/nowhere.DAT\" could not be opened: No such file"},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(makeActive(form));
        QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
        FileDialog* open = existingDialog();
        ASSERT_NE(open, nullptr);
        open->Text1()->setText(c.typed);
        MessageBoxCatcher boxes;
        QTest::mouseClick(control<QPushButton>(open, "OKButton"), Qt::LeftButton);
        EXPECT_EQ(module().table, c.loaded);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_TRUE(waitUntil([] { return existingDialog() == nullptr; }));
        } else {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_TRUE(boxes.seen[0].text.startsWith(c.says)) << boxes.seen[0].text.toStdString();
            EXPECT_TRUE(open->isVisible());
            open->close();
        }
    }
    qputenv("HOME", previousHome);
}

TEST_F(SaveWhereTheWorkIs, ANameNoFileHasYetStartsANewScenarioThatCtrlSWritesUnderIt) {
    FileOpening::start(QStringLiteral("NEW.DAT"));  // `korvane NEW.DAT`, relative to ~/work
    EXPECT_EQ(module().table, FrontLineTable{});
    EXPECT_FALSE(QFile::exists(work + "/NEW.DAT"));  // nothing written before a save
    ASSERT_NO_FATAL_FAILURE(openMap());
    EXPECT_EQ(map()->windowTitle(), "Map – NEW.DAT (new) – " + work);
    ASSERT_TRUE(makeActive(map()));
    key(Qt::Key_N, Qt::ControlModifier);  // the first empty line
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(300, 150));
    EXPECT_EQ(map()->windowTitle(), "Map – NEW.DAT (new) – " + work + " *");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(existingDialog1(), nullptr);
    EXPECT_EQ(*FrontLineFormat::decode(readFile(work + "/NEW.DAT")), module().table);
    EXPECT_EQ(readFile(work + "/NEW.DAT").size(), 12000);
    EXPECT_EQ(map()->windowTitle(), "Map – NEW.DAT – " + work);

    // A file that another program made under the new name meanwhile is not written over
    // without the question.
    FileOpening::start(work + "/NEW2.DAT");  // nothing unsaved: the saved table goes on
    ASSERT_NO_FATAL_FAILURE(appendOnTheMap(310, 160));
    writeFile(work + "/NEW2.DAT", encoded(other));
    UnsavedWorkAnswer keep("cancel", "replaceFile");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(keep.asked.size(), 1u);
    EXPECT_EQ(readFile(work + "/NEW2.DAT"), encoded(other));
    {
        UnsavedWorkAnswer stay("cancel");
        QTest::mouseClick(control<QPushButton>(form, "cb_exit"), Qt::LeftButton);
        ASSERT_EQ(stay.asked.size(), 1u);
        EXPECT_EQ(stay.asked[0],
                  "Save the changes to NEW2.DAT? The lines are saved in no file yet. Discard "
                  "loses them.");
    }

    // A folder that is not there: said over the editor, with the path and the reason.
    MessageBoxCatcher boxes;
    FileOpening::start(work + "/gone/NEW.DAT");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "\"" + work +
                                      "/gone/NEW.DAT\" cannot be started as a new "
                                      "front-line file: its folder \"" +
                                      work +
                                      "/gone\" cannot be entered: No such file or "
                                      "directory. Nothing was loaded.");
    EXPECT_EQ(session().lastFile(), work + "/NEW2.DAT");
}
