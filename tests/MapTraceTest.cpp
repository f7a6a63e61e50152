// A front traced from the map's picture and one drawn freehand, through the real map window:
// the clicks, the wheel and the keys, and the one step in the history they make.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QWheelEvent>

#include "MapTestSupport.h"
#include "TracePictures.h"
#include "frontline/LineSimplify.h"
#include "map/ElidedLabel.h"
#include "map/MapTool.h"

namespace {

// The points of a line as places, for their distance from a front.
std::vector<QPointF> placesOf(const std::vector<FrontPoint>& points) {
    std::vector<QPointF> places;
    for (const FrontPoint& p : points) {
        places.emplace_back(p.x, p.y);
    }
    return places;
}

}  // namespace

class MapTracing : public MapEditing {
  protected:
    // What the status bar says.
    static QString said() { return control<ElidedLabel>(map(), "mapPlace")->fullText(); }
    // The points a ghost shown may have, as its summary says them.
    static int allowed() {
        const QRegularExpressionMatch m =
            QRegularExpression("^([0-9]+) points, within [0-9.]+ map units( \\(([0-9]+) allowed)?")
                .match(said());
        return !m.hasMatch()             ? -1
               : m.captured(3).isEmpty() ? m.captured(1).toInt()
                                         : m.captured(3).toInt();
    }
    static void wheel(int steps) {
        const QPoint middle = view()->viewport()->rect().center();
        QWheelEvent event(middle, view()->viewport()->mapToGlobal(middle), {}, {0, 120 * steps},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
    }
};

TEST_F(MapTracing, TwoClicksTraceTheFrontAndEnterTakesItIntoTheCurrentLineAsOneStep) {
    // Two countries stretched over the map area, the wave between them.
    const QTransform stretched = QTransform::fromScale(0.5, 0.5);
    ASSERT_TRUE(regions({1280, 640}, stretched, kNoise).save(path("regions.png")));
    ASSERT_TRUE(showPicture(path("regions.png")));
    ASSERT_TRUE(session().switchLine(QStringLiteral("3")));
    const std::vector<FrontPoint> lineOne = stored(1);
    const qsizetype before = session().history().count();

    key(Qt::Key_T);
    ASSERT_EQ(view()->tool()->name(), "Trace");
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(240, waveAt(240).y() - 40));
    EXPECT_TRUE(said().startsWith("Now click inside the other region")) << said().toStdString();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(250, waveAt(250).y() + 40));
    ASSERT_TRUE(waitUntil([] { return said().contains("points, within"); }, 3000))
        << said().toStdString();
    // The wheel and the keys set the number of points; nothing is taken yet.
    EXPECT_EQ(allowed(), 29) << said().toStdString();
    wheel(-7);
    EXPECT_EQ(allowed(), 22) << said().toStdString();
    key(Qt::Key_Minus);
    key(Qt::Key_Minus);
    key(Qt::Key_Plus);
    ASSERT_EQ(allowed(), 21) << said().toStdString();
    const int count = said().section(u' ', 0, 0).toInt();
    EXPECT_GE(count, 19);
    EXPECT_EQ(session().history().count(), before);
    EXPECT_TRUE(stored(3).empty());

    key(Qt::Key_Return);
    EXPECT_EQ(steps().mid(int(before)),
              QStringList{QStringLiteral("Trace line 3, %1 points").arg(count)});
    EXPECT_TRUE(said().startsWith("Trace (T)")) << said().toStdString();
    const std::vector<FrontPoint> traced = stored(3);
    ASSERT_EQ(int(traced.size()), count);
    EXPECT_TRUE(std::all_of(traced.begin(), traced.end(),
                            [](const FrontPoint& p) { return p.paint == 1; }));
    // As close to the front as 21 points at whole units allow, from the map's edge to edge.
    const std::vector<QPointF> truth = wave(0, 640);
    EXPECT_LT(LineSimplify::distance(truth, placesOf(traced)),
              LineSimplify::simplify(truth, 21).distance + 2);
    EXPECT_EQ(stored(1), lineOne);  // the other lines as they were
    // Undo takes the whole trace back.
    QTest::keyClick(map(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(stored(3).empty());
    EXPECT_EQ(session().history().index(), int(before));

    // Escape drops a trace, and a first click; nothing is recorded.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(240, waveAt(240).y() - 40));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(250, waveAt(250).y() + 40));
    ASSERT_TRUE(waitUntil([] { return said().contains(", within"); }, 10000));
    key(Qt::Key_Escape);
    key(Qt::Key_Return);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(240, 20));
    key(Qt::Key_Escape);
    EXPECT_EQ(session().history().index(), int(before));
    EXPECT_TRUE(stored(3).empty());
    // Two clicks in one country say so, in the status bar.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(100, 20));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(500, 30));
    ASSERT_TRUE(waitUntil([] { return said().contains("lie in one region"); }, 10000))
        << said().toStdString();
    EXPECT_EQ(session().history().index(), int(before));
}

TEST_F(MapTracing, FAndADragDrawALineOfAtMostTwentyNinePointsTakenByTheNextGesture) {
    ASSERT_TRUE(session().switchLine(QStringLiteral("3")));
    const qsizetype before = session().history().count();
    key(Qt::Key_F);
    ASSERT_EQ(view()->tool()->name(), "Freehand");
    // A drag along the wave, a step every 2 grid units.
    const auto draw = [](double from, double to) {
        QWidget* area = view()->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, at(from, waveAt(from).y()));
        for (double x = from + 2; x <= to; x += 2) {
            QTest::mouseMove(area, at(x, waveAt(x).y()));
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, at(to, waveAt(to).y()));
    };
    draw(20, 620);
    const QRegularExpression summary("^([0-9]+) points, within [0-9.]+ map units");
    const QRegularExpressionMatch shown = summary.match(said());
    ASSERT_TRUE(shown.hasMatch()) << said().toStdString();
    const int count = shown.captured(1).toInt();
    EXPECT_GE(count, 20);
    EXPECT_LE(count, 29);
    EXPECT_TRUE(stored(3).empty());
    // The next drag takes the first line; Escape drops the second.
    draw(100, 200);
    EXPECT_EQ(steps().mid(int(before)),
              QStringList{QStringLiteral("Draw line 3, %1 points").arg(count)});
    const std::vector<FrontPoint> drawn = stored(3);
    ASSERT_EQ(int(drawn.size()), count);
    // Drawn at the view's pixels, a few tenths of a unit each, and taken at whole units.
    EXPECT_LT(LineSimplify::distance(wave(20, 620), placesOf(drawn)),
              LineSimplify::simplify(wave(20, 620), 29).distance + 2);
    key(Qt::Key_Escape);
    key(Qt::Key_Return);
    EXPECT_EQ(session().history().count(), before + 1);
    EXPECT_EQ(stored(3), drawn);
    // A short straight drag is its two ends.
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, at(300, 300));
    QTest::mouseMove(view()->viewport(), at(320, 300));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, at(340, 300));
    key(Qt::Key_Enter);
    EXPECT_EQ(steps().mid(int(before)).last(), "Draw line 3, 2 points");
    EXPECT_EQ(stored(3), (std::vector<FrontPoint>{{300, 300, 1}, {340, 300, 1}}));
}
