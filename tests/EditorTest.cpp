#include <functional>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "TestWorkbench.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"

namespace {

// Looks controls up by object name, where the grid rows are named with their index in brackets, 0
// to 28. The form and the module come from the base fixture, so every helper acts on the window of
// the running test.
class Editor : public EditorTest {
  protected:
    QLineEdit* x(int i) { return control<QLineEdit>(form, QStringLiteral("x(%1)").arg(i)); }
    QLineEdit* y(int i) { return control<QLineEdit>(form, QStringLiteral("y(%1)").arg(i)); }
    QCheckBox* paint(int i) { return control<QCheckBox>(form, QStringLiteral("paint(%1)").arg(i)); }
    QComboBox* combo() { return control<QComboBox>(form, "Combo1"); }
    QPushButton* button(const char* name) { return control<QPushButton>(form, name); }

    // Sends real key events instead of calling setText, so the three-character limit for typing
    // applies. The old text is deleted first, because a field that is already full would refuse
    // the new characters.
    void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Picks a line with the keyboard in the selector and then tabs out of it.
    void chooseLine(int n) {
        combo()->setFocus();
        QTest::keyClick(combo(), Qt::Key_Home);
        for (int i = 1; i < n; ++i) {
            QTest::keyClick(combo(), Qt::Key_Down);
        }
        QTest::keyClick(combo(), Qt::Key_Tab);
    }
};

}  // namespace

// Compares a sample of the controls, taken from each column of the grid and from the buttons, with
// exact pixel rectangles. A change to the layout, a font or a caption has to be matched here.
TEST_F(Editor, WindowAndControlsStandWhereTheLayoutPutsThem) {
    EXPECT_EQ(form->windowTitle(), "Korvane v1.00   (Build 0023)");
    EXPECT_EQ(form->size(), QSize(681, 425));
    const struct {
        const char* name;
        QRect pixels;
    } places[] = {
        {"cb_new", {584, 168, 81, 25}},    {"cb_exit", {584, 296, 81, 25}},
        {"Combo1", {112, 24, 49, 21}},     {"Check_ShowAll", {184, 24, 105, 33}},
        {"Label4", {16, 32, 97, 17}},      {"Label3", {424, 72, 161, 17}},
        {"x(0)", {56, 96, 41, 24}},        {"y(0)", {104, 96, 41, 24}},
        {"paint(9)", {176, 384, 17, 25}},  {"x(10)", {248, 96, 41, 24}},
        {"Label15", {224, 104, 17, 17}},   {"x(20)", {432, 96, 41, 24}},
        {"paint(28)", {552, 352, 17, 25}}, {"Label33", {408, 360, 17, 17}},
    };
    for (const auto& p : places) {
        QWidget* w = control<QWidget>(form, p.name);
        // Stops the test on a missing control, since the next line dereferences the pointer.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), p.pixels) << p.name;
    }
    const QString heading = "      X          Y      Visible";
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        EXPECT_EQ(control<QLabel>(form, name)->text(), heading);
        EXPECT_TRUE(control<QLabel>(form, name)->font().bold());
    }
    EXPECT_EQ(control<QLabel>(form, "Label4")->text(), "Frontline No.");
    EXPECT_EQ(control<QLabel>(form, "Label5")->text(), "01");
    EXPECT_EQ(control<QLabel>(form, "Label33")->text(), "29");
    EXPECT_DOUBLE_EQ(control<QLabel>(form, "Label4")->font().pointSizeF(), 9.75);
    EXPECT_DOUBLE_EQ(control<QCheckBox>(form, "Check_ShowAll")->font().pointSizeF(), 8.25);
    EXPECT_EQ(control<QCheckBox>(form, "Check_ShowAll")->text(), "Show all lines");
    EXPECT_EQ(control<QCheckBox>(form, "Check_ShowAll")->layoutDirection(), Qt::RightToLeft);
    const char* captions[][2] = {{"cb_new", "&New"},
                                 {"cb_open", "&Open"},
                                 {"cb_save", "&Save"},
                                 {"cb_refresh", "&Refresh"},
                                 {"cb_exit", "&Exit"}};
    for (auto [name, caption] : captions) {
        EXPECT_EQ(button(name)->text(), caption);
    }
    EXPECT_EQ(combo()->count(), 20);
    EXPECT_EQ(combo()->itemText(0), "1");
    EXPECT_EQ(combo()->itemText(19), "20");
    // Nothing is shown as chosen before the user picks a line, although the 20 items are already
    // there.
    EXPECT_EQ(combo()->currentText(), "");
    EXPECT_FALSE(combo()->isEditable());
    // The mask drops the vertical flags, so only the horizontal alignment is compared. The first Y
    // field is centred while the second is right-aligned.
    EXPECT_EQ(y(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(y(1)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    form->resize(900, 700);  // controls keep their places
    EXPECT_EQ(button("cb_new")->geometry(), QRect(584, 168, 81, 25));
}

// Expects 29 rows of three controls, seven further controls and x(0) once more, 95 names in all.
// The repeated x(0) checks that the order wraps round to the start.
TEST_F(Editor, TabOrderRunsThroughTheGridThenTheButtons) {
    QStringList expected;
    for (int i = 0; i < 29; ++i) {
        expected << QString("x(%1)").arg(i) << QString("y(%1)").arg(i)
                 << QString("paint(%1)").arg(i);
    }
    expected << "cb_new"
             << "cb_open"
             << "cb_save"
             << "cb_refresh"
             << "cb_exit"
             << "Combo1"
             << "Check_ShowAll"
             << "x(0)";
    // The focus must already be on x(0) when the test begins, because the first name is read
    // before any Tab is sent.
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        // Each Tab goes to whichever widget has the focus at that moment, so one wrong step shifts
        // all names after it in the comparison.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(Editor, TheLineChangesWhenTheSelectorLosesTheFocusNotWhenAnItemIsChosen) {
    module().table.at(2, 0) = {30, 33, 1};
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);
    QTest::keyClick(combo(), Qt::Key_Down);
    QTest::keyClick(combo(), Qt::Key_Down);
    EXPECT_EQ(combo()->currentText(), "3");
    EXPECT_EQ(module().currentLine, 0);
    EXPECT_EQ(x(0)->text(), "");

    QTest::keyClick(combo(), Qt::Key_Tab);
    EXPECT_EQ(module().currentLine, 3);
    EXPECT_EQ(x(0)->text(), "30");
    EXPECT_EQ(y(0)->text(), "33");
    EXPECT_TRUE(paint(0)->isChecked());
}

TEST_F(Editor, OpeningAndClosingTheDropDownSwitchesNothing) {
    module().table.at(3, 0) = {40, 44, 0};
    QAbstractItemView* list = combo()->view();
    // Opened by F4, Alt+Down or the mouse, the drop-down takes the focus to its list.
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(combo(), Qt::Key_F4); },
        [&] { QTest::keyClick(combo(), Qt::Key_Down, Qt::AltModifier); },
        [&] { QTest::mouseClick(combo(), Qt::LeftButton); },
    };
    int row = 3;
    for (const auto& open : ways) {
        SCOPED_TRACE(row);
        combo()->setFocus();
        // The focus has to have arrived before the drop-down opens; otherwise the pass would not
        // test the selector losing it to its own list.
        ASSERT_TRUE(waitUntil([&] { return combo()->hasFocus(); }));
        open();
        ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);  // chosen in the drop-down, which closes
        ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
        EXPECT_EQ(combo()->currentText(), QString::number(row + 1));
        EXPECT_EQ(module().currentLine, 0);  // chosen, not switched
        EXPECT_EQ(x(0)->text(), "");
        row = row == 3 ? 5 : 3;
    }
    EXPECT_EQ(combo()->currentText(), "4");

    // Opens and closes the list without choosing anything, which must leave the line alone as
    // well.
    combo()->showPopup();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    combo()->hidePopup();
    EXPECT_EQ(module().currentLine, 0);

    QTest::keyClick(combo(), Qt::Key_Tab);  // leaving the selector switches
    EXPECT_EQ(module().currentLine, 4);
    EXPECT_EQ(x(0)->text(), "40");
}

TEST_F(Editor, EditsAreKeptAcrossASwitchAwayAndBack) {
    chooseLine(3);
    typeInto(x(0), "10");
    typeInto(y(0), "20");
    chooseLine(4);
    EXPECT_EQ(x(0)->text(), "");
    chooseLine(3);
    EXPECT_EQ(x(0)->text(), "10");
    EXPECT_EQ(y(0)->text(), "20");
    // The last value is the Visible mark, 0 here because the check box was never ticked.
    EXPECT_EQ(module().table.at(2, 0), (FrontPoint{10, 20, 0}));

    // Refresh commits the current line and fills the fields from the stored numbers, so "007"
    // comes back as "7" while the line stays 3.
    typeInto(x(1), "007");
    typeInto(y(1), "-5");
    QTest::mouseClick(button("cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(x(1)->text(), "7");
    EXPECT_EQ(module().currentLine, 3);
}

// The limit holds for typing and pasting but not for setText, so a stored value such as -8032 is
// shown in full. Such a longer text can still be shortened by the user, just not extended.
TEST_F(Editor, TheUserTypesAtMostThreeCharactersWhileProgramTextsStayWhole) {
    typeInto(x(0), "12345");
    EXPECT_EQ(x(0)->text(), "123");

    x(1)->setText("-8032");
    EXPECT_EQ(x(1)->text(), "-8032");
    x(1)->setFocus();
    // Puts the cursor at the end with nothing selected, so the 9 cannot replace a selection and
    // has to be refused for lack of room.
    x(1)->end(false);
    QTest::keyClicks(x(1), "9");
    EXPECT_EQ(x(1)->text(), "-8032");
    QTest::keyClick(x(1), Qt::Key_Backspace);
    EXPECT_EQ(x(1)->text(), "-803");

    QApplication::clipboard()->setText("98765");
    // One character leaves room for two, so pasting 98765 adds only "98". With everything selected
    // the whole field is free and the paste keeps "987".
    typeInto(y(2), "4");
    QTest::keyClick(y(2), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(y(2)->text(), "498");
    y(2)->selectAll();
    QTest::keyClick(y(2), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(y(2)->text(), "987");
}

TEST_F(Editor, AcceleratorsPressTheirButtonsAndMoveTheFocus) {
    QSignalSpy refreshed(button("cb_refresh"), &QPushButton::clicked);
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);  // line 1
    QTest::keyClick(form, Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return refreshed.count() == 1; }));
    EXPECT_EQ(QApplication::focusWidget(), button("cb_refresh"))
        << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(module().currentLine, 1);

    for (const char* name : {"cb_new", "cb_open", "cb_save", "cb_exit"}) {
        EXPECT_FALSE(button(name)->shortcut().isEmpty()) << name;
    }
    QSignalSpy pressedNew(button("cb_new"), &QPushButton::clicked);
    QTest::keyClick(form, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return pressedNew.count() == 1; }));
}

// Return in a text field, a check box or the selector clicks Open, one click for each of the three
// widgets. When Refresh has the focus, Enter clicks Refresh instead and the count for Open stays
// at 3.
TEST_F(Editor, EnterPressesOpenUnlessAButtonHasTheFocus) {
    QSignalSpy opened(button("cb_open"), &QPushButton::clicked);
    QSignalSpy refreshed(button("cb_refresh"), &QPushButton::clicked);
    for (QWidget* w : std::initializer_list<QWidget*>{x(4), paint(4), combo()}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    EXPECT_EQ(opened.count(), 3);
    button("cb_refresh")->setFocus();
    QTest::keyClick(button("cb_refresh"), Qt::Key_Enter);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(opened.count(), 3);
    QTest::keyClick(x(0), Qt::Key_Escape);  // does nothing
    EXPECT_TRUE(form->isVisible());
}

// A commit is all or nothing: the valid 9 in row 1 must not reach the table when row 4 is refused.
// The selector returns to the line still being edited, and the typed texts stay so the user can
// correct them.
TEST_F(Editor, AFailedCommitShowsWhyAndTouchesNothing) {
    chooseLine(2);
    typeInto(x(0), "5");
    typeInto(y(0), "6");
    // Stores 5 and 6 first, so that the snapshot taken next differs from the 9 typed later and a
    // partial commit would show up.
    QTest::mouseClick(button("cb_refresh"), Qt::LeftButton);
    const FrontLineTable before = module().table;

    typeInto(x(0), "9");
    typeInto(x(3), "abc");
    typeInto(y(3), "1");
    // Has to exist before the Tab that fails, since that key press brings up the message box it
    // records.
    MessageBoxCatcher boxes;
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);  // line 3 chosen
    QTest::keyClick(combo(), Qt::Key_Tab);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Error");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.seen[0].buttons, 1);
    // Rows are numbered from 1 with two digits in the message, so x(3) is reported as row 04.
    EXPECT_TRUE(boxes.seen[0].text.startsWith("Row 04: X \"abc\""))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(module().table, before);
    EXPECT_EQ(module().currentLine, 2);
    EXPECT_EQ(combo()->currentText(), "2");
    EXPECT_EQ(x(0)->text(), "9");
    EXPECT_EQ(x(3)->text(), "abc");
    // This is the window's own idea of its focus child and holds even while the window is
    // inactive. The application-wide check after it also needs the window to be active again,
    // which can take a moment once the box closes.
    EXPECT_EQ(form->focusWidget(), x(3));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == x(3); }));
    // Gives late focus events time to arrive; if the selector tried its switch again, a second box
    // would be counted.
    QTest::qWait(50);
    EXPECT_EQ(boxes.seen.size(), 1u);  // no second failure from the focus coming back

    // A refused Y: the focus goes to the Y field whose text was refused.
    typeInto(x(3), "1");
    typeInto(y(3), "abc");
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);
    QTest::keyClick(combo(), Qt::Key_Tab);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_TRUE(boxes.seen[1].text.startsWith("Row 04: Y \"abc\""))
        << boxes.seen[1].text.toStdString();
    EXPECT_EQ(module().table, before);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == y(3); }));
}

TEST_F(Editor, AButtonPressedIntoAFailedSwitchIsDrawnReleased) {
    chooseLine(1);
    typeInto(x(0), "abc");
    typeInto(y(0), "1");
    MessageBoxCatcher boxes;
    combo()->setFocus();
    QPushButton* refresh = button("cb_refresh");
    // The press takes the focus off the selector: the switch fails and its box is shown
    // before Refresh sees the press, whose release then goes to the box.
    QTest::mousePress(refresh, Qt::LeftButton);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_GE(boxes.seen[0].width, 200);  // room for the title "Error" in a title bar
    EXPECT_TRUE(waitUntil([&] { return !refresh->isDown(); }));
    QTest::mouseRelease(refresh, Qt::LeftButton);
    EXPECT_EQ(boxes.seen.size(), 1u);  // no click from a button left down

    x(0)->setText("7");
    QTest::mouseClick(refresh, Qt::LeftButton);  // the next click counts
    EXPECT_EQ(module().table.at(0, 0), (FrontPoint{7, 1, 0}));
    EXPECT_EQ(boxes.seen.size(), 1u);
}

TEST_F(Editor, ExitAndTheCloseBoxEndTheProgram) {
    // Ends the loop with code 7 if neither way of closing does, so the comparison with 0 fails
    // instead of the test hanging. The timer keeps running across both loops.
    QTimer::singleShot(2000, [] { QCoreApplication::exit(7); });  // in case nothing quits
    // A guarded pointer turns null if the window is deleted, so the checks below accept a window
    // that is either destroyed or merely hidden.
    QPointer<Form1> window(form);
    // Queued with zero delay so that the click happens once exec() is running; a quit requested
    // before that would not end the loop.
    QTimer::singleShot(0, [this] { QTest::mouseClick(button("cb_exit"), Qt::LeftButton); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(!window || !window->isVisible());

    Windows::reset();
    window = &Windows::Form1();
    window->show();
    QTimer::singleShot(0, [&] { window->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(Editor, TheLastLineKeepsItsEditsAndAFullLineDrawsItsLastSegment) {
    chooseLine(20);
    EXPECT_EQ(module().currentLine, 20);
    typeInto(x(0), "11");
    typeInto(y(0), "22");
    typeInto(x(28), "33");
    typeInto(y(28), "44");
    chooseLine(1);
    EXPECT_EQ(x(0)->text(), "");
    chooseLine(20);
    EXPECT_EQ(x(0)->text(), "11");
    EXPECT_EQ(y(28)->text(), "44");
    EXPECT_EQ(module().table.at(19, 0), (FrontPoint{11, 22, 0}));
    EXPECT_EQ(module().table.at(19, 28), (FrontPoint{33, 44, 0}));

    // A full line: the segment from row 28 to row 29 is drawn like every other.
    for (int k = 0; k < 29; ++k) {
        module().table.at(0, k) = {qint16(10 + 20 * k), qint16(k < 28 ? 100 : 200), 1};
    }
    chooseLine(1);
    Windows::showPreview();
    const QImage shown = existingForm2()->grab().toImage();
    // Halfway between (550, 100) and (570, 200), in the preview's pixels (10 twips a unit plus
    // 10, 15 twips a pixel).
    const QPoint middle(qRound((560 * 10 + 10) / 15.0), qRound((150 * 10 + 10) / 15.0));
    int yellow = 0;
    // Rounding may put the steep segment one pixel to the left or right, so a match in any of
    // three neighbouring pixels is enough.
    for (int dx = -1; dx <= 1; ++dx) {
        yellow += shown.pixel(middle + QPoint(dx, 0)) == qRgb(128, 128, 0);
    }
    EXPECT_GE(yellow, 1) << "the last segment of a full line is not drawn";
}

// A full field refuses a further character at any cursor position and must not push out an
// existing one. Typing over a selection is allowed because it frees room: selecting the "2" in
// "123" and typing 9 gives "193".
TEST_F(Editor, TypingIntoAFullFieldAnywhereKeepsItsText) {
    const struct {
        int cursor;
        int selected;  // characters selected from the cursor on
        const char* typed;
        const char* then;
    } cases[] = {
        {0, 0, "9", "123"},                      // at the start
        {1, 0, "9", "123"},                      // in the middle
        {2, 0, "9", "123"}, {3, 0, "9", "123"},  // at the end
        {1, 1, "9", "193"},                      // over a selection: replaced, still three
        {0, 3, "98", "98"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor) + " " + c.typed);
        typeInto(x(4), "123");
        x(4)->setCursorPosition(c.cursor);
        // Without a selection only the cursor position matters, so setSelection is left out for
        // those cases.
        if (c.selected > 0) {
            x(4)->setSelection(c.cursor, c.selected);
        }
        QTest::keyClicks(x(4), c.typed);
        EXPECT_EQ(x(4)->text(), c.then);
    }
}

TEST_F(Editor, LosingTheFocusToAnotherWindowSwitchesNoLine) {
    module().table.at(4, 0) = {50, 55, 1};
    chooseLine(2);
    ASSERT_EQ(module().currentLine, 2);
    ASSERT_TRUE(makeActive(form));
    // Each way the selector can lose the focus that is not a move within the editor.
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"a click into the preview",
         [&] {
             Windows::showPreview();
             QWidget* preview = existingForm2();
             QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(50, 50));
             preview->activateWindow();
             waitUntil([&] { return QApplication::activeWindow() == preview; });
         }},
        {"the open dialog",
         [&] {
             Windows::showOpenDialog();
             waitUntil([&] { return QApplication::activeWindow() == existingDialog(); });
         }},
        {"the selector's own drop-down",
         [&] {
             combo()->showPopup();
             waitUntil([&] { return combo()->view()->isVisible(); });
             combo()->hidePopup();
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(makeActive(form));
        combo()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return combo()->hasFocus(); }));
        combo()->setCurrentIndex(4);  // "5" chosen, not yet left
        w.leave();
        EXPECT_EQ(module().currentLine, 2);
        EXPECT_EQ(x(0)->text(), "");
        // Only one of the ways opens the dialog. It is closed before the editor is made active for
        // the next pass.
        if (FileDialog* d = existingDialog()) {
            d->close();
        }
        ASSERT_TRUE(makeActive(form));
        combo()->setCurrentIndex(1);
    }
    // Leaving it within the editor does switch.
    combo()->setFocus(Qt::TabFocusReason);
    combo()->setCurrentIndex(4);
    QTest::keyClick(combo(), Qt::Key_Tab);
    EXPECT_EQ(module().currentLine, 5);
    EXPECT_EQ(x(0)->text(), "50");
}
