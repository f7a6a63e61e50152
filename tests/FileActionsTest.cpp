/*
 * Drives the editor's open and save dialogs with synthetic clicks and keys, then checks the table,
 * the line on show, the message boxes and the bytes on disk. Each test writes its files into a
 * temporary folder, opens a dialog through the form's button, picks or types a name and presses
 * OK. The table and the current line live in the shared module, so tests set them directly and
 * read them back after the dialog has acted. Objects that answer questions or catch message boxes
 * have to exist before the click that raises the box. Failed loads get a fixture of their own,
 * which compares everything with a state taken beforehand.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "GuiTestSupport.h"
#include "RawRecord.h"
#include "TestWorkbench.h"
#include "dialogs/DirList.h"
#include "dialogs/FileActions.h"
#include "dialogs/FileDialog.h"
#include "dialogs/FileList.h"
#include "editor/Form1.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/Module1.h"

namespace {

QByteArray recordArea(const FrontLineTable& table) {
    return encoded(table);
}

// The helpers act on live widgets, looked up by name under the form or the dialog. They report no
// result of the load or save, so a test checks that itself.
class FileActions : public EditorInTempDir {
  protected:
    QStringList entries() const { return entriesOf(home); }

    // Open, as a user who lets go of any unsaved work when asked.
    FileDialog* openDialog() {
        // Lives until this helper returns, so it covers the question raised by the click below but
        // none that comes later.
        UnsavedWorkAnswer discard("discard");
        // The click's handler runs inside this call, so the dialog can be looked up on the next
        // line. That works because showing the dialog does not block.
        QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
        return existingDialog();
    }
    FileDialog* saveDialog() {
        QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
        return existingDialog1();
    }
    static void select(FileDialog* d, const QString& name) {
        const QList<QListWidgetItem*> found = d->File1()->findItems(name, Qt::MatchExactly);
        // An ASSERT leaves just this helper, not the test. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they don't go on with nothing selected.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // An item view takes its mouse events on the viewport, and visualItemRect gives viewport
        // coordinates, so the click must go there and not to the list widget.
        QTest::mouseClick(d->File1()->viewport(), Qt::LeftButton, {},
                          d->File1()->visualItemRect(found.first()).center());
    }
    static void pressOk(FileDialog* d) {
        QTest::mouseClick(control<QPushButton>(d, "OKButton"), Qt::LeftButton);
    }
    // Opens the file through the open dialog, as a user would.
    void load(const QString& name) {
        FileDialog* d = openDialog();
        ASSERT_NO_FATAL_FAILURE(select(d, name));
        pressOk(d);
    }
    // Answers no question by itself: a test that saves over a file it did not load sets up a
    // "replace" answer first.
    void saveAs(const QString& name) {
        FileDialog* d = saveDialog();
        d->Text1()->setText(name);
        pressOk(d);
    }
    // Takes a row counted from 0 and reads the widget, not the table, so it also sees text that
    // has been typed but not stored.
    QString gridX(int row) { return control<QLineEdit>(form, QString("x(%1)").arg(row))->text(); }
    // What every OK of the open dialog ends with.
    void expectClosingSteps() {
        // The dialog may go away only after the click has returned, so its absence is waited for
        // and not checked at once.
        EXPECT_TRUE(waitUntil([] { return existingDialog() == nullptr; }));
        EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "1");
        EXPECT_EQ(form->focusWidget(), control<QComboBox>(form, "Combo1"));
        EXPECT_EQ(module().currentLine, 1);
    }
};

FrontLineTable sample() {
    FrontLineTable t;
    t.at(0, 0) = {10, 20, 1};
    t.at(0, 1) = {30, 40, 0};
    t.at(2, 0) = {-99, 999, 1};
    return t;
}

}  // namespace

TEST_F(FileActions, OpenReadsTheSelectedFileAndShowsLineOne) {
    write("FRNTLINE.DAT", recordArea(sample()));
    // If the typed name were opened, these zeros would be read in place of the sample and the
    // point checks below would fail.
    write("other.dat", QByteArray(12000, '\0'));
    module().table.at(0, 5) = {7, 7, 1};  // a load replaces the lines whole
    FileDialog* d = openDialog();
    ASSERT_NO_FATAL_FAILURE(select(d, "FRNTLINE.DAT"));
    d->Text1()->setText("other.dat");  // a typed name is never opened
    pressOk(d);
    expectClosingSteps();
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{10, 20, 1}));
    EXPECT_EQ(module().table.at(0, 5), FrontPoint{});
    EXPECT_EQ(module().table.at(2, 0), (FrontPoint{-99, 999, 1}));
    EXPECT_EQ(gridX(0), "10");
    EXPECT_EQ(gridX(1), "30");
    EXPECT_EQ(gridX(2), "");
}

// Builds records byte by byte to pin how the reader rounds x, which paint values count as visible,
// and where it stops in a line.
TEST_F(FileActions, CraftedFilesLoadAsTheReaderTakesThem) {
    QByteArray area = recordArea(FrontLineTable{});
    const auto point = [](int fileX, int fileY, int paint, int paintHigh = 0) {
        // Noise in every byte the reader ignores.
        return RawRecord{0,          qint16(fileX), 0x7777,        qint16(fileY),
                         0x77777777, 0x77777777,    qint16(paint), qint16(paintHigh)}
            .bytes();
    };
    putRecord(area, 0, 0, point(-638, -7040, 1, 1));  // paint 65537: visible
    // Paint 2 here and 256 in the next record are not zero and yet load as hidden, so a plain test
    // for non-zero would be wrong.
    putRecord(area, 0, 1, point(-634, -7040, 2));
    putRecord(area, 0, 2, point(-630, -7040, 256));
    QByteArray end(20, '\x13');
    // The two 0xff bytes alone make this the end of the line; the other 18 bytes may hold
    // anything.
    end[0] = end[1] = char(0xff);
    putRecord(area, 0, 3, end);                   // an end record with garbage behind
    putRecord(area, 0, 4, point(1000, 1000, 1));  // behind the end: never read
    // The file is 20000 bytes long. What follows the first 12000 must not disturb the load.
    write("crafted.dat", area + QByteArray(8000, '\x55'));
    ASSERT_NO_FATAL_FAILURE(load("crafted.dat"));
    expectClosingSteps();
    // The three x values fit (fileX + 640) / 4 with halves going to the even number: -638 gives
    // 0.5 and so 0, -634 gives 1.5 and so 2, -630 gives 2.5 and so 2. Rounding halves up would
    // give 1, 2 and 3.
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{0, 0, 1}));
    EXPECT_EQ(module().table.at(0, 1), (FrontPoint{2, 0, 0}));
    EXPECT_EQ(module().table.at(0, 2), (FrontPoint{2, 0, 0}));
    EXPECT_EQ(module().table.at(0, 3), FrontPoint{});
    EXPECT_EQ(module().table.at(0, 4), FrontPoint{});
    EXPECT_EQ(gridX(0), "");  // (0, 0) shows as a blank row
    EXPECT_EQ(gridX(1), "2");
}

TEST_F(FileActions, NoFileNameGivesTheMessageAndStillShowsLineOne) {
    write("FRNTLINE.DAT", recordArea(sample()));
    module().table.at(0, 0) = {5, 6, 0};
    const FrontLineTable before = module().table;
    MessageBoxCatcher boxes;
    FileDialog* d = openDialog();
    ASSERT_NO_FATAL_FAILURE(select(d, "FRNTLINE.DAT"));
    // A file is still selected in the list; the empty text alone brings the message.
    d->Text1()->clear();
    pressOk(d);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "No file name");
    EXPECT_EQ(boxes.seen[0].title, "Error");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.seen[0].buttons, 1);
    expectClosingSteps();
    EXPECT_EQ(module().table, before);
    EXPECT_EQ(gridX(0), "5");

    FileDialog* s = saveDialog();
    s->Text1()->clear();
    pressOk(s);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].text, "No file name");
    EXPECT_EQ(s->ProgressBar1()->maximum(), 206000);
    EXPECT_TRUE(s->isVisible());  // the save dialog stays open
    // Listing the folder shows that the refused save left no file under some other name.
    EXPECT_EQ(entries(), QStringList{"FRNTLINE.DAT"});
}

// What a failed load must leave alone: the table, the line shown, the selector, and the rows
// typed into the grid but not committed.
class FailedLoad : public FileActions {
  protected:
    FrontLineTable before;

    // The order matters: the base class makes the form first, and the typed texts come last
    // because ShowLine would overwrite them. The copy of the table is taken without the typed row,
    // so a row that slips into the table during a failed load is noticed.
    void SetUp() override {
        FileActions::SetUp();
        module().table = sample();
        before = module().table;
        control<QComboBox>(form, "Combo1")->setCurrentIndex(2);
        module().currentLine = 3;
        form->ShowLine(3);
        control<QLineEdit>(form, "x(1)")->setText("100");  // typed, not committed
        control<QLineEdit>(form, "y(1)")->setText("200");
    }
    // Uses EXPECT throughout, so one run reports everything that changed, with the case's name in
    // the trace.
    void expectEverythingKept(const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(module().table, before);
        EXPECT_EQ(module().currentLine, 3);
        EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "3");
        EXPECT_EQ(gridX(0), "-99");
        EXPECT_EQ(gridX(1), "100");
        EXPECT_EQ(control<QLineEdit>(form, "y(1)")->text(), "200");
    }
};

TEST_F(FailedLoad, KeepsTheDialogTheTableAndTheTypedRows) {
    const struct {
        const char* name;
        const char* reason;
        // Runs after the file has been listed and selected, so that the disk no longer agrees with
        // the dialog when OK is pressed. It is empty for the case without a name and must not be
        // called there, as an empty std::function throws.
        std::function<void(const QString& file)> afterListing;
    } cases[] = {
        {nullptr, "No file is selected", {}},
        {"gone.dat", "No such file", [](const QString& f) { QFile::remove(f); }},
        {"shrunk.dat", "holds 100 bytes", [](const QString& f) { QFile::resize(f, 100); }},
        {"turned.dat", "is a directory",
         [](const QString& f) {
             QFile::remove(f);
             QDir().mkdir(f);
         }},
        {"piped.dat", "is not a regular file",
         [](const QString& f) {
             // The name has to be free, since mkfifo fails on an existing path. A plain blocking
             // open of a pipe without a writer would wait, so this case also shows that the load
             // comes back.
             QFile::remove(f);
             ::mkfifo(QFile::encodeName(f).constData(), 0600);
         }},
    };
    for (const auto& c : cases) {
        const std::string what = c.name ? c.name : "no file selected";
        if (c.name) {
            // A complete, valid file: without the change made after listing it would load, so the
            // failure comes from that change.
            write(c.name, recordArea(FrontLineTable{}));
        }
        // A fresh catcher for each case keeps the count of boxes at one.
        MessageBoxCatcher boxes;
        FileDialog* d = openDialog();
        if (c.name) {
            ASSERT_NO_FATAL_FAILURE(select(d, c.name));
            c.afterListing(path(c.name));
        }
        const QString typed = d->Text1()->text();
        pressOk(d);
        ASSERT_EQ(boxes.seen.size(), 1u) << c.reason;
        EXPECT_EQ(boxes.seen[0].title, "Error");
        EXPECT_TRUE(boxes.seen[0].text.contains(c.reason)) << boxes.seen[0].text.toStdString();
        // The message names the full path of the chosen file, or the folder when nothing was
        // selected.
        EXPECT_TRUE(boxes.seen[0].text.contains(c.name ? path(c.name) : home));
        // The dialog stays as the user left it, to choose again.
        EXPECT_EQ(existingDialog(), d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->Dir1()->path(), home);
        EXPECT_EQ(d->Text1()->text(), typed);
        EXPECT_EQ(d->File1()->selectedName(), c.name ? QString(c.name) : QString());
        expectEverythingKept(what);
        d->close();
        // The next round looks the dialog up again and must not find this one.
        waitUntil([] { return existingDialog() == nullptr; });
    }
}

TEST_F(FailedLoad, EnterThreeTimesFromTheGridKeepsTheTypedRow) {
    // The file is there to be listed but is not selected, so pressing Enter on OK has nothing to
    // load.
    write("FRNTLINE.DAT", recordArea(FrontLineTable{}));
    auto* x1 = control<QLineEdit>(form, "x(1)");
    x1->setFocus();
    MessageBoxCatcher boxes;               // the third Enter: it dismisses the box
    UnsavedWorkAnswer discard("discard");  // the typed row makes Open ask first
    QTest::keyClick(x1, Qt::Key_Return);   // Open, the editor's default
    FileDialog* d = existingDialog();
    ASSERT_NE(d, nullptr);
    // QApplication::focusWidget() follows the active window. Without this the next key could go to
    // the editor, or to a null pointer.
    ASSERT_TRUE(makeActive(d));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the focused OK
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("No file is selected"));
    EXPECT_TRUE(d->isVisible());
    expectEverythingKept("Enter, Enter, Enter");
}

TEST_F(FileActions, ATextOfBlanksIsANameNotAnEmptyOne) {
    write("FRNTLINE.DAT", recordArea(sample()));
    MessageBoxCatcher boxes;
    FileDialog* d = openDialog();
    ASSERT_NO_FATAL_FAILURE(select(d, "FRNTLINE.DAT"));
    d->Text1()->setText("   ");
    pressOk(d);  // the selected file is read
    expectClosingSteps();
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{10, 20, 1}));

    FileDialog* s = saveDialog();
    s->Text1()->setText("  ");
    pressOk(s);  // a file named by the blanks is written
    // The streamed text is evaluated only when the check fails, that is when there is a box, so
    // front() is not called on an empty list.
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front().text.toStdString();
    EXPECT_EQ(read("  "), recordArea(sample()));
    EXPECT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
}

TEST_F(FileActions, EditsNotYetInTheTableAreTintedUntilStoredOrReplaced) {
    write("FRNTLINE.DAT", recordArea(sample()));
    ASSERT_NO_FATAL_FAILURE(load("FRNTLINE.DAT"));
    auto* x0 = control<QLineEdit>(form, "x(0)");
    auto* y0 = control<QLineEdit>(form, "y(0)");
    auto* paint1 = control<QCheckBox>(form, "paint(1)");
    const QColor plain = form->palette().color(QPalette::Base);
    // Compares with the form's own base colour, so the test does not depend on which colour the
    // tint has.
    const auto tinted = [&](QWidget* w) { return w->palette().color(QPalette::Base) != plain; };
    EXPECT_FALSE(tinted(x0) || tinted(y0) || tinted(paint1));

    x0->setFocus();
    // setFocus() selects nothing, so Backspace takes one character off the end and not the whole
    // text.
    QTest::keyClick(x0, Qt::Key_Backspace);  // "10" becomes "1"
    EXPECT_TRUE(tinted(x0));
    EXPECT_FALSE(tinted(y0));
    QTest::keyClick(x0, Qt::Key_0);  // back to what the table holds
    // The tint depends on the difference from the table, not on whether the field was touched.
    EXPECT_FALSE(tinted(x0));
    QTest::keyClick(x0, Qt::Key_1);
    QTest::mouseClick(paint1, Qt::LeftButton);
    EXPECT_TRUE(tinted(x0));
    EXPECT_TRUE(tinted(paint1));

    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);  // stored
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{101, 20, 1}));
    EXPECT_FALSE(tinted(x0) || tinted(paint1));

    x0->setFocus();
    // The table now holds 101, so "10" counts as an edit. The load below brings 10 into the table:
    // the text is the same as before, and the tint goes because the table has changed.
    QTest::keyClick(x0, Qt::Key_Backspace);
    EXPECT_TRUE(tinted(x0));
    ASSERT_NO_FATAL_FAILURE(load("FRNTLINE.DAT"));  // replaced by the file's line 1
    EXPECT_EQ(gridX(0), "10");
    EXPECT_FALSE(tinted(x0));
}

TEST_F(FileActions, SaveStoresTheTypedRowsFirstAndShowsItsProgress) {
    module().table = sample();
    control<QComboBox>(form, "Combo1")->setCurrentIndex(0);
    module().currentLine = 1;
    form->ShowLine(1);
    control<QLineEdit>(form, "x(2)")->setText("123");  // typed, not stored
    control<QLineEdit>(form, "y(2)")->setText("4");

    FileDialog* d = saveDialog();
    EXPECT_EQ(d->Text1()->text(), "FRNTLINE.DAT");
    // Attached after the dialog exists and before OK, so it records the save's steps from the
    // first one. It keeps its list even when the dialog and its bar are gone.
    QSignalSpy values(d->ProgressBar1(), &QProgressBar::valueChanged);
    pressOk(d);
    EXPECT_TRUE(waitUntil([] { return existingDialog1() == nullptr; }));
    FrontLineTable expected = sample();
    // The paint box of row 2 was not touched, so the new point is hidden.
    expected.at(0, 2) = {123, 4, 0};
    EXPECT_EQ(module().table, expected);
    EXPECT_EQ(read("FRNTLINE.DAT"), recordArea(expected));
    // One step for each 20-byte record: 20 lines of 30 records make 600. The values run 1 + 20 *
    // n, from 21 after the first record to 12001 after the last.
    ASSERT_EQ(values.size(), 600);
    EXPECT_EQ(values.first().first().toInt(), 21);
    EXPECT_EQ(values.last().first().toInt(), 12001);
    EXPECT_FALSE(control<QLineEdit>(form, "x(2)")->property("uncommitted").toBool());

    // A row that cannot be stored stops the save with the commit's message: nothing is
    // written, and the dialog stays open to try again.
    control<QLineEdit>(form, "y(2)")->setText("abc");
    MessageBoxCatcher boxes;
    FileDialog* again = saveDialog();
    // A new name, so that even a partly written file would show up in the folder listing below.
    again->Text1()->setText("other.dat");
    pressOk(again);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.startsWith("Row 03: Y \"abc\" is not a number"))
        << boxes.seen[0].text.toStdString();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(module().table, expected);
    EXPECT_EQ(entries(), QStringList{"FRNTLINE.DAT"});
}

TEST_F(FileActions, ASaveOverALongerFileKeepsItsTail) {
    QByteArray old(20000, '\x61');
    write("FRNTLINE.DAT", old);
    module().table = sample();
    UnsavedWorkAnswer replace("replace", "replaceFile");  // a file this run did not load
    saveAs("FRNTLINE.DAT");
    // Saving over a file that was not loaded asks exactly once.
    EXPECT_EQ(replace.asked.size(), 1u);
    const QByteArray now = read("FRNTLINE.DAT");
    ASSERT_EQ(now.size(), 20000);
    EXPECT_EQ(now.left(12000), recordArea(sample()));
    // The record area replaces the first 12000 bytes, and the 8000 behind it stay as they were.
    EXPECT_EQ(now.mid(12000), old.mid(12000));
}

// Covers a point that cannot be stored, a target that is a directory and a target in a folder that
// does not exist. All three must leave the existing file and the folder listing unchanged.
TEST_F(FileActions, ARefusedSaveKeepsTheDialogOpenAndTheDiskAsItWas) {
    QDir(home).mkdir("folder.dat");
    write("FRNTLINE.DAT", QByteArray(12000, '\x01'));
    const struct {
        const char* name;
        FrontPoint point;
        const char* reason;
    } cases[] = {
        {"FRNTLINE.DAT", {8192, 1, 1}, "Line 1, point 01: X 8192 is outside -8032 to 8191"},
        {"folder.dat", {1, 1, 1}, "is a directory"},
        {"missing/x.dat", {1, 1, 1}, "could not be"},
    };
    for (const auto& c : cases) {
        // Set straight in the table, since the value has to reach the save itself. 8192 is one
        // above the highest x allowed.
        module().table.at(0, 0) = c.point;
        UnsavedWorkAnswer replace("replace", "replaceFile");  // FRNTLINE.DAT was not loaded
        MessageBoxCatcher boxes;
        FileDialog* d = saveDialog();
        d->Text1()->setText(c.name);
        pressOk(d);
        ASSERT_EQ(boxes.seen.size(), 1u) << c.name;
        EXPECT_EQ(boxes.seen[0].title, "Error");
        EXPECT_TRUE(boxes.seen[0].text.contains(c.reason)) << boxes.seen[0].text.toStdString();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(read("FRNTLINE.DAT"), QByteArray(12000, '\x01'));
        EXPECT_EQ(entries(), (QStringList{"FRNTLINE.DAT", "folder.dat"}));
        d->close();
        waitUntil([] { return existingDialog1() == nullptr; });
    }
}

TEST_F(FileActions, ASaveCutShortShowsWhyAndEmptiesTheBar) {
    write("FRNTLINE.DAT", QByteArray(15000, '\x01'));
    module().table = sample();
    FileDialog* d = saveDialog();
    QSignalSpy values(d->ProgressBar1(), &QProgressBar::valueChanged);
    UnsavedWorkAnswer replace("replace", "replaceFile");  // a file this run did not load
    MessageBoxCatcher boxes;
    {
        // The limit ends with this block, so just the save runs under it and the checks below do
        // not.
        const ScopedFileSizeLimit limit(4000);  // no file of this process beyond 4000 bytes
        pressOk(d);
    }

    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("File too large")) << boxes.seen[0].text.toStdString();
    EXPECT_TRUE(boxes.seen[0].text.contains("Nothing was saved"));
    // The next line reads the last value but one, so there must be at least two.
    ASSERT_GE(values.size(), 2);
    // 200 records of 20 bytes fill the 4000 allowed, and 1 + 200 * 20 is 4001. The last signal
    // after it is the bar going back to 0.
    EXPECT_EQ(values.at(values.size() - 2).first().toInt(), 4001);  // what reached the disk
    EXPECT_EQ(d->ProgressBar1()->value(), 0);
    // All 15000 old bytes are there although 4000 new ones were written, and the listing shows no
    // leftover file.
    EXPECT_EQ(read("FRNTLINE.DAT"), QByteArray(15000, '\x01'));
    EXPECT_EQ(entries(), QStringList{"FRNTLINE.DAT"});
    EXPECT_TRUE(d->isVisible());
}

TEST_F(FileActions, EditSwitchSaveAndOpenAgain) {
    write("FRNTLINE.DAT", recordArea(sample()));
    ASSERT_NO_FATAL_FAILURE(load("FRNTLINE.DAT"));
    expectClosingSteps();
    auto* x1 = control<QLineEdit>(form, "x(1)");
    auto* y1 = control<QLineEdit>(form, "y(1)");
    x1->setFocus();
    x1->selectAll();
    QTest::keyClicks(x1, "77");
    y1->setFocus();
    y1->selectAll();
    QTest::keyClicks(y1, "88");
    control<QComboBox>(form, "Combo1")->setFocus();
    QTest::keyClick(control<QComboBox>(form, "Combo1"), Qt::Key_Down);  // line 2
    QTest::keyClick(control<QComboBox>(form, "Combo1"), Qt::Key_Tab);
    EXPECT_EQ(module().currentLine, 2);
    // No answer about replacing is set up here, as this file was loaded earlier in the test.
    saveAs("FRNTLINE.DAT");

    // Empties the table so that what is checked below can have come only from the saved file.
    module().table = FrontLineTable{};
    ASSERT_NO_FATAL_FAILURE(load("FRNTLINE.DAT"));
    expectClosingSteps();
    EXPECT_EQ(gridX(0), "10");
    EXPECT_EQ(gridX(1), "77");
    EXPECT_EQ(control<QLineEdit>(form, "y(1)")->text(), "88");
    EXPECT_EQ(module().table.at(2, 0), (FrontPoint{-99, 999, 1}));
}

TEST_F(FileActions, BytesOfAnotherKindLoadByTheReadersRuleAndAreSaidToBeNoFrontLineFile) {
    // Longer than the record area, so it is the content and not the length that gives it away.
    const QByteArray noise = noiseBytes(12345);
    QImage photo(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            // The product of x and y gives fine detail that compresses badly. The picture must not
            // come out shorter than the record area, or the load would refuse it instead of
            // reporting a finding.
            photo.setPixel(x, y, qRgb(x % 256, (x * y) % 256, y % 256));
        }
    }
    ASSERT_TRUE(photo.save(path("PHOTO.DAT"), "JPEG"));
    write("NOISE.DAT", noise);
    write("LINES.DAT", recordArea(sample()));
    const struct {
        const char* name;
        bool said;
    } cases[] = {{"NOISE.DAT", true}, {"PHOTO.DAT", true}, {"LINES.DAT", false}};
    // The real front-line file comes last, so it also shows that the finding from the file before
    // it does not linger.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsavedWorkAnswer discard("discard");
        ASSERT_TRUE(LoadFrontLineFileNamed(form, session(), path(c.name)));
        const std::vector<CheckFinding>& found = session().findings();
        const auto said = std::find_if(found.begin(), found.end(), [](const CheckFinding& f) {
            return f.kind == CheckFinding::Kind::NotFrontLines;
        });
        // Checks both directions, and makes sure that the iterator is valid before it is used
        // below.
        ASSERT_EQ(said != found.end(), c.said);
        if (c.said) {
            EXPECT_EQ(said->severity, CheckFinding::Severity::Error);
            EXPECT_TRUE(said->text.startsWith(QStringLiteral("\"%1\" does not look like a "
                                                             "front-line file: ")
                                                  .arg(c.name)))
                << said->text.toStdString();
            EXPECT_TRUE(said->text.contains(" of the ")) << said->text.toStdString();
        }
    }
}
