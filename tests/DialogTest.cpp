/*
 * Drives the editor's Open and Save dialogs with simulated mouse and key events and checks what
 * they show, load and write. The fixture fills a temporary folder with known files and installs a
 * made-up set of drives, so its setup has to finish before a dialog is opened. Tests reach a
 * dialog by clicking the main form's buttons, then act on its folder list, file list, drive list
 * and text field, and many end by checking that these agree. Some go below Qt to inotify, raw file
 * names and permissions. Working directory, environment and user id belong to the whole process,
 * so a test that changes them affects the ones after it.
 */
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "GuiTestSupport.h"
#include "TestWorkbench.h"
#include "dialogs/DirList.h"
#include "dialogs/DirectoryListing.h"
#include "dialogs/DriveList.h"
#include "dialogs/DriveSource.h"
#include "dialogs/FileDialog.h"
#include "dialogs/FileList.h"
#include "dialogs/SystemDrives.h"
#include "editor/Form1.h"
#include "preview/Form2.h"
#include "ui/Twips.h"

namespace {

// Drives for the tests: the temporary folder, the file system root, and one that is not ready.
class TestDrives : public DriveSource {
  public:
    // The home root lies inside "/", so a path below it matches two roots, and the tests expect
    // the longer one to win. The root that is not ready is still listed, because the drive list
    // must offer it before a test can choose it.
    explicit TestDrives(QString home) : m_home(std::move(home)) {}
    QStringList roots() const override { return {QStringLiteral("/"), m_home, kNotReady}; }
    bool isReady(const QString& root) const override { return root != kNotReady; }

    static inline const QString kNotReady = QStringLiteral("/media/empty-drive");

  private:
    QString m_home;
};

class Dialogs : public EditorInTempDir {
  protected:
    // The base class runs first because home is used right after it. A failed ASSERT here leaves
    // only SetUp, but Google Test then skips the test body.
    void SetUp() override {
        EditorInTempDir::SetUp();
        QDir dir(home);
        // The mixed case shows that the pattern *.DAT matches without regard to case, and
        // notes.txt has to be filtered out.
        for (const char* name : {"a.dat", "B.DAT", "c.Dat", "notes.txt", "sub2/x.dat"}) {
            // Makes the parent folder first: for sub2/x.dat this creates sub2, for the plain names
            // it is home, which is already there.
            dir.mkpath(QFileInfo(dir.filePath(name)).path());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        dir.mkdir("sub1");
        // A folder whose name fits the file pattern. It must not turn up in the file list.
        dir.mkdir("dir.dat");
        DriveSource::install(std::make_unique<TestDrives>(home));
    }
    // The test drives are dropped last, so they stay installed for the whole of the base class's
    // TearDown.
    void TearDown() override {
        EditorInTempDir::TearDown();
        DriveSource::install(nullptr);
    }

    // Goes through the form's own button, so a second call while the dialog is open gives the same
    // dialog back, not a new one.
    FileDialog* open() {
        QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
        return existingDialog();
    }
    FileDialog* save() {
        QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
        return existingDialog1();
    }
    // Gives the names in the order shown, so comparisons with it check the sorting as well as the
    // filter.
    static QStringList files(FileDialog* d) {
        QStringList names;
        for (int i = 0; i < d->File1()->count(); ++i) {
            names << d->File1()->item(i)->text();
        }
        return names;
    }
    // The whole path, which the label shows in full as its tooltip (its text may be elided).
    static QString label(FileDialog* d) { return control<QLabel>(d, "pathlabel")->toolTip(); }
    // As a user's double click arrives: a click, then the second press as a double click.
    static void doubleClick(QWidget* w, QPoint at) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    }
    // Opens the Dir1 entry for the path with a double click.
    static void openDirectory(FileDialog* d, const QString& path) {
        // Entries are found by the full path in their user data, not by their text. Only a folder
        // listed at the moment can be opened, such as an ancestor or a direct subfolder. A missing
        // entry is reported as a failure without stopping the calling test.
        DirList* list = d->Dir1();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == path) {
                // Item rectangles are in viewport coordinates, so the events must go to the
                // viewport and not to the list itself.
                const QRect r = list->visualItemRect(list->item(i));
                doubleClick(list->viewport(), r.center());
                return;
            }
        }
        ADD_FAILURE() << "no entry for " << path.toStdString() << " in "
                      << list->path().toStdString();
    }
    // The row must exist. Rows count from 0 in display order, so in home row 1 is B.DAT.
    static void clickFile(FileDialog* d, int row, bool twice = false) {
        const QRect r = d->File1()->visualItemRect(d->File1()->item(row));
        if (twice) {
            doubleClick(d->File1()->viewport(), r.center());
        } else {
            QTest::mouseClick(d->File1()->viewport(), Qt::LeftButton, {}, r.center());
        }
    }
    // The invariants of a loaded dialog: the lists, the label and the drive agree.
    void expectAgreement(FileDialog* d) {
        EXPECT_EQ(d->File1()->directory(), d->Dir1()->path());
        EXPECT_EQ(label(d), QDir::toNativeSeparators(d->Dir1()->path()));
        // The expected drive is worked out afresh from the path, so a drive list that did not
        // follow a change of folder is caught.
        EXPECT_EQ(d->Drive1()->drive(), DriveSource::current().driveOf(d->Dir1()->path()));
    }
};

}  // namespace

TEST_F(Dialogs, AFreshOpenDialog) {
    FileDialog* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(makeActive(d));
    EXPECT_TRUE(existingForm2()->isVisible());  // Open shows the preview as well
    EXPECT_EQ(d->windowTitle(), "Open .dat file");
    EXPECT_EQ(d->size(), QSize(472, 295));
    // The position is given in twips elsewhere: 2760 / 15 = 184 and 3750 / 15 = 250.
    EXPECT_EQ(d->geometry().topLeft(), QPoint(184, 250));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(d->windowType(), Qt::Dialog);
    EXPECT_EQ(d->Text1()->text(), "*.DAT");
    EXPECT_EQ(d->Dir1()->path(), home);
    // The sorting ignores case, since by character code B.DAT would come before a.dat. Neither
    // notes.txt nor the folder dir.dat is listed.
    EXPECT_EQ(files(d), (QStringList{"a.dat", "B.DAT", "c.Dat"}));
    EXPECT_EQ(d->Drive1()->drive(), home);
    expectAgreement(d);
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(d, "OKButton"));
    // QProgressBar reports one below its minimum while no progress has been set.
    EXPECT_EQ(d->ProgressBar1()->value(), d->ProgressBar1()->minimum() - 1);  // empty
    // Only the Save dialog has this label; the next test reads its text there.
    EXPECT_EQ(d->findChild<QLabel*>("Label1"), nullptr);
    EXPECT_EQ(control<QWidget>(d, "OKButton")->geometry(), QRect(376, 8, 81, 25));
    EXPECT_EQ(control<QWidget>(d, "File1")->geometry(), QRect(16, 56, 153, 188));
    EXPECT_EQ(control<QWidget>(d, "ProgressBar1")->geometry(), QRect(16, 264, 337, 17));
}

TEST_F(Dialogs, AFreshSaveDialogAndBothTabOrders) {
    FileDialog* d = save();
    ASSERT_TRUE(makeActive(d));
    EXPECT_EQ(d->windowTitle(), "Save .dat file");
    EXPECT_EQ(d->size(), QSize(469, 292));
    EXPECT_EQ(d->Text1()->text(), "FRNTLINE.DAT");
    EXPECT_EQ(control<QLabel>(d, "Label1")->text(), "Input .dat file name");
    EXPECT_EQ(control<QWidget>(d, "Dir1")->geometry(), QRect(184, 48, 153, 141));
    expectAgreement(d);

    // Records the focused control, then six Tab steps. Six controls take part, so the seventh name
    // must equal the first, which proves that the order closes into a ring.
    const auto walk = [](FileDialog* dialog) {
        EXPECT_TRUE(makeActive(dialog));
        QStringList seen{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 6; ++i) {
            // The key goes to whatever has the focus now, so each step starts where the last one
            // ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        return seen;
    };
    // The two dialogs differ in the middle: Save visits File1 before Drive1, Open visits Drive1
    // before File1.
    EXPECT_EQ(walk(d), (QStringList{"OKButton", "CancelButton", "Dir1", "File1", "Drive1", "Text1",
                                    "OKButton"}));
    d->close();
    EXPECT_EQ(walk(open()), (QStringList{"OKButton", "CancelButton", "Dir1", "Drive1", "File1",
                                         "Text1", "OKButton"}));
}

TEST_F(Dialogs, OpeningADirectoryRefreshesTheFileListAndLabelButKeepsTheText) {
    FileDialog* d = open();
    d->Text1()->setText("typed");
    // The click replaces "typed" with a.dat. That name must then survive the change of folder,
    // although sub2 has no such file.
    clickFile(d, 0);
    openDirectory(d, home + "/sub2");
    EXPECT_EQ(d->Dir1()->path(), home + "/sub2");
    EXPECT_EQ(files(d), QStringList{"x.dat"});
    EXPECT_TRUE(d->File1()->selectedItems().isEmpty());
    EXPECT_EQ(d->Text1()->text(), "a.dat");
    expectAgreement(d);

    // Enter on an ancestor goes up.
    DirList* list = d->Dir1();
    list->setFocus();
    // The list runs from the root down to the open folder, followed by its subfolders. sub2 has
    // none, so the last row is sub2 itself and count - 2 is its parent.
    list->setCurrentRow(list->count() - 2);  // the entry above sub2 is home
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(d->Dir1()->path(), home);
    expectAgreement(d);
}

TEST_F(Dialogs, SelectingAFilePutsItsBareNameIntoTheField) {
    FileDialog* d = open();
    int oks = 0;
    // Replaces what OK does with a counter, so the test can tell whether a double click also
    // pressed OK.
    d->okAction = [&](FileDialog&) { ++oks; };
    clickFile(d, 1);
    EXPECT_EQ(d->Text1()->text(), "B.DAT");
    QTest::keyClick(d->File1(), Qt::Key_Down);
    EXPECT_EQ(d->Text1()->text(), "c.Dat");
    // Other text is put in first, so that a.dat afterwards can only have come from the double
    // click.
    d->Text1()->setText("zzz");
    clickFile(d, 0, true);  // a double click selects and does nothing more
    EXPECT_EQ(d->Text1()->text(), "a.dat");
    EXPECT_EQ(oks, 0);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(Dialogs, ADriveThatIsNotReadyIsUndoneWithoutAMessage) {
    FileDialog* d = open();
    MessageBoxCatcher boxes;
    d->Drive1()->setCurrentIndex(d->Drive1()->findText("/"));
    EXPECT_EQ(d->Dir1()->path(), "/");
    expectAgreement(d);

    d->Drive1()->setCurrentIndex(d->Drive1()->findText(home));  // its current directory
    EXPECT_EQ(d->Dir1()->path(), home);
    // Moves below the drive's current directory, so that the later return to home can be told
    // apart from simply staying where it was.
    openDirectory(d, home + "/sub1");
    d->Drive1()->setCurrentIndex(d->Drive1()->findText(TestDrives::kNotReady));
    // Lets the event loop run for a moment, so that a message box opened with a delay would still
    // be caught.
    QTest::qWait(20);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(d->Drive1()->drive(), home);
    // The restored drive's second run moves to its current directory, the working directory.
    EXPECT_EQ(d->Dir1()->path(), home);
    expectAgreement(d);
}

TEST_F(Dialogs, CancelAndTheCloseBoxDiscardTheDialogAndItsState) {
    for (bool viaFrame : {false, true}) {
        // QPointer turns null when the dialog is deleted. Deletion may come only after control
        // returns to the event loop, hence the wait below instead of a direct check.
        QPointer<FileDialog> d = open();
        openDirectory(d, home + "/sub2");
        d->Text1()->setText("typed");
        if (viaFrame) {
            d->close();
        } else {
            QTest::mouseClick(control<QPushButton>(d, "CancelButton"), Qt::LeftButton);
        }
        EXPECT_TRUE(waitUntil([&] { return d.isNull(); }));
        FileDialog* again = open();
        EXPECT_EQ(again->Text1()->text(), "*.DAT");
        EXPECT_EQ(again->Dir1()->path(), home);
        again->close();
        // The second round must start without a dialog; otherwise open() would hand back the one
        // that is still closing.
        waitUntil([] { return existingDialog() == nullptr; });
    }
}

TEST_F(Dialogs, OpenAgainBringsTheSameDialogForwardWithItsState) {
    FileDialog* first = open();
    openDirectory(first, home + "/sub2");
    clickFile(first, 0);
    EXPECT_EQ(open(), first);
    EXPECT_EQ(first->Dir1()->path(), home + "/sub2");
    EXPECT_EQ(first->Text1()->text(), "x.dat");
    EXPECT_EQ(first->File1()->selectedName(), "x.dat");
    // Looks at the form's children too, so a hidden second dialog would also be noticed.
    EXPECT_EQ(form->findChildren<FileDialog*>().size(), 1);
}

TEST_F(Dialogs, EnterAndEscape) {
    for (bool isSave : {false, true}) {
        FileDialog* d = isSave ? save() : open();
        int oks = 0;
        d->okAction = [&](FileDialog&) { ++oks; };
        ASSERT_TRUE(makeActive(d));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // OK has the focus
        EXPECT_EQ(oks, 1);
        // Return is sent to the text field and to the file list. In Save both reach OK, so the
        // count goes from 1 to 3; in Open neither does and it stays at 1.
        for (QWidget* w : {static_cast<QWidget*>(d->Text1()), static_cast<QWidget*>(d->File1())}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        }
        EXPECT_EQ(oks, isSave ? 3 : 1);
        // Escape must not close either dialog, unlike the usual behaviour of a QDialog.
        QTest::keyClick(d->Text1(), Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        // The Save dialog is left open on purpose, as the end of the test closes it through its
        // Cancel button.
        if (!isSave) {
            d->close();
        }
    }
    QPointer<FileDialog> d = existingDialog1();
    control<QWidget>(d, "CancelButton")->setFocus();
    QTest::keyClick(control<QWidget>(d, "CancelButton"), Qt::Key_Return);  // the focused button
    EXPECT_TRUE(waitUntil([&] { return d.isNull(); }));
}

TEST_F(Dialogs, TheDialogsAreModeless) {
    FileDialog* opened = open();
    FileDialog* saved = save();
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(saved->isVisible());
    EXPECT_FALSE(opened->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(makeActive(form));
    auto* x0 = control<QLineEdit>(form, "x(0)");
    // Typing into the main form while both dialogs are open shows that neither blocks it.
    x0->setFocus();
    QTest::keyClicks(x0, "12");
    EXPECT_EQ(x0->text(), "12");
    EXPECT_TRUE(opened->isVisible() && saved->isVisible());
}

TEST_F(Dialogs, ADirectoryThatCannotBeReadShowsNoFiles) {
    FileList list;
    list.setPattern("*.dat");
    list.setDirectory(home + "/missing", DirectoryListing::read(home + "/missing"));
    EXPECT_EQ(list.count(), 0);
    DirList dirs;
    // A missing folder and a path that names a file are both refused, and the list stays at the
    // folder it started in.
    EXPECT_FALSE(dirs.setPath(home + "/missing"));
    EXPECT_FALSE(dirs.setPath(home + "/a.dat"));
    EXPECT_EQ(dirs.path(), home);
}

// Runs without the fixture and asks the real machine, so it relies only on what holds on any Linux
// system: "/" is mounted and the working directory lies on some drive.
TEST(SystemDrivesTest, TheMountedFileSystemsAreTheDrives) {
    SystemDrives drives;
    const QStringList roots = drives.roots();
    ASSERT_TRUE(roots.contains("/"));
    EXPECT_TRUE(drives.isReady("/"));
    EXPECT_FALSE(drives.isReady("/no/such/mount"));
    const QString working = QDir::currentPath();
    EXPECT_TRUE(working.startsWith(drives.driveOf(working)));
    EXPECT_EQ(drives.currentDirectory(drives.driveOf(working)), working);
}

// How often a folder is opened from now on, as the kernel reports it (every listing of a folder
// opens it once). Closes are watched too: the kernel merges an event into an identical one
// still unread, so opens alone would count as one.
class FolderOpens {
  public:
    // The folder must exist, and the watch counts only what happens after this point, so create
    // the object before the action to be measured. IN_NONBLOCK is what lets count() finish: with
    // no events left, read returns -1 instead of waiting.
    explicit FolderOpens(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                      IN_OPEN | IN_CLOSE_NOWRITE),
                  0);
    }
    ~FolderOpens() { ::close(m_fd); }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    // Gives the total since construction, not since the last call, because m_count is never reset.
    int count() {
        // The buffer is read through inotify_event pointers, so it needs that type's alignment.
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(m_fd, events, sizeof events)) > 0;) {
            // One read can return several records of different lengths. Each is a fixed header
            // followed by len bytes of name, so the step to the next one has to add both.
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Events for entries inside the folder carry a name, so their len is above 0 and
                // they are left out. The mask test leaves out the closes.
                m_count += event->len == 0 && (event->mask & IN_OPEN) ? 1 : 0;  // the folder itself
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

  private:
    int m_fd;
    int m_count = 0;
};

TEST_F(Dialogs, EachDirectoryIsReadOnceForBothLists) {
    // The watch has to be in place before the dialog opens, or its first listing would be missed.
    FolderOpens homeOpens(home);
    FileDialog* d = open();
    EXPECT_EQ(homeOpens.count(), 1);
    EXPECT_EQ(files(d), (QStringList{"a.dat", "B.DAT", "c.Dat"}));
    // sub2 gets its own watch just before it is entered, so one open here means that the folder
    // list and the file list shared one reading.
    FolderOpens subOpens(home + "/sub2");
    openDirectory(d, home + "/sub2");
    EXPECT_EQ(subOpens.count(), 1);
    EXPECT_EQ(files(d), QStringList{"x.dat"});
    expectAgreement(d);
}

TEST_F(Dialogs, AWorkingDirectoryThatIsGoneLeavesTheDialogsAtHome) {
    ASSERT_TRUE(QDir(home).mkdir("gone"));
    // The process moves into the folder and then removes it, which Linux allows. After that the
    // working directory has no valid path.
    ASSERT_TRUE(QDir::setCurrent(home + "/gone"));
    ASSERT_TRUE(QDir(home).rmdir("gone"));
    const QByteArray savedHome = qgetenv("HOME");
    // HOME points to sub2 and not to the fixture's home, so the result shows that the dialogs fall
    // back to the environment variable and not to some other folder.
    qputenv("HOME", QFile::encodeName(home + "/sub2"));
    FileDialog* d = open();
    EXPECT_EQ(d->Dir1()->path(), home + "/sub2");
    EXPECT_EQ(files(d), QStringList{"x.dat"});
    expectAgreement(d);
    d->close();

    FileDialog* s = save();
    EXPECT_EQ(s->Dir1()->path(), home + "/sub2");
    QTest::mouseClick(control<QPushButton>(s, "OKButton"), Qt::LeftButton);
    // The environment is shared by the whole process, so the old value goes back before the last
    // check.
    qputenv("HOME", savedHome);
    EXPECT_TRUE(QFile::exists(home + "/sub2/FRNTLINE.DAT"));
}

TEST_F(Dialogs, UpAndDownSelectAsAClickDoes) {
    FileDialog* d = open();
    // sub2 comes first because it holds a single file: Down has no next row to move to there and
    // must still select x.dat.
    for (const auto& [folder, first] : {std::pair{home + "/sub2", "x.dat"}, {home, "a.dat"}}) {
        openDirectory(d, folder);
        d->File1()->setFocus(Qt::TabFocusReason);  // the first entry becomes current, unselected
        // The first entry is current but not selected, so the first Down selects it instead of
        // passing on to the second. The next Down, after the loop, does move on, to B.DAT.
        QTest::keyClick(d->File1(), Qt::Key_Down);
        EXPECT_EQ(d->File1()->selectedName(), first);
        EXPECT_EQ(d->Text1()->text(), first);
    }
    QTest::keyClick(d->File1(), Qt::Key_Down);
    EXPECT_EQ(d->Text1()->text(), "B.DAT");
    QTest::keyClick(d->File1(), Qt::Key_Up);
    EXPECT_EQ(d->Text1()->text(), "a.dat");
}

TEST_F(Dialogs, ALongPathLosesItsMiddleAndStaysWholeInTheTooltip) {
    const QString deep = home + "/" + QString(80, u'd') + "/end";
    ASSERT_TRUE(QDir().mkpath(deep));
    // The dialogs start in the working directory, so this brings the long path into the label
    // without any clicking.
    ASSERT_TRUE(QDir::setCurrent(deep));
    FileDialog* d = open();
    auto* label = control<QLabel>(d, "pathlabel");
    EXPECT_EQ(label->toolTip(), deep);
    // The eighty letters in the middle are what gets cut; the start of the path and its last
    // folder must remain readable.
    EXPECT_TRUE(label->text().contains(u'…')) << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith(home.left(4)));
    EXPECT_TRUE(label->text().endsWith("/end"));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(d->Drive1()->toolTip(), d->Drive1()->drive());
}

TEST_F(Dialogs, TheFocusedControlIsMarkedInEveryWindow) {
    // How a control looks with the keyboard focus and without it: the two must differ.
    const auto marked = [](QWidget* control, QWidget* elsewhere) {
        // Takes one picture with the focus on the control and one with it elsewhere. The second
        // control must be in the same window, so that only the focus changes and not which window
        // is active.
        control->setFocus(Qt::OtherFocusReason);
        const QImage focused = control->grab().toImage();
        elsewhere->setFocus(Qt::OtherFocusReason);
        return focused != control->grab().toImage();
    };
    for (FileDialog* d : {open(), save()}) {
        ASSERT_TRUE(makeActive(d));
        auto* ok = control<QWidget>(d, "OKButton");
        auto* cancel = control<QWidget>(d, "CancelButton");
        EXPECT_TRUE(marked(ok, cancel)) << d->objectName().toStdString();
        EXPECT_TRUE(marked(cancel, ok));
        // Makes the first row current without selecting it, so that the text field is not touched.
        d->File1()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(marked(d->File1(), ok));
        EXPECT_TRUE(marked(d->Dir1(), ok));
    }
    ASSERT_TRUE(makeActive(form));
    EXPECT_TRUE(marked(control<QWidget>(form, "cb_open"), control<QWidget>(form, "x(0)")));
}

TEST_F(Dialogs, OnlyTheButtonThatEnterPressesLooksDefault) {
    // Each window, a control to put the focus on, and the button Enter then presses.
    const auto defaults = [](QWidget* window) {
        QStringList names;
        for (auto* b : window->findChildren<QPushButton*>()) {
            if (b->isDefault()) {
                names << b->objectName();
            }
        }
        return names;
    };
    ASSERT_TRUE(makeActive(form));
    // From a field Enter presses cb_open, but a button that has the focus takes the default role
    // over for itself.
    const struct {
        const char* focus;
        QStringList looksDefault;
    } editor[] = {{"x(0)", {"cb_open"}},
                  {"cb_save", {"cb_save"}},
                  {"cb_exit", {"cb_exit"}},
                  {"Combo1", {"cb_open"}}};
    for (const auto& c : editor) {
        control<QWidget>(form, c.focus)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(defaults(form), c.looksDefault) << c.focus;
    }
    for (FileDialog* d : {open(), save()}) {
        ASSERT_TRUE(makeActive(d));
        // Save has a default button for its text field and file list and Open has none. This
        // matches the counts of 3 and 1 in EnterAndEscape.
        const bool isSave = d == existingDialog1();
        const struct {
            const char* focus;
            QStringList looksDefault;
        } cases[] = {
            {"OKButton", {"OKButton"}},
            {"CancelButton", {"CancelButton"}},
            {"Text1", isSave ? QStringList{"OKButton"} : QStringList{}},
            {"File1", isSave ? QStringList{"OKButton"} : QStringList{}},
        };
        for (const auto& c : cases) {
            control<QWidget>(d, c.focus)->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(defaults(d), c.looksDefault)
                << d->objectName().toStdString() << " " << c.focus;
        }
    }
}

TEST_F(Dialogs, AListShowsTheFocusWithNoEntryCurrent) {
    FileDialog* d = open();
    ASSERT_TRUE(makeActive(d));
    // Checks the starting point: without a current entry, no row of its own could show the focus.
    ASSERT_EQ(d->File1()->currentRow(), -1);
    auto* ok = control<QWidget>(d, "OKButton");
    d->File1()->setFocus(Qt::TabFocusReason);
    // Both pictures are taken after the list has received the focus, so they differ only in
    // whether it still has it.
    const QImage focused = d->File1()->grab().toImage();
    ok->setFocus(Qt::TabFocusReason);
    EXPECT_NE(focused, d->File1()->grab().toImage());
}

TEST_F(Dialogs, ADialogIsMovedJustEnoughToShowItWhole) {
    for (FileDialog* d : {open(), save()}) {
        ASSERT_TRUE(makeActive(d));
        SCOPED_TRACE(d->objectName().toStdString());
        const QRect area = d->screen()->availableGeometry();
        // The frame includes the title bar and borders, so it starts above and to the left of the
        // dialog's own area. With a margin of 4 and 24 pixels, for example, the place 184, 250
        // becomes 180, 226.
        const QRect frame = d->frameGeometry();
        // Where the frame is meant to be: the dialog's place less the frame's own margin.
        const QPoint place = QPoint(Twips::toPixels(2760), Twips::toPixels(3750)) -
                             (d->geometry().topLeft() - frame.topLeft());
        // A frame larger than the screen cannot fit, so it is enough that it starts at the left or
        // the top edge of the area.
        if (frame.width() > area.width() || frame.height() > area.height()) {
            EXPECT_TRUE(frame.left() == area.left() || frame.top() == area.top());
        } else {
            EXPECT_TRUE(area.contains(frame)) << "the frame reaches off the screen";
        }
        // Where it fits, it stays at its place; else it moved only as far as it had to.
        const QPoint fitted(std::clamp(place.x(), area.left(),
                                       std::max(area.left(), area.right() + 1 - frame.width())),
                            std::clamp(place.y(), area.top(),
                                       std::max(area.top(), area.bottom() + 1 - frame.height())));
        // The limit is the last position at which the frame still fits. With an area 480 high and
        // a frame of 295 it is 185, so a top of 250 moves up to 185. QRect's right and bottom lie
        // one pixel inside, hence the + 1. The inner max keeps the upper limit from falling below
        // the lower one, which std::clamp does not allow.
        EXPECT_EQ(frame.topLeft(), fitted);
    }
}

TEST_F(Dialogs, NamesThatAreNotUtf8AreListedAndLeadToTheirOwnFile) {
    // In a folder whose name is not UTF-8, x\xff.dat, and beside it the file whose name is
    // what Qt would make of that name (x\xef\xbf\xbd.dat): choosing the first must not reach it.
    const QByteArray folder = QFile::encodeName(home) + "/d\xff";
    // Made with the system call and raw bytes, because a QString cannot carry the byte 0xff
    // through to the file system.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    FrontLineTable mine;
    mine.at(0, 0) = {10, 20, 1};
    mine.at(0, 1) = {30, 40, 1};
    // The decoy holds other numbers, so that the loaded table tells which of the two files was
    // read.
    FrontLineTable decoy;
    decoy.at(0, 0) = {99, 99, 1};
    // Writes the bytes under the raw name. An ASSERT in here ends only the lambda, not the test.
    const auto put = [](const QByteArray& path, const QByteArray& bytes) {
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    // A hex escape takes in every hex digit after it. The dot ends this one; a letter such as "a"
    // in its place would become part of the number.
    const QByteArray file = folder + "/x\xff.dat";
    const QByteArray other = folder + "/x\xef\xbf\xbd.dat";
    put(file, encoded(mine));
    put(other, encoded(decoy));
    ASSERT_EQ(::chdir(folder.constData()), 0);  // where the dialogs start

    FileDialog* d = open();
    EXPECT_TRUE(label(d).endsWith(QStringLiteral("/d\uFFFD"))) << label(d).toStdString();
    // On screen the two names are the same, so the entry has to remember its real file name and
    // cannot find it from its text.
    ASSERT_EQ(files(d),
              (QStringList{QStringLiteral("x\uFFFD.dat"), QStringLiteral("x\uFFFD.dat")}));
    clickFile(d, 0);
    EXPECT_EQ(d->Text1()->text(), QStringLiteral("x\uFFFD.dat"));
    QTest::mouseClick(control<QPushButton>(d, "OKButton"), Qt::LeftButton);
    // 10, 20 comes from the file with the raw byte; the decoy would have given 99, 99.
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{10, 20, 1}));
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{30, 40, 1}));

    MessageBoxCatcher boxes;
    FileDialog* s = save();
    session().rows().editRow(1, GridRow{"31", "41", false});  // typed: the save stores it first
    clickFile(s, 0);
    QTest::mouseClick(control<QPushButton>(s, "OKButton"), Qt::LeftButton);
    waitUntil([] { return existingDialog1() == nullptr; });
    EXPECT_EQ(existingDialog1(), nullptr) << "the save did not end";
    // A message box during the save means that something went wrong, so its text is reported as a
    // failure.
    for (const auto& b : boxes.seen) ADD_FAILURE() << b.text.toStdString();

    const auto contents = [](const QByteArray& path) {
        // The buffer must be larger than a stored table, since a single read is made. A failed
        // open or read gives an empty array, which then fails the comparison.
        QByteArray bytes(20000, '\0');
        const int fd = ::open(path.constData(), O_RDONLY);
        const ssize_t n = fd >= 0 ? ::read(fd, bytes.data(), size_t(bytes.size())) : -1;
        ::close(fd);
        return bytes.left(std::max<ssize_t>(n, 0));
    };
    // The expected file is the first table with its second point replaced by the typed row, whose
    // false is stored as 0.
    FrontLineTable saved = mine;
    saved.at(0, 1) = {31, 41, 0};
    EXPECT_EQ(contents(file), encoded(saved));
    EXPECT_EQ(contents(other), encoded(decoy));
    // Goes back to home first, so that the process is not sitting in the folder that is removed
    // next.
    ASSERT_EQ(::chdir(QFile::encodeName(home).constData()), 0);
    ::unlink(file.constData());
    ::unlink(other.constData());
    ::rmdir(folder.constData());
}

TEST_F(Dialogs, DeepFoldersAreReadWhole) {
    // Ten levels from the root: the names of the deepest five must fit beside their indent.
    QString deep = home;
    // Adds levels until the path has five slashes. A home of /tmp/x has two and gets three more;
    // the five names below then bring it to ten.
    while (deep.count(u'/') < 5) {
        deep += "/level";
    }
    const QStringList names = {"Documents", "Scenarios", "Campaign 1944", "Normandy", "Final"};
    deep += "/" + names.join(u'/');
    ASSERT_TRUE(QDir().mkpath(deep));
    // Fails if the temporary folder itself lies deeper than five levels, as the measurement would
    // then be for another indent.
    ASSERT_EQ(deep.count(u'/'), 10);
    QDir::setCurrent(deep);
    for (FileDialog* d : {open(), save()}) {
        SCOPED_TRACE(d->objectName().toStdString());
        DirList* list = d->Dir1();
        const int room = list->viewport()->width();
        for (const QString& name : names) {
            const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            EXPECT_EQ(found[0]->toolTip(), name);
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.rect = list->visualItemRect(found[0]);
            // Without an icon size set on the list, 16 by 16 is assumed, so that the icon's room
            // is counted in the width.
            option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
            option.features |= QStyleOptionViewItem::HasDecoration;
            // Asks the delegate how wide the whole entry wants to be. If that is more than the
            // viewport has, the name would be cut.
            const int needs =
                list->itemDelegate()->sizeHint(option, list->indexFromItem(found[0])).width();
            EXPECT_LE(needs, room) << name.toStdString() << " is cut";
        }
        QTest::mouseClick(control<QPushButton>(d, "CancelButton"), Qt::LeftButton);
    }
}

TEST_F(Dialogs, TheDriveListFollowsThePathOutOfAMountPoint) {
    FileDialog* d = open();
    EXPECT_EQ(d->Drive1()->drive(), home);  // the test's drive for its temporary folder
    // "/" lies outside the home drive, so the drive list has to change although nobody touched it.
    openDirectory(d, "/");
    EXPECT_EQ(d->Dir1()->path(), "/");
    EXPECT_EQ(d->Drive1()->drive(), "/");
    expectAgreement(d);
}

TEST_F(Dialogs, AFolderThatCannotBeEnteredOrReadSaysSoInTheFileList) {
    FileDialog* d = open();
    QDir(home).mkdir("gone");
    // Leaving the folder and coming back makes the list read it again, so that "gone" gets an
    // entry.
    d->Dir1()->setPath(home + "/sub1");
    d->Dir1()->setPath(home);  // listed again, with "gone"
    // Removed behind the dialog's back: the entry is still listed, and opening it must fail with a
    // reason while the list stays at home.
    QDir(home).rmdir("gone");
    openDirectory(d, home + "/gone");
    EXPECT_EQ(d->Dir1()->path(), home);
    EXPECT_EQ(d->File1()->problem(), "\"gone\" cannot be opened: No such file or directory.");
    EXPECT_EQ(d->File1()->accessibleDescription(), d->File1()->problem());

    // A folder that may be entered but not read: as another user when the test runs as root.
    QDir(home).mkdir("locked");
    const QByteArray locked = QFile::encodeName(home + "/locked");
    // 0311 leaves out the read bit for everybody but keeps the execute bit, so the folder can be
    // entered but not listed.
    ASSERT_EQ(::chmod(locked.constData(), 0311), 0);
    // The other user has to pass through home to reach the folder, which needs the execute bit for
    // others.
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0711), 0);
    d->Dir1()->setPath(home + "/sub1");
    d->Dir1()->setPath(home);
    const bool root = ::geteuid() == 0;
    // Root is not held back by permission bits, so the reading has to happen under another user.
    // Only the effective id changes, which is why it can be set back to 0 afterwards.
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    openDirectory(d, home + "/locked");
    // The rights come back right after the click, before the checks and the cleaning up that need
    // them.
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    EXPECT_EQ(d->Dir1()->path(), home + "/locked");
    EXPECT_EQ(d->File1()->count(), 0);
    EXPECT_EQ(d->File1()->problem(), "This folder cannot be read: Permission denied.");
    ::chmod(locked.constData(), 0755);
}

TEST_F(Dialogs, EnterOnAFolderOpensItAndSavesNothing) {
    for (FileDialog* d : {open(), save()}) {
        SCOPED_TRACE(d->objectName().toStdString());
        ASSERT_TRUE(makeActive(d));
        DirList* list = d->Dir1();
        list->setFocus(Qt::TabFocusReason);
        const QList<QListWidgetItem*> sub1 = list->findItems("sub1", Qt::MatchExactly);
        ASSERT_EQ(sub1.size(), 1);
        list->setCurrentItem(sub1[0]);
        // In the Save dialog OK is the default button, so a Return that the folder list did not
        // keep for itself would write a file.
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(d->Dir1()->path(), home + "/sub1");
        EXPECT_TRUE(d->isVisible()) << "Enter on a folder pressed OK";
        expectAgreement(d);
        QTest::mouseClick(control<QPushButton>(d, "CancelButton"), Qt::LeftButton);
    }
    // Looks in the folder where the dialog started and in the one just opened, as a wrongly
    // triggered save could land in either.
    EXPECT_FALSE(QFile::exists(home + "/FRNTLINE.DAT"));
    EXPECT_FALSE(QFile::exists(home + "/sub1/FRNTLINE.DAT"));
}

TEST_F(Dialogs, ASaveGoesIntoTheFolderChosenNotTheOneItStartedIn) {
    // Gives the table some points, so that the comparison below is made with real content.
    module().table.at(0, 0) = {10, 20, 1};
    module().table.at(0, 1) = {30, 40, 1};
    FileDialog* d = save();
    openDirectory(d, home + "/sub2");
    QTest::mouseClick(control<QPushButton>(d, "OKButton"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([] { return existingDialog1() == nullptr; })) << "the save did not end";
    EXPECT_EQ(readFile(home + "/sub2/FRNTLINE.DAT"), encoded(module().table));
    EXPECT_FALSE(QFile::exists(home + "/FRNTLINE.DAT"));
}

TEST_F(Dialogs, MountPointsThatShareAPrefixGiveTheirOwnDrive) {
    // Drives at home/usb and home/usb2: a path in usb2 is on usb2, not on usb.
    for (const char* name : {"usb", "usb2", "usb2/inner", "usbx"}) {
        ASSERT_TRUE(QDir(home).mkpath(name));
    }
    // As text, usb is the beginning of both usb2 and usbx, so a plain prefix test would put all of
    // them on the usb drive. A root may match only where a folder name ends.
    class PrefixDrives : public DriveSource {
      public:
        explicit PrefixDrives(QString home) : m_home(std::move(home)) {}
        QStringList roots() const override { return {"/", m_home + "/usb", m_home + "/usb2"}; }
        bool isReady(const QString&) const override { return true; }

      private:
        QString m_home;
    };
    // Replaces the fixture's drives before the dialog opens, so that its drive list is filled from
    // these roots.
    DriveSource::install(std::make_unique<PrefixDrives>(home));
    const struct {
        const char* folder;
        QString drive;
    } cases[] = {
        {"usb", home + "/usb"},
        {"usb2", home + "/usb2"},
        {"usb2/inner", home + "/usb2"},
        {"usbx", "/"},
    };
    FileDialog* d = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(d->Dir1()->setPath(home + "/" + c.folder));
        // Checks the drive list in the dialog, and the next line the lookup itself, so a failure
        // shows which of the two is wrong. usbx is on neither mount and falls back to "/".
        EXPECT_EQ(d->Drive1()->drive(), c.drive);
        EXPECT_EQ(DriveSource::current().driveOf(home + "/" + c.folder), c.drive);
    }
}
