/*
 * Types and pastes unusable text into the editor's coordinate fields through key events, then
 * checks both what the fields show and what the session's table holds. The fixture finds fields by
 * axis and row and types into them. A refused row must leave the table and the current line alone,
 * while a corrected or shortened one must reach the table.
 */
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "GuiTestSupport.h"
#include "TestWorkbench.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"

namespace {

class HostileInput : public EditorTest {
  protected:
    QLineEdit* field(const char* axis, int row) {
        return control<QLineEdit>(form, QString("%1(%2)").arg(axis).arg(row));
    }
    // Empties the field by key first, so text left by an earlier case is gone and an empty text
    // leaves an empty field. Going through keys rather than setText lets the field's own length
    // limit act.
    void type(QLineEdit* f, const QString& text) {
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(f, c.toLatin1());
            } else {  // Qt Test types ASCII only; send what a keyboard layout would
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(f, &press);
            }
        }
    }
};

}  // namespace

TEST_F(HostileInput, TextsThatAreNoNumbersAreRefusedAndNothingIsLost) {
    // Line 4 holds a point; the switches below try to leave it with a bad row typed in.
    Windows::session().module().table.at(3, 0) = {11, 22, 1};
    control<QComboBox>(form, "Combo1")->setCurrentIndex(3);
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    ASSERT_EQ(field("x", 0)->text(), "11");
    const FrontLineTable before = Windows::session().module().table;

    // Either half can spoil a row: "12345" is cut to a valid 123, so there the y of "x" causes the
    // refusal.
    const struct {
        QString x, y;
        const char* shown;  // what x holds after typing, the limit applied
    } cases[] = {
        {"abc", "1", "abc"},
        {"   ", "1", "   "},
        {"1e9", "1", "1e9"},
        {"-", "1", "-"},
        {".", "1", "."},
        {"5", "", "5"},
        {"5", " ", "5"},
        {"+-1", "2", "+-1"},
        {"1..", "2", "1.."},
        {"12345", "x", "123"},
        {"\u00e9\u00e8", "2", "\u00e9\u00e8"},
    };
    for (const auto& c : cases) {
        // The message box took the activation; a window manager hands it back when it closes.
        ASSERT_TRUE(makeActive(form));
        type(field("x", 6), c.x);
        type(field("y", 6), c.y);
        // Must exist before the keys are sent: a modal box can hold up the key call until the
        // catcher's timer dismisses it. A new catcher for each case starts the count at zero.
        MessageBoxCatcher boxes;
        control<QComboBox>(form, "Combo1")->setFocus();
        QTest::keyClick(control<QComboBox>(form, "Combo1"), Qt::Key_Down);  // try line 5
        QTest::keyClick(control<QComboBox>(form, "Combo1"), Qt::Key_Tab);
        // Down and Tab together may bring up one box only. The message counts rows from 1, so
        // field row 6 is "Row 07".
        ASSERT_EQ(boxes.seen.size(), 1u) << c.x.toStdString() << "/" << c.y.toStdString();
        EXPECT_EQ(boxes.seen[0].title, "Error");
        EXPECT_TRUE(boxes.seen[0].text.startsWith("Row 07")) << boxes.seen[0].text.toStdString();
        EXPECT_EQ(Windows::session().module().table, before);
        EXPECT_EQ(Windows::session().module().currentLine, 4);
        EXPECT_EQ(control<QComboBox>(form, "Combo1")->currentText(), "4");
        EXPECT_EQ(field("x", 0)->text(), "11");
        // The refused text stays in its field for the user to correct.
        EXPECT_EQ(field("x", 6)->text(), QString(c.shown));
    }

    // Corrected, the row goes in and the switch happens.
    type(field("x", 6), "7");
    type(field("y", 6), "8");
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(Windows::session().module().table.at(3, 6), (FrontPoint{7, 8, 0}));
}

TEST_F(HostileInput, APastedLongStringIsCutToThreeCharacters) {
    QApplication::clipboard()->setText(QString(5000, u'9') + "\n\t<script>");
    QLineEdit* x = field("x", 2);
    x->setFocus();
    QTest::keyClick(x, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(x->text(), "999");
    // The second paste shortcut meets a field that is already full, and nothing may change.
    QTest::keyClick(x, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(x->text(), "999");
    type(field("y", 2), "-1");
    control<QComboBox>(form, "Combo1")->setCurrentIndex(0);
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(Windows::session().module().table.at(0, 2), (FrontPoint{999, -1, 0}));
}
