/*
 * Clicks open and save in the editor, then requires the form, the preview and both dialogs to
 * exist and carry an icon.
 */
#include <QPushButton>

#include "GuiTestSupport.h"
#include "dialogs/FileDialog.h"
#include "preview/Form2.h"

TEST_F(EditorInTempDir, EveryWindowCarriesTheProgramsIcon) {
    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);  // and the preview
    QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
    for (QWidget* w :
         {static_cast<QWidget*>(form), static_cast<QWidget*>(existingForm2()),
          static_cast<QWidget*>(existingDialog()), static_cast<QWidget*>(existingDialog1())}) {
        // Ends the test at a window the clicks did not create, before it is dereferenced.
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->windowIcon().pixmap(32).isNull()) << w->objectName().toStdString();
    }
}
