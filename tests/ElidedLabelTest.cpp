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
