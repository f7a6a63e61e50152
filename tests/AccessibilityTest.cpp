// The windows as assistive technology reads them, through Qt's accessibility interfaces: each
// window's role and name, every control's name, and in words what is shown only by colour or
// by a picture.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include "GuiTestSupport.h"
#include "dialogs/DirList.h"
#include "dialogs/DriveList.h"
#include "dialogs/FileList.h"

namespace {

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A missing interface gives a marker text, so the comparison fails with a readable message instead
// of a crash on a null pointer.
QString nameOf(QObject* object) {
    QAccessibleInterface* i = accessible(object);
    return i ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

class Accessibility : public EditorInTempDir {};

}  // namespace

// Walks through the editor, both file dialogs and the preview, and compares roles and names as a
// screen reader would get them. The editor comes first because its buttons open the dialogs.
TEST_F(Accessibility, EveryWindowAndControlHasARoleAndAName) {
    EXPECT_EQ(accessible(form)->role(), QAccessible::Window);
    EXPECT_EQ(nameOf(form), "Korvane v1.00   (Build 0023)");
    // Control indices start at 0 and spoken rows at 1 with two digits, so x(0) is "Row 01 X" and
    // y(28) is "Row 29 Y". The first and last rows checked would show a shifted number.
    EXPECT_EQ(nameOf(control<QLineEdit>(form, "x(0)")), "Row 01 X");
    EXPECT_EQ(nameOf(control<QLineEdit>(form, "y(28)")), "Row 29 Y");
    EXPECT_EQ(nameOf(control<QCheckBox>(form, "paint(9)")), "Row 10 visible");
    auto* combo = control<QComboBox>(form, "Combo1");
    EXPECT_EQ(nameOf(combo), "Front line");
    combo->setCurrentIndex(2);  // named as what it is, not by what it shows
    EXPECT_EQ(nameOf(combo), "Front line");
    // Index 2 is the third entry, "3". It has to be reported as the value, since the name no
    // longer tells which line is chosen.
    EXPECT_EQ(accessible(combo)->text(QAccessible::Value), "3");
    EXPECT_EQ(accessible(combo)->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible(combo)->childCount(), 1);  // Qt's own list of the twenty lines

    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    // A braced list is evaluated from left to right: the open dialog is fetched first, then the
    // lambda clicks the save button and fetches the save dialog. The same checks then run on both.
    for (FileDialog* d : {existingDialog(), [&] {
                              QTest::mouseClick(control<QPushButton>(form, "cb_save"),
                                                Qt::LeftButton);
                              return existingDialog1();
                          }()}) {
        // Stops the test here, as the checks below would dereference a null dialog.
        ASSERT_NE(d, nullptr);
        // Adds the dialog's title to any failure, to tell which of the two passes failed.
        SCOPED_TRACE(d->windowTitle().toStdString());
        EXPECT_EQ(accessible(d)->role(), QAccessible::Dialog);
        EXPECT_EQ(nameOf(d), d->windowTitle());
        EXPECT_EQ(nameOf(d->Drive1()), "Drive");
        EXPECT_EQ(nameOf(d->Dir1()), "Folders");
        EXPECT_EQ(nameOf(d->File1()), "Files");
        EXPECT_EQ(nameOf(d->ProgressBar1()), "Progress");
        // The only name that differs between the two dialogs.
        EXPECT_EQ(nameOf(d->Text1()),
                  d == existingDialog1() ? "Input .dat file name" : "File name");
        EXPECT_EQ(nameOf(control<QLabel>(d, "pathlabel")), "Folder " + home);
    }
    Form2* preview = existingForm2();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(accessible(preview)->role(), QAccessible::Window);
    EXPECT_EQ(nameOf(preview), "Front Line");
}

// Checks the descriptions, which put into words what is otherwise only seen: first that a typed
// row is not stored, then what the preview's picture holds.
TEST_F(Accessibility, WhatColourAndThePictureShowIsAlsoSaid) {
    Windows::session().chooseLine(1);
    auto* x = control<QLineEdit>(form, "x(0)");
    // An untouched field has no description; this is the baseline for the two checks after typing.
    EXPECT_EQ(accessible(x)->text(QAccessible::Description), "");
    x->setFocus();
    QTest::keyClicks(x, "12");
    control<QLineEdit>(form, "y(0)")->setFocus();
    QTest::keyClicks(control<QLineEdit>(form, "y(0)"), "5");
    // Both fields of the row are typed but not stored, and x has to say so even after the focus
    // has moved on to y. Only the beginning is compared, so the rest of the wording is free.
    EXPECT_TRUE(accessible(x)->text(QAccessible::Description).startsWith("Not yet stored"));
    // After this click the row no longer counts as unstored, so the description has to be empty
    // again.
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(accessible(x)->text(QAccessible::Description), "");

    Module1& module = Windows::session().module();
    module.table.at(3, 0) = {10, 10, 1};
    module.table.at(3, 1) = {20, 10, 1};
    module.table.at(3, 2) = {30, 10, 0};
    Windows::session().chooseLine(4);
    // Form2() creates the preview if it does not exist yet, so the description can be read without
    // showing the window.
    EXPECT_EQ(accessible(&Windows::Form2())->text(QAccessible::Description),
              "Line 4 over the map area: 3 points, 2 segments drawn");
}
