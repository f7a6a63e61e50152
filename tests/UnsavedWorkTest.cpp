// Work that is not saved is not lost without a question: Exit, the editor's close box and Open
// ask, naming the file and what is unsaved; Cancel and Escape keep everything, Discard goes
// on, Save saves first and then goes on. With nothing unsaved nothing is asked.
#include <unistd.h>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "dialogs/FileActions.h"
#include "frontline/FrontLineFormat.h"

namespace {

class UnsavedWork : public EditorInTempDir {
  protected:
    FrontLineTable file;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EditorInTempDir::SetUp());
        file.at(0, 0) = {10, 20, 1};
        file.at(0, 1) = {30, 40, 0};
        write("FRNTLINE.DAT", encoded(file));
        session().load(path("FRNTLINE.DAT"), file);
        form->showLoadedFile();
    }
    void typeRow(int row, const char* x, const char* y) {
        auto* fx = control<QLineEdit>(form, QStringLiteral("x(%1)").arg(row));
        auto* fy = control<QLineEdit>(form, QStringLiteral("y(%1)").arg(row));
        fx->setFocus();
        QTest::keyClicks(fx, x);
        fy->setFocus();
        QTest::keyClicks(fy, y);
    }
    QPushButton* button(const char* name) { return control<QPushButton>(form, name); }
    // Runs `act` inside the event loop, then ends the loop with 7 while the editor is still
    // shown (the program goes on); what the loop returns: 0 when `act` ended the program.
    int runLoop(const std::function<void()>& act) {
        QPointer<Form1> editor(form);
        QTimer::singleShot(0, [act, editor] {
            act();
            QTimer::singleShot(0, [editor] {
                if (editor && editor->isVisible()) {
                    QCoreApplication::exit(7);
                }
            });
        });
        return QApplication::exec();
    }
};

}  // namespace

TEST_F(UnsavedWork, ExitAsksAndCancelOrEscapeKeepsEverything) {
    typeRow(6, "5", "6");
    for (const char* answer : {"cancel", "escape"}) {
        SCOPED_TRACE(answer);
        UnsavedWorkAnswer keep(answer);
        EXPECT_EQ(runLoop([this] { QTest::mouseClick(button("cb_exit"), Qt::LeftButton); }), 7);
        ASSERT_EQ(keep.asked.size(), 1u);
        EXPECT_TRUE(
            keep.asked[0].startsWith("Save the changes to FRNTLINE.DAT? Rows typed in "
                                     "the grid are not stored yet"))
            << keep.asked[0].toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->row(6), (GridRow{"5", "6", false}));
    }
    // The close box asks the same.
    UnsavedWorkAnswer keep("cancel");
    EXPECT_EQ(runLoop([this] { form->close(); }), 7);
    EXPECT_EQ(keep.asked.size(), 1u);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UnsavedWork, DiscardEndsTheProgramAndSaveSavesFirst) {
    typeRow(1, "1", "1");  // row 02 becomes 301, 401: stored by Refresh, not saved
    QTest::mouseClick(button("cb_refresh"), Qt::LeftButton);
    ASSERT_EQ(session().module().table.at(0, 1), (FrontPoint{301, 401, 0}));
    QPointer<Form1> window(form);
    {
        UnsavedWorkAnswer discard("discard");
        EXPECT_EQ(runLoop([this] { QTest::mouseClick(button("cb_exit"), Qt::LeftButton); }), 0);
        EXPECT_TRUE(discard.asked.at(0).contains("The lines differ from the file."));
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_EQ(*FrontLineFormat::decode(read("FRNTLINE.DAT")), file);
    }

    // Again, and Save: as Ctrl+S, straight over the file loaded, with no dialog; then the end
    // once the file holds the work.
    Windows::reset();
    form = &Windows::Form1();
    form->show();
    ASSERT_TRUE(makeActive(form));
    session().load(path("FRNTLINE.DAT"), file, encoded(file));
    form->showLoadedFile();
    typeRow(2, "7", "8");
    {
        UnsavedWorkAnswer save("save");
        EXPECT_EQ(runLoop([this] {
                      QTest::mouseClick(button("cb_exit"), Qt::LeftButton);
                      EXPECT_EQ(existingDialog1(), nullptr);
                  }),
                  0);
    }
    EXPECT_EQ(FrontLineFormat::decode(read("FRNTLINE.DAT"))->at(0, 2), (FrontPoint{7, 8, 0}));

    // With no file yet: the save dialog, and the end once its OK has saved.
    Windows::reset();
    form = &Windows::Form1();
    form->show();
    ASSERT_TRUE(makeActive(form));
    session().showFirstLine();
    typeRow(0, "5", "5");
    UnsavedWorkAnswer save("save");
    UnsavedWorkAnswer replace("replace", "replaceFile");  // FRNTLINE.DAT is not this work's
    EXPECT_EQ(runLoop([this] {
                  QTest::mouseClick(button("cb_exit"), Qt::LeftButton);
                  ASSERT_NE(existingDialog1(), nullptr);
                  QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"),
                                    Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(replace.asked.size(), 1u);
    EXPECT_EQ(FrontLineFormat::decode(read("FRNTLINE.DAT"))->at(0, 0), (FrontPoint{5, 5, 0}));
}

TEST_F(UnsavedWork, ASaveDialogClosedWithoutASaveLeavesTheProgramRunning) {
    Windows::reset();  // no file yet: Save in the question shows the save dialog
    form = &Windows::Form1();
    form->show();
    ASSERT_TRUE(makeActive(form));
    session().showFirstLine();
    typeRow(0, "7", "8");
    UnsavedWorkAnswer save("save");
    QTest::mouseClick(button("cb_exit"), Qt::LeftButton);
    ASSERT_NE(existingDialog1(), nullptr);
    QTest::mouseClick(control<QPushButton>(existingDialog1(), "CancelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
    // A later save of the user's own does not end the program.
    UnsavedWorkAnswer replace("replace", "replaceFile");
    EXPECT_EQ(runLoop([this] {
                  QTest::mouseClick(button("cb_save"), Qt::LeftButton);
                  QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"),
                                    Qt::LeftButton);
              }),
              7);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(FrontLineFormat::decode(read("FRNTLINE.DAT"))->at(0, 0), (FrontPoint{7, 8, 0}));
}

TEST_F(UnsavedWork, OpenAsksWhenWorkWouldBeLostAndNotRightAfterALoad) {
    {
        UnsavedWorkAnswer none("cancel");
        QTest::mouseClick(button("cb_open"), Qt::LeftButton);
        EXPECT_TRUE(none.asked.empty());
        ASSERT_NE(existingDialog(), nullptr);
        existingDialog()->close();
        ASSERT_TRUE(waitUntil([] { return existingDialog() == nullptr; }));
    }
    typeRow(3, "1", "1");
    UnsavedWorkAnswer cancel("cancel");
    QTest::mouseClick(button("cb_open"), Qt::LeftButton);
    EXPECT_EQ(cancel.asked.size(), 1u);
    EXPECT_EQ(existingDialog(), nullptr);
    EXPECT_EQ(form->row(3), (GridRow{"1", "1", false}));
}

TEST_F(UnsavedWork, TheQuestionIsReachedByTheKeyboardAndNamed) {
    typeRow(2, "7", "8");
    QString name;
    QStringList buttons;
    QString byDefault;
    QTimer watch;  // the box comes once the accelerator's animated click ends
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        watch.stop();
        name = box->accessibleName();
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
        }
        byDefault = box->defaultButton()->objectName();
        QTest::keyClick(box, Qt::Key_C);  // the box presses the button of that letter
    });
    watch.start(5);
    MessageBoxCatcher::alive += 1;                      // this test answers the box itself
    QTest::keyClick(form, Qt::Key_E, Qt::AltModifier);  // &Exit
    EXPECT_TRUE(waitUntil([&] { return !name.isEmpty() && !QApplication::activeModalWidget(); }));
    MessageBoxCatcher::alive -= 1;
    EXPECT_EQ(byDefault, "save");
    EXPECT_EQ(name, "Save the changes to FRNTLINE.DAT?");
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Cancel", "&Discard", "&Save"}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UnsavedWork, ASaveOverAFileAnotherProgramChangedAsksAndWritesNothingBeforeTheAnswer) {
    const struct {
        const char* answer;
        FrontPoint rowTwo;    // what the file's point 02 is at the end
        FrontPoint rowThree;  // and its point 03, typed in the editor
    } answers[] = {
        {"cancel", {31, 41, 0}, {}},
        {"enter", {31, 41, 0}, {}},  // the safe answer: Enter overwrites nothing
        {"overwrite", {30, 40, 0}, {5, 6, 0}},
        {"reload", {31, 41, 0}, {}},
        {"merge", {31, 41, 0}, {}},  // nothing written until the merge is saved
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        write("FRNTLINE.DAT", encoded(file));
        ASSERT_TRUE(LoadFrontLineFileNamed(form, session(), path("FRNTLINE.DAT")));
        form->showLoadedFile();
        // Another program moves point 02 while the editor holds the file.
        write("p.json", R"({"points": [{"line": 1, "point": 2, "old": {"x": 30, "y": 40, )"
                        R"("visible": false}, "new": {"x": 31, "y": 41, "visible": false}}], )"
                        R"("records": []})");
        ASSERT_EQ(runFrntline({"apply", path("p.json"), path("FRNTLINE.DAT")}).status, 0);
        const QByteArray theirs = read("FRNTLINE.DAT");
        // The next window made active says so: a finding, and a line in the map's status bar.
        EXPECT_FALSE(session().fileChangedOnDisk());
        Windows::showMap();
        QWidget* map = existingWindow<QWidget>("Map");
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(makeActive(map));
        EXPECT_TRUE(session().fileChangedOnDisk());
        ASSERT_FALSE(session().findings().empty());
        EXPECT_TRUE(session().findings().front().text.startsWith(
            "FRNTLINE.DAT was changed by another program since it was loaded here"));
        EXPECT_TRUE(control<QLabel>(map, "mapChangedOnDisk")->isVisibleTo(map));
        ASSERT_TRUE(makeActive(form));
        typeRow(2, "5", "6");
        ASSERT_TRUE(makeActive(form));
        QTest::mouseClick(button("cb_save"), Qt::LeftButton);
        ASSERT_NE(existingDialog1(), nullptr);
        {
            UnsavedWorkAnswer answer(a.answer, "changedOnDisk");
            UnsavedWorkAnswer reload("reload", "reloadLoses");
            QByteArray whenAsked;
            QTimer watch;  // what the file holds while the question is up
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (whenAsked.isEmpty() && QApplication::activeModalWidget()) {
                    whenAsked = read("FRNTLINE.DAT");
                }
            });
            watch.start(1);
            QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"), Qt::LeftButton);
            ASSERT_EQ(answer.asked.size(), 1u);
            EXPECT_TRUE(answer.asked[0].startsWith(
                "FRNTLINE.DAT was changed by another program since it was loaded."))
                << answer.asked[0].toStdString();
            EXPECT_EQ(whenAsked, theirs) << "written before the answer";
            // Reload throws away the row typed here: only once the user says so.
            if (QLatin1String(a.answer) == QLatin1String("reload")) {
                ASSERT_EQ(reload.asked.size(), 1u);
                EXPECT_TRUE(reload.asked[0].startsWith(
                    "Reload FRNTLINE.DAT and lose the changes made here?"));
            } else {
                EXPECT_TRUE(reload.asked.empty());
            }
        }
        const bool kept = QLatin1String(a.answer) == QLatin1String("cancel") ||
                          QLatin1String(a.answer) == QLatin1String("enter");
        const Result<FrontLineTable> now =
            FrontLineFormat::decode(read("FRNTLINE.DAT").left(12000));
        ASSERT_TRUE(now);
        EXPECT_EQ(now->at(0, 1), a.rowTwo);
        EXPECT_EQ(now->at(0, 2), a.rowThree);
        // Saved over, or loaded again: the file is what the editor knows again.
        EXPECT_EQ(session().fileChangedOnDisk(), kept);
        if (QLatin1String(a.answer) == QLatin1String("reload")) {
            EXPECT_EQ(session().module().table.at(0, 1), (FrontPoint{31, 41, 0}));
            EXPECT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
        } else if (kept) {
            EXPECT_NE(existingDialog1(), nullptr);  // to try again
        } else if (QLatin1String(a.answer) == QLatin1String("merge")) {
            // The file as loaded, the work here and the file now, merged in the map: theirs
            // moved point 02 where ours put a point in after it, a conflict to choose for.
            ASSERT_TRUE(session().merging());
            ASSERT_EQ(session().mergeConflicts().size(), 1u);
            EXPECT_EQ(session().mergeConflicts()[0].text().section(u':', 0, 0), "line 1, point 02");
            EXPECT_EQ(session().mergeVersion(2).at(0, 1), (FrontPoint{31, 41, 0}));
            EXPECT_EQ(session().mergeVersion(1).at(0, 2), (FrontPoint{5, 6, 0}));
            EXPECT_TRUE(session().hasUnsavedWork());  // the work here is kept, as ours
            ASSERT_TRUE(waitUntil([] {
                auto* map = existingWindow<QWidget>("Map");
                return map && map->isVisible() && control<QWidget>(map, "mergeDock")->isVisible();
            }));
            EXPECT_FALSE(session().choose(0, FileMerge::Choice::Both, "Take both"));
            ASSERT_TRUE(session().choose(0, FileMerge::Choice::Theirs, "Take theirs"));
            EXPECT_EQ(session().module().table.at(0, 1), (FrontPoint{31, 41, 0}));
        }
        Windows::reset();
        form = &Windows::Form1();
        form->show();
        ASSERT_TRUE(makeActive(form));
    }
}

TEST_F(UnsavedWork, AChangeAfterASaveHereAndADeletedFileAreNoticedAndTheNextSaveAsks) {
    const auto save = [this] {
        ASSERT_TRUE(makeActive(form));
        QTest::mouseClick(button("cb_save"), Qt::LeftButton);
        ASSERT_NE(existingDialog1(), nullptr);
        QTest::mouseClick(control<QPushButton>(existingDialog1(), "OKButton"), Qt::LeftButton);
    };
    // The window made active again: what the check of the file found.
    const auto noticed = [this] {
        EXPECT_TRUE(makeActive(form));
        Windows::showMap();
        EXPECT_TRUE(waitUntil([] {
            auto* map = existingWindow<QWidget>("Map");
            return map && map->isVisible() && makeActive(map);
        }));
        return session().findings().empty() ? QString() : session().findings().front().text;
    };
    // Saved here, then changed by another program: the save's bytes are what it is checked
    // against, not the load's.
    typeRow(2, "5", "6");
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
    ASSERT_EQ(FrontLineFormat::decode(read("FRNTLINE.DAT").left(12000))->at(0, 2),
              (FrontPoint{5, 6, 0}));
    EXPECT_EQ(noticed(), QString()) << "the save here is no change by another program";
    EXPECT_FALSE(session().fileChangedOnDisk());
    write("p.json", R"({"points": [{"line": 1, "point": 3, "old": {"x": 5, "y": 6, )"
                    R"("visible": false}, "new": {"x": 7, "y": 8, "visible": false}}], )"
                    R"("records": []})");
    ASSERT_EQ(runFrntline({"apply", path("p.json"), path("FRNTLINE.DAT")}).status, 0);
    const QByteArray theirs = read("FRNTLINE.DAT");
    EXPECT_TRUE(noticed().startsWith("FRNTLINE.DAT was changed by another program"));
    EXPECT_TRUE(session().fileChangedOnDisk());
    EXPECT_FALSE(session().fileGoneFromDisk());
    typeRow(3, "9", "9");
    {
        UnsavedWorkAnswer cancel("cancel", "changedOnDisk");
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_EQ(cancel.asked.size(), 1u);
    }
    EXPECT_EQ(read("FRNTLINE.DAT"), theirs);
    Windows::reset();
    form = &Windows::Form1();
    form->show();

    // Deleted by another program: said to be gone, and written again only once the user says so.
    write("FRNTLINE.DAT", encoded(file));
    ASSERT_TRUE(LoadFrontLineFileNamed(form, session(), path("FRNTLINE.DAT")));
    form->showLoadedFile();
    ASSERT_EQ(::unlink(QFile::encodeName(path("FRNTLINE.DAT")).constData()), 0);
    const QString gone = noticed();
    EXPECT_TRUE(gone.startsWith("FRNTLINE.DAT is gone: another program deleted or moved it"))
        << gone.toStdString();
    EXPECT_TRUE(session().fileGoneFromDisk());
    for (const char* answer : {"cancel", "enter", "save"}) {
        SCOPED_TRACE(answer);
        UnsavedWorkAnswer asked(answer, "fileGone");
        ASSERT_NO_FATAL_FAILURE(save());
        ASSERT_EQ(asked.asked.size(), 1u);
        EXPECT_TRUE(asked.asked[0].startsWith(
            "FRNTLINE.DAT was deleted or moved by another program since it was loaded."))
            << asked.asked[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(path("FRNTLINE.DAT")), QLatin1String(answer) == "save");
    }
    EXPECT_EQ(FrontLineFormat::decode(read("FRNTLINE.DAT").left(12000))->at(0, 0),
              (FrontPoint{10, 20, 1}));
    EXPECT_FALSE(session().fileChangedOnDisk());
}
