#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "GuiTestSupport.h"
#include "TestWorkbench.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "preview/Form2.h"

namespace {

const QRgb kGrey = qRgb(192, 192, 192);
const QRgb kYellow = qRgb(128, 128, 0);

// Pixel of the preview image at a grid position (10 twips a unit plus 10, 15 twips a pixel).
QPoint pixelOf(double gridX, double gridY) {
    // The map's corners follow from this: (0, 0) gives 10 / 15 = 0.67, pixel 1, and (640, 320)
    // gives 6410 / 15 = 427.3 and 3210 / 15 = 214, pixel (427, 214). nonGreyInMap loops over just
    // that range.
    return QPoint(qRound((gridX * 10 + 10) / 15.0), qRound((gridY * 10 + 10) / 15.0));
}

class Preview : public EditorTest {
  protected:
    // Puts points into table line 1 and shows it, as a load does.
    void showLine(std::initializer_list<FrontPoint> points, bool showAll = false) {
        FrontLineTable file;
        int slot = 0;
        for (const FrontPoint& p : points) {
            file.at(0, slot++) = p;
        }
        // Set before the file is shown, so that the drawing made by showLoadedFile already follows
        // it.
        control<QCheckBox>(form, "Check_ShowAll")->setChecked(showAll);
        session().load(QStringLiteral("FRNTLINE.DAT"), file);
        form->showLoadedFile();
    }
    // The preview as it paints itself, shown or not.
    static QImage shown() { return existingForm2()->grab().toImage(); }
    static QRgb background() { return existingForm2()->palette().color(QPalette::Window).rgb(); }
    QRgb at(QPoint p) { return shown().pixel(p); }
    QRgb at(double gridX, double gridY) { return at(pixelOf(gridX, gridY)); }
    // Pixels of the map area that are not grey.
    int nonGreyInMap() {
        // One grab serves the whole count; at() would grab the window again for each pixel.
        const QImage image = shown();
        int count = 0;
        for (int y = 1; y <= 214; ++y) {
            for (int x = 1; x <= 427; ++x) {
                count += image.pixel(x, y) != kGrey;
            }
        }
        return count;
    }
};

}  // namespace

TEST_F(Preview, TheWindowIsCreatedHiddenByTheFirstDrawing) {
    EXPECT_EQ(existingForm2(), nullptr);
    showLine({});
    Form2* preview = existingForm2();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), "Front Line");
    EXPECT_EQ(preview->size(), QSize(428, 233));
    EXPECT_EQ(preview->parentWidget(), nullptr);
    EXPECT_TRUE(preview->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(nonGreyInMap(), 0);
    EXPECT_EQ(at(QPoint(0, 0)), background()) << "outside the map the window's background shows";
    EXPECT_EQ(at(QPoint(200, 225)), background());
}

TEST_F(Preview, ASinglePointDrawsNothing) {
    showLine({{100, 100, 1}}, true);
    EXPECT_EQ(nonGreyInMap(), 0);
}

TEST_F(Preview, SegmentsTouchingAVisibleRowOrAllWithShowAll) {
    // Only slot 2 is visible, so the segments on both sides of it are drawn and the outer two are
    // not. Each pixel tested is the middle of a segment.
    const std::initializer_list<FrontPoint> square = {
        {10, 10, 0}, {100, 10, 0}, {100, 100, 1}, {200, 100, 0}, {200, 200, 0}};
    showLine(square);
    EXPECT_EQ(at(55, 10), kGrey);      // 0-1
    EXPECT_EQ(at(100, 55), kYellow);   // 1-2
    EXPECT_EQ(at(150, 100), kYellow);  // 2-3
    EXPECT_EQ(at(200, 150), kGrey);    // 3-4
    showLine(square, true);
    EXPECT_EQ(at(55, 10), kYellow);
    EXPECT_EQ(at(200, 150), kYellow);
}

TEST_F(Preview, TheMapCornersAndTheBottomMargin) {
    showLine({{5, 0, 1}, {5, 10, 0}, {630, 320, 0}, {640, 320, 1}, {640, 330, 0}});
    EXPECT_EQ(at(5, 0), kYellow);      // the top edge
    EXPECT_EQ(at(640, 320), kYellow);  // the bottom-right corner
    // y 329 gives 3300 / 15 = 220, below the map's last row 214, where the segment from (640, 320)
    // to (640, 330) runs on.
    const QPoint margin = pixelOf(640, 329);
    EXPECT_GT(margin.y(), 214);
    EXPECT_EQ(at(margin), kYellow);

    showLine({{0, 0, 0}});  // another line wipes the map area but not the margin
    EXPECT_EQ(nonGreyInMap(), 0);
    EXPECT_EQ(at(margin), kYellow);
}

TEST_F(Preview, PointsFarOutsideTheMapAreClipped) {
    // The first segment runs level from x 100 to far past the right edge at 640; its part on the
    // map must still be drawn, up to that edge.
    showLine({{100, 100, 1}, {8192, 100, 1}, {-8032, 9952, 1}});
    EXPECT_EQ(at(400, 100), kYellow);
    EXPECT_EQ(at(640, 100), kYellow);
}

TEST_F(Preview, DrawnWhileHiddenIsOnViewWhenOpened) {
    showLine({{100, 100, 1}, {200, 100, 0}});
    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    Form2* preview = existingForm2();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(at(150, 100), kYellow);

    preview->resize(300, 150);  // a resize keeps the image
    preview->resize(600, 300);
    EXPECT_EQ(at(150, 100), kYellow);
}

TEST_F(Preview, TheCloseBoxDestroysTheImageAndTheNextDrawingStartsAfresh) {
    showLine({{100, 100, 1}, {640, 330, 0}});
    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    QPointer<Form2> first(existingForm2());
    first->close();
    // The window may be deleted only after events have run, so the test waits; the QPointer turns
    // null once the window is gone.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(existingForm2(), nullptr);

    showLine({});
    Form2* second = existingForm2();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(at(pixelOf(640, 329)), background());
    EXPECT_EQ(nonGreyInMap(), 0);
}

TEST_F(Preview, TypingDoesNotRedrawUntilTheNextSwitch) {
    showLine({{100, 100, 0}, {200, 100, 0}});
    control<QCheckBox>(form, "paint(1)")->setChecked(true);
    EXPECT_EQ(at(150, 100), kGrey);
    QTest::mouseClick(control<QPushButton>(form, "cb_refresh"), Qt::LeftButton);
    EXPECT_EQ(at(150, 100), kYellow);
}

TEST_F(Preview, TheLinesAreSharpAtTheScreensPixelRatio) {
    // Level segments at four heights, each a different fraction of a pixel at ratio 1.5, then
    // a diagonal.
    showLine({{100, 100, 1},
              {200, 100, 1},
              {200, 110, 1},
              {100, 110, 1},
              {100, 121, 1},
              {200, 121, 1},
              {200, 133, 1},
              {100, 133, 1},
              {150, 183, 1}});
    Windows::showPreview();
    const QImage image = shown();
    const qreal ratio = image.devicePixelRatio();
    // A line is 1 device pixel wide at ratio 1 and 2 at ratio 1.5, never less than 1.
    const int width = std::max(1, qRound(ratio));  // of every line, in device pixels
    const auto device = [&](double gridX, double gridY) {
        const QPoint p = pixelOf(gridX, gridY);
        return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio));
    };
    for (const int gridY : {100, 110, 121, 133}) {
        SCOPED_TRACE("the level segment at grid y " + std::to_string(gridY));
        const QPoint from = device(120, gridY);
        const QPoint to = device(180, gridY);
        for (int x = from.x(); x <= to.x(); x += 3) {
            int yellow = 0;
            // Four rows either way take in the whole line but not its neighbour: y 100 and 110 lie
            // at pixels 67 and 74, seven apart.
            for (int y = from.y() - 4; y <= from.y() + 4; ++y) {
                const QRgb p = image.pixel(x, y);
                EXPECT_TRUE(p == kYellow || p == kGrey) << "a blended pixel at " << x << ", " << y;
                yellow += p == kYellow;
            }
            ASSERT_EQ(yellow, width) << "at device x " << x;
        }
    }
    // The diagonal's left edge moves one device pixel a row, not in blocks of a scaled image.
    const QPoint top = device(110, 143);
    const QPoint bottom = device(140, 173);
    int previous = -1;
    for (int y = top.y(); y <= bottom.y(); ++y) {
        int left = -1;
        // Stops at the first yellow pixel from the left. The segment runs from (100, 133) to (150,
        // 183), 50 across and 50 down, so that pixel must move by one per row.
        for (int x = top.x() - 8; x <= bottom.x() + 8 && left < 0; ++x) {
            left = image.pixel(x, y) == kYellow ? x : -1;
        }
        ASSERT_GE(left, 0) << "no line in device row " << y;
        if (previous >= 0) {
            EXPECT_EQ(left - previous, 1) << "at device row " << y;
        }
        previous = left;
    }
}

TEST_F(Preview, ShrinkingTheWindowAndMakingItLargeAgainKeepsTheDrawing) {
    showLine({{100, 100, 1}, {400, 250, 1}});
    Windows::showPreview();
    Form2* preview = existingForm2();
    const QSize size = preview->size();
    const QImage before = shown();
    preview->resize(60, 40);
    // Lets the event loop handle this resize before the next one. The window then gets its old
    // size back, without which the two grabs could not be equal.
    QTest::qWait(10);
    preview->resize(size);
    QTest::qWait(10);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(at(250, 175), kYellow);  // the middle of the segment, far outside 60 x 40
}
