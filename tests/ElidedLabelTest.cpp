#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "map/ElidedLabel.h"

TEST(ElidedLabel, DrawsItsTextAsAPlainLabelOfTheSameSizeDrawsIt) {
    // The status bar's place draws itself, for speed: what the user reads must be what a label
    // shows, pixel for pixel, for a text that fits, one that is cut and one that looks like
    // markup.
    for (const QString& text :
         {QStringLiteral("grid 302, 2 · file 568, -7032"),
          QStringLiteral("Saved FRNTLINE.DAT in ~/a folder with a rather long name indeed"),
          QStringLiteral("<b>not bold</b>")}) {
        QWidget window;
        auto* ours = new ElidedLabel(&window);
        auto* plain = new QLabel(&window);
        plain->setTextFormat(Qt::PlainText);
        plain->setAutoFillBackground(true);
        for (QLabel* label : {static_cast<QLabel*>(ours), plain}) {
            label->resize(220, 24);
        }
        plain->move(0, 30);
        ours->setFullText(text);
        plain->setText(ours->text());  // the same cut, if any
        window.resize(240, 60);
        window.show();
        EXPECT_EQ(ours->grab().toImage(), plain->grab().toImage()) << text.toStdString();
        EXPECT_EQ(ours->text() == text, text.size() < 30) << text.toStdString();
    }
}

TEST(ElidedLabel, ATextTooLongIsCutAfterItsLastWholeWordThatFits) {
    ElidedLabel label;
    const QString full =
        QStringLiteral("The file was changed by another program since it was loaded");
    label.setFullText(full);
    label.show();  // a hidden label hears of its size only once shown
    for (const int width : {120, 200, 300}) {
        label.resize(width, 20);
        const QString shown = label.text();
        ASSERT_TRUE(shown.endsWith(u'…')) << width;
        EXPECT_TRUE(full.startsWith(shown.chopped(1) + u' ')) << shown.toStdString();
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), width);
        EXPECT_EQ(label.accessibleName(), full);
    }
    // One word longer than the room is cut within it.
    label.setFullText(QStringLiteral("Supercalifragilisticexpialidocious"));
    label.resize(60, 20);
    EXPECT_TRUE(label.text().endsWith(u'…'));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 60);
}
